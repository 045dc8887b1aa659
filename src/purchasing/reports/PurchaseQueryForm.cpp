#include "purchasing/reports/PurchaseQueryForm.h"

#include "core/DataModule.h"
#include "docservices/reports/MovementPages.h"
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
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(130).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("Date_Time"), QStringLiteral("进货日期")).withWidth(130).footerCount(),
            Column(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称")).withWidth(140),
            Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")),
            Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")),
            Column(QStringLiteral("YF_je"), QStringLiteral("应付金额"), 2).footerSum(),
            Column(QStringLiteral("SF_je"), QStringLiteral("实付金额"), 2).footerSum(),
            Column(QStringLiteral("YH_je"), QStringLiteral("优惠金额"), 2).footerSum(),
            Column(QStringLiteral("qk"), QStringLiteral("欠款金额"), 2).footerSum(),
            Column(QStringLiteral("Settlement"), QStringLiteral("付款方式")),
            Column(QStringLiteral("InvoiceNO"), QStringLiteral("发票号")),
            Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(120)};
}

QList<Column> detailColumns()
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(130),
            Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(130),
            Column(QStringLiteral("DW_Name"), QStringLiteral("供货商名称")).withWidth(140),
            Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")),
            Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")),
            Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(120),
            Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("dj"), QStringLiteral("进价"), 2),
            Column(QStringLiteral("sl"), QStringLiteral("进货数量"), 3).footerSum(),
            Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum(),
            Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(120)};
}

QList<Column> summaryColumns()
{
    return {Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(120).footerCount(),
            Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("P_Type"), QStringLiteral("规格")),
            Column(QStringLiteral("NoteName"), QStringLiteral("适用车型")).withWidth(100),
            Column(QStringLiteral("rksl"), QStringLiteral("进货数量"), 3).footerSum(),
            Column(QStringLiteral("rkje"), QStringLiteral("平均进价"), 2),
            Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()};
}

QList<Column> journalColumns()
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(130),
            Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(130).footerCount(),
            Column(QStringLiteral("DW_Name"), QStringLiteral("供货商名称")).withWidth(140),
            Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")),
            Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")),
            Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(120),
            Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("dj"), QStringLiteral("进价"), 2),
            Column(QStringLiteral("sl"), QStringLiteral("进货数量"), 3).footerSum(),
            Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()};
}

QList<Column> categoryColumns()
{
    return {Column(QStringLiteral("splx"), QStringLiteral("适用车型")).withWidth(120),
            Column(QStringLiteral("jhsl"), QStringLiteral("进货数量"), 3).footerSum(),
            Column(QStringLiteral("jhje"), QStringLiteral("进货总额"), 2).footerSum(),
            Column(QStringLiteral("thsl"), QStringLiteral("退货数量"), 3).footerSum(),
            Column(QStringLiteral("thje"), QStringLiteral("退货总额"), 2).footerSum(),
            Column(QStringLiteral("zsl"), QStringLiteral("数量合计"), 3).footerSum(),
            Column(QStringLiteral("zje"), QStringLiteral("金额合计"), 2).footerSum()};
}

} // namespace

TF_P_RKTH::TF_P_RKTH(QWidget* parent)
    : PurchaseFilterWindow(QStringLiteral("F_P_RKTH"), QStringLiteral("进退货查询"), parent,
                           {QStringLiteral("也可以输入其它的相关信息进行查询"), QStringLiteral("单据号/配件："),
                            {.caption = QStringLiteral("适用车型："), .allText = QStringLiteral("所有车型")}})
{
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"));

    reports::MovementPagesSpec spec;
    spec.tabCaptions = {QStringLiteral("进退货单查询"), QStringLiteral("进退货汇总查询"), QStringLiteral("进退货流水查询"),
                        QStringLiteral("进货分类查询")};
    spec.titles = {QStringLiteral("进退货单据表"), QStringLiteral("进退货汇总表"), QStringLiteral("进退货流水表"),
                   QStringLiteral("进货分类表")};
    spec.documents = documentColumns();
    spec.lines = detailColumns();
    spec.summary = summaryColumns();
    spec.journal = journalColumns();
    spec.categories = categoryColumns();
    spec.categoryFields = {QStringLiteral("splx"), QStringLiteral("jhsl"), QStringLiteral("jhje"), QStringLiteral("thsl"),
                           QStringLiteral("thje"), QStringLiteral("zsl"),  QStringLiteral("zje")};
    spec.documentsQuery = [this] { return purchaseDocuments(filter()); };
    spec.linesQuery = [](const QString& id) { return purchaseDocumentLines(id); };
    spec.summaryQuery = [this] { return purchasePartSummary(filter()); };
    spec.journalQuery = [this] { return purchaseJournal(filter()); };
    spec.categoryRows = [this] {
        QList<QVariantList> values;
        for (const CategoryRow& r : purchaseByCategory(DM()->ADOConnection1(), filter()))
            values << QVariantList{r.splx, r.jhsl.toDouble(), r.jhje.toDouble(), r.thsl.toDouble(),
                                   r.thje.toDouble(), r.zsl.toDouble(), r.zje.toDouble()};
        return values;
    };
    spec.documentsReprint.kindField = QStringLiteral("Dj_zt");
    spec.documentsReprint.byKind = {{1, QStringLiteral("PrintRK")}, {2, QStringLiteral("PrintTH")}};
    spec.linesReprint.kindField = QStringLiteral("Zt");
    spec.linesReprint.byKind = {{2, QStringLiteral("PrintRK")}, {3, QStringLiteral("PrintTH")}};
    m_pages = new reports::MovementPages(this, AdvEdit1, SpeedButton10, SpeedButton12, std::move(spec));
    PageControl1 = m_pages->PageControl1;
    DBGridEh1 = m_pages->DBGridEh1;
    Label9 = m_pages->Label9;
    DBGridEh4 = m_pages->DBGridEh4;
    DBGridEh2 = m_pages->DBGridEh2;
    DBGridEh3 = m_pages->DBGridEh3;
    DBGridEh7 = m_pages->DBGridEh7;

    layOutFilters({SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton13}, {})->addWidget(PageControl1, 1);

    reports::QueryFrame frame = filterFrame();
    frame.viewButton = SpeedButton3;
    frame.tabs = PageControl1;
    frame.pages = m_pages->framePages();
    frame.runAtOpen = true;
    frame.layouts = m_pages->layouts();
    setFrame(std::move(frame));
}

void TF_P_RKTH::showDetail() { m_pages->showDetail(); }

void TF_P_RKTH::jumpToLines(grid::DataGrid* from, const QString& field) { m_pages->jumpToLines(from, field); }
