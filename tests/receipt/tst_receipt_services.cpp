// The receipt allocation on its own, and the receipt posting on a real account set.
#include "core/ledger/CustomerDocs.h"
#include "platform/Db.h"
#include "receipt/ReceiptSeed.h"
#include "sales/receipt/CustomerAccounts.h"
#include "sales/receipt/ReceiptPosting.h"
#include "support/Books.h"
#include "support/TestSupport.h"
#include "tools/SampleSet.h"

#include <QSqlRecord>
#include <QtTest>

using money::Money;
using receipt::Allocation;
using receipt::OpenDocument;
using namespace receipttest;

namespace {

// Amounts are given as text so that values such as 30.8333 arrive as exact decimals and never pass
// through a binary double.
Money dec(const QString& text) { return Money::fromString(text); }

// Builds an open document without a database. What it owes is receivable less received, discount
// and prepayment: for S3 60.3333 - 10 - 9.5 - 10 = 30.8333. Kind 1 is a sale and 4 a repair order.
OpenDocument document(const char* id, const char* dateTime, const char* receivable, const char* received,
                      const char* discount, const char* prepayment = "0", int kind = 1)
{
    OpenDocument d;
    d.id = QString::fromLatin1(id);
    d.dateTime = QString::fromLatin1(dateTime);
    d.receivable = dec(QString::fromLatin1(receivable));
    d.received = dec(QString::fromLatin1(received));
    d.discount = dec(QString::fromLatin1(discount));
    d.prepayment = dec(QString::fromLatin1(prepayment));
    d.kind = kind;
    return d;
}

// Three documents: the repair order W2 is the oldest; S1 and S3 share a time stamp and go by
// number; S3 had a prepayment deducted.
QList<OpenDocument> threeDocuments()
{
    return {document("S1", "2026-01-05 09:00:00", "100", "0", "0"),
            document("S3", "2026-01-05 09:00:00", "60.3333", "10", "9.5", "10"),
            document("W2", "2026-01-03 10:00:00", "80", "30", "0", "0", 4)};
}

// "W2 cash/discount" per ticked row in list order ("S1 -" when unticked), then what is left,
// the count and the total.
QString describe(const Allocation& a)
{
    QStringList parts;
    for (const receipt::AllocationRow& r : a.rows())
        parts << (r.ticked ? QStringLiteral("%1 %2/%3").arg(r.doc.id, r.cashGiven().toString(4), r.discountGiven().toString(4))
                           : r.doc.id + QStringLiteral(" -"));
    parts << QStringLiteral("left %1/%2").arg(a.cashLeft().toString(4), a.discountLeft().toString(4));
    parts << QStringLiteral("n%1 %2").arg(a.tickedCount()).arg(a.tickedTotal().toString(2));
    return parts.join(QStringLiteral(", "));
}

// Steps: "cash 120", "disc 10", "tick S1", "untick S1", "all", "none", "realloc".
void run(Allocation& a, const QString& script)
{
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

// Pins the clock to 2026-02-14 at the given time, which makes receipt numbers and log times
// predictable: the default gives SK20260214093015. Tests that post more than once usually pass
// another time, so that the numbers stay easy to tell apart.
ledger::Context contextFor(const QSqlDatabase& db, QTime time = QTime(9, 30, 15))
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [time] { return QDateTime(QDate(2026, 2, 14), time); };
    return ctx;
}

// The receipt date is one day before the clock date of contextFor. This shows which of the two
// each stored field uses: documents carry the 13th, the number and the log line the 14th.
receipt::ReceiptDoc docOf(const QStringList& ticked, const char* amount, const char* discount)
{
    receipt::ReceiptDoc d;
    d.customerId = kCustomer;
    d.date = QDate(2026, 2, 13);
    d.amount = dec(QString::fromLatin1(amount));
    d.discount = dec(QString::fromLatin1(discount));
    d.settlement = QStringLiteral("现金");
    d.handler = QStringLiteral("张三");
    d.remark = QStringLiteral("二月货款");
    d.ticked = ticked;
    return d;
}

// Runs a query and returns one text per row with the cells joined by a bar. Real values are
// printed with four decimals so that binary noise cannot upset a comparison, while integers and
// texts stay as they are. An amount column holding a real 150 therefore reads 150.0000, and a kind
// column reads 3.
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

Money balanceOf(const QSqlDatabase& db, const QString& id)
{
    return Money::fromVariant(db::scalar(db, QStringLiteral("select C_Money from CustomerBasic where C_ID=:v0"), {id}));
}

// Balance minus the outstanding amounts of every document of the customer.
Money drift(const QSqlDatabase& db, const QString& id)
{
    return balanceOf(db, id)
           - Money::fromVariant(db::scalar(
               db, QStringLiteral("select total(%1) from PJ_CK where C_id=:v0").arg(ledger::customerOutstandingSql()), {id}));
}

} // namespace

// The first tests exercise Allocation in memory; the others seed an account set and compare rows,
// balances or table dumps after posting. A slot ending in _data feeds the slot of the same name,
// so the two must be renamed together.
class TestReceiptServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allocation_data();
    void allocation();
    void allocationJournal();
    void openDocumentsAndPreparingWritesNothing();
    void postsTheReceipt();
    void postCases_data();
    void postCases();
    void refusals_data();
    void refusals();
    void documentSettledMeanwhileIsRefused();
    void numbersStayUnique();
    void failureAtEachStepLeavesNothing_data();
    void failureAtEachStepLeavesNothing();
    void killedProcessLeavesNothing();
    void invariantsAfterASequence();
    void accountsLists();
    void accountsFilters();
    void historyAndPrints();
    void sampleMakerReceivesInPart();
};

// Pins down the sharing rules. A ticked document takes discount first and cash second, up to what
// it owes; changing one amount leaves the shares of the other in place; and reallocate starts
// again in list order.
void TestReceiptServices::allocation_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    // List order: W2 (owes 50), S1 (100), S3 (30.8333).
    QTest::newRow("discount first, then cash") << "cash 120; disc 10; tick W2; tick S1"
                                               << "W2 40.0000/10.0000, S1 80.0000/0.0000, S3 -, left 0.0000/0.0000, n2 150.00";
    QTest::newRow("discount 10 and cash 100 on one owing 50") << "cash 100; disc 10; tick W2"
                                                              << "W2 40.0000/10.0000, S1 -, S3 -, left 60.0000/0.0000, n1 50.00";
    // W2 can take just 50 of the 70, and the other 20 moves on to S1.
    QTest::newRow("discount carried to the next document") << "disc 70; tick W2; tick S1"
                                                           << "W2 0.0000/50.0000, S1 0.0000/20.0000, S3 -, left 0.0000/0.0000, n2 150.00";
    QTest::newRow("cash carried over, 60 then 40") << "cash 100; tick W2; tick S1"
                                                   << "W2 50.0000/0.0000, S1 50.0000/0.0000, S3 -, left 0.0000/0.0000, n2 150.00";
    // The three owe 180.8333 together, so 200 leaves 19.1667. Working with two decimals would lose
    // the last digits here, while the total is merely shown as 180.83.
    QTest::newRow("remainder kept with four decimals") << "cash 200; all"
                                                       << "W2 50.0000/0.0000, S1 100.0000/0.0000, S3 30.8333/0.0000, left 19.1667/0.0000, n3 180.83";
    QTest::newRow("discount beyond every document") << "disc 200; all"
                                                    << "W2 0.0000/50.0000, S1 0.0000/100.0000, S3 0.0000/30.8333, left 0.0000/19.1667, n3 180.83";
    // Setting the amount shares it among rows that are already ticked: S1 gets its full 100 and S3
    // the last 10.
    QTest::newRow("ticked before the amount") << "tick S1; tick S3; cash 110"
                                              << "W2 -, S1 100.0000/0.0000, S3 10.0000/0.0000, left 0.0000/0.0000, n2 130.83";
    // W2 already holds the 20 discount, so the new cash fills its other 30 and 70 goes to S1.
    QTest::newRow("a new amount keeps the discount where it is") << "disc 20; tick W2; tick S1; cash 100"
                                                                 << "W2 30.0000/20.0000, S1 70.0000/0.0000, S3 -, left 0.0000/0.0000, n2 150.00";
    // The cash sits as 50 on W2 and 10 on S1. W2 is full, so the new discount goes to S1. A fresh
    // allocation would instead give W2 30 discount and 20 cash, and S1 40 cash.
    QTest::newRow("a new discount keeps the cash where it is") << "cash 60; tick W2; tick S1; disc 30"
                                                               << "W2 50.0000/0.0000, S1 10.0000/30.0000, S3 -, left 0.0000/0.0000, n2 150.00";
    // W2 had taken 5 discount and 45 cash, and exactly that comes back. S1 stays at 75 although it
    // still owes 25, because unticking does not share the returned money out again.
    QTest::newRow("untick returns exactly what it got") << "cash 120; disc 5; tick W2; tick S1; untick W2"
                                                        << "W2 -, S1 75.0000/0.0000, S3 -, left 45.0000/5.0000, n1 100.00";
    // The same state as above, now shared afresh: S1 takes the 5 discount and 95 cash, which
    // leaves 25.
    QTest::newRow("untick then realloc") << "cash 120; disc 5; tick W2; tick S1; untick W2; realloc"
                                         << "W2 -, S1 95.0000/5.0000, S3 -, left 25.0000/0.0000, n1 100.00";
    // A tick stays in the count and the total even when no money is left for the document.
    QTest::newRow("a ticked document that gets nothing") << "cash 50; tick W2; tick S1"
                                                         << "W2 50.0000/0.0000, S1 0.0000/0.0000, S3 -, left 0.0000/0.0000, n2 150.00";
    QTest::newRow("select all and clear round trip") << "cash 60; disc 5; all; none"
                                                     << "W2 -, S1 -, S3 -, left 60.0000/5.0000, n0 0.00";
    // S3 was ticked first and took 30.8333, leaving 29.1667 for W2. The reallocation serves W2
    // first with its full 50, and S3 gets the last 10.
    QTest::newRow("ticked out of order, realloc in list order") << "cash 60; tick S3; tick W2; realloc"
                                                                << "W2 50.0000/0.0000, S1 -, S3 10.0000/0.0000, left 0.0000/0.0000, n2 80.83";
    // The second tick must change nothing; taking another share would push W2 above what it owes.
    QTest::newRow("ticking twice allocates once") << "cash 60; tick W2; tick W2"
                                                  << "W2 50.0000/0.0000, S1 -, S3 -, left 10.0000/0.0000, n1 50.00";
    // A negative amount is kept as typed, for the posting check to refuse later, but no document
    // may receive a negative share of it.
    QTest::newRow("a negative amount allocates nothing") << "cash -10; tick W2"
                                                         << "W2 0.0000/0.0000, S1 -, S3 -, left -10.0000/0.0000, n1 50.00";
}

void TestReceiptServices::allocation()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    Allocation a;
    a.load(threeDocuments());
    run(a, script);
    QCOMPARE(describe(a), expected);
}

// The journal is what a posting turns into payment rows: one line per document that received
// something, plus a line with an empty document id for money left over. Neither empty shares nor
// an empty remainder may produce a line.
void TestReceiptServices::allocationJournal()
{
    Allocation a;
    a.load(threeDocuments());
    run(a, QStringLiteral("cash 60; disc 10; tick W2; tick S1; tick S3"));
    QStringList lines;
    for (const receipt::JournalLine& l : a.journal())
        lines << QStringLiteral("%1 %2/%3").arg(l.documentId.isEmpty() ? QStringLiteral("rest") : l.documentId,
                                                l.cash.toString(2), l.discount.toString(2));
    // S3 was ticked but received nothing: no line for it.
    QCOMPARE(lines, QStringList({QStringLiteral("W2 40.00/10.00"), QStringLiteral("S1 20.00/0.00")}));
    // Unticking S1 frees its 20 cash, so the S1 line gives way to a remainder line and the size
    // stays at two.
    a.tick(a.indexOf(QStringLiteral("S1")), false);
    QCOMPARE(a.journal().size(), 2);
    QCOMPARE(a.journal().last().documentId, QString());
    QCOMPARE(a.journal().last().cash, dec("20"));
    // Loading starts afresh.
    a.load(threeDocuments());
    QCOMPARE(describe(a), QStringLiteral("W2 -, S1 -, S3 -, left 0.0000/0.0000, n0 0.00"));
}

void TestReceiptServices::openDocumentsAndPreparingWritesNothing()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const QStringList before = testing::dumpTables(db);
    QStringList ids;
    // Read once from the database and then used for the allocation below, the same path a prepared
    // receipt takes: openDocuments, load, ticks.
    const QList<OpenDocument> open = receipt::openDocuments(db, kCustomer);
    for (const OpenDocument& d : open)
        ids << QStringLiteral("%1 %2 %3").arg(d.id).arg(d.kind).arg(
            ledger::customerOutstanding(d.receivable, d.received, d.discount, d.prepayment).toString(4));
    // The sale paid in full, the return and the opening are never offered; the repair order is.
    QCOMPARE(ids, QStringList({kW2 + QStringLiteral(" 4 50.0000"), kS1 + QStringLiteral(" 1 100.0000"),
                               kS3 + QStringLiteral(" 1 30.8333")}));
    const receipt::CustomerTotals t = receipt::customerTotals(db, kCustomer);
    QCOMPARE(t.receivable.toString(4), QStringLiteral("290.3333"));
    QCOMPARE(t.prepayment.toString(4), QStringLiteral("10.0000"));
    // The balance shown beside the documents is K1's full 220.8333, more than the 180.8333 of its
    // open documents, because the opening, the return and the deducted prepayment count as well.
    QCOMPARE(t.balance().toString(4), QStringLiteral("220.8333"));
    QCOMPARE(receipt::findCustomer(db, kCustomer)->linkman, QStringLiteral("刘师傅"));
    // An unknown code gives an empty result and not an error.
    QVERIFY(!receipt::findCustomer(db, QStringLiteral("K9")));
    // A receipt prepared and then cancelled writes nothing: the work columns stay untouched.
    Allocation a;
    a.load(open);
    // Goes through ticking, unticking and reallocating, the steps that change shares most, so a
    // write hidden in one of them would show in the dump below.
    run(a, QStringLiteral("cash 150; disc 10; all; untick S1; realloc"));
    QCOMPARE(testing::dumpTables(db), before);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Checks every table a posting touches for one receipt: the receipt's own PJ_CK row, the KhFk
// payment rows, the settled documents, the balance and the UseLog line. The ticked ids are passed
// as S1, W2, S3, yet the allocation follows document order, with W2 first.
void TestReceiptServices::postsTheReceipt()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    // 150 and 60 over the three: W2 50 by discount, S1 10 discount + 90 cash, S3 30.8333 cash,
    // 29.1667 cash left over as prepayment.
    const receipt::Posted p = receipt::post(contextFor(db), docOf({kS1, kW2, kS3}, "150", "60"));
    QCOMPARE(p.number, QStringLiteral("SK20260214093015"));
    // The date comes from the document and the time of day from the clock, while the number above
    // is taken from the clock alone.
    QCOMPARE(p.dateTime, QStringLiteral("2026-02-13 09:30:15"));
    // SS and YH hold the entered 150 and 60, whereas SS_je and YH_je hold the parts no document
    // took, 29.1667 and 0. Storing the full sums in SS_je would count the allocated money twice,
    // since the paid documents carry it too.
    QCOMPARE(rows(db, QStringLiteral("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,"
                                     "Dj_zt,Settlement,SS,sm,YH,U_Name,YFK_JE from PJ_CK where id=:v0"),
                  {p.number}),
             QStringList({QStringLiteral("SK20260214093015|2026-02-13 09:30:15|K1|东风修理厂|||0.0000|29.1667|0.0000|张三|二月货款|3|"
                                         "现金|150.0000|收款:[现金]收款于[东风修理厂]150.00元.分配给：")
                          + kW2 + u';' + kS1 + u';' + kS3 + QStringLiteral(";|60.0000|admin|0.0000")}));
    // Ordering by rowid shows the insertion order: the three documents, then the remainder, whose
    // FkTo_ID is the receipt's own number. Cash adds up to 90 + 30.8333 + 29.1667 = 150 and
    // discount to 50 + 10 = 60.
    QCOMPARE(rows(db, QStringLiteral("select FkTo_ID,Date_Time,Fk_je,Yh_je,zt,Settlement,C_id,C_Name,Personnel_Name "
                                     "from KhFk where Fk_ID=:v0 order by rowid"),
                  {p.number}),
             QStringList({kW2 + QStringLiteral("|2026-02-13 09:30:15|0.0000|50.0000|3|现金|K1|东风修理厂|张三"),
                          kS1 + QStringLiteral("|2026-02-13 09:30:15|90.0000|10.0000|3|现金|K1|东风修理厂|张三"),
                          kS3 + QStringLiteral("|2026-02-13 09:30:15|30.8333|0.0000|3|现金|K1|东风修理厂|张三"),
                          p.number + QStringLiteral("|2026-02-13 09:30:15|29.1667|0.0000|3|现金|K1|东风修理厂|张三")}));
    // New shares are added to earlier payments: S3 goes from 10 to 40.8333 and keeps its 9.5
    // discount. fk_zt becomes 1 on the documents this receipt settled, while the sale that was not
    // ticked is left as it was.
    QCOMPARE(rows(db, QStringLiteral("select id,SS_je,YH_je,fk_zt from PJ_CK where Dj_zt in (1,4) and C_id='K1' order by id")),
             QStringList({kW2 + QStringLiteral("|30.0000|50.0000|1"), QStringLiteral("XS2026010201-0001|20.0000|0.0000|0"),
                          kS1 + QStringLiteral("|90.0000|10.0000|1"), kS3 + QStringLiteral("|40.8333|9.5000|1")}));
    QCOMPARE(balanceOf(db, kCustomer).toString(4), QStringLiteral("10.8333"));
    // Another customer's balance must not move.
    QCOMPARE(balanceOf(db, QStringLiteral("K2")).toString(4), QStringLiteral("70.0000"));
    QCOMPARE(rows(db, QStringLiteral("select Date_Time,U_Name,Content from UseLog")),
             QStringList({QStringLiteral("2026-02-14 09:30:15|admin|操作员:admin;销售收款收款金额:150.00优惠金额:60.00")}));
    QVERIFY(receipt::openDocuments(db, kCustomer).isEmpty());
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Each row states the payment rows, the remainder kept on the receipt and the new balance. The
// balance is always 220.8333 less cash and discount, so the first row gives 220.8333 - 90 - 10 =
// 120.8333, whether or not the money found a document.
void TestReceiptServices::postCases_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QStringList>("journal"); // FkTo_ID (S1/W2/S3/SK) cash/discount
    QTest::addColumn<QString>("header");      // SS_je/YH_je and the allocation list
    QTest::addColumn<QString>("balance");
    QTest::newRow("money exactly covers") << QStringList{kS1} << "90" << "10" << QStringList{"S1 90.0000/10.0000"}
                                          << "0.0000/0.0000 S1;" << "120.8333";
    // Without a ticked document the whole 50 and 5 become one remainder row, and the allocation
    // text is empty. That is why the expected header ends in a blank.
    QTest::newRow("no document ticked") << QStringList{} << "50" << "5" << QStringList{"SK 50.0000/5.0000"}
                                        << "50.0000/5.0000 " << "165.8333";
    QTest::newRow("cash over two, nothing left") << QStringList{kW2, kS1} << "100" << "0"
                                                 << QStringList{"W2 50.0000/0.0000", "S1 50.0000/0.0000"} << "0.0000/0.0000 W2;S1;"
                                                 << "120.8333";
    // S1 gets no payment row but still appears in the receipt's allocation text, which lists the
    // ticked documents and not the paid ones.
    QTest::newRow("ticked document that gets nothing") << QStringList{kS1, kW2} << "50" << "0" << QStringList{"W2 50.0000/0.0000"}
                                                       << "0.0000/0.0000 W2;S1;" << "170.8333";
    QTest::newRow("discount 10 cash 100 on one owing 50") << QStringList{kW2} << "100" << "10"
                                                          << QStringList{"W2 40.0000/10.0000", "SK 60.0000/0.0000"}
                                                          << "60.0000/0.0000 W2;" << "110.8333";
    // Discount can be left over just like cash: S3 takes 30.8333 of the 40, and 9.1667 stays on
    // the receipt.
    QTest::newRow("discount only, remainder of discount") << QStringList{kS3} << "0" << "40"
                                                          << QStringList{"S3 0.0000/30.8333", "SK 0.0000/9.1667"}
                                                          << "0.0000/9.1667 S3;" << "180.8333";
}

void TestReceiptServices::postCases()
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
    // The Latin-1 buffers live until the end of this statement, which is long enough because docOf
    // turns them into Money before it returns.
    const receipt::Posted p = receipt::post(contextFor(db), docOf(ticked, amount.toLatin1().constData(), discount.toLatin1().constData()));
    // Takes the id by value since replace() changes it in place. Putting the short names in for
    // the real numbers, including the receipt number known only after posting, keeps the data rows
    // readable.
    const auto shortId = [&](QString id) {
        return id.replace(kS1, QStringLiteral("S1")).replace(kW2, QStringLiteral("W2")).replace(kS3, QStringLiteral("S3"))
            .replace(p.number, QStringLiteral("SK"));
    };
    QStringList got;
    for (const QString& r : rows(db, QStringLiteral("select FkTo_ID,Fk_je,Yh_je from KhFk where Fk_ID=:v0 order by rowid"), {p.number})) {
        const QStringList c = r.split(u'|');
        got << shortId(c.at(0)) + u' ' + c.at(1) + u'/' + c.at(2);
    }
    QCOMPARE(got, journal);
    const QStringList h = rows(db, QStringLiteral("select SS_je,YH_je,sm from PJ_CK where id=:v0"), {p.number}).first().split(u'|');
    // The part of sm after the marker is the list of ticked ids, each followed by a semicolon;
    // shortId works on the whole list at once.
    QCOMPARE(h.at(0) + u'/' + h.at(1) + u' ' + shortId(h.at(2).section(QStringLiteral("分配给："), 1)), header);
    QCOMPARE(balanceOf(db, kCustomer).toString(4), balance);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// One bad value per row, so the reported field and message can come from that value alone. The
// field matters to the dialog, which moves the focus to it.
void TestReceiptServices::refusals_data()
{
    QTest::addColumn<QString>("field"); // the ReceiptDoc member changed
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("message");
    const int C = int(receipt::Field::Customer), M = int(receipt::Field::Settlement), H = int(receipt::Field::Handler),
              A = int(receipt::Field::Amount), D = int(receipt::Field::Discount);
    QTest::newRow("no customer") << "customer" << "" << C << "请选择客户！";
    QTest::newRow("unknown customer") << "customer" << "K9" << C << "请选择客户！";
    // A single blank and not an empty text: a method made of white space counts as missing.
    QTest::newRow("no payment method") << "settlement" << " " << M << "请选择付款方式！";
    QTest::newRow("no handler") << "handler" << "" << H << "请选择经办人！";
    QTest::newRow("negative amount") << "amount" << "-0.01" << A << "收款金额不能小于0！";
    QTest::newRow("negative discount") << "discount" << "-5" << D << "优惠金额不能小于0！";
    // Handled by the last branch of refusals(), which clears both amounts; either one alone may be
    // zero, as the discount-only posting shows.
    QTest::newRow("both zero") << "zero" << "" << A << "付款金额与优惠金额不能同时为零！";
}

void TestReceiptServices::refusals()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, problem);
    QFETCH(QString, message);
    testing::OpenSet s;
    seed(s.db());
    // Starts from a receipt that would post, so the one changed member is the sole reason for a
    // refusal.
    receipt::ReceiptDoc d = docOf({kS1}, "10", "1");
    if (field == QStringLiteral("customer"))
        d.customerId = value;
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
    // The rule is tested on two paths: check() returns the problem for a window to show, and
    // post() throws Refused with the same text. A caller that skips check() must still be unable
    // to write anything.
    const receipt::Problem p = receipt::check(s.db(), d);
    QCOMPARE(int(p.field), problem);
    QCOMPARE(p.message, message);
    const QStringList before = testing::dumpTables(s.db());
    try {
        receipt::post(contextFor(s.db()), d);
        QFAIL("posted");
    } catch (const receipt::Refused& e) {
        QCOMPARE(QString::fromStdString(e.what()), message);
    }
    QCOMPARE(testing::dumpTables(s.db()), before);
}

// Imitates a document paid elsewhere while a receipt was being prepared. W2 is settled by the
// first posting, so the second must be refused as a whole: S1 is still open, but it may not be
// paid on its own.
void TestReceiptServices::documentSettledMeanwhileIsRefused()
{
    testing::OpenSet s;
    seed(s.db());
    receipt::post(contextFor(s.db()), docOf({kW2}, "50", "0"));
    // Taken after the first posting, because that one is meant to stay.
    const QStringList before = testing::dumpTables(s.db());
    QVERIFY_THROWS_EXCEPTION(receipt::Refused, receipt::post(contextFor(s.db(), QTime(9, 40)), docOf({kW2, kS1}, "60", "0")));
    QCOMPARE(testing::dumpTables(s.db()), before);
}

// The number is built from the clock to the second, so a taken number must be stepped over. With
// the clock held at 08:00:00 and that number in use, the two receipts end in 080001 and 080002.
void TestReceiptServices::numbersStayUnique()
{
    testing::OpenSet s;
    seed(s.db());
    // The opening already carries SK20251231080000; two receipts in one second.
    ledger::Context ctx = contextFor(s.db());
    ctx.clock = [] { return QDateTime(QDate(2025, 12, 31), QTime(8, 0)); };
    QCOMPARE(receipt::post(ctx, docOf({}, "1", "0")).number, QStringLiteral("SK20251231080001"));
    QCOMPARE(receipt::post(ctx, docOf({}, "1", "0")).number, QStringLiteral("SK20251231080002"));
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select count(distinct id) from PJ_CK where id like 'SK%'")).toInt(), 3);
}

// Names a table, an event and which occurrence of it is to fail. The receipt used has three
// documents and a remainder, hence four KhFk inserts: the third is the last document's and the
// fourth the remainder's.
void TestReceiptServices::failureAtEachStepLeavesNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("occurrence");
    QTest::newRow("first journal row") << "KhFk" << "INSERT" << 1;
    QTest::newRow("third journal row") << "KhFk" << "INSERT" << 3;
    QTest::newRow("second document") << "PJ_CK" << "UPDATE" << 2;
    QTest::newRow("header") << "PJ_CK" << "INSERT" << 1;
    QTest::newRow("balance") << "CustomerBasic" << "UPDATE" << 1;
    QTest::newRow("remainder row") << "KhFk" << "INSERT" << 4;
    QTest::newRow("log line") << "UseLog" << "INSERT" << 1;
}

void TestReceiptServices::failureAtEachStepLeavesNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(int, occurrence);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const QStringList before = testing::dumpTables(db);
    // The counter table and the trigger are temp objects, so they stay out of the account file.
    // The trigger adds a row per matching event and aborts when the count reaches the wanted
    // occurrence.
    db::exec(db, QStringLiteral("create temp table hits(n integer)"));
    db::exec(db, QStringLiteral("create temp trigger fail_at after %1 on main.%2 begin insert into hits values(1);"
                                "select raise(abort,'injected') where (select count(*) from hits)=%3; end")
                     .arg(event, table)
                     .arg(occurrence));
    try {
        receipt::post(contextFor(db), docOf({kS1, kW2, kS3}, "150", "60"));
        // Reached when the trigger never fired, for instance because an occurrence number is too
        // high for this receipt. Without it such a row would pass without testing a failure.
        QFAIL("posted");
    } catch (const db::DbError& e) {
        QVERIFY(e.text().contains(QStringLiteral("injected")));
    }
    // The trigger uses the counter table, so it is dropped first; both must be gone before the
    // receipt is posted again.
    db::exec(db, QStringLiteral("drop trigger temp.fail_at"));
    db::exec(db, QStringLiteral("drop table temp.hits"));
    QCOMPARE(testing::dumpTables(db), before);
    // The same receipt goes through once the fault is gone.
    receipt::post(contextFor(db), docOf({kS1, kW2, kS3}, "150", "60"));
    QCOMPARE(balanceOf(db, kCustomer).toString(4), QStringLiteral("10.8333"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// The same promise as for a failing statement, but with the process dying. There no code can roll
// back, so the file itself must come back to the state before the transaction when the parent
// reads it.
void TestReceiptServices::killedProcessLeavesNothing()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    // The child process works on the same database file, so the parent's dump sees whatever the
    // child left behind.
    const QString path = db.databaseName();
    const QStringList before = testing::dumpTables(db);
    // Captures nothing and builds its context from the connection it is handed, so it does not use
    // the parent's.
    const auto posting = [](const QSqlDatabase& child) { receipt::post(contextFor(child), docOf({kS1, kW2, kS3}, "150", "60")); };
    for (const testing::CrashPoint& at : {testing::CrashPoint{QStringLiteral("KhFk"), QStringLiteral("INSERT"), 2},
                                          testing::CrashPoint{QStringLiteral("PJ_CK"), QStringLiteral("INSERT"), 1},
                                          testing::CrashPoint{QStringLiteral("UseLog"), QStringLiteral("INSERT"), 1}}) {
        QCOMPARE(testing::postInChild(path, at, posting, true), testing::ChildEnd::Killed);
        QCOMPARE(testing::dumpTables(db), before);
    }
    // An empty crash point lets the child run to its end. This proves that the posting does work
    // in a child and that the kills above were the reason nothing was written.
    QCOMPARE(testing::postInChild(path, {}, posting, true), testing::ChildEnd::Finished);
    QCOMPARE(balanceOf(db, kCustomer).toString(4), QStringLiteral("10.8333"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Posts six receipts that mix part payments, discounts and prepayments, and checks after each that
// balance and documents moved together. Their order matters: the fifth settles S1 and S3, and a
// receipt ticking a settled document is refused.
void TestReceiptServices::invariantsAfterASequence()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    // The prepayment of 10 deducted on S3 is in the balance but not in S3's outstanding amount.
    const Money start = drift(db, kCustomer);
    QCOMPARE(start.toString(4), QStringLiteral("10.0000"));
    const struct {
        QStringList ticked;
        const char* amount;
        const char* discount;
    } receipts[] = {{{kW2}, "20", "0"}, {{kS1, kW2}, "45.55", "2.45"}, {{}, "10", "0"},
                    {{kS3, kS1}, "0", "12.3333"}, {{kS1, kS3}, "500", "0"}, {{}, "0.01", "0.02"}};
    int minute = 0;
    for (const auto& r : receipts) {
        // A new minute per receipt gives each its own number and time.
        receipt::post(contextFor(db, QTime(10, ++minute)), docOf(r.ticked, r.amount, r.discount));
        QCOMPARE(drift(db, kCustomer), start);
        QCOMPARE(testing::checkInvariants(db), QStringList());
    }
    // Everything is settled; what was received beyond the documents is a prepayment.
    QVERIFY(receipt::openDocuments(db, kCustomer).isEmpty());
    // The six receipts add up to 590.3633 in cash and discount, and 220.8333 - 590.3633 = -369.53.
    QCOMPARE(balanceOf(db, kCustomer).toString(4), QStringLiteral("-369.5300"));
    QCOMPARE(balanceOf(db, QStringLiteral("K2")).toString(4), QStringLiteral("70.0000"));
}

// Receivables per customer as the accounts window shows them; the sale with a prepayment
// deducted is the window's own example (je equals the balance).
void TestReceiptServices::accountsLists()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    // K3 paid 50 ahead on 1 January, then bought for 100 with 30 received and 20 of the prepayment
    // deducted. The sale owes 50, and the stored balance is 20.
    db::execScript(db, QStringLiteral(
        "insert into CustomerBasic(C_ID,C_Name,C_Money) values('K3','南站汽修',20);\n"
        "insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,SS,YH,YFK_JE,sm,Dj_zt) "
        "values('SK20260101090000','2026-01-01 09:00:00','K3','南站汽修',0,50,0,50,0,0,'预收',3);\n"
        "insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,SS,YH,YFK_JE,sm,Dj_zt) "
        "values('XS2026011001-0001','2026-01-10 10:00:00','K3','南站汽修',100,30,0,30,0,20,'销售',1)"));
    receipt::post(contextFor(db), docOf({kS1}, "30", "0"));
    receipt::AccountsFilter f;
    // The range starts on 3 January, which leaves out K3's prepayment of the 1st and K1's paid
    // sale and opening. Its last day is the date of the receipt posted above.
    f.from = QDate(2026, 1, 3);
    f.to = QDate(2026, 2, 13);
    const auto list = [&](const receipt::SearchQuery& q) { return rows(db, q.sql, q.args); };
    // After code and name come receivable, received, discount, deducted prepayment, owed, held
    // ahead and je. The last is owed less held ahead plus deducted. K1 has 150.8333 - 10 + 10 =
    // 150.8333, where the 10 held ahead is the return; K3 has 50 - 0 + 20 = 70.
    QCOMPARE(list(receipt::customerSummary(f)),
             QStringList({QStringLiteral("K1|东风修理厂|230.3333|70.0000|9.5000|10.0000|150.8333|10.0000|150.8333"),
                          QStringLiteral("K2|西城车行|70.0000|0.0000|0.0000|0.0000|70.0000|0.0000|70.0000"),
                          QStringLiteral("K3|南站汽修|100.0000|30.0000|0.0000|20.0000|50.0000|0.0000|70.0000")}));
    // allAccounts drops the date limits, so K3's 50 prepayment joins in: received becomes 80, and
    // je is 50 - 50 + 20 = 20, the stored balance.
    f.allAccounts = true;
    f.customerName = QStringLiteral("南站汽修");
    QCOMPARE(list(receipt::customerSummary(f)),
             QStringList({QStringLiteral("K3|南站汽修|100.0000|80.0000|0.0000|20.0000|50.0000|50.0000|20.0000")}));
    f.customerName.clear();
    // The customer's documents: what a document owes or holds ahead, newest first.
    QStringList docs;
    // Of each row, the number and the columns for owed and held ahead are compared; a document
    // fills one of the two and shows zero in the other.
    for (const QString& r : list(receipt::customerDocuments(f, QStringLiteral("K3"))))
        docs << r.section(u'|', 0, 0) + u' ' + r.section(u'|', 8, 9);
    QCOMPARE(docs, QStringList({QStringLiteral("XS2026011001-0001 50.0000|0.0000"), QStringLiteral("SK20260101090000 0.0000|50.0000")}));
    // Customers who owe: K2 drops out once its prepayment exceeds its sale.
    receipt::post(contextFor(db, QTime(9, 31)), [] {
        receipt::ReceiptDoc d = docOf({}, "100", "0");
        d.customerId = QStringLiteral("K2");
        return d;
    }());
    f.owingCustomers = true;
    QStringList owing;
    for (const QString& r : list(receipt::customerSummary(f)))
        owing << r.section(u'|', 0, 0) + u' ' + r.section(u'|', 8, 8);
    // K1's seeded sale with a deduction counts it back in, as the window's formula says.
    QCOMPARE(owing, QStringList({QStringLiteral("K1 190.8333"), QStringLiteral("K3 20.0000")}));
}

// Covers the searches behind the accounts window, one filter at a time on a shared filter object.
// A filter set for one check is cleared before the next, since a leftover would quietly narrow the
// later results.
void TestReceiptServices::accountsFilters()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    db::exec(db, QStringLiteral("update CustomerBasic set C_Type='0101' where C_ID='K1'"));
    // W2 owes 50, so this settles it and leaves 30 on the receipt; the checks below rely on both
    // facts.
    const receipt::Posted p = receipt::post(contextFor(db), docOf({kW2}, "80", "0"));
    receipt::AccountsFilter f;
    f.from = QDate(2026, 1, 5);
    f.to = QDate(2026, 2, 13);
    // Cuts one column out of each result row, by default the first, which holds the document or
    // customer code in most of these queries.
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
    // The dates are ignored here: the opening of 2025 appears although the range starts in 2026.
    // The new receipt is absent because it holds money ahead and owes nothing.
    QCOMPARE(ids(receipt::documentLedger(f)), QStringList({kS3, kS1, QStringLiteral("XS2026010401-0001"),
                                                          QStringLiteral("SK20251231080000")}));
    f.owingDocuments = false;
    // The receipt kept 30 ahead: it shows owing -30.
    QCOMPARE(rows(db, receipt::documentLedger(f, 3).sql, receipt::documentLedger(f, 3).args).first().section(u'|', 8, 8),
             QStringLiteral("-30.0000"));
    // W2 is dated 3 January and falls before the range; moving the start to the 1st brings it in,
    // so the kind filter works together with the dates.
    QCOMPARE(ids(receipt::documentLedger(f, 4)), QStringList());
    f.from = QDate(2026, 1, 1);
    QCOMPARE(ids(receipt::documentLedger(f, 4)), QStringList({kW2}));
    // Customer types and handlers are bound values: a quote is just text.
    f.customerTypes = QStringList{QStringLiteral("0101")};
    QVERIFY(!ids(receipt::documentList(f), 2).contains(QStringLiteral("西城车行")));
    QVERIFY(ids(receipt::documentList(f), 2).contains(QStringLiteral("东风修理厂")));
    // Pasted into the statement, this text would make the condition true for all rows. As a bound
    // value it is merely a type no customer has, and the result is empty.
    f.customerTypes = QStringList{QStringLiteral("0101' or '1'='1")};
    QCOMPARE(ids(receipt::documentList(f)), QStringList());
    QCOMPARE(ids(receipt::customerSummary(f)), QStringList());
    f.customerTypes.clear();
    f.handler = QStringLiteral("x' or 1=1 --");
    QCOMPARE(ids(receipt::documentLedger(f)), QStringList());
    f.handler.clear();
    // The name search finds by code, name, short name and plate among customers not stopped.
    QCOMPARE(ids(receipt::customerSearch(QStringLiteral("修理"))), QStringList({QStringLiteral("K1")}));
    // A percent sign is searched for as a character and not as a wildcard, so it finds nobody,
    // whereas an empty text lists both customers.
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
    QCOMPARE(rows(db, receipt::documentLines(kS1).sql, receipt::documentLines(kS1).args),
             QStringList({kS1 + QStringLiteral("|2026-01-05 09:00:00|东风修理厂|总库|P1|机油滤清器|个|25.0000|0.9000|4.0000|90.0000|销售|1|0")}));
    // The name comes from RepairBasic, so labour codes are resolved apart from part codes.
    QCOMPARE(ids(receipt::documentLines(kW2), 5), QStringList({QStringLiteral("更换机油")}));
    QCOMPARE(ids(receipt::documentLines(p.number)), QStringList());
    f.from = QDate(2026, 1, 1);
    // Newest first: the return counts -25, and the sale 25 x 4 = 100, without the 0.9 that
    // documentLines applies.
    QCOMPARE(ids(receipt::reconciliationLines(f), 9),
             QStringList({QStringLiteral("-25.0000"), QStringLiteral("100.0000"), QStringLiteral("40.0000")}));
    f.customerName = QStringLiteral("西城车行");
    QCOMPARE(ids(receipt::reconciliationLines(f)), QStringList());
    f.customerName.clear();
    // The return is the one line with Zt 5, so this finds its generated key without assuming its
    // value.
    const qint64 line = db::scalar(db, QStringLiteral("select Auto_ID from StockChange where Zt=5")).toLongLong();
    receipt::setReconciled(db, line, true);
    QCOMPARE(db::scalar(db, QStringLiteral("select Compare_ZW from StockChange where Auto_ID=:v0"), {line}).toInt(), 1);
}

// The history of a document lists what paid it, each with the kind of the paying document, and
// every kind goes to its own print.
void TestReceiptServices::historyAndPrints()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const receipt::Posted p = receipt::post(contextFor(db), docOf({kW2}, "20", "0"));
    QCOMPARE(rows(db, receipt::receiptHistory(kW2).sql, receipt::receiptHistory(kW2).args),
             QStringList({kW2 + QStringLiteral("|2026-01-03 10:00:00|30.0000|0.0000|现金|1|4"),
                          p.number + QStringLiteral("|2026-02-13 09:30:15|20.0000|0.0000|现金|3|3")}));
    QCOMPARE(receipt::documentKind(db, kW2), 4);
    // An unknown number gives kind 0, and printMethod has no print for 0, so the caller must
    // handle an empty result.
    QCOMPARE(receipt::documentKind(db, QStringLiteral("none")), 0);
    QCOMPARE(receipt::printMethod(1), docprint::Method::XS);
    QCOMPARE(receipt::printMethod(2), docprint::Method::XSTH);
    QCOMPARE(receipt::printMethod(3), docprint::Method::SKD);
    QCOMPARE(receipt::printMethod(4), docprint::Method::WXD);
    QVERIFY(!receipt::printMethod(0));
}

// drevola-sample's receipt maker on a sample set with sales left open by plain inserts.
void TestReceiptServices::sampleMakerReceivesInPart()
{
    // The sample set is a file of its own under the test's home folder, opened on a separate
    // connection named sample and apart from the set that OpenSet holds.
    testing::OpenSet s;
    const QString path = s.home.path(QStringLiteral("sample.db"));
    sample::createSampleSet(path, {.parts = 20, .suppliers = 4, .customers = 10, .seed = 3});
    {
        const QSqlDatabase db = db::openSqlite(QStringLiteral("sample"), path);
        {
            db::Transaction tx(db);
            QSqlQuery q = db::exec(db, QStringLiteral("select C_ID,C_Name from CustomerBasic where coalesce(C_Stop,0)=0 order by C_ID"));
            QStringList ids, names;
            while (q.next()) {
                ids << q.value(0).toString();
                names << q.value(1).toString();
            }
            // Three open documents per customer, dealt out in turn. For i = 10 the number ends in
            // 2-0010, the day is the 2nd, the amount is 100 + 75 = 175 and the kind is 1. Every
            // fourth one, starting with i = 0, is a repair order. The running index keeps the
            // numbers unique.
            for (int i = 0; i < ids.size() * 3; ++i) {
                const int k = i % int(ids.size());
                db::exec(db,
                         QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,SS,YH,YFK_JE,Dj_zt,sm) "
                                        "values(:v0,:v1,:v2,:v3,'总库',:v4,0,0,0,0,0,:v5,'销售')"),
                         {QStringLiteral("XS2026010%1-%2").arg(1 + i % 9).arg(i, 4, 10, QLatin1Char('0')),
                          QStringLiteral("2026-01-0%1 10:00:00").arg(1 + i % 9), ids.at(k), names.at(k), 100 + 7.5 * i,
                          i % 4 == 0 ? 4 : 1});
                // Plain inserts bypass the posting code, so the balance has to be raised by the
                // same amount by hand; otherwise the invariant check after the commit would fail
                // before the sample maker had run.
                db::exec(db, QStringLiteral("update CustomerBasic set C_Money=C_Money+:v0 where C_ID=:v1"), {100 + 7.5 * i, ids.at(k)});
            }
            tx.commit();
        }
        QCOMPARE(testing::checkInvariants(db), QStringList());
        QString summary;
        // The callback overwrites its text at each call, so the last line reported is the one
        // compared with the database.
        sample::postDocuments(db, {.documents = 200, .seed = 9}, [&](const QString& line) { summary = line; });
        // The text pattern picks out receipts by the opening words a posting writes into sm, so
        // other documents of kind 3 are not counted.
        const int receipts = db::scalar(db, QStringLiteral("select count(*) from PJ_CK where Dj_zt=3 and sm like '收款:%'")).toInt();
        QVERIFY(receipts > 0);
        QVERIFY2(summary.contains(QStringLiteral("customer receipt %1").arg(receipts)), qPrintable(summary));
        // Receipts go in part, and some money is taken ahead with nothing ticked.
        QVERIFY(db::scalar(db, QStringLiteral("select count(*) from PJ_CK where Dj_zt in (1,4) and SS_je>0 and round(%1,4)>0")
                                   .arg(ledger::customerOutstandingSql()))
                    .toInt()
                > 0);
        // A text that stops right after the allocation marker has no document ids, which means the
        // receipt was posted with nothing ticked.
        QVERIFY(db::scalar(db, QStringLiteral("select count(*) from PJ_CK where Dj_zt=3 and sm like '%分配给：'")).toInt() > 0);
        QCOMPARE(testing::checkInvariants(db), QStringList());
    }
    db::closeConnection(QStringLiteral("sample"));
}

// No widgets are used here, so a core application is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestReceiptServices)
#include "tst_receipt_services.moc"
