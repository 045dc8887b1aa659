// The sales analysis windows offscreen on the fixture: the summary's tabs, details and bar
// charts, the rankings, the daily and monthly reports with their line chart, the per-part
// months with the chart window, and their opening as docked tabs.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/PartTypeFilter.h"
#include "platform/charts/BarChart.h"
#include "platform/charts/ChartColors.h"
#include "platform/charts/LineChart.h"
#include "platform/charts/TrendChart.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/GridPrint.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/QuickRange.h"
#include "salesreports/SalesPeriodForms.h"
#include "salesreports/SalesRankingForms.h"
#include "salesreports/SalesReportsRegistration.h"
#include "salesreports/SalesSummaryForm.h"
#include "support/FilterRowTests.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include "SalesFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QDate kFrom(2024, 5, 1), kTo(2024, 5, 31);

void clickRow(grid::DataGrid* g, int row)
{
    g->setCurrentRow(row);
    emit g->view()->clicked(g->view()->currentIndex());
}

QStringList column(grid::DataGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out;
}

QStringList barLabels(const charts::BarChart* c)
{
    QStringList out;
    for (int i = 0; i < c->barCount(); ++i)
        out << c->label(i);
    return out;
}

} // namespace

class TestSalesAnalysisWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { testing::asAdmin(); }
    void summary();
    void summaryColours();
    void customerRanking();
    void staff();
    void dailyReport();
    void monthlyReport();
    void perPartMonths();
    void opensDocked();
    void detailFilterRows();
};

void TestSalesAnalysisWindows::summary()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    loginState().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("一号库")};
    TF_s_xshz w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("销售汇总报表"));
    QCOMPARE(w.types->box()->text(), QStringLiteral("商品类型"));
    QCOMPARE(w.AdvComboBox1->count(), 4);
    // Nothing runs at open; the charts are empty before any query.
    w.RadioButton2->setChecked(true);
    for (auto* t : {&w.byPart, &w.byType, &w.byCustomer, &w.byEmployee}) {
        QCOMPARE(t->pages->currentIndex(), 1);
        QCOMPARE(t->chart->barCount(), 0);
    }
    w.dates->setRange(kFrom, kTo);
    w.BitBtn1->click();
    // The part tab only: net figures, largest amount first, its bars in that order.
    QCOMPARE(column(w.byPart.summary, "spid"), (QStringList{"P2", "P1", "P3"}));
    QCOMPARE(w.byPart.summary->footerText("spmc"), QStringLiteral("3"));
    QCOMPARE(w.byPart.summary->footerText("zje"), QStringLiteral("197.00"));
    QCOMPARE(w.byPart.summary->footerText("lr"), QStringLiteral("81.00"));
    QCOMPARE(w.byPart.summary->value(1, "dj").toDouble(), 15.4);
    QCOMPARE(barLabels(w.byPart.chart), (QStringList{"机油", "刹车片", "灯泡"}));
    QCOMPARE(w.byPart.chart->drawnValue(1), 82.0);
    QCOMPARE(w.byType.chart->barCount(), 0); // the other tabs wait for their own query
    QCOMPARE(w.byType.summary->rowCount(), 0);
    w.byPart.byQuantity->click();
    QCOMPARE(w.byPart.chart->drawnValue(1), 5.0);
    w.byPart.byAmount->click();
    // A title click sorts the table, and the bars follow it.
    w.byPart.summary->titleClick(w.byPart.summary->columnIndex("spid"));
    QCOMPARE(barLabels(w.byPart.chart).first(), column(w.byPart.summary, "spmc").first());

    w.RadioButton1->setChecked(true);
    QCOMPARE(w.byEmployee.pages->currentIndex(), 0);
    // A click shows the lines behind the row.
    w.byPart.summary->clearSort();
    clickRow(w.byPart.summary, 2);
    QCOMPARE(w.byPart.caption->text(), QStringLiteral("P3"));
    QCOMPARE(w.byPart.detail->rowCount(), 2);
    QCOMPARE(w.byPart.detail->footerText("sl"), QStringLiteral("3.000"));

    // The employee tab: the sale without employee under an empty name, and its lines.
    w.PageControl1->setCurrentIndex(3);
    QCOMPARE(w.byEmployee.summary->rowCount(), 0);
    w.BitBtn1->click();
    const QStringList names = column(w.byEmployee.summary, "ygmc");
    QCOMPARE(names, (QStringList{"王芳", "老李", "张三", ""}));
    clickRow(w.byEmployee.summary, 3);
    QCOMPARE(w.byEmployee.detail->rowCount(), 1);
    QCOMPARE(w.byEmployee.detail->value(0, "P_ID").toString(), QStringLiteral("P3"));
    // A list's change re-runs the shown tab: repair orders only; the detail is cleared.
    w.AdvComboBox1->setCurrentIndex(3);
    emit w.AdvComboBox1->activated(3);
    QCOMPARE(column(w.byEmployee.summary, "ygmc"), QStringList{"王芳"});
    QCOMPARE(w.byEmployee.summary->value(0, "xsje").toDouble(), 20.0);
    QCOMPARE(w.byEmployee.detail->rowCount(), 0);
    QCOMPARE(w.byEmployee.caption->text(), QString());
    // The part tab keeps its last result.
    QCOMPARE(w.byPart.summary->rowCount(), 3);

    // The customer tab: two customers of one name, apart.
    w.AdvComboBox1->setCurrentIndex(0);
    w.PageControl1->setCurrentIndex(2);
    w.BitBtn1->click();
    QCOMPARE(column(w.byCustomer.summary, "khmc"), (QStringList{"散客", "李记汽修", "散客"}));
    clickRow(w.byCustomer.summary, 2);
    QCOMPARE(w.byCustomer.detail->rowCount(), 1);
    QCOMPARE(w.activeTitle(), QStringLiteral("按客户汇总"));
}

// More than nine bars: the tenth takes the first colour again.
void TestSalesAnalysisWindows::summaryColours()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    for (int i = 0; i < 8; ++i) {
        db::exec(set.db(), "insert into PartBasic(P_ID,P_Name) values(:v0,:v0)", {QStringLiteral("Q%1").arg(i)});
        db::exec(set.db(), "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_ID,DW_Name,Personnel_Name) "
                           "values('CKX',4,:v0,1,1,0,'2024-05-25 10:00:00','总库','K1','散客','王芳')",
                 {QStringLiteral("Q%1").arg(i)});
    }
    TF_s_xshz w;
    w.dates->setRange(kFrom, kTo);
    w.BitBtn1->click();
    QCOMPARE(w.byPart.chart->barCount(), 11);
    const QList<QColor> colors = charts::standardColors();
    QCOMPARE(w.byPart.chart->drawnColor(0), colors[0]);
    QCOMPARE(w.byPart.chart->drawnColor(8), colors[8]);
    QCOMPARE(w.byPart.chart->drawnColor(9), colors[0]);
    QCOMPARE(w.byPart.chart->drawnColor(10), colors[1]);
}

void TestSalesAnalysisWindows::customerRanking()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    TF_s_khxfnl w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.types->box()->text(), QStringLiteral("所有客户"));
    w.dates->setRange(kFrom, kTo);
    w.BitBtn1->click();
    QCOMPARE(column(w.byCustomer.grid, "khmc"), (QStringList{"散客", "李记汽修", "散客"}));
    QCOMPARE(w.byCustomer.grid->footerText("zje"), QStringLiteral("197.00"));
    QCOMPARE(w.byCustomer.chart->barCount(), 3);
    QCOMPARE(w.byType.grid->rowCount(), 0);
    // The type tab: a node covers its sub-types.
    w.PageControl1->setCurrentIndex(1);
    w.BitBtn1->click();
    QCOMPARE(column(w.byType.grid, "khlx"), (QStringList{"普通", "银卡"}));
    w.types->showPanel();
    const QList<QTreeWidgetItem*> found = w.types->tree()->findItems("普通", Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY(!found.isEmpty());
    QTreeWidgetItem* t1 = nullptr;
    for (QTreeWidgetItem* i : found)
        if (i->childCount() > 0)
            t1 = i;
    QVERIFY(t1);
    w.types->tree()->setCurrentItem(t1);
    w.types->okButton()->click();
    QCOMPARE(column(w.byType.grid, "khlx"), (QStringList{"普通", "银卡"}));
    QCOMPARE(w.byType.grid->value(0, "zje").toDouble(), 145.0);
    QVERIFY(w.types->box()->hasFocus() || !w.isActiveWindow());
    // The lines tab; the display switch hides there.
    w.PageControl1->setCurrentIndex(2);
    QVERIFY(!w.RadioButton1->isVisible());
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh3->rowCount(), 7);
    // A start after the end: empty, without a message.
    w.dates->setRange(QDate(2024, 6, 1), kTo);
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh3->rowCount(), 0);
    QVERIFY(set.messages.shown().isEmpty());
    QCOMPARE(w.byCustomer.grid->rowCount(), 3); // the other tabs keep theirs
}

void TestSalesAnalysisWindows::staff()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    TF_s_ygxsfx w;
    // 老李 has left: not offered, yet his sales have a row.
    QCOMPARE(w.AdvComboBox1->itemText(0), QStringLiteral("所有员工"));
    QCOMPARE(w.AdvComboBox1->findText(QStringLiteral("老李")), -1);
    QCOMPARE(w.types->box()->text(), QStringLiteral("所有类型"));
    w.dates->setRange(kFrom, kTo);
    w.BitBtn1->click();
    QCOMPARE(column(w.DBGridEh1, "ygmc"), (QStringList{"王芳", "老李", "张三", ""}));
    QCOMPARE(w.DBGridEh1->footerText("zje"), QStringLiteral("197.00"));
    QCOMPARE(w.DBGridEh2->rowCount(), 0);
    w.PageControl1->setCurrentIndex(1);
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh2->rowCount(), 8);
    QCOMPARE(w.DBGridEh2->footerText("lr"), QStringLiteral("81.00"));
    QCOMPARE(w.activeGrid(), w.DBGridEh2); // export and print take the shown tab's grid
    // An employee chosen re-runs the shown tab.
    const int zs = w.AdvComboBox1->findText(QStringLiteral("张三"));
    w.AdvComboBox1->setCurrentIndex(zs);
    emit w.AdvComboBox1->activated(zs);
    QCOMPARE(w.DBGridEh2->rowCount(), 1);
    QCOMPARE(w.DBGridEh1->rowCount(), 4);
}

void TestSalesAnalysisWindows::dailyReport()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    reportkit::TodayOverride today(QDate(2024, 5, 31));
    TF_s_xsrb w;
    QCOMPARE(w.AdvComboBox1->itemText(0), QStringLiteral("所有操作员"));
    // The periods scroll whole; the lines keep their first two columns.
    QCOMPARE(w.DBGridEh1->frozenColumns(), 0);
    QCOMPARE(w.DBGridEh2->frozenColumns(), 2);
    QCOMPARE(w.DBGridEh1->rowCount(), 0);
    // One day, one row.
    w.dates->setRange(QDate(2024, 5, 2), QDate(2024, 5, 2));
    w.BitBtn1->click();
    QCOMPARE(column(w.DBGridEh1, "rq"), QStringList{"2024-05-02"});
    w.dates->setRange(kFrom, kTo);
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 31);
    QCOMPARE(w.DBGridEh1->footerText("rq"), QStringLiteral("记录数：31"));
    QCOMPARE(w.DBGridEh1->footerText("xsje"), QStringLiteral("197.00"));
    QCOMPARE(w.DBGridEh1->footerText("ysje"), QStringLiteral("254.00"));
    QCOMPARE(w.DBGridEh1->footerText("qkje"), QStringLiteral("32.00"));
    // The line chart: a point per day, labelled and coloured in turn.
    QCOMPARE(w.Chart1->title(), QStringLiteral("销售日报图表"));
    QCOMPARE(w.Chart1->pointCount(), 31);
    QCOMPARE(w.Chart1->label(1), QStringLiteral("2024-05-02"));
    QCOMPARE(w.Chart1->drawnValue(1), 95.0);
    QCOMPARE(w.Chart1->drawnColor(9), charts::standardColors()[0]);
    w.RadioButton4->click();
    QCOMPARE(w.Chart1->drawnValue(1), 35.0);
    w.RadioButton2->setChecked(true);
    QCOMPARE(w.pages->currentIndex(), 1);
    w.RadioButton1->setChecked(true);
    // A day's lines.
    clickRow(w.DBGridEh1, 11);
    QCOMPARE(w.Label5->text(), QStringLiteral("2024-05-12"));
    QCOMPARE(w.DBGridEh2->rowCount(), 2);
    QCOMPARE(w.DBGridEh2->footerText("zje"), QStringLiteral("-20.00"));
    // An end before the start: the message, and the old result stays.
    w.dates->setRange(QDate(2024, 5, 3), QDate(2024, 5, 2));
    w.BitBtn1->click();
    QCOMPARE(set.messages.last(), QStringLiteral("开始日期不能大于截止日期！"));
    QCOMPARE(set.messages.shown().last().caption, QStringLiteral("系统信息"));
    QCOMPARE(w.DBGridEh1->rowCount(), 31);
    QCOMPARE(w.DBGridEh2->rowCount(), 2);
    QCOMPARE(w.Chart1->pointCount(), 31);
    // An operator: their documents only.
    w.dates->setRange(kFrom, kTo);
    const int op = w.AdvComboBox1->findText(QStringLiteral("admin"));
    QVERIFY(op > 0);
    w.AdvComboBox1->setCurrentIndex(op);
    emit w.AdvComboBox1->activated(op);
    QCOMPARE(w.DBGridEh1->footerText("xsje"), QStringLiteral("177.00"));
    // "所有": a row for every day from the first document's (CK0, 30 April) to today.
    w.AdvComboBox1->setCurrentIndex(0);
    w.dates->choose(QStringLiteral("所有"));
    QCOMPARE(w.DBGridEh1->rowCount(), 32);
    QCOMPARE(w.DBGridEh1->value(0, "rq").toString(), QStringLiteral("2024-04-30"));
    QCOMPARE(w.DBGridEh1->footerText("xsje"), QStringLiteral("247.00")); // 1 June lies after today

    // Years of days on a screen-wide chart: the line and an evenly spaced choice of dates, no
    // value marks over one another; a month shows every mark.
    w.resize(1300, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.RadioButton2->setChecked(true);
    QTRY_VERIFY(w.Chart1->marksShown());
    w.dates->setRange(QDate(2010, 1, 1), QDate(2024, 5, 31));
    w.BitBtn1->click();
    QCOMPARE(w.Chart1->pointCount(), int(QDate(2010, 1, 1).daysTo(QDate(2024, 5, 31)) + 1));
    QTRY_VERIFY(!w.Chart1->marksShown());
    const QStringList shown = w.Chart1->axisLabels();
    QVERIFY2(shown.size() > 5 && shown.size() < 40, qPrintable(shown.join(u' ')));
    QCOMPARE(shown.first(), QStringLiteral("2010-01-01"));
}

void TestSalesAnalysisWindows::monthlyReport()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    reportkit::TodayOverride today(QDate(2024, 5, 31));
    TF_s_xsyb w;
    QCOMPARE(w.objectName(), QStringLiteral("F_s_xsyb"));
    QCOMPARE(w.dates->quickMenu(), reportkit::QuickMenu::MonthsAndAll);
    w.dates->setRange(QDate(2024, 3, 31), QDate(2024, 4, 1));
    w.BitBtn1->click();
    QCOMPARE(column(w.DBGridEh1, "rq"), (QStringList{"2024-03", "2024-04"}));
    QCOMPARE(w.Chart1->title(), QStringLiteral("销售月报图表"));
    QCOMPARE(w.Chart1->pointCount(), 2);
    w.dates->choose(QStringLiteral("本年"));
    QCOMPARE(w.DBGridEh1->rowCount(), 5);
    clickRow(w.DBGridEh1, 4);
    QCOMPARE(w.DBGridEh2->rowCount(), 8);
    // Later in the same month than the end: refused.
    w.dates->setRange(QDate(2024, 5, 20), QDate(2024, 5, 3));
    w.BitBtn1->click();
    QCOMPARE(set.messages.last(), QStringLiteral("开始日期不能大于截止日期！"));
    QCOMPARE(w.DBGridEh1->rowCount(), 5);
}

void TestSalesAnalysisWindows::perPartMonths()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    reportkit::TodayOverride today(QDate(2024, 1, 1));
    TF_s_xsyfx w;
    // No column stays while the grid scrolls; the print puts the caption in the page header.
    QCOMPARE(w.DBGridEh2->frozenColumns(), 0);
    QCOMPARE(w.printPageHeader(), QStringLiteral("商品销售月分析"));
    QVERIFY(w.printJob().titleLines.isEmpty());
    // On 1 January only January's columns show.
    auto shown = [&](const QString& field) { return w.DBGridEh2->visibleColumns().contains(w.DBGridEh2->columnIndex(field)); };
    QVERIFY(shown("sl1"));
    QVERIFY(shown("je1"));
    QVERIFY(!shown("sl2"));
    QVERIFY(!shown("je12"));
    QVERIFY(shown("zje"));
    QVERIFY(w.monthChart(TF_s_xsyfx::ChartBy::Amount) == nullptr); // nothing on an empty table
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh2->rowCount(), 3);
    // A sale later in the year counts in the year's total.
    QCOMPARE(w.DBGridEh2->footerText("zje"), QStringLiteral("297.00"));
    QCOMPARE(w.DBGridEh2->footerText("je1"), QStringLiteral("0.00"));
    int p2 = column(w.DBGridEh2, "spid").indexOf("P2");
    QVERIFY(p2 >= 0);
    w.DBGridEh2->setCurrentRow(p2);
    std::unique_ptr<TF_p_jjfx_tb> chart = w.monthChart(TF_s_xsyfx::ChartBy::Amount);
    QVERIFY(chart);
    QCOMPARE(chart->title(), QStringLiteral("商品月分析图(商品名称：机油)"));
    QCOMPARE(chart->pointCount(), 12);
    QCOMPARE(chart->pointLabel(0), QStringLiteral("一月"));
    QCOMPARE(chart->pointLabel(11), QStringLiteral("十二月"));
    QCOMPARE(chart->pointValue(4), 100.0);
    QCOMPARE(chart->pointColor(9), charts::standardColors()[0]);
    QCOMPARE(w.monthChart(TF_s_xsyfx::ChartBy::Quantity)->pointValue(3), 1.0);
    // The customer box compares the whole name.
    w.customers->box()->setText(QStringLiteral("李记"));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh2->rowCount(), 0);
    w.customers->box()->setText(QStringLiteral("李记汽修"));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh2->rowCount(), 1);
}

// The main window's menu items open each window as a docked tab.
void TestSalesAnalysisWindows::opensDocked()
{
    testing::OpenSet set;
    testing::asAdmin();
    testing::DockedForms dock;
    salesreports::registerSalesReports(functions::Registry::instance());
    const QList<QPair<QString, QString>> items{{"s_xshz", "F_s_xshz"},   {"s_khxfnl", "F_s_khxfnl"}, {"s_ygxsfx", "F_s_ygxsfx"},
                                               {"s_xsrb", "F_s_xsrb"},   {"s_xsyb", "F_s_xsyb"},     {"s_xsyfx", "F_s_xsyfx"}};
    for (const auto& [sender, name] : items) {
        QVERIFY2(dock.run(QStringLiteral("Menu"), sender), qPrintable(sender));
        QCOMPARE(dock.forms.last()->objectName(), name);
    }
}

// The lines grids of the customer and staff rankings filter by the text typed under a title;
// the ranking grids themselves carry no filter row.
void TestSalesAnalysisWindows::detailFilterRows()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    TF_s_khxfnl customers;
    customers.dates->setRange(kFrom, kTo);
    customers.PageControl1->setCurrentIndex(2);
    customers.BitBtn1->click();
    QVERIFY(!customers.byCustomer.grid->filterRowVisible());
    testing::checkFilterRow(customers.DBGridEh3, QStringLiteral("DW_Name"), QStringLiteral("李记"));

    TF_s_ygxsfx staff;
    staff.dates->setRange(kFrom, kTo);
    staff.PageControl1->setCurrentIndex(1);
    staff.BitBtn1->click();
    QVERIFY(!staff.DBGridEh1->filterRowVisible());
    testing::checkFilterRow(staff.DBGridEh2, QStringLiteral("Personnel_Name"), QStringLiteral("王芳"));
}

QTEST_MAIN(TestSalesAnalysisWindows)
#include "tst_sales_analysis_windows.moc"
