// The report-window kit: quick date ranges and the date bar, query conditions on a real set,
// two-level column titles on screen, in the export and in print, the window frame, the supplier
// quick lookup and the part-type filter.
#include "core/DataModule.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportSql.h"
#include "docservices/reports/CounterpartLookup.h"
#include "platform/Db.h"
#include "platform/excel/ExcelReader.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridParts.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/ReportWindow.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QDateEdit>
#include <QFontDatabase>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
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
    void windowFrame();
    void supplierLookup();
    void partTypeFilter();
};

void TestReportKit::quickRanges_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    const QDate wed(2024, 5, 15), mon(2024, 5, 13), sun(2024, 5, 19), newYear(2024, 1, 1);
    QTest::newRow("today") << wed << "今天" << wed << wed;
    QTest::newRow("yesterday") << wed << "昨天" << QDate(2024, 5, 14) << QDate(2024, 5, 14);
    QTest::newRow("yesterday across the year") << newYear << "昨天" << QDate(2023, 12, 31) << QDate(2023, 12, 31);
    QTest::newRow("week from Monday") << wed << "本周" << mon << wed;
    QTest::newRow("week on a Monday") << mon << "本周" << mon << mon;
    QTest::newRow("week on a Sunday") << sun << "本周" << mon << sun;
    QTest::newRow("month") << wed << "本月" << QDate(2024, 5, 1) << wed;
    QTest::newRow("year") << wed << "本年" << newYear << wed;
    QTest::newRow("all") << wed << "所有" << QDate(2000, 1, 1) << wed;
}

void TestReportKit::quickRanges()
{
    QFETCH(QDate, today);
    QFETCH(QString, caption);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    bool ok = false;
    const auto range = reportkit::quickRange(reportkit::quickRangeOf(caption, &ok), today);
    QVERIFY(ok);
    QCOMPARE(range.first, from);
    QCOMPARE(range.second, to);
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
    auto* model = new grid::RowsModel;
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
    QCOMPARE(book.rowCount(), 4);
    const QStringList r1{"商品信息", "", "进货信息", "", "备注"};
    const QStringList r2{"商品编码", "商品名称", "数量", "金额", ""};
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(book.cell(1, c + 1), r1[c]);
        QCOMPARE(book.cell(2, c + 1), r2[c]);
    }
    QCOMPARE(book.cell(3, 1), QStringLiteral("P1"));
    QCOMPARE(book.cell(4, 4), QStringLiteral("30.5"));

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

QTEST_MAIN(TestReportKit)
#include "tst_reportkit.moc"
