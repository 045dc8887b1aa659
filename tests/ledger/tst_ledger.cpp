/*
 * Checks the ledger's writers by posting through them and reading the tables back. A test body
 * opens its own OpenSet, builds a Context whose clock and operator are fixed, and calls ledger
 * functions inside a db::Transaction, which the writers insist on. Results are then compared three
 * ways: the value returned, the rows written, and the book-wide checks such as checkInvariants and
 * checkMovementTotals. Two tests break a receipt half-way, once by an error and once by killing a
 * child process, and compare full table dumps from before and after. The last test judges stock
 * shortfalls, which reads the books without changing them.
 */
#include "core/ledger/Accounts.h"
#include "core/ledger/Archive.h"
#include "core/ledger/CashBank.h"
#include "core/ledger/Journal.h"
#include "core/ledger/MovementTotals.h"
#include "core/ledger/Numbering.h"
#include "core/ledger/Shortfalls.h"
#include "core/ledger/StockLedger.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "support/Books.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QThread>
#include <QtTest>

using ledger::MoveKind;
using money::Fixed4;
using testing::count;
using testing::stockOf;

namespace {

// Amounts enter as text, so a value such as 12.3456 reaches Fixed4 without passing through a
// double first. The text is read as Latin-1, which is enough for digits, sign and point.
Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }

// The operator name decides which movements count towards a document sequence, and the code "01"
// appears in the claimed numbers just before the dash, so a changed default would alter the
// expected texts in the numbering tests.
ledger::Context contextFor(const QSqlDatabase& db, const QString& op = QStringLiteral("admin"),
                           const QString& code = QStringLiteral("01"))
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = op;
    ctx.operatorCode = code;
    // A clock that stands still makes time-stamped results predictable: the log text, the points
    // row and FK20260214093015 are all compared literally against this moment.
    ctx.clock = [] { return QDateTime(QDate(2026, 2, 14), QTime(9, 30, 15)); };
    return ctx;
}

// Builds a line with a fixed date text equal to the context's clock. The quantity is given
// unsigned, since the kind decides the direction. Tests that need labour, kindText, costIn or
// another month set those fields on the returned copy.
ledger::StockLine line(MoveKind kind, const char* part, const char* qty, const char* price,
                       const QString& docNo = QStringLiteral("D1"), const QString& warehouse = QStringLiteral("总库"))
{
    ledger::StockLine l;
    l.docNo = docNo;
    l.kind = kind;
    l.partId = QString::fromLatin1(part);
    l.warehouse = warehouse;
    l.qty = dec(qty);
    l.price = dec(price);
    l.dateTime = QStringLiteral("2026-02-14 09:30:15");
    return l;
}

// Wraps a single line in its own transaction, because postStockLine throws without one. If posting
// throws, the commit is skipped. Tests that need several lines to succeed or fail together call
// postStockLine directly under one transaction.
ledger::StockResult post(const ledger::Context& ctx, const ledger::StockLine& l)
{
    db::Transaction tx(ctx.db);
    const ledger::StockResult r = ledger::postStockLine(ctx, l);
    tx.commit();
    return r;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data feeds its rows to the slot
// of the same name without the ending. The two must agree on column names and types, because
// QFETCH looks a column up by name at run time.
class TestLedger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movingAverage_data();
    void movingAverage();
    void kindsAndSigns_data();
    void kindsAndSigns();
    void linesOfOnePartChain();
    void writerKeepsMonthlyTotals();
    void restoredStockKeepsCostAndFourDecimals();
    void writersRefuseOutsideATransaction();
    void accountMovements();
    void balancesAndLog();
    void numbering();
    void numbersGoOnPastTheFourDigits();
    void failureOnSecondLineLeavesNothing();
    void crashOnSecondLineLeavesNothing();
    void invariantsHoldAfterASequence();
    void takenAwayTotalsLeaveOnlyEmptiedKeys();
    void totalsKeptFromTwoThreads();
    void shortfallRule_data();
    void shortfallRule();
};

void TestLedger::movingAverage_data()
{
    // What is on hand before the receipt (none: no Stock row), the line, and the cost, stock
    // and KC_sl after it, as worked by hand.
    testing::addMovingAverageRows();
}

// Posts the starting stock as D0 and the receipt under test as D1, so the query by id further down
// finds only the second movement. The returned result, the Stock row and the StockChange row must
// then agree on cost and quantity.
void TestLedger::movingAverage()
{
    QFETCH(QString, onHand);
    QFETCH(QString, average);
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(QString, cost);
    QFETCH(QString, stock);
    testing::OpenSet s;
    const ledger::Context ctx = contextFor(s.db());
    if (onHand != QStringLiteral("none")) {
        // Reach the starting row through the ledger: a first receipt, or a sale into an empty
        // warehouse for a negative stock (a new row takes the line's price as its cost).
        const Fixed4 q = Fixed4::fromString(onHand);
        // Quantity and price start as "0" because line() takes C strings while the row's values
        // are QStrings; the real values are set on the next two lines.
        ledger::StockLine first = line(q.isNegative() ? MoveKind::Sale : MoveKind::Purchase, "P1", "0", "0", QStringLiteral("D0"));
        // A sale takes a positive quantity and lowers the stock, so a starting stock of -3 is
        // reached by selling 3.
        first.qty = q.abs();
        first.price = Fixed4::fromString(average);
        post(ctx, first);
        // Checks the starting row before going on, so that a wrong setup fails here and is not
        // mistaken for a wrong average below. The text form is quantity, an at sign and cost, both
        // with four decimals.
        QCOMPARE(stockOf(s.db(), QStringLiteral("P1")), q.toString(4) + u'@' + Fixed4::fromString(average).toString(4));
    }
    ledger::StockLine l = line(MoveKind::Purchase, "P1", "0", "0");
    l.qty = Fixed4::fromString(qty);
    l.price = Fixed4::fromString(price);
    const ledger::StockResult r = post(ctx, l);
    QCOMPARE(r.cost.toString(4), cost);
    QCOMPARE(r.stockAfter.toString(4), stock);
    QCOMPARE(stockOf(s.db(), QStringLiteral("P1")), stock + u'@' + cost);
    // Cb and KC_sl in the movement hold the cost and the stock after the line, so they must match
    // what the Stock row shows now.
    QSqlQuery q = db::exec(s.db(), QStringLiteral("select Cb,KC_sl,Sl,Zt,Ztsm,U_Name from StockChange where id='D1'"));
    QVERIFY(q.next());
    QCOMPARE(Fixed4::fromVariant(q.value(0)).toString(4), cost);
    QCOMPARE(Fixed4::fromVariant(q.value(1)).toString(4), stock);
    QCOMPARE(Fixed4::fromVariant(q.value(2)), Fixed4::fromString(qty));
    QCOMPARE(q.value(3).toInt(), 2);
    QCOMPARE(q.value(4).toString(), QStringLiteral("配件进货"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("admin"));
}

// Stock direction and the sign of Sl are separate columns because they differ for customer-side
// kinds. A sale lowers the stock but is stored with a positive Sl, and a sales return raises the
// stock but is stored with a negative one.
void TestLedger::kindsAndSigns_data()
{
    // From the movement table: Zt, its text, whether stock goes in, the sign of Sl.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stockSign");
    QTest::addColumn<int>("slSign");
    QTest::addColumn<QString>("cost"); // 10 on hand at 10.0000, a line of 2 at 13
    // An opening line replaces the cost with its own price, so the 10 pieces at 10 do not weigh in
    // and the result is 13, not an average.
    QTest::newRow("1 opening") << 1 << "期初建账" << 1 << 1 << "13.0000";
    // A purchase averages by quantity: (10 × 10 + 2 × 13) / 12 = 126 / 12 = 10.5.
    QTest::newRow("2 purchase") << 2 << "配件进货" << 1 << 1 << "10.5000";
    QTest::newRow("3 purchase return") << 3 << "配件退货" << -1 << -1 << "10.0000";
    QTest::newRow("4 sale") << 4 << "配件销售" << -1 << 1 << "10.0000";
    // Goods come back at the current cost. The line's price of 13 stays out of the average,
    // although the stock rises as it does for a purchase.
    QTest::newRow("5 sales return") << 5 << "销售退货" << 1 << -1 << "10.0000";
    QTest::newRow("6 repair") << 6 << "维修销售" << -1 << 1 << "10.0000";
    QTest::newRow("7 transfer out") << 7 << "调拔出库" << -1 << -1 << "10.0000";
    // A transfer in is averaged like a purchase. The line sets no costIn here, so its price of 13
    // is what enters the average, giving 10.5 again.
    QTest::newRow("8 transfer in") << 8 << "调拔入库" << 1 << 1 << "10.5000";
    QTest::newRow("9 loss") << 9 << "配件报损" << -1 << -1 << "10.0000";
    // Found stock raises the quantity but leaves the cost alone, unlike the other two kinds with
    // both signs positive that average.
    QTest::newRow("10 overflow") << 10 << "配件报溢" << 1 << 1 << "10.0000";
}

// Every row starts from the same 10 pieces at 10 and posts one line of 2 at 13, so a difference
// between rows comes from the kind alone.
void TestLedger::kindsAndSigns()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, stockSign);
    QFETCH(int, slSign);
    QFETCH(QString, cost);
    testing::OpenSet s;
    const ledger::Context ctx = contextFor(s.db());
    post(ctx, line(MoveKind::Purchase, "P1", "10", "10", QStringLiteral("D0")));
    const ledger::StockResult r = post(ctx, line(MoveKind(kind), "P1", "2", "13"));
    // The stock ends at 12 for a kind that brings goods in and at 8 for one that takes them out.
    QCOMPARE(r.stockAfter, Fixed4::fromInt(10 + 2 * stockSign));
    QCOMPARE(r.cost.toString(4), cost);
    QSqlQuery q = db::exec(s.db(), QStringLiteral("select Zt,Ztsm,Sl,KC_sl,Cb from StockChange where id='D1'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), kind);
    QCOMPARE(q.value(1).toString(), text);
    QCOMPARE(Fixed4::fromVariant(q.value(2)), Fixed4::fromInt(2 * slSign));
    QCOMPARE(Fixed4::fromVariant(q.value(3)), r.stockAfter);
    QCOMPARE(Fixed4::fromVariant(q.value(4)).toString(4), cost);
    QCOMPARE(stockOf(s.db(), QStringLiteral("P1")), r.stockAfter.toString(4) + u'@' + cost);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

// Posts several lines before the commit to show that each line starts from what the one before it
// left, and not from the stock as it was when the transaction began.
void TestLedger::linesOfOnePartChain()
{
    testing::OpenSet s;
    const ledger::Context ctx = contextFor(s.db());
    db::Transaction tx(s.db());
    ledger::postStockLine(ctx, line(MoveKind::Purchase, "P1", "5", "10"));
    // The second receipt averages with the first, still uncommitted one: (5 × 10 + 5 × 12) / 10 =
    // 11. Had it read older stock, the cost would be 12 and the stock 5.
    const ledger::StockResult second = ledger::postStockLine(ctx, line(MoveKind::Purchase, "P1", "5", "12"));
    const ledger::StockResult sale = ledger::postStockLine(ctx, line(MoveKind::Sale, "P1", "3", "20", QStringLiteral("D2")));
    ledger::StockLine labour = line(MoveKind::Repair, "R1", "1", "50", QStringLiteral("D2"));
    // The labour flag, not the Repair kind, is what keeps the line away from stock: a repair line
    // without it lowers the stock like a sale.
    labour.labour = true;
    // A text given here replaces the kind's usual one, so the row is stored with this Ztsm while
    // its kind stays Repair.
    labour.kindText = QStringLiteral("维修项目");
    ledger::postStockLine(ctx, labour);
    tx.commit();
    QCOMPARE(second.cost.toString(4), QStringLiteral("11.0000"));
    QCOMPARE(second.stockAfter, Fixed4::fromInt(10));
    QCOMPARE(sale.cost.toString(4), QStringLiteral("11.0000")); // the average before the line
    QCOMPARE(sale.stockAfter, Fixed4::fromInt(7));
    QCOMPARE(stockOf(s.db(), QStringLiteral("P1")), QStringLiteral("7.0000@11.0000"));
    // A labour line writes its movement only.
    QCOMPARE(stockOf(s.db(), QStringLiteral("R1")), QStringLiteral("none"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockChange where P_ID='R1' and wx_zt=1 and Ztsm='维修项目'")), 1);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

// One document's lines through one writer: the totals of its rows are added once, at the end,
// and a row another writer books between two of them is counted once, by that writer.
void TestLedger::writerKeepsMonthlyTotals()
{
    testing::OpenSet s;
    const ledger::Context ctx = contextFor(s.db());
    db::Transaction tx(s.db());
    // The writer holds back the monthly totals of its own rows until flush, while movements and
    // stock are written as the lines are posted.
    ledger::StockWriter writer(ctx);
    writer.post(line(MoveKind::Purchase, "P1", "5", "10"));
    writer.post(line(MoveKind::Purchase, "P1", "5", "12"));
    ledger::StockLine labour = line(MoveKind::Repair, "R1", "1", "50");
    labour.labour = true;
    writer.post(labour);
    // This row falls between the writer's own rows. A flush that added everything since the
    // writer's first movement would count it a second time, which checkMovementTotals below would
    // report.
    ledger::postStockLine(ctx, line(MoveKind::Purchase, "P2", "1", "3", QStringLiteral("D9")));
    ledger::StockLine march = line(MoveKind::Sale, "P1", "2", "20");
    // The month comes from the line's own date, not from the clock, so one document can touch the
    // totals of two months in a single flush.
    march.dateTime = QStringLiteral("2026-03-01 08:00:00");
    writer.post(march);
    // One call books both sides: 3 pieces leave the line's warehouse and arrive in the named one.
    // That warehouse had none of P1, so its stock after the line is 3.
    const ledger::TransferResult moved = writer.postTransfer(line(MoveKind::TransferOut, "P1", "3", "11"), QStringLiteral("分库"));
    // The flush has to come before the commit, so that movements and their totals become permanent
    // together. Without it the totals of this writer's rows would be missing.
    writer.flush();
    writer.flush(); // nothing left to add
    tx.commit();
    QCOMPARE(moved.received.stockAfter, Fixed4::fromInt(3));
    QCOMPARE(ledger::checkMovementTotals(s.db()), QStringList());
    // Only the two purchases share this key, so n is 2 and sl is 5 + 5 = 10. The sale and the
    // transfer fall under other kinds.
    QCOMPARE(testing::row(s.db(), QStringLiteral("select n,sl from StockMonth where P_ID='P1' and Zt=2")), QStringLiteral("2|10.0000"));
    // A labour line moves no stock and therefore gets no totals row, although its movement exists.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockMonth where P_ID='R1'")), 0);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

// Stock put back: the quantity sums without drift, the cost stays, a missing row is made at the
// cost given.
void TestLedger::restoredStockKeepsCostAndFourDecimals()
{
    testing::OpenSet s;
    const ledger::Context ctx = contextFor(s.db());
    post(ctx, line(MoveKind::Purchase, "P1", "0.1", "7"));
    db::Transaction tx(s.db());
    // P1 already has a row at cost 7, so the 99 passed here must have no effect. The quantity
    // becomes 0.1 + 0.2 = 0.3.
    const ledger::StockRow back = ledger::restoreStock(ctx, QStringLiteral("总库"), QStringLiteral("P1"), dec("0.2"), dec("99"));
    // P2 has no row yet, so this call makes one and takes the cost from its last argument. A
    // negative quantity is accepted and the new row starts below zero.
    const ledger::StockRow made = ledger::restoreStock(ctx, QStringLiteral("总库"), QStringLiteral("P2"), dec("-1.5"), dec("3.25"));
    tx.commit();
    QCOMPARE(back.onHand, dec("0.3"));
    QCOMPARE(back.cost, dec("7"));
    QCOMPARE(made.onHand, dec("-1.5"));
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select Part_SL from Stock where P_ID='P1'")).toDouble(), 0.3); // exactly
    QCOMPARE(stockOf(s.db(), QStringLiteral("P1")), QStringLiteral("0.3000@7.0000"));
    QCOMPARE(stockOf(s.db(), QStringLiteral("P2")), QStringLiteral("-1.5000@3.2500"));
}

// Each call runs without an open transaction and must throw before it writes. The dump at the end
// shows that none of them left part of its work behind.
void TestLedger::writersRefuseOutsideATransaction()
{
    testing::OpenSet s;
    const ledger::Context ctx = contextFor(s.db());
    // The supplier and the customer exist, because an unknown counterpart also raises DbError.
    // Without these rows the balance calls could pass the test for the wrong reason.
    db::exec(s.db(), QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name) values('G1','供')"));
    db::exec(s.db(), QStringLiteral("insert into CustomerBasic(C_ID,C_Name) values('K1','客')"));
    const QStringList before = testing::dumpTables(s.db());
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::postStockLine(ctx, line(MoveKind::Purchase, "P1", "1", "1")));
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::changeSupplierBalance(ctx, QStringLiteral("G1"), dec("5")));
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::changeCustomerBalance(ctx, QStringLiteral("K1"), dec("5")));
    // Points are switched on and the amount is large enough to earn some. With nothing to book,
    // the call might have no write to refuse.
    ledger::Context points = ctx;
    points.params.jfje = 100;
    points.params.jfjf = 1;
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::bookPoints(points, QStringLiteral("K1"), QStringLiteral("X"), false, 500));
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::writeLog(ctx, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::claimNumber(ctx, QStringLiteral("RK"), MoveKind::Purchase, QDate(2026, 2, 14)));
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::claimStampNumber(ctx, QStringLiteral("FK")));
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::writePaymentRow(ctx, ledger::DocSide::Customer, {}));
    // No document X exists, so this refusal, like those that follow with the same number, has to
    // come from the missing transaction and not from the rows found.
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::removeOwnJournalRows(ctx, ledger::DocSide::Customer, QStringLiteral("X")));
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::takeBackPoints(ctx, QStringLiteral("K1"), QStringLiteral("X")));
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::archiveHeader(ctx, ledger::customerHeaderArchive(), QStringLiteral("X")));
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::archiveLines(ctx, QStringLiteral("X"), {MoveKind::Sale}, {}));
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::restoreStock(ctx, QStringLiteral("总库"), QStringLiteral("P1"), dec("1"), dec("1")));
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::writeAccountMovement(ctx, {}));
    QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::removeAccountMovement(ctx, QStringLiteral("ZZ1")));
    QCOMPARE(testing::dumpTables(s.db()), before);
}

// A transfer between two accounts is two rows under one movement id; removing the id takes both
// and leaves a deposit of another id.
void TestLedger::accountMovements()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    const ledger::Context ctx = contextFor(db, QStringLiteral("张三"));
    db::Transaction tx(db);
    const QString at = QStringLiteral("2026-02-14 09:30:15");
    // The operator from the context goes to U_Name, while the person named in the movement goes to
    // Personnel_Name. The two names differ here so that a mix-up shows.
    ledger::writeAccountMovement(ctx, {QStringLiteral("现金"), dec("-100"), at, QStringLiteral("李四"), QStringLiteral("备用"),
                                       QStringLiteral("转账出款"), QStringLiteral("ZZ20260214093015")});
    ledger::writeAccountMovement(ctx, {QStringLiteral("银行"), dec("100"), at, QStringLiteral("李四"), QStringLiteral("备用"),
                                       QStringLiteral("转账入款"), QStringLiteral("ZZ20260214093015")});
    ledger::writeAccountMovement(ctx, {QStringLiteral("银行"), dec("25.5"), at, QStringLiteral("李四"), {},
                                       QStringLiteral("银行入款"), QStringLiteral("CR20260214093020")});
    // The query yields three rows but row() is compared with the first alone, which is why the
    // order by rowid matters.
    QCOMPARE(testing::row(db, QStringLiteral("select mc,je,rq,Personnel_Name,bz,U_Name,sm,T_ID from Xj_Yh_jl order by rowid")),
             QStringLiteral("现金|-100.0000|2026-02-14 09:30:15|李四|备用|张三|转账出款|ZZ20260214093015"));
    // The return value is the number of rows removed: both halves of the transfer.
    QCOMPARE(ledger::removeAccountMovement(ctx, QStringLiteral("ZZ20260214093015")), 2);
    tx.commit();
    // group_concat would show any further row after a comma, so this also proves that nothing else
    // is left. The amount appears as 25.5 because SQLite joins the stored number without padding
    // it to four decimals.
    QCOMPARE(testing::row(db, QStringLiteral("select group_concat(mc||je||sm) from Xj_Yh_jl")), QStringLiteral("银行25.5银行入款"));
}

void TestLedger::balancesAndLog()
{
    testing::OpenSet s;
    ledger::Context ctx = contextFor(s.db(), QStringLiteral("张三"));
    // With these two settings every full 100 of an amount earns 2 points: 250 holds two full
    // hundreds and gives 4, and 99 holds none and gives 0.
    ctx.params.jfje = 100;
    ctx.params.jfjf = 2;
    db::exec(s.db(), QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money) values('G1','供',0.1)"));
    db::exec(s.db(), QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Jf) values('K1','客',10)"));
    db::exec(s.db(), QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Money) values('K2','空',NULL)"));
    {
        db::Transaction tx(s.db());
        // The balance starts at 0.1 and three changes of 0.2 bring it to 0.7. Repeating the call
        // shows that a change adds to the stored balance and does not replace it.
        for (int i = 0; i < 3; ++i)
            ledger::changeSupplierBalance(ctx, QStringLiteral("G1"), dec("0.2"));
        ledger::changeCustomerBalance(ctx, QStringLiteral("K1"), dec("-12.3456"));
        ledger::changeCustomerBalance(ctx, QStringLiteral("K2"), dec("1234567.8901")); // no balance yet: from 0
        QCOMPARE(ledger::bookPoints(ctx, QStringLiteral("K1"), QStringLiteral("XS1"), false, 250), std::int64_t(4));
        QCOMPARE(ledger::bookPoints(ctx, QStringLiteral("K1"), QStringLiteral("XS2"), false, 99), std::int64_t(0));
        ledger::writeLog(ctx, QStringLiteral("一行"));
        // An unknown counterpart is an error, not a lost balance change.
        QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::changeSupplierBalance(ctx, QStringLiteral("nobody"), dec("1")));
        QVERIFY_THROWS_EXCEPTION(db::DbError, ledger::bookPoints(ctx, QStringLiteral("nobody"), QStringLiteral("XS3"), false, 500));
        tx.commit();
    }
    // Only XS1 leaves a points row. XS2 earned 0 points and writes none either.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select count(*) from jfjl")).toInt(), 1); // no row for the unknown customer
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select Provide_Money from ProvideBasic")).toDouble(), 0.7); // exactly, no drift
    QCOMPARE(Fixed4::fromVariant(db::scalar(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K1'"))), dec("-12.3456"));
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K2'")).toDouble(), 1234567.8901);
    // The customer started with 10 points and XS1 added 4.
    QCOMPARE(ledger::customerPoints(s.db(), QStringLiteral("K1")), 14);
    // The points row keeps the time to the minute and the balance after booking, here 14, whereas
    // the log entry below keeps the seconds.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select rq||' '||dqjf||' '||u_name from jfjl")).toString(), QStringLiteral("2026-02-14 09:30 14.0 张三"));
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select Date_Time||' '||U_Name||' '||Content from UseLog where Content='一行'")).toString(),
             QStringLiteral("2026-02-14 09:30:15 张三 一行"));
    // Hours, minutes and seconds are padded to two digits, so the text is six characters long in
    // the early morning too.
    QCOMPARE(ledger::timeOfDayId(QTime(7, 5, 9)), QStringLiteral("070509"));
}

void TestLedger::numbering()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    const ledger::Context ctx = contextFor(db);
    const QDate day(2026, 2, 14);
    // Writes a bare movement with just the columns this test needs: id, kind, operator and time.
    // It goes around the ledger because numbering is tested here without any stock.
    const auto movement = [&](const QString& id, int zt, const QString& op, const QString& when) {
        db::exec(db, QStringLiteral("insert into StockChange(id,Zt,U_Name,Date_Time) values(:v0,:v1,:v2,:v3)"), {id, zt, op, when});
    };
    db::Transaction tx(db);
    // A number is the prefix, the day as yyyyMMdd, the operator's code, a dash and a sequence of
    // at least four digits. With no movement yet, the sequence starts at 0001.
    QCOMPARE(ledger::claimNumber(ctx, QStringLiteral("RK"), MoveKind::Purchase, day), QStringLiteral("RK2026021401-0001"));
    movement(QStringLiteral("RK2026021401-0001"), 2, QStringLiteral("admin"), QStringLiteral("2026-02-14 08:00:00"));
    // The jump from 0001 to 0007 tells the highest number from a count of rows: the next sequence
    // is 8, where counting would give 3.
    movement(QStringLiteral("RK2026021401-0007"), 2, QStringLiteral("admin"), QStringLiteral("2026-02-14 09:00:00"));
    // Other operators, days and kinds do not count.
    movement(QStringLiteral("RK2026021402-0020"), 2, QStringLiteral("李四"), QStringLiteral("2026-02-14 09:00:00"));
    // One second before midnight of the day before, so a wrong day boundary would raise the
    // sequence to 31.
    movement(QStringLiteral("RK2026021301-0030"), 2, QStringLiteral("admin"), QStringLiteral("2026-02-13 23:59:59"));
    movement(QStringLiteral("CK2026021401-0040"), 4, QStringLiteral("admin"), QStringLiteral("2026-02-14 09:00:00"));
    QCOMPARE(ledger::nextSequence(ctx, MoveKind::Purchase, day), 8);
    QCOMPARE(ledger::claimNumber(ctx, QStringLiteral("RK"), MoveKind::Purchase, day), QStringLiteral("RK2026021401-0008"));
    // A free proposal stands; a taken one (posted, or reversed into the archive) is bumped.
    QCOMPARE(ledger::claimNumber(ctx, QStringLiteral("RK"), MoveKind::Purchase, day, QStringLiteral("RK2026021401-0005")),
             QStringLiteral("RK2026021401-0005"));
    // 0008 was already handed out above and comes back again. Claiming a number does not reserve
    // it; it counts as taken once a row carrying it is written, so the caller has to write that
    // row in the same transaction.
    QCOMPARE(ledger::claimNumber(ctx, QStringLiteral("RK"), MoveKind::Purchase, day, QStringLiteral("RK2026021401-0007")),
             QStringLiteral("RK2026021401-0008"));
    // Two tables without a movement of that number now block it: the receipt header holds 0008 and
    // the archive holds 0009. The search moves past both and stops at 0010.
    db::exec(db, QStringLiteral("insert into PJ_RK(id) values('RK2026021401-0008')"));
    db::exec(db, QStringLiteral("insert into Del_StockChange(id) values('RK2026021401-0009')"));
    QCOMPARE(ledger::claimNumber(ctx, QStringLiteral("RK"), MoveKind::Purchase, day, QStringLiteral("RK2026021401-0007")),
             QStringLiteral("RK2026021401-0010"));
    // Time-stamped numbers move on by a second while taken.
    QCOMPARE(ledger::claimStampNumber(ctx, QStringLiteral("FK")), QStringLiteral("FK20260214093015"));
    // With the first stamp in use, the second moves from 15 to 16 although the clock has not
    // moved.
    db::exec(db, QStringLiteral("insert into PJ_RK(id) values('FK20260214093015')"));
    QCOMPARE(ledger::claimStampNumber(ctx, QStringLiteral("FK")), QStringLiteral("FK20260214093016"));
    tx.commit();
}

void TestLedger::numbersGoOnPastTheFourDigits()
{
    // The day's sequence is read from the last four characters, so "-10000" reads as "0000":
    // every later document of the day must still get a number of its own.
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    const ledger::Context ctx = contextFor(db);
    const QDate day(2026, 2, 14);
    db::Transaction tx(db);
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,U_Name,Date_Time) values('RK2026021401-9999',2,'admin','2026-02-14 08:00:00')"));
    QStringList claimed;
    // Each claimed number is stored before the next claim, since claims alone do not take a
    // number. The last four characters stay highest at 9999, which suggests 10000 again on the
    // second round; the number is in use by then, so the search goes on to 10001, and on the third
    // round to 10002.
    for (int i = 0; i < 3; ++i) {
        claimed << ledger::claimNumber(ctx, QStringLiteral("RK"), MoveKind::Purchase, day);
        db::exec(db, QStringLiteral("insert into StockChange(id,Zt,U_Name,Date_Time) values(:v0,2,'admin','2026-02-14 09:00:00')"),
                 {claimed.last()});
    }
    QCOMPARE(claimed, (QStringList{"RK2026021401-10000", "RK2026021401-10001", "RK2026021401-10002"}));
    QCOMPARE(ledger::nextFreeNumber(ctx, QStringLiteral("RK"), MoveKind::Purchase, day), QStringLiteral("RK2026021401-10003"));
    tx.commit();
}

namespace {

// A two-line receipt as a posting would write it: header, balance, two lines, log.
void twoLineReceipt(const QSqlDatabase& db)
{
    // Opens no transaction itself. The ledger calls below refuse to run without one, so the caller
    // must hold it, and that lets the caller decide whether the whole receipt stays or goes.
    const ledger::Context ctx = contextFor(db);
    const QString no = ledger::claimNumber(ctx, QStringLiteral("RK"), MoveKind::Purchase, QDate(2026, 2, 14));
    // The header is worth 110, which matches the lines: 5 × 10 + 5 × 12. Of this 10 is paid at
    // once.
    db::exec(db, QStringLiteral("insert into PJ_RK(id,dj_zt,Date_Time,Provide_id,YF_je,SF_je,SF) values(:v0,1,:v1,'G1',110,10,10)"),
             {no, QStringLiteral("2026-02-14 09:30:15")});
    // The supplier's balance grows by the unpaid part, 110 - 10 = 100. It must match the header,
    // because checkInvariants compares the books after a full posting.
    ledger::changeSupplierBalance(ctx, QStringLiteral("G1"), dec("100"));
    ledger::postStockLine(ctx, line(MoveKind::Purchase, "P1", "5", "10", no));
    ledger::postStockLine(ctx, line(MoveKind::Purchase, "P1", "5", "12", no));
    ledger::writeLog(ctx, QStringLiteral("商品入库;单据号:") + no);
}

// Books with some history: a supplier, stock of P1, a movement of another day.
void seed(const QSqlDatabase& db)
{
    // The supplier must exist before a receipt is posted, since a balance change for an unknown
    // one throws.
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name) values('G1','供')"));
    const ledger::Context ctx = contextFor(db);
    db::Transaction tx(db);
    // Dated the day before, this receipt gives P1 a history without moving the sequence of 14
    // February, so the receipt under test still gets 0001.
    ledger::StockLine earlier = line(MoveKind::Purchase, "P1", "3", "9", QStringLiteral("RK2026021301-0001"));
    earlier.dateTime = QStringLiteral("2026-02-13 10:00:00");
    ledger::postStockLine(ctx, earlier);
    tx.commit();
}

} // namespace

void TestLedger::failureOnSecondLineLeavesNothing()
{
    testing::OpenSet s;
    seed(s.db());
    const QStringList before = testing::dumpTables(s.db());
    // The seed wrote one movement, the receipt's first line makes two, and its second makes three.
    // The trigger therefore aborts on the second line, when header, balance and first line are
    // already written.
    db::exec(s.db(), QStringLiteral("create temp trigger fail_second after insert on main.StockChange "
                                    "when (select count(*) from StockChange)=3 begin select raise(abort,'injected'); end"));
    // The lambda is called on the spot to give the macro one expression. The exception leaves it
    // before the commit, and the transaction object goes out of scope on the way, which has to
    // undo everything written so far.
    QVERIFY_THROWS_EXCEPTION(db::DbError, [&] {
        db::Transaction tx(s.db());
        twoLineReceipt(s.db());
        tx.commit();
    }());
    // The trigger exists only to inject the failure. It is dropped before the dump, so that the
    // comparison is about the receipt alone.
    db::exec(s.db(), QStringLiteral("drop trigger temp.fail_second"));
    QCOMPARE(testing::dumpTables(s.db()), before);
}

void TestLedger::crashOnSecondLineLeavesNothing()
{
    testing::OpenSet s;
    seed(s.db());
    const QString path = s.db().databaseName();
    const QStringList before = testing::dumpTables(s.db());
    // The child posts the same receipt and is killed at the second insert into StockChange. Unlike
    // the injected error, this gives it no chance to unwind or roll back, so only the database
    // file's own recovery can remove the first half.
    QCOMPARE(testing::postInChild(path, {QStringLiteral("StockChange"), QStringLiteral("INSERT"), 2}, twoLineReceipt),
             testing::ChildEnd::Killed);
    QCOMPARE(testing::dumpTables(s.db()), before);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    // A fresh connection, as the program would open after the crash, sees the same.
    {
        // The path held by the connection is a URL and is turned into a plain file name here. The
        // block ends the handle's life before the connection is closed by name.
        const QSqlDatabase again = db::openSqlite(QStringLiteral("after-crash"), QUrl(path).toLocalFile());
        QCOMPARE(testing::dumpTables(again), before);
    }
    db::closeConnection(QStringLiteral("after-crash"));

    // Without the crash point the same child posts the receipt: the kill above came mid-way.
    QCOMPARE(testing::postInChild(path, {}, twoLineReceipt), testing::ChildEnd::Finished);
    // The receipt gets 0001, so the killed attempt has not used up the number either.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockChange where id='RK2026021401-0001'")), 2);
    // The seed holds 3 at 9, worth 27, and the receipt adds 10 worth 110. That makes 137 / 13 =
    // 10.53846, rounded to 10.5385.
    QCOMPARE(stockOf(s.db(), QStringLiteral("P1")), QStringLiteral("13.0000@10.5385"));
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestLedger::invariantsHoldAfterASequence()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    const ledger::Context ctx = contextFor(db);
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name) values('G1','供')"));
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name) values('K1','客')"));
    {
        db::Transaction tx(db);
        // Leaves 10 pieces of P1 at cost 11, the starting point for the movements below.
        twoLineReceipt(db);
        // A sale of 4 on credit, a sales return of 1, a transfer of 2 to another warehouse, a loss.
        db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt,C_id,YS_je,SS_je,SS) values('CK1',1,'K1',80,30,30)"));
        // The header charges 80 and 30 is paid, so the customer owes 50 more. The return below
        // takes 20 off again, leaving 30.
        ledger::changeCustomerBalance(ctx, QStringLiteral("K1"), dec("50"));
        ledger::postStockLine(ctx, line(MoveKind::Sale, "P1", "4", "20", QStringLiteral("CK1")));
        db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt,C_id,YS_je,SS_je) values('XT1',2,'K1',-20,0)"));
        ledger::changeCustomerBalance(ctx, QStringLiteral("K1"), dec("-20"));
        ledger::postStockLine(ctx, line(MoveKind::SaleReturn, "P1", "1", "20", QStringLiteral("XT1")));
        const ledger::StockResult out = ledger::postStockLine(ctx, line(MoveKind::TransferOut, "P1", "2", "0", QStringLiteral("DB1")));
        ledger::StockLine in = line(MoveKind::TransferIn, "P1", "2", "0", QStringLiteral("DB1"), QStringLiteral("分库"));
        // Both transfer lines carry price 0, so the cost has to be handed over from the outgoing
        // side. Without it the receiving warehouse would have no figure but 0 to value its goods.
        in.costIn = out.cost;
        ledger::postStockLine(ctx, in);
        ledger::postStockLine(ctx, line(MoveKind::Loss, "P1", "1", "0", QStringLiteral("BS1")));
        tx.commit();
    }
    QCOMPARE(testing::checkInvariants(db), QStringList());
    // The quantity runs 10 - 4 + 1 - 2 - 1 = 4. None of these movements changes the cost, which
    // stays at 11.
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("4.0000@11.0000"));
    QCOMPARE(stockOf(db, QStringLiteral("P1"), QStringLiteral("分库")), QStringLiteral("2.0000@11.0000"));

    // The helper sees a broken book.
    db::exec(db, QStringLiteral("update Stock set Part_SL=Part_SL+1 where W_Name='分库'"));
    db::exec(db, QStringLiteral("update CustomerBasic set C_Money=C_Money+0.0001"));
    const QStringList breaches = testing::checkInvariants(db);
    // Two changes give three breaches, because one of them trips more than one check.
    QCOMPARE(breaches.size(), 3);
    QVERIFY(breaches.join(u'\n').contains(QStringLiteral("customer K1: balance 30.0001, documents 30.0000")));
}

// Taking movements away deletes the monthly totals rows they empty, whatever the case of the part
// number, and keeps the other keys of the month.
void TestLedger::takenAwayTotalsLeaveOnlyEmptiedKeys()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    const ledger::Context ctx = contextFor(db);
    db::Transaction tx(db);
    // The ids are kept so that single movements can be taken away later. The second P1 line is not
    // kept, and its 2 pieces are what must remain of that key.
    const qint64 a1 = ledger::postStockLine(ctx, line(MoveKind::Purchase, "P1", "5", "10")).movementId;
    ledger::postStockLine(ctx, line(MoveKind::Purchase, "P1", "2", "10"));
    const qint64 b1 = ledger::postStockLine(ctx, line(MoveKind::Purchase, "P2", "3", "10")).movementId;
    // The lower-case part number shares the totals key of P2, so the two rows count together as n
    // = 2.
    const qint64 b2 = ledger::postStockLine(ctx, line(MoveKind::Purchase, "p2", "1", "10")).movementId;
    const qint64 c1 = ledger::postStockLine(ctx, line(MoveKind::Purchase, "P3", "4", "10")).movementId;
    // The same part in another warehouse is a key of its own and has to outlive the removal of c1.
    ledger::postStockLine(ctx, line(MoveKind::Purchase, "P3", "4", "10", QStringLiteral("D1"), QStringLiteral("分库")));
    const auto takeAway = [&](const QString& where, const QVariantList& args) {
        // The totals come first because they are worked out from the movements the condition
        // finds. Once those rows are deleted there would be nothing left to subtract.
        ledger::removeMovementTotals(db, where, args);
        db::exec(db, QStringLiteral("delete from StockChange where ") + where, args);
    };
    takeAway(QStringLiteral("Auto_ID=:v0"), {a1});
    // Both spellings go in one call: 3 + 1 pieces and two rows bring the shared key to zero, and
    // its row disappears.
    takeAway(QStringLiteral("Auto_ID in (:v0,:v1)"), {b1, b2});
    takeAway(QStringLiteral("Auto_ID=:v0"), {c1});
    tx.commit();
    // The inner select fixes the order in which group_concat meets the rows, so the joined text
    // can be compared.
    QCOMPARE(testing::row(db, QStringLiteral("select group_concat(P_ID||'/'||W_Name||'/'||n||'/'||sl,' ') from "
                                             "(select * from StockMonth order by P_ID,W_Name)")),
             QStringLiteral("P1/总库/1/2.0 P3/分库/1/4.0"));
    QCOMPARE(ledger::checkMovementTotals(db), QStringList());
}

// Two threads keep totals on connections of their own (as the part search's thread has one),
// each with conditions no one used before, so the kept statement texts grow on both at once.
void TestLedger::totalsKeptFromTwoThreads()
{
    testing::OpenSet s;
    const QString copy = s.home.path(QStringLiteral("side.db"));
    // Gives the second thread a database file of its own, so neither thread waits for the other's
    // write lock and what they share is the program's memory only.
    db::exec(s.db(), QStringLiteral("vacuum into '%1'").arg(copy));
    constexpr int kRounds = 300;
    const auto keep = [](const QSqlDatabase& db, const QString& tag) {
        for (int i = 0; i < kRounds; ++i) {
            db::Transaction tx(db);
            const qint64 id = db::exec(db, QStringLiteral("insert into StockChange(id,Zt,P_ID,W_Name,Sl,Dj,Date_Time) "
                                                          "values('T',2,'P1','总库',1,1,'2026-02-14 09:30:15')"))
                                  .lastInsertId()
                                  .toLongLong();
            // The added condition compares the tag with a number, as in 'side'<>'5', and is true
            // in every round. Its only purpose is to make a statement text that has not been seen
            // before.
            const QString where = QStringLiteral("Auto_ID=:v0 and '%1'<>'%2'").arg(tag).arg(i);
            ledger::addMovementTotals(db, where, {id});
            // Removing and adding again leaves the total where it was. In round 0 the row being
            // removed is the only one of its key, so the totals row is emptied and made anew.
            if (i % 3 == 0) { // and take it away and back
                ledger::removeMovementTotals(db, where, {id});
                ledger::addMovementTotals(db, where, {id});
            }
            tx.commit();
        }
    };
    // Written by the other thread and read here only after wait() has returned, so the two threads
    // do not touch it at the same time and no lock is needed.
    QString failure;
    std::unique_ptr<QThread> other(QThread::create([&] {
        // An exception must not escape from a thread's function, so a database error is turned
        // into text for the main thread to report.
        try {
            // Opened inside the thread because Qt lets a connection be used only by the thread
            // that created it. The handle lives in the try block and is gone before the connection
            // is closed below.
            QSqlDatabase side = db::openSqlite(QStringLiteral("totals-side"), copy);
            keep(side, QStringLiteral("side"));
            QStringList left = ledger::checkMovementTotals(side);
            if (!left.isEmpty())
                failure = left.join(u'\n');
        } catch (const db::DbError& e) {
            failure = e.text();
        }
        db::closeConnection(QStringLiteral("totals-side"));
    }));
    other->start();
    keep(s.db(), QStringLiteral("main"));
    // Nothing may be checked before this: a failing check returns from the test, which would
    // destroy a thread still running and the variables it refers to.
    other->wait();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(ledger::checkMovementTotals(s.db()), QStringList());
    // One movement stays per round, so n equals the number of rounds, and a lost or doubled update
    // would show as a different count.
    QCOMPARE(testing::row(s.db(), QStringLiteral("select n from StockMonth where P_ID='P1'")), QString::number(kRounds));
}

// Starts a core application without a GUI, so the tests need no display. The macro needs only the
// class declaration, which is why the shortfall tests can be defined after it.
QTEST_GUILESS_MAIN(TestLedger)
namespace {

// On hand in 总库: P1 2, P2 0, P3 -1; P4 has no Stock row there. 分库 holds P1 5.
void stockForShortfalls(const ledger::Context& ctx)
{
    db::Transaction tx(ctx.db);
    ledger::postStockLine(ctx, line(MoveKind::Purchase, "P1", "2", "10"));
    ledger::postStockLine(ctx, line(MoveKind::Purchase, "P2", "1", "10"));
    // Selling the one piece of P2 leaves a row with 0, which differs from P4, where no row exists.
    // Both must count as nothing on hand.
    ledger::postStockLine(ctx, line(MoveKind::Sale, "P2", "1", "10", QStringLiteral("D2")));
    // Posting does not judge shortfalls, so this sale from an empty warehouse goes through and
    // leaves -1.
    ledger::postStockLine(ctx, line(MoveKind::Sale, "P3", "1", "10", QStringLiteral("D2")));
    ledger::postStockLine(ctx, line(MoveKind::Purchase, "P1", "5", "10", QStringLiteral("D1"), QStringLiteral("分库")));
    tx.commit();
}

} // namespace

// The one shortfall rule under each kind's conditions: what is compared (lines summed or each
// against what the part's lines before it left), when CK_TS asks (less than goes out, or nothing
// on hand), what is on hand (the Stock row, or the caller's figure), the policy by Fkc and CK_TS,
// and how the text names the parts.
void TestLedger::shortfallRule_data()
{
    QTest::addColumn<int>("count");   // ShortCount
    QTest::addColumn<int>("ask");     // ShortRule
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("fkc");
    QTest::addColumn<bool>("ckts");
    QTest::addColumn<QString>("lines");  // "[warehouse/]part:qty,..."; a leading "-2 " takes 2 off every part on hand
    QTest::addColumn<QString>("naming"); // list, each (Named), all ("\n" between)
    QTest::addColumn<int>("policy");     // ShortPolicy
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("shortfalls"); // "part onHand/qty;..."
    const int summed = int(ledger::ShortCount::Summed), running = int(ledger::ShortCount::Running);
    const int less = int(ledger::ShortRule::LessThanQty), none = int(ledger::ShortRule::NothingOnHand);
    // In the rows below, a shortfall with Fkc off is refused whatever CK_TS says. With Fkc on it
    // passes, unless CK_TS is on, the test may ask, and its rule is met; then the user is asked.
    const int pass = int(ledger::ShortPolicy::Pass), ask = int(ledger::ShortPolicy::Ask), refuse = int(ledger::ShortPolicy::Refuse);
    const QString p1 = QStringLiteral("配件编号：[P1]\r配件名称：[P1名]"), p3 = QStringLiteral("配件编号：[P3]\r配件名称：[P3名]");
    const QString p2 = QStringLiteral("配件编号：[P2]\r配件名称：[P2名]"), p4 = QStringLiteral("配件编号：[P4]\r配件名称：[P4名]");

    // 1 + 2 = 3 pieces are wanted and 2 are on hand. Neither line is short by itself, so only the
    // sum shows it.
    QTest::newRow("summed: a part's lines together beyond stock, Fkc off: refused, listed")
        << summed << less << true << false << false << "P1:1,P1:2" << "list" << refuse
        << QStringList{QStringLiteral("短\r配件编码：P1  库存数量：2  数量：3\r")} << "P1 2/3";
    QTest::newRow("summed: exactly what is on hand passes") << summed << less << true << false << true << "P1:2" << "list" << pass
                                                            << QStringList{} << "";
    QTest::newRow("summed: no Stock row counts as 0; CK_TS on asks, every part listed")
        << summed << less << true << true << true << "P1:3,P4:1" << "list" << ask
        << QStringList{QStringLiteral("问\r配件编码：P1  库存数量：2  数量：3\r配件编码：P4  库存数量：0  数量：1\r")}
        << "P1 2/3;P4 0/1";
    QTest::newRow("summed: Fkc on, CK_TS off passes, the short parts still listed")
        << summed << less << true << true << false << "P1:3" << "list" << pass << QStringList{} << "P1 2/3";
    // 分库/P1 and 分库/p1 are one part, 6 + 1 = 7 against 5. The 2 wanted from the other warehouse are
    // covered there and are not mixed in.
    QTest::newRow("summed per warehouse and part") << summed << less << true << false << false << "P1:2,分库/P1:6,分库/p1:1"
                                                   << "list" << refuse
                                                   << QStringList{QStringLiteral("短\r配件编码：P1  库存数量：5  数量：7\r")}
                                                   << "P1 5/7";
    QTest::newRow("summed, nothing on hand: 2 of 2 asks nothing") << summed << none << true << true << true << "P1:2" << "each"
                                                                  << pass << QStringList{} << "";
    // The leading figure lowers every stock by 2, so P1 has 2 - 2 = 0 for a line of 1.
    QTest::newRow("summed, nothing on hand: the caller's figure (2 held elsewhere) asks")
        << summed << none << true << true << true << "-2 P1:1" << "each" << ask << QStringList{QStringLiteral("问？\r") + p1}
        << "P1 0/1";
    // The first line uses both pieces and is covered. The second then finds 2 - 2 = 0, so the
    // shortfall reads 0/1 where summing would give 2/3.
    QTest::newRow("running: the second line finds nothing left and asks")
        << running << none << true << true << true << "P1:2,P1:1" << "each" << ask << QStringList{QStringLiteral("问？\r") + p1}
        << "P1 0/1";
    // P1 is covered by its first line, which leaves 1. P3 is then the first to fall short, and the
    // later p1 line finds 1 for 2. The text follows that order of lines.
    QTest::newRow("running: the first short line is named, whatever the part order")
        << running << none << true << false << false << "P1:1,P3:1,p1:2" << "each" << refuse
        << QStringList{QStringLiteral("短：\r") + p3} << "P3 -1/1;P1 1/2";
    // The same lines as in the row before, but summed: P1 needs 3 and keeps the place of its first
    // line, so it is named ahead of P3.
    QTest::newRow("summed: the first part is named") << summed << none << true << false << false << "P1:1,P3:1,p1:2" << "each"
                                                     << refuse << QStringList{QStringLiteral("短：\r") + p1} << "P1 2/3;P3 -1/1";
    QTest::newRow("running: no Stock row, Fkc off: refused") << running << none << true << false << true << "P4:1" << "each"
                                                             << refuse << QStringList{QStringLiteral("短：\r") + p4} << "P4 0/1";
    // A shortfall can be listed without a question: 2 is less than 5, but this rule asks only when
    // nothing is on hand.
    QTest::newRow("running: 5 against 2 on hand asks nothing") << running << none << true << true << true << "P1:5" << "each"
                                                               << pass << QStringList{} << "P1 2/5";
    // P2 starts at 0 and its first line takes it to -1, which is what its second line finds. Both
    // lines fall short, so P2 is asked about twice.
    QTest::newRow("running: a question per line, a part on two lines twice")
        << running << none << true << true << true << "P2:1,P3:1,P2:1" << "each" << ask
        << QStringList{QStringLiteral("问？\r") + p2, QStringLiteral("问？\r") + p3, QStringLiteral("问？\r") + p2}
        << "P2 0/1;P3 -1/1;P2 -1/1";
    QTest::newRow("summed: one question naming every part")
        << summed << none << true << true << true << "P2:1,P3:1" << "all" << ask
        << QStringList{QStringLiteral("问？\n配件编号：[P2]\n配件名称：[P2名]\n配件编号：[P3]\n配件名称：[P3名]")} << "P2 0/1;P3 -1/1";
    // P2 is short and both settings are on, so only the test's own flag stops the question.
    QTest::newRow("a test that never asks passes with CK_TS on") << running << none << false << true << true << "P2:1" << "each"
                                                                << pass << QStringList{} << "P2 0/1";
}

void TestLedger::shortfallRule()
{
    QFETCH(int, count);
    QFETCH(int, ask);
    QFETCH(bool, asks);
    QFETCH(bool, fkc);
    QFETCH(bool, ckts);
    QFETCH(QString, lines);
    QFETCH(QString, naming);
    QFETCH(int, policy);
    QFETCH(QStringList, texts);
    QFETCH(QString, shortfalls);
    testing::OpenSet s;
    ledger::Context ctx = contextFor(s.db());
    stockForShortfalls(ctx);
    ctx.params.fkc = fkc;
    ctx.params.ckts = ckts;

    // The enums travel through the table as integers and are cast back here.
    ledger::ShortTest test = ledger::ShortTest::of(ledger::ShortCount(count), ledger::ShortRule(ask), asks);
    // Splits a text such as "-2 P1:1" at the space: the 2 becomes the quantity held elsewhere and
    // the rest is parsed as ordinary lines.
    if (lines.startsWith(u'-')) {
        const Fixed4 elsewhere = dec(qPrintable(lines.section(u' ', 0, 0).mid(1)));
        lines = lines.section(u' ', 1);
        // When this function is set, its figure is used as the stock on hand instead of the Stock
        // row. A part without a row counts as 0 before the deduction.
        test.onHand = [db = s.db(), elsewhere](const QString& warehouse, const QString& partId) {
            const auto row = ledger::stockRow(db, warehouse, partId);
            return (row ? row->onHand : Fixed4()) - elsewhere;
        };
    }
    QList<ledger::StockOut> out;
    // Reads "分库/P1:6" as warehouse, part and quantity. Without a slash the main warehouse is
    // meant, and taking the last section by slash then yields the whole text.
    for (const QString& l : lines.split(u',')) {
        const QString where = l.contains(u'/') ? l.section(u'/', 0, 0) : QStringLiteral("总库");
        const QString part = l.section(u'/', -1).section(u':', 0, 0);
        out << ledger::StockOut{where, part, dec(qPrintable(l.section(u':', 1, 1)))};
    }
    const ledger::ShortQuestions questions =
        naming == QStringLiteral("all") ? ledger::ShortQuestions::OneForAll : ledger::ShortQuestions::EachPart;
    // The part name is made up from the number in upper case, so p1 and P1 give the same expected
    // text and no parts table has to be filled.
    const ledger::ShortWords words =
        naming == QStringLiteral("list")
            ? ledger::ShortWords::list(QStringLiteral("短"), QStringLiteral("问"), QStringLiteral("  数量："))
            : ledger::ShortWords::named(QStringLiteral("短："), QStringLiteral("问？"), naming == QStringLiteral("all") ? u'\n' : u'\r',
                                        questions, [](const QString& partId) { return partId.toUpper() + QStringLiteral("名"); });

    const QStringList before = testing::dumpTables(s.db());
    const ledger::ShortVerdict v = ledger::judgeShortfalls(s.db(), ctx.params, out, test, words);
    QCOMPARE(int(v.policy), policy);
    // A question may consist of several texts, a refusal has one, and a pass has none, so all
    // three are brought into list form before comparing.
    QCOMPARE(v.policy == ledger::ShortPolicy::Ask ? v.questions : (v.text.isEmpty() ? QStringList{} : QStringList{v.text}), texts);
    // When the user is asked, text repeats the first question. For a pass the expected list is
    // empty and value(0) gives an empty string.
    QCOMPARE(v.text, texts.value(0));
    QStringList listed;
    // Part numbers are put in upper case because a shortfall may carry the spelling of the line it
    // came from.
    for (const ledger::Shortfall& f : v.shortfalls)
        listed << f.partId.toUpper() + u' ' + money::plainText(f.onHand) + u'/' + money::plainText(f.qty);
    QCOMPARE(listed.join(u';'), shortfalls);
    QCOMPARE(testing::dumpTables(s.db()), before); // reads only
}

#include "tst_ledger.moc"
