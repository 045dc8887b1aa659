#include "salesreports/SalesSummaryForm.h"

#include "core/DataModule.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/FilterLists.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/charts/BarChart.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;
using namespace salesreports;

namespace {

const QString kTitles[] = {QStringLiteral("按商品汇总"), QStringLiteral("按商品类型汇总"), QStringLiteral("按客户汇总"),
                           QStringLiteral("按员工汇总")};

const QStringList kTotalFields{QStringLiteral("xssl"), QStringLiteral("xsje"), QStringLiteral("thsl"), QStringLiteral("thje"),
                               QStringLiteral("zsl"),  QStringLiteral("zje"),  QStringLiteral("cb"),   QStringLiteral("lr")};

QList<Column> partColumns()
{
    return {Column(QStringLiteral("spid"), QStringLiteral("商品编码")).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("spmc"), QStringLiteral("商品名称")).withWidth(120).footerCount(),
            Column(QStringLiteral("dw"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("gg"), QStringLiteral("规格")),
            Column(QStringLiteral("splx"), QStringLiteral("商品类型")).withWidth(100),
            Column(QStringLiteral("xssl"), QStringLiteral("销售数量"), 3).footerSum(),
            Column(QStringLiteral("thsl"), QStringLiteral("退货数量"), 3).footerSum(),
            Column(QStringLiteral("zsl"), QStringLiteral("总数量"), 3).footerSum(),
            Column(QStringLiteral("dj"), QStringLiteral("平均单价"), 2),
            Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum(),
            Column(QStringLiteral("cb"), QStringLiteral("销售成本"), 2).footerSum(),
            Column(QStringLiteral("lr"), QStringLiteral("销售利润"), 2).footerSum()};
}

// The category, customer and employee grids: the name, then the totals; the category grid sums
// neither cost nor profit.
QList<Column> totalColumns(const QString& field, const QString& title, bool sumCostProfit)
{
    Column cb(QStringLiteral("cb"), QStringLiteral("销售成本"), 2), lr(QStringLiteral("lr"), QStringLiteral("销售利润"), 2);
    if (sumCostProfit) {
        cb.footerSum();
        lr.footerSum();
    }
    return {Column(field, title).withWidth(field == QLatin1String("khmc") ? 180 : 120),
            Column(QStringLiteral("xssl"), QStringLiteral("销售数量"), 3).footerSum(),
            Column(QStringLiteral("xsje"), QStringLiteral("销售总额"), 2).footerSum(),
            Column(QStringLiteral("thsl"), QStringLiteral("退货数量"), 3).footerSum(),
            Column(QStringLiteral("thje"), QStringLiteral("退货总额"), 2).footerSum(),
            Column(QStringLiteral("zsl"), QStringLiteral("数量合计"), 3).footerSum(),
            Column(QStringLiteral("zje"), QStringLiteral("金额合计"), 2).footerSum(),
            cb,
            lr};
}

QList<Column> detailColumns(const QString& priceTitle)
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(130).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(145).footerCount(),
            Column(QStringLiteral("DW_Name"), QStringLiteral("客户/会员")).withWidth(140),
            Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")),
            Column(QStringLiteral("P_ID"), QStringLiteral("商品编码")),
            Column(QStringLiteral("P_Name"), QStringLiteral("商品名称")).withWidth(120),
            Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("dj"), priceTitle, 2),
            Column(QStringLiteral("sl"), QStringLiteral("销售数量"), 3).footerSum(),
            Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()};
}

QVariantList totals(const FoldRow& r)
{
    return {r.xssl.toDouble(), r.xsje.toDouble(), r.thsl.toDouble(), r.thje.toDouble(),
            r.zsl.toDouble(),  r.zje.toDouble(),  r.cb.toDouble(),   r.lr.toDouble()};
}

reports::LookupSide customerSide()
{
    reports::LookupSide s = reports::LookupSide::customer();
    s.caption = QStringLiteral("客户/会员：");
    s.hint = QStringLiteral("可以输入客户或会员编号、名称、简码查询");
    s.columns.insert(2, Column(QStringLiteral("lx"), QStringLiteral("类型")).withWidth(60));
    return s;
}

} // namespace

TF_s_xshz::TF_s_xshz(QWidget* parent) : QueryWindow(QStringLiteral("F_s_xshz"), QStringLiteral("销售汇总报表"), parent)
{
    dates = new reportkit::DateRangeBar(this);
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("也可以输入其它的相关信息进行查询"));
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    AdvComboBox1->addItems(
        {QStringLiteral("所有单据"), QStringLiteral("销售单据"), QStringLiteral("退货单据"), QStringLiteral("维修单据")});
    AdvComboBox2 = combo(this, QStringLiteral("AdvComboBox2"));
    reports::fillWarehouses(AdvComboBox2);
    AdvComboBox4 = combo(this, QStringLiteral("AdvComboBox4"));
    reports::fillHandlers(AdvComboBox4);
    types = new reports::PartTypeFilter(this);
    types->box()->setText(QStringLiteral("商品类型"));
    customers = new reports::CounterpartLookup(this, customerSide(), {});
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    RadioButton1 = new QRadioButton(QStringLiteral("表格显示"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("图表显示"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    byPart.page = SummaryPage::Part;
    byPart.keyField = byPart.captionField = QStringLiteral("spid");
    byPart.nameField = QStringLiteral("spmc");
    buildTab(byPart, QStringLiteral("TabSheet1"), kTitles[0], QStringLiteral("DBGridEh2"), QStringLiteral("DBGridEh5"),
             QStringLiteral("Chart1"), QStringLiteral("商品汇总图表"), QStringLiteral("商品编号："));
    byPart.summary->setColumns(partColumns());
    byPart.detail->setColumns(detailColumns(QStringLiteral("售价")));
    byPart.rows->setFields({QStringLiteral("spid"), QStringLiteral("spmc"), QStringLiteral("dw"), QStringLiteral("gg"),
                            QStringLiteral("splx"), QStringLiteral("xssl"), QStringLiteral("thsl"), QStringLiteral("zsl"),
                            QStringLiteral("dj"), QStringLiteral("zje"), QStringLiteral("cb"), QStringLiteral("lr")});

    byType.page = SummaryPage::Category;
    byType.keyField = QStringLiteral("lxid");
    byType.nameField = byType.captionField = QStringLiteral("splx");
    buildTab(byType, QStringLiteral("TabSheet2"), kTitles[1], QStringLiteral("DBGridEh7"), QStringLiteral("DBGridEh1"),
             QStringLiteral("Chart2"), QStringLiteral("商品汇总图表"), QStringLiteral("商品类型："));
    byType.summary->setColumns(totalColumns(QStringLiteral("splx"), QStringLiteral("商品类型"), false));
    byType.detail->setColumns(detailColumns(QStringLiteral("销售单价")));
    byType.rows->setFields(QStringList{QStringLiteral("splx")} + kTotalFields + QStringList{QStringLiteral("lxid")});

    byCustomer.page = SummaryPage::Customer;
    byCustomer.keyField = QStringLiteral("khid");
    byCustomer.nameField = byCustomer.captionField = QStringLiteral("khmc");
    buildTab(byCustomer, QStringLiteral("TabSheet3"), kTitles[2], QStringLiteral("DBGridEh3"), QStringLiteral("DBGridEh4"),
             QStringLiteral("Chart3"), QStringLiteral("客户汇总图表"), QStringLiteral("客户名称："));
    byCustomer.summary->setColumns(totalColumns(QStringLiteral("khmc"), QStringLiteral("客户名称/会员"), true));
    byCustomer.detail->setColumns(detailColumns(QStringLiteral("售价")));
    byCustomer.rows->setFields(QStringList{QStringLiteral("khmc")} + kTotalFields + QStringList{QStringLiteral("khid")});

    byEmployee.page = SummaryPage::Employee;
    byEmployee.keyField = byEmployee.nameField = byEmployee.captionField = QStringLiteral("ygmc");
    buildTab(byEmployee, QStringLiteral("TabSheet4"), kTitles[3], QStringLiteral("DBGridEh8"), QStringLiteral("DBGridEh9"),
             QStringLiteral("Chart4"), QStringLiteral("员工汇总图表"), QStringLiteral("员工名称："));
    byEmployee.summary->setColumns(totalColumns(QStringLiteral("ygmc"), QStringLiteral("员工名称"), true));
    byEmployee.detail->setColumns(detailColumns(QStringLiteral("售价")));
    byEmployee.rows->setFields(QStringList{QStringLiteral("ygmc")} + kTotalFields);

    const QList<Tab*> tabs{&byPart, &byType, &byCustomer, &byEmployee};
    for (Tab* t : tabs) {
        t->summary->setModel(t->rows);
        addExportPrint(t->summary, SpeedButton10, SpeedButton12);
        t->detail->view()->setContextMenuPolicy(Qt::NoContextMenu);
        connect(t->summary->view(), &QTableView::clicked, this, [this, t] { showDetail(*t); });
        connect(t->summary, &grid::DataGrid::sortChanged, this, [this, t] { rebuildChart(*t); });
        connect(t->byAmount, &QRadioButton::clicked, this, [this, t] { rebuildChart(*t); });
        connect(t->byQuantity, &QRadioButton::clicked, this, [this, t] { rebuildChart(*t); });
    }
    connect(RadioButton1, &QRadioButton::toggled, this, [this, tabs] {
        for (Tab* t : tabs)
            t->pages->setCurrentIndex(RadioButton2->isChecked() ? 1 : 0);
    });

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, label(this, QStringLiteral("Label3"), QStringLiteral("单据号/商品：")), AdvEdit1,
                      label(this, QStringLiteral("Label4"), QStringLiteral("单据类型：")), AdvComboBox1,
                      label(this, QStringLiteral("Label5"), QStringLiteral("仓库名称：")), AdvComboBox2},
                     {SpeedButton10, SpeedButton12, SpeedButton13}));
    v->addLayout(row({label(this, QStringLiteral("Label6"), QStringLiteral("经办人：")), AdvComboBox4, types, customers,
                      BitBtn1},
                     {RadioButton1, RadioButton2}));
    v->addWidget(PageControl1, 1);

    reports::QueryFrame frame;
    frame.dates = dates;
    frame.text = AdvEdit1;
    frame.types = types;
    frame.lookups = {customers};
    frame.requery = {AdvComboBox1, AdvComboBox2, AdvComboBox4};
    frame.queryButton = BitBtn1;
    frame.exportButton = SpeedButton10;
    frame.printButton = SpeedButton12;
    frame.tabs = PageControl1;
    int i = 0;
    for (Tab* t : tabs)
        frame.pages << reports::FramePage{t->summary, kTitles[i++], [this, t] { queryTab(*t); },
                                          reports::FramePage::Refresh::KeepUntilQuery};
    frame.layouts = {byPart.summary, byType.summary, byCustomer.summary};
    setFrame(std::move(frame));
}

void TF_s_xshz::buildTab(Tab& tab, const QString& sheet, const QString& title, const QString& gridName,
                         const QString& detailName, const QString& chartName, const QString& chartTitle,
                         const QString& captionText)
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(sheet);
    PageControl1->addTab(page, title);
    tab.pages = new QStackedWidget(page);
    (new QVBoxLayout(page))->addWidget(tab.pages);

    auto* gridPage = new QWidget(tab.pages);
    tab.summary = new grid::DataGrid(gridName, gridPage);
    tab.rows = new grid::RowsModel(this);
    tab.detail = new grid::DataGrid(detailName, gridPage);
    tab.caption = label(gridPage, gridName + QStringLiteral("Key"), QString());
    auto* lower = new QWidget(gridPage);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addLayout(row({label(lower, QString(), captionText), tab.caption},
                      {label(lower, QString(), QStringLiteral("该商品进退明细"))}));
    lv->addWidget(tab.detail, 1);
    auto* split = new QSplitter(Qt::Vertical, gridPage);
    split->addWidget(tab.summary);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    (new QVBoxLayout(gridPage))->addWidget(split);
    tab.pages->addWidget(gridPage);

    auto* chartPage = new QWidget(tab.pages);
    tab.chart = new charts::BarChart(chartName, chartPage);
    tab.chart->setTitle(chartTitle);
    tab.byAmount = new QRadioButton(QStringLiteral("按总金额显示"), chartPage);
    tab.byAmount->setChecked(true);
    tab.byQuantity = new QRadioButton(QStringLiteral("按总数量显示"), chartPage);
    auto* cv = new QVBoxLayout(chartPage);
    cv->addLayout(row({tab.byAmount, tab.byQuantity}, {}));
    cv->addWidget(tab.chart, 1);
    tab.pages->addWidget(chartPage);
}

SummaryFilter TF_s_xshz::filter() const
{
    SummaryFilter f;
    f.from = dates->from();
    f.to = dates->to();
    f.kind = SummaryKind(std::max(0, AdvComboBox1->currentIndex()));
    f.customer = customers->filterValue();
    f.text = AdvEdit1->text();
    f.categories = types->codes();
    f.warehouse = reports::listFilter(AdvComboBox2);
    f.handler = reports::listFilter(AdvComboBox4);
    return f;
}

void TF_s_xshz::queryTab(Tab& tab)
{
    const SummaryFilter f = filter();
    // A failed query throws before anything is replaced: the tab keeps its summary.
    const QList<FoldRow> rows = salesSummary(DM()->ADOConnection1(), f, tab.page);
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const FoldRow& r : rows) {
        switch (tab.page) {
        case SummaryPage::Part:
            values << QVariantList{r.key,           r.name,           r.info.value(0),  r.info.value(1),
                                   r.info.value(2), r.xssl.toDouble(), r.thsl.toDouble(), r.zsl.toDouble(),
                                   r.price.toDouble(), r.zje.toDouble(), r.cb.toDouble(),  r.lr.toDouble()};
            break;
        case SummaryPage::Employee:
            values << (QVariantList{r.name} + totals(r));
            break;
        default:
            values << (QVariantList{r.name} + totals(r) + QVariantList{r.key});
            break;
        }
    }
    tab.filter = f;
    tab.summary->clearSort(); // a new table drops the old one's sort
    tab.rows->setRows(values);
    tab.caption->clear();
    if (auto* lines = qobject_cast<grid::RowsModel*>(tab.detail->sourceModel()))
        lines->clear();
    rebuildChart(tab);
}

void TF_s_xshz::rebuildChart(Tab& tab)
{
    const bool quantity = tab.byQuantity->isChecked();
    const QString value = quantity ? QStringLiteral("zsl") : QStringLiteral("zje");
    tab.chart->setMarkDecimals(quantity ? 3 : 2); // as the grid shows them
    QList<charts::BarChart::Bar> bars;
    const int n = tab.summary->rowCount();
    bars.reserve(n);
    for (int r = 0; r < n; ++r)
        bars << charts::BarChart::Bar{tab.summary->value(r, tab.nameField).toString(),
                                      tab.summary->value(r, value).toDouble()};
    tab.chart->setBars(bars);
}

void TF_s_xshz::showDetail(Tab& tab)
{
    reports::showCurrentDetail(tab.summary, tab.captionField, tab.caption, tab.detail, DM()->ADOConnection1(), [&] {
        return summaryDetail(tab.filter, tab.page, tab.summary->currentValue(tab.keyField).toString());
    });
}
