/*
 * Creates the filter controls that several report windows share and turns their state into a
 * MovementFilter. A derived window passes its texts to the constructor, places the controls with
 * layOutFilters() and completes the frame from filterFrame() with its own pages. The frame holds a
 * callback to filterShown(), so the controls are read when a query takes its filter, not when the
 * frame is built.
 */
#include "docservices/reports/FilterWindow.h"

#include "docservices/reports/ReportPages.h"
#include "docservices/reports/FilterLists.h"
#include "platform/forms/FormKit.h"
#include "platform/reportkit/DateRangeBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formkit;

namespace reports {

// The label text and column count are copied into members because layOutFilters() and
// filterFrame() need them after the constructor, when texts may be gone.
FilterWindow::FilterWindow(const QString& objectName, const QString& caption, QWidget* parent, const Texts& texts)
    : QueryWindow(objectName, caption, parent), m_textLabel(texts.textLabel), m_frozenColumns(texts.frozenColumns)
{
    dates = new reportkit::DateRangeBar(this);
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    if (!texts.hint.isEmpty())
        AdvEdit1->setToolTip(texts.hint);
    if (texts.textWidth > 0)
        AdvEdit1->setMinimumWidth(texts.textWidth);
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    AdvComboBox1->addItems(texts.kinds);
    AdvComboBox2 = combo(this, QStringLiteral("AdvComboBox2"));
    fillWarehouses(AdvComboBox2);
    AdvComboBox4 = combo(this, QStringLiteral("AdvComboBox4"));
    fillHandlers(AdvComboBox4);
    types = new PartTypeFilter(this, texts.types);
    // The window itself is the host, so the drop-down panel floats over the whole window rather
    // than inside the filter row.
    counterparts = new CounterpartLookup(this, texts.side, CounterpartLookup::Names{});
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
}

QueryFrame FilterWindow::filterFrame() const
{
    QueryFrame f = toolsFrame(BitBtn1, SpeedButton10, SpeedButton12, dates);
    f.frozenColumns = m_frozenColumns;
    f.text = AdvEdit1;
    f.types = types;
    f.lookups = {counterparts};
    // The text box and the lookup have their own frame fields; only the three lists go in as
    // requery controls.
    f.requery = {AdvComboBox1, AdvComboBox2, AdvComboBox4};
    // The callback captures this, so the frame must not use it after the window is gone.
    f.takes([this] { return filterShown(); });
    return f;
}

QVBoxLayout* FilterWindow::layOutFilters(std::initializer_list<QWidget*> tools, std::initializer_list<QWidget*> extra)
{
    // Passing this installs the layout on the window, and a widget takes only one, so this is
    // called once for each window.
    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, label(this, QStringLiteral("Label3"), m_textLabel), AdvEdit1,
                      label(this, QStringLiteral("Label4"), QStringLiteral("单据类型：")), AdvComboBox1,
                      label(this, QStringLiteral("Label5"), QStringLiteral("仓库名称：")), AdvComboBox2},
                     tools));
    v->addLayout(row({label(this, QStringLiteral("Label6"), QStringLiteral("经办人：")), AdvComboBox4, types, counterparts,
                      BitBtn1},
                     extra));
    return v;
}

MovementFilter FilterWindow::filterShown() const
{
    MovementFilter f;
    f.from = dates->from();
    f.to = dates->to();
    // A window that gives no kinds leaves the list empty with index -1, which becomes 0, the same
    // value as the first item.
    f.kind = std::max(0, AdvComboBox1->currentIndex());
    f.counterpart = counterparts->filterValue();
    f.text = AdvEdit1->text();
    f.categories = types->codes();
    // Both lists give a null string on their first item, so "所有仓库" and "所有员工" never reach the
    // filter as names.
    f.warehouse = listFilter(AdvComboBox2);
    f.handler = listFilter(AdvComboBox4);
    return f;
}

} // namespace reports
