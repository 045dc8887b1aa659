/*
 * Runs postings that are broken off part-way and checks that the books come out untouched, then
 * that the same posting goes through. The row builders put only indices into the test data, so a
 * test body must be given the same list of kinds, in the same order, as its data function. Each
 * body prepares a scenario on its own set, dumps the tables, breaks the posting by an aborting
 * trigger or a killed child, and compares the dumps before posting again. The moving-average rows
 * and the small text readers serve tests of the resulting figures.
 */
#include "support/PostingHarness.h"

#include "platform/Db.h"
#include "platform/Money.h"
#include "support/TestSupport.h"

#include <QSqlRecord>

namespace testing {

using money::Fixed4;

// The forward kind comes first, then the return. The steps are worked out here, while prepare is
// kept by value in the closure and runs only when a test asks for its scenario.
QList<PostingKind> kindAndReturn(const QString& forward, const std::function<Scenario(const QSqlDatabase&, bool)>& prepare,
                                 const std::function<QList<FailureStep>(bool)>& steps)
{
    QList<PostingKind> out;
    for (const bool ret : {false, true})
        out << PostingKind{ret ? QStringLiteral("return") : forward,
                           [prepare, ret](const QSqlDatabase& db) { return prepare(db, ret); }, steps(ret)};
    return out;
}

// One row for each step of each kind; a kind without steps adds no row.
void addFailureRows(const QList<PostingKind>& kinds)
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("step");
    for (int k = 0; k < kinds.size(); ++k)
        for (int s = 0; s < kinds[k].steps.size(); ++s)
            QTest::addRow("%s: %s", qPrintable(kinds[k].name), qPrintable(kinds[k].steps[s].name)) << k << s;
}

void addKindRows(const QList<PostingKind>& kinds)
{
    QTest::addColumn<int>("kind");
    for (int k = 0; k < kinds.size(); ++k)
        QTest::addRow("%s", qPrintable(kinds[k].name)) << k;
}

void failureAtStep(const QList<PostingKind>& kinds)
{
    QFETCH(int, kind);
    QFETCH(int, step);
    const FailureStep& at = kinds[kind].steps[step];
    OpenSet s;
    const Scenario doc = kinds[kind].prepare(s.db());
    // A refused document would never reach the failing statement.
    QCOMPARE(doc.refusal, QString());
    const QStringList before = dumpTables(s.db());
    // The step's text reads "event on table condition": "insert on StockChange when new.P_ID='P1'"
    // splits into insert, StockChange and the rest from "when". The second word is dropped because
    // the statement below supplies its own "on main.".
    const QString event = at.trigger.section(u' ', 0, 0);
    const QString table = at.trigger.section(u' ', 2, 2);
    const QString when = at.trigger.section(u' ', 3);
    db::exec(s.db(), QStringLiteral("create temp trigger fail_step after %1 on main.%2 %3 begin select raise(abort,'injected'); end")
                         .arg(event, table, when));
    bool thrown = false;
    try {
        doc.post(s.db());
    } catch (const db::DbError& e) {
        thrown = true;
        QVERIFY2(e.text().contains(QStringLiteral("injected")), qPrintable(e.text()));
    }
    // A step with fires false has a condition the posting must not meet, so that posting has to
    // succeed with the trigger in place.
    QCOMPARE(thrown, at.fires);
    db::exec(s.db(), QStringLiteral("drop trigger temp.fail_step"));
    // The abort undoes only the failing statement; equal dumps show that the posting rolled back
    // its earlier ones as well. Where nothing fired, the document is already posted and must not
    // be posted twice.
    if (at.fires) {
        QCOMPARE(dumpTables(s.db()), before);
        doc.post(s.db());
    }
    QCOMPARE(checkInvariants(s.db()), QStringList());
}

void killedMidPosting(const QList<PostingKind>& kinds)
{
    QFETCH(int, kind);
    OpenSet s;
    const Scenario doc = kinds[kind].prepare(s.db());
    const QString path = s.db().databaseName();
    const QStringList before = dumpTables(s.db());
    // The kill comes at the third movement, so a scenario needs at least three StockChange
    // inserts; with fewer the child would finish.
    QCOMPARE(postInChild(path, {QStringLiteral("StockChange"), QStringLiteral("INSERT"), 3}, doc.post, true), ChildEnd::Killed);
    QCOMPARE(dumpTables(s.db()), before);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    // The same child without the crash point posts it all: the kill came mid-way.
    QCOMPARE(postInChild(path, {}, doc.post, true), ChildEnd::Finished);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockChange where id=:v0"), {doc.number}), doc.lines);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from T_Table")), 0);
    QCOMPARE(checkInvariants(s.db()), QStringList());
}

void addMovingAverageRows()
{
    QTest::addColumn<QString>("onHand");
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("stock");
    QTest::newRow("no row, 10 at 12") << "none" << "" << "10" << "12" << "12.0000" << "10.0000";
    QTest::newRow("5 at 10 + 5 at 12") << "5" << "10" << "5" << "12" << "11.0000" << "10.0000";
    // Oversold stock weighs in by its absolute quantity: (5 × 10 + 10 × 12) / 15 = 11.3333, while
    // the stock itself is -5 + 10 = 5.
    QTest::newRow("oversold -5 at 10 + 10 at 12") << "-5" << "10" << "10" << "12" << "11.3333" << "5.0000";
    // Both quantities are zero, so there is nothing to divide by and the cost is expected to be 0.
    QTest::newRow("0 on hand + 0") << "0" << "10" << "0" << "12" << "0.0000" << "0.0000";
    QTest::newRow("3 at 10 + 3 at 10.01") << "3" << "10" << "3" << "10.01" << "10.0050" << "6.0000";
    QTest::newRow("3 at 10 + 4 at 11") << "3" << "10" << "4" << "11" << "10.5714" << "7.0000";
    // Ties go to the even neighbour: in the quotient (0.00025) and in |q| × c (0.00005).
    QTest::newRow("tie in the quotient") << "1" << "0.0003" << "1" << "0.0002" << "0.0002" << "2.0000";
    QTest::newRow("tie in the held value") << "0.5" << "0.0001" << "0.5" << "0" << "0.0000" << "1.0000";
    // (0.0001 + 0.0002) / 2 = 0.00015, whose even neighbour is 0.0002.
    QTest::newRow("tie rounding up to even") << "1" << "0.0001" << "1" << "0.0002" << "0.0002" << "2.0000";
}

// Only the first row is read. Doubles are written with four decimals, so that expected texts don't
// depend on how a double prints.
QString row(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QSqlQuery q = db::exec(db, sql, args);
    if (!q.next())
        return QStringLiteral("none");
    QStringList cells;
    for (int i = 0; i < q.record().count(); ++i) {
        const QVariant v = q.value(i);
        cells << (v.typeId() == QMetaType::Double ? Fixed4::fromVariant(v).toString(4) : v.toString());
    }
    return cells.join(u'|');
}

int count(const QSqlDatabase& db, const QString& sql, const QVariantList& args) { return db::scalar(db, sql, args).toInt(); }

QString stockOf(const QSqlDatabase& db, const QString& part, const QString& warehouse)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select Part_SL,Part_CB from Stock where P_ID=:v0 and W_Name=:v1"), {part, warehouse});
    if (!q.next())
        return QStringLiteral("none");
    return Fixed4::fromVariant(q.value(0)).toString(4) + u'@' + Fixed4::fromVariant(q.value(1)).toString(4);
}

} // namespace testing
