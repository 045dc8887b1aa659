/*
 * Sets up the sales and returns window, most of which is the shared MovementWindow driven by data.
 * The functions at the top give each grid its columns, and the constructor passes them with
 * captions, kinds and print methods to the base class. What is added here is small: the category
 * picker is switched with the page, and a double click on a category row carries its codes into
 * the picker and opens the journal.
 */
#include "salesreports/SalesQueryForm.h"

#include "core/DataModule.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/FilterLists.h"
#include "docservices/reports/MovementPages.h"
#include "docservices/reports/ReportColumns.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;
using namespace salesreports;

namespace {

const reports::LeadColumns kLead{.nameTitle = QStringLiteral("客户名称"), .dateWidth = 145};

QList<Column> documentColumns()
{
    // A copy, because the detail and journal columns use kLead as it stands. C_Name is set here
    // since the document query returns the customer under that name, while the line queries return
    // DW_Name.
    reports::LeadColumns lead = kLead;
    lead.dateTitle = QStringLiteral("销售日期");
    lead.nameField = QStringLiteral("C_Name");
    return reports::leadColumns(lead) + QList<Column>{Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"))}
           + reports::receivableColumns(QStringLiteral("利润"))
           + QList<Column>{Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(120)};
}

// A document's lines: the price, discount, quantity and amount after the part, then 备注.
QList<Column> detailColumns()
{
    // Price and rate have no footer sum, as adding them up gives no meaningful figure. zje already
    // includes the rate: 2 pieces at 50 with dzl 0.9 show 90.
    return reports::leadColumns(kLead) + reports::partColumns()
           + QList<Column>{Column(QStringLiteral("dj"), QStringLiteral("单价"), 2),
                           Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 2),
                           Column(QStringLiteral("sl"), QStringLiteral("销售数量"), 3).footerSum(),
                           Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum(),
                           Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(120)};
}

// The journal: the lines with their cost and profit.
QList<Column> journalColumns()
{
    // Quantities and amounts are signed here, so the footers are net: a sale of 5 and a return of
    // 2 leave 3.
    return reports::leadColumns(kLead) + reports::partColumns()
           + QList<Column>{Column(QStringLiteral("dj"), QStringLiteral("售价"), 2),
                           Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 2),
                           Column(QStringLiteral("sl"), QStringLiteral("销售数量"), 3).footerSum(),
                           Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum(),
                           Column(QStringLiteral("cb"), QStringLiteral("成本"), 2).footerSum(),
                           Column(QStringLiteral("lr"), QStringLiteral("利润"), 2).footerSum()};
}

// The fields are aliases of the summary select in salesMovements, so an alias renamed there has to
// be renamed here too.
QList<Column> summaryColumns()
{
    return reports::partHeadColumns()
           + QList<Column>{Column(QStringLiteral("xssl"), QStringLiteral("销售数量"), 3).footerSum(),
                           Column(QStringLiteral("xscb"), QStringLiteral("销售成本"), 2).footerSum(),
                           Column(QStringLiteral("xsje"), QStringLiteral("销售总额"), 2).footerSum(),
                           Column(QStringLiteral("lr"), QStringLiteral("利润"), 2).footerSum()};
}

QList<Column> categoryColumns()
{
    return QList<Column>{Column(QStringLiteral("splx"), QStringLiteral("适用车型")).withWidth(120)}
           + reports::movementTotalColumns(QStringLiteral("xs"), QStringLiteral("销售"));
}

} // namespace

// The lists go by position. kinds follows DocKind, 0 to 2, while tabCaptions and titles follow the
// four pages, so an entry moved in one list has to move in its partners.
TF_S_XS_TH::TF_S_XS_TH(QWidget* parent)
    : MovementWindow(QStringLiteral("F_S_XS_TH"), QStringLiteral("销售及退货查询"), parent,
                     {.hint = QStringLiteral("也可以输入其它的相关信息进行查询"),
                      .textLabel = QStringLiteral("单据号/配件："),
                      .textWidth = 120,
                      .kinds = {QStringLiteral("所有单据"), QStringLiteral("销售单据"), QStringLiteral("退货单据")},
                      .types = {.caption = QStringLiteral("适用车型："), .allText = QStringLiteral("所有车型")},
                      .side = reports::LookupSide::customer()},
                     {.kind = &salesMovements(),
                      .tabCaptions = {QStringLiteral("销退货单查询"), QStringLiteral("销退货汇总查询"),
                                      QStringLiteral("销退货流水查询"), QStringLiteral("配件销售分类查询")},
                      .titles = {QStringLiteral("销售单据表"), QStringLiteral("销售汇总表"), QStringLiteral("销售流水表"),
                                 QStringLiteral("销售分类表")},
                      .documents = documentColumns(),
                      .lines = detailColumns(),
                      .summary = summaryColumns(),
                      .journal = journalColumns(),
                      .categories = categoryColumns(),
                      .forwardPrint = docprint::Method::XS,
                      .returnPrint = docprint::Method::XSTH})
{
    customers = counterparts;
    connect(DBGridEh7->view(), &QTableView::doubleClicked, this, &TF_S_XS_TH::jumpToCategory);
    // The category picker is open on pages 2 to 4; a category chosen stays in effect.
    types->setEnabled(false);
    // Pages count from 0, so p > 0 means pages 2 to 4. The signal is sent on a change of page and
    // not for the one already shown, so the picker's first state has to be set by hand above.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int p) { types->setEnabled(p > 0); });
}

// movementFilter() is the window's inherited member, not the function of that name in
// salesreports, which converts the other way. The member pointer says which field takes the shared
// filter's counterpart.
SalesQueryFilter TF_S_XS_TH::filter() const { return reports::filterAs(movementFilter(), &SalesQueryFilter::customer); }

void TF_S_XS_TH::jumpToCategory()
{
    if (!reports::hasCurrentRow(DBGridEh7))
        return;
    const QString name = DBGridEh7->currentValue(QStringLiteral("splx")).toString();
    const QStringList codes = categoryCodesNamed(DM()->ADOConnection1(), name);
    if (codes.isEmpty()) // parts of no known category: no code names them
        return;
    // The category has to be chosen before the page is queried, or the journal would be read with
    // the old one. Index 2 is the third page.
    types->choose(name, codes);
    showQueried(2);
}
