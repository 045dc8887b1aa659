#include "salesreports/SalesQueryForm.h"

#include "core/DataModule.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/FilterLists.h"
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

const QString kPageTitles[] = {QStringLiteral("销售单据表"), QStringLiteral("销售汇总表"), QStringLiteral("销售流水表"),
                               QStringLiteral("销售分类表")};

QList<Column> documentColumns()
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(130).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("Date_Time"), QStringLiteral("销售日期")).withWidth(145).footerCount(),
            Column(QStringLiteral("C_Name"), QStringLiteral("客户名称")).withWidth(140),
            Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")),
            Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")),
            Column(QStringLiteral("YS_je"), QStringLiteral("应收金额"), 2).footerSum(),
            Column(QStringLiteral("SS_je"), QStringLiteral("实收金额"), 2).footerSum(),
            Column(QStringLiteral("YH_je"), QStringLiteral("优惠金额"), 2).footerSum(),
            Column(QStringLiteral("yfk_je"), QStringLiteral("预付款扣除"), 2).footerSum(),
            Column(QStringLiteral("qk"), QStringLiteral("欠款金额"), 2).footerSum(),
            Column(QStringLiteral("XS_CB"), QStringLiteral("销售成本"), 2).footerSum(),
            Column(QStringLiteral("lr"), QStringLiteral("利润"), 2).footerSum(),
            Column(QStringLiteral("Settlement"), QStringLiteral("付款方式")),
            Column(QStringLiteral("InvoiceNO"), QStringLiteral("发票号")),
            Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(120)};
}

QList<Column> detailColumns()
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(130).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(145).footerCount(),
            Column(QStringLiteral("DW_Name"), QStringLiteral("客户名称")).withWidth(140),
            Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")),
            Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")),
            Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(120),
            Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("dj"), QStringLiteral("单价"), 2),
            Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 2),
            Column(QStringLiteral("sl"), QStringLiteral("销售数量"), 3).footerSum(),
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
            Column(QStringLiteral("xssl"), QStringLiteral("销售数量"), 3).footerSum(),
            Column(QStringLiteral("xscb"), QStringLiteral("销售成本"), 2).footerSum(),
            Column(QStringLiteral("xsje"), QStringLiteral("销售总额"), 2).footerSum(),
            Column(QStringLiteral("lr"), QStringLiteral("利润"), 2).footerSum()};
}

QList<Column> journalColumns()
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(130).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(145).footerCount(),
            Column(QStringLiteral("DW_Name"), QStringLiteral("客户名称")).withWidth(140),
            Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")),
            Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")),
            Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(120),
            Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("dj"), QStringLiteral("售价"), 2),
            Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 2),
            Column(QStringLiteral("sl"), QStringLiteral("销售数量"), 3).footerSum(),
            Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum(),
            Column(QStringLiteral("cb"), QStringLiteral("成本"), 2).footerSum(),
            Column(QStringLiteral("lr"), QStringLiteral("利润"), 2).footerSum()};
}

QList<Column> categoryColumns()
{
    return {Column(QStringLiteral("splx"), QStringLiteral("适用车型")).withWidth(120),
            Column(QStringLiteral("xssl"), QStringLiteral("销售数量"), 3).footerSum(),
            Column(QStringLiteral("xsje"), QStringLiteral("销售总额"), 2).footerSum(),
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

TF_S_XS_TH::TF_S_XS_TH(QWidget* parent) : QueryWindow(QStringLiteral("F_S_XS_TH"), QStringLiteral("销售及退货查询"), parent)
{
    dates = new reportkit::DateRangeBar(this);
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("也可以输入其它的相关信息进行查询"));
    AdvEdit1->setMinimumWidth(120);
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    AdvComboBox1->addItems({QStringLiteral("所有单据"), QStringLiteral("销售单据"), QStringLiteral("退货单据")});
    AdvComboBox2 = combo(this, QStringLiteral("AdvComboBox2"));
    reports::fillWarehouses(AdvComboBox2);
    AdvComboBox4 = combo(this, QStringLiteral("AdvComboBox4"));
    reports::fillHandlers(AdvComboBox4);
    types = new reports::PartTypeFilter(this, {.caption = QStringLiteral("适用车型："), .allText = QStringLiteral("所有车型")});
    customers = new reports::CustomerLookup(this);
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    QWidget* p1 = page(PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("销退货单查询"));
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

    QWidget* p2 = page(PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("销退货汇总查询"));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), p2);
    DBGridEh2->setColumns(summaryColumns());
    (new QVBoxLayout(p2))->addWidget(DBGridEh2);

    QWidget* p3 = page(PageControl1, QStringLiteral("TabSheet3"), QStringLiteral("销退货流水查询"));
    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), p3);
    DBGridEh3->setColumns(journalColumns());
    (new QVBoxLayout(p3))->addWidget(DBGridEh3);

    QWidget* p4 = page(PageControl1, QStringLiteral("TabSheet4"), QStringLiteral("配件销售分类查询"));
    DBGridEh7 = new grid::DataGrid(QStringLiteral("DBGridEh7"), p4);
    DBGridEh7->setColumns(categoryColumns());
    DBGridEh7->view()->setContextMenuPolicy(Qt::NoContextMenu);
    m_categoryRows = new grid::RowsModel(this);
    m_categoryRows->setFields({QStringLiteral("splx"), QStringLiteral("xssl"), QStringLiteral("xsje"), QStringLiteral("thsl"),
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

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, label(this, QStringLiteral("Label3"), QStringLiteral("单据号/配件：")), AdvEdit1,
                      label(this, QStringLiteral("Label4"), QStringLiteral("单据类型：")), AdvComboBox1,
                      label(this, QStringLiteral("Label5"), QStringLiteral("仓库名称：")), AdvComboBox2},
                     {SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton13}));
    v->addLayout(row({label(this, QStringLiteral("Label6"), QStringLiteral("经办人：")), AdvComboBox4, types, customers,
                      BitBtn1},
                     {}));
    v->addWidget(PageControl1, 1);

    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TF_S_XS_TH::showDetail);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_S_XS_TH::viewDocument);
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this,
            [this] { jumpToLines(DBGridEh2, QStringLiteral("P_ID")); });
    connect(DBGridEh3->view(), &QTableView::doubleClicked, this, [this] {
        if (!reports::hasCurrentRow(DBGridEh3))
            return;
        AdvEdit1->setText(DBGridEh3->currentValue(QStringLiteral("P_ID")).toString());
        runQuery();
    });
    connect(DBGridEh7->view(), &QTableView::doubleClicked, this, &TF_S_XS_TH::jumpToCategory);
    // The category picker is open on pages 2 to 4; a category chosen stays in effect.
    types->setEnabled(false);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int p) { types->setEnabled(p > 0); });

    using reports::FramePage;
    reports::Reprint documents, lines;
    documents.kindField = QStringLiteral("Dj_zt");
    documents.byKind = {{1, QStringLiteral("PrintXS")}, {2, QStringLiteral("PrintXSTH")}};
    lines.kindField = QStringLiteral("Zt");
    lines.byKind = {{4, QStringLiteral("PrintXS")}, {5, QStringLiteral("PrintXSTH")}};
    reports::QueryFrame frame;
    frame.dates = dates;
    frame.text = AdvEdit1;
    frame.types = types;
    frame.lookups = {customers};
    frame.requery = {AdvComboBox1, AdvComboBox2, AdvComboBox4};
    frame.queryButton = BitBtn1;
    frame.exportButton = SpeedButton10;
    frame.printButton = SpeedButton12;
    frame.viewButton = SpeedButton3;
    frame.tabs = PageControl1;
    frame.pages = {
        {DBGridEh1, kPageTitles[0], [this] { queryDocuments(); }, FramePage::Refresh::WhenShown, documents},
        {DBGridEh2, kPageTitles[1],
         [this] { reports::showRows(DBGridEh2, DM()->ADOConnection1(), salesPartSummary(filter())); }},
        {DBGridEh3, kPageTitles[2], [this] { reports::showRows(DBGridEh3, DM()->ADOConnection1(), salesJournal(filter())); },
         FramePage::Refresh::WhenShown, lines},
        {DBGridEh7, kPageTitles[3], [this] { fillCategories(); }, FramePage::Refresh::KeepUntilQuery},
    };
    frame.runAtOpen = true;
    frame.layouts = {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4};
    setFrame(std::move(frame));
}

SalesQueryFilter TF_S_XS_TH::filter() const
{
    SalesQueryFilter f;
    f.from = dates->from();
    f.to = dates->to();
    f.kind = DocKind(std::max(0, AdvComboBox1->currentIndex()));
    f.customer = customers->filterValue();
    f.text = AdvEdit1->text();
    f.categories = types->codes();
    f.warehouse = reports::listFilter(AdvComboBox2);
    f.handler = reports::listFilter(AdvComboBox4);
    return f;
}

void TF_S_XS_TH::queryDocuments()
{
    reports::showRows(DBGridEh1, DM()->ADOConnection1(), salesDocuments(filter()));
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
    showDetail();
}

void TF_S_XS_TH::fillCategories()
{
    const QList<CategoryRow> rows = salesByCategory(DM()->ADOConnection1(), filter());
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const CategoryRow& r : rows)
        values << QVariantList{r.splx, r.xssl.toDouble(), r.xsje.toDouble(), r.thsl.toDouble(),
                               r.thje.toDouble(), r.zsl.toDouble(), r.zje.toDouble()};
    DBGridEh7->clearSort(); // a new table drops the old one's sort
    m_categoryRows->setRows(values);
}

void TF_S_XS_TH::showDetail()
{
    reports::showCurrentDetail(DBGridEh1, QStringLiteral("id"), Label9, DBGridEh4, DM()->ADOConnection1(),
                               [this] { return salesDocumentLines(DBGridEh1->currentValue(QStringLiteral("id")).toString()); });
}

void TF_S_XS_TH::jumpToLines(grid::DataGrid* from, const QString& field)
{
    if (!reports::hasCurrentRow(from))
        return;
    AdvEdit1->setText(from->currentValue(field).toString());
    showQueried(2);
}

void TF_S_XS_TH::jumpToCategory()
{
    if (!reports::hasCurrentRow(DBGridEh7))
        return;
    const QString name = DBGridEh7->currentValue(QStringLiteral("splx")).toString();
    const QStringList codes = categoryCodesNamed(DM()->ADOConnection1(), name);
    if (codes.isEmpty()) // parts of no known category: no code names them
        return;
    types->choose(name, codes);
    showQueried(2);
}
