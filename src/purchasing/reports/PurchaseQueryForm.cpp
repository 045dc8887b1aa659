/*
 * Configures the purchase query window; its behaviour comes from the base MovementWindow. The
 * functions at the top build the column lists, whose field names must match the selects in
 * purchaseMovements() and, for the category page, the members of CategoryRow. The constructor
 * hands these to the base together with the captions, the query description and the print methods,
 * and filter() reads the controls back as a PurchaseQueryFilter.
 */
#include "purchasing/reports/PurchaseQueryForm.h"

#include "core/DataModule.h"
#include "docservices/reports/MovementPages.h"
#include "docservices/reports/ReportColumns.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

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
using namespace purchasing;

namespace {

QList<Column> documentColumns()
{
    // qk is computed by the select, not stored: 100 payable, 60 paid and 5 discount leave 35.
    return reports::leadColumns({.dateTitle = QStringLiteral("进货日期"), .nameTitle = QStringLiteral("供货商名称"),
                                 .nameField = QStringLiteral("Provide_Name")})
           + QList<Column>{Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")),
                           Column(QStringLiteral("YF_je"), QStringLiteral("应付金额"), 2).footerSum(),
                           Column(QStringLiteral("SF_je"), QStringLiteral("实付金额"), 2).footerSum(),
                           Column(QStringLiteral("YH_je"), QStringLiteral("优惠金额"), 2).footerSum(),
                           Column(QStringLiteral("qk"), QStringLiteral("欠款金额"), 2).footerSum(),
                           Column(QStringLiteral("Settlement"), QStringLiteral("付款方式")),
                           Column(QStringLiteral("InvoiceNO"), QStringLiteral("发票号")),
                           Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(120)};
}

// A document's lines (with 备注) and the journal: price, quantity and amount after the part.
QList<Column> lineColumns(bool remark)
{
    // One list fits both uses because linesSelect and journalSelect give dj, sl and zje the same
    // names. Only the sign differs: a return of 3 at 10 shows 3 and 30 among a document's lines,
    // but -3 and -30 in the journal, so the journal's footers are net sums. The record count on
    // the date column is asked for in the journal only.
    QList<Column> c = reports::leadColumns({.nameTitle = QStringLiteral("供货商名称"), .idLabel = false, .dateCount = !remark})
                      + reports::partColumns()
                      + QList<Column>{Column(QStringLiteral("dj"), QStringLiteral("进价"), 2),
                                      Column(QStringLiteral("sl"), QStringLiteral("进货数量"), 3).footerSum(),
                                      Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()};
    // journalSelect returns bz as well, but only a document's lines show it.
    if (remark)
        c << Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(120);
    return c;
}

QList<Column> summaryColumns()
{
    // rkje has no footer sum, since adding up average prices of different parts gives no
    // meaningful figure.
    return reports::partHeadColumns()
           + QList<Column>{Column(QStringLiteral("rksl"), QStringLiteral("进货数量"), 3).footerSum(),
                           Column(QStringLiteral("rkje"), QStringLiteral("平均进价"), 2),
                           Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()};
}

QList<Column> categoryColumns()
{
    // "jh" is the prefix of the receipt members jhsl and jhje in CategoryRow; the two have to stay
    // in step.
    return QList<Column>{Column(QStringLiteral("splx"), QStringLiteral("适用车型")).withWidth(120)}
           + reports::movementTotalColumns(QStringLiteral("jh"), QStringLiteral("进货"));
}

} // namespace

// The kind captions follow the order of DocKind, and tabCaptions and titles both run in page
// order, so a page moved in one must move in the other. The address given as kind stays valid
// because purchaseMovements() returns a static object.
TF_P_RKTH::TF_P_RKTH(QWidget* parent)
    : MovementWindow(QStringLiteral("F_P_RKTH"), QStringLiteral("进退货查询"), parent,
                     {.hint = QStringLiteral("也可以输入其它的相关信息进行查询"),
                      .textLabel = QStringLiteral("单据号/配件："),
                      .kinds = {QStringLiteral("所有单据"), QStringLiteral("进货单据"), QStringLiteral("退货单据")},
                      .types = {.caption = QStringLiteral("适用车型："), .allText = QStringLiteral("所有车型")},
                      .side = reports::LookupSide::supplier(),
                      .frozenColumns = 0},
                     {.kind = &purchaseMovements(),
                      .tabCaptions = {QStringLiteral("进退货单查询"), QStringLiteral("进退货汇总查询"),
                                      QStringLiteral("进退货流水查询"), QStringLiteral("进货分类查询")},
                      .titles = {QStringLiteral("进退货单据表"), QStringLiteral("进退货汇总表"), QStringLiteral("进退货流水表"),
                                 QStringLiteral("进货分类表")},
                      .documents = documentColumns(),
                      .lines = lineColumns(true),
                      .summary = summaryColumns(),
                      .journal = lineColumns(false),
                      .categories = categoryColumns(),
                      .forwardPrint = docprint::Method::RK,
                      .returnPrint = docprint::Method::TH})
{
    // A second name for the lookup the base already made, not another control.
    suppliers = counterparts;
}

// movementFilter() without arguments is the base's member that reads the controls; the function of
// that name in purchasing converts the other way.
PurchaseQueryFilter TF_P_RKTH::filter() const { return reports::filterAs(movementFilter(), &PurchaseQueryFilter::supplier); }
