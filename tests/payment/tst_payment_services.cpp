// The payment allocation on its own, and the payment posting on a real account set.
#include "core/ledger/SupplierDocs.h"
#include "platform/Db.h"
#include "purchasing/payment/PaymentPosting.h"
#include "purchasing/payment/SupplierAccounts.h"
#include "payment/PaymentSeed.h"
#include "support/Books.h"
#include "support/TestSupport.h"
#include "tools/SampleSet.h"

#include <QSqlRecord>
#include <QtTest>

using money::Money;
using payment::Allocation;
using payment::OpenReceipt;
using namespace paytest;

namespace {

// Checks how a supplier payment is spread over open receipts, first in memory on Allocation, then
// through payment::post on seeded accounts. The allocation tests run a small step script and
// compare the state as one line of text. The posting tests build a document with docOf and a
// context with a fixed clock, post it, and read the tables back as text with rows. Refused, failed
// and killed postings are compared against a dump of the tables taken beforehand. After successful
// postings the supplier's balance must still agree with what the documents leave outstanding.
Money dec(const QString& text) { return Money::fromString(text); }

// Amounts come in as decimal text, so a value like 60.3333 reaches Money without passing through a
// double. The prepayment member is not set here and keeps its default.
OpenReceipt receipt(const char* id, const char* dateTime, const char* payable, const char* paid, const char* discount)
{
    OpenReceipt r;
    r.id = QString::fromLatin1(id);
    r.dateTime = QString::fromLatin1(dateTime);
    r.payable = dec(QString::fromLatin1(payable));
    r.paid = dec(QString::fromLatin1(paid));
    r.discount = dec(QString::fromLatin1(discount));
    return r;
}

// Three receipts: R2 is the oldest; R1 and R3 share a time stamp and go by number.
QList<OpenReceipt> threeReceipts()
{
    // The receipts go in as R1, R3, R2 while the expected texts read R2, R1, R3, so the allocation
    // tests also prove that load sorts by time and then by number.
    return {receipt("R1", "2026-01-05 09:00:00", "100", "0", "0"), receipt("R3", "2026-01-05 09:00:00", "60.3333", "20", "9.5"),
            receipt("R2", "2026-01-03 10:00:00", "80", "30", "0")};
}

// "R2 cash/discount" per ticked row in list order ("R1 -" when unticked), then what is left,
// the count and the total.
QString describe(const Allocation& a)
{
    QStringList parts;
    for (const payment::AllocationRow& r : a.rows())
        parts << (r.ticked ? QStringLiteral("%1 %2/%3").arg(r.receipt.id, r.cashGiven().toString(4), r.discountGiven().toString(4))
                           : r.receipt.id + QStringLiteral(" -"));
    parts << QStringLiteral("left %1/%2").arg(a.cashLeft().toString(4), a.discountLeft().toString(4));
    // The total adds up what the ticked receipts owe, not what they were given: R2 and R1 ticked
    // show 150.00 even when only 50 was handed out. It is cut to two decimals, so 180.8333 reads
    // 180.83.
    parts << QStringLiteral("n%1 %2").arg(a.tickedCount()).arg(a.tickedTotal().toString(2));
    return parts.join(QStringLiteral(", "));
}

// Steps: "cash 120", "disc 10", "tick R1", "untick R1", "all", "none", "realloc".
void run(Allocation& a, const QString& script)
{
    for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
        // Steps are separated by semicolons and a step's words by single spaces. The steps cash,
        // disc, tick and untick read a second word, so it must be there.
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

// Fixes the clock at 2026-02-14 with a chosen time of day, so that document numbers and time
// stamps can be compared as literal text. The lambda copies the time, so it stays valid after this
// function returns.
ledger::Context contextFor(const QSqlDatabase& db, QTime time = QTime(9, 30, 15))
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [time] { return QDateTime(QDate(2026, 2, 14), time); };
    return ctx;
}

payment::PaymentDoc docOf(const QStringList& ticked, const char* amount, const char* discount)
{
    payment::PaymentDoc d;
    d.supplierId = kSupplier;
    // One day earlier than the clock in contextFor. The difference shows which date goes where:
    // the payment number and the log line follow the clock, while the document's Date_Time takes
    // this date with the clock's time of day.
    d.date = QDate(2026, 2, 13);
    d.amount = dec(QString::fromLatin1(amount));
    d.discount = dec(QString::fromLatin1(discount));
    d.settlement = QStringLiteral("现金");
    d.handler = QStringLiteral("张三");
    d.remark = QStringLiteral("二月货款");
    d.ticked = ticked;
    return d;
}

// Returns one string per record with the cells joined by a bar, so whole result sets compare in
// one step. The entries of args fill :v0, :v1 and so on in order.
QStringList rows(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    QSqlQuery q = db::exec(db, sql, args);
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Floating point columns go through Money and always show four decimals, so 150 reads
            // 150.0000 and binary rounding noise cannot break a comparison. Integers such as dj_zt
            // stay as they are.
            cells << (v.typeId() == QMetaType::Double ? Money::fromVariant(v).toString(4) : v.toString());
        }
        out << cells.join(u'|');
    }
    return out;
}

Money balanceOf(const QSqlDatabase& db, const QString& id)
{
    return Money::fromVariant(db::scalar(db, QStringLiteral("select Provide_Money from ProvideBasic where Provide_id=:v0"), {id}));
}

// Balance minus the outstanding amounts of every document of the supplier.
Money drift(const QSqlDatabase& db, const QString& id)
{
    // Stays the same over a posting only if the balance falls by exactly what the documents stop
    // owing. SQLite's total() gives 0.0 for a supplier without documents, where sum() would give
    // null.
    return balanceOf(db, id)
           - Money::fromVariant(db::scalar(
               db, QStringLiteral("select total(%1) from PJ_RK where Provide_id=:v0").arg(ledger::supplierOutstandingSql()), {id}));
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot once per row of its
// _data partner. The tests that post open a set of their own, so none depends on what an earlier
// one wrote.
class TestPaymentServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allocation_data();
    void allocation();
    void allocationJournal();
    void openReceiptsInListOrder();
    void postsThePayment();
    void postCases_data();
    void postCases();
    void refusals_data();
    void refusals();
    void receiptPaidMeanwhileIsRefused();
    void numbersStayUnique();
    void failureAtEachStepLeavesNothing_data();
    void failureAtEachStepLeavesNothing();
    void killedProcessLeavesNothing();
    void invariantsAfterASequence();
    void accountsLists();
    void sampleMakerPaysInPart();
};

void TestPaymentServices::allocation_data()
{
    // Each script starts from a freshly loaded list. The expected text gives cash/discount per
    // receipt in list order, whatever the order of the ticks.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    // List order: R2 (owes 50), R1 (100), R3 (30.8333).
    QTest::newRow("discount first, then cash") << "cash 120; disc 10; tick R2; tick R1"
                                               << "R2 40.0000/10.0000, R1 80.0000/0.0000, R3 -, left 0.0000/0.0000, n2 150.00";
    // R2 owes 50 and takes 50 of the 70 discount; the other 20 move on to R1, which stays 80 short
    // because there is no cash.
    QTest::newRow("discount carried to the next receipt") << "disc 70; tick R2; tick R1"
                                                          << "R2 0.0000/50.0000, R1 0.0000/20.0000, R3 -, left 0.0000/0.0000, n2 150.00";
    // The three receipts owe 50 + 100 + 30.8333 = 180.8333, so 200 leaves 19.1667. Rounding to two
    // decimals along the way would lose the last digits.
    QTest::newRow("remainder kept with four decimals") << "cash 200; all"
                                                       << "R2 50.0000/0.0000, R1 100.0000/0.0000, R3 30.8333/0.0000, left 19.1667/0.0000, n3 180.83";
    QTest::newRow("discount beyond every receipt") << "disc 200; all"
                                                   << "R2 0.0000/50.0000, R1 0.0000/100.0000, R3 0.0000/30.8333, left 0.0000/19.1667, n3 180.83";
    // Receipts ticked while there is no money are filled once the amount arrives: R1 takes 100 of
    // the 110 and R3 the remaining 10.
    QTest::newRow("ticked before the amount") << "tick R1; tick R3; cash 110"
                                              << "R2 -, R1 100.0000/0.0000, R3 10.0000/0.0000, left 0.0000/0.0000, n2 130.83";
    // The 20 discount went to R2 on ticking. The later cash only fills the gaps: 30 for R2, then
    // 70 for R1.
    QTest::newRow("a new amount keeps the discount where it is") << "disc 20; tick R2; tick R1; cash 100"
                                                                 << "R2 30.0000/20.0000, R1 70.0000/0.0000, R3 -, left 0.0000/0.0000, n2 150.00";
    // R2 held 45 cash and 5 discount, and both go back to what is left. R1 keeps its 75 although
    // it still owes 25, because unticking does not hand the freed money to other receipts.
    QTest::newRow("untick returns exactly what it got") << "cash 120; disc 5; tick R2; tick R1; untick R2"
                                                        << "R2 -, R1 75.0000/0.0000, R3 -, left 45.0000/5.0000, n1 100.00";
    // The same steps with a reallocation at the end: R1 now gets the 5 discount first and then 95
    // cash, which leaves 25 of the 120.
    QTest::newRow("untick then realloc") << "cash 120; disc 5; tick R2; tick R1; untick R2; realloc"
                                         << "R2 -, R1 95.0000/5.0000, R3 -, left 25.0000/0.0000, n1 100.00";
    QTest::newRow("a ticked receipt that gets nothing") << "cash 50; tick R2; tick R1"
                                                        << "R2 50.0000/0.0000, R1 0.0000/0.0000, R3 -, left 0.0000/0.0000, n2 150.00";
    QTest::newRow("select all and clear round trip") << "cash 60; disc 5; all; none"
                                                     << "R2 -, R1 -, R3 -, left 60.0000/5.0000, n0 0.00";
    // R3 takes 30.8333 of the 40 and R1 the other 9.1667. Clearing must add both parts back to
    // exactly 40.
    QTest::newRow("clear all after single ticks") << "tick R3; cash 40; tick R1; none"
                                                  << "R2 -, R1 -, R3 -, left 40.0000/0.0000, n0 0.00";
    // In tick order R3 would hold 30.8333 and R2 29.1667. Reallocating starts over in list order,
    // so R2 is filled to 50 first and R3 gets the last 10.
    QTest::newRow("ticked out of order, realloc in list order") << "cash 60; tick R3; tick R2; realloc"
                                                                << "R2 50.0000/0.0000, R1 -, R3 10.0000/0.0000, left 0.0000/0.0000, n2 80.83";
    // The second tick finds R2 ticked already and must change nothing; 60 - 50 leaves 10 only
    // once.
    QTest::newRow("ticking twice allocates once") << "cash 60; tick R2; tick R2"
                                                  << "R2 50.0000/0.0000, R1 -, R3 -, left 10.0000/0.0000, n1 50.00";
    // A negative amount stays in what is left and never reaches a receipt, though the receipt
    // still counts as ticked.
    QTest::newRow("a negative amount allocates nothing") << "cash -10; tick R2"
                                                         << "R2 0.0000/0.0000, R1 -, R3 -, left -10.0000/0.0000, n1 50.00";
}

void TestPaymentServices::allocation()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    Allocation a;
    a.load(threeReceipts());
    run(a, script);
    QCOMPARE(describe(a), expected);
}

void TestPaymentServices::allocationJournal()
{
    Allocation a;
    a.load(threeReceipts());
    // R2 takes the 10 discount and 40 cash, and R1 the last 20 cash, so nothing remains for R3.
    run(a, QStringLiteral("cash 60; disc 10; tick R2; tick R1; tick R3"));
    QStringList lines;
    for (const payment::JournalLine& l : a.journal())
        lines << QStringLiteral("%1 %2/%3").arg(l.receiptId.isEmpty() ? QStringLiteral("rest") : l.receiptId,
                                                l.cash.toString(2), l.discount.toString(2));
    // R3 was ticked but received nothing: no line for it.
    QCOMPARE(lines, QStringList({QStringLiteral("R2 40.00/10.00"), QStringLiteral("R1 20.00/0.00")}));
    // The 20 taken back from R1 does not flow to the ticked R3. It turns into the remainder line,
    // which carries an empty receiptId and comes last.
    a.tick(a.indexOf(QStringLiteral("R1")), false);
    QCOMPARE(a.journal().size(), 2);
    QCOMPARE(a.journal().last().receiptId, QString());
    QCOMPARE(a.journal().last().cash, dec("20"));
    // Loading starts afresh.
    a.load(threeReceipts());
    QCOMPARE(describe(a), QStringLiteral("R2 -, R1 -, R3 -, left 0.0000/0.0000, n0 0.00"));
}

void TestPaymentServices::openReceiptsInListOrder()
{
    testing::OpenSet s;
    seed(s.db());
    QStringList ids;
    for (const OpenReceipt& r : payment::openReceipts(s.db(), kSupplier))
        ids << r.id + u' ' + ledger::supplierOutstanding(r.payable, r.paid, r.discount, r.prepayment).toString(4);
    // Paid-in-full receipt, the return and the opening are never offered.
    QCOMPARE(ids, QStringList({kR2 + QStringLiteral(" 50.0000"), kR1 + QStringLiteral(" 100.0000"), kR3 + QStringLiteral(" 30.8333")}));
    // The totals cover more than the open receipts: 210.8333 is owed in all, against 180.8333 on
    // the three receipts offered for payment.
    const payment::SupplierTotals t = payment::supplierTotals(s.db(), kSupplier);
    QCOMPARE(t.payable.toString(4), QStringLiteral("290.3333"));
    QCOMPARE(t.owed().toString(4), QStringLiteral("210.8333"));
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestPaymentServices::postsThePayment()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    // 150 and 60 over the three: R2 50 by discount, R1 10 discount + 90 cash, R3 30.8333 cash,
    // 29.1667 cash left over.
    const payment::Posted p = payment::post(contextFor(db), docOf({kR1, kR2, kR3}, "150", "60"));
    QCOMPARE(p.number, QStringLiteral("FK20260214093015"));
    QCOMPARE(p.dateTime, QStringLiteral("2026-02-13 09:30:15"));
    // SF and YH hold the whole payment, 150 and 60. SF_je and YH_je hold only what no receipt
    // took, 29.1667 and 0, because the allocated parts are booked on the receipts and must not
    // count twice.
    QCOMPARE(rows(db, QStringLiteral("select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,"
                                     "Personnel_Name,bz,dj_zt,Settlement,SF,Sm,YH,U_Name,YFK_JE from PJ_RK where id=:v0"),
                  {p.number}),
             QStringList({QStringLiteral("FK20260214093015|2026-02-13 09:30:15|G1|甲配件行|||0.0000|29.1667|0.0000|张三|二月货款|3|"
                                         "现金|150.0000|付款:[现金]付款给[甲配件行]150.00元.分配给：")
                          + kR2 + u';' + kR1 + u';' + kR3 + QStringLiteral(";|60.0000|admin|0.0000")}));
    // Ordering by rowid shows the rows as they were inserted, in list order rather than in the
    // order ticked. The remainder row comes last and points at the payment's own number. The cash
    // adds up again: 90 + 30.8333 + 29.1667 = 150.
    QCOMPARE(rows(db, QStringLiteral("select FkTo_ID,Date_Time,Fk_je,Yh_je,zt,Settlement,Provide_id,Provide_Name,Personnel_Name "
                                     "from GhsFk where Fk_ID=:v0 order by rowid"),
                  {p.number}),
             QStringList({kR2 + QStringLiteral("|2026-02-13 09:30:15|0.0000|50.0000|3|现金|G1|甲配件行|张三"),
                          kR1 + QStringLiteral("|2026-02-13 09:30:15|90.0000|10.0000|3|现金|G1|甲配件行|张三"),
                          kR3 + QStringLiteral("|2026-02-13 09:30:15|30.8333|0.0000|3|现金|G1|甲配件行|张三"),
                          p.number + QStringLiteral("|2026-02-13 09:30:15|29.1667|0.0000|3|现金|G1|甲配件行|张三")}));
    // The payment is added to what the receipts already had: R3 goes from 20 to 50.8333 and keeps
    // its 9.5 discount. FK_ZT becomes 1 on the three receipts paid, while the receipt that was not
    // ticked keeps 0.
    QCOMPARE(rows(db, QStringLiteral("select id,SF_je,YH_je,FK_ZT from PJ_RK where dj_zt=1 and Provide_id='G1' order by id")),
             QStringList({QStringLiteral("RK2026010201-0001|20.0000|0.0000|0"), kR2 + QStringLiteral("|30.0000|50.0000|1"),
                          kR1 + QStringLiteral("|90.0000|10.0000|1"), kR3 + QStringLiteral("|50.8333|9.5000|1")}));
    // Cash and discount both lower the debt, and so does the part without a receipt: 210.8333 -
    // 150 - 60 = 0.8333. The other supplier must not move.
    QCOMPARE(balanceOf(db, kSupplier).toString(4), QStringLiteral("0.8333"));
    QCOMPARE(balanceOf(db, QStringLiteral("G2")).toString(4), QStringLiteral("70.0000"));
    QCOMPARE(rows(db, QStringLiteral("select Date_Time,U_Name,Content from UseLog")),
             QStringList({QStringLiteral("2026-02-14 09:30:15|admin|操作员:admin;采购付款付款金额:150.00优惠金额:60.00")}));
    QVERIFY(payment::openReceipts(db, kSupplier).isEmpty());
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestPaymentServices::postCases_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QStringList>("journal"); // FkTo_ID (R1/R2/R3/FK) cash/discount
    QTest::addColumn<QString>("header");      // SF_je/YH_je and the allocation list
    QTest::addColumn<QString>("balance");
    // Each expected balance is 210.8333 less amount and discount, here 210.8333 - 90 - 10 =
    // 110.8333.
    QTest::newRow("money exactly covers") << QStringList{kR1} << "90" << "10" << QStringList{"R1 90.0000/10.0000"}
                                          << "0.0000/0.0000 R1;" << "110.8333";
    // With no receipt to take it, the whole 50 becomes the remainder: one journal row under the
    // payment's own number and an empty allocation list.
    QTest::newRow("no receipt ticked") << QStringList{} << "50" << "0" << QStringList{"FK 50.0000/0.0000"}
                                       << "50.0000/0.0000 " << "160.8333";
    // R2 is older and takes all 50. R1 gets no journal row, yet the header still lists it because
    // it was ticked.
    QTest::newRow("ticked receipt that gets nothing") << QStringList{kR1, kR2} << "50" << "0" << QStringList{"R2 50.0000/0.0000"}
                                                      << "0.0000/0.0000 R2;R1;" << "160.8333";
    // R3 takes 30.8333 of the 40 discount, and the other 9.1667 is booked on the payment itself as
    // discount, not as cash.
    QTest::newRow("discount only, remainder of discount") << QStringList{kR3} << "0" << "40" << QStringList{"R3 0.0000/30.8333", "FK 0.0000/9.1667"}
                                                          << "0.0000/9.1667 R3;" << "170.8333";
}

void TestPaymentServices::postCases()
{
    QFETCH(QStringList, ticked);
    QFETCH(QString, amount);
    QFETCH(QString, discount);
    QFETCH(QStringList, journal);
    QFETCH(QString, header);
    QFETCH(QString, balance);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const payment::Posted p = payment::post(contextFor(db), docOf(ticked, amount.toLatin1().constData(), discount.toLatin1().constData()));
    // Takes the id by value because QString::replace changes the string it is called on. It maps
    // the full numbers back to the short names used in the data rows.
    const auto shortId = [&](QString id) {
        return id.replace(kR1, QStringLiteral("R1")).replace(kR2, QStringLiteral("R2")).replace(kR3, QStringLiteral("R3"))
            .replace(p.number, QStringLiteral("FK"));
    };
    QStringList got;
    // The two amounts are joined with a slash in SQL because rows already uses the bar between
    // cells. That makes them text, so each is parsed again below to get four decimals.
    for (const QString& r : rows(db, QStringLiteral("select FkTo_ID,Fk_je||'/'||Yh_je from GhsFk where Fk_ID=:v0 order by rowid"), {p.number})) {
        const QStringList c = r.split(u'|');
        const QStringList m = c.at(1).split(u'/');
        got << shortId(c.at(0)) + u' ' + dec(m.at(0)).toString(4) + u'/' + dec(m.at(1)).toString(4);
    }
    QCOMPARE(got, journal);
    const QStringList h = rows(db, QStringLiteral("select SF_je,YH_je,Sm from PJ_RK where id=:v0"), {p.number}).first().split(u'|');
    // Only the part of Sm after the "分配给：" mark is compared, as the text before it repeats the
    // amount and the supplier.
    QCOMPARE(h.at(0) + u'/' + h.at(1) + u' ' + shortId(h.at(2).section(QStringLiteral("分配给："), 1)), header);
    QCOMPARE(balanceOf(db, kSupplier).toString(4), balance);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestPaymentServices::refusals_data()
{
    QTest::addColumn<QString>("field"); // the PaymentDoc member changed
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("message");
    const int S = int(payment::Field::Supplier), M = int(payment::Field::Settlement), H = int(payment::Field::Handler),
              A = int(payment::Field::Amount), D = int(payment::Field::Discount);
    QTest::newRow("no supplier") << "supplier" << "" << S << "请选择供货商！";
    QTest::newRow("unknown supplier") << "supplier" << "G9" << S << "请选择供货商！";
    // A blank counts as no payment method, so testing for an empty string alone would not be
    // enough.
    QTest::newRow("no payment method") << "settlement" << " " << M << "请选择付款方式！";
    QTest::newRow("no handler") << "handler" << "" << H << "请选择经办人！";
    QTest::newRow("negative amount") << "amount" << "-0.01" << A << "付款金额不能小于0！";
    QTest::newRow("negative discount") << "discount" << "-5" << D << "优惠金额不能小于0！";
    // "zero" names no member. It falls through to the last branch of refusals, which clears amount
    // and discount together, since either one alone may be zero.
    QTest::newRow("both zero") << "zero" << "" << A << "付款金额与优惠金额不能同时为零！";
}

void TestPaymentServices::refusals()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, problem);
    QFETCH(QString, message);
    testing::OpenSet s;
    seed(s.db());
    // A document that is valid as it stands, so the one member changed below is the only reason
    // for the refusal.
    payment::PaymentDoc d = docOf({kR1}, "10", "1");
    if (field == QStringLiteral("supplier"))
        d.supplierId = value;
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
    // The same document goes to check and then to post. Both must give the same message, so post
    // cannot rely on its caller having run check.
    const payment::Problem p = payment::check(s.db(), d);
    QCOMPARE(int(p.field), problem);
    QCOMPARE(p.message, message);
    const QStringList before = testing::dumpTables(s.db());
    try {
        payment::post(contextFor(s.db()), d);
        QFAIL("posted");
    } catch (const payment::Refused& e) {
        QCOMPARE(QString::fromStdString(e.what()), message);
    }
    QCOMPARE(testing::dumpTables(s.db()), before);
}

void TestPaymentServices::receiptPaidMeanwhileIsRefused()
{
    testing::OpenSet s;
    seed(s.db());
    payment::post(contextFor(s.db()), docOf({kR2}, "50", "0"));
    const QStringList before = testing::dumpTables(s.db());
    // R2 was settled by the first payment. Ticking it again refuses the whole document, although
    // R1 is still open and could have taken the 60.
    QVERIFY_THROWS_EXCEPTION(payment::Refused, payment::post(contextFor(s.db(), QTime(9, 40)), docOf({kR2, kR1}, "60", "0")));
    QCOMPARE(testing::dumpTables(s.db()), before);
}

void TestPaymentServices::numbersStayUnique()
{
    testing::OpenSet s;
    seed(s.db());
    // The opening already carries 2025-12-31 08:00:00; two payments in one second.
    ledger::Context ctx = contextFor(s.db(), QTime(8, 0));
    // Replaces the whole clock because contextFor fixes the day as well as the time. The number is
    // built from the clock, so both posts ask for the same second and must step on to 01 and 02.
    ctx.clock = [] { return QDateTime(QDate(2025, 12, 31), QTime(8, 0)); };
    QCOMPARE(payment::post(ctx, docOf({}, "1", "0")).number, QStringLiteral("FK20251231080001"));
    QCOMPARE(payment::post(ctx, docOf({}, "1", "0")).number, QStringLiteral("FK20251231080002"));
    // The three are the opening and the two payments just posted.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select count(distinct id) from PJ_RK where id like 'FK%'")).toInt(), 3);
}

void TestPaymentServices::failureAtEachStepLeavesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    // Counts the matching row events within one posting. The payment used writes four GhsFk rows,
    // for R2, R1, R3 and the remainder, so occurrence 4 is the remainder row.
    QTest::addColumn<int>("occurrence");
    QTest::newRow("first journal row") << "GhsFk" << "INSERT" << 1;
    QTest::newRow("third journal row") << "GhsFk" << "INSERT" << 3;
    QTest::newRow("second receipt") << "PJ_RK" << "UPDATE" << 2;
    QTest::newRow("header") << "PJ_RK" << "INSERT" << 1;
    QTest::newRow("balance") << "ProvideBasic" << "UPDATE" << 1;
    QTest::newRow("remainder row") << "GhsFk" << "INSERT" << 4;
    QTest::newRow("log line") << "UseLog" << "INSERT" << 1;
}

void TestPaymentServices::failureAtEachStepLeavesNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(int, occurrence);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const QStringList before = testing::dumpTables(db);
    db::exec(db, QStringLiteral("create temp table hits(n integer)"));
    // Every matching event adds a row to hits, and the select raises only when the count reaches
    // the wanted occurrence. For "second receipt" the first PJ_RK update passes and the second
    // aborts, with work already done that has to be undone.
    db::exec(db, QStringLiteral("create temp trigger fail_at after %1 on main.%2 begin insert into hits values(1);"
                                "select raise(abort,'injected') where (select count(*) from hits)=%3; end")
                     .arg(event, table)
                     .arg(occurrence));
    try {
        payment::post(contextFor(db), docOf({kR1, kR2, kR3}, "150", "60"));
        QFAIL("posted");
    } catch (const db::DbError& e) {
        QVERIFY(e.text().contains(QStringLiteral("injected")));
    }
    // The trigger must go before the retry: the rolled back posting took its rows in hits with it,
    // so the count would start again and stop the retry at the same place.
    db::exec(db, QStringLiteral("drop trigger temp.fail_at"));
    db::exec(db, QStringLiteral("drop table temp.hits"));
    QCOMPARE(testing::dumpTables(db), before);
    // The same payment goes through once the fault is gone.
    payment::post(contextFor(db), docOf({kR1, kR2, kR3}, "150", "60"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestPaymentServices::killedProcessLeavesNothing()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const QString path = db.databaseName();
    const QStringList before = testing::dumpTables(db);
    const auto posting = [](const QSqlDatabase& child) { payment::post(contextFor(child), docOf({kR1, kR2, kR3}, "150", "60")); };
    // One kill comes at the payment's header and one at the log line. Both work on the same file,
    // so the second round also shows that the set is still usable after the first.
    for (const testing::CrashPoint& at : {testing::CrashPoint{QStringLiteral("PJ_RK"), QStringLiteral("INSERT"), 1},
                                          testing::CrashPoint{QStringLiteral("UseLog"), QStringLiteral("INSERT"), 1}}) {
        QCOMPARE(testing::postInChild(path, at, posting, true), testing::ChildEnd::Killed);
        QCOMPARE(testing::dumpTables(db), before);
    }
    // An empty crash point lets the child run to its end. The parent then reads the result through
    // its own connection, which shows that the child's commit reached the file.
    QCOMPARE(testing::postInChild(path, {}, posting, true), testing::ChildEnd::Finished);
    QCOMPARE(balanceOf(db, kSupplier).toString(4), QStringLiteral("0.8333"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestPaymentServices::invariantsAfterASequence()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const Money start = drift(db, kSupplier);
    QVERIFY(start.isZero());
    // The sequence mixes part payments, payments without a receipt, discount alone and an
    // overpayment. The second pays R2's last 30 with 2.45 discount and 27.55 cash and leaves 18
    // for R1. The fifth finds R1 at 69.6667 and R3 at 30.8333, so 399.50 of the 500 has no receipt
    // to go to.
    const struct {
        QStringList ticked;
        const char* amount;
        const char* discount;
    } payments[] = {{{kR2}, "20", "0"}, {{kR1, kR2}, "45.55", "2.45"}, {{}, "10", "0"},
                    {{kR3, kR1}, "0", "12.3333"}, {{kR1, kR3}, "500", "0"}, {{}, "0.01", "0.02"}};
    int minute = 0;
    for (const auto& p : payments) {
        // The minute moves on with each payment, from 10:01 to 10:06, so every posting has a time
        // of its own.
        payment::post(contextFor(db, QTime(10, ++minute)), docOf(p.ticked, p.amount, p.discount));
        QCOMPARE(drift(db, kSupplier), start);
        QCOMPARE(testing::checkInvariants(db), QStringList());
    }
    // Everything is paid; what was paid beyond the receipts is a prepayment.
    QVERIFY(payment::openReceipts(db, kSupplier).isEmpty());
    // Amounts and discounts add up to 590.3633, and 210.8333 - 590.3633 = -379.5300. A negative
    // balance means the supplier has been paid ahead.
    QCOMPARE(balanceOf(db, kSupplier).toString(4), QStringLiteral("-379.5300"));
}

void TestPaymentServices::accountsLists()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    payment::post(contextFor(db), docOf({kR1}, "30", "0"));
    // The range ends on 2026-02-13, the document date from docOf, so the payment counts as inside
    // it although the clock stands one day later.
    payment::AccountsFilter f{QDate(2026, 1, 3), QDate(2026, 2, 13), {}, {}, false};
    // Each line must add up by itself: 230.3333 - 80 - 9.5 = 140.8333. The 80 paid is R2's 30,
    // R3's 20 and the 30 just given to R1.
    QCOMPARE(rows(db, payment::supplierSummary(f).sql, payment::supplierSummary(f).args),
             QStringList({QStringLiteral("G1|甲配件行|230.3333|80.0000|9.5000|140.8333"),
                          QStringLiteral("G2|乙配件行|70.0000|0.0000|0.0000|70.0000")}));
    f.allAccounts = true;
    f.supplierName = QStringLiteral("甲配件行");
    // With all accounts the figures meet the supplier's totals: the payable is 290.3333, and the
    // outstanding 180.8333 is the seeded 210.8333 less the 30 paid.
    QCOMPARE(rows(db, payment::supplierSummary(f).sql, payment::supplierSummary(f).args),
             QStringList({QStringLiteral("G1|甲配件行|290.3333|100.0000|9.5000|180.8333")}));
    f.allAccounts = false;
    const payment::SearchQuery ledgerQ = payment::documentLedger(f, 3);
    QCOMPARE(rows(db, ledgerQ.sql, ledgerQ.args).size(), 1);
    const payment::SearchQuery paid = payment::paymentDocuments(f);
    QStringList paidIds;
    for (const QString& r : rows(db, paid.sql, paid.args))
        paidIds << r.section(u'|', 0, 0);
    // The payment shows by its SF although all of it went to a receipt.
    QCOMPARE(paidIds, QStringList({QStringLiteral("FK20260214093015"), kR3, kR2}));
    // Searches from the receipt's side: given R1, it finds the payment through its journal row and
    // shows the share R1 received.
    const payment::SearchQuery history = payment::paymentHistory(kR1);
    QCOMPARE(rows(db, history.sql, history.args), QStringList({QStringLiteral("FK20260214093015|2026-02-13 09:30:15|30.0000|0.0000|现金|3")}));
    f.handler = QStringLiteral("李四");
    QCOMPARE(rows(db, payment::documentLedger(f).sql, payment::documentLedger(f).args), QStringList());
}

// drevola-sample's payment maker on a sample set with receipts left open by plain inserts.
void TestPaymentServices::sampleMakerPaysInPart()
{
    // Only the folder of this set is used; the test works on a sample.db of its own in there.
    testing::OpenSet s;
    const QString path = s.home.path(QStringLiteral("sample.db"));
    sample::createSampleSet(path, {.parts = 20, .suppliers = 4, .customers = 10, .seed = 3});
    {
        // The inner scopes end the connection object and its queries before closeConnection, since
        // Qt expects no copies in use when a named connection is removed.
        const QSqlDatabase db = db::openSqlite(QStringLiteral("sample"), path);
        {
            db::Transaction tx(db);
            QSqlQuery q = db::exec(db, QStringLiteral("select Provide_id,Provide_Name from ProvideBasic order by Provide_id"));
            QStringList ids, names;
            while (q.next()) {
                ids << q.value(0).toString();
                names << q.value(1).toString();
            }
            // Three receipts per supplier, dealt out in turn through k. The day 1 + i % 9 stays a
            // single digit to fit the "2026-01-0" prefix, and i itself keeps the numbers unique
            // once the days repeat.
            for (int i = 0; i < ids.size() * 3; ++i) {
                const int k = i % int(ids.size());
                db::exec(db,
                         QStringLiteral("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,YF_je,SF_je,YH_je,SF,YH,dj_zt,Sm) "
                                        "values(:v0,:v1,:v2,:v3,'总库',:v4,0,0,0,0,1,'进货')"),
                         {QStringLiteral("RK2026010%1-%2").arg(1 + i % 9).arg(i, 4, 10, QLatin1Char('0')),
                          QStringLiteral("2026-01-0%1 10:00:00").arg(1 + i % 9), ids.at(k), names.at(k), 100 + 7.5 * i});
                // A plain insert does not touch the balance, so the same amount is added here.
                // Without it checkInvariants would find the supplier out of step before any
                // payment is made.
                db::exec(db, QStringLiteral("update ProvideBasic set Provide_Money=Provide_Money+:v0 where Provide_id=:v1"),
                         {100 + 7.5 * i, ids.at(k)});
            }
            tx.commit();
        }
        QCOMPARE(testing::checkInvariants(db), QStringList());
        QString summary;
        sample::postDocuments(db, {.documents = 40, .seed = 9}, [&](const QString& line) { summary = line; });
        // Type 3 alone is not enough, as other documents may share it; the "付款:" prefix picks out
        // real payments. The count must match the one in the last summary line reported.
        const int payments = db::scalar(db, QStringLiteral("select count(*) from PJ_RK where dj_zt=3 and Sm like '付款:%'")).toInt();
        QVERIFY(payments > 0);
        QVERIFY2(summary.contains(QStringLiteral("supplier payment %1").arg(payments)), qPrintable(summary));
        // Payments go in part: some receipts were paid something and still owe.
        QVERIFY(db::scalar(db, QStringLiteral("select count(*) from PJ_RK where dj_zt=1 and SF_je>0 and round(%1,4)>0")
                                   .arg(ledger::supplierOutstandingSql()))
                    .toInt()
                > 0);
        QCOMPARE(testing::checkInvariants(db), QStringList());
    }
    db::closeConnection(QStringLiteral("sample"));
}

// Runs under a QCoreApplication, as nothing here needs a window system.
QTEST_GUILESS_MAIN(TestPaymentServices)
#include "tst_payment_services.moc"
