#include "salesreports/SalesQueryForm.h"

#include "core/DataModule.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/FilterLists.h"
#include "docservices/reports/MovementPages.h"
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

    reports::MovementPagesSpec spec;
    spec.tabCaptions = {QStringLiteral("销退货单查询"), QStringLiteral("销退货汇总查询"), QStringLiteral("销退货流水查询"),
                        QStringLiteral("配件销售分类查询")};
    spec.titles = {QStringLiteral("销售单据表"), QStringLiteral("销售汇总表"), QStringLiteral("销售流水表"),
                   QStringLiteral("销售分类表")};
    spec.documents = documentColumns();
    spec.lines = detailColumns();
    spec.summary = summaryColumns();
    spec.journal = journalColumns();
    spec.categories = categoryColumns();
    spec.categoryFields = {QStringLiteral("splx"), QStringLiteral("xssl"), QStringLiteral("xsje"), QStringLiteral("thsl"),
                           QStringLiteral("thje"), QStringLiteral("zsl"),  QStringLiteral("zje")};
    spec.documentsQuery = [this] { return salesDocuments(filter()); };
    spec.linesQuery = [](const QString& id) { return salesDocumentLines(id); };
    spec.summaryQuery = [this] { return salesPartSummary(filter()); };
    spec.journalQuery = [this] { return salesJournal(filter()); };
    spec.categoryRows = [this] {
        QList<QVariantList> values;
        for (const CategoryRow& r : salesByCategory(DM()->ADOConnection1(), filter()))
            values << QVariantList{r.splx, r.xssl.toDouble(), r.xsje.toDouble(), r.thsl.toDouble(),
                                   r.thje.toDouble(), r.zsl.toDouble(), r.zje.toDouble()};
        return values;
    };
    spec.documentsReprint.kindField = QStringLiteral("Dj_zt");
    spec.documentsReprint.byKind = {{1, QStringLiteral("PrintXS")}, {2, QStringLiteral("PrintXSTH")}};
    spec.linesReprint.kindField = QStringLiteral("Zt");
    spec.linesReprint.byKind = {{4, QStringLiteral("PrintXS")}, {5, QStringLiteral("PrintXSTH")}};
    m_pages = new reports::MovementPages(this, AdvEdit1, SpeedButton10, SpeedButton12, std::move(spec));
    PageControl1 = m_pages->PageControl1;
    DBGridEh1 = m_pages->DBGridEh1;
    Label9 = m_pages->Label9;
    DBGridEh4 = m_pages->DBGridEh4;
    DBGridEh2 = m_pages->DBGridEh2;
    DBGridEh3 = m_pages->DBGridEh3;
    DBGridEh7 = m_pages->DBGridEh7;

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, label(this, QStringLiteral("Label3"), QStringLiteral("单据号/配件：")), AdvEdit1,
                      label(this, QStringLiteral("Label4"), QStringLiteral("单据类型：")), AdvComboBox1,
                      label(this, QStringLiteral("Label5"), QStringLiteral("仓库名称：")), AdvComboBox2},
                     {SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton13}));
    v->addLayout(row({label(this, QStringLiteral("Label6"), QStringLiteral("经办人：")), AdvComboBox4, types, customers,
                      BitBtn1},
                     {}));
    v->addWidget(PageControl1, 1);

    connect(DBGridEh7->view(), &QTableView::doubleClicked, this, &TF_S_XS_TH::jumpToCategory);
    // The category picker is open on pages 2 to 4; a category chosen stays in effect.
    types->setEnabled(false);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int p) { types->setEnabled(p > 0); });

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
    frame.pages = m_pages->framePages();
    frame.runAtOpen = true;
    frame.layouts = m_pages->layouts();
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

void TF_S_XS_TH::showDetail() { m_pages->showDetail(); }

void TF_S_XS_TH::jumpToLines(grid::DataGrid* from, const QString& field) { m_pages->jumpToLines(from, field); }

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
