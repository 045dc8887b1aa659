#include "purchasing/analysis/AnalysisForms.h"

#include "core/DataModule.h"
#include "docservices/reports/FilterLists.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "docservices/reports/CounterpartLookup.h"
#include "platform/charts/ChartColors.h"
#include "platform/charts/TrendChart.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/QuickRange.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;
using namespace purchasing;

namespace {

const QStringList kMonthTitles{
    QStringLiteral("一月份"), QStringLiteral("二月份"), QStringLiteral("三月份"),   QStringLiteral("四月份"),
    QStringLiteral("五月份"), QStringLiteral("六月份"), QStringLiteral("七月份"),   QStringLiteral("八月份"),
    QStringLiteral("九月份"), QStringLiteral("十月份"), QStringLiteral("十一月份"), QStringLiteral("十二月份")};
const QStringList kMonthLabels{QStringLiteral("一月"), QStringLiteral("二月"),   QStringLiteral("三月"),
                               QStringLiteral("四月"), QStringLiteral("五月"),   QStringLiteral("六月"),
                               QStringLiteral("七月"), QStringLiteral("八月"),   QStringLiteral("九月"),
                               QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};

} // namespace

// ---------------------------------------------------------------- 供货商事件跟踪

TF_p_ghssjgz::TF_p_ghssjgz(QWidget* parent)
    : QueryWindow(QStringLiteral("F_p_ghssjgz"), QStringLiteral("供货商事件跟踪"), parent)
{
    dates = new reportkit::DateRangeBar(this);
    suppliers = new reports::SupplierLookup(this);
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    AdvComboBox1->addItems({QStringLiteral("所有事件"), QStringLiteral("进货事件"), QStringLiteral("退货事件"),
                            QStringLiteral("付款事件")});
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"), QStringLiteral("快捷键是：F4"));

    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns({Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(130).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("sjlx"), QStringLiteral("事件类型")),
                           Column(QStringLiteral("Date_Time"), QStringLiteral("发生日期")).withWidth(130).footerCount(),
                           Column(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称")).withWidth(140),
                           Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")),
                           Column(QStringLiteral("YF_je"), QStringLiteral("应付金额"), 2).footerSum(),
                           Column(QStringLiteral("SF_je"), QStringLiteral("实付金额"), 2).footerSum(),
                           Column(QStringLiteral("YH_je"), QStringLiteral("优惠金额"), 2).footerSum(),
                           Column(QStringLiteral("yfk_je"), QStringLiteral("预付款扣除"), 2).footerSum(),
                           Column(QStringLiteral("qk"), QStringLiteral("欠款金额"), 2).footerSum(),
                           Column(QStringLiteral("Settlement"), QStringLiteral("付款方式")),
                           Column(QStringLiteral("sm"), QStringLiteral("备注")).withWidth(160)});
    DBGridEh1->setFilterRowVisible(true);
    QMenu* menu = DBGridEh1->popupMenu();
    menu->addSeparator();
    menu->addAction(QStringLiteral("查看单据"), this, &QueryWindow::viewDocument);
    addExportPrint(DBGridEh1, SpeedButton10, SpeedButton12);

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, suppliers, label(this, QStringLiteral("Label3"), QStringLiteral("事件类型：")), AdvComboBox1,
                      BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton13}));
    v->addWidget(DBGridEh1, 1);

    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_p_ghssjgz::viewDocument);

    reports::Reprint events;
    events.kindField = QStringLiteral("Dj_zt");
    events.byKind = {{1, QStringLiteral("PrintRK")}, {2, QStringLiteral("PrintTH")}, {3, QStringLiteral("PrintFKD")}};
    reports::QueryFrame frame;
    frame.dates = dates;
    frame.lookups = {suppliers};
    frame.requery = {AdvComboBox1};
    frame.queryButton = BitBtn1;
    frame.exportButton = SpeedButton10;
    frame.printButton = SpeedButton12;
    frame.viewButton = SpeedButton3;
    frame.pages = {{DBGridEh1, windowTitle(),
                    [this] { reports::showRows(DBGridEh1, DM()->ADOConnection1(), supplierEvents(filter())); },
                    reports::FramePage::Refresh::WhenShown, events}};
    frame.layouts = {DBGridEh1};
    setFrame(std::move(frame));
}

SupplierEventFilter TF_p_ghssjgz::filter() const
{
    SupplierEventFilter f;
    f.from = dates->from();
    f.to = dates->to();
    f.kind = std::max(0, AdvComboBox1->currentIndex());
    f.supplier = suppliers->filterValue();
    return f;
}

// ---------------------------------------------------------------- 商品进价分析

TF_p_jjfx::TF_p_jjfx(QWidget* parent) : QueryWindow(QStringLiteral("F_p_jjfx"), QStringLiteral("商品进价分析"), parent)
{
    dates = new reportkit::DateRangeBar(this);
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("也可以输入相关信息进行查询"));
    types = new reports::PartTypeFilter(this);
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton2 = tool(this, QStringLiteral("SpeedButton2"), QStringLiteral("价格走势"));

    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), this);
    DBGridEh3->setColumns({Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(130).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(130).footerCount(),
                           Column(QStringLiteral("DW_Name"), QStringLiteral("供货商名称")).withWidth(140),
                           Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")),
                           Column(QStringLiteral("P_ID"), QStringLiteral("商品编码")),
                           Column(QStringLiteral("P_Name"), QStringLiteral("商品名称")).withWidth(120),
                           Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
                           Column(QStringLiteral("Dj"), QStringLiteral("进价"), 2),
                           Column(QStringLiteral("Sl"), QStringLiteral("进货数量"), 3).footerSum(),
                           Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()});
    DBGridEh3->setFilterRowVisible(true);
    DBGridEh3->setTitleSort(false);
    DBGridEh3->view()->setContextMenuPolicy(Qt::NoContextMenu);

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, label(this, QStringLiteral("Label3"), QStringLiteral("查询条件：")), AdvEdit1, types, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton2, SpeedButton13}));
    v->addWidget(DBGridEh3, 1);

    connect(SpeedButton2, &QToolButton::clicked, this, &TF_p_jjfx::showPriceTrend);
    connect(DBGridEh3->view(), &QTableView::doubleClicked, this, &TF_p_jjfx::showPriceTrend);

    reports::QueryFrame frame;
    frame.dates = dates;
    frame.text = AdvEdit1;
    frame.types = types;
    frame.queryButton = BitBtn1;
    frame.exportButton = SpeedButton10;
    frame.printButton = SpeedButton12;
    frame.pages = {{DBGridEh3, windowTitle(),
                    [this] { reports::showRows(DBGridEh3, DM()->ADOConnection1(), purchasePriceLines(filter())); }}};
    setFrame(std::move(frame));
}

PriceFilter TF_p_jjfx::filter() const
{
    PriceFilter f;
    f.from = dates->from();
    f.to = dates->to();
    f.text = AdvEdit1->text();
    f.categories = types->codes();
    return f;
}

std::unique_ptr<TF_p_jjfx_tb> TF_p_jjfx::priceTrend() const
{
    const int rows = DBGridEh3->rowCount();
    if (rows == 0)
        return nullptr;
    const int current = std::max(0, DBGridEh3->currentRow());
    auto chart = std::make_unique<TF_p_jjfx_tb>(const_cast<TF_p_jjfx*>(this));
    chart->setTitle(QStringLiteral("进价走势图(商品名称：") + DBGridEh3->value(current, QStringLiteral("P_Name")).toString() +
                    QStringLiteral(")"));
    const QString part = DBGridEh3->value(current, QStringLiteral("P_ID")).toString();
    const QList<QColor> colors = charts::standardColors();
    int n = 0;
    for (int r = 0; r < rows; ++r) {
        if (DBGridEh3->value(r, QStringLiteral("P_ID")).toString() != part)
            continue;
        chart->addPoint(DBGridEh3->value(r, QStringLiteral("Dj")).toDouble(),
                        DBGridEh3->value(r, QStringLiteral("Date_Time")).toString().left(10), charts::colorAt(colors, n++));
    }
    return chart;
}

void TF_p_jjfx::showPriceTrend()
{
    if (std::unique_ptr<TF_p_jjfx_tb> chart = priceTrend())
        chart->exec();
}

// ---------------------------------------------------------------- 商品进货月分析

TF_p_jhyfx::TF_p_jhyfx(QWidget* parent)
    : QueryWindow(QStringLiteral("F_p_jhyfx"), QStringLiteral("商品进货月分析"), parent)
{
    reports::PartTypeFilter::Names typeNames;
    typeNames.box = QStringLiteral("splx");
    typeNames.allText = QStringLiteral("商品类型");
    splx = new reports::PartTypeFilter(this, typeNames);
    AdvComboBox2 = combo(this, QStringLiteral("AdvComboBox2"));
    reports::fillWarehouses(AdvComboBox2);
    reports::SupplierLookup::Names supplierNames;
    supplierNames.box = QStringLiteral("ghsmc");
    ghsmc = new reports::SupplierLookup(this, supplierNames);
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("也可以输入相关信息进行查询"));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton2 = tool(this, QStringLiteral("SpeedButton2"), QStringLiteral("图表分析"));
    auto* chartMenu = new QMenu(SpeedButton2);
    chartMenu->addAction(QStringLiteral("按金额显示"), this, [this] { showMonthChart(ChartBy::Amount); });
    chartMenu->addAction(QStringLiteral("按数量显示"), this, [this] { showMonthChart(ChartBy::Quantity); });
    SpeedButton2->setMenu(chartMenu);
    SpeedButton2->setPopupMode(QToolButton::InstantPopup);

    // Six fixed columns, then each month's quantity and amount; the months after this one
    // stay hidden while the window is open.
    const QString info = QStringLiteral("商品信息");
    QList<Column> columns{
        Column(QStringLiteral("spid"), QStringLiteral("商品编码")).under(info).footerLabel(QStringLiteral("记录数：")),
        Column(QStringLiteral("spmc"), QStringLiteral("商品名称")).under(info).withWidth(120).footerCount(),
        Column(QStringLiteral("dw"), QStringLiteral("单位")).under(info).withWidth(50),
        Column(QStringLiteral("gg"), QStringLiteral("规格")).under(info),
        Column(QStringLiteral("zsl"), QStringLiteral("数量"), 3).under(QStringLiteral("本年总额")).footerSum(),
        Column(QStringLiteral("zje"), QStringLiteral("金额"), 2).under(QStringLiteral("本年总额")).footerSum()};
    QStringList fields{QStringLiteral("spid"), QStringLiteral("spmc"), QStringLiteral("dw"),
                       QStringLiteral("gg"),   QStringLiteral("zsl"),  QStringLiteral("zje")};
    const int shown = reportkit::today().month();
    for (int m = 1; m <= 12; ++m) {
        Column sl(QStringLiteral("sl%1").arg(m), QStringLiteral("数量"), 3);
        Column je(QStringLiteral("je%1").arg(m), QStringLiteral("金额"), 2);
        sl.under(kMonthTitles[m - 1]).footerSum();
        je.under(kMonthTitles[m - 1]).footerSum();
        if (m > shown) {
            sl.hidden();
            je.hidden();
        }
        columns << sl << je;
        fields << sl.field << je.field;
    }
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), this);
    DBGridEh2->setColumns(columns);
    m_rows = new grid::RowsModel(this);
    m_rows->setFields(fields);
    DBGridEh2->setModel(m_rows);

    QMenu* menu = DBGridEh2->popupMenu();
    menu->clear();
    menu->addAction(QStringLiteral("导出"), SpeedButton10, &QToolButton::click);
    menu->addAction(QStringLiteral("打印"), SpeedButton12, &QToolButton::click);
    menu->addSeparator();
    QMenu* chartItems = menu->addMenu(QStringLiteral("图表分析"));
    chartItems->addAction(QStringLiteral("按金额"), this, [this] { showMonthChart(ChartBy::Amount); });
    chartItems->addAction(QStringLiteral("按数量"), this, [this] { showMonthChart(ChartBy::Quantity); });

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({splx, label(this, QStringLiteral("Label2"), QStringLiteral("仓库名称：")), AdvComboBox2, ghsmc,
                      label(this, QStringLiteral("Label3"), QStringLiteral("商品信息：")), AdvEdit1, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton2, SpeedButton13}));
    v->addWidget(DBGridEh2, 1);

    // A supplier taken moves the focus on to the part text, as a category does.
    connect(ghsmc, &reports::SupplierLookup::queryRequested, this, [this] { AdvEdit1->setFocus(Qt::OtherFocusReason); });
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, [this] { showMonthChart(ChartBy::Amount); });

    reports::QueryFrame frame;
    frame.text = AdvEdit1;
    frame.types = splx;
    frame.lookups = {ghsmc};
    frame.requery = {AdvComboBox2};
    frame.queryButton = BitBtn1;
    frame.exportButton = SpeedButton10;
    frame.printButton = SpeedButton12;
    frame.pages = {{DBGridEh2, windowTitle(), [this] { queryMonths(); }}};
    setFrame(std::move(frame));
}

MonthlyFilter TF_p_jhyfx::filter() const
{
    MonthlyFilter f;
    f.year = reportkit::today().year();
    f.categories = splx->codes();
    f.warehouse = reports::listFilter(AdvComboBox2);
    f.supplier = ghsmc->filterValue();
    f.text = AdvEdit1->text();
    return f;
}

void TF_p_jhyfx::queryMonths()
{
    const QList<MonthlyRow> rows = monthlyPurchases(DM()->ADOConnection1(), filter());
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const MonthlyRow& r : rows) {
        QVariantList v{r.spid, r.spmc, r.dw, r.gg, r.zsl.toDouble(), r.zje.toDouble()};
        for (int m = 0; m < 12; ++m)
            v << r.sl[m].toDouble() << r.je[m].toDouble();
        values << v;
    }
    DBGridEh2->clearSort(); // a new table drops the old one's sort
    m_rows->setRows(values);
    if (DBGridEh2->rowCount() > 0)
        DBGridEh2->setCurrentRow(0);
}

std::unique_ptr<TF_p_jjfx_tb> TF_p_jhyfx::monthChart(ChartBy by) const
{
    if (DBGridEh2->rowCount() == 0)
        return nullptr;
    const int current = std::max(0, DBGridEh2->currentRow());
    auto chart = std::make_unique<TF_p_jjfx_tb>(const_cast<TF_p_jhyfx*>(this));
    chart->setTitle(QStringLiteral("商品月分析图(商品名称：") + DBGridEh2->value(current, QStringLiteral("spmc")).toString() +
                    QStringLiteral(")"));
    const QList<QColor> colors = charts::standardColors();
    const QString prefix = by == ChartBy::Quantity ? QStringLiteral("sl") : QStringLiteral("je");
    for (int m = 1; m <= 12; ++m)
        chart->addPoint(DBGridEh2->value(current, prefix + QString::number(m)).toDouble(), kMonthLabels[m - 1],
                        charts::colorAt(colors, m - 1));
    return chart;
}

void TF_p_jhyfx::showMonthChart(ChartBy by)
{
    if (std::unique_ptr<TF_p_jjfx_tb> chart = monthChart(by))
        chart->exec();
}
