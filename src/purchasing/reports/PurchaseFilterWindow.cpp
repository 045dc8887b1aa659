#include "purchasing/reports/PurchaseFilterWindow.h"

#include "docservices/reports/CounterpartLookup.h"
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
using namespace purchasing;

PurchaseFilterWindow::PurchaseFilterWindow(const QString& objectName, const QString& caption, QWidget* parent,
                                           const Texts& texts)
    : QueryWindow(objectName, caption, parent), m_textLabel(texts.textLabel)
{
    dates = new reportkit::DateRangeBar(this);
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(texts.hint);
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    AdvComboBox1->addItems({QStringLiteral("所有单据"), QStringLiteral("进货单据"), QStringLiteral("退货单据")});
    AdvComboBox2 = combo(this, QStringLiteral("AdvComboBox2"));
    reports::fillWarehouses(AdvComboBox2);
    AdvComboBox4 = combo(this, QStringLiteral("AdvComboBox4"));
    reports::fillHandlers(AdvComboBox4);
    types = new reports::PartTypeFilter(this, texts.types);
    suppliers = new reports::SupplierLookup(this);
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
}

reports::QueryFrame PurchaseFilterWindow::filterFrame() const
{
    reports::QueryFrame f;
    f.frozenColumns = 0; // the purchase reports freeze no column
    f.dates = dates;
    f.text = AdvEdit1;
    f.types = types;
    f.lookups = {suppliers};
    f.requery = {AdvComboBox1, AdvComboBox2, AdvComboBox4};
    f.queryButton = BitBtn1;
    f.exportButton = SpeedButton10;
    f.printButton = SpeedButton12;
    return f;
}

QVBoxLayout* PurchaseFilterWindow::layOutFilters(std::initializer_list<QWidget*> tools,
                                                 std::initializer_list<QWidget*> extra)
{
    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, label(this, QStringLiteral("Label3"), m_textLabel), AdvEdit1,
                      label(this, QStringLiteral("Label4"), QStringLiteral("单据类型：")), AdvComboBox1,
                      label(this, QStringLiteral("Label5"), QStringLiteral("仓库名称：")), AdvComboBox2},
                     tools));
    v->addLayout(row({label(this, QStringLiteral("Label6"), QStringLiteral("经办人：")), AdvComboBox4, types, suppliers,
                      BitBtn1},
                     extra));
    return v;
}

PurchaseQueryFilter PurchaseFilterWindow::filter() const
{
    PurchaseQueryFilter f;
    f.from = dates->from();
    f.to = dates->to();
    f.kind = DocKind(std::max(0, AdvComboBox1->currentIndex()));
    f.supplier = suppliers->filterValue();
    f.text = AdvEdit1->text();
    f.categories = types->codes();
    f.warehouse = reports::listFilter(AdvComboBox2);
    f.handler = reports::listFilter(AdvComboBox4);
    return f;
}
