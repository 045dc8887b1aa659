/*
 * Lets the user find a supplier by typing or by opening a list, then reports the choice through
 * queryRequested. Every lookup runs through search, which refills the panel's grid and returns the
 * number of hits; that number decides whether the supplier is taken at once or the panel is shown.
 * Every choice ends in chooseCurrent, which writes the name into the box before the signal goes
 * out. Keys reach this logic through eventFilter, which watches both the box and the grid's view.
 */
#include "docservices/reports/SupplierLookup.h"

#include "core/DataModule.h"
#include "docservices/SupplierPickerSearch.h"
#include "docservices/reports/LookupParts.h"
#include "docservices/reports/ReportSql.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

using grid::Column;

SupplierLookup::SupplierLookup(QWidget* host, const Names& names) : QWidget(host), m_host(host)
{
    m_box = formkit::edit(this, names.box);
    m_box->setToolTip(QStringLiteral("可以输入供货商编号、名称、简码查询"));
    m_button = lookupRow(this, m_box, QStringLiteral("供货商名称："));

    // The panel is a child of host rather than of this widget, so it can extend beyond the
    // lookup's own small area and cover the window's other contents.
    m_panel = dropPanel(host, names.panel);
    m_grid = new grid::DataGrid(names.grid, m_panel);
    m_grid->setColumns({Column(QStringLiteral("Provide_id"), QStringLiteral("供货商编号")).footerLabel(QStringLiteral("记录数：")),
                        Column(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称")).withWidth(160).footerCount(),
                        Column(QStringLiteral("Provide_Linkman"), QStringLiteral("联系人")),
                        Column(QStringLiteral("Provide_Tel"), QStringLiteral("联系电话")).withWidth(100),
                        Column(QStringLiteral("Provide_Address"), QStringLiteral("联系地址")).withWidth(160),
                        Column(QStringLiteral("mr"), QStringLiteral("默认供货商")).asCheckBox(),
                        Column(QStringLiteral("Provide_Stop"), QStringLiteral("是否禁用")).asCheckBox(),
                        Column(QStringLiteral("Provide_BZ"), QStringLiteral("备注")).withWidth(120)});
    m_choose = formkit::button(m_panel, names.panel + QStringLiteral("Choose"), QStringLiteral("选中"));
    m_cancel = formkit::button(m_panel, names.panel + QStringLiteral("Cancel"), QStringLiteral("取消"));
    finishPanel(m_panel, m_grid, m_choose, m_cancel);

    connect(m_button, &QToolButton::clicked, this, &SupplierLookup::listAll);
    connect(m_choose, &QPushButton::clicked, this, &SupplierLookup::chooseCurrent);
    connect(m_cancel, &QPushButton::clicked, this, &SupplierLookup::hidePanel);
    connect(m_grid->view(), &QTableView::doubleClicked, this, &SupplierLookup::chooseCurrent);
    // Installed last, because eventFilter compares against m_box and the grid's view, so both must
    // exist. The view is watched rather than the grid, as it is the widget given the focus.
    m_box->installEventFilter(this);
    m_grid->view()->installEventFilter(this);
}

QString SupplierLookup::filterValue() const
{
    return filterText(m_box->text());
}

int SupplierLookup::search(const QString& text)
{
    const SearchQuery q = docservices::supplierPickerSearch(text);
    m_grid->setQuery(DM()->ADOConnection1(), q.sql, q.args);
    // The first row is made current so that chooseCurrent works straight after a search, without a
    // click.
    if (m_grid->rowCount() > 0)
        m_grid->setCurrentRow(0);
    return m_grid->rowCount();
}

void SupplierLookup::showPanel()
{
    // Under the box, as wide as the host allows.
    const QPoint at = m_box->mapTo(m_host, QPoint(0, m_box->height()));
    // The width is the room right of the box, held between 360 and 720. With the box at x 100, a
    // host 500 wide gives 400, and one 1000 wide gives 720.
    const int width = std::min(720, std::max(360, m_host->width() - at.x()));
    m_panel->setGeometry(at.x(), at.y(), width, 260);
    // Raised each time, since sibling widgets created after the panel would otherwise be drawn
    // over it.
    m_panel->raise();
    m_panel->show();
}

void SupplierLookup::hidePanel()
{
    m_panel->hide();
}

void SupplierLookup::listAll()
{
    search(QString());
    showPanel();
}

void SupplierLookup::enterInBox()
{
    const QString text = m_box->text().trimmed();
    if (!m_panel->isVisible()) {
        // An empty box is a request to run the report without a supplier condition, so no lookup
        // is made.
        if (text.isEmpty()) {
            Q_EMIT queryRequested();
            return;
        }
        // A single hit is taken without the panel ever appearing. With none or several the panel
        // opens and the focus stays in the box, so typing can go on.
        if (search(text) == 1)
            chooseCurrent();
        else
            showPanel();
        return;
    }
    // With the panel open, Enter searches again with the present text. No hit keeps the focus in
    // the box for another try; several hits move it to the list, where the next Enter takes the
    // current row.
    const int hits = search(text);
    if (hits == 0)
        m_box->setFocus(Qt::OtherFocusReason);
    else if (hits == 1)
        chooseCurrent();
    else
        m_grid->view()->setFocus(Qt::OtherFocusReason);
}

void SupplierLookup::chooseCurrent()
{
    if (m_grid->rowCount() == 0 || m_grid->currentRow() < 0)
        return;
    // The name must be in the box before the signal, because a receiver that calls filterValue
    // reads it from there. The focus returns to the box only after the receivers have run.
    m_box->setText(m_grid->currentValue(QStringLiteral("Provide_Name")).toString());
    m_panel->hide();
    Q_EMIT queryRequested();
    m_box->setFocus(Qt::OtherFocusReason);
}

bool SupplierLookup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_box) {
        if (enter) {
            enterInBox();
            // Returning true consumes the key, so the box does not handle Enter a second time and
            // it does not travel on to the window.
            return true;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_panel->isVisible() && m_grid->rowCount() > 0) {
            const int row = m_grid->currentRow() + (key == Qt::Key_Down ? 1 : -1);
            // The clamp stops at both ends instead of wrapping: with 5 rows, Down on row 4 gives 5
            // and is held at 4. With no current row, at -1, either arrow leads to row 0. The row
            // count tested above keeps the upper limit from falling below 0.
            m_grid->setCurrentRow(std::clamp(row, 0, m_grid->rowCount() - 1));
            return true;
        }
    } else if (watched == m_grid->view() && enter) {
        // Consumed here as well, so that the view does not also act on Enter after the supplier is
        // taken.
        chooseCurrent();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace reports
