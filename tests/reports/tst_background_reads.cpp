// A query window reads its pages off the interface thread: while it reads it shows that it works
// and answers (another tab, Esc cancels, a second query is refused); a cancel leaves it as it was;
// a failed read fails as a read in place does; the rows shown and their footer sums equal those a
// read in place gives.
// The readers are held until a test lets them go, so no case depends on the machine's speed.
#include "core/DataModule.h"
#include "docservices/reports/QueryWindow.h"
#include "platform/Db.h"
#include "platform/DbReader.h"
#include "platform/DbStatement.h"
#include "platform/grid/BackgroundRead.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/KeptRows.h"
#include "platform/reportkit/DateRangeBar.h"
#include "salesreports/SalesQueryForm.h"
#include "salesreports/SalesRankingForm.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/TestSupport.h"

#include "salesreports/SalesFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using grid::DataGrid;

namespace {

QString column(DataGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out.join(u',');
}

// A window of two pages over the documents whose number is like the box's text.
struct Window {
    std::unique_ptr<reports::QueryWindow> owned;
    reports::QueryWindow* w;
    QLineEdit* text;
    QPushButton* query;
    QTabWidget* tabs;
    DataGrid* docs;
    int reads[2] = {0, 0};

    explicit Window(const QSqlDatabase& db, QString sql = {}, bool deleteOnClose = false)
    {
        w = new reports::QueryWindow(QStringLiteral("F_test"), QStringLiteral("测试"));
        if (deleteOnClose)
            w->setAttribute(Qt::WA_DeleteOnClose);
        else
            owned.reset(w);
        text = new QLineEdit(w);
        query = new QPushButton(w);
        tabs = new QTabWidget(w);
        docs = new DataGrid(QStringLiteral("DBGridEh1"), tabs);
        tabs->addTab(docs, QStringLiteral("单据"));
        tabs->addTab(new QWidget(tabs), QStringLiteral("汇总"));
        if (sql.isEmpty())
            sql = QStringLiteral("select column1 as id from (values ('RK1'),('XT2'),('CK3')) where column1 like :v0");
        reports::QueryFrame f;
        f.text = text;
        f.queryButton = query;
        f.tabs = tabs;
        f.takes([t = text] { return t->text(); });
        f.pages = {{docs, QStringLiteral("单据表"),
                    [this, db, sql] {
                        ++reads[0];
                        docs->loadRows(db, db::RowsQuery(sql, {w->lastQuery<QString>()}));
                    }},
                   {nullptr, QStringLiteral("汇总表"), [this] { ++reads[1]; }}};
        w->setFrame(std::move(f));
        w->resize(600, 400);
        w->show();
    }
};

} // namespace

class TestBackgroundReads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { testing::asAdmin(); }
    void cleanup() { grid::ReadScope::holdReaders(false); }
    void workingWindowAnswers();
    void cancelLeavesWindowAsItWas();
    void cancelPutsBackEarlierReads();
    void failedReadThrowsAsInPlace();
    void closedWhileReading();
    void rowsEqualReadInPlace_data();
    void rowsEqualReadInPlace();
    void readerSeesWhatChanged();
    void readerFollowsTheSet();
    void readerPlansWithNewFigures();
    void heapKeptWhileReadsGoOn();
    void closedWindowGivesBackItsMemory_data();
    void closedWindowGivesBackItsMemory();
    void readerHeapGoesBack();
};

// While the read goes on, the grid shows it works, a second query is refused and another tab can
// be shown; the rows come when the read ends, and the tab shown meanwhile is read then.
void TestBackgroundReads::workingWindowAnswers()
{
    testing::OpenSet set;
    Window t(set.db());
    t.text->setText(QStringLiteral("%"));
    t.query->click();
    QCOMPARE(column(t.docs, "id"), QStringLiteral("RK1,XT2,CK3"));

    testing::HeldReaders held;
    t.text->setText(QStringLiteral("RK%"));
    bool reading = false, busy = false, busyCursor = false;
    testing::whileReading(t.w, [&] {
        busy = grid::busy(t.docs);
        busyCursor = t.w->cursor().shape() == Qt::BusyCursor;
        t.text->setText(QStringLiteral("XT%"));
        t.query->click(); // refused: the read under way goes on
        t.tabs->setCurrentIndex(1);
        held.release();
    }, &reading);
    t.query->click();
    QVERIFY(reading);
    QVERIFY(busy);
    QVERIFY(busyCursor);
    QCOMPARE(t.reads[0], 2);
    QCOMPARE(column(t.docs, "id"), QStringLiteral("RK1"));
    QVERIFY(!t.w->reading());
    QVERIFY(!grid::busy(t.docs));
    QCOMPARE(t.w->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(t.reads[1], 0);
    QTRY_COMPARE(t.reads[1], 1); // the tab shown while reading, read after
    QCOMPARE(t.w->lastQuery<QString>(), QStringLiteral("RK%"));
}

// Esc stops the read: the rows, the filters each page reads with and the window stay as they
// were; the next query reads afresh.
void TestBackgroundReads::cancelLeavesWindowAsItWas()
{
    testing::OpenSet set;
    Window t(set.db());
    t.text->setText(QStringLiteral("%"));
    t.query->click();
    t.docs->setCurrentRow(2);

    {
        testing::HeldReaders held;
        t.text->setText(QStringLiteral("RK%"));
        bool reading = false;
        testing::whileReading(t.w, [&] { QTest::keyClick(t.text, Qt::Key_Escape); }, &reading);
        t.query->click();
        QVERIFY(reading);
    }
    QVERIFY(t.w->isVisible()); // Esc cancelled; it did not close the window
    QVERIFY(!t.w->reading());
    QVERIFY(!grid::busy(t.docs));
    QCOMPARE(column(t.docs, "id"), QStringLiteral("RK1,XT2,CK3"));
    QCOMPARE(t.docs->currentRow(), 2);
    QCOMPARE(t.w->lastQuery<QString>(), QStringLiteral("%"));
    // The other page reads with the filters of the last query that ended, not the cancelled one.
    t.tabs->setCurrentIndex(1);
    QCOMPARE(t.w->lastQuery<QString>(), QStringLiteral("%"));
    t.tabs->setCurrentIndex(0);
    QCOMPARE(t.reads[0], 2); // not read again: nothing changed for it

    t.query->click();
    QCOMPARE(column(t.docs, "id"), QStringLiteral("RK1"));
    // Esc with no read under way closes the window, as before.
    QTest::keyClick(t.text, Qt::Key_Escape);
    QVERIFY(!t.w->isVisible());
}

// A query of several reads cancelled after its first read showed: every grid (rows, current row,
// filter row) and caption is put back as it was before the query.
void TestBackgroundReads::cancelPutsBackEarlierReads()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    reports::QueryWindow w(QStringLiteral("F_test"), QStringLiteral("测试"));
    auto* text = new QLineEdit(&w);
    auto* query = new QPushButton(&w);
    auto* docs = new DataGrid(QStringLiteral("DBGridEh1"), &w);
    auto* caption = new QLabel(&w);
    auto* lines = new DataGrid(QStringLiteral("DBGridEh2"), &w);
    docs->setFilterRowVisible(true);
    const QString values = QStringLiteral("select column1 as id from (values ('RK1'),('XT2'),('CK3'),('RK4')) ");
    bool cancelSecond = false;
    reports::QueryFrame f;
    f.text = text;
    f.queryButton = query;
    f.takes([text] { return text->text(); });
    f.pages = {{docs, QStringLiteral("单据表"), [&] {
                    docs->clearFilters();
                    docs->loadRows(db, db::RowsQuery(values + QStringLiteral("where column1 like :v0"), {w.lastQuery<QString>()}));
                    caption->setText(docs->value(0, QStringLiteral("id")).toString());
                    if (cancelSecond) { // the second read waits and Esc comes meanwhile
                        grid::ReadScope::holdReaders(true);
                        QTimer::singleShot(0, text, [text] { QTest::keyClick(text, Qt::Key_Escape); });
                    }
                    lines->loadRows(db, db::RowsQuery(values + QStringLiteral("where column1 like :v0 or column1 like 'CK%'"),
                                                  {w.lastQuery<QString>()}));
                }}};
    w.setFrame(std::move(f));
    w.show();
    text->setText(QStringLiteral("RK%"));
    query->click();
    docs->setCurrentRow(1);
    docs->setFilterText(QStringLiteral("id"), QStringLiteral("4"));
    QCOMPARE(column(docs, "id"), QStringLiteral("RK4"));
    const QStringList docsBefore = testing::shownCells(docs), linesBefore = testing::shownCells(lines);
    QCOMPARE(linesBefore.size(), 3 + 1); // three lines and the footer

    text->setText(QStringLiteral("XT%"));
    cancelSecond = true;
    query->click();
    grid::ReadScope::holdReaders(false);
    QVERIFY(!w.reading());
    QVERIFY(w.isVisible());
    QCOMPARE(testing::shownCells(docs), docsBefore);
    QCOMPARE(docs->filterText(QStringLiteral("id")), QStringLiteral("4"));
    QCOMPARE(docs->currentValue(QStringLiteral("id")).toString(), QStringLiteral("RK4"));
    QCOMPARE(caption->text(), QStringLiteral("RK1"));
    QCOMPARE(testing::shownCells(lines), linesBefore);
    QCOMPARE(w.lastQuery<QString>(), QStringLiteral("RK%"));

    cancelSecond = false;
    query->click();
    QCOMPARE(column(docs, "id"), QStringLiteral("XT2"));
    QCOMPARE(caption->text(), QStringLiteral("XT2"));
    QCOMPARE(column(lines, "id"), QStringLiteral("XT2,CK3"));
}

// A statement that fails on the reader fails the query as it does in place: the DbError with the
// driver's text, the grid as it was, the page still to be read.
void TestBackgroundReads::failedReadThrowsAsInPlace()
{
    testing::OpenSet set;
    Window t(set.db(), QStringLiteral("select id from no_such_table where id like :v0"));
    const auto failure = [&] {
        try {
            t.w->runQuery();
        } catch (const db::DbError& e) {
            return e.text();
        }
        return QStringLiteral("no failure");
    };
    QString inPlace;
    {
        db::Transaction tx(set.db()); // a reader could not see what this connection sees: read here
        inPlace = failure();
    }
    QVERIFY2(inPlace.contains(QStringLiteral("no such table")), qPrintable(inPlace));

    testing::HeldReaders held;
    bool reading = false;
    testing::whileReading(t.w, [&] { held.release(); }, &reading);
    QCOMPARE(failure(), inPlace);
    QVERIFY(reading);
    QVERIFY(!t.w->reading());
    QVERIFY(!grid::busy(t.docs));
    QCOMPARE(t.docs->rowCount(), 0);
}

// Closing the window while it reads stops the read; the window goes once the read let go of it,
// and what the read used goes back then, not after the readers' quiet time.
void TestBackgroundReads::closedWhileReading()
{
    testing::OpenSet set;
    grid::giveBackHeap(); // what earlier reads left
    QTRY_VERIFY(!grid::heapReturnPending());
    auto* t = new Window(set.db(), {}, true);
    QPointer<reports::QueryWindow> w = t->w;
    t->text->setText(QStringLiteral("%"));
    testing::HeldReaders held;
    bool reading = false;
    testing::whileReading(t->w, [&] { t->w->close(); }, &reading);
    t->w->runQuery();
    QVERIFY(reading);
    QVERIFY(w);
    QVERIFY(!w->reading());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
    delete t;
    held.release();
    grid::waitForReaders();
    QVERIFY(!grid::heapReturnWaitsForQuiet()); // what the cancelled read used goes back at once
}

void TestBackgroundReads::rowsEqualReadInPlace_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("销售查询") << QStringLiteral("销售查询");
    QTest::newRow("配件销售排行") << QStringLiteral("配件销售排行");
}

// Real windows over a small sales world: each page read off the thread shows what the same
// window shows, footer sums included, when its reads run in place (inside a transaction, where a reader could not see
// what the connection sees).
void TestBackgroundReads::rowsEqualReadInPlace()
{
    QFETCH(QString, window);
    testing::OpenSet set;
    salesfixture::fill(set.db());
    const QDate from(2024, 5, 1), to(2024, 5, 31);

    // Each page's cells after a query over May, and whether the first read went off the thread.
    const auto pages = [&](bool away) {
        std::unique_ptr<reports::QueryWindow> w;
        QTabWidget* tabs = nullptr;
        std::function<void()> query;
        const auto open = [&](auto* q) {
            w.reset(q);
            tabs = q->PageControl1;
            query = [q, from, to] {
                q->dates->setRange(from, to);
                q->BitBtn1->click();
            };
        };
        if (window == QStringLiteral("销售查询"))
            open(new TF_S_XS_TH);
        else
            open(new TF_S_XSPH);
        w->show();
        QList<QStringList> out;
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            testing::HeldReaders held;
            bool reading = false;
            if (away) {
                testing::whileReading(w.get(), [&] { held.release(); }, &reading);
                query();
                out << QStringList{reading ? QStringLiteral("away") : QStringLiteral("in place")};
            } else {
                held.release();
                db::Transaction tx(set.db());
                query();
                out << QStringList{QStringLiteral("away")};
            }
            QCoreApplication::processEvents();
            out << (w->activeGrid() ? testing::shownCells(w->activeGrid()) : QStringList());
        }
        return out;
    };
    const QList<QStringList> inPlace = pages(false);
    const QList<QStringList> away = pages(true);
    QCOMPARE(away, inPlace);
    QVERIFY(inPlace.value(1).size() > 0);
}

namespace {

// What sql's first row gives, read on a reader thread (failing when it was read here).
QString readAway(const QSqlDatabase& db, const QString& sql)
{
    grid::ReadScope scope;
    return grid::readAway<QString>(db, [sql](const QSqlDatabase& reader) {
        if (QThread::currentThread() == qApp->thread())
            throw db::DbError(QStringLiteral("read on the interface thread"));
        return db::scalar(reader, sql).toString();
    });
}

const QString kRows = QStringLiteral("select count(*)||':'||max(x) from t");

} // namespace

// A reader keeps its connection between reads, yet each read sees what the program committed
// before it (also when an earlier read left a statement unfinished) and the schema as it is.
void TestBackgroundReads::readerSeesWhatChanged()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    db::exec(db, QStringLiteral("create table t(x integer)"));
    db::exec(db, QStringLiteral("insert into t values (1),(2)"));

    const auto firstOfTwo = [](const QSqlDatabase& reader) {
        db::Statement& st = db::cached(reader, QStringLiteral("select x from t order by x"));
        if (!st.next() || st.integer(0) != 1) // left unfinished
            throw db::DbError(QStringLiteral("no first row"));
    };
    const auto statementOf = [](const QSqlDatabase& reader) { return &db::cached(reader, QStringLiteral("select x from t order by x")); };
    db::Statement* first = nullptr;
    {
        grid::ReadScope scope;
        first = grid::readAway<db::Statement*>(db, statementOf);
        grid::runAway(db, firstOfTwo);
    }
    db::exec(db, QStringLiteral("insert into t values (3)"));
    QCOMPARE(readAway(db, kRows), QStringLiteral("3:3"));
    {
        grid::ReadScope scope;
        // The same connection, its statement still prepared: the case above was a kept one.
        QCOMPARE(grid::readAway<db::Statement*>(db, statementOf), first);
    }
    db::exec(db, QStringLiteral("create table u(y text)"));
    db::exec(db, QStringLiteral("insert into u values ('a')"));
    QCOMPARE(readAway(db, QStringLiteral("select group_concat(y) from u")), QStringLiteral("a"));
    db::exec(db, QStringLiteral("delete from t where x=1"));
    QCOMPARE(readAway(db, kRows), QStringLiteral("2:3"));
}

// No reader keeps a set open once the program closed it: another set opened reads the other set,
// and another file put where the first was is read as it is.
void TestBackgroundReads::readerFollowsTheSet()
{
    testing::OpenSet set;
    const QString first = db::fileOf(set.db());
    const QString second = set.home.path(QStringLiteral("data/second.db"));
    const QString third = set.home.path(QStringLiteral("data/third.db"));
    db::exec(set.db(), QStringLiteral("create table t(x integer)"));
    db::exec(set.db(), QStringLiteral("insert into t values (1),(2)"));
    db::exec(set.db(), QStringLiteral("vacuum into :v0"), {second});
    db::exec(set.db(), QStringLiteral("insert into t values (3)"));
    QCOMPARE(readAway(set.db(), kRows), QStringLiteral("3:3"));

    set.dm()->connectAccountSet(second);
    // The program's connection was the set's last: its log went back into the file with it.
    QVERIFY(!QFileInfo::exists(first + QStringLiteral("-wal")));
    QCOMPARE(readAway(set.db(), kRows), QStringLiteral("2:2"));

    db::exec(set.db(), QStringLiteral("insert into t values (10)"));
    db::exec(set.db(), QStringLiteral("vacuum into :v0"), {third});
    QVERIFY(QFile::remove(first));
    QVERIFY(QFile::rename(third, first));
    set.dm()->connectAccountSet(first);
    QCOMPARE(readAway(set.db(), kRows), QStringLiteral("3:10"));
}

// New planner's figures kept by the program reach the readers: a reader plans a statement as the
// program's connection does.
void TestBackgroundReads::readerPlansWithNewFigures()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    db::exec(db, QStringLiteral("create table f(a integer, b integer)"));
    db::exec(db, QStringLiteral("create index ix_f_b on f(b)"));
    db::exec(db, QStringLiteral("create index ix_f_a on f(a)"));
    // a has two values, b one per row: with the figures b is the index to take.
    db::exec(db, QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                                "insert into f select i%2, i from n"));
    const auto planOf = [](const QSqlDatabase& on) {
        QStringList out;
        QSqlQuery q = db::exec(on, QStringLiteral("explain query plan select * from f where a=1 and b>5"));
        while (q.next())
            out << q.value(3).toString();
        return out.join(u'/');
    };
    const QString before = planOf(db);
    {
        grid::ReadScope scope;
        QCOMPARE(grid::readAway<QString>(db, planOf), before);
    }
    db::keepStatistics(db);
    const QString after = planOf(db);
    QVERIFY2(after != before, qPrintable(after));
    grid::ReadScope scope;
    QCOMPARE(grid::readAway<QString>(db, planOf), after);
}

// What a read used and the rows a new read replaced stay in the heap while reads go on (the next
// read writes into those pages); the rows of a grid that goes are given back once no read runs.
void TestBackgroundReads::heapKeptWhileReadsGoOn()
{
    testing::OpenSet set;
    grid::giveBackHeap(); // what earlier reads left
    QTRY_VERIFY(!grid::heapReturnPending());
    const QString sql = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<200000) "
                                       "select i, 'row'||i as t from n where i>:v0");
    auto shown = std::make_unique<DataGrid>(QStringLiteral("DBGridEh1"));
    {
        grid::ReadScope scope;
        shown->loadRows(set.db(), db::RowsQuery(sql, {0}));
    }
    QCOMPARE(shown->rowCount(), 200000);
    QVERIFY(grid::heapReturnPending());
    const qint64 held = grid::heldRowBytes();
    {
        grid::ReadScope scope;
        shown->loadRows(set.db(), db::RowsQuery(sql, {1})); // the first rows go, replaced
                  }
                  QCOMPARE(shown->rowCount(), 199999);
    QVERIFY(grid::heldRowBytes() <= held); // not both
    QVERIFY(grid::heapReturnPending());
    shown.reset();
    QTRY_VERIFY(!grid::heapReturnPending());
}

// A closed window gives back, within moments, what its read took: its rows, the pages the
// reader's connection cached while reading them, then the heap's free pages. A window whose rows
// are few asks for it too: its read used more than its rows hold (here a sort of every row).
void TestBackgroundReads::closedWindowGivesBackItsMemory_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("slowReader"); // the reader comes round late after its read
    QTest::newRow("rows of megabytes") << 30000 << false;
    QTest::newRow("a few rows") << 3 << false;
    // As on a loaded machine: the window closes and the return is asked before the reader that
    // served it is back in its loop; the return waits for that reader's cache all the same.
    QTest::newRow("a few rows, reader slow after its read") << 3 << true;
}

void TestBackgroundReads::closedWindowGivesBackItsMemory()
{
    QFETCH(int, rows);
    QFETCH(bool, slowReader);
    if (slowReader)
        grid::ReadScope::afterEachRead([] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); });
    const auto noHook = qScopeGuard([] { grid::ReadScope::afterEachRead(nullptr); });
    testing::OpenSet set;
    db::execScript(set.db(), QStringLiteral(
        "create table Bulk(id text, t text);\n"
        "insert into Bulk with recursive n(i) as (select 1 union all select i+1 from n where i<30000) "
        "select 'XS'||i, printf('%060d', i) from n"));
    grid::giveBackHeap(); // what earlier reads left
    QTRY_VERIFY(!grid::heapReturnPending());
    Window t(set.db(), QStringLiteral("select id, t from Bulk where id like :v0 order by t desc limit %1").arg(rows), true);
    QPointer<reports::QueryWindow> w = t.w;
    t.text->setText(QStringLiteral("%"));
    t.query->click();
    QCOMPARE(t.docs->rowCount(), rows);
    QCOMPARE(grid::heldRowBytes() >= (1 << 20), rows == 30000);
    QVERIFY(grid::readerCacheBytes() > 0);
    QVERIFY(grid::heapReturnWaitsForQuiet()); // what the read used, while the window shows its rows
    delete new grid::DataGrid(QStringLiteral("picker")); // a grid no read filled (a picker's) goes: the readers stay warm
    QVERIFY(grid::heapReturnWaitsForQuiet());

    t.w->close();
    QTRY_VERIFY(!w);
    QVERIFY(!grid::heapReturnWaitsForQuiet()); // asked for at once
    QTRY_VERIFY(!grid::heapReturnPending());
    QCOMPARE(grid::heldRowBytes(), 0);
    QVERIFY(grid::readerCacheBytes() < 64 * 1024); // a page or so a connection keeps
}

// The process's resident memory, in MB.
double residentMB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1 << 20) : -1;
}

// Rows read on a reader thread live in that thread's heap arena: once their grid goes, the pages
// they took go back to the system, those at the arena's top too (glibc's own trim leaves a
// thread arena's top alone).
void TestBackgroundReads::readerHeapGoesBack()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's allocator keeps what is freed for a while");
#endif
    testing::OpenSet set;
    {
        // A large block gone, as in a program that ran a while: glibc's sliding thresholds would
        // then keep up to 64 MB free at an arena's top.
        void* volatile block = std::malloc(24 << 20);
        std::free(block);
    }
    grid::giveBackHeap(); // what earlier reads left
    QTRY_VERIFY(!grid::heapReturnPending());
    const double before = residentMB();
    auto shown = std::make_unique<DataGrid>(QStringLiteral("DBGridEh1"));
    {
        grid::ReadScope scope;
        shown->loadRows(set.db(), db::RowsQuery(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n "
                                                              "where i<300000) select i, printf('%060d', i) as t, i*0.5 as r from n")));
    }
    QCOMPARE(shown->rowCount(), 300000);
    const double loaded = residentMB();
    QVERIFY2(loaded > before + 20, qPrintable(QStringLiteral("%1 -> %2 MB").arg(before).arg(loaded)));
    shown.reset();
    QTRY_VERIFY(!grid::heapReturnPending());
    const double after = residentMB();
    QVERIFY2(after < before + 8, qPrintable(QStringLiteral("%1 -> %2 -> %3 MB").arg(before).arg(loaded).arg(after)));
}

QTEST_MAIN(TestBackgroundReads)
#include "tst_background_reads.moc"
