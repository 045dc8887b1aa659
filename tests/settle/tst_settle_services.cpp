// The allocation on its own, and the supplier payment and the customer receipt posted on a real
// account set: the same rules, run for both kinds.
#include "platform/Db.h"
#include "settle/Kinds.h"
#include "support/Books.h"
#include "support/TestSupport.h"
#include "purchasing/payment/SupplierAccounts.h"
#include "sales/receipt/CustomerAccounts.h"
#include "tools/SampleSet.h"

#include <QSqlRecord>
#include <QtTest>

using money::Money;
using settle::Allocation;
using settle::OpenDocument;
using namespace settletest;

namespace {

// Amounts enter the tests as decimal text, so a figure such as 60.3333 is never written as a
// double literal.
Money dec(const QString& text) { return Money::fromString(text); }

// The texts go through fromLatin1, so arguments must stay within Latin-1. What a document owes is
// due less settled, discount and prepayment. The defaults give a document of kind 1 with no
// prepayment deducted.
OpenDocument document(const char* id, const char* dateTime, const char* due, const char* settled, const char* discount,
                      const char* prepayment = "0", int kind = 1)
{
    OpenDocument d;
    d.id = QString::fromLatin1(id);
    d.dateTime = QString::fromLatin1(dateTime);
    d.due = dec(QString::fromLatin1(due));
    d.settled = dec(QString::fromLatin1(settled));
    d.discount = dec(QString::fromLatin1(discount));
    d.prepayment = dec(QString::fromLatin1(prepayment));
    d.kind = kind;
    return d;
}

// Three documents of each kind: B is the oldest; A and C share a time stamp and go by number.
// The supplier's C was paid 20; the customer's C received 10 and had 10 of prepayment deducted,
// and its B is a repair order. Both owe the same.
QList<OpenDocument> threeDocuments(int kind)
{
    // Kind 0 is the supplier, 1 the customer. The list is handed over as A, C, B on purpose, so
    // that load has to put B first. C owes 60.3333 - 20 - 9.5 = 30.8333.
    if (kind == 0)
        return {document("A", "2026-01-05 09:00:00", "100", "0", "0"), document("C", "2026-01-05 09:00:00", "60.3333", "20", "9.5"),
                document("B", "2026-01-03 10:00:00", "80", "30", "0")};
    // Here C owes 60.3333 - 10 - 9.5 - 10 = 30.8333, the same as the supplier's, which lets one
    // table of expected allocations serve both kinds.
    return {document("A", "2026-01-05 09:00:00", "100", "0", "0"),
            document("C", "2026-01-05 09:00:00", "60.3333", "10", "9.5", "10"),
            document("B", "2026-01-03 10:00:00", "80", "30", "0", "0", 4)};
}

// "B cash/discount" per ticked row in list order ("A -" when unticked), then what is left,
// the count and the total.
QString describe(const Allocation& a)
{
    // The whole state becomes one string, so a single comparison covers shares, remainders and
    // counts. A ticked row that received nothing prints "0.0000/0.0000" and an unticked one prints
    // " -", which keeps the two cases apart.
    QStringList parts;
    for (const settle::AllocationRow& r : a.rows())
        parts << (r.ticked ? QStringLiteral("%1 %2/%3").arg(r.doc.id, r.cashGiven().toString(4), r.discountGiven().toString(4))
                           : r.doc.id + QStringLiteral(" -"));
    parts << QStringLiteral("left %1/%2").arg(a.cashLeft().toString(4), a.discountLeft().toString(4));
    // tickedTotal adds up what the ticked documents owe, not what they were given: with A and C
    // ticked it is 130.8333 even if the cash is 110. It is printed with two decimals, so that
    // reads 130.83.
    parts << QStringLiteral("n%1 %2").arg(a.tickedCount()).arg(a.tickedTotal().toString(2));
    return parts.join(QStringLiteral(", "));
}

// Steps: "cash 120", "disc 10", "tick A", "untick A", "all", "none", "realloc".
void run(Allocation& a, const QString& script)
{
    // Steps are separated by semicolons and trimmed; within a step a single blank divides the word
    // from its argument. "cash", "disc", "tick" and "untick" read w.at(1), so they must have one.
    // The function returns void because QFAIL expands to a plain return, which leaves this
    // function and not the test that called it.
    for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
        const QStringList w = step.trimmed().split(u' ');
        const QString op = w.at(0);
        if (op == QStringLiteral("cash"))
            a.setCash(dec(w.at(1)));
        else if (op == QStringLiteral("disc"))
            a.setDiscount(dec(w.at(1)));
        else if (op == QStringLiteral("tick") || op == QStringLiteral("untick"))
            a.tick(a.indexOf(w.at(1)), op == QStringLiteral("tick"));
        else if (op == QStringLiteral("all") || op == QStringLiteral("none"))
            a.tickAll(op == QStringLiteral("all"));
        else if (op == QStringLiteral("realloc"))
            a.reallocate();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// The clock is fixed on 14 February while docOf dates its documents the 13th. Keeping the two days
// apart shows which one a value comes from: the document number and the log line follow the clock,
// and the document's Date_Time joins its own date with the clock's time, giving 2026-02-13
// 09:30:15.
ledger::Context contextFor(const QSqlDatabase& db, QTime time = QTime(9, 30, 15))
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [time] { return QDateTime(QDate(2026, 2, 14), time); };
    return ctx;
}

// The ticked list takes real document numbers, not letters; post translates letters through the
// kind. The other fields are filled so that the document passes the checks, and the refusal tests
// then spoil one of them at a time.
settle::Document docOf(const Kind& k, const QStringList& ticked, const QString& amount, const QString& discount)
{
    settle::Document d;
    d.counterpartId = k.counterpart;
    d.date = QDate(2026, 2, 13);
    d.amount = dec(amount);
    d.discount = dec(discount);
    d.settlement = QStringLiteral("现金");
    d.handler = QStringLiteral("张三");
    d.remark = QStringLiteral("二月货款");
    d.ticked = ticked;
    return d;
}

// Shorthand for the common case: letters such as "AB" become the kind's document numbers, and the
// rest comes from docOf and contextFor. Tests that post more than once can pass another time so
// that the documents do not meet on the same second.
settle::Posted post(const Kind& k, const QSqlDatabase& db, const QString& letters, const QString& amount, const QString& discount,
                    QTime time = QTime(9, 30, 15))
{
    return settle::post(contextFor(db, time), k.side, docOf(k, k.ids(letters), amount, discount));
}

// Renders a result set as one string per row with cells joined by '|'. Values that come back as
// double are printed with four decimals, while integers and text keep their own form, which is why
// expected rows mix 150.0000 with a plain 3. A null and an empty string both come out as an empty
// cell.
QStringList rows(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    QSqlQuery q = db::exec(db, sql, args);
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            cells << (v.typeId() == QMetaType::Double ? Money::fromVariant(v).toString(4) : v.toString());
        }
        out << cells.join(u'|');
    }
    return out;
}

// Takes the counterpart's id as an argument rather than using the kind's own, so that tests can
// also watch the other counterpart, whose balance must not move.
Money balanceOf(const Kind& k, const QSqlDatabase& db, const QString& id)
{
    return Money::fromVariant(db::scalar(db, k.balanceSql, {id}));
}

// Balance minus the outstanding amounts of every document of the counterpart.
Money drift(const Kind& k, const QSqlDatabase& db)
{
    // Table and column names cannot be bound in SQL, so they go in as text, and only the
    // counterpart is a bound value. SQLite's total() gives 0.0 where sum() would give null for no
    // rows. A remainder left on a payment counts as a negative outstanding amount, so posting
    // moves both terms by the same sum and the difference stays put.
    return balanceOf(k, db, k.counterpart)
           - Money::fromVariant(
               db::scalar(db, QStringLiteral("select total(%1) from %2 where %3=:v0").arg(k.outstanding, k.docTable, k.idColumn),
                          {k.counterpart}));
}

// The journal rows of a posted document: "B cash/discount" by letter, "N" the document itself.
QStringList journalOf(const Kind& k, const QSqlDatabase& db, const QString& number)
{
    // Both amounts are joined in SQL into one text cell and then parsed again, so they are
    // formatted by Money and not by the way SQLite prints a number. Neither amount may be null,
    // because || would make the whole cell null. Ordering by rowid gives the rows in the order
    // they were inserted.
    QStringList out;
    for (const QString& r : rows(db, QStringLiteral("select FkTo_ID,Fk_je||'/'||Yh_je from %1 where Fk_ID=:v0 order by rowid")
                                         .arg(k.journalTable),
                                 {number})) {
        const QStringList c = r.split(u'|');
        const QStringList m = c.at(1).split(u'/');
        // The remainder row points at the paying document itself, so its number is replaced by N
        // before the ids are turned into letters. A remainder of 29.1667 thus reads "N
        // 29.1667/0.0000".
        out << k.letter(QString(c.at(0)).replace(number, QStringLiteral("N"))) + u' ' + dec(m.at(0)).toString(4) + u'/'
                   + dec(m.at(1)).toString(4);
    }
    return out;
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row.
// The tests that need a database open and seed a set inside the test body, so a row does not see
// what another row posted and the slots do not depend on their order.
class TestSettleServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allocation_data();
    void allocation();
    void allocationJournal_data() { kinds(); }
    void allocationJournal();
    void openDocumentsAndPreparingWritesNothing_data();
    void openDocumentsAndPreparingWritesNothing();
    void postsTheDocument_data();
    void postsTheDocument();
    void postCases_data();
    void postCases();
    void refusals_data();
    void refusals();
    void settledMeanwhileIsRefused_data() { kinds(); }
    void settledMeanwhileIsRefused();
    void tickedNumbersIgnoreCase_data() { kinds(); }
    void tickedNumbersIgnoreCase();
    void numbersStayUnique_data() { kinds(); }
    void numbersStayUnique();
    void failureAtEachStepLeavesNothing_data();
    void failureAtEachStepLeavesNothing();
    void killedProcessLeavesNothing_data();
    void killedProcessLeavesNothing();
    void invariantsAfterASequence_data();
    void invariantsAfterASequence();
    void supplierAccountsLists();
    void customerAccountsLists();
    void customerAccountsFilters();
    void customerHistoryAndPrints();
    void sampleMakerSettlesInPart_data();
    void sampleMakerSettlesInPart();

private:
    // Supplies the plain two-row table for tests that need nothing but the kind. It sits outside
    // the slots so that Qt Test does not run it as a test. row fills the "kind" column itself,
    // which is why rows in the other tables start streaming at the second column.
    static void kinds()
    {
        QTest::addColumn<int>("kind");
        row(0, "");
        row(1, "");
    }
};

void TestSettleServices::allocation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    // List order: B (owes 50), A (100), C (30.8333).
    for (int k : {0, 1}) {
        // Discount is used up before cash. B owes 50 and takes all 10 of discount, then 40 of
        // cash; that leaves 80, which goes to A although A owes 100. The total is 150 because both
        // documents count in full.
        row(k, "discount first, then cash") << "cash 120; disc 10; tick B; tick A"
                                            << "B 40.0000/10.0000, A 80.0000/0.0000, C -, left 0.0000/0.0000, n2 150.00";
        row(k, "discount 10 and cash 100 on one owing 50") << "cash 100; disc 10; tick B"
                                                           << "B 40.0000/10.0000, A -, C -, left 60.0000/0.0000, n1 50.00";
        row(k, "discount carried to the next document") << "disc 70; tick B; tick A"
                                                        << "B 0.0000/50.0000, A 0.0000/20.0000, C -, left 0.0000/0.0000, n2 150.00";
        row(k, "cash carried over, 60 then 40") << "cash 100; tick B; tick A"
                                                << "B 50.0000/0.0000, A 50.0000/0.0000, C -, left 0.0000/0.0000, n2 150.00";
        // 200 - 180.8333 = 19.1667. The remainder must keep its four decimals, since posting
        // stores it as a prepayment; a remainder rounded to two would no longer add up with the
        // amounts given.
        row(k, "remainder kept with four decimals") << "cash 200; all"
                                                    << "B 50.0000/0.0000, A 100.0000/0.0000, C 30.8333/0.0000, left 19.1667/0.0000, n3 180.83";
        row(k, "discount beyond every document") << "disc 200; all"
                                                 << "B 0.0000/50.0000, A 0.0000/100.0000, C 0.0000/30.8333, left 0.0000/19.1667, n3 180.83";
        row(k, "ticked before the amount") << "tick A; tick C; cash 110"
                                           << "B -, A 100.0000/0.0000, C 10.0000/0.0000, left 0.0000/0.0000, n2 130.83";
        // setCash redistributes the cash alone. B keeps the 20 of discount it got when it was
        // ticked, so 30 of the 100 closes it and the other 70 goes to A.
        row(k, "a new amount keeps the discount where it is") << "disc 20; tick B; tick A; cash 100"
                                                              << "B 30.0000/20.0000, A 70.0000/0.0000, C -, left 0.0000/0.0000, n2 150.00";
        // setDiscount is the mirror case. B is already closed by 50 of cash and has no room, so
        // the whole 30 lands on A beside its 10. Starting over would have put the discount on B
        // first, so this row tells the two behaviours apart.
        row(k, "a new discount keeps the cash where it is") << "cash 60; tick B; tick A; disc 30"
                                                            << "B 50.0000/0.0000, A 10.0000/30.0000, C -, left 0.0000/0.0000, n2 150.00";
        // Unticking hands back B's own 45 of cash and 5 of discount and touches nothing else. A
        // stays at 75 although it owes 100 and there is money left; the next row shows that it
        // takes an explicit reallocate to spread the returned sums.
        row(k, "untick returns exactly what it got") << "cash 120; disc 5; tick B; tick A; untick B"
                                                     << "B -, A 75.0000/0.0000, C -, left 45.0000/5.0000, n1 100.00";
        row(k, "untick then realloc") << "cash 120; disc 5; tick B; tick A; untick B; realloc"
                                      << "B -, A 95.0000/5.0000, C -, left 25.0000/0.0000, n1 100.00";
        // A document can be ticked and receive nothing. It still counts in the number and in the
        // total, so here the total of 150 exceeds the 50 of cash.
        row(k, "a ticked document that gets nothing") << "cash 50; tick B; tick A"
                                                      << "B 50.0000/0.0000, A 0.0000/0.0000, C -, left 0.0000/0.0000, n2 150.00";
        row(k, "select all and clear round trip") << "cash 60; disc 5; all; none"
                                                  << "B -, A -, C -, left 60.0000/5.0000, n0 0.00";
        row(k, "clear all after single ticks") << "tick C; cash 40; tick A; none"
                                               << "B -, A -, C -, left 40.0000/0.0000, n0 0.00";
        // Single ticks serve documents in the order of ticking: C takes 30.8333 and B the 29.1667
        // that remains. reallocate starts again in list order, so B is filled first with 50 and C
        // gets 10.
        row(k, "ticked out of order, realloc in list order") << "cash 60; tick C; tick B; realloc"
                                                             << "B 50.0000/0.0000, A -, C 10.0000/0.0000, left 0.0000/0.0000, n2 80.83";
        // The second tick must be ignored. If it allocated again, B would take another share or
        // the 10 left over would change.
        row(k, "ticking twice allocates once") << "cash 60; tick B; tick B"
                                               << "B 50.0000/0.0000, A -, C -, left 10.0000/0.0000, n1 50.00";
        // A negative amount can be entered while a document is being prepared. It stays visible as
        // the remainder and is not spread as negative shares; the check before posting is what
        // refuses it.
        row(k, "a negative amount allocates nothing") << "cash -10; tick B"
                                                      << "B 0.0000/0.0000, A -, C -, left -10.0000/0.0000, n1 50.00";
    }
}

void TestSettleServices::allocation()
{
    QFETCH(int, kind);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    Allocation a;
    // The rows have to be loaded before the script runs, because its tick steps look documents up
    // by id.
    a.load(threeDocuments(kind));
    run(a, script);
    QCOMPARE(describe(a), expected);
}

void TestSettleServices::allocationJournal()
{
    QFETCH(int, kind);
    Allocation a;
    a.load(threeDocuments(kind));
    // B takes 10 of discount and 40 of cash, and A the last 20 of cash. Nothing is left over, so
    // the journal has no remainder line at this point.
    run(a, QStringLiteral("cash 60; disc 10; tick B; tick A; tick C"));
    QStringList lines;
    for (const settle::JournalLine& l : a.journal())
        lines << QStringLiteral("%1 %2/%3").arg(l.documentId.isEmpty() ? QStringLiteral("rest") : l.documentId,
                                                l.cash.toString(2), l.discount.toString(2));
    // C was ticked but received nothing: no line for it.
    QCOMPARE(lines, QStringList({QStringLiteral("B 40.00/10.00"), QStringLiteral("A 20.00/0.00")}));
    // Unticking A frees its 20, which does not move on to C although C is still ticked. The
    // journal again has two lines: B's, and a closing one with an empty document id that carries
    // the 20 left over.
    a.tick(a.indexOf(QStringLiteral("A")), false);
    QCOMPARE(a.journal().size(), 2);
    QCOMPARE(a.journal().last().documentId, QString());
    QCOMPARE(a.journal().last().cash, dec("20"));
    // Loading starts afresh.
    a.load(threeDocuments(kind));
    QCOMPARE(describe(a), QStringLiteral("B -, A -, C -, left 0.0000/0.0000, n0 0.00"));
}

void TestSettleServices::openDocumentsAndPreparingWritesNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("kinds");      // the kinds of B, A and C
    QTest::addColumn<QString>("prepayment"); // the totals' prepayment deducted
    QTest::addColumn<QString>("balance");    // the balance the dialog shows
    QTest::addColumn<QString>("linkman");
    // The supplier's balance takes the prepayment off; the customer's carries it.
    row(0, "") << "111" << "0.0000" << "210.8333" << "王经理";
    row(1, "") << "411" << "10.0000" << "220.8333" << "刘师傅";
}

void TestSettleServices::openDocumentsAndPreparingWritesNothing()
{
    QFETCH(int, kind);
    QFETCH(QString, kinds);
    QFETCH(QString, prepayment);
    QFETCH(QString, balance);
    QFETCH(QString, linkman);
    // The function needs its namespace here because the fetched variable of the same name hides
    // it. The same holds in the other tests that fetch the kind.
    const Kind& k = settletest::kind(kind);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    k.seed(db);
    // This dump is compared with a second one after the dialog's steps have been played through.
    // It is taken after seeding, so the seed itself does not count as a change.
    const QStringList before = testing::dumpTables(db);
    QStringList ids;
    const QList<OpenDocument> open = settle::openDocuments(db, k.side, k.counterpart);
    for (const OpenDocument& d : open)
        ids << QStringLiteral("%1 %2 %3").arg(k.letter(d.id)).arg(d.kind).arg(settle::outstanding(d).toString(4));
    // Documents paid in full, returns and the opening are never offered.
    QCOMPARE(ids, QStringList({QStringLiteral("B %1 50.0000").arg(kinds.at(0)), QStringLiteral("A %1 100.0000").arg(kinds.at(1)),
                               QStringLiteral("C %1 30.8333").arg(kinds.at(2))}));
    // Both kinds have the same due total, 290.3333. The side's own balance formula decides what
    // happens to the prepayment, and the 10 deducted on the customer's C is the whole gap between
    // the expected 210.8333 and 220.8333.
    const settle::Totals t = settle::counterpartTotals(db, k.side, k.counterpart);
    QCOMPARE(t.due.toString(4), QStringLiteral("290.3333"));
    QCOMPARE(t.prepayment.toString(4), prepayment);
    QCOMPARE(k.side.balance(t).toString(4), balance);
    QCOMPARE(settle::findCounterpart(db, k.side, k.counterpart)->linkman, linkman);
    QVERIFY(!settle::findCounterpart(db, k.side, k.unknown));
    // A document prepared and then cancelled writes nothing: the work columns stay untouched.
    Allocation a;
    a.load(open);
    // The script names the row by its real document number because these rows come from the
    // database, where the letters mean nothing. It touches cash, discount, ticks and reallocation,
    // the steps a user could make before cancelling.
    run(a, QStringLiteral("cash 150; disc 10; all; untick %1; realloc").arg(k.a));
    QCOMPARE(testing::dumpTables(db), before);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestSettleServices::postsTheDocument_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("headerSql");
    QTest::addColumn<QString>("header"); // with %1 for the allocation list
    QTest::addColumn<QString>("journalSql");
    QTest::addColumn<QString>("journalTail"); // after FkTo_ID, Date_Time and the amounts
    QTest::addColumn<QString>("documentsSql");
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("log");
    // The header keeps two pairs of amounts. SF_je and YH_je hold what was left after the
    // allocation, 29.1667 and 0, while SF and YH hold the 150 and 60 that were entered. The
    // receipt that was not ticked keeps its FK_ZT of 0, and the three settled ones carry 1.
    row(0, "")
        << "select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,Personnel_Name,bz,dj_zt,Settlement,SF,Sm,"
           "YH,U_Name,YFK_JE from PJ_RK where id=:v0"
        << "FK20260214093015|2026-02-13 09:30:15|G1|甲配件行|||0.0000|29.1667|0.0000|张三|二月货款|3|现金|150.0000|"
           "付款:[现金]付款给[甲配件行]150.00元.分配给：%1|60.0000|admin|0.0000"
        << "select FkTo_ID,Date_Time,Fk_je,Yh_je,zt,Settlement,Provide_id,Provide_Name,Personnel_Name from GhsFk where Fk_ID=:v0 "
           "order by rowid"
        << "|3|现金|G1|甲配件行|张三"
        << "select id,SF_je,YH_je,FK_ZT from PJ_RK where dj_zt=1 and Provide_id='G1' order by id"
        << QStringList{"RK2026010201-0001|20.0000|0.0000|0", "B|30.0000|50.0000|1", "A|90.0000|10.0000|1", "C|50.8333|9.5000|1"}
        << "0.8333" << "操作员:admin;采购付款付款金额:150.00优惠金额:60.00";
    // The pairs are SS_je and YH_je for the remainder, SS and YH for what was entered. B comes
    // first here because its number starts with WX, which sorts before XS. C ends at 40.8333
    // settled: the 10 it had plus 30.8333 from this receipt; the deducted 10 stays out of that
    // column.
    row(1, "")
        << "select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,Dj_zt,Settlement,SS,sm,YH,U_Name,"
           "YFK_JE from PJ_CK where id=:v0"
        << "SK20260214093015|2026-02-13 09:30:15|K1|东风修理厂|||0.0000|29.1667|0.0000|张三|二月货款|3|现金|150.0000|"
           "收款:[现金]收款于[东风修理厂]150.00元.分配给：%1|60.0000|admin|0.0000"
        << "select FkTo_ID,Date_Time,Fk_je,Yh_je,zt,Settlement,C_id,C_Name,Personnel_Name from KhFk where Fk_ID=:v0 order by rowid"
        << "|3|现金|K1|东风修理厂|张三"
        << "select id,SS_je,YH_je,fk_zt from PJ_CK where Dj_zt in (1,4) and C_id='K1' order by id"
        << QStringList{"B|30.0000|50.0000|1", "XS2026010201-0001|20.0000|0.0000|0", "A|90.0000|10.0000|1", "C|40.8333|9.5000|1"}
        << "10.8333" << "操作员:admin;销售收款收款金额:150.00优惠金额:60.00";
}

void TestSettleServices::postsTheDocument()
{
    QFETCH(int, kind);
    QFETCH(QString, headerSql);
    QFETCH(QString, header);
    QFETCH(QString, journalSql);
    QFETCH(QString, journalTail);
    QFETCH(QString, documentsSql);
    QFETCH(QStringList, documents);
    QFETCH(QString, balance);
    QFETCH(QString, log);
    const Kind& k = settletest::kind(kind);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    k.seed(db);
    // 150 and 60 over the three: B 50 by discount, A 10 discount + 90 cash, C 30.8333 cash,
    // 29.1667 cash left over as prepayment.
    const settle::Posted p = post(k, db, QStringLiteral("ABC"), QStringLiteral("150"), QStringLiteral("60"));
    QCOMPARE(p.number, k.prefix + QStringLiteral("20260214093015"));
    QCOMPARE(p.dateTime, QStringLiteral("2026-02-13 09:30:15"));
    // The letters are ticked as ABC, yet the list in the header reads B;A;C; because it follows
    // the allocation's order and not the order of the ticked numbers.
    QCOMPARE(rows(db, headerSql, {p.number}), QStringList({header.arg(k.b + u';' + k.a + u';' + k.c + u';')}));
    const QString at = QStringLiteral("|2026-02-13 09:30:15|");
    // One row per document that received something, in list order, then the remainder booked on
    // the payment's own number. Their sums must give back what was entered: 90 + 30.8333 + 29.1667
    // = 150 of cash and 50 + 10 = 60 of discount.
    QCOMPARE(rows(db, journalSql, {p.number}),
             QStringList({k.b + at + QStringLiteral("0.0000|50.0000") + journalTail,
                          k.a + at + QStringLiteral("90.0000|10.0000") + journalTail,
                          k.c + at + QStringLiteral("30.8333|0.0000") + journalTail,
                          p.number + at + QStringLiteral("29.1667|0.0000") + journalTail}));
    QStringList settled;
    for (const QString& r : rows(db, documentsSql))
        settled << k.letter(r);
    QCOMPARE(settled, documents);
    // The balance drops by the full 210 of cash and discount, remainder included: 210.8333 becomes
    // 0.8333 for the supplier and 220.8333 becomes 10.8333 for the customer.
    QCOMPARE(balanceOf(k, db, k.counterpart).toString(4), balance);
    QCOMPARE(balanceOf(k, db, k.other).toString(4), QStringLiteral("70.0000"));
    // The query has no filter, so it also proves that posting writes exactly one log line. Its
    // stamp is the clock's 14 February, not the document's date.
    QCOMPARE(rows(db, QStringLiteral("select Date_Time,U_Name,Content from UseLog")),
             QStringList({QStringLiteral("2026-02-14 09:30:15|admin|") + log}));
    QVERIFY(settle::openDocuments(db, k.side, k.counterpart).isEmpty());
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestSettleServices::postCases_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("ticked"); // by letter
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QStringList>("journal"); // FkTo_ID by letter (N: the document) cash/discount
    QTest::addColumn<QString>("header");      // the header's settled/discount and the allocation list
    QTest::addColumn<QString>("balance");
    // Whatever is ticked, the balance falls by amount plus discount from 210.8333 for the supplier
    // and 220.8333 for the customer. Ticks only decide where the money is booked. Here 90 and 10
    // close A exactly, so there is no N row and the header keeps 0/0.
    row(0, "money exactly covers") << "A" << "90" << "10" << QStringList{"A 90.0000/10.0000"} << "0.0000/0.0000 A;" << "110.8333";
    // With nothing ticked the whole 50 is remainder: one journal row on the document itself and 50
    // in the header. The expected header text ends in a blank because the allocation list after it
    // is empty.
    row(0, "no receipt ticked") << "" << "50" << "0" << QStringList{"N 50.0000/0.0000"} << "50.0000/0.0000 " << "160.8333";
    // B absorbs all 50. A gets no journal row, but as a ticked document it still appears in the
    // header's list, so the list may name more documents than the journal does.
    row(0, "ticked receipt that gets nothing") << "AB" << "50" << "0" << QStringList{"B 50.0000/0.0000"} << "0.0000/0.0000 B;A;"
                                               << "160.8333";
    // Discount can be left over just like cash: 40 - 30.8333 = 9.1667 is kept in the header's
    // discount column and in an N row with no cash.
    row(0, "discount only, remainder of discount") << "C" << "0" << "40" << QStringList{"C 0.0000/30.8333", "N 0.0000/9.1667"}
                                                   << "0.0000/9.1667 C;" << "170.8333";
    row(1, "money exactly covers") << "A" << "90" << "10" << QStringList{"A 90.0000/10.0000"} << "0.0000/0.0000 A;" << "120.8333";
    row(1, "no document ticked") << "" << "50" << "5" << QStringList{"N 50.0000/5.0000"} << "50.0000/5.0000 " << "165.8333";
    row(1, "cash over two, nothing left") << "BA" << "100" << "0" << QStringList{"B 50.0000/0.0000", "A 50.0000/0.0000"}
                                          << "0.0000/0.0000 B;A;" << "120.8333";
    row(1, "ticked document that gets nothing") << "AB" << "50" << "0" << QStringList{"B 50.0000/0.0000"} << "0.0000/0.0000 B;A;"
                                                << "170.8333";
    row(1, "discount 10 cash 100 on one owing 50") << "B" << "100" << "10" << QStringList{"B 40.0000/10.0000", "N 60.0000/0.0000"}
                                                   << "60.0000/0.0000 B;" << "110.8333";
    row(1, "discount only, remainder of discount") << "C" << "0" << "40" << QStringList{"C 0.0000/30.8333", "N 0.0000/9.1667"}
                                                   << "0.0000/9.1667 C;" << "180.8333";
}

void TestSettleServices::postCases()
{
    QFETCH(int, kind);
    QFETCH(QString, ticked);
    QFETCH(QString, amount);
    QFETCH(QString, discount);
    QFETCH(QStringList, journal);
    QFETCH(QString, header);
    QFETCH(QString, balance);
    const Kind& k = settletest::kind(kind);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    k.seed(db);
    const settle::Posted p = post(k, db, ticked, amount, discount);
    QCOMPARE(journalOf(k, db, p.number), journal);
    // The column for settled cash has a different name on each side, so it is chosen by kind; the
    // discount and text columns have the same name in both tables.
    QSqlQuery q = db::exec(db, QStringLiteral("select %1,YH_je,Sm from %2 where id=:v0").arg(kind == 0 ? "SF_je" : "SS_je", k.docTable),
                           {p.number});
    QVERIFY(q.next());
    // The text before the marker repeats method, name and amount, which are tested elsewhere; the
    // part after it is the allocation list, whose numbers are turned into letters.
    QCOMPARE(Money::fromVariant(q.value(0)).toString(4) + u'/' + Money::fromVariant(q.value(1)).toString(4) + u' '
                 + k.letter(q.value(2).toString().section(QStringLiteral("分配给："), 1)),
             header);
    // An unfinished query keeps its SQLite statement open, so it is ended before the set is read
    // again through other queries.
    q.finish();
    QCOMPARE(balanceOf(k, db, k.counterpart).toString(4), balance);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestSettleServices::refusals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field"); // the Document member changed
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("message");
    // The enum values are turned into int because the problem column is an int column; the test
    // casts the field it gets back in the same way.
    const int C = int(settle::Field::Counterpart), M = int(settle::Field::Settlement), H = int(settle::Field::Handler),
              A = int(settle::Field::Amount), D = int(settle::Field::Discount);
    // Both arrays are indexed by kind, 0 for the supplier and 1 for the customer. Only these two
    // messages differ between the sides; the others are shared.
    const char* party[] = {"请选择供货商！", "请选择客户！"};
    const char* negative[] = {"付款金额不能小于0！", "收款金额不能小于0！"};
    for (int k : {0, 1}) {
        row(k, "no counterpart") << "counterpart" << "" << C << party[k];
        // A number that matches no counterpart is reported exactly like an empty one.
        row(k, "unknown counterpart") << "counterpart" << settletest::kind(k).unknown << C << party[k];
        // The value is one blank, not an empty string: a payment method made of blanks counts as
        // none.
        row(k, "no payment method") << "settlement" << " " << M << "请选择付款方式！";
        row(k, "no handler") << "handler" << "" << H << "请选择经办人！";
        row(k, "negative amount") << "amount" << "-0.01" << A << negative[k];
        row(k, "negative discount") << "discount" << "-5" << D << "优惠金额不能小于0！";
        // Amount and discount may each be zero, as the discount-only and cash-only postings show,
        // but not both. The problem is reported on the amount field.
        row(k, "both zero") << "zero" << "" << A << "付款金额与优惠金额不能同时为零！";
    }
}

void TestSettleServices::refusals()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, problem);
    QFETCH(QString, message);
    const Kind& k = settletest::kind(kind);
    testing::OpenSet s;
    k.seed(s.db());
    // Starts from a document that would pass and changes one member, so the problem found can only
    // come from that member. The last branch stands for "zero" and clears both amounts.
    settle::Document d = docOf(k, {k.a}, QStringLiteral("10"), QStringLiteral("1"));
    if (field == QStringLiteral("counterpart"))
        d.counterpartId = value;
    else if (field == QStringLiteral("settlement"))
        d.settlement = value;
    else if (field == QStringLiteral("handler"))
        d.handler = value;
    else if (field == QStringLiteral("amount"))
        d.amount = dec(value);
    else if (field == QStringLiteral("discount"))
        d.discount = dec(value);
    else
        d.amount = d.discount = Money();
    // check and post are run on the same document and must give the same message, so a caller that
    // posts without checking first is stopped for the same reason. The dump afterwards shows that
    // the refusal came without any trace in the tables.
    const settle::Problem p = settle::check(s.db(), k.side, d);
    QCOMPARE(int(p.field), problem);
    QCOMPARE(p.message, message);
    const QStringList before = testing::dumpTables(s.db());
    try {
        settle::post(contextFor(s.db()), k.side, d);
        QFAIL("posted");
    } catch (const settle::Refused& e) {
        QCOMPARE(QString::fromStdString(e.what()), message);
    }
    QCOMPARE(testing::dumpTables(s.db()), before);
}

void TestSettleServices::settledMeanwhileIsRefused()
{
    QFETCH(int, kind);
    const Kind& k = settletest::kind(kind);
    testing::OpenSet s;
    k.seed(s.db());
    // The first posting closes B with its full 50. The second one still ticks B, as a list read
    // before that would. A is open and could have taken the money, but the document is refused as
    // a whole and A gets nothing.
    post(k, s.db(), QStringLiteral("B"), QStringLiteral("50"), QStringLiteral("0"));
    const QStringList before = testing::dumpTables(s.db());
    QVERIFY_THROWS_EXCEPTION(settle::Refused,
                             post(k, s.db(), QStringLiteral("BA"), QStringLiteral("60"), QStringLiteral("0"), QTime(9, 40)));
    QCOMPARE(testing::dumpTables(s.db()), before);
}

// A ticked number finds its document whatever the case of its letters, as the books compare them.
void TestSettleServices::tickedNumbersIgnoreCase()
{
    QFETCH(int, kind);
    const Kind& k = settletest::kind(kind);
    const QString id = k.ids(QStringLiteral("B"))[0];
    QStringList given;
    // Each spelling gets a fresh set, because the first posting settles B and a second one on the
    // same set would be refused.
    for (const QString& ticked : {id, id.toLower()}) {
        testing::OpenSet s;
        k.seed(s.db());
        const settle::Posted p = settle::post(contextFor(s.db()), k.side, docOf(k, {ticked}, QStringLiteral("50"), QStringLiteral("0")));
        QCOMPARE(p.allocation.tickedCount(), 1);
        // The lower-case pass looks the row up by the original number, so this line also needs
        // indexOf to find the document.
        given << p.allocation.rows().at(p.allocation.indexOf(id)).cashGiven().toString(4);
    }
    // These two checks keep the comparison between them meaningful. Without letters in the number
    // both spellings would be the same, and if neither had found its document, both would show
    // 0.0000 and still be equal.
    QVERIFY(id != id.toLower());
    QCOMPARE(given.at(1), given.at(0));
    QVERIFY(given.at(0) != QStringLiteral("0.0000"));
}

void TestSettleServices::numbersStayUnique()
{
    QFETCH(int, kind);
    const Kind& k = settletest::kind(kind);
    testing::OpenSet s;
    k.seed(s.db());
    // The opening already carries the number of 2025-12-31 08:00:00; two documents in one second.
    ledger::Context ctx = contextFor(s.db());
    // The clock stands still at 08:00:00, whose number the opening has. The first posting moves on
    // to 080001 and the second, finding that taken too, to 080002. The number comes from the
    // clock's day even though the document is dated February 2026.
    ctx.clock = [] { return QDateTime(QDate(2025, 12, 31), QTime(8, 0)); };
    QCOMPARE(settle::post(ctx, k.side, docOf(k, {}, QStringLiteral("1"), QStringLiteral("0"))).number,
             k.prefix + QStringLiteral("20251231080001"));
    QCOMPARE(settle::post(ctx, k.side, docOf(k, {}, QStringLiteral("1"), QStringLiteral("0"))).number,
             k.prefix + QStringLiteral("20251231080002"));
    // In '%2%' the %2 is the placeholder for the prefix and the last percent sign is left over as
    // the wildcard. Three distinct numbers are expected: the opening and the two just posted.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select count(distinct id) from %1 where id like '%2%'").arg(k.docTable, k.prefix))
                 .toInt(),
             3);
}

void TestSettleServices::failureAtEachStepLeavesNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("occurrence");
    // The counts refer to posting 150 and 60 over A, B and C. That writes four journal rows, three
    // for documents and one for the remainder, so occurrence 4 in the journal is the remainder.
    // The documents are updated in the same table that receives the header, so the event tells
    // those steps apart.
    for (int k : {0, 1}) {
        const Kind& kind = settletest::kind(k);
        row(k, "first journal row") << kind.journalTable << "INSERT" << 1;
        row(k, "third journal row") << kind.journalTable << "INSERT" << 3;
        row(k, "second document") << kind.docTable << "UPDATE" << 2;
        row(k, "header") << kind.docTable << "INSERT" << 1;
        row(k, "balance") << kind.balanceTable << "UPDATE" << 1;
        row(k, "remainder row") << kind.journalTable << "INSERT" << 4;
        row(k, "log line") << "UseLog" << "INSERT" << 1;
    }
}

void TestSettleServices::failureAtEachStepLeavesNothing()
{
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(int, occurrence);
    const Kind& k = settletest::kind(kind);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    k.seed(db);
    const QStringList before = testing::dumpTables(db);
    // Table and trigger are temporary, so they belong to this connection and leave the set's own
    // schema alone. The trigger has to be created on the connection that posts, or it would not
    // fire.
    db::exec(db, QStringLiteral("create temp table hits(n integer)"));
    // Each matching write adds a row to hits and the trigger aborts once the count reaches the
    // wanted occurrence. With 3 on journal inserts, the rows for B and A go in and the one for C
    // fails, so there is something to roll back.
    db::exec(db, QStringLiteral("create temp trigger fail_at after %1 on main.%2 begin insert into hits values(1);"
                                "select raise(abort,'injected') where (select count(*) from hits)=%3; end")
                     .arg(event, table)
                     .arg(occurrence));
    try {
        post(k, db, QStringLiteral("ABC"), QStringLiteral("150"), QStringLiteral("60"));
        QFAIL("posted");
    } catch (const db::DbError& e) {
        QVERIFY(e.text().contains(QStringLiteral("injected")));
    }
    // The trigger has to go before the document is posted again: undoing the failed posting also
    // takes its rows out of hits, so the count would start over and the same step would fail once
    // more.
    db::exec(db, QStringLiteral("drop trigger temp.fail_at"));
    db::exec(db, QStringLiteral("drop table temp.hits"));
    QCOMPARE(testing::dumpTables(db), before);
    // The same document goes through once the fault is gone.
    post(k, db, QStringLiteral("ABC"), QStringLiteral("150"), QStringLiteral("60"));
    // Drift 0 for the supplier and 10 for the customer are the values the seeded books start with,
    // so the repeated posting has moved balance and documents together.
    QCOMPARE(drift(k, db), kind == 0 ? Money() : dec("10"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestSettleServices::killedProcessLeavesNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("balance");
    row(0, "") << "0.8333";
    row(1, "") << "10.8333";
}

void TestSettleServices::killedProcessLeavesNothing()
{
    QFETCH(int, kind);
    QFETCH(QString, balance);
    const Kind& k = settletest::kind(kind);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    k.seed(db);
    // The child works on the same database file, so it needs the path. The posting below takes the
    // connection it is handed instead of capturing this one, because an SQLite connection must not
    // be shared between processes.
    const QString path = db.databaseName();
    const QStringList before = testing::dumpTables(db);
    const auto posting = [&k](const QSqlDatabase& child) {
        post(k, child, QStringLiteral("ABC"), QStringLiteral("150"), QStringLiteral("60"));
    };
    // The three points kill the process after part of the journal, at the header and at the log
    // line. The set is not seeded again in between, so each round also relies on the previous one
    // having left nothing.
    for (const testing::CrashPoint& at : {testing::CrashPoint{k.journalTable, QStringLiteral("INSERT"), 2},
                                          testing::CrashPoint{k.docTable, QStringLiteral("INSERT"), 1},
                                          testing::CrashPoint{QStringLiteral("UseLog"), QStringLiteral("INSERT"), 1}}) {
        QCOMPARE(testing::postInChild(path, at, posting, true), testing::ChildEnd::Killed);
        QCOMPARE(testing::dumpTables(db), before);
    }
    // With an empty crash point the same posting runs to its end. This shows that the earlier
    // rounds ended because of the kill and not because the child could not post at all.
    QCOMPARE(testing::postInChild(path, {}, posting, true), testing::ChildEnd::Finished);
    QCOMPARE(balanceOf(k, db, k.counterpart).toString(4), balance);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestSettleServices::invariantsAfterASequence_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("drift");
    QTest::addColumn<QString>("balance");
    // The customer's prepayment of 10 deducted on C is in the balance but not in C's
    // outstanding amount.
    row(0, "") << "0.0000" << "-379.5300";
    row(1, "") << "10.0000" << "-369.5300";
}

void TestSettleServices::invariantsAfterASequence()
{
    QFETCH(int, kind);
    QFETCH(QString, drift);
    QFETCH(QString, balance);
    const Kind& k = settletest::kind(kind);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    k.seed(db);
    // The leading colons reach the function, which the fetched string of the same name hides.
    const Money start = ::drift(k, db);
    QCOMPARE(start.toString(4), drift);
    // The sequence goes through each situation in turn. B gets 20 and owes 30; then 2.45 and 45.55
    // close it and leave 18 for A; 10 is paid ahead; the discount of 12.3333 goes to A, which
    // precedes C; 500 closes A at 69.6667 and C at 30.8333 and leaves 399.5. In all 590.3633 is
    // posted, and 210.8333 less that is the supplier's -379.53.
    const struct {
        const char* ticked;
        const char* amount;
        const char* discount;
    } documents[] = {{"B", "20", "0"}, {"AB", "45.55", "2.45"}, {"", "10", "0"}, {"CA", "0", "12.3333"}, {"AC", "500", "0"}, {"", "0.01", "0.02"}};
    int minute = 0;
    for (const auto& d : documents) {
        // The minute grows with each document, so no two ask for the same number.
        post(k, db, QString::fromLatin1(d.ticked), QString::fromLatin1(d.amount), QString::fromLatin1(d.discount), QTime(10, ++minute));
        // Checked after each posting and not just at the end, so a failure points at the document
        // that caused it and two opposite errors cannot cancel out.
        QCOMPARE(::drift(k, db), start);
        QCOMPARE(testing::checkInvariants(db), QStringList());
    }
    // Everything is settled; what was paid beyond the documents is a prepayment.
    QVERIFY(settle::openDocuments(db, k.side, k.counterpart).isEmpty());
    QCOMPARE(balanceOf(k, db, k.counterpart).toString(4), balance);
    QCOMPARE(balanceOf(k, db, k.other).toString(4), QStringLiteral("70.0000"));
}

// The supplier accounts window's lists.
void TestSettleServices::supplierAccountsLists()
{
    using namespace paytest;
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    post(supplier(), db, QStringLiteral("A"), QStringLiteral("30"), QStringLiteral("0"));
    payment::AccountsFilter f;
    // The range starts on B's day and ends on the payment's own date, and both ends are included.
    // The payment's number carries the 14th, but its date is the 13th, which is what the filter
    // goes by.
    f.from = QDate(2026, 1, 3);
    f.to = QDate(2026, 2, 13);
    // The columns after the name are due, settled, discount and owed: 230.3333 - 80 - 9.5 =
    // 140.8333. The 80 holds the new 30 on A beside the 30 and 20 that B and C had received
    // before.
    QCOMPARE(rows(db, payment::supplierSummary(f).sql, payment::supplierSummary(f).args),
             QStringList({QStringLiteral("G1|甲配件行|230.3333|80.0000|9.5000|140.8333"),
                          QStringLiteral("G2|乙配件行|70.0000|0.0000|0.0000|70.0000")}));
    // With all accounts the dates no longer apply, and the sum owed, 180.8333, equals the balance
    // after the payment: 210.8333 - 30. The name set on the next line stays in the filter for the
    // queries that follow.
    f.allAccounts = true;
    f.counterpartName = QStringLiteral("甲配件行");
    QCOMPARE(rows(db, payment::supplierSummary(f).sql, payment::supplierSummary(f).args),
             QStringList({QStringLiteral("G1|甲配件行|290.3333|100.0000|9.5000|180.8333")}));
    f.allAccounts = false;
    const payment::SearchQuery ledgerQ = payment::documentLedger(f, 3);
    QCOMPARE(rows(db, ledgerQ.sql, ledgerQ.args).size(), 1);
    // kR1 received the 30 but is not listed, so money allocated to a receipt later does not make
    // it a payment. kR2 and kR3 show up because they were partly paid themselves.
    const payment::SearchQuery paid = payment::paymentDocuments(f);
    QStringList paidIds;
    for (const QString& r : rows(db, paid.sql, paid.args))
        paidIds << r.section(u'|', 0, 0);
    // The payment shows by its SF although all of it went to a receipt.
    QCOMPARE(paidIds, QStringList({QStringLiteral("FK20260214093015"), kR3, kR2}));
    const payment::SearchQuery history = payment::paymentHistory(kR1);
    QCOMPARE(rows(db, history.sql, history.args), QStringList({QStringLiteral("FK20260214093015|2026-02-13 09:30:15|30.0000|0.0000|现金|3")}));
    f.handler = QStringLiteral("李四");
    QCOMPARE(rows(db, payment::documentLedger(f).sql, payment::documentLedger(f).args), QStringList());
}

// Receivables per customer as the accounts window shows them; the sale with a prepayment
// deducted is the window's own example (je equals the balance).
void TestSettleServices::customerAccountsLists()
{
    using namespace receipttest;
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    db::execScript(db, QStringLiteral(
        "insert into CustomerBasic(C_ID,C_Name,C_Money) values('K3','南站汽修',20);\n"
        "insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,SS,YH,YFK_JE,sm,Dj_zt) "
        "values('SK20260101090000','2026-01-01 09:00:00','K3','南站汽修',0,50,0,50,0,0,'预收',3);\n"
        "insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,SS,YH,YFK_JE,sm,Dj_zt) "
        "values('XS2026011001-0001','2026-01-10 10:00:00','K3','南站汽修',100,30,0,30,0,20,'销售',1)"));
    post(customer(), db, QStringLiteral("A"), QStringLiteral("30"), QStringLiteral("0"));
    receipt::AccountsFilter f;
    f.from = QDate(2026, 1, 3);
    f.to = QDate(2026, 2, 13);
    const auto list = [&](const receipt::SearchQuery& q) { return rows(db, q.sql, q.args); };
    // The figures are due, settled, discount, prepayment deducted, owed, held ahead, and due less
    // settled and discount. Owed minus held ahead is due less the other three: for K1 150.8333 -
    // 10 = 230.3333 - 70 - 9.5 - 10. The last column leaves the deduction out, so K3 shows 50 owed
    // but 70 at the end.
    QCOMPARE(list(receipt::customerSummary(f)),
             QStringList({QStringLiteral("K1|东风修理厂|230.3333|70.0000|9.5000|10.0000|150.8333|10.0000|150.8333"),
                          QStringLiteral("K2|西城车行|70.0000|0.0000|0.0000|0.0000|70.0000|0.0000|70.0000"),
                          QStringLiteral("K3|南站汽修|100.0000|30.0000|0.0000|20.0000|50.0000|0.0000|70.0000")}));
    f.allAccounts = true;
    f.counterpartName = QStringLiteral("南站汽修");
    // Without dates the receipt of 50 from 1 January joins in. It raises settled to 80 and held
    // ahead to 50, and the last column becomes 100 - 80 = 20, which is K3's stored balance.
    QCOMPARE(list(receipt::customerSummary(f)),
             QStringList({QStringLiteral("K3|南站汽修|100.0000|80.0000|0.0000|20.0000|50.0000|50.0000|20.0000")}));
    f.counterpartName.clear();
    // The customer's documents: what a document owes or holds ahead, newest first.
    QStringList docs;
    // Columns 8 and 9 are the amount owed and the amount held ahead. The sale owes 100 - 30 - 20 =
    // 50, and the receipt holds 50, so a document shows its figure in one of the two columns.
    for (const QString& r : list(receipt::customerDocuments(f, QStringLiteral("K3"))))
        docs << r.section(u'|', 0, 0) + u' ' + r.section(u'|', 8, 9);
    QCOMPARE(docs, QStringList({QStringLiteral("XS2026011001-0001 50.0000|0.0000"), QStringLiteral("SK20260101090000 0.0000|50.0000")}));
    // Customers who owe: K2 drops out once its prepayment exceeds its sale.
    settle::post(contextFor(db, QTime(9, 31)), customer().side, [] {
        // docOf fills in the kind's own customer, so the id is replaced. K2 owes 70, and 100
        // received with nothing ticked brings it to -30.
        receipt::ReceiptDoc d = docOf(customer(), {}, QStringLiteral("100"), QStringLiteral("0"));
        d.counterpartId = QStringLiteral("K2");
        return d;
    }());
    f.owingCounterparts = true;
    QStringList owing;
    // Column 8 is the last one, due less settled and discount, which is the figure that decides
    // who owes. K1's 190.8333 is its balance of 220.8333 less the 30 received.
    for (const QString& r : list(receipt::customerSummary(f)))
        owing << r.section(u'|', 0, 0) + u' ' + r.section(u'|', 8, 8);
    // K1's seeded sale with a deduction counts it back in, as the window's formula says.
    QCOMPARE(owing, QStringList({QStringLiteral("K1 190.8333"), QStringLiteral("K3 20.0000")}));
}

void TestSettleServices::customerAccountsFilters()
{
    using namespace receipttest;
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    db::exec(db, QStringLiteral("update CustomerBasic set C_Type='0101' where C_ID='K1'"));
    // The repair order owes 50, so 80 settles it and leaves 30 on the receipt. The checks below
    // use both effects: a settled document and a receipt that holds money ahead.
    const settle::Posted p = post(customer(), db, QStringLiteral("B"), QStringLiteral("80"), QStringLiteral("0"));
    receipt::AccountsFilter f;
    f.from = QDate(2026, 1, 5);
    f.to = QDate(2026, 2, 13);
    const auto ids = [&](const receipt::SearchQuery& q, int column = 0) {
        QStringList out;
        for (const QString& r : rows(db, q.sql, q.args))
            out << r.section(u'|', column, column);
        return out;
    };
    // Newest first; the opening (kind 3 at 2025) falls outside the dates.
    QCOMPARE(ids(receipt::documentLedger(f)), QStringList({p.number, QStringLiteral("XT2026010601-0001"), kS3, kS1}));
    // Open documents of any date; W2 is settled now.
    f.owingDocuments = true;
    // The document of 4 January and the opening of 2025 lie before the start date and are listed
    // all the same. The return and the new receipt, which were in the dated list, drop out because
    // they hold money rather than owe it, as the opening is the exception that owes.
    QCOMPARE(ids(receipt::documentLedger(f)), QStringList({kS3, kS1, QStringLiteral("XS2026010401-0001"),
                                                          QStringLiteral("SK20251231080000")}));
    f.owingDocuments = false;
    // The receipt kept 30 ahead: it shows owing -30.
    QCOMPARE(rows(db, receipt::documentLedger(f, 3).sql, receipt::documentLedger(f, 3).args).first().section(u'|', 8, 8),
             QStringLiteral("-30.0000"));
    // The repair order is dated 3 January, so a start on the 5th hides it and the earlier start
    // below brings it back. It shows although it is settled, because the filter for open documents
    // is off again.
    QCOMPARE(ids(receipt::documentLedger(f, 4)), QStringList());
    f.from = QDate(2026, 1, 1);
    QCOMPARE(ids(receipt::documentLedger(f, 4)), QStringList({kW2}));
    // Customer types and handlers are bound values: a quote is just text.
    f.counterpartTypes = QStringList{QStringLiteral("0101")};
    QVERIFY(!ids(receipt::documentList(f), 2).contains(QStringLiteral("西城车行")));
    QVERIFY(ids(receipt::documentList(f), 2).contains(QStringLiteral("东风修理厂")));
    // Pasted into the SQL text, the quote would end the literal and the condition would match
    // every row. As a bound value it is a type that no customer has, so both lists must be empty.
    f.counterpartTypes = QStringList{QStringLiteral("0101' or '1'='1")};
    QCOMPARE(ids(receipt::documentList(f)), QStringList());
    QCOMPARE(ids(receipt::customerSummary(f)), QStringList());
    f.counterpartTypes.clear();
    f.handler = QStringLiteral("x' or 1=1 --");
    QCOMPARE(ids(receipt::documentLedger(f)), QStringList());
    f.handler.clear();
    // The name search finds by code, name, short name and plate among customers not stopped.
    QCOMPARE(ids(receipt::customerSearch(QStringLiteral("修理"))), QStringList({QStringLiteral("K1")}));
    // A percent sign is searched for as a character and not as a LIKE wildcard, so it finds
    // nobody, whereas an empty text puts no limit on the search.
    QCOMPARE(ids(receipt::customerSearch(QStringLiteral("%"))), QStringList());
    QCOMPARE(ids(receipt::customerSearch({})).size(), 2);

    // Lines: part lines, then labour lines; returns count negative in the reconciliation.
    db::execScript(db, QStringLiteral(
        "insert into PartBasic(P_ID,P_Name,P_Unit) values('P1','机油滤清器','个');\n"
        "insert into RepairBasic(R_ID,R_Name) values('R1','更换机油');\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,dzl,ze,Date_Time,W_Name,DW_Name,DW_ID,Personnel_Name,wx_zt) "
        "values('XS2026010501-0001',4,'销售','P1',25,4,0.9,90,'2026-01-05 09:00:00','总库','东风修理厂','K1','张三',0);\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,dzl,ze,Date_Time,W_Name,DW_Name,DW_ID,Personnel_Name,wx_zt) "
        "values('XT2026010601-0001',5,'销售退货','P1',25,-1,1,-25,'2026-01-06 15:00:00','总库','东风修理厂','K1','张三',0);\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,dzl,ze,Date_Time,W_Name,DW_Name,DW_ID,Personnel_Name,wx_zt) "
        "values('WX2026010301-0001',6,'维修','R1',40,1,1,40,'2026-01-03 10:00:00','','东风修理厂','K1','张三',1)"));
    // The line's amount follows from the columns before it: price 25 times rate 0.9 times quantity
    // 4 is 90.
    QCOMPARE(rows(db, receipt::documentLines(kS1).sql, receipt::documentLines(kS1).args),
             QStringList({kS1 + QStringLiteral("|2026-01-05 09:00:00|东风修理厂|总库|P1|机油滤清器|个|25.0000|0.9000|4.0000|90.0000|销售|1|0")}));
    // The line's code R1 is a labour item, so its name has to come from RepairBasic and not from
    // PartBasic. A receipt, as the next check shows, has no lines at all.
    QCOMPARE(ids(receipt::documentLines(kW2), 5), QStringList({QStringLiteral("更换机油")}));
    QCOMPARE(ids(receipt::documentLines(p.number)), QStringList());
    f.from = QDate(2026, 1, 1);
    // Newest first: the return, the sale, the repair. The sale counts 100 here, 25 times 4 without
    // the 0.9 rate, where the document's own lines show 90.
    QCOMPARE(ids(receipt::reconciliationLines(f), 9),
             QStringList({QStringLiteral("-25.0000"), QStringLiteral("100.0000"), QStringLiteral("40.0000")}));
    f.counterpartName = QStringLiteral("西城车行");
    QCOMPARE(ids(receipt::reconciliationLines(f)), QStringList());
    f.counterpartName.clear();
    // Auto_ID is assigned by the database on insert, so the return's line is looked up before it
    // can be marked.
    const qint64 line = db::scalar(db, QStringLiteral("select Auto_ID from StockChange where Zt=5")).toLongLong();
    receipt::setReconciled(db, line, true);
    QCOMPARE(db::scalar(db, QStringLiteral("select Compare_ZW from StockChange where Auto_ID=:v0"), {line}).toInt(), 1);
}

// The history of a document lists what paid it, each with the kind of the paying document, and
// every kind goes to its own print.
void TestSettleServices::customerHistoryAndPrints()
{
    using namespace receipttest;
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const settle::Posted p = post(customer(), db, QStringLiteral("B"), QStringLiteral("20"), QStringLiteral("0"));
    // The first line is the repair order itself with the 30 received when it was made, and the
    // receipt's 20 follows. The last cell is the paying document's kind, 4 and then 3, which is
    // what selects the print.
    QCOMPARE(rows(db, receipt::receiptHistory(kW2).sql, receipt::receiptHistory(kW2).args),
             QStringList({kW2 + QStringLiteral("|2026-01-03 10:00:00|30.0000|0.0000|现金|1|4"),
                          p.number + QStringLiteral("|2026-02-13 09:30:15|20.0000|0.0000|现金|3|3")}));
    QCOMPARE(receipt::documentKind(db, kW2), 4);
    // A number that does not exist gives kind 0, and kind 0 has no print, so the two results fit
    // together for a caller that passes one on to the other.
    QCOMPARE(receipt::documentKind(db, QStringLiteral("none")), 0);
    QCOMPARE(receipt::printMethod(1), docprint::Method::XS);
    QCOMPARE(receipt::printMethod(2), docprint::Method::XSTH);
    QCOMPARE(receipt::printMethod(3), docprint::Method::SKD);
    QCOMPARE(receipt::printMethod(4), docprint::Method::WXD);
    QVERIFY(!receipt::printMethod(0));
}

void TestSettleServices::sampleMakerSettlesInPart_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("names");    // the counterparts of the sample set
    QTest::addColumn<QString>("insert");   // an open document: id, date, counterpart id and name, amount, kind
    QTest::addColumn<QString>("owe");      // the balance raised by :v0 for :v1
    QTest::addColumn<QString>("docPrefix");
    QTest::addColumn<int>("documents");
    QTest::addColumn<QString>("posted");   // the settling documents the maker posted
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("inPart");   // documents paid something that still owe
    // The maker's documents are recognised by the start of the text that posting writes into Sm.
    // The last query rounds the outstanding amount to four decimals so that a tiny floating-point
    // residue is not taken for a document that still owes.
    row(0, "") << "select Provide_id,Provide_Name from ProvideBasic order by Provide_id"
               << "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,YF_je,SF_je,YH_je,SF,YH,dj_zt,Sm) "
                  "values(:v0,:v1,:v2,:v3,'总库',:v4,0,0,0,0,1,'进货')"
               << "update ProvideBasic set Provide_Money=Provide_Money+:v0 where Provide_id=:v1" << "RK" << 120
               << "select count(*) from PJ_RK where dj_zt=3 and Sm like '付款:%'" << "supplier payment %1"
               << QStringLiteral("select count(*) from PJ_RK where dj_zt=1 and SF_je>0 and round(%1,4)>0").arg(ledger::outstandingSql(ledger::DocSide::Supplier));
    // Stopped customers are left out. The insert has one more value than the supplier's, :v5 for
    // the document kind, which the test appends for this side alone.
    row(1, "") << "select C_ID,C_Name from CustomerBasic where coalesce(C_Stop,0)=0 order by C_ID"
               << "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,SS,YH,YFK_JE,Dj_zt,sm) "
                  "values(:v0,:v1,:v2,:v3,'总库',:v4,0,0,0,0,0,:v5,'销售')"
               << "update CustomerBasic set C_Money=C_Money+:v0 where C_ID=:v1" << "XS" << 800
               << "select count(*) from PJ_CK where Dj_zt=3 and sm like '收款:%'" << "customer receipt %1"
               << QStringLiteral("select count(*) from PJ_CK where Dj_zt in (1,4) and SS_je>0 and round(%1,4)>0")
                      .arg(ledger::outstandingSql(ledger::DocSide::Customer));
}

// drevola-sample's payment and receipt makers on a sample set with documents left open by
// plain inserts.
void TestSettleServices::sampleMakerSettlesInPart()
{
    QFETCH(int, kind);
    QFETCH(QString, names);
    QFETCH(QString, insert);
    QFETCH(QString, owe);
    QFETCH(QString, docPrefix);
    QFETCH(int, documents);
    QFETCH(QString, posted);
    QFETCH(QString, summary);
    QFETCH(QString, inPart);
    testing::OpenSet s;
    const QString path = s.home.path(QStringLiteral("sample.db"));
    // The seeds here and for the posting below are fixed, so a run can be repeated with the same
    // input.
    sample::createSampleSet(path, {.parts = 20, .suppliers = 4, .customers = 10, .seed = 3});
    {
        // The connection is used inside a block of its own, so that this handle and the queries
        // made from it are gone before the connection is closed by name at the end.
        const QSqlDatabase db = db::openSqlite(QStringLiteral("sample"), path);
        {
            db::Transaction tx(db);
            QSqlQuery q = db::exec(db, names);
            QStringList ids, nameList;
            while (q.next()) {
                ids << q.value(0).toString();
                nameList << q.value(1).toString();
            }
            // Three documents per counterpart, dealt out in turn. The day cycles through 1 to 9 so
            // that it stays one digit, and the running number keeps ids unique: i = 10 gives
            // 20260102-0010 with an amount of 100 + 75 = 175.
            for (int i = 0; i < ids.size() * 3; ++i) {
                const int k = i % int(ids.size());
                QVariantList values{docPrefix + QStringLiteral("2026010%1-%2").arg(1 + i % 9).arg(i, 4, 10, QLatin1Char('0')),
                                    QStringLiteral("2026-01-0%1 10:00:00").arg(1 + i % 9), ids.at(k), nameList.at(k), 100 + 7.5 * i};
                // Every fourth customer document is a repair order.
                if (kind == 1)
                    values << (i % 4 == 0 ? 4 : 1);
                db::exec(db, insert, values);
                // The plain insert does not touch the counterpart, so the balance is raised by the
                // same amount. Without this the invariants checked before the maker runs would not
                // hold.
                db::exec(db, owe, {100 + 7.5 * i, ids.at(k)});
            }
            tx.commit();
        }
        QCOMPARE(testing::checkInvariants(db), QStringList());
        QString line;
        // The callback overwrites its string each time, so the last line reported remains. It has
        // to contain the number of settling documents that the database itself shows.
        sample::postDocuments(db, {.documents = documents, .seed = 9}, [&](const QString& l) { line = l; });
        const int count = db::scalar(db, posted).toInt();
        QVERIFY(count > 0);
        QVERIFY2(line.contains(summary.arg(count)), qPrintable(line));
        // They go in part: some documents were paid something and still owe.
        QVERIFY(db::scalar(db, inPart).toInt() > 0);
        // Receipts also take money ahead with nothing ticked.
        if (kind == 1)
            QVERIFY(db::scalar(db, QStringLiteral("select count(*) from PJ_CK where Dj_zt=3 and sm like '%分配给：'")).toInt() > 0);
        QCOMPARE(testing::checkInvariants(db), QStringList());
    }
    // Must stay outside the block above: Qt warns when a connection is removed while a database
    // handle or query still refers to it.
    db::closeConnection(QStringLiteral("sample"));
}

// The guiless main creates a QCoreApplication, so the test needs no display. The include after it
// is required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestSettleServices)
#include "tst_settle_services.moc"
