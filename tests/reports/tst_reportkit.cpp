// The report-window kit: quick date ranges and the date bar, query conditions on a real set,
// two-level column titles on screen, in the export and in print, the window frame, the supplier
// quick lookup and the part-type filter.
#include "core/DataModule.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportSql.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/QueryWindow.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/charts/BarChart.h"
#include "platform/Db.h"
#include "platform/excel/ExcelReader.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/HeadedGridPrint.h"
#include "platform/grid/GridParts.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/ReportWindow.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <memory>
#include <QDateEdit>
#include <QFontDatabase>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QComboBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

using grid::Column;
using grid::DataGrid;
using reportkit::QuickRange;

namespace {

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList column(const QSqlDatabase& db, const reports::SearchQuery& q)
{
    QStringList out;
    QSqlQuery r = db::exec(db, q.sql, q.args);
    while (r.next())
        out << r.value(0).toString();
    return out;
}

// A window standing in for a report window: the lookup and the filter float over it.
struct Host {
    QWidget window;
    Host()
    {
        window.resize(900, 600);
        new QVBoxLayout(&window);
    }
    template <class W>
    W* add(W* w)
    {
        window.layout()->addWidget(w);
        return w;
    }
};

} // namespace

class TestReportKit : public QObject {
    Q_OBJECT
private slots:
    void init() { testing::asAdmin(); }
    void quickRanges_data();
    void quickRanges();
    void dateBarMenuSetsRangeAndAsks();
    void conditionsBoundAndIndexed();
    void twoLevelTitles();
    void pageHeader();
    void windowFrame();
    void queryFrame();
    void lastQueryFilters();
    void functionKeysFirst();
    void chartSwitch();
    void supplierLookup();
    void customerLookup();
    void partTypeFilter();
    void customerTypeFilter();
};

void TestReportKit::quickRanges_data()
{
    using reportkit::QuickMenu;
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("menu");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    const int days = int(QuickMenu::Days), months = int(QuickMenu::Months), monthsAll = int(QuickMenu::MonthsAndAll);
    const QDate wed(2024, 5, 15), mon(2024, 5, 13), sun(2024, 5, 19), newYear(2024, 1, 1);
    QTest::newRow("today") << wed << "今天" << days << wed << wed;
    QTest::newRow("yesterday") << wed << "昨天" << days << QDate(2024, 5, 14) << QDate(2024, 5, 14);
    QTest::newRow("yesterday across the year") << newYear << "昨天" << days << QDate(2023, 12, 31) << QDate(2023, 12, 31);
    QTest::newRow("week from Monday") << wed << "本周" << days << mon << wed;
    QTest::newRow("week on a Monday") << mon << "本周" << days << mon << mon;
    QTest::newRow("week on a Sunday") << sun << "本周" << days << mon << sun;
    QTest::newRow("month") << wed << "本月" << days << QDate(2024, 5, 1) << wed;
    QTest::newRow("month on the 1st") << QDate(2024, 5, 1) << "本月" << days << QDate(2024, 5, 1) << QDate(2024, 5, 1);
    QTest::newRow("year") << wed << "本年" << days << newYear << wed;
    QTest::newRow("all") << wed << "所有" << days << QDate(2000, 1, 1) << wed;
    // Month pickers: both ends are one day of the month meant.
    QTest::newRow("months: this month") << wed << "本月" << months << wed << wed;
    QTest::newRow("months: last month on 31 March") << QDate(2024, 3, 31) << "上月" << months << QDate(2024, 2, 29)
                                                    << QDate(2024, 2, 29);
    QTest::newRow("months: last month, common year") << QDate(2023, 3, 31) << "上月" << months << QDate(2023, 2, 28)
                                                     << QDate(2023, 2, 28);
    QTest::newRow("months: last month in January") << QDate(2024, 1, 15) << "上月" << months << QDate(2023, 12, 15)
                                                   << QDate(2023, 12, 15);
    QTest::newRow("months: year") << wed << "本年" << months << newYear << wed;
    QTest::newRow("months: all") << wed << "所有" << monthsAll << QDate(2000, 1, 1) << wed;
    // An item the menu does not hold is no range.
    QTest::newRow("months without all") << wed << "所有" << months << QDate() << QDate();
    QTest::newRow("days without last month") << wed << "上月" << days << QDate() << QDate();
    QTest::newRow("within the year") << wed << "所有" << int(QuickMenu::DaysWithinYear) << QDate() << QDate();
}

void TestReportKit::quickRanges()
{
    QFETCH(QDate, today);
    QFETCH(QString, caption);
    QFETCH(int, menu);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const auto range = reportkit::quickRange(caption, today, reportkit::QuickMenu(menu));
    QCOMPARE(range.first, from);
    QCOMPARE(range.second, to);
    QCOMPARE(reportkit::quickRangeCaptions(reportkit::QuickMenu(menu)).contains(caption), from.isValid());
}

void TestReportKit::dateBarMenuSetsRangeAndAsks()
{
    reportkit::TodayOverride fixed(QDate(2024, 2, 29));
    QWidget w;
    auto* bar = new reportkit::DateRangeBar(&w);
    QCOMPARE(bar->fromBox()->objectName(), QStringLiteral("DateTimePicker1"));
    QCOMPARE(bar->from(), QDate(2024, 2, 29));
    QCOMPARE(bar->to(), QDate(2024, 2, 29));
    QCOMPARE(bar->menuButton()->toolTip(), QStringLiteral("更多查询"));
    QStringList items;
    for (QAction* a : bar->menuButton()->menu()->actions())
        items << a->text();
    QCOMPARE(items, (QStringList{"今天", "昨天", "本周", "本月", "本年", "所有"}));

    QSignalSpy asked(bar, &reportkit::DateRangeBar::rangeChosen);
    bar->menuButton()->menu()->actions().at(4)->trigger(); // 本年
    QCOMPARE(asked.size(), 1);
    QCOMPARE(bar->from(), QDate(2024, 1, 1));
    QCOMPARE(bar->to(), QDate(2024, 2, 29));
    bar->choose(QStringLiteral("不是一个范围"));
    QCOMPARE(asked.size(), 1);
}

// Ranges include both days whatever the time, use the date index, and typed text or codes
// never become SQL.
void TestReportKit::conditionsBoundAndIndexed()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const char* rows[][3] = {{"A", "2024-04-30 23:59:59", "甲"},  {"B", "2024-05-01 00:00:00", "1%乙"},
                             {"C", "2024-05-31 23:59:59", "丙'"}, {"D", "2024-06-01 00:00:00", "丁"},
                             {"E", "2024-05-15", "x_y"}};
    for (const auto& r : rows)
        db::exec(db, "insert into StockChange(id,Date_Time,P_ID,Zt) values(:v0,:v1,:v2,2)",
                 {QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2])});

    auto ids = [&](const std::function<void(reports::Where&)>& build) {
        reports::SearchQuery q{QStringLiteral("select id from StockChange"), {}};
        reports::Where w(q);
        build(w);
        q.sql += w.whereClause() + QStringLiteral(" order by id");
        return column(db, q);
    };
    QCOMPARE(ids([](reports::Where& w) { w.dateRange("Date_Time", QDate(2024, 5, 1), QDate(2024, 5, 31)); }),
             (QStringList{"B", "C", "E"}));
    QCOMPARE(ids([](reports::Where& w) { w.contains({"P_ID"}, "%"); }), QStringList{"B"});
    QCOMPARE(ids([](reports::Where& w) { w.contains({"P_ID"}, "_"); }), QStringList{"E"});
    QCOMPARE(ids([](reports::Where& w) { w.contains({"P_ID", "id"}, "   "); }), (QStringList{"A", "B", "C", "D", "E"}));
    QCOMPARE(ids([](reports::Where& w) { w.in("P_ID", {"丙'", "甲", "') or 1=1 --"}); }), (QStringList{"A", "C"}));
    QCOMPARE(ids([](reports::Where& w) { w.in("P_ID", {}).equals("id", "d"); }), QStringList{"D"});
    QCOMPARE(reports::filterText(QStringLiteral("  ")), QString());
    QCOMPARE(reports::filterText(QStringLiteral(" 甲 ")), QStringLiteral(" 甲 "));

    reports::SearchQuery q{QStringLiteral("explain query plan select id from StockChange"), {}};
    reports::Where w(q);
    w.dateRange("Date_Time", QDate(2024, 5, 1), QDate(2024, 5, 1));
    q.sql += w.whereClause();
    QSqlQuery plan = db::exec(db, q.sql, q.args);
    QString detail;
    while (plan.next())
        detail += plan.value(3).toString();
    QVERIFY2(detail.contains("ix_StockChange_date"), qPrintable(detail));
}

void TestReportKit::twoLevelTitles()
{
    testing::OpenSet set;
    QVERIFY(QFontDatabase::families(QFontDatabase::SimplifiedChinese).size() > 0);
    const auto owned = std::make_unique<grid::RowsModel>(); // outlives both grids
    grid::RowsModel* model = owned.get();
    model->setFields({"spid", "spmc", "jhsl", "jhje", "bz"});
    model->appendRow({"P1", "刹车片", 2.0, 19.0, "x"});
    model->appendRow({"P2", "机油", 1.0, 30.5, ""});
    DataGrid plain(QStringLiteral("plain"));
    plain.setColumns({Column("spid", "编码"), Column("spmc", "名称")});
    plain.setModel(model);
    DataGrid g(QStringLiteral("DBGridEh2"));
    g.setColumns({Column("spid", "商品编码").under("商品信息"), Column("spmc", "商品名称").under("商品信息"),
                  Column("jhsl", "数量", 3).under("进货信息").footerSum(), Column("jhje", "金额", 2).under("进货信息").footerSum(),
                  Column("bz", "备注")});
    g.setModel(model);
    QVERIFY(g.hasTitleGroups());
    QVERIFY(!plain.hasTitleGroups());
    g.show();
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const int one = plain.view()->horizontalHeader()->sizeHint().height();
    QCOMPARE(g.view()->horizontalHeader()->sizeHint().height(), 2 * one);
    // Hiding the grouped columns leaves one title row.
    DataGrid h(QStringLiteral("h"));
    h.setColumns({Column("spid", "商品编码").under("商品信息").hidden(), Column("bz", "备注")});
    h.setModel(model);
    QVERIFY(!h.hasTitleGroups());

    // Export: the upper titles merged over their columns, the ungrouped title over both rows.
    const QString path = set.home.path("two.xlsx");
    QVERIFY(g.exportToXlsx(path));
    excel::Workbook book;
    QVERIFY2(book.open(path), qPrintable(book.errorText()));
    QCOMPARE(book.rowCount(), 5); // and the footer line
    const QStringList r1{"商品信息", "", "进货信息", "", "备注"};
    const QStringList r2{"商品编码", "商品名称", "数量", "金额", ""};
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(book.cell(1, c + 1), r1[c]);
        QCOMPARE(book.cell(2, c + 1), r2[c]);
    }
    QCOMPARE(book.cell(3, 1), QStringLiteral("P1"));
    QCOMPARE(book.cell(4, 4), QStringLiteral("30.5"));
    QCOMPARE(book.cell(5, 3), QStringLiteral("3"));
    QCOMPARE(book.cell(5, 4), QStringLiteral("49.5"));

    // Print: both title rows, each upper title once.
    const report::GridPrintJob job = g.printJob({"两级标题"});
    QCOMPARE(job.columns[1].group, QStringLiteral("商品信息"));
    const QString pdf = set.home.path("two.pdf");
    QVERIFY(g.printToPdf({"两级标题"}, pdf));
    const QString text = pdfText(pdf);
    QCOMPARE(text.count("商品信息"), 1);
    QCOMPARE(text.count("进货信息"), 1);
    for (const QString& t : r2.mid(0, 4))
        QVERIFY2(text.contains(t), qPrintable(t));
    QVERIFY(text.contains("49.50"));
}

// A page header in place of the title: the text at the top of every page, no title line.
void TestReportKit::pageHeader()
{
    testing::OpenSet set;
    report::GridPrintJob job;
    const QString header = QStringLiteral("商品销售月分析");
    report::GridPrintColumn column;
    column.title = QStringLiteral("商品编码");
    job.columns = {column};
    for (int r = 0; r < 120; ++r)
        job.rows << QStringList{QStringLiteral("P%1").arg(r)};
    const QString pdf = set.home.path("header.pdf");
    QVERIFY(report::headedGridToPdf(job, header, pdf));
    const QStringList pages = pdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
    QVERIFY(pages.size() >= 2);
    for (const QString& page : pages)
        if (!page.trimmed().isEmpty())
            QVERIFY2(page.trimmed().startsWith(header), qPrintable(page.left(40)));
}

void TestReportKit::windowFrame()
{
    testing::OpenSet set;
    int width = 0;
    {
        auto* w = new reportkit::ReportWindow(QStringLiteral("F_test"), QStringLiteral("测试"));
        w->setAttribute(Qt::WA_DeleteOnClose);
        auto* g = new DataGrid(QStringLiteral("DBGridEh1"), w);
        g->setColumns({Column("a", "甲"), Column("b", "乙")});
        const auto tools = w->standardTools(w, "SpeedButton10", "SpeedButton12", "SpeedButton13");
        QCOMPARE(tools.exportButton->toolTip(), QStringLiteral("快捷键是：F2"));
        QCOMPARE(tools.printButton->toolTip(), QStringLiteral("快捷键是：F3"));
        QCOMPARE(tools.exitButton->text(), QStringLiteral("退出"));
        reportkit::ReportWindow::addExportPrint(g, tools.exportButton, tools.printButton);
        QStringList items;
        for (QAction* a : g->popupMenu()->actions())
            items << a->text();
        QCOMPARE(items, (QStringList{"设置显示列", "导出", "打印"}));
        w->keepLayouts({g});
        g->setColumnWidth(1, 211);
        QPointer<QWidget> alive(w);
        w->show();
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!alive);
    }
    {
        reportkit::ReportWindow w(QStringLiteral("F_test"), QStringLiteral("测试"));
        auto* g = new DataGrid(QStringLiteral("DBGridEh1"), &w);
        g->setColumns({Column("a", "甲"), Column("b", "乙")});
        w.keepLayouts({g});
        width = g->columns()[1].width;
    }
    QCOMPARE(width, 211);
}

// The frame read from its value: the shown page is queried at opening and by a query; a hidden
// page is queried when shown, if it waits for that; reprint by number prefix, on F4 where the
// view button has that key.
void TestReportKit::queryFrame()
{
    testing::OpenSet set;
    QStringList printed;
    reports::setDocumentPrinter([&](docprint::Method method, const QString& id, QWidget*) { printed << docprint::methodName(method) + ':' + id; });
    reports::QueryWindow w(QStringLiteral("F_test"), QStringLiteral("测试"));
    auto* text = new QLineEdit(&w);
    auto* query = new QPushButton(&w);
    auto* tabs = new QTabWidget(&w);
    auto* docs = new DataGrid(QStringLiteral("DBGridEh1"), tabs);
    docs->setColumns({Column("id", "单据号")});
    auto* totals = new DataGrid(QStringLiteral("DBGridEh2"), tabs);
    tabs->addTab(docs, QStringLiteral("单据"));
    tabs->addTab(totals, QStringLiteral("汇总"));
    tabs->addTab(new QWidget(tabs), QStringLiteral("分类"));
    int read[3] = {0, 0, 0};
    reports::QueryFrame f;
    f.text = text;
    f.queryButton = query;
    f.tabs = tabs;
    f.pages = {{docs, QStringLiteral("单据表"),
                [&] {
                    ++read[0];
                    docs->loadRows(set.db(), db::RowsQuery("select 'RK1' as id union all select 'XT2' union all select 'ZZ3'"));
                },
                reports::FramePage::Refresh::WhenShown, reports::Reprint::byNumberPrefix()},
               {totals, QStringLiteral("汇总表"), [&] { ++read[1]; }},
               {nullptr, QStringLiteral("分类表"), [&] { ++read[2]; }, reports::FramePage::Refresh::KeepUntilQuery}};
    f.runAtOpen = true;
    f.viewButton = w.tool(&w, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"), Qt::Key_F4);
    w.setFrame(std::move(f));
    auto counts = [&] { return QList<int>{read[0], read[1], read[2]}; };
    QCOMPARE(counts(), (QList<int>{1, 0, 0}));

    tabs->setCurrentIndex(1);
    QCOMPARE(counts(), (QList<int>{1, 1, 0}));
    tabs->setCurrentIndex(0);
    QCOMPARE(counts(), (QList<int>{1, 1, 0})); // nothing changed since it was read
    tabs->setCurrentIndex(2);
    QCOMPARE(counts(), (QList<int>{1, 1, 0})); // waits for a query while it is shown
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(counts(), (QList<int>{1, 1, 1}));
    tabs->setCurrentIndex(1);
    QCOMPARE(counts(), (QList<int>{1, 2, 1}));
    w.showQueried(0);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(counts(), (QList<int>{2, 2, 1}));
    w.showQueried(2);
    QCOMPARE(counts(), (QList<int>{2, 2, 2}));
    QCOMPARE(w.activeGrid(), nullptr);
    w.printActive(); // a page without a grid: nothing

    // F4 reprints by the number's prefix; a prefix of no kind prints nothing.
    tabs->setCurrentIndex(0);
    QCOMPARE(w.activeTitle(), QStringLiteral("单据表"));
    for (int row = 0; row < 3; ++row) {
        docs->setCurrentRow(row);
        QTest::keyClick(&w, Qt::Key_F4);
    }
    QCOMPARE(printed, (QStringList{"PrintRK:RK1", "PrintXSTH:XT2"}));
    reports::setDocumentPrinter({});
}

// "查询" takes the filters once: a page shown later and a refresh read the filters of the last
// query, never the box as it stands; a page kept until its own query keeps its own filters.
void TestReportKit::lastQueryFilters()
{
    using Refresh = reports::FramePage::Refresh;
    reports::QueryWindow w(QStringLiteral("F_test"), QStringLiteral("测试"));
    auto* text = new QLineEdit(&w);
    auto* query = new QPushButton(&w);
    auto* tabs = new QTabWidget(&w);
    for (int i = 0; i < 3; ++i)
        tabs->addTab(new QWidget(tabs), QString::number(i));
    QStringList read[3];
    reports::QueryFrame f;
    f.text = text;
    f.queryButton = query;
    f.tabs = tabs;
    f.takes([text] { return text->text(); });
    for (int i = 0; i < 3; ++i)
        f.pages << reports::FramePage{nullptr, QString(), [&, i] { read[i] << w.lastQuery<QString>(); },
                                      i == 2 ? Refresh::KeepUntilQuery : Refresh::WhenShown};
    w.setFrame(std::move(f));
    auto reads = [&] { return QList<QStringList>{read[0], read[1], read[2]}; };

    text->setText(QStringLiteral("五月"));
    query->click();
    text->setText(QStringLiteral("六月")); // not queried
    for (int page : {1, 2, 0})
        tabs->setCurrentIndex(page);
    QCOMPARE(reads(), (QList<QStringList>{{"五月"}, {"五月"}, {}}));
    QCOMPARE(w.lastQuery<QString>(), QStringLiteral("五月"));

    // A query on the kept page takes the box for it and for the pages read when shown.
    tabs->setCurrentIndex(2);
    query->click();
    text->setText(QStringLiteral("七月"));
    QCOMPARE(reads(), (QList<QStringList>{{"五月"}, {"五月"}, {"六月"}}));
    // A refresh reads the shown page again, the others when shown, each with its last query.
    w.refresh();
    for (int page : {0, 1, 2})
        tabs->setCurrentIndex(page);
    QCOMPARE(reads(), (QList<QStringList>{{"五月", "六月"}, {"五月", "六月"}, {"六月", "六月"}}));
    // Shown again without a change: nothing is read.
    tabs->setCurrentIndex(0);
    QCOMPARE(read[0].size(), 2);
}

// A tool with a key: the window takes the key before a focused list that would open on it;
// without such a tool, the list keeps it.
void TestReportKit::functionKeysFirst()
{
    testing::OpenSet set;
    QStringList printed;
    reports::setDocumentPrinter([&](docprint::Method method, const QString& id, QWidget*) { printed << docprint::methodName(method) + ':' + id; });
    for (const bool keys : {true, false}) {
        reports::QueryWindow w(QStringLiteral("F_test"), QStringLiteral("测试"));
        auto* list = new QComboBox(&w);
        list->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        auto* docs = new DataGrid(QStringLiteral("DBGridEh1"), &w);
        auto* v = new QVBoxLayout(&w);
        v->addWidget(list);
        v->addWidget(docs);
        reports::QueryFrame f;
        f.pages = {{docs, QStringLiteral("单据表"), [&] { docs->loadRows(set.db(), db::RowsQuery("select 'CK1' as id")); },
                    reports::FramePage::Refresh::WhenShown, reports::Reprint::byNumberPrefix()}};
        f.runAtOpen = true;
        if (keys)
            f.viewButton = w.tool(&w, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"), Qt::Key_F4);
        w.setFrame(std::move(f));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        docs->setCurrentRow(0);
        list->setFocus();
        const qsizetype before = printed.size();
        QTest::keyClick(list, Qt::Key_F4);
        QCOMPARE(printed.size() - before, keys ? 1 : 0);
        list->hidePopup();
    }
    QCOMPARE(printed, QStringList{"PrintXS:CK1"});
    reports::setDocumentPrinter({});
}

// "表格显示" / "图表显示" switches every page at once; a chart draws its grid's rows in their
// shown order by the value chosen, and follows a new sort.
void TestReportKit::chartSwitch()
{
    reports::QueryWindow w(QStringLiteral("F_test"), QStringLiteral("测试"));
    auto* table = new QRadioButton(QStringLiteral("表格显示"), &w);
    auto* chart = new QRadioButton(QStringLiteral("图表显示"), &w);
    auto* tabs = new QTabWidget(&w);
    reports::QueryFrame f;
    f.tabs = tabs;
    f.charts.table = table;
    f.charts.chart = chart;
    QList<QRadioButton*> byQty;
    for (int page = 0; page < 2; ++page) {
        auto* stack = new QStackedWidget(tabs);
        tabs->addTab(stack, QString::number(page));
        auto* g = new DataGrid(QStringLiteral("DBGridEh%1").arg(page + 1), stack);
        auto* rows = new grid::RowsModel(g);
        rows->setFields({QStringLiteral("mc"), QStringLiteral("je"), QStringLiteral("sl")});
        rows->setRows({{"甲", 30.5, 1}, {"乙", 10.0, 5}, {"丙", 20.0, 3}});
        g->setModel(rows);
        stack->addWidget(g);
        auto* chartPage = new QWidget(stack);
        auto* amount = new QRadioButton(QStringLiteral("按总金额显示"), chartPage);
        amount->setChecked(true);
        auto* qty = new QRadioButton(QStringLiteral("按总数量显示"), chartPage);
        byQty << qty;
        auto* c = new charts::BarChart(QStringLiteral("Chart%1").arg(page + 1), chartPage);
        stack->addWidget(chartPage);
        f.charts.pages << reports::ChartPage{stack, c, nullptr, g, QStringLiteral("mc"),
                                             {{amount, QStringLiteral("je"), 2}, {qty, QStringLiteral("sl"), 3}}};
        f.pages << reports::FramePage{g, QString(), {}};
    }
    w.setFrame(f);
    auto bars = [&](int page) {
        const charts::BarChart* c = f.charts.pages[page].chart;
        QStringList out;
        for (int i = 0; i < c->barCount(); ++i)
            out << c->label(i) + u' ' + c->markText(i);
        return out;
    };
    QVERIFY(table->isChecked());
    QCOMPARE(f.charts.pages[0].stack->currentIndex(), 0);
    QCOMPARE(f.charts.pages[0].chart->barCount(), 0);

    chart->setChecked(true);
    for (const reports::ChartPage& p : f.charts.pages)
        QCOMPARE(p.stack->currentIndex(), 1);
    QCOMPARE(bars(1), (QStringList{"甲 30.50", "乙 10.00", "丙 20.00"}));
    byQty[1]->setChecked(true);
    QCOMPARE(bars(1), (QStringList{"甲 1.000", "乙 5.000", "丙 3.000"}));
    QCOMPARE(bars(0), (QStringList{"甲 30.50", "乙 10.00", "丙 20.00"})); // its own choice
    f.charts.pages[0].grid->titleClick(1);
    if (f.charts.pages[0].grid->value(0, "mc").toString() != QStringLiteral("乙"))
        f.charts.pages[0].grid->titleClick(1);
    QCOMPARE(bars(0), (QStringList{"乙 10.00", "丙 20.00", "甲 30.50"}));

    table->setChecked(true);
    for (const reports::ChartPage& p : f.charts.pages)
        QCOMPARE(p.stack->currentIndex(), 0);
}

// Suppliers: S1 华达 and S2 华通 (short names hd, ht), S3 远华 stopped.
void TestReportKit::supplierLookup()
{
    testing::OpenSet set;
    for (const auto& s : {QVariantList{"S1", "华达", "hd", 0}, QVariantList{"S2", "华通", "ht", 0},
                          QVariantList{"S3", "远华", "yh", 1}})
        db::exec(set.db(), "insert into ProvideBasic(Provide_id,Provide_Name,Provide_NameShort,Provide_Stop) values(:v0,:v1,:v2,:v3)", s);
    Host host;
    auto* look = host.add(new reports::SupplierLookup(&host.window));
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy asked(look, &reports::SupplierLookup::queryRequested);
    QCOMPARE(look->box()->objectName(), QStringLiteral("AdvEditBtn2"));
    QCOMPARE(look->panel()->objectName(), QStringLiteral("Panel8"));
    QCOMPARE(look->list()->objectName(), QStringLiteral("DBGridEh6"));

    // ">" lists the suppliers in use; "取消" hides and changes nothing.
    look->button()->click();
    QVERIFY(look->panel()->isVisible());
    QCOMPARE(look->list()->rowCount(), 2);
    QCOMPARE(look->list()->footerText("Provide_Name"), QStringLiteral("2"));
    look->cancelButton()->click();
    QVERIFY(!look->panel()->isVisible());
    QCOMPARE(look->box()->text(), QString());
    QCOMPARE(asked.size(), 0);

    // Blanks and Enter, panel hidden: the window's query, no supplier condition.
    look->box()->setText("  ");
    QTest::keyClick(look->box(), Qt::Key_Return);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(look->filterValue(), QString());

    // Several hits show the panel; Up/Down in the box move in it; Enter there chooses.
    look->box()->setText(QStringLiteral("华"));
    QTest::keyClick(look->box(), Qt::Key_Return);
    QVERIFY(look->panel()->isVisible());
    QCOMPARE(look->list()->rowCount(), 2);
    QTest::keyClick(look->box(), Qt::Key_Down);
    QCOMPARE(look->list()->currentRow(), 1);
    QTest::keyClick(look->box(), Qt::Key_Down);
    QCOMPARE(look->list()->currentRow(), 1);
    QTest::keyClick(look->box(), Qt::Key_Up);
    QCOMPARE(look->list()->currentRow(), 0);
    // Enter again with the panel shown and several hits: the focus goes into the list.
    QTest::keyClick(look->box(), Qt::Key_Return);
    QTRY_VERIFY(look->list()->view()->hasFocus());
    look->list()->setCurrentRow(1);
    QTest::keyClick(look->list()->view(), Qt::Key_Return);
    QCOMPARE(look->box()->text(), QStringLiteral("华通"));
    QVERIFY(!look->panel()->isVisible());
    QCOMPARE(asked.size(), 2);

    // One hit (by short name) is taken at once; a stopped supplier is never found.
    look->box()->setText(QStringLiteral("hd"));
    QTest::keyClick(look->box(), Qt::Key_Return);
    QCOMPARE(look->box()->text(), QStringLiteral("华达"));
    QCOMPARE(asked.size(), 3);
    look->box()->setText(QStringLiteral("yh"));
    QTest::keyClick(look->box(), Qt::Key_Return);
    QVERIFY(look->panel()->isVisible());
    QCOMPARE(look->list()->rowCount(), 0);
    // No hit with the panel shown: the focus stays in the box, nothing chosen.
    QTest::keyClick(look->box(), Qt::Key_Return);
    QTRY_VERIFY(look->box()->hasFocus());
    QCOMPARE(look->box()->text(), QStringLiteral("yh"));
    QCOMPARE(asked.size(), 3);
    // A name typed by hand is the filter value as it stands.
    QCOMPARE(look->filterValue(), QStringLiteral("yh"));
}

// Customers: C1 王五 (ww, plate 京A1), C2 王五金 (wwj), C3 张%_ (tel 139), C9 王五 stopped.
void TestReportKit::customerLookup()
{
    testing::OpenSet set;
    for (const auto& c : {QVariantList{"C1", "王五", "ww", "138", "京A1", 0}, QVariantList{"C2", "王五金", "wwj", "137", "", 0},
                          QVariantList{"C3", "张%_", "zz", "139", "", 0}, QVariantList{"C9", "王五", "ww9", "136", "", 1}})
        db::exec(set.db(),
                 "insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Tel,CarNO,C_Stop) values(:v0,:v1,:v2,:v3,:v4,:v5)", c);
    Host host;
    auto* look = host.add(new reports::CustomerLookup(&host.window));
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy asked(look, &reports::CounterpartLookup::queryRequested);
    QCOMPARE(look->box()->toolTip(), QStringLiteral("可以输入客户编号、名称、简码查询"));
    QStringList titles;
    for (const Column& c : look->list()->columns())
        titles << c.title;
    QCOMPARE(titles, (QStringList{"编号", "名称", "联系电话", "联系地址"}));

    // ">" lists the customers in use.
    look->button()->click();
    QCOMPARE(look->list()->rowCount(), 3);
    look->cancelButton()->click();

    // By keyboard alone: two hits show the list, Down moves in it, Enter again goes into it,
    // Enter there takes the row and runs the query.
    look->box()->setFocus();
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("王五")); // typed through an input method
    QApplication::sendEvent(look->box(), &typed);
    QCOMPARE(look->box()->text(), QStringLiteral("王五"));
    QTest::keyClick(look->box(), Qt::Key_Return);
    QVERIFY(look->panel()->isVisible());
    QCOMPARE(look->list()->rowCount(), 2);
    QTest::keyClick(look->box(), Qt::Key_Down);
    QTest::keyClick(look->box(), Qt::Key_Return);
    QTRY_VERIFY(look->list()->view()->hasFocus());
    QCOMPARE(look->list()->currentValue("id").toString(), QStringLiteral("C1")); // the search starts again at the top
    QTest::keyClick(look->list()->view(), Qt::Key_Down);
    QTest::keyClick(look->list()->view(), Qt::Key_Return);
    QCOMPARE(look->box()->text(), QStringLiteral("王五金"));
    QVERIFY(!look->panel()->isVisible());
    QCOMPARE(asked.size(), 1);
    QTRY_VERIFY(look->box()->hasFocus());

    // % and _ match themselves: one hit, taken at once.
    look->box()->setText(QStringLiteral("%_"));
    QTest::keyClick(look->box(), Qt::Key_Return);
    QCOMPARE(look->box()->text(), QStringLiteral("张%_"));
    QCOMPARE(asked.size(), 2);
    look->box()->setText(QStringLiteral("_"));
    QTest::keyClick(look->box(), Qt::Key_Return);
    QCOMPARE(look->box()->text(), QStringLiteral("张%_"));

    // A name typed without the list filters by that exact name: 王五, not 王五金.
    look->box()->setText(QStringLiteral("王五"));
    auto named = [&](const QString& name) {
        reports::SearchQuery q{QStringLiteral("select C_ID from CustomerBasic"), {}};
        reports::Where w(q);
        if (!name.isNull())
            w.equals(QStringLiteral("C_Name"), name);
        q.sql += w.whereClause() + QStringLiteral(" order by C_ID");
        return column(set.db(), q);
    };
    QCOMPARE(named(look->filterValue()), (QStringList{"C1", "C9"}));
    look->box()->setText(QStringLiteral("王"));
    QVERIFY(named(look->filterValue()).isEmpty());

    // The plate side searches CarNO in place of the telephone.
    auto* plates = host.add(new reports::CustomerLookup(&host.window, {QStringLiteral("AdvEditBtn3"), QStringLiteral("Panel9"),
                                                                      QStringLiteral("DBGridEh9")},
                                                        reports::LookupSide::CustomerSearch::Plate));
    plates->box()->setText(QStringLiteral("京A"));
    QTest::keyClick(plates->box(), Qt::Key_Return);
    QCOMPARE(plates->box()->text(), QStringLiteral("王五"));
    plates->box()->setText(QStringLiteral("139"));
    QTest::keyClick(plates->box(), Qt::Key_Return);
    QCOMPARE(plates->list()->rowCount(), 0);
}

// Tree: 所有车型 > 捷达 (J) > 捷达王 (J1), 捷达春天 (J2); 桑塔纳 (S).
void TestReportKit::partTypeFilter()
{
    testing::OpenSet set;
    db::exec(set.db(), "insert into Part_Class(Father_Num,Child_Num,NoteName) values"
                       "('00000001','J','捷达'),('J','J1','捷达王'),('J','J2','捷达春天'),('00000001','S','桑塔纳')");
    Host host;
    auto* types = host.add(new reports::PartTypeFilter(&host.window));
    host.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    QSignalSpy chosen(types, &reports::PartTypeFilter::chosen);
    QCOMPARE(types->box()->text(), QStringLiteral("所有类型"));
    QVERIFY(types->codes().isEmpty());
    QTreeWidgetItem* root = types->tree()->topLevelItem(0);
    QVERIFY(root && root->isExpanded());
    QCOMPARE(root->text(0), QStringLiteral("所有车型"));

    types->button()->click();
    QVERIFY(types->panel()->isVisible());
    QTreeWidgetItem* jetta = root->child(0);
    types->tree()->setCurrentItem(jetta);
    types->okButton()->click();
    QCOMPARE(types->box()->text(), QStringLiteral("捷达"));
    QCOMPARE(types->codes(), (QStringList{"J1", "J2", "J"}));
    QVERIFY(!types->panel()->isVisible());
    QCOMPARE(chosen.size(), 1);

    // A double click on a leaf takes it alone.
    types->button()->click();
    emit types->tree()->itemDoubleClicked(root->child(1), 0);
    QCOMPARE(types->codes(), QStringList{"S"});
    QCOMPARE(chosen.size(), 2);

    // The root lifts the restriction, whatever it is called.
    types->button()->click();
    types->tree()->setCurrentItem(root);
    types->okButton()->click();
    QCOMPARE(types->box()->text(), QStringLiteral("所有车型"));
    QVERIFY(types->codes().isEmpty());

    // "取消" hides and keeps the choice.
    types->tree()->setCurrentItem(jetta);
    types->okButton()->click();
    types->button()->click();
    types->tree()->setCurrentItem(root->child(1));
    types->cancelButton()->click();
    QVERIFY(!types->panel()->isVisible());
    QCOMPARE(types->codes(), (QStringList{"J1", "J2", "J"}));
    QCOMPARE(chosen.size(), 4);
}

// The same filter over the customer-type tree: its codes, and "所有客户" for the whole tree.
void TestReportKit::customerTypeFilter()
{
    testing::OpenSet set;
    db::exec(set.db(), "insert into Customer_Type(Father_Num,Child_Num,NoteName) values"
                       "('00000001','V','会员'),('V','V1','金卡'),('00000001','P','散客')");
    Host host;
    auto* types = host.add(new reports::PartTypeFilter(&host.window, reports::PartTypeFilter::customerTypes()));
    QCOMPARE(types->box()->text(), QStringLiteral("所有客户"));
    QCOMPARE(types->tree()->objectName(), QStringLiteral("RzTreeView2"));
    QTreeWidgetItem* root = types->tree()->topLevelItem(0);
    QVERIFY(root);
    QTreeWidgetItem* members = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QStringLiteral("会员"))
            members = root->child(i);
    QVERIFY(members);
    types->button()->click();
    types->tree()->setCurrentItem(members);
    types->okButton()->click();
    QCOMPARE(types->codes(), (QStringList{"V1", "V"}));
    types->button()->click();
    types->tree()->setCurrentItem(root);
    types->okButton()->click();
    QVERIFY(types->codes().isEmpty());
}

QTEST_MAIN(TestReportKit)
#include "tst_reportkit.moc"
