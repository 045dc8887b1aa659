#include "purchasing/reports/PurchaseQueryForm.h"

#include "core/DataModule.h"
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

const QString kPageTitles[] = {QStringLiteral("进退货单据表"), QStringLiteral("进退货汇总表"), QStringLiteral("进退货流水表"),
                               QStringLiteral("进货分类表")};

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

QWidget* page(QTabWidget* tabs, const QString& name, const QString& caption)
{
    auto* w = new QWidget(tabs);
    w->setObjectName(name);
    tabs->addTab(w, caption);
    return w;
}

} // namespace

TF_P_RKTH::TF_P_RKTH(QWidget* parent)
    : PurchaseFilterWindow(QStringLiteral("F_P_RKTH"), QStringLiteral("进退货查询"), parent,
                           {QStringLiteral("也可以输入其它的相关信息进行查询"), QStringLiteral("单据号/配件："),
                            {.caption = QStringLiteral("适用车型："), .allText = QStringLiteral("所有车型")}})
{
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    QWidget* p1 = page(PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("进退货单查询"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), p1);
    DBGridEh1->setColumns(documentColumns());
    Label9 = label(p1, QStringLiteral("Label9"), QString());
    DBGridEh4 = new grid::DataGrid(QStringLiteral("DBGridEh4"), p1);
    DBGridEh4->setColumns(detailColumns());
    auto* lower = new QWidget(p1);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addLayout(row({label(lower, QStringLiteral("Label8"), QStringLiteral("单据号码：")), Label9},
                      {label(lower, QStringLiteral("Label10"), QStringLiteral("该单据配件明细"))}));
    lv->addWidget(DBGridEh4, 1);
    auto* split = new QSplitter(Qt::Vertical, p1);
    split->addWidget(DBGridEh1);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    (new QVBoxLayout(p1))->addWidget(split);

    QWidget* p2 = page(PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("进退货汇总查询"));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), p2);
    DBGridEh2->setColumns(summaryColumns());
    (new QVBoxLayout(p2))->addWidget(DBGridEh2);

    QWidget* p3 = page(PageControl1, QStringLiteral("TabSheet3"), QStringLiteral("进退货流水查询"));
    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), p3);
    DBGridEh3->setColumns(journalColumns());
    (new QVBoxLayout(p3))->addWidget(DBGridEh3);

    QWidget* p4 = page(PageControl1, QStringLiteral("TabSheet4"), QStringLiteral("进货分类查询"));
    DBGridEh7 = new grid::DataGrid(QStringLiteral("DBGridEh7"), p4);
    DBGridEh7->setColumns(categoryColumns());
    DBGridEh7->view()->setContextMenuPolicy(Qt::NoContextMenu);
    m_categoryRows = new grid::RowsModel(this);
    m_categoryRows->setFields({QStringLiteral("splx"), QStringLiteral("jhsl"), QStringLiteral("jhje"), QStringLiteral("thsl"),
                               QStringLiteral("thje"), QStringLiteral("zsl"), QStringLiteral("zje")});
    DBGridEh7->setModel(m_categoryRows);
    (new QVBoxLayout(p4))->addWidget(DBGridEh7);

    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3})
        g->setFilterRowVisible(true);

    // Pop-up menus; "设置显示列" is the grid's own first item.
    const QString exportText = QStringLiteral("导    出"), printText = QStringLiteral("打    印");
    addExportPrint(DBGridEh1, SpeedButton10, SpeedButton12, exportText, printText);
    DBGridEh1->popupMenu()->addAction(QStringLiteral("查看单据"), this, &QueryWindow::viewDocument);
    DBGridEh1->popupMenu()->addAction(QStringLiteral("查看本单明细"), this,
                                      [this] { jumpToLines(DBGridEh1, QStringLiteral("id")); });
    addExportPrint(DBGridEh2, SpeedButton10, SpeedButton12, exportText, printText);
    DBGridEh2->popupMenu()->addAction(QStringLiteral("查看单据"))->setEnabled(false);
    DBGridEh2->popupMenu()->addAction(QStringLiteral("查看该配件明细"), this,
                                      [this] { jumpToLines(DBGridEh2, QStringLiteral("P_ID")); });
    addExportPrint(DBGridEh3, SpeedButton10, SpeedButton12, exportText, printText);
    DBGridEh3->popupMenu()->addAction(QStringLiteral("查看单据"), this, &QueryWindow::viewDocument);

    layOutFilters({SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton13}, {})->addWidget(PageControl1, 1);

    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TF_P_RKTH::showDetail);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_P_RKTH::viewDocument);
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this,
            [this] { jumpToLines(DBGridEh2, QStringLiteral("P_ID")); });
    connect(DBGridEh3->view(), &QTableView::doubleClicked, this, [this] {
        if (!reports::hasCurrentRow(DBGridEh3))
            return;
        AdvEdit1->setText(DBGridEh3->currentValue(QStringLiteral("P_ID")).toString());
        runQuery();
    });

    using reports::FramePage;
    reports::Reprint documents, lines;
    documents.kindField = QStringLiteral("Dj_zt");
    documents.byKind = {{1, QStringLiteral("PrintRK")}, {2, QStringLiteral("PrintTH")}};
    lines.kindField = QStringLiteral("Zt");
    lines.byKind = {{2, QStringLiteral("PrintRK")}, {3, QStringLiteral("PrintTH")}};
    reports::QueryFrame frame = filterFrame();
    frame.viewButton = SpeedButton3;
    frame.tabs = PageControl1;
    frame.pages = {
        {DBGridEh1, kPageTitles[0], [this] { queryDocuments(); }, FramePage::Refresh::WhenShown, documents},
        {DBGridEh2, kPageTitles[1],
         [this] { reports::showRows(DBGridEh2, DM()->ADOConnection1(), purchasePartSummary(filter())); }},
        {DBGridEh3, kPageTitles[2], [this] { reports::showRows(DBGridEh3, DM()->ADOConnection1(), purchaseJournal(filter())); },
         FramePage::Refresh::WhenShown, lines},
        {DBGridEh7, kPageTitles[3], [this] { fillCategories(); }, FramePage::Refresh::KeepUntilQuery},
    };
    frame.runAtOpen = true;
    frame.layouts = {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4};
    setFrame(std::move(frame));
}

void TF_P_RKTH::queryDocuments()
{
    reports::showRows(DBGridEh1, DM()->ADOConnection1(), purchaseDocuments(filter()));
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
    showDetail();
}

void TF_P_RKTH::fillCategories()
{
    const QList<CategoryRow> rows = purchaseByCategory(DM()->ADOConnection1(), filter());
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const CategoryRow& r : rows)
        values << QVariantList{r.splx, r.jhsl.toDouble(), r.jhje.toDouble(), r.thsl.toDouble(),
                               r.thje.toDouble(), r.zsl.toDouble(), r.zje.toDouble()};
    DBGridEh7->clearSort(); // a new table drops the old one's sort
    m_categoryRows->setRows(values);
}

void TF_P_RKTH::showDetail()
{
    reports::showCurrentDetail(DBGridEh1, QStringLiteral("id"), Label9, DBGridEh4, DM()->ADOConnection1(),
                               [this] { return purchaseDocumentLines(DBGridEh1->currentValue(QStringLiteral("id")).toString()); });
}

void TF_P_RKTH::jumpToLines(grid::DataGrid* from, const QString& field)
{
    if (!reports::hasCurrentRow(from))
        return;
    AdvEdit1->setText(from->currentValue(field).toString());
    showQueried(2);
}
