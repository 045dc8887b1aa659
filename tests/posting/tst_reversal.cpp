// Reversal of documents posted by the purchasing, sales and receipt services: the shortfall
// policy, what the counterpart's balance, the journals, the points and the stock get back, the
// archive, the numbering, a document gone meanwhile, failures injected at each step, a process
// killed mid-way, and the books' invariants over mixed sequences with a cleared date range.
#include "core/admin/DataClearing.h"
#include "docservices/print/PrintData.h"
#include "platform/Db.h"
#include "posting/Reversal.h"
#include "purchasing/PurchasePosting.h"
#include "sales/SalePosting.h"
#include "sales/receipt/ReceiptPosting.h"
#include "support/Books.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QtTest>

using money::Fixed4;
using money::Money;
using testing::count;
using testing::row;
using testing::stockOf;

namespace {

// fromLatin1 suits number literals only; Chinese text in this file goes through QStringLiteral
// instead. Amounts stay decimal strings until Fixed4 parses them, so no binary floating point gets
// in.
Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }

// Document numbers embed this day: the first sale posted on it is expected as CK2026121401-0001,
// so changing the date breaks that test.
const QDate kDay(2026, 12, 14);
const QString kWare = QStringLiteral("总库");

// The defaults, fkc on and ckts off, let stock fall below zero without a question, which lets
// tests sell parts that were never bought. Only the shortfall test varies the two switches. The
// clock is fixed at 10:05:30 of the given day.
ledger::Context contextFor(const QSqlDatabase& db, bool fkc = true, bool ckts = false, const QDate& day = kDay)
{
    ledger::Context ctx = testing::fixedContext(db, QDateTime(day, QTime(10, 5, 30)));
    ctx.params.fkc = fkc;
    ctx.params.ckts = ckts;
    ctx.params.jfje = 10; // a point for each 10
    ctx.params.jfjf = 1;
    return ctx;
}

// G1 a supplier; K1 a cash customer, K2 an account customer holding a prepayment of 50 (its
// opening document); P1, P2 and P3 in the catalogue, nothing in stock.
void seed(const QSqlDatabase& db)
{
    // The warehouse named here must match kWare, which each purchase and sale built below carries.
    testing::warehousesOnRecord(db, {QStringLiteral("总库")});
    // K2's balance of -50 is matched by the QC-K2 header, which has 0 due and 50 received. Change
    // one without the other and the opening books no longer agree. G1 and K1 start at 0, so later
    // balances can be read straight from the amounts posted.
    db::execScript(db, QStringLiteral(
        "insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money) values('G1','华通配件',0);\n"
        "insert into CustomerBasic(C_ID,C_Name,C_Money,C_Jf,mr) values('K1','散客',0,0,1),('K2','李记汽修',-50,0,0);\n"
        "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,YS_je,SS_je,SS,sm) "
        "values('QC-K2',3,'2026-12-01 08:00:00','K2','李记汽修',0,50,0,'期初预付');\n"
        "insert into PartBasic(P_ID,P_Name) values('P1','刹车片'),('P2','机油滤清器'),('P3','火花塞');\n"
        "insert into Settlement(Settlement) values('现金');\n"
        "insert into PersonnelBasic(Personnel_id,Personnel_Name) values('01','王芳')"));
}

// One line of a test document in the order part, quantity, price, all as text. The price is before
// the discount rate that sale() applies.
struct L {
    const char* part;
    const char* qty;
    const char* price;
};

// The total is not set here, only the lines and the amount paid. The number is left empty, because
// postPurchase fills it in just before posting.
purchasing::PurchaseDoc purchase(const QList<L>& lines, const char* paid, bool ret = false, const QDate& day = kDay)
{
    purchasing::PurchaseDoc d;
    d.kind = ret ? purchasing::DocKind::Return : purchasing::DocKind::Receipt;
    d.date = day;
    d.supplierId = QStringLiteral("G1");
    d.warehouse = kWare;
    d.handler = QStringLiteral("王芳");
    d.settlement = QStringLiteral("现金");
    d.invoiceNo = QStringLiteral("FP-1");
    // PurchaseLine takes the price before the quantity, the reverse of L, so the two are swapped
    // here. {"P1", "10", "5"} means ten pieces at 5.
    for (const L& l : lines)
        d.lines << purchasing::PurchaseLine{QString::fromLatin1(l.part), dec(l.price), dec(l.qty), QStringLiteral("备注")};
    d.paid = dec(paid);
    return d;
}

// Every line gets the rate 0.9, so expected amounts are nine tenths of quantity times price: 2
// pieces at 50 come to 90. With ret set the same lines make a sales return.
sales::SaleDoc sale(const QList<L>& lines, const char* paid, const char* customer = "K1", bool ret = false,
                    const QDate& day = kDay)
{
    sales::SaleDoc d;
    d.kind = ret ? sales::DocKind::Return : sales::DocKind::Sale;
    d.date = day;
    d.customerId = QString::fromLatin1(customer);
    d.warehouse = kWare;
    d.handler = QStringLiteral("王芳");
    d.settlement = QStringLiteral("现金");
    d.invoiceNo = QStringLiteral("FP-2");
    for (const L& l : lines) {
        sales::SaleLine s;
        s.partId = QString::fromLatin1(l.part);
        s.qty = dec(l.qty);
        s.price = dec(l.price);
        s.rate = dec("0.9");
        d.lines << s;
    }
    d.paid = dec(paid);
    return d;
}

// Takes the document by value so that the proposed number goes into a copy. Callers must use the
// returned number, which is the one the posting settled on and need not be the one proposed.
QString postPurchase(const ledger::Context& ctx, purchasing::PurchaseDoc d)
{
    d.number = purchasing::nextNumber(ctx, d.kind, d.date);
    return purchasing::post(ctx, d).number;
}

// Same pattern as postPurchase. Here the difference between proposed and issued number is visible:
// a sale proposed under a reversed number comes back with the next one.
QString postSale(const ledger::Context& ctx, sales::SaleDoc d)
{
    d.number = sales::nextNumber(ctx, d.kind, d.date);
    return sales::post(ctx, d).number;
}

QString balanceOf(const QSqlDatabase& db, const char* customer)
{
    // The value comes back as text with four decimals, so expectations are written like 30.0000. A
    // negative balance is credit held by the customer.
    return row(db, QStringLiteral("select C_Money from CustomerBasic where C_ID=:v0"), {QString::fromLatin1(customer)});
}

QString pointsOf(const QSqlDatabase& db, const char* customer)
{
    return row(db, QStringLiteral("select C_Jf from CustomerBasic where C_ID=:v0"), {QString::fromLatin1(customer)});
}

// The reversal functions take the kind as a plain int. One test below has a local variable of the
// same name, which hides this function there.
int zt(ledger::MoveKind k) { return int(k); }

// What a document leaves behind: its live rows and journal rows under its number.
int liveRows(const QSqlDatabase& db, const QString& number)
{
    // Zero means none of the five tables holds a row under the number. In GhsFk and KhFk only
    // Fk_ID is compared, so a later receipt that names the document in FkTo_ID is not counted, and
    // a paid sale can still reach zero after its reversal.
    return count(db, QStringLiteral("select (select count(*) from StockChange where id=:v0)+(select count(*) from PJ_RK where id=:v0)"
                                    "+(select count(*) from PJ_CK where id=:v0)+(select count(*) from GhsFk where Fk_ID=:v0)"
                                    "+(select count(*) from KhFk where Fk_ID=:v0)"),
                 {number});
}

// Receipt, purchase return, sale and sales return under the shared failure test: each posted by
// its service on a seeded set (three lines, P1 twice), then reversed.
QList<testing::PostingKind> kinds()
{
    using testing::FailureStep;
    // Each entry pairs a label with the write at which the failure is injected. The stock and
    // archived line conditions pick P2, the middle of three lines, so the failure hits a document
    // that is partly worked through. Entries carrying false name writes a supplier document's
    // reversal does not make: receiptRowsAndArchive sees no new UseLog row and an unchanged last
    // price.
    const auto supplierSteps = [](bool ret) {
        return QList<FailureStep>{{QStringLiteral("archived header"), QStringLiteral("insert on Del_pj")},
                                  {QStringLiteral("balance"), QStringLiteral("update on ProvideBasic")},
                                  {QStringLiteral("own payment row"), QStringLiteral("delete on GhsFk")},
                                  {QStringLiteral("points"), QStringLiteral("insert on jfjl"), false},
                                  {QStringLiteral("stock"), QStringLiteral("update on Stock when new.P_ID='P2'")},
                                  {QStringLiteral("archived line"), QStringLiteral("insert on Del_StockChange when new.P_ID='P2'")},
                                  {QStringLiteral("lines deleted"), QStringLiteral("delete on StockChange")},
                                  {QStringLiteral("header deleted"), QStringLiteral("delete on PJ_RK")},
                                  {QStringLiteral("log line"), QStringLiteral("insert on UseLog"), false},
                                  {QStringLiteral("average cost"), QStringLiteral("update on Stock when new.Part_CB<>old.Part_CB"), false},
                                  {ret ? QStringLiteral("stock row made") : QStringLiteral("last price"),
                                   ret ? QStringLiteral("insert on Stock") : QStringLiteral("update on PartBasic"), false}};
    };
    // A sale and a sales return share one list, so the flag is unnamed and kept only to match
    // supplierSteps. Balance and points live in the same CustomerBasic row; the two conditions on
    // changed columns tell those updates apart.
    const auto customerSteps = [](bool) {
        return QList<FailureStep>{{QStringLiteral("archived header"), QStringLiteral("insert on Del_pj")},
                                  {QStringLiteral("balance"), QStringLiteral("update on CustomerBasic when new.C_Money<>old.C_Money")},
                                  {QStringLiteral("own receipt row"), QStringLiteral("delete on KhFk")},
                                  {QStringLiteral("points"), QStringLiteral("insert on jfjl")},
                                  {QStringLiteral("points balance"), QStringLiteral("update on CustomerBasic when new.C_Jf<>old.C_Jf")},
                                  {QStringLiteral("stock"), QStringLiteral("update on Stock when new.P_ID='P2'")},
                                  {QStringLiteral("archived line"), QStringLiteral("insert on Del_StockChange when new.P_ID='P2'")},
                                  {QStringLiteral("lines deleted"), QStringLiteral("delete on StockChange")},
                                  {QStringLiteral("header deleted"), QStringLiteral("delete on PJ_CK")},
                                  {QStringLiteral("last price"), QStringLiteral("delete on khxsje"), false},
                                  {QStringLiteral("log line"), QStringLiteral("insert on UseLog"), false}};
    };
    // P1 appears twice at different prices, so a reversal that merged or skipped lines of one part
    // would show. The lines total 40 on a purchase and 36 on a sale at the rate 0.9.
    const QList<L> lines{{"P1", "2", "10"}, {"P2", "1", "8"}, {"P1", "1", "12"}};
    QList<testing::PostingKind> out;
    // Goes through the normal document first, then the return.
    for (const bool ret : {false, true}) {
        // The lambdas capture ret and lines by value because they are stored in the returned list
        // and run after this function's locals are gone.
        out << testing::PostingKind{
            ret ? QStringLiteral("purchase return") : QStringLiteral("receipt"),
            [ret, lines](const QSqlDatabase& db) {
                seed(db);
                const ledger::Context ctx = contextFor(db);
                // This receipt comes first so that the purchase return has goods to send back: 10
                // of each part against the 3 and 1 in the document under test.
                postPurchase(ctx, purchase({{"P1", "10", "9"}, {"P2", "10", "7"}}, "0"));
                const QString number = postPurchase(ctx, purchase(lines, "15", ret));
                const int k = zt(ret ? ledger::MoveKind::PurchaseReturn : ledger::MoveKind::Purchase);
                // The check runs once here, before any failure is injected, and its text goes into
                // the scenario. The action builds a new context from the handle it is given, since
                // the seeding context belongs to the connection that was used for setup.
                return testing::Scenario{number, 0, reversal::check(ctx, number, k).text,
                                         [number, k](const QSqlDatabase& on) { reversal::post(contextFor(on), number, k); }};
            },
            supplierSteps(ret)};
    }
    for (const bool ret : {false, true}) {
        // Customer documents use K2, whose opening prepayment makes the starting balance nonzero.
        // Both the 36 due and the 20 paid are above the 10 that one point needs.
        out << testing::PostingKind{
            ret ? QStringLiteral("sales return") : QStringLiteral("sale"),
            [ret, lines](const QSqlDatabase& db) {
                seed(db);
                const ledger::Context ctx = contextFor(db);
                postPurchase(ctx, purchase({{"P1", "10", "9"}, {"P2", "10", "7"}}, "0"));
                const QString number = postSale(ctx, sale(lines, "20", "K2", ret));
                const int k = zt(ret ? ledger::MoveKind::SaleReturn : ledger::MoveKind::Sale);
                return testing::Scenario{number, 0, reversal::check(ctx, number, k).text,
                                         [number, k](const QSqlDatabase& on) { reversal::post(contextFor(on), number, k); }};
            },
            customerSteps(ret)};
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data, if there is one, to fill its rows. The tests seed their own books, so they need no
// particular order.
class TestReversal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shortfallPolicy_data();
    void shortfallPolicy();
    void receiptRowsAndArchive();
    void balanceTakesOffWhatThePostingAdded_data();
    void balanceTakesOffWhatThePostingAdded();
    void saleRowsAndArchive();
    void missingStockRowIsMade();
    void postReversePostEqualsOnePosting_data();
    void postReversePostEqualsOnePosting();
    void reversedNumberIsNeverIssuedAgain();
    void documentGoneMeanwhile();
    void failureAtEachStep_data();
    void failureAtEachStep();
    void killedMidReversal();
    void invariantsAcrossMixedSequences();
};

// A receipt of 10 with 4 sold since (stock 6), and a sales return of 2 + 3 pieces of P1 with 4
// sold since (stock 3 of the 5 it brought back): the policy follows Fkc and CK_TS as the
// posting's stock check does; the return's lines are summed per part.
void TestReversal::shortfallPolicy_data()
{
    // The columns must have the names and types that QFETCH asks for in shortfallPolicy, or the
    // test aborts at run time.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("fkc");
    QTest::addColumn<bool>("ckts");
    QTest::addColumn<int>("policy");
    QTest::addColumn<QString>("text");
    const int receipt = zt(ledger::MoveKind::Purchase);
    const int ret = zt(ledger::MoveKind::SaleReturn);
    // Only P1 is listed. P2 has 3 in stock against 3 received, and a quantity that is just covered
    // is no shortfall. The messages are compared whole, including the carriage returns.
    const QString list = QStringLiteral("\r配件编码：P1  库存数量：6  进货数量：10\r");
    QTest::newRow("receipt, Fkc off: refused") << receipt << false << true << int(reversal::Policy::Refuse)
                                               << QStringLiteral("下列配件库存数量小于进货数量，不能红冲该进货单") + list;
    QTest::newRow("receipt, Fkc and CK_TS on: asked") << receipt << true << true << int(reversal::Policy::Ask)
                                                      << QStringLiteral("下列配件库存数量小于进货数量，请确认是否继续红冲该进货单？") + list;
    // With CK_TS off the text is empty, yet the shortfall itself is still reported;
    // shortfallPolicy checks for one entry on every row.
    QTest::newRow("receipt, CK_TS off: passes") << receipt << true << false << int(reversal::Policy::Pass) << QString();
    // P1 goes 10 bought, 8 sold, 5 returned and 4 sold, which leaves 3. The 5 is the sum of the
    // return's two P1 lines, 2 and 3; taken singly, neither line would exceed the stock of 3.
    const QString returned = QStringLiteral("\r配件编码：P1  库存数量：3  退货数量：5\r");
    QTest::newRow("sales return, Fkc off: refused") << ret << false << true << int(reversal::Policy::Refuse)
                                                    << QStringLiteral("下列配件库存数量小于退货数量。不能红冲该退货单") + returned;
    QTest::newRow("sales return, Fkc and CK_TS on: asked")
        << ret << true << true << int(reversal::Policy::Ask)
        << QStringLiteral("下列配件库存数量小于退货数量，请确认是否红冲该退货单？") + returned;
    QTest::newRow("sales return, CK_TS off: passes") << ret << true << false << int(reversal::Policy::Pass) << QString();
}

void TestReversal::shortfallPolicy()
{
    QFETCH(int, kind);
    QFETCH(bool, fkc);
    QFETCH(bool, ckts);
    QFETCH(int, policy);
    QFETCH(QString, text);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const bool receipt = kind == zt(ledger::MoveKind::Purchase);
    // The setup postings use the default context, so the row's switches act on the reversal alone
    // and cannot stop the sales that create the shortage.
    QString number = postPurchase(contextFor(db), purchase({{"P1", "10", "5"}, {"P2", "3", "8"}}, "0"));
    if (!receipt) {
        // Selling 8 of the 10 first keeps the stock low enough for the return to end in a
        // shortfall. Without this sale 11 pieces would be left and the 5 returned would be
        // covered.
        postSale(contextFor(db), sale({{"P1", "8", "9"}}, "0"));
        number = postSale(contextFor(db), sale({{"P1", "2", "9"}, {"P2", "1", "8"}, {"P1", "3", "9"}}, "0", "K1", true));
    }
    postSale(contextFor(db), sale({{"P1", "4", "9"}}, "0"));
    // Only from here on do the row's Fkc and CK_TS values count, for the check and the reversal
    // alike.
    const ledger::Context ctx = contextFor(db, fkc, ckts);
    const reversal::Check c = reversal::check(ctx, number, kind);
    QVERIFY(c.live);
    QCOMPARE(int(c.policy), policy);
    QCOMPARE(c.text, text);
    QCOMPARE(c.shortfalls.size(), 1);
    // The quantity is what the reversal would take out, not the amount missing: 10 for the
    // receipt, where only 4 are lacking.
    QCOMPARE(c.shortfalls[0].qty, dec(receipt ? "10" : "5"));

    const QStringList before = testing::dumpTables(db);
    // post repeats the policy check itself, so a refusal holds even if the caller ignores the
    // result of check. The equal dumps show that nothing was written before the exception.
    if (c.policy == reversal::Policy::Refuse) {
        QVERIFY_THROWS_EXCEPTION(reversal::Refused, reversal::post(ctx, number, kind));
        QCOMPARE(testing::dumpTables(db), before);
        return;
    }
    // Asked and answered Yes, or passed: stock goes below zero, the cost stays.
    reversal::post(ctx, number, kind);
    // P1 goes from 6 to -4 and P2 from 3 to 0. The cost survives both, so a part at or below zero
    // keeps its 5 or 8.
    if (receipt) {
        QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("-4.0000@5.0000"));
        QCOMPARE(stockOf(db, QStringLiteral("P2")), QStringLiteral("0.0000@8.0000"));
    } else {
        // P1 goes from 3 to -2. P2 had 3 bought and 1 returned, so taking the 1 back leaves 3.
        QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("-2.0000@5.0000"));
        QCOMPARE(stockOf(db, QStringLiteral("P2")), QStringLiteral("3.0000@8.0000"));
    }
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// A receipt paid in part: the supplier's balance, its payment row, the archive's columns; no log
// line; the last purchase price stays.
void TestReversal::receiptRowsAndArchive()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = contextFor(db);
    const QString number = postPurchase(ctx, purchase({{"P1", "10", "5"}, {"P2", "2", "8"}}, "30"));
    // The goods come to 10 × 5 + 2 × 8 = 66, and 30 was paid, so 36 is owed.
    QCOMPARE(row(db, QStringLiteral("select Provide_Money from ProvideBasic where Provide_id='G1'")), QStringLiteral("36.0000"));
    // Counted after the posting, so that a log line written by the posting itself cannot be
    // mistaken for one from the reversal.
    const int logLines = count(db, QStringLiteral("select count(*) from UseLog"));
    const reversal::Reversed r = reversal::post(ctx, number, zt(ledger::MoveKind::Purchase));
    // The change is signed: the balance falls by the 36 still owed, not by the full 66, because
    // the payment row of 30 goes too.
    QCOMPARE(r.balanceChange, dec("-36"));
    QCOMPARE(r.lines, 2);
    QCOMPARE(row(db, QStringLiteral("select Provide_Money from ProvideBasic where Provide_id='G1'")), QStringLiteral("0.0000"));
    QCOMPARE(liveRows(db, number), 0);
    // The archived header keeps the amounts as posted, 66 due and 30 paid, although the balance is
    // already back to zero. The last column tests C_id for null, so a 1 there means that it is
    // empty.
    QCOMPARE(row(db, QStringLiteral("select id,dw_id,dw_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,dj_zt,Settlement,SS,YH,"
                                    "C_id is null from Del_pj")),
             number + QStringLiteral("|G1|华通配件|总库|FP-1|66.0000|30.0000|0.0000|王芳|1|现金|30.0000|0.0000|1"));
    // Numbers read 10.0 rather than 10.0000 because SQLite joins them inside the query, before
    // they could be formatted as in the other expectations. KC_sl is the stock as it stood after
    // each line was posted, and dzl is 1 for purchases.
    QCOMPARE(row(db, QStringLiteral("select group_concat(id||'|'||Zt||'|'||Ztsm||'|'||P_ID||'|'||Sl||'|'||Cb||'|'||KC_sl||'|'||DW_ID||'|'"
                                    "||bz||'|'||InvoiceNO||'|'||dzl,';') from Del_StockChange")),
             QStringLiteral("%1|2|配件进货|P1|10.0|5.0|10.0|G1|备注|FP-1|1.0;%1|2|配件进货|P2|2.0|8.0|2.0|G1|备注|FP-1|1.0").arg(number));
    // The Stock row stays at quantity zero and keeps its cost.
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("0.0000@5.0000"));
    QCOMPARE(row(db, QStringLiteral("select Lately_PurchasePrice from PartBasic where P_ID='P1'")), QStringLiteral("5.0000"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from UseLog")), logLines);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// The customer's balance loses what the posting added, not what the header owes now.
void TestReversal::balanceTakesOffWhatThePostingAdded_data()
{
    // The story selects the branches in the test body; the two amounts are the customer's balance
    // just before and just after the reversal.
    QTest::addColumn<QString>("story");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("beforeReversal");
    QTest::addColumn<QString>("after");
    // Sale of 2 × 50 × 0.9 = 90.
    QTest::newRow("paid 60 at the counter: the outstanding 30 only") << "counter" << "K1" << "30.0000" << "0.0000";
    // The balance is 90 - 70 - 5 = 15 beforehand. The reversal takes off 85, the 90 less the
    // discount of 5, and leaves the 70 in cash as the customer's credit.
    QTest::newRow("paid later 70 + 5 off by a receipt: credit 70") << "later" << "K1" << "15.0000" << "-70.0000";
    // The balance moves from -50 by 90 due less 30 paid to 10. The reversal takes off those 60 and
    // so restores the prepayment of 50 as well.
    QTest::newRow("prepayment 50 deducted: as before the sale") << "prepaid" << "K2" << "10.0000" << "-50.0000";
    // The signs turn round: the return puts the balance at -90 + 20 = -70, and its reversal adds
    // 70.
    QTest::newRow("a sales return refunded 20 of 90: the 70 owed back") << "return" << "K1" << "-70.0000" << "0.0000";
}

void TestReversal::balanceTakesOffWhatThePostingAdded()
{
    QFETCH(QString, story);
    QFETCH(QString, customer);
    QFETCH(QString, beforeReversal);
    QFETCH(QString, after);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = contextFor(db);
    // Keeps the bytes alive for the const char pointers handed to sale() and balanceOf(); a
    // pointer into a temporary would dangle.
    const QByteArray who = customer.toLatin1();
    postPurchase(ctx, purchase({{"P1", "10", "20"}}, "0"));
    sales::SaleDoc d = sale({{"P1", "2", "50"}}, story == QStringLiteral("counter") ? "60" : "0", who.constData(),
                            story == QStringLiteral("return"));
    // Of the 90 due, 50 comes from the prepayment and 30 is paid in cash, which leaves 10 open.
    if (story == QStringLiteral("prepaid")) {
        d.deductEnabled = d.deductTicked = true;
        d.deduction = dec("50");
        d.paid = dec("30");
    }
    if (story == QStringLiteral("return"))
        d.paid = dec("20");
    const QString number = postSale(ctx, d);
    QString receipt;
    // This receipt is a document of its own with its own number. Ticking the sale is what links
    // them, through the KhFk row whose FkTo_ID names the sale.
    if (story == QStringLiteral("later")) {
        receipt::ReceiptDoc r;
        r.counterpartId = QStringLiteral("K1");
        r.date = kDay;
        r.amount = dec("70");
        r.discount = dec("5");
        r.settlement = QStringLiteral("现金");
        r.handler = QStringLiteral("王芳");
        r.ticked = {number};
        receipt = settle::post(ctx, receipt::customerSide(), r).number;
    }
    QCOMPARE(balanceOf(db, who.constData()), beforeReversal);
    const bool isReturn = story == QStringLiteral("return");
    // The debt must be read now, because this printout works on the live rows that the reversal
    // deletes. It is compared below with the printout made from the archive.
    const QString debt = (isReturn ? docprint::PrintXSTH : docprint::PrintXS)(db, number).variables.value(QStringLiteral("欠款金额"));
    // Filtering by an empty string would match every line of the dump. The control character
    // stands in when there is no receipt and is not expected to match any.
    const QStringList receiptRows = testing::dumpTables(db).filter(receipt.isEmpty() ? QStringLiteral("\x01") : receipt);
    // This local hides the function zt, which is why the conversion to int is written out here.
    const int zt = int(story == QStringLiteral("return") ? ledger::MoveKind::SaleReturn : ledger::MoveKind::Sale);
    QCOMPARE(reversal::check(ctx, number, zt).policy, reversal::Policy::Pass);
    reversal::post(ctx, number, zt);
    QCOMPARE(balanceOf(db, who.constData()), after);
    QCOMPARE(liveRows(db, number), 0);
    // The reprint from the archive owes what the document owed (a prepayment deducted too).
    QCOMPARE((isReturn ? docprint::PrintXSTH_HC : docprint::PrintXS_HC)(db, number).variables.value(QStringLiteral("欠款金额")), debt);
    // A later receipt's header and journal rows stay as they were, its row naming the sale too.
    if (!receipt.isEmpty()) {
        // The receipt's number must not turn up in any archive table, since only the sale was
        // reversed.
        QCOMPARE(testing::dumpTables(db).filter(receipt).filter(QStringLiteral("Del_")), QStringList());
        // The comparison is limited to the receipt's header and journal lines in the dump, which
        // begin with the table name.
        QCOMPARE(testing::dumpTables(db).filter(receipt).filter(QRegularExpression(QStringLiteral("^(PJ_CK|KhFk):"))),
                 receiptRows.filter(QRegularExpression(QStringLiteral("^(PJ_CK|KhFk):"))));
        // The link to the reversed sale is kept, so the receipt still shows what it was paid for.
        QCOMPARE(count(db, QStringLiteral("select count(*) from KhFk where Fk_ID=:v0 and FkTo_ID=:v1"), {receipt, number}), 1);
    }
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// A sale's archive keeps the discount rate and the invoice; the points are taken back by one row
// naming it; the last prices stay.
void TestReversal::saleRowsAndArchive()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = contextFor(db);
    postPurchase(ctx, purchase({{"P1", "10", "20"}}, "0"));
    // 3 × 50 × 0.9 = 135, paid in full, so the balance plays no part in this test.
    const QString number = postSale(ctx, sale({{"P1", "3", "50"}}, "135"));
    // 135 at one point for each 10 gives 13; the remaining 5 earns nothing.
    QCOMPARE(pointsOf(db, "K1"), QStringLiteral("13.0000"));
    const reversal::Reversed r = reversal::post(ctx, number, zt(ledger::MoveKind::Sale));
    QCOMPARE(r.pointsBack, 13);
    QCOMPARE(pointsOf(db, "K1"), QStringLiteral("0.0000"));
    // Sorted by descending id to get the newest jfjl row first, the one written by the reversal.
    QCOMPARE(row(db, QStringLiteral("select jf_zj,jf_js,dqjf,bz from jfjl order by id desc")),
             QStringLiteral("0.0000|13.0000|0.0000|") + number);
    QCOMPARE(row(db, QStringLiteral("select dw_id,dw_Name,YS_je,SS,SS_je,dj_zt,HK_Date_Time from Del_pj")),
             QStringLiteral("K1|散客|135.0000|135.0000|135.0000|1|"));
    // Cb is the cost of 20 and not the selling price of 50. KC_sl is 7, the stock after the sale
    // took 3 of 10, and is not updated to the 10 that the reversal restores.
    QCOMPARE(row(db, QStringLiteral("select Zt,Sl,Cb,dzl,InvoiceNO,KC_sl from Del_StockChange")),
             QStringLiteral("4|3.0000|20.0000|0.9000|FP-2|7.0000"));
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("10.0000@20.0000"));
    QCOMPARE(row(db, QStringLiteral("select je from khxsje where C_id='K1' and P_id='P1'")), QStringLiteral("50.0000"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// A line whose part lost its Stock row gets one through the ledger, at the line's cost.
void TestReversal::missingStockRowIsMade()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = contextFor(db);
    // P3 was never bought, so the sale itself makes its Stock row at -2. The cost is taken as 50,
    // the price before the 0.9 rate.
    const QString number = postSale(ctx, sale({{"P3", "2", "50"}}, "0"));
    QCOMPARE(stockOf(db, QStringLiteral("P3")), QStringLiteral("-2.0000@50.0000"));
    // The -2 disappears with the row. The reversal then adds 2 to a new row starting from nothing,
    // so the result is 2 and not the 0 that an intact row would give.
    db::exec(db, QStringLiteral("delete from Stock where P_ID='P3'"));
    reversal::post(ctx, number, zt(ledger::MoveKind::Sale));
    QCOMPARE(stockOf(db, QStringLiteral("P3")), QStringLiteral("2.0000@50.0000"));
}

// Posting, reversing and posting the same document again equals posting it once, in stock,
// balance and points.
void TestReversal::postReversePostEqualsOnePosting_data()
{
    QTest::addColumn<int>("kind");
    // The same body serves all four kinds; postOnce picks the service from the kind.
    QTest::newRow("receipt") << zt(ledger::MoveKind::Purchase);
    QTest::newRow("purchase return") << zt(ledger::MoveKind::PurchaseReturn);
    QTest::newRow("sale") << zt(ledger::MoveKind::Sale);
    QTest::newRow("sales return") << zt(ledger::MoveKind::SaleReturn);
}

void TestReversal::postReversePostEqualsOnePosting()
{
    QFETCH(int, kind);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = contextFor(db);
    postPurchase(ctx, purchase({{"P1", "10", "20"}, {"P2", "5", "6"}}, "0"));
    // The inner select sorts by part so that the joined text is comparable between calls. Only the
    // quantity is read from Stock: cost is not part of this comparison. All balances are included,
    // so a change on the wrong side shows too.
    const auto books = [&db] {
        return QStringList{row(db, QStringLiteral("select group_concat(P_ID||':'||Part_SL,' ') from (select * from Stock order by P_ID)")),
                           row(db, QStringLiteral("select Provide_Money from ProvideBasic")), balanceOf(db, "K2"), pointsOf(db, "K2")};
    };
    const auto postOnce = [&] {
        const QList<L> lines{{"P1", "3", "30"}, {"P2", "1", "8"}};
        if (kind == zt(ledger::MoveKind::Purchase) || kind == zt(ledger::MoveKind::PurchaseReturn))
            return postPurchase(ctx, purchase(lines, "20", kind == zt(ledger::MoveKind::PurchaseReturn)));
        return postSale(ctx, sale(lines, "20", "K2", kind == zt(ledger::MoveKind::SaleReturn)));
    };
    const QStringList before = books();
    const QString first = postOnce();
    const QStringList once = books();
    // Guards against an empty proof: if the posting changed nothing, the comparisons below would
    // hold without the reversal doing any work.
    QVERIFY(once != before);
    reversal::post(ctx, first, kind);
    QCOMPARE(books(), before);
    // The second posting gets a number of its own, which is why the books compared hold no
    // document numbers.
    postOnce();
    QCOMPARE(books(), once);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// The archive's numbers are taken: after reversing "…-0001" the next sale of the day is "…-0002",
// even when the form proposes "…-0001".
void TestReversal::reversedNumberIsNeverIssuedAgain()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = contextFor(db);
    const QString first = postSale(ctx, sale({{"P1", "1", "10"}}, "0"));
    QCOMPARE(first, QStringLiteral("CK2026121401-0001"));
    reversal::post(ctx, first, zt(ledger::MoveKind::Sale));
    // After the reversal no live header has the number ending in 0001, so this result depends on
    // the archive being searched as well.
    QCOMPARE(sales::nextNumber(ctx, sales::DocKind::Sale, kDay), QStringLiteral("CK2026121401-0002"));
    // Calls the service directly instead of postSale, which would replace the old number with a
    // newly proposed one before posting.
    sales::SaleDoc d = sale({{"P1", "1", "10"}}, "0");
    d.number = first;
    QCOMPARE(sales::post(ctx, d).number, QStringLiteral("CK2026121401-0002"));
}

// A document reversed (or never of the kind asked) is reported and nothing changes.
void TestReversal::documentGoneMeanwhile()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = contextFor(db);
    const QString number = postSale(ctx, sale({{"P1", "1", "10"}}, "0"));
    // The number exists, but as a sale. The lookup goes by number and kind together, so asking for
    // a purchase finds nothing live.
    QCOMPARE(reversal::check(ctx, number, zt(ledger::MoveKind::Purchase)).live, false);
    const reversal::Check before = reversal::check(ctx, number, zt(ledger::MoveKind::Sale));
    QVERIFY(before.live);
    reversal::post(ctx, number, zt(ledger::MoveKind::Sale));
    const reversal::Check c = reversal::check(ctx, number, zt(ledger::MoveKind::Sale));
    QCOMPARE(c.live, false);
    // A missing document is reported as a refusal whose text names the number, so a caller that
    // looks only at the policy stops as well.
    QCOMPARE(c.policy, reversal::Policy::Refuse);
    QVERIFY(c.text.contains(number));
    // One dump serves all three attempts below: the document already reversed, a number that never
    // existed, and a kind the number was not posted under.
    const QStringList dump = testing::dumpTables(db);
    QVERIFY_THROWS_EXCEPTION(reversal::Refused, reversal::post(ctx, number, zt(ledger::MoveKind::Sale)));
    QVERIFY_THROWS_EXCEPTION(reversal::Refused, reversal::post(ctx, QStringLiteral("CK-none"), 4));
    QVERIFY_THROWS_EXCEPTION(reversal::Refused, reversal::post(ctx, number, 11));
    QCOMPARE(testing::dumpTables(db), dump);
}

// Both slots build the list anew from kinds(), so the row names and the steps looked up by the
// test come from one source.
void TestReversal::failureAtEachStep_data() { testing::addFailureRows(kinds()); }

void TestReversal::failureAtEachStep() { testing::failureAtStep(kinds()); }

// A child killed at the second archived line leaves every table as it was; the same child
// without the kill reverses the whole document.
void TestReversal::killedMidReversal()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = contextFor(db);
    postPurchase(ctx, purchase({{"P1", "10", "9"}, {"P2", "10", "7"}}, "0"));
    const QString number = postSale(ctx, sale({{"P1", "2", "10"}, {"P2", "1", "8"}, {"P1", "1", "12"}}, "10", "K2"));
    const QStringList before = testing::dumpTables(db);
    // Captures the number by value and builds its context from the handle passed in, because the
    // child process works on its own connection to the same database file.
    const auto reverse = [number](const QSqlDatabase& on) { reversal::post(contextFor(on), number, zt(ledger::MoveKind::Sale)); };
    // The kill comes at the second insert into Del_StockChange, when the reversal has begun
    // writing but is not finished.
    QCOMPARE(testing::postInChild(db.databaseName(), {QStringLiteral("Del_StockChange"), QStringLiteral("INSERT"), 2}, reverse, true),
             testing::ChildEnd::Killed);
    // Holds only if the whole reversal is one transaction: SQLite discards the unfinished work of
    // a dead process when the file is next read.
    QCOMPARE(testing::dumpTables(db), before);
    QCOMPARE(db::scalar(db, QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    // An empty kill point lets the child run to its end. This also shows that the killed attempt
    // left nothing behind to block a second one.
    QCOMPARE(testing::postInChild(db.databaseName(), {}, reverse, true), testing::ChildEnd::Finished);
    QCOMPARE(liveRows(db, number), 0);
    // Three lines are archived, so the two P1 lines are kept apart and not merged.
    QCOMPARE(count(db, QStringLiteral("select count(*) from Del_StockChange where id=:v0"), {number}), 3);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Postings, reversals and postings again over three days, a receipt paying sales in between, and
// the middle day cleared: the invariants hold after every step.
void TestReversal::invariantsAcrossMixedSequences()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    // Collects what a cleared period contributed, so that balances and stock can still be
    // reconciled once its documents are gone.
    testing::Carried carried;
// A macro because QVERIFY2 returns from the function it stands in; inside a helper a failure would
// not end the test. The step must be a string literal, as it is joined to the colon by the
// preprocessor's neighbouring literals.
#define holds(step) QVERIFY2(testing::checkInvariants(db, carried).isEmpty(), \
                             qPrintable(QStringLiteral(step ": ") + testing::checkInvariants(db, carried).join(u'\n')))
    // sales gets two numbers a day, K2's and then K1's, so size() - 2 is K2's sale of the current
    // day and last() is K1's.
    QStringList receipts, sales;
    for (int day = 0; day < 3; ++day) {
        const QDate d = kDay.addDays(day);
        const ledger::Context ctx = contextFor(db, true, false, d);
        receipts << postPurchase(ctx, purchase({{"P1", "10", "20"}, {"P2", "4", "7.5"}}, day == 1 ? "50" : "0", false, d));
        holds("receipt");
        // P3 is never bought, so its stock runs below zero and the invariants are tested on
        // negative quantities too.
        sales << postSale(ctx, sale({{"P1", "3", "40"}, {"P3", "1", "9"}}, "20", "K2", false, d));
        sales << postSale(ctx, sale({{"P2", "2", "15"}}, "27", "K1", false, d));
        // The numbers of the two returns are not kept, as nothing later reverses them.
        postSale(ctx, sale({{"P1", "1", "40"}}, "0", "K2", true, d));
        postPurchase(ctx, purchase({{"P2", "1", "7.5"}}, "7.5", true, d));
        holds("sales and returns");
        receipt::ReceiptDoc r;
        r.counterpartId = QStringLiteral("K2");
        r.date = d;
        r.amount = dec("60");
        r.discount = dec("2");
        r.settlement = QStringLiteral("现金");
        r.handler = QStringLiteral("王芳");
        // The sale comes to 129 × 0.9 = 116.10 with 20 paid, so the 60 and the discount of 2
        // settle only part of it.
        r.ticked = {sales[sales.size() - 2]};
        settle::post(ctx, receipt::customerSide(), r);
        holds("receipt of money");
        // The sale the receipt paid, then the day's receipt of goods, reversed; the sale posted again.
        reversal::post(ctx, sales[sales.size() - 2], zt(ledger::MoveKind::Sale));
        holds("sale reversed");
        // On the first day P1 stands at 10 - 3 + 1 + 3 = 11 here, and taking back the 10 received
        // leaves 1. The sale posted again then brings it to -2.
        reversal::post(ctx, receipts.last(), zt(ledger::MoveKind::Purchase));
        holds("receipt reversed");
        // The new number is deliberately left out of sales, which keeps the positions counted from
        // the end valid.
        postSale(ctx, sale({{"P1", "3", "40"}, {"P3", "1", "9"}}, "20", "K2", false, d));
        holds("sale posted again");
    }
    const QDate middle = kDay.addDays(1);
    // Must come before clearData: the day's contribution is read from documents that the clearing
    // then removes.
    carried.add(testing::carriedBy(db, middle, middle));
    clearing::clearData(*s.dm(), clearing::Mode::DateRange, middle, middle);
    holds("middle day cleared");
    // Dated a day after the last sale, so the reversal and the document it reverses fall on
    // different days.
    const ledger::Context ctx = contextFor(db, true, false, kDay.addDays(3));
    // K1's sale of the third day: it has not been reversed yet and lies outside the cleared range.
    reversal::post(ctx, sales.last(), zt(ledger::MoveKind::Sale));
    holds("a sale of the last day reversed");
    postPurchase(ctx, purchase({{"P1", "5", "22"}}, "0", false, kDay.addDays(3)));
    holds("a receipt after");
    // The helper sees a reversal that left its balance change out, and points taken back without
    // their row.
    QVERIFY(pointsOf(db, "K2") != QStringLiteral("0.0000"));
    // Changes the balance with no document behind it, which must show as exactly one broken
    // invariant. This proves that the empty results above come from a check that can fail.
    db::exec(db, QStringLiteral("update CustomerBasic set C_Money=C_Money+1 where C_ID='K2'"));
    QCOMPARE(testing::checkInvariants(db, carried).size(), 1);
    db::exec(db, QStringLiteral("update CustomerBasic set C_Jf=C_Jf-1 where C_ID='K2'"));
    // The count goes from 1 to 2, so the points mismatch is reported separately from the balance
    // and neither hides the other.
    QCOMPARE(testing::checkInvariants(db, carried).size(), 2);
#undef holds
}

// Supplies main() for the test program. The moc output is included below it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestReversal)
#include "tst_reversal.moc"
