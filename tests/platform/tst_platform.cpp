#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "platform/Money.h"

#include <vector>
#include "platform/IniFile.h"
#include "platform/SingleInstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <memory>
#include <QNetworkDatagram>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QtTest>

// Qt Test runs the private slots in the order declared here; a slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class TestPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dbBindsAndReportsDriverText();
    void statementMadeAtRunTimeBindsAsExec();
    void roundsAsTheDatabaseRounds();
    void dbOpenRefusesMissingAndForeignFiles();
    void jetTextFunctions_data();
    void jetTextFunctions();
    void transactionsNestByJoining();
    void cachedStatementsFollowTheConnection();
    void connectionsComeAndGoOnAnotherThread();
    void iniReadsWritesAndDeletes();
    void iniReadsGbkFiles();
    void iniWritesOncePerChange();
    void dateText_data();
    void dateText();
    void lockIsExclusiveAndReleased();
    void guardPortIsSetByTheEnvironment();
    void probeSeesAnAnswer();
    void probeWaitsWhenNothingAnswers();
    void probeOfAFreePortDoesNotWait();
    void listenerHoldsItsPortAlone();
    void listenerAnswersAnyDatagram();

private:
    // Created with the test object and removed with it. A new test needs a file name not used by
    // another one here, or it meets tables left behind.
    QTemporaryDir m_dir;
};

void TestPlatform::dbBindsAndReportsDriverText()
{
    // The last argument lets openSqlite create the file; without it a missing file is an error, as
    // dbOpenRefusesMissingAndForeignFiles checks.
    QSqlDatabase db = db::openSqlite(QStringLiteral("t1"), m_dir.filePath(QStringLiteral("a.db")), true);
    db::exec(db, QStringLiteral("create table t(a TEXT COLLATE NOCASE, b REAL) strict"));
    db::exec(db, QStringLiteral("insert into t values(:v0,:v1)"), {QStringLiteral("O'Brien"), 1.5});
    // The number in the placeholder picks the value, not its place in the SQL: :v1 comes first but
    // takes the second value, so a gets "x" and b gets 2.5. Bound by position, "x" would land in
    // the REAL column and be refused.
    db::exec(db, QStringLiteral("insert into t values(:v1,:v0)"), {2.5, QStringLiteral("x")});
    // The lower-case search finds O'Brien through the column's NOCASE collation, and the
    // apostrophe needs no escaping because the value is bound.
    QCOMPARE(db::scalar(db, QStringLiteral("select b from t where a=:v0"), {QStringLiteral("o'brien")}).toDouble(), 1.5);
    QCOMPARE(db::scalar(db, QStringLiteral("select b from t where a=:v0"), {QStringLiteral("X")}).toDouble(), 2.5);
    // No row at all comes back as an invalid QVariant, which is how callers tell it from a stored
    // value.
    QVERIFY(!db::scalar(db, QStringLiteral("select b from t where a='none'")).isValid());
    // A null QString is the empty text; only an invalid QVariant is NULL.
    QCOMPARE(db::scalar(db, QStringLiteral("select typeof(:v0)||typeof(:v1)"), {QString(), QVariant()}).toString(),
             QStringLiteral("textnull"));
    // The table is strict, so SQLite refuses the text instead of storing it as it would in an
    // ordinary table. The driver's own wording must survive into DbError.
    try {
        db::exec(db, QStringLiteral("insert into t values(:v0,:v1)"), {QStringLiteral("y"), QStringLiteral("not a number")});
        QFAIL("a text in a REAL column must be refused");
    } catch (const db::DbError& e) {
        QVERIFY2(e.text().contains(QStringLiteral("cannot store TEXT value in REAL column")), qPrintable(e.text()));
    }
    try {
        db::exec(db, QStringLiteral("select nosuch from t"));
        QFAIL("bad SQL must throw");
    } catch (const db::DbError& e) {
        QVERIFY(e.text().contains(QStringLiteral("no such column")));
        QCOMPARE(e.sql(), QStringLiteral("select nosuch from t"));
    }
    QCOMPARE(db::scalar(db, QStringLiteral("pragma journal_mode")).toString(), QStringLiteral("wal"));
    // Assigning an empty QSqlDatabase gives up this copy of the handle; Qt warns when a connection
    // is removed by name while copies are still held.
    db = QSqlDatabase();
    db::closeConnection(QStringLiteral("t1"));
}

// Sums made in C++ round as the database's round(x,4): halves (which binary fractions put either
// side of half a unit), sums of tenths, large and negative values.
void TestPlatform::roundsAsTheDatabaseRounds()
{
    QSqlDatabase db = db::openSqlite(QStringLiteral("rd"), m_dir.filePath(QStringLiteral("rd.db")), true);
    {
        // The inner block ends the statement's life before the connection is closed. Parameters
        // count from 1 here, result columns from 0.
        db::Statement round(db, QStringLiteral("select round(?1,4)"));
        std::vector<double> values{0.00005, 0.00015, 1.00005, 2.67345, 1.23455, -0.00005, -1.23455, 0.1 + 0.2,
                                   1234567.00005, 9999999.99995, 12345678.12345, -98765432.00015, 0.499999, 0};
        double tenths = 0;
        // Odd k puts k * 0.00005 on half a unit of the fourth decimal (k = 3 gives 0.00015). The
        // second series falls from 3.5 to 2.80035, also meeting halves. The running sum of 0.1
        // gathers binary error that a single product would not have.
        for (int k = 0; k < 2000; ++k) {
            values.push_back(k * 0.00005);
            values.push_back(-k * 0.00035 + 3.5);
            tenths += 0.1;
            values.push_back(tenths * 1.05);
        }
        for (const double v : values) {
            round.bind(1, v);
            QVERIFY(round.next());
            // The database's answer is turned into Fixed4 so the comparison is between whole
            // units, not between doubles that may differ in the last bit.
            const money::Fixed4 expected = money::Fixed4::fromDouble(round.real(0));
            // The result is read before this reset, and the reset must come before the next bind:
            // SQLite refuses to bind to a statement that is still being stepped.
            round.reset();
            // Seventeen significant digits identify a double exactly, so a failure message names
            // the very value to reproduce.
            QVERIFY2(db::sqlRounded4(v).units() == expected.units(), qPrintable(QString::number(v, 'g', 17)));
        }
    }
    db = QSqlDatabase();
    db::closeConnection(QStringLiteral("rd"));
}

void TestPlatform::dbOpenRefusesMissingAndForeignFiles()
{
    const QString missing = m_dir.filePath(QStringLiteral("missing.db"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::openSqlite(QStringLiteral("t2"), missing));
    // Opening a missing SQLite file would normally create it; the refusal must not leave an empty
    // database behind.
    QVERIFY(!QFileInfo::exists(missing));
    const QString junk = m_dir.filePath(QStringLiteral("junk.db"));
    {
        // The block closes the file, so the 4096 bytes are on disk before SQLite looks for its
        // header in them.
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    try {
        db::openSqlite(QStringLiteral("t2"), junk);
        QFAIL("a file that is no database must be refused");
    } catch (const db::DbError& e) {
        QVERIFY2(e.text().contains(QStringLiteral("not a database")), qPrintable(e.text()));
    }
    // Both failed opens must also unregister the connection name, or the next open under it would
    // meet a stale connection.
    QVERIFY(!QSqlDatabase::contains(QStringLiteral("t2")));
}

// Each expr is an SQL expression that the test puts after "select "; result is its value as text,
// so numbers are compared in their printed form.
void TestPlatform::jetTextFunctions_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("result");
    QTest::newRow("val digits then letters") << "val('12A')" << "12";
    QTest::newRow("val letters first") << "val('A12')" << "0";
    // Blanks are skipped even between digits and reading stops at the first letter: ' 1 2.50x'
    // becomes 12.50, printed as 12.5.
    QTest::newRow("val blanks and decimals") << "val(' 1 2.50x')" << "12.5";
    QTest::newRow("val negative") << "val('-00042')" << "-42";
    QTest::newRow("val of a number") << "val(7)" << "7";
    // The codes count as 9, 10 and 0, so the largest is the number 10; compared as text, 'X1'
    // would win.
    QTest::newRow("max of codes") << "(select max(val(c)) from (select '00009' c union select '00010' union select 'X1'))" << "10";
    // Characters are counted, not bytes: the text takes six bytes in UTF-8 but has four
    // characters.
    QTest::newRow("len counts characters") << "len('京A12')" << "4";
    // The function passes NULL through; coalesce turns it into a visible word, since toString
    // would give the same empty text for NULL and ''.
    QTest::newRow("len of null") << "coalesce(len(null),'null')" << "null";
    // Positions count from 1: the hyphen is character 11, so 12 is the first digit after it.
    QTest::newRow("mid with length") << "mid('XS20240101-0007',12,4)" << "0007";
    QTest::newRow("mid to the end") << "mid('维修项目',3)" << "项目";
}

void TestPlatform::jetTextFunctions()
{
    QFETCH(QString, expr);
    QFETCH(QString, result);
    QSqlDatabase db = db::openSqlite(QStringLiteral("fn"), m_dir.filePath(QStringLiteral("fn.db")), true);
    QCOMPARE(db::scalar(db, QStringLiteral("select ") + expr).toString(), result);
    db = QSqlDatabase();
    db::closeConnection(QStringLiteral("fn"));
}

// The row count carries through the whole test: 2 after the first block, still 2 after the two
// failures, 3 once row 6 is committed. A step added in between shifts the later expected numbers.
void TestPlatform::transactionsNestByJoining()
{
    QSqlDatabase db = db::openSqlite(QStringLiteral("t3"), m_dir.filePath(QStringLiteral("tx.db")), true);
    db::exec(db, QStringLiteral("create table t(a INTEGER) strict"));
    {
        db::Transaction outer(db);
        db::exec(db, QStringLiteral("insert into t values(1)"));
        {
            db::Transaction inner(db);
            // The inner guard finds a transaction already open and joins it; its commit only gives
            // consent, and the outer commit does the writing.
            QVERIFY(inner.joined());
            db::exec(db, QStringLiteral("insert into t values(2)"));
            inner.commit();
        }
        outer.commit();
    }
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from t")).toInt(), 2);

    // An inner step that gives up makes the whole transaction fail: nothing half-posted.
    {
        db::Transaction outer(db);
        db::exec(db, QStringLiteral("insert into t values(3)"));
        {
            db::Transaction inner(db);
            db::exec(db, QStringLiteral("insert into t values(4)"));
        }
        // The inner guard was destroyed without commit, which marks the shared transaction as
        // failed. The outer commit throws, and rows 3 and 4 are both gone.
        QVERIFY_THROWS_EXCEPTION(db::DbError, outer.commit());
    }
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from t")).toInt(), 2);

    // An exception rolls back.
    try {
        // The second insert throws, so tx is destroyed uncommitted while the stack unwinds, before
        // the handler is entered. Row 5 goes with it.
        db::Transaction tx(db);
        db::exec(db, QStringLiteral("insert into t values(5)"));
        db::exec(db, QStringLiteral("insert into nosuch values(5)"));
        tx.commit();
    } catch (const db::DbError&) {
    }
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from t")).toInt(), 2);
    QVERIFY(!db::inTransaction(db));

    // Work registered for after the commit runs only once the outermost guard has committed,
    // sees the committed rows, and is dropped on rollback.
    QStringList ran;
    {
        db::Transaction outer(db);
        {
            db::Transaction inner(db);
            // Registered before row 6 is inserted, yet it must report 3 (rows 1, 2 and 6), because
            // it runs after the outer commit and queries then.
            inner.onCommit([&] { ran << QStringLiteral("inner:%1").arg(db::scalar(db, QStringLiteral("select count(*) from t")).toInt()); });
            db::exec(db, QStringLiteral("insert into t values(6)"));
            inner.commit();
        }
        QVERIFY(ran.isEmpty());
        // Registered through the connection rather than a guard; it joins the same queue and runs
        // after the inner one, in order of registration.
        db::onCommit(db, [&] { ran << QStringLiteral("outer"); });
        outer.commit();
    }
    QCOMPARE(ran, (QStringList{QStringLiteral("inner:3"), QStringLiteral("outer")}));
    ran.clear();

    // Work that fails after the commit is reported, not taken for a failed commit, and the
    // work after it still runs.
    QStringList reported;
    db::setAfterCommitErrorHandler([&](const QString& text) { reported << text; });
    {
        db::Transaction tx(db);
        db::exec(db, QStringLiteral("insert into t values(7)"));
        tx.onCommit([] { throw db::DbError(QStringLiteral("refresh failed")); });
        tx.onCommit([&] { ran << QStringLiteral("after"); });
        tx.commit();
    }
    // Outside a transaction the books are written already: the work runs now, its error reported.
    db::afterCommit(db, [] { throw db::DbError(QStringLiteral("refresh failed")); });
    db::afterCommit(db, [&] { ran << QStringLiteral("now"); });
    // The handler outlives this test and the one set above refers to the local list, so it is
    // replaced before that list goes out of scope.
    db::setAfterCommitErrorHandler([](const QString&) {});
    // One report comes from the work queued on tx, the other from the afterCommit call made with
    // no transaction open.
    QCOMPARE(reported, (QStringList{QStringLiteral("refresh failed"), QStringLiteral("refresh failed")}));
    QCOMPARE(ran, (QStringList{QStringLiteral("after"), QStringLiteral("now")}));
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from t where a=7")).toInt(), 1);
    ran.clear();
    {
        // The guard ends without commit, so its work is dropped. The empty transaction that
        // follows shows the work was not left queued for the next commit.
        db::Transaction tx(db);
        tx.onCommit([&] { ran << QStringLiteral("never"); });
    }
    {
        db::Transaction tx(db);
        tx.commit();
    }
    QVERIFY(ran.isEmpty());

    // Writers that belong inside a caller's transaction refuse to autocommit.
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::requireTransaction(db, "writer"));
    // Unlike afterCommit, which runs its work at once when no transaction is open, onCommit
    // insists on one and throws.
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::onCommit(db, [] {}));
    {
        db::Transaction tx(db);
        db::requireTransaction(db, "writer");
        tx.commit();
    }
    db = QSqlDatabase();
    db::closeConnection(QStringLiteral("t3"));
}

void TestPlatform::statementMadeAtRunTimeBindsAsExec()
{
    QSqlDatabase db = db::openSqlite(QStringLiteral("rt"), m_dir.filePath(QStringLiteral("rt.db")), true);
    {
        // Values by their number whatever the order, one used twice, a missing one NULL; a null
        // QString the empty text as db::exec has it.
        QString sql = QStringLiteral("select :v1||'/'||:v0, :v1+0, typeof(:v2), typeof(:v3), :v4");
        // The list fills :v0 to :v3 in order: "a", 2, an empty text and a NULL. :v4 has no value
        // and reads as NULL.
        db::Statement q(db, sql, {QStringLiteral("a"), 2, QString(), QVariant()});
        sql.clear(); // the statement keeps its own text
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QStringLiteral("2/a"));
        QCOMPARE(q.integer(1), 2);
        QCOMPARE(q.text(2), QStringLiteral("text"));
        QCOMPARE(q.text(3), QStringLiteral("null"));
        QVERIFY(q.view(4).isNull());
        QVERIFY(!q.next());
    }
    {
        db::Statement q(db, QStringLiteral("select ''"));
        QVERIFY(q.next());
        // An empty text gives a view that is empty but not null, so a reader can tell '' from NULL
        // without asking for the type.
        QVERIFY(!q.view(0).isNull() && q.view(0).isEmpty());
    }
    // The SQL is prepared in the constructor, so a bad statement fails there and not at the first
    // next().
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::Statement(db, QStringLiteral("select nosuch from nowhere")));
    db = QSqlDatabase();
    db::closeConnection(QStringLiteral("rt"));
}

void TestPlatform::cachedStatementsFollowTheConnection()
{
    const QString name = QStringLiteral("kept");
    // Both files get the same table, and row 1 holds the file's own name, so a later read tells
    // which file answered.
    for (const char* file : {"k1.db", "k2.db"}) {
        QSqlDatabase db = db::openSqlite(name, m_dir.filePath(QString::fromLatin1(file)), true);
        db::exec(db, QStringLiteral("create table t(id integer primary key, v text)"));
        db::exec(db, QStringLiteral("insert into t(v) values(:v0)"), {QString::fromLatin1(file)});
        db::closeConnection(name);
    }
    const QString read = QStringLiteral("select v from t where id=:v0");
    // The same text on a connection reopened under the same name reads the new file.
    QSqlDatabase db = db::openSqlite(name, m_dir.filePath(QStringLiteral("k1.db")));
    QCOMPARE(db::scalarCached(db, read, {1}).toString(), QStringLiteral("k1.db"));
    db::closeConnection(name);
    db = db::openSqlite(name, m_dir.filePath(QStringLiteral("k2.db")));
    // A statement kept from the first opening would still answer k1.db here, or fail on a closed
    // database.
    QCOMPARE(db::scalarCached(db, read, {1}).toString(), QStringLiteral("k2.db"));

    // A kept insert reports its row; a failed run leaves the statement usable.
    const QString insert = QStringLiteral("insert into t(id,v) values(:v0,:v1)");
    QCOMPARE(db::writeCached(db, insert, {7, QStringLiteral("a")}).insertId, 7);
    // Key 7 is taken, so the run fails. The next write uses the same kept statement and must
    // succeed, so the failure has to leave it ready for new values.
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::writeCached(db, insert, {7, QStringLiteral("b")}));
    QCOMPARE(db::writeCached(db, insert, {8, QString()}).insertId, 8);
    QCOMPARE(db::scalarCached(db, read, {8}), QVariant(QStringLiteral("")));
    // A NULL read through a kept statement is a value (a row), apart from no row at all.
    db::writeCached(db, insert, {10, QVariant()});
    const QVariant none = db::scalarCached(db, read, {10});
    QVERIFY(none.isValid() && none.isNull());
    QVERIFY(!db::scalarCached(db, read, {11}).isValid());
    db::exec(db, QStringLiteral("delete from t where id=10"));
    // With row 10 deleted the table holds ids 1, 7 and 8; the last two match, hence 2 rows
    // affected.
    QCOMPARE(db::writeCached(db, QStringLiteral("update t set v=:v0 where id>:v1"), {QStringLiteral("x"), 6}).rowsAffected, 2);

    // A schema change between two runs of a kept statement, and a rollback.
    db::exec(db, QStringLiteral("alter table t add column w integer default 5"));
    // The new column gives the three existing rows its default of 5, so all three are counted.
    QCOMPARE(db::scalarCached(db, QStringLiteral("select count(*) from t where w=:v0"), {5}).toInt(), 3);
    {
        db::Transaction tx(db);
        db::writeCached(db, insert, {9, QStringLiteral("gone")});
    }
    // The guard above ended without commit, so the row written through the kept insert is rolled
    // back like any other.
    QVERIFY(!db::scalarCached(db, read, {9}).isValid());
    // A half-read kept select does not hold the table against a drop once it is run again.
    QSqlQuery& all = db::execCached(db, QStringLiteral("select v from t"));
    QVERIFY(all.next());
    all.finish();
    db::Statement& half = db::cached(db, QStringLiteral("select v from t order by id"));
    QVERIFY(half.next());
    // Asking again for the same text returns the same object, rewound. The next row is therefore
    // id 1 with k2.db again, not id 7, whose text is now x. Two users of one text share one
    // cursor.
    QCOMPARE(&db::cached(db, QStringLiteral("select v from t order by id")), &half);
    QCOMPARE(half.next() ? half.text(0) : QString(), QStringLiteral("k2.db")); // handed out from the start
    // SQLite refuses to drop a table while a select on it is unfinished, so the half-read
    // statement must be reset first.
    half.reset();
    db::exec(db, QStringLiteral("drop table t"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::scalarCached(db, read, {1}));
    // Closing finalizes the kept statements, so the file is closed for good: its log is gone.
    db = QSqlDatabase();
    db::closeConnection(name);
    // SQLite removes the write-ahead log when the last connection closes cleanly; a statement left
    // open would keep the connection, and the log, alive.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("k2.db-wal"))));
}

// The two threads use separate files, so they do not compete for SQLite's write lock; what they
// share is the db layer's bookkeeping of connections, statements and transactions.
void TestPlatform::connectionsComeAndGoOnAnotherThread()
{
    // A second thread opens, uses and closes connections of its own (as the part search does),
    // many at a time so the per-connection maps grow and shrink, while this thread keeps running
    // statements and transactions on its own connection.
    const QString path = m_dir.filePath(QStringLiteral("threads.db"));
    const QString sidePath = m_dir.filePath(QStringLiteral("threads-side.db"));
    QSqlDatabase db = db::openSqlite(QStringLiteral("main-thread"), path, true);
    db::exec(db, QStringLiteral("create table t(id integer primary key, v integer)"));
    {
        QSqlDatabase side = db::openSqlite(QStringLiteral("side-setup"), sidePath, true);
        db::exec(side, QStringLiteral("create table s(id integer primary key)"));
        side = QSqlDatabase();
        db::closeConnection(QStringLiteral("side-setup"));
    }
    std::atomic<bool> done{false};
    // Written only by the other thread and read here only after wait(), so it needs no lock of its
    // own.
    QString failure;
    std::unique_ptr<QThread> other(QThread::create([&] {
        try {
            for (int batch = 0; batch < 8; ++batch) {
                QStringList names;
                // Forty connections stay open at once, each with one committed row, and are closed
                // together after the loop. Eight batches leave 8 * 40 = 320 rows in s.
                for (int i = 0; i < 40; ++i) {
                    names << QStringLiteral("side-%1-%2").arg(batch).arg(i);
                    QSqlDatabase side = db::openSqlite(names.last(), sidePath);
                    db::Transaction tx(side);
                    db::writeCached(side, QStringLiteral("insert into s default values"));
                    db::execCached(side, QStringLiteral("select count(*) from s")).finish();
                    tx.commit();
                    if (db::inTransaction(side))
                        failure = QStringLiteral("a committed connection is still in a transaction");
                }
                for (const QString& name : names)
                    db::closeConnection(name);
            }
        } catch (const db::DbError& e) {
            failure = e.text();
        }
        // Set after the handler, so the loop below also ends when the thread stopped on a DbError.
        done = true;
    }));
    other->start();
    int rounds = 0;
    // Keeps working for as long as the other thread does, and for at least 50 rounds if that one
    // finishes early. Each round adds one row, so the final count equals rounds.
    while (!done || rounds < 50) {
        {
            db::Transaction tx(db);
            db::writeCached(db, QStringLiteral("insert into t(v) values(:v0)"), {rounds});
            db::execCached(db, QStringLiteral("select count(*) from t")).finish();
            QVERIFY(db::inTransaction(db));
            tx.commit();
        }
        QVERIFY(!db::inTransaction(db));
        ++rounds;
    }
    other->wait();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from t")).toInt(), rounds);
    db = QSqlDatabase();
    db::closeConnection(QStringLiteral("main-thread"));
    QSqlDatabase side = db::openSqlite(QStringLiteral("side-check"), sidePath);
    QCOMPARE(db::scalar(side, QStringLiteral("select count(*) from s")).toInt(), 8 * 40);
    side = QSqlDatabase();
    db::closeConnection(QStringLiteral("side-check"));
}

void TestPlatform::iniReadsWritesAndDeletes()
{
    const QString path = m_dir.filePath(QStringLiteral("SysSetup.ini"));
    {
        IniFile ini(path);
        // Neither the file nor the key exists yet, so the default comes back.
        QCOMPARE(ini.readBool(QStringLiteral("F_Bf"), QStringLiteral("CheckBox1"), true), true);
        ini.writeBool(QStringLiteral("F_Bf"), QStringLiteral("CheckBox1"), false);
        // The value holds an equals sign with blanks around it; only the first one on the line may
        // separate key from value.
        ini.writeString(QStringLiteral("F_S_XS"), QStringLiteral("KH"), QStringLiteral("张三 = 汽修"));
        ini.writeInt(QStringLiteral("F_S_XS"), QStringLiteral("DBGridEh1"), 7);
    }
    IniFile again(path);
    // Section and key names are matched without regard to case.
    QCOMPARE(again.readBool(QStringLiteral("f_bf"), QStringLiteral("checkbox1"), true), false);
    QCOMPARE(again.readString(QStringLiteral("F_S_XS"), QStringLiteral("KH")), QStringLiteral("张三 = 汽修"));
    again.deleteKey(QStringLiteral("F_S_XS"), QStringLiteral("DBGridEh1"));
    // A new object reads the file afresh, so the deletion is checked on disk and not in the memory
    // of the object that made it.
    QVERIFY(!IniFile(path).valueExists(QStringLiteral("F_S_XS"), QStringLiteral("DBGridEh1")));
    QVERIFY(IniFile(path).valueExists(QStringLiteral("F_S_XS"), QStringLiteral("KH")));
    // The key exists but its text is no number, so the default 3 is returned.
    QCOMPARE(IniFile(path).readInt(QStringLiteral("F_S_XS"), QStringLiteral("KH"), 3), 3);
}

void TestPlatform::iniReadsGbkFiles()
{
    const QString path = m_dir.filePath(QStringLiteral("old.ini"));
    QStringEncoder gbk("GBK");
    // Which encodings exist depends on how Qt was built; without GBK the rest of the test would
    // prove nothing.
    QVERIFY(gbk.isValid());
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(gbk.encode(QStringLiteral("[F_S_XS]\r\nGHS=北京汽配\r\n")));
    }
    QCOMPARE(IniFile(path).readString(QStringLiteral("F_S_XS"), QStringLiteral("GHS")), QStringLiteral("北京汽配"));
}

// A write that changes nothing leaves the file alone; writes under a hold replace it once, when
// the hold ends, and the file then holds them all.
void TestPlatform::iniWritesOncePerChange()
{
    const QString path = m_dir.filePath(QStringLiteral("Grid.ini"));
    const QString section = QStringLiteral("F_Test");
    IniFile ini(path);
    // The counter is shared by all IniFile objects, so the checks compare with a starting value
    // instead of expecting fixed numbers.
    int writes = IniFile::writesSoFar();
    ini.writeString(section, QStringLiteral("a"), QStringLiteral("1"));
    QCOMPARE(IniFile::writesSoFar(), writes + 1);
    ini.writeString(section, QStringLiteral("a"), QStringLiteral("1"));
    // The number 1 is stored as the text already there, so this too changes nothing; the same goes
    // for deleting a key or section that does not exist.
    ini.writeInt(section, QStringLiteral("a"), 1);
    ini.deleteKey(section, QStringLiteral("none"));
    ini.eraseSection(QStringLiteral("none"));
    QCOMPARE(IniFile::writesSoFar(), writes + 1);

    writes = IniFile::writesSoFar();
    {
        IniFile::Hold once(ini);
        for (int i = 0; i < 50; ++i)
            ini.writeInt(section, QStringLiteral("k%1").arg(i), i);
        {
            IniFile::Hold inner(ini); // a nested hold writes nothing of its own
            ini.writeString(section, QStringLiteral("a"), QStringLiteral("2"));
        }
        QCOMPARE(IniFile::writesSoFar(), writes);
        // A second object reads the file itself and finds no k0: the held values are so far only
        // in ini.
        QVERIFY(!IniFile(path).valueExists(section, QStringLiteral("k0")));
        // Writes what is held without waiting for the hold to end. The count after the block stays
        // the same, so the end of the hold does not write again when nothing is pending.
        once.save();
        QCOMPARE(IniFile::writesSoFar(), writes + 1);
    }
    QCOMPARE(IniFile::writesSoFar(), writes + 1);
    const IniFile read(path);
    QCOMPARE(read.readInt(section, QStringLiteral("k49")), 49);
    QCOMPARE(read.readString(section, QStringLiteral("a")), QStringLiteral("2"));
    {
        // k7 already holds 7, so this hold ends with nothing to write.
        IniFile::Hold unchanged(ini);
        ini.writeInt(section, QStringLiteral("k7"), 7);
    }
    QCOMPARE(IniFile::writesSoFar(), writes + 1);
}

// An empty second column means the text must be refused. The others are given in full form, with
// one-digit parts padded and missing time parts taken as zero.
void TestPlatform::dateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("full") << "2024-02-29 13:05:09" << "2024-02-29 13:05:09";
    QTest::newRow("date only") << "2024-03-01" << "2024-03-01 00:00:00";
    QTest::newRow("short parts") << "2024/3/1 8:07" << "2024-03-01 08:07:00";
    QTest::newRow("year of three digits") << "0999-12-31 23:59:59" << "0999-12-31 23:59:59";
    QTest::newRow("no such day") << "2023-02-29" << "";
    QTest::newRow("no such hour") << "2023-02-28 25:00:00" << "";
    QTest::newRow("junk") << "yesterday" << "";
}

void TestPlatform::dateText()
{
    QFETCH(QString, text);
    QFETCH(QString, normalised);
    const QDateTime dt = datetext::parse(text);
    QCOMPARE(dt.isValid() ? datetext::toText(dt) : QString(), normalised);
    // The date alone is the first ten characters of the full form; for refused texts both sides
    // are empty.
    QCOMPARE(dt.isValid() ? datetext::toText(dt.date()) : QString(), normalised.left(10));
    // Years the stored text cannot hold in four digits are written as Qt writes them.
    QCOMPARE(datetext::toText(QDate(12345, 6, 7)), QDate(12345, 6, 7).toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(datetext::toText(QDate()), QString());
    // A day's range bound takes every time of the day and nothing of the next.
    QVERIFY(QStringLiteral("2024-03-01 23:59:59") < datetext::rangeEnd(QStringLiteral("2024-03-01")));
    QVERIFY(QStringLiteral("2024-03-02 00:00:00") > datetext::rangeEnd(QStringLiteral("2024-03-01")));
}

void TestPlatform::lockIsExclusiveAndReleased()
{
    // Points the per-user runtime directory at the test's own, before the first lock is taken.
    qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
    guard::InstanceLock a, b;
    QVERIFY(a.tryAcquire(QStringLiteral("Korvel_Wx_test")));
    // Both locks live in one process, so the lock must exclude a second holder here too, not only
    // another process.
    QVERIFY(!b.tryAcquire(QStringLiteral("Korvel_Wx_test")));
    a.release();
    QVERIFY(b.tryAcquire(QStringLiteral("Korvel_Wx_test")));
    QVERIFY(QFileInfo(guard::lockFilePath(QStringLiteral("Korvel_Wx_test"))).exists());
}

// The port an installation gives every login (README): a port number in DREVOLA_GUARD_PORT, else 29.
void TestPlatform::guardPortIsSetByTheEnvironment()
{
    const QByteArray before = qgetenv("DREVOLA_GUARD_PORT");
    // Runs on leaving the function, also when a failed check returns early. A null value means the
    // variable was unset, which differs from set but empty, so the two are restored differently.
    const auto restore = qScopeGuard([&] {
        if (before.isNull())
            qunsetenv("DREVOLA_GUARD_PORT");
        else
            qputenv("DREVOLA_GUARD_PORT", before);
    });
    qunsetenv("DREVOLA_GUARD_PORT");
    QCOMPARE(guard::guardPort(), quint16(29));
    // 65535 is the highest port taken. 65536 would wrap to 0 in sixteen bits, so the range has to
    // be checked before narrowing.
    const std::pair<const char*, quint16> cases[] = {{"2929", 2929}, {"65535", 65535}, {"", 29},   {"abc", 29},
                                                     {"0", 29},       {"65536", 29},     {"-1", 29}};
    for (const auto& [text, port] : cases) {
        qputenv("DREVOLA_GUARD_PORT", text);
        QCOMPARE(guard::guardPort(), port);
    }
}

void TestPlatform::probeSeesAnAnswer()
{
    // A listener on its own thread stands for another copy of the program.
    QThread thread;
    auto* listener = new guard::UdpListener;
    // The probe blocks this thread while it waits, so the listener needs the event loop of another
    // thread to answer.
    listener->moveToThread(&thread);
    thread.start();
    bool bound = false;
    quint16 port = 0;
    for (quint16 p = 40129; p < 40200 && !bound; ++p) {
        // The blocking call binds the socket in the listener's own thread and returns when that is
        // done, so bound is settled before the loop tests it. The loop moves on past ports already
        // in use.
        QMetaObject::invokeMethod(listener, [&] { bound = listener->listen(p); }, Qt::BlockingQueuedConnection);
        port = p;
    }
    QVERIFY(bound);
    // An answer ends the wait; the long timeout only lets a slow listener thread answer.
    QVERIFY(guard::probeOtherCopy(port, 60000));
    // Deleted in its own thread, and before quit(): once the event loop has ended, the blocking
    // call would have nobody to run it.
    QMetaObject::invokeMethod(listener, [&] { delete listener; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

void TestPlatform::probeWaitsWhenNothingAnswers()
{
    // Holds a port but does not reply, so the probe has to wait out its full second; 950 ms allows
    // for a coarse timer.
    QUdpSocket silent;
    QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
    QElapsedTimer t;
    t.start();
    QVERIFY(!guard::probeOtherCopy(silent.localPort(), 1000));
    QVERIFY2(t.elapsed() >= 950, qPrintable(QString::number(t.elapsed())));
    QVERIFY(silent.hasPendingDatagrams()); // the probe did arrive
}

void TestPlatform::probeOfAFreePortDoesNotWait()
{
    quint16 port = 0;
    {
        QUdpSocket s;
        QVERIFY(s.bind(QHostAddress::LocalHost, 0));
        // The socket closes with the block, leaving a port number that was free a moment ago. The
        // probe must notice that nobody holds it instead of waiting two minutes.
        port = s.localPort();
    }
    QElapsedTimer t;
    t.start();
    // Far less than the timeout, however slow the machine.
    QVERIFY(!guard::probeOtherCopy(port, 120000));
    QVERIFY2(t.elapsed() < 60000, qPrintable(QString::number(t.elapsed())));
}

void TestPlatform::listenerHoldsItsPortAlone()
{
    quint16 port = 40400;
    auto listener = std::make_unique<guard::UdpListener>();
    while (!listener->listen(port))
        ++port;
    QVERIFY(guard::listeningHere(port));
    QVERIFY(!guard::listeningHere(quint16(port + 1)));
    // Nothing else binds the port while the listener holds it, sharing or not.
    guard::UdpListener second;
    QVERIFY(!second.listen(port));
    QUdpSocket other;
    QVERIFY(!other.bind(QHostAddress::Any, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    listener.reset();
    // Destroying the listener both frees the port and clears its entry in listeningHere, so second
    // can now take over.
    QVERIFY(!guard::listeningHere(port));
    QVERIFY(second.listen(port));
    QVERIFY(guard::listeningHere(port));
}

void TestPlatform::listenerAnswersAnyDatagram()
{
    guard::UdpListener listener;
    quint16 port = 40300;
    while (!listener.listen(port))
        ++port;
    QUdpSocket client;
    QVERIFY(client.bind(QHostAddress::LocalHost, 0));
    client.writeDatagram(QByteArray("anything at all"), QHostAddress::LocalHost, port);
    // The listener lives on this same thread and answers only while events are processed, which
    // this macro does as it waits.
    QTRY_VERIFY_WITH_TIMEOUT(client.hasPendingDatagrams(), 30000);
    // The reply is fixed and does not depend on what was sent.
    QCOMPARE(client.receiveDatagram().data(), QByteArray("text"));

    // Loopback only: a datagram to another address of this machine finds nobody.
    QCOMPARE(QHostAddress(listener.address()), QHostAddress(QHostAddress::LocalHost));
    // Tries the first IPv4 address that is not loopback and then stops; a machine without one
    // skips this part.
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.isLoopback() || a.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        QUdpSocket outside;
        QVERIFY(outside.bind(a, 0));
        outside.writeDatagram(QByteArray("text"), a, port);
        // Keeps the event loop running, so a listener reachable at that address would have had
        // time to answer.
        QTest::qWait(300);
        QVERIFY(!outside.hasPendingDatagrams());
        break;
    }
}

// Uses QCoreApplication, which gives the sockets and threads their event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
