/*
 * Builds the windows that show sales per day or month and a year's sales month by month, and turns
 * their controls into filters for the query functions. In the period window the constructor wires
 * the widgets into a query frame; a query then runs queryPeriods, which reads the rows, fills the
 * upper grid and remembers the filter in m_shown. A click on a period runs showLines, which reads
 * that period's lines under m_shown rather than under the controls. The month window leaves its
 * layout to its base class and supplies the filter and the rows.
 */
#include "salesreports/SalesPeriodForms.h"

#include "core/DataModule.h"
#include "core/SessionRows.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/FilterLists.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportColumns.h"
#include "docservices/reports/ReportGrids.h"
#include "docservices/reports/ReportPages.h"
#include "docservices/reports/SummaryTabs.h"
#include "platform/MessageBox.h"
#include "platform/charts/ChartColors.h"
#include "platform/charts/LineChart.h"
#include "platform/charts/TrendChart.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/QuickRange.h"
#include "platform/grid/BackgroundRead.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;
using namespace salesreports;

namespace {

// The field names have to match those given to m_rows in the constructor. The date column counts
// the rows, the others are summed.
QList<Column> periodColumns()
{
    Column rq(QStringLiteral("rq"), QStringLiteral("日期"));
    rq.withWidth(100).footerCount();
    rq.footerText = QStringLiteral("记录数：");
    return {rq,
            Column(QStringLiteral("xssl"), QStringLiteral("销售数量"), 3).footerSum(),
            Column(QStringLiteral("xsje"), QStringLiteral("销售金额"), 2).footerSum(),
            Column(QStringLiteral("xscb"), QStringLiteral("销售成本"), 2).footerSum(),
            Column(QStringLiteral("xslr"), QStringLiteral("销售利润"), 2).footerSum(),
            Column(QStringLiteral("ysje"), QStringLiteral("应收金额"), 2).footerSum(),
            Column(QStringLiteral("ssje"), QStringLiteral("实收金额"), 2).footerSum(),
            Column(QStringLiteral("yhje"), QStringLiteral("优惠金额"), 2).footerSum(),
            Column(QStringLiteral("qkje"), QStringLiteral("欠款金额"), 2).footerSum()};
}

QList<Column> lineColumns()
{
    return reports::leadColumns({.nameTitle = QStringLiteral("客户名称"), .dateWidth = 145})
           + reports::partColumns(QStringLiteral("商品"))
           + QList<Column>{Column(QStringLiteral("dj"), QStringLiteral("单价"), 2),
                           Column(QStringLiteral("sl"), QStringLiteral("销售数量"), 3).footerSum(),
                           Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum(),
                           Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(120)};
}

} // namespace

// ---------------------------------------------------------------- 销售日报, 销售月报

SalesPeriodWindow::SalesPeriodWindow(bool monthly, const QString& objectName, const QString& caption, QWidget* parent)
    : QueryWindow(objectName, caption, parent), m_monthly(monthly)
{
    dates = new reportkit::DateRangeBar(this, QStringLiteral("DateTimePicker1"), QStringLiteral("DateTimePicker2"),
                                        QStringLiteral("SpeedButton1"),
                                        monthly ? reportkit::QuickMenu::MonthsAndAll : reportkit::QuickMenu::Days);
    // The format changes only what the boxes show. Each still holds a whole date with a hidden
    // day, and filterShown passes that on together with the monthly flag.
    if (monthly) {
        dates->fromBox()->setDisplayFormat(QStringLiteral("yyyy-MM"));
        dates->toBox()->setDisplayFormat(QStringLiteral("yyyy-MM"));
    }
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    AdvComboBox1->addItem(QStringLiteral("所有操作员"));
    AdvComboBox1->addItems(login::operatorNames(DM()->ADOConnection1(), login::OperatorOrder::ByCode));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    reports::addTableChartSwitch(this, RadioButton1, RadioButton2);

    pages = new QStackedWidget(this);
    auto* gridPage = new QWidget(pages);
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), gridPage);
    DBGridEh1->setColumns(periodColumns());
    m_rows = new grid::RowsModel(this);
    // queryPeriods fills its rows by position, so this order must be the order of its value list:
    // xslr, for example, is fifth in both.
    m_rows->setFields({QStringLiteral("rq"), QStringLiteral("xssl"), QStringLiteral("xsje"), QStringLiteral("xscb"),
                       QStringLiteral("xslr"), QStringLiteral("ysje"), QStringLiteral("ssje"), QStringLiteral("yhje"),
                       QStringLiteral("qkje")});
    DBGridEh1->setModel(m_rows);
    addExportPrint(DBGridEh1, SpeedButton10, SpeedButton12);
    Label5 = label(gridPage, QStringLiteral("Label5"), QString());
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), gridPage);
    DBGridEh2->setColumns(lineColumns());
    DBGridEh2->view()->setContextMenuPolicy(Qt::NoContextMenu);
    auto* lower = new QWidget(gridPage);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addLayout(row({label(lower, QStringLiteral("Label4"), QStringLiteral("当前日期：")), Label5}, {}));
    lv->addWidget(DBGridEh2, 1);
    auto* split = new QSplitter(Qt::Vertical, gridPage);
    split->addWidget(DBGridEh1);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    (new QVBoxLayout(gridPage))->addWidget(split);
    pages->addWidget(gridPage);

    auto* chartPage = new QWidget(pages);
    Chart1 = new charts::LineChart(QStringLiteral("Chart1"), chartPage);
    Chart1->setTitle(monthly ? QStringLiteral("销售月报图表") : QStringLiteral("销售日报图表"));
    // Both buttons have chartPage as parent, so Qt makes them one exclusive pair, apart from
    // RadioButton1 and RadioButton2 on the window. The amount is the choice at the start.
    RadioButton3 = new QRadioButton(QStringLiteral("按销售总额显示"), chartPage);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setChecked(true);
    RadioButton4 = new QRadioButton(QStringLiteral("按销售利润显示"), chartPage);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    auto* cv = new QVBoxLayout(chartPage);
    cv->addLayout(row({RadioButton3, RadioButton4}, {}));
    cv->addWidget(Chart1, 1);
    pages->addWidget(chartPage);

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, label(this, QStringLiteral("Label3"), QStringLiteral("操作员：")), AdvComboBox1, BitBtn1,
                      RadioButton1, RadioButton2},
                     {SpeedButton10, SpeedButton12, SpeedButton13}));
    v->addWidget(pages, 1);

    connect(DBGridEh1->view(), &QTableView::clicked, this, &SalesPeriodWindow::showLines);

    reports::QueryFrame frame = reports::toolsFrame(BitBtn1, SpeedButton10, SpeedButton12, dates);
    frame.requery = {AdvComboBox1};
    frame.pages = {{DBGridEh1, caption, [this] { queryPeriods(); }}};
    // filterShown is read when a query is taken, and filter() gives that stored copy back until
    // the next one.
    frame.takes([this] { return filterShown(); });
    frame.layouts = {DBGridEh1};
    // The periods scroll whole; the lines keep their first two columns.
    frame.frozenOf = {{DBGridEh1, 0}, {DBGridEh2, 2}};
    frame.charts = {RadioButton1, RadioButton2, {}};
    reports::ChartPage chart;
    chart.stack = pages;
    chart.line = Chart1;
    chart.grid = DBGridEh1;
    chart.labelField = QStringLiteral("rq");
    // Each radio button selects the field the line plots: the amount for RadioButton3, the profit
    // for RadioButton4. Both names must be fields of m_rows.
    chart.values = {{RadioButton3, QStringLiteral("xsje")}, {RadioButton4, QStringLiteral("xslr")}};
    frame.charts.pages = {chart};
    setFrame(std::move(frame));
}

PeriodFilter SalesPeriodWindow::filter() const { return lastQuery<PeriodFilter>(); }

PeriodFilter SalesPeriodWindow::filterShown() const
{
    PeriodFilter f;
    f.from = dates->from();
    f.to = dates->to();
    f.monthly = m_monthly;
    f.operatorName = reports::listFilter(AdvComboBox1);
    // "所有" leaves the start open: the rows begin at the first document, not at its 2000-01-01.
    f.openStart = f.from == reportkit::quickRange(reportkit::QuickRange::All, reportkit::today()).first;
    return f;
}

// Checks, reads, then replaces: the grids change only after the read has returned, so an exception
// from it leaves the old table, its sort and m_shown together. It works on filter(), the stored
// filter, so a control changed since has no effect.
void SalesPeriodWindow::queryPeriods()
{
    const PeriodFilter f = filter();
    if (const auto problem = periodProblem(f)) {
        msg::info(*problem, msg::kInfoCaption, this);
        return;
    }
    formkit::WaitCursor wait;
    // The lambda has its own copy of the filter and uses the connection handed to it, not the
    // window or DM(). A Qt connection belongs to the thread that opened it, so the read must not
    // reach for another one.
    const auto rows = grid::readAway<QList<PeriodRow>>(DM()->ADOConnection1(),
                                                       [f](const QSqlDatabase& db) { return salesPeriods(db, f); });
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const PeriodRow& r : rows)
        values << QVariantList{r.rq,
                               r.xssl.toDouble(),
                               r.xsje.toDouble(),
                               r.xscb.toDouble(),
                               r.xslr.toDouble(),
                               r.ysje.toDouble(),
                               r.ssje.toDouble(),
                               r.yhje.toDouble(),
                               r.qkje.toDouble()};
    DBGridEh1->clearSort(); // a new table drops the old one's sort
    m_rows->setRows(std::move(values));
    // The label and the lines belong to a row of the old table, so both are emptied. The cast
    // gives null when the lower grid has no such model, and then there is nothing to clear.
    Label5->clear();
    if (auto* lines = qobject_cast<grid::RowsModel*>(DBGridEh2->sourceModel()))
        lines->clear();
    // Set last, so that it describes the rows now in the grid. After a refused query filter() has
    // moved on but the rows have not, which is why showLines needs this copy.
    m_shown = f;
}

// Reads rq of the current row inside the lambda and passes it with m_shown. If the operator box
// has been changed since the query, the lines still use the operator the row was queried with.
void SalesPeriodWindow::showLines()
{
    reports::showCurrentDetail(DBGridEh1, QStringLiteral("rq"), Label5, DBGridEh2, DM()->ADOConnection1(), [this] {
        return periodLines(m_shown, DBGridEh1->currentValue(QStringLiteral("rq")).toString());
    });
}

TF_s_xsrb::TF_s_xsrb(QWidget* parent) : SalesPeriodWindow(false, QStringLiteral("F_s_xsrb"), QStringLiteral("销售日报"), parent)
{
}

TF_s_xsyb::TF_s_xsyb(QWidget* parent) : SalesPeriodWindow(true, QStringLiteral("F_s_xsyb"), QStringLiteral("销售月报"), parent)
{
}

// ---------------------------------------------------------------- 商品销售月分析

namespace {

// Starts from the common customer side and replaces its query, name field and columns together;
// they have to agree, as C_Name is both the name field and a column. The record count is split
// over two footers, the label under the code and the number under the name.
reports::LookupSide monthCustomerSide()
{
    reports::LookupSide s = reports::LookupSide::customer();
    s.query = monthCustomerLookup();
    s.nameField = QStringLiteral("C_Name");
    s.columns = {Column(QStringLiteral("C_ID"), QStringLiteral("客户编号")).footerLabel(QStringLiteral("记录数：")),
                 Column(QStringLiteral("C_Name"), QStringLiteral("客户名称")).withWidth(160).footerCount(),
                 Column(QStringLiteral("C_Linkman"), QStringLiteral("联系人")),
                 Column(QStringLiteral("C_Tel"), QStringLiteral("联系电话")).withWidth(100),
                 Column(QStringLiteral("C_Address"), QStringLiteral("联系地址")).withWidth(160),
                 Column(QStringLiteral("mr"), QStringLiteral("默认供货商")).asCheckBox(),
                 Column(QStringLiteral("C_Stop"), QStringLiteral("是否禁用")).asCheckBox(),
                 Column(QStringLiteral("C_BZ"), QStringLiteral("备注")).withWidth(120)};
    return s;
}

} // namespace

// The base class is constructed before customers, so lookup() can be called in the initializer.
// customers is then another name for the picker the base holds, not a second one.
TF_s_xsyfx::TF_s_xsyfx(QWidget* parent)
    : MonthAnalysisWindow({.name = QStringLiteral("F_s_xsyfx"),
                           .title = QStringLiteral("商品销售月分析"),
                           .types = {.box = QStringLiteral("splx")},
                           .typesText = QStringLiteral("商品类型"),
                           .lookup =
                               [](QWidget* host) {
                                   reports::CounterpartLookup::Names names;
                                   names.box = QStringLiteral("khmc");
                                   return new reports::CounterpartLookup(host, monthCustomerSide(), names);
                               },
                           .frozenColumns = 0,
                           .titleInPageHeader = true},
                          parent),
      customers(lookup())
{
}

// Reads the controls anew on each call. The year comes from today's date, so a window left open
// over New Year gives the new year on its next call.
MonthlySalesFilter TF_s_xsyfx::filter() const
{
    MonthlySalesFilter f;
    f.year = reportkit::today().year();
    f.categories = splx->codes();
    f.warehouse = reports::listFilter(AdvComboBox2);
    f.customer = customers->filterValue();
    f.text = AdvEdit1->text();
    return f;
}

// Works from the result of monthlySales, spread over the months by monthValues; fillMonths falls
// back on this when the monthly totals cannot give the table.
QList<QVariantList> TF_s_xsyfx::monthRows() const
{
    return reports::monthValues(monthlySales(DM()->ADOConnection1(), filter()));
}

void TF_s_xsyfx::fillMonths(grid::RowsModel& table) const
{
    // From the monthly totals when they give the table exactly, else counted from the lines.
    const QSqlDatabase db = DM()->ADOConnection1();
    if (const std::optional<reports::SearchQuery> q = monthlySalesTable(db, filter()))
        fill(table, db, *q);
    else
        table.setRows(monthRows());
}
