// Sales and sales returns on a real account set: the money box, the rows a posting writes,
// stock rules, prepayments, points, drafts posted in part, failures injected at each step, a
// process killed mid-posting, and the books' invariants.
#include "docservices/Drafts.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "sales/SalePosting.h"
#include "support/Books.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace sales;
using money::Fixed4;
using testing::count;
using testing::row;

namespace {

// Any figure Fixed4 holds, also beyond what an operator may type.
Fixed4 dec(const QString& text) { return money::readNumber(text, money::Rounding::HalfAwayFromZero, 0).value; }
Fixed4 dec(const char* text) { return dec(QString::fromLatin1(text)); }

// The number literals in sale() and returnDoc(), the expected dates and nextNumber() all carry
// this day, so it cannot be changed without changing them too.
const QDate kDay(2026, 12, 14);

// Fkc on and CK_TS off are the defaults, so a test that says nothing of stock may sell below zero
// and is asked nothing; stockRules() passes both explicitly.
ledger::Context contextFor(const QSqlDatabase& db, bool fkc = true, bool ckts = false)
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    // The clock stands still, which lets saleRows() compare Date_Time to the second. A test that
    // needs a later moment copies the context and swaps the clock, as draftPostedInPart() does.
    ctx.clock = [] { return QDateTime(kDay, QTime(10, 5, 30)); };
    ctx.params.fkc = fkc;
    ctx.params.ckts = ckts;
    ctx.params.jfje = 10; // 1 point per 10
    ctx.params.jfjf = 1;
    return ctx;
}

// K1 a cash customer, K2 holds a prepayment of 50 (its opening: a document received 50 on nothing);
// P1 5 at 10 and P3 2.5 at 4 in the main warehouse; P2 nowhere.
void seed(const QSqlDatabase& db)
{
    testing::warehousesOnRecord(db, {QStringLiteral("总库")});
    // C_Money below zero means that the books hold the customer's money, above zero that the
    // customer owes. The -50 of K2 is the 50 received on the opening document inserted next.
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Jf,mr) values('K1','散客',0,0,1),"
                                "('K2','李记汽修',-50,0,0)"));
    db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,YS_je,SS_je,SS,sm) "
                                "values('QC-K2',0,'2026-12-01 08:00:00','K2','李记汽修',0,50,50,'期初预付')"));
    // P2 is on record as a part but gets no Stock row, which gives the tests the case of a sale or
    // return that has to create the row.
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name) values('P1','刹车片'),('P2','机油滤清器'),('P3','火花塞')"));
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',5,10),('总库','P3',2.5,4)"));
    // KC_sl repeats the quantities put into Stock, 5 and 2.5, so the movements and the stock rows
    // agree before anything is posted.
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) values"
                                "('QC1',1,'期初建账','P1',10,5,10,5,'总库','2026-12-01 08:00:00'),"
                                "('QC1',1,'期初建账','P3',4,2.5,4,2.5,'总库','2026-12-01 08:00:00')"));
}

// Number and day are fixed and customerName stays empty. A second document built here carries the
// same number again; post() then moves it on, as saleRows() shows with 0001 becoming 0002. The
// paid amount is not derived from the lines, so a caller must keep it in step with them or the
// debt changes.
SaleDoc sale(const QList<SaleLine>& lines, const char* paid, const char* discount = "0", const char* customer = "K1")
{
    SaleDoc d;
    d.kind = DocKind::Sale;
    d.number = QStringLiteral("CK2026121401-0001");
    d.date = kDay;
    d.customerId = QString::fromLatin1(customer);
    d.warehouse = QStringLiteral("总库");
    d.handler = QStringLiteral("王芳");
    d.settlement = QStringLiteral("现金");
    d.invoiceNo = QStringLiteral("FP-9");
    d.paid = dec(paid);
    d.discount = dec(discount);
    d.lines = lines;
    return d;
}

// Quantities and the amount paid back are given as positive figures, and posting turns the signs:
// 2.5 at 15 with 10 paid back is written as Sl -2.5, YS_je -37.5 and SS_je -10.
SaleDoc returnDoc(const QList<SaleLine>& lines, const char* paid, const char* discount = "0", const char* customer = "K1")
{
    SaleDoc d = sale(lines, paid, discount, customer);
    d.kind = DocKind::Return;
    d.number = QStringLiteral("XT2026121401-0001");
    return d;
}

// The rate is a factor on the price, not a percentage taken off: 3 at 15 with rate 0.9 comes to
// 40.5.
SaleLine ln(const char* part, const char* qty, const char* price, const char* rate = "1")
{
    SaleLine l;
    l.partId = QString::fromLatin1(part);
    l.qty = dec(qty);
    l.price = dec(price);
    l.rate = dec(rate);
    return l;
}

// C_Money less what its documents leave outstanding before prepayment: the customer's opening
// (−prepayment held before any sale); each sale or return keeps it.
QString opening(const QSqlDatabase& db, const char* customer)
{
    // YFK_JE is left out of the sum on purpose. A sale of 100 to K2 with 50 in cash and 50
    // deducted moves C_Money from -50 to 0, and YS_je-SS_je-YH_je also grows by 50, so the
    // difference stays put. Subtracting the deduction as well would make it drift with each
    // prepaid sale. The tests compare the result before and after, so its absolute value does not
    // matter.
    const Fixed4 balance = Fixed4::fromVariant(
        db::scalar(db, QStringLiteral("select C_Money from CustomerBasic where C_ID=:v0"), {QString::fromLatin1(customer)}));
    // K1 starts without documents; the sum over no rows is null, and coalesce makes it 0.
    const Fixed4 docs = Fixed4::fromVariant(
        db::scalar(db, QStringLiteral("select coalesce(sum(YS_je-SS_je-YH_je),0) from PJ_CK where C_id=:v0"),
                   {QString::fromLatin1(customer)}));
    return (balance - docs).toString(4);
}

// An empty list means that the books are sound; comparing with an empty QStringList shows the
// broken rules in the failure message.
QStringList invariants(const QSqlDatabase& db) { return testing::checkInvariants(db); }

// The sale and the return under the shared posting tests: four lines, P1 twice (the second line
// finds the khxsje row the first wrote), P3 last with 0.5, reopened from a draft.
QList<testing::PostingKind> kinds()
{
    // The second text of a step has the form of an SQLite trigger event, with an optional when
    // clause. The document in the scenario must reach each of these statements, or the step would
    // inject nothing; changing its lines, payment or draft means going through this list again.
    // The P3 condition puts the failure on the last line, after the other three have been written.
    const QList<testing::FailureStep> steps{{QStringLiteral("header"), QStringLiteral("insert on PJ_CK")},
                                            {QStringLiteral("balance"), QStringLiteral("update on CustomerBasic")},
                                            {QStringLiteral("payment row"), QStringLiteral("insert on KhFk")},
                                            {QStringLiteral("points"), QStringLiteral("insert on jfjl")},
                                            {QStringLiteral("stock row"), QStringLiteral("update on Stock")},
                                            {QStringLiteral("last line"), QStringLiteral("insert on StockChange when new.P_ID='P3'")},
                                            {QStringLiteral("monthly totals"), QStringLiteral("insert on StockMonth")},
                                            {QStringLiteral("last price"), QStringLiteral("insert on khxsje")},
                                            {QStringLiteral("last price again"), QStringLiteral("update on khxsje")},
                                            {QStringLiteral("cost"), QStringLiteral("update on PJ_CK")},
                                            {QStringLiteral("draft"), QStringLiteral("update on TempSheet")},
                                            {QStringLiteral("log line"), QStringLiteral("insert on UseLog")}};
    return testing::kindAndReturn(
        QStringLiteral("sale"),
        [](const QSqlDatabase& db, bool ret) {
            seed(db);
            // The draft holds 10 of P1 and the document takes 2, so the draft row has to be
            // updated and still has a remainder.
            const QString draft = saveDraft(contextFor(db), sale({ln("P1", "10", "15")}, "0"));
            // The 20 received gives a KhFk row to write. The lines come to 15 + 8 + 16 + 3 = 42,
            // less the discount of 1 is 41, worth 4 points, so the points step has a row too.
            SaleDoc d = ret ? returnDoc({}, "20", "1") : sale({}, "20", "1");
            // The two P1 prices must differ: the first line inserts the khxsje row and the second
            // updates it. With the same price the row would be left unwritten and the step for the
            // update would never fire.
            d.lines = {ln("P1", "1", "15"), ln("P2", "1", "8"), ln("P1", "1", "16"), ln("P3", "0.5", "6")};
            d.draftId = draft;
            // The posting is handed over as a callable that takes its connection as an argument
            // and builds its context from that, so it is not tied to the connection used for
            // seeding. The document is captured by value because the callable outlives this
            // function.
            return testing::Scenario{d.number, int(d.lines.size()), check(contextFor(db), d, true).text,
                                     [d](const QSqlDatabase& on) { post(contextFor(on), d); }};
        },
        [steps](bool) { return steps; });
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs a slot with the one of the same
// name ending in _data, which supplies its rows. Tests that need books open and seed their own
// set, so none depends on what another has posted.
class TestSalePosting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void moneyBox_data();
    void moneyBox();
    void pointsAmount_data();
    void pointsAmount();
    void saleRows();
    void prepaymentDeducted_data();
    void prepaymentDeducted();
    void stockRules_data();
    void stockRules();
    void saveChecks_data();
    void saveChecks();
    void lastPriceUpserted();
    void draftPostedInPart();
    void returnRows();
    void returnFromAPostedSale();
    void failureAtEachStep_data();
    void failureAtEachStep();
    void killedAtTheThirdLine_data();
    void killedAtTheThirdLine();
    void invariantsAcrossASequence();
};

// R is the amount due, S received, D discount, P the prepayment held, X the deduction and Q the
// debt. Unticked, X is 0. Ticked, X is the smaller of P and R - D - S. Q is whatever remains of R
// after S, D and X.
void TestSalePosting::moneyBox_data()
{
    // The box starts from (R, S, D, P, enabled, ticked) as given, then one event.
    QTest::addColumn<QString>("start"); // "R S D P enabled ticked"
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("after"); // "S X Q"
    // Events travel through the table as int and are cast back to BoxEvent in moneyBox().
    const int due = int(BoxEvent::DueChanged), paid = int(BoxEvent::PaidChanged), tick = int(BoxEvent::Tick),
              untick = int(BoxEvent::Untick);
    QTest::newRow("new line: received follows") << "100 0 0 0 0 0" << due << "100.0000 0.0000 0.0000";
    // Holding a prepayment changes nothing by itself; until the box is ticked the received amount
    // follows the due amount.
    QTest::newRow("prepay 50, line 100: received 100") << "100 0 0 50 1 0" << due << "100.0000 0.0000 0.0000";
    // Ticking clears the received amount first, so the deduction is the smaller of 50 and 100, and
    // 50 remains as debt.
    QTest::newRow("prepay 50, tick: deduct 50, debt 50") << "100 100 0 50 1 0" << tick << "0.0000 50.0000 50.0000";
    QTest::newRow("ticked, received 50: debt 0") << "100 50 0 50 1 1" << paid << "50.0000 50.0000 0.0000";
    QTest::newRow("unticked, received 80: debt 20") << "100 80 0 50 1 0" << paid << "80.0000 0.0000 20.0000";
    QTest::newRow("prepay 200, sale 100, tick") << "100 100 0 200 1 0" << tick << "0.0000 100.0000 0.0000";
    // With the box ticked, a new line does not fill in the received amount: it stays 0 and the
    // prepayment covers the 100.
    QTest::newRow("prepay 200, line while ticked") << "100 0 0 200 1 1" << due << "0.0000 100.0000 0.0000";
    // The deduction has an upper limit but no lower one: 100 - 120 = -20 is smaller than 50, so
    // the surplus cash is added to the prepayment and no negative debt arises.
    QTest::newRow("ticked, cash 120 on 100") << "100 120 0 50 1 1" << paid << "120.0000 -20.0000 0.0000";
    // With deduction not enabled the tick is ignored, and the received amount is not cleared
    // either.
    QTest::newRow("owes: tick does nothing") << "100 100 0 0 0 0" << tick << "100.0000 0.0000 0.0000";
    QTest::newRow("owes: received 60, debt 40") << "100 60 0 0 0 0" << paid << "60.0000 0.0000 40.0000";
    QTest::newRow("unticked, received beyond: debt negative") << "100 110 0 0 0 0" << paid << "110.0000 0.0000 -10.0000";
    // A changed due amount sets the received amount to all of R, without taking off the discount:
    // 120 - 120 - 5 = -5. Unticking, two rows down in spirit, does take it off and gives 100 - 10
    // = 90.
    QTest::newRow("discount 5 then a line: debt -5") << "120 100 5 0 0 0" << due << "120.0000 0.0000 -5.0000";
    QTest::newRow("untick: deduction 0, received R-D") << "100 0 10 50 1 1" << untick << "90.0000 0.0000 0.0000";
    QTest::newRow("ticked, discount 10") << "100 0 10 50 1 1" << paid << "0.0000 50.0000 40.0000";
}

void TestSalePosting::moneyBox()
{
    QFETCH(QString, start);
    QFETCH(int, event);
    QFETCH(QString, after);
    const QStringList v = start.split(u' ');
    MoneyBox b;
    // The start carries no deduction or debt, since both are results; the fields keep their
    // defaults.
    b.due = dec(v[0]);
    b.paid = dec(v[1]);
    b.discount = dec(v[2]);
    b.prepayment = dec(v[3]);
    b.deductEnabled = v[4] == u'1';
    b.deductTicked = v[5] == u'1';
    const MoneyBox r = applyMoneyBox(b, BoxEvent(event));
    QCOMPARE(QStringList({r.paid.toString(4), r.deduction.toString(4), r.debt.toString(4)}).join(u' '), after);
    // The resulting state always balances: R = S + D + X + Q.
    QCOMPARE(r.paid + r.discount + r.deduction + r.debt, r.due);
}

// Exact halves go to the even neighbour, 100.5 down to 100 and 101.5 up to 102, which rounding
// away from zero would not give. The 109.4 row shows that the discount comes off before rounding.
void TestSalePosting::pointsAmount_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<qint64>("whole");
    QTest::newRow("100.5") << "100.5" << "0" << qint64(100);
    QTest::newRow("101.5") << "101.5" << "0" << qint64(102);
    QTest::newRow("99.4") << "109.4" << "10" << qint64(99);
    QTest::newRow("99.6") << "99.6" << "0" << qint64(100);
}

void TestSalePosting::pointsAmount()
{
    QFETCH(QString, due);
    QFETCH(QString, discount);
    QFETCH(qint64, whole);
    // The qualifier is needed: inside this class the bare name finds the test slot and not the
    // function under test.
    QCOMPARE(qint64(sales::pointsAmount(dec(due), dec(discount))), whole);
}

void TestSalePosting::saleRows()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    // 3 of P1 at 15 less 10 % = 40.5; 2 of P2 (no stock row) at 0; received 20, discount 0.5: debt 20.
    SaleDoc d = sale({ln("P1", "3", "15", "0.9"), ln("P2", "2", "0")}, "20", "0.5");
    d.remark = QStringLiteral("门市");
    d.repayDateOn = true;
    d.repayDate = kDay.addMonths(1);
    const PostResult r = post(ctx, d);
    QCOMPARE(r.number, QStringLiteral("CK2026121401-0001"));
    // The cost of 30 is 3 of P1 at 10; P2 adds nothing, having neither stock nor a price. The debt
    // is 40.5 - 20 - 0.5 = 20, and it is not stored as a figure of its own in the columns read
    // here.
    QCOMPARE(row(s.db(), QStringLiteral("select id,Dj_zt,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,SS,YH,YFK_JE,"
                                        "XS_CB,HK_Date_Time,Settlement,sm,bz from PJ_CK where Dj_zt=1")),
             QStringLiteral("CK2026121401-0001|1|2026-12-14 10:05:30|K1|散客|总库|FP-9|40.5000|20.0000|0.5000|20.0000|"
                            "0.5000|0.0000|30.0000|2027-01-14|现金|销售:[现金]收款于[散客]20.00元|门市"));
    // The movement keeps the price before the reduction, 15, with the rate of 0.9 beside it; KC_sl
    // is the stock after the line, 5 - 3 = 2.
    QCOMPARE(row(s.db(), QStringLiteral("select Zt,Ztsm,Dj,Sl,Cb,KC_sl,dzl,DW_ID,DW_Name from StockChange where id=:v0 and P_ID='P1'"),
                 {r.number}),
             QStringLiteral("4|配件销售|15.0000|3.0000|10.0000|2.0000|0.9000|K1|散客"));
    QCOMPARE(row(s.db(), QStringLiteral("select Part_SL,Part_CB from Stock where P_ID='P1'")), QStringLiteral("2.0000|10.0000"));
    // No stock row and Fkc on: the row starts below zero at the line's price.
    QCOMPARE(row(s.db(), QStringLiteral("select Part_SL,Part_CB from Stock where P_ID='P2'")), QStringLiteral("-2.0000|0.0000"));
    // The balance rises by the debt of 20. Points come from 40.5 - 0.5 = 40, at 1 per 10, so 4.
    QCOMPARE(row(s.db(), QStringLiteral("select C_Money,C_Jf from CustomerBasic where C_ID='K1'")), QStringLiteral("20.0000|4.0000"));
    QCOMPARE(row(s.db(), QStringLiteral("select jf_zj,jf_js,dqjf,bz from jfjl")), QStringLiteral("4.0000|0.0000|4.0000|") + r.number);
    QCOMPARE(row(s.db(), QStringLiteral("select Fk_ID,FkTo_ID,zt,Fk_je,Yh_je,C_id,Personnel_Name from KhFk")),
             r.number + u'|' + r.number + QStringLiteral("|1|20.0000|0.5000|K1|王芳"));
    // The inner order by fixes the sequence in which group_concat sees the rows. SQLite joins the
    // numbers as text itself, hence 15.0 here and four decimals elsewhere. The price remembered is
    // 15, not the reduced 13.5.
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(P_id||'='||je,',') from (select * from khxsje order by P_id)")),
             QStringLiteral("P1=15.0,P2=0.0"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from UseLog where Content like '%商品销售;单据号:CK2026121401-0001;商品数:2"
                                          "销售数量:5应收金额:40.50实收金额:20.00优惠金额:0.50'")),
             1);
    QCOMPARE(invariants(s.db()), QStringList());
    // The next number of the day follows; a proposal already used is bumped.
    QCOMPARE(nextNumber(ctx, DocKind::Sale, kDay), QStringLiteral("CK2026121401-0002"));
    // Sold again at the customer's last price: the price row is left unwritten.
    db::exec(s.db(), QStringLiteral("create temp table priced(p text)"));
    // Comparing the price afterwards could not tell an unwritten row from one rewritten with the
    // same value, so a temporary trigger records updates. The P1 row exists by now, so a write to
    // it would be an update.
    db::exec(s.db(), QStringLiteral("create temp trigger priced_on after update on khxsje begin "
                                    "insert into priced values(new.P_id); end"));
    // This document still carries number 0001, which is taken. nextNumber() above did not reserve
    // 0002, so the posting can receive it.
    QCOMPARE(post(ctx, sale({ln("P1", "1", "15")}, "15")).number, QStringLiteral("CK2026121401-0002"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from priced")), 0);
    QCOMPARE(row(s.db(), QStringLiteral("select je from khxsje where P_id='P1'")), QStringLiteral("15.0000"));
}

// The sale is 4 at 25 = 100 and K2 starts at -50. The balance moves by debt plus deduction: -50 +
// 0 + 50 = 0, then -50 + 0 - 20 = -70, then -50 + 60 + 40 = 50. The last row also shows that a
// debt is allowed beside a prepayment while the box is ticked.
void TestSalePosting::prepaymentDeducted_data()
{
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("deduction");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<int>("payRows");
    QTest::newRow("50 deducted, 50 cash") << "50" << "50" << "0.0000" << 1;
    QTest::newRow("cash beyond: -20 deducted") << "120" << "-20" << "-70.0000" << 1;
    QTest::newRow("40 deducted, 60 on credit") << "0" << "40" << "50.0000" << 0;
}

void TestSalePosting::prepaymentDeducted()
{
    QFETCH(QString, paid);
    QFETCH(QString, deduction);
    QFETCH(QString, balance);
    QFETCH(int, payRows);
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    SaleDoc d = sale({ln("P1", "4", "25")}, "0", "0", "K2");
    d.paid = dec(paid);
    d.deductEnabled = true;
    d.deductTicked = true;
    // The deduction is set by hand, without applyMoneyBox(), so the third row can deduct 40
    // although 50 is held.
    d.deduction = dec(deduction);
    const QString before = opening(s.db(), "K2");
    const PostResult r = post(ctx, d);
    QCOMPARE(row(s.db(), QStringLiteral("select YFK_JE from PJ_CK where Dj_zt=1")), dec(deduction).toString(4));
    QCOMPARE(row(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K2'")), balance);
    // The outstanding amount is the debt; the balance moved by debt + deduction.
    QCOMPARE(row(s.db(), QStringLiteral("select YS_je-SS_je-YH_je-YFK_JE from PJ_CK where Dj_zt=1")), r.debt.toString(4));
    // A KhFk row stands for money that changed hands; a sale settled from the prepayment and on
    // credit writes none.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from KhFk")), payRows);
    QCOMPARE(opening(s.db(), "K2"), before);
}

// With Fkc off, a line larger than what is left is refused. With Fkc on it is posted, and CK_TS
// decides whether to ask first, which happens when nothing is left at that line and not when the
// stock is merely too small. Lines are tested in order against what the earlier ones leave.
void TestSalePosting::stockRules_data()
{
    QTest::addColumn<bool>("fkc");
    QTest::addColumn<bool>("ckts");
    QTest::addColumn<QString>("lines"); // "part:qty,..."
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("questions"); // asked in turn
    QTest::addColumn<QString>("stockAfter"); // KC_sl of the last line when posted
    const QString p3 = QStringLiteral("\r配件编号：[P3]\r配件名称：[火花塞]");
    const QString p2 = QStringLiteral("\r配件编号：[P2]\r配件名称：[机油滤清器]");
    const QString ask = QStringLiteral("下列配件库存数量小于销售数量，请确认是否继续过账？");
    QTest::newRow("2.5 held, 3 sold: refused") << false << false << "P3:3" << QStringLiteral("配件库存数量小于销售数量：") + p3
                                               << QStringList{} << "";
    QTest::newRow("2.5 held, 2.5 sold") << false << false << "P3:2.5" << "" << QStringList{} << "0.0000";
    // Either line alone fits into 2.5. After the first, 0.5 is left, and the second wants 1.
    QTest::newRow("one part on two lines, tested twice") << false << false << "P3:2,P3:1" << QStringLiteral("配件库存数量小于销售数量：") + p3
                                                         << QStringList{} << "";
    QTest::newRow("no row, Fkc on, CK_TS on: asked") << true << true << "P2:3" << "" << QStringList{ask + p2} << "-3.0000";
    QTest::newRow("2.5 held, 3 sold, CK_TS on: something on hand, not asked") << true << true << "P3:3" << "" << QStringList{}
                                                                              << "-0.5000";
    QTest::newRow("second line finds nothing left: asked") << true << true << "P3:2.5,P3:1" << "" << QStringList{ask + p3}
                                                           << "-1.0000";
    // P2 has no row and is asked; P3 sells its 2.5, so its second line finds 0 and is asked; P2
    // stands at -1 by then and is asked again. It ends at -2, the figure of the last line.
    QTest::newRow("each line finding nothing asked in turn, in line order: a part on two lines twice")
        << true << true << "P2:1,P3:2.5,P3:1,P2:1" << "" << QStringList{ask + p2, ask + p3, ask + p2} << "-2.0000";
    QTest::newRow("Fkc on, CK_TS off: oversold quietly") << true << false << "P3:4" << "" << QStringList{} << "-1.5000";
}

void TestSalePosting::stockRules()
{
    QFETCH(bool, fkc);
    QFETCH(bool, ckts);
    QFETCH(QString, lines);
    QFETCH(QString, refusal);
    QFETCH(QStringList, questions);
    QFETCH(QString, stockAfter);
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db(), fkc, ckts);
    SaleDoc d = sale({}, "0");
    for (const QString& l : lines.split(u','))
        d.lines << ln(qPrintable(l.section(u':', 0, 0)), qPrintable(l.section(u':', 1, 1)), "10");
    // Paid in full, so no rule about debt can get in ahead of the stock rules.
    d.paid = d.due();
    const Check c = check(ctx, d, true);
    QCOMPARE(c.text, refusal);
    // The first question has a field of its own and the rest follow in a list. value(0) gives an
    // empty string when no question is expected, where indexing would fail.
    QCOMPARE(c.question, questions.value(0));
    QCOMPARE(c.questions, questions.mid(1));
    QVERIFY(check(ctx, d, false).question.isEmpty()); // a draft save asks nothing
    // The whole content is kept to prove that a refused posting changes no table, not merely that
    // it throws.
    const QStringList before = testing::dumpTables(s.db());
    if (!refusal.isEmpty()) {
        QCOMPARE(int(c.problem), int(Problem::Shortfall));
        try {
            post(ctx, d);
            QFAIL("posted");
        } catch (const db::DbError& e) {
            QCOMPARE(e.text(), refusal);
        }
        QCOMPARE(testing::dumpTables(s.db()), before);
        return;
    }
    // post() does not wait for an answer: it goes through even where check() had questions. Asking
    // them beforehand is the caller's part.
    const PostResult r = post(ctx, d);
    // The highest Auto_ID of the document is its last line, so KC_sl is the stock after all lines.
    QCOMPARE(row(s.db(), QStringLiteral("select KC_sl from StockChange where id=:v0 order by Auto_ID desc limit 1"), {r.number}),
             stockAfter);
    QCOMPARE(invariants(s.db()), QStringList());
}

void TestSalePosting::saveChecks_data()
{
    // This call has to come first: no column is declared here, and newRow() needs the columns to
    // exist.
    testing::addSharedRefusalRows(Problem::NoCustomer, QStringLiteral("请选择客户！"));
    QTest::newRow("ok") << "" << int(Problem::None) << "";
    QTest::newRow("price 0 allowed") << "price0" << int(Problem::None) << "";
    QTest::newRow("decimal quantity kept") << "decimal" << int(Problem::None) << "";
    QTest::newRow("quantity 0") << "qty0" << int(Problem::BadQty) << "配件“P1”的数量必须大于零，请调整后再保存！";
    QTest::newRow("quantity negative") << "qtyneg" << int(Problem::BadQty) << "配件“P1”的数量必须大于零，请调整后再保存！";
    // 30 due and 20 received leaves 10 owing by K2, whose prepayment of 50 stands unused.
    QTest::newRow("prepaid customer in debt, unticked") << "prepaid" << int(Problem::PrepaidDebt) << "该客户有预付款，不能有欠款！";
    QTest::newRow("negative debt") << "overpaid" << int(Problem::NegativeDebt) << "欠款金额不能为负数，请调整后再保存！";
    // Figures beyond what the books hold are refused by name, never thrown out of the check.
    QTest::newRow("price × quantity beyond Fixed4") << "product" << int(Problem::OutOfRange) << "配件“P1”的金额超出范围，请调整后再保存！";
    // The amount is 1000000000 × 100 = 100000000000, which Fixed4 can hold but the books cannot;
    // the row before it already overflows in the multiplication.
    QTest::newRow("amount beyond the books") << "amount" << int(Problem::OutOfRange) << "配件“P1”的金额超出范围，请调整后再保存！";
    // The quantity of 0.0001 brings the amount down to 10000000, well within range, so the price
    // itself is what gets refused.
    QTest::newRow("price beyond the books") << "price" << int(Problem::OutOfRange) << "配件“P1”的单价超出范围，请调整后再保存！";
    // Two lines of 60000000000 pass one by one; their sum of 120000000000 does not.
    QTest::newRow("total beyond the books") << "total" << int(Problem::OutOfRange) << "本单合计金额超出范围，请调整后再保存！";
    QTest::newRow("paid beyond the books") << "paid" << int(Problem::OutOfRange) << "本单实收金额超出范围，请调整后再保存！";
    // Posted under the name shown: the customer of the code must bear it.
    QTest::newRow("a name the customer does not bear") << "otherName" << int(Problem::NameMismatch)
                                                        << "客户名称与客户编号不符，请重新选择客户！";
}

void TestSalePosting::saveChecks()
{
    QFETCH(QString, change);
    testing::OpenSet s;
    seed(s.db());
    // The starting document is acceptable as it stands, 2 at 15 with 30 received, so a refusal
    // comes from the one change applied to it.
    SaleDoc d = sale({ln("P1", "2", "15")}, "30");
    // Changes known to all document kinds are applied by the shared helper, which returns false
    // for the rest; K9 is a customer that seed() does not create. Changes meant to be accepted
    // also adjust the received amount, for instance 1.25 × 15 = 18.75, or the debt rules would
    // refuse them. A name matched nowhere, such as that of an accepted plain document, leaves the
    // document as it is.
    if (!testing::applySharedChange(d, &SaleDoc::customerId, QStringLiteral("K9"), change)) {
        if (change == QStringLiteral("price0"))
            d.lines[0].price = Fixed4(), d.paid = Fixed4();
        else if (change == QStringLiteral("decimal"))
            d.lines[0].qty = dec("1.25"), d.paid = dec("18.75");
        else if (change == QStringLiteral("qty0"))
            d.lines[0].qty = Fixed4();
        else if (change == QStringLiteral("qtyneg"))
            d.lines[0].qty = dec("-1");
        else if (change == QStringLiteral("prepaid"))
            d.customerId = QStringLiteral("K2"), d.deductEnabled = true, d.paid = dec("20");
        else if (change == QStringLiteral("overpaid"))
            d.paid = dec("30.01");
        else if (change == QStringLiteral("product"))
            d.lines[0].price = dec("9999999999"), d.lines[0].qty = dec("9999999999");
        else if (change == QStringLiteral("amount"))
            d.lines[0].price = dec("1000000000"), d.lines[0].qty = dec("100");
        else if (change == QStringLiteral("price"))
            d.lines[0].price = dec("100000000000"), d.lines[0].qty = dec("0.0001");
        else if (change == QStringLiteral("total"))
            d.lines = {ln("P1", "1", "60000000000"), ln("P1", "1", "60000000000")};
        else if (change == QStringLiteral("paid"))
            d.paid = Fixed4::fromInt(std::numeric_limits<std::int64_t>::max() / 10000);
        else if (change == QStringLiteral("otherName"))
            d.customerName = QStringLiteral("路人甲");
    }
    const ledger::Context ctx = contextFor(s.db());
    // Check and posting are both passed in, so they can be held to the same verdict. The last
    // callable reads back quantity and price to show that 1.25 and a price of 0 are stored
    // unaltered.
    testing::expectVerdict(s.db(), [&] { return check(ctx, d, true); }, [&] { post(ctx, d); }, [&](const Check&) {
        QCOMPARE(row(s.db(), QStringLiteral("select Sl,Dj from StockChange where Zt=4")),
                 d.lines[0].qty.toString(4) + u'|' + d.lines[0].price.toString(4));
    });
}

void TestSalePosting::lastPriceUpserted()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    SaleDoc d = sale({ln("P1", "1", "15")}, "15");
    post(ctx, d);
    // With the number cleared, the posting has to find one itself.
    d.number.clear();
    // Two prices for one part in one document: the later line wins, 17 over 16.5, and the customer
    // and part still share a single row.
    d.lines = {ln("P1", "1", "16.5"), ln("P1", "1", "17")};
    d.paid = dec("33.5");
    post(ctx, d);
    QCOMPARE(lastPrice(s.db(), QStringLiteral("K1"), QStringLiteral("P1")), dec("17"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from khxsje")), 1);
    QCOMPARE(row(s.db(), QStringLiteral("select dzl from khxsje")), QStringLiteral("1.0000"));
}

void TestSalePosting::draftPostedInPart()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    SaleDoc draft = sale({ln("P1", "10", "15")}, "0");
    draft.customerName = QStringLiteral("散客");
    const QString id = saveDraft(ctx, draft);
    ledger::Context later = ctx;
    later.clock = [] { return QDateTime(kDay, QTime(11, 0, 0)); };
    // This second draft, equal in content, is the control: it must get its own id and must still
    // hold 10 at the end.
    const QString other = saveDraft(later, draft);
    QVERIFY(id != other);
    QCOMPARE(row(s.db(), QStringLiteral("select Zt,sl,dj,dzl,ze,Provide_id,SaveZT from TempSheet where id=:v0"), {id}),
             QStringLiteral("4|10.0000|15.0000|1.0000|150.0000|K1|0"));
    SaleDoc d = sale({ln("P1", "4", "15")}, "60");
    // The draft is tied to the document by its id alone; the lines are given afresh and may differ
    // from the draft's.
    d.draftId = id;
    QVERIFY(!post(ctx, d).draftUsedUp);
    // 10 - 4 leaves 6, and SaveZT 0 keeps the draft open for the next posting, which reuses the
    // same draftId.
    QCOMPARE(row(s.db(), QStringLiteral("select sl,SaveZT from TempSheet where id=:v0"), {id}), QStringLiteral("6.0000|0"));
    d.number.clear();
    // 12 is more than the 6 left. The remainder stops at 0 and does not go to -6, and SaveZT turns
    // to 1.
    d.lines = {ln("P1", "12", "15")};
    d.paid = dec("180");
    QVERIFY(post(ctx, d).draftUsedUp);
    QCOMPARE(row(s.db(), QStringLiteral("select sl,SaveZT from TempSheet where id=:v0"), {id}), QStringLiteral("0.0000|1"));
    QCOMPARE(row(s.db(), QStringLiteral("select sl,SaveZT from TempSheet where id=:v0"), {other}), QStringLiteral("10.0000|0"));
}

void TestSalePosting::returnRows()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    // 3 of P1 sold at 15, then 2.5 of them returned: 37.50 to pay back, 10 paid back now.
    post(ctx, sale({ln("P1", "3", "15")}, "45"));
    const PostResult r = post(ctx, returnDoc({ln("P1", "2.5", "15")}, "10"));
    QCOMPARE(r.number, QStringLiteral("XT2026121401-0001"));
    // All amounts are negative, the cost included: 2.5 × 10 = 25 taken back out of the cost of
    // sales. The repayment date is empty because none was switched on.
    QCOMPARE(row(s.db(), QStringLiteral("select Dj_zt,YS_je,SS_je,YH_je,SS,YFK_JE,XS_CB,HK_Date_Time,sm from PJ_CK where id=:v0"),
                 {r.number}),
             QStringLiteral("2|-37.5000|-10.0000|0.0000|-10.0000|0.0000|-25.0000||退货:[现金]付款给[散客]10.00元"));
    // Sl is negative although goods come in, so the stock after the movement is the earlier figure
    // minus Sl: 2 + 2.5 = 4.5.
    QCOMPARE(row(s.db(), QStringLiteral("select Zt,Ztsm,Sl,Cb,KC_sl from StockChange where id=:v0"), {r.number}),
             QStringLiteral("5|销售退货|-2.5000|10.0000|4.5000"));
    QCOMPARE(row(s.db(), QStringLiteral("select Part_SL,Part_CB from Stock where P_ID='P1'")), QStringLiteral("4.5000|10.0000"));
    QCOMPARE(row(s.db(), QStringLiteral("select zt,Fk_je from KhFk where Fk_ID=:v0"), {r.number}), QStringLiteral("2|-10.0000"));
    // The customer is credited what was not paid back; the points the amount earned go.
    QCOMPARE(row(s.db(), QStringLiteral("select C_Money,C_Jf from CustomerBasic where C_ID='K1'")), QStringLiteral("-27.5000|1.0000"));
    // 37.5 rounds to 38 (halves to even): 3 of the sale's 4 points.
    QCOMPARE(row(s.db(), QStringLiteral("select jf_js from jfjl where bz=:v0"), {r.number}), QStringLiteral("3.0000"));
    // A return of a part the warehouse never held makes its row at the line's price.
    post(ctx, returnDoc({ln("P2", "1", "8")}, "8"));
    QCOMPARE(row(s.db(), QStringLiteral("select Part_SL,Part_CB from Stock where P_ID='P2'")), QStringLiteral("1.0000|8.0000"));
    QCOMPARE(invariants(s.db()), QStringList());
}

void TestSalePosting::returnFromAPostedSale()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    const QString saleNo = post(ctx, sale({ln("P1", "3", "15")}, "45")).number;
    SaleDoc ret = returnDoc({ln("P1", "2", "15")}, "30");
    // The link to the sale gives the check a quantity to measure against.
    ret.fromSale = saleNo;
    ret.remark = QStringLiteral("销售单：") + saleNo;
    QCOMPARE(check(ctx, ret, true).question, QString());
    post(ctx, ret);
    // 3 sold, 2 back: 1.5 more is beyond the sale.
    ret.number.clear();
    ret.lines = {ln("P1", "1.5", "15")};
    ret.paid = dec("22.5");
    const Check c = check(ctx, ret, true);
    // 2 already returned plus 1.5 now is 3.5, against 3 sold. This is a question and not a
    // refusal, so the operator may still go on.
    QCOMPARE(c.question, QStringLiteral("下列配件退货数量超过销售单未退数量，请确认是否继续过账？\n"
                                        "配件编号：P1  销售数量：3  已退数量：2  本次退货：1.5\n"));
    // 2 + 1 = 3 meets the sold quantity exactly, and the limit itself is still within the sale.
    ret.lines = {ln("P1", "1", "15")};
    ret.paid = dec("15");
    QCOMPARE(check(ctx, ret, true).question, QString());
}

// The rows and the test each build kinds() anew, so it has to return the same list on each call;
// anything random or time-dependent in it would part the rows from their scenarios.
void TestSalePosting::failureAtEachStep_data() { testing::addFailureRows(kinds()); }
void TestSalePosting::failureAtEachStep() { testing::failureAtStep(kinds()); }
void TestSalePosting::killedAtTheThirdLine_data() { testing::addKindRows(kinds()); }
void TestSalePosting::killedAtTheThirdLine() { testing::killedMidPosting(kinds()); }

void TestSalePosting::invariantsAcrossASequence()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    // Taken before any posting, as the reference for the comparisons made along the sequence.
    const QString k1 = opening(s.db(), "K1"), k2 = opening(s.db(), "K2");
    const QString draft = saveDraft(ctx, sale({ln("P1", "3", "15"), ln("P3", "1", "6")}, "0"));
    SaleDoc prepaid = sale({ln("P1", "1", "30")}, "0", "0", "K2");
    // Both flags are needed for a deduction. 30 of the 50 held covers the whole sale, so nothing
    // is received and no debt arises.
    prepaid.deductEnabled = prepaid.deductTicked = true;
    prepaid.deduction = dec("30");
    SaleDoc fromDraft = sale({ln("P1", "3", "15"), ln("P3", "1", "6")}, "51");
    fromDraft.draftId = draft;
    testing::postInTurn(
        s.db(),
        QList<SaleDoc>{sale({ln("P1", "2", "15"), ln("P3", "1.5", "6", "0.9")}, "38.1"), // cash
                       sale({ln("P1", "1", "15"), ln("P2", "4", "8")}, "10", "2"),       // on credit
                       prepaid,                                                          // from the prepayment
                       returnDoc({ln("P2", "2.5", "8")}, "5"), returnDoc({ln("P1", "1", "30")}, "0", "0", "K2"), fromDraft},
        [&](SaleDoc d) {
            // Numbers are drawn just before each posting, because a number becomes taken only once
            // its document is posted. Sales and returns have series of their own, hence the kind.
            d.number = nextNumber(ctx, d.kind, kDay);
            post(ctx, d);
        },
        [&] {
            // A posting must move C_Money and the outstanding sum of the documents by the same
            // amount; a difference here means that one side was written without the other.
            QCOMPARE(opening(s.db(), "K1"), k1);
            QCOMPARE(opening(s.db(), "K2"), k2);
        });
    // On credit: 15 + 32 - 10 - 2 = 35. Returned: 2.5 × 8 = 20 with 5 paid back, so 15. The cash
    // sale and the one from the draft leave nothing open.
    QCOMPARE(row(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K1'")), QStringLiteral("20.0000")); // 35 owed, 15 credited
    // The sale takes 30 from the prepayment, giving -20, and the return with nothing paid back
    // credits 30 again.
    QCOMPARE(row(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K2'")), QStringLiteral("-50.0000"));
}

// No widgets are used, so the test runs on a QCoreApplication and needs no display. The moc
// include after it is required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestSalePosting)
#include "tst_sale_posting.moc"
