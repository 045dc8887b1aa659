// The quick repair order on a real account set: the fee block, the rows a posting writes, the
// stock rules and questions, the prepayment, the save checks, numbers, the sources it closes,
// failures injected at each step, a process killed mid-posting, the books' invariants, and the
// order reversed through the reversal mechanism.
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "posting/Reversal.h"
#include "repair/posting/RepairFees.h"
#include "repair/posting/RepairPosting.h"
#include "support/Books.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace repair;
using money::Fixed4;
using testing::count;
using testing::row;

namespace {

// Figures are given as text so that 10.3333 or 0.01 reaches Fixed4 through the decimal reader and
// never passes through a double. The text is read as Latin-1: digits, sign and point only.
Fixed4 dec(const char* text) { return money::readNumber(QString::fromLatin1(text), money::Rounding::HalfAwayFromZero, 0).value; }

// The order numbers, posting times and due times expected below are written out for this day, so
// changing it means changing those strings too.
const QDate kDay(2026, 12, 14);

// The defaults let stock go below zero without a question. Passing fkc false makes a shortfall a
// refusal; ckts true together with fkc adds a question for a line that finds nothing on hand.
ledger::Context contextFor(const QSqlDatabase& db, bool fkc = true, bool ckts = false)
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    // A fixed clock makes the posting time predictable: stock change rows must carry 10:05:30,
    // which differs from the order's arrival at 09:00 and its due time at 17:30.
    ctx.clock = [] { return QDateTime(kDay, QTime(10, 5, 30)); };
    ctx.params.fkc = fkc;
    ctx.params.ckts = ckts;
    // Part points are dropped: an order of 137 less a discount of 3 gives 134, hence 13 points,
    // and one of 158 gives 15.
    ctx.params.jfje = 10; // 1 point per 10
    ctx.params.jfjf = 1;
    return ctx;
}

// K1 a cash customer, K2 holds a prepayment of 300 (its opening: a document received 300 on
// nothing); P1 5 at 10.3333 and P3 2.4 at 4 in the main warehouse, P2 nowhere; R1 pays a
// commission of 30; the plate 浙A12345 is on record.
void seed(const QSqlDatabase& db)
{
    testing::warehousesOnRecord(db, {QStringLiteral("总库")});
    // Each opening figure has a row that accounts for it: K2's -300 has the document QC-K2, the
    // stock of 5 and 2.4 has the two QC1 movements. Change one side alone and the books disagree
    // before anything is posted.
    db::execScript(db, QStringLiteral(
        "insert into CustomerBasic(C_ID,C_Name,C_Money,C_Jf,mr) values('K1','散客',0,0,1),('K2','李记汽修',-300,0,0);\n"
        "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,YS_je,SS_je,SS,sm) "
        "values('QC-K2',0,'2026-12-01 08:00:00','K2','李记汽修',0,300,300,'期初预付');\n"
        "insert into PartBasic(P_ID,P_Name) values('P1','刹车片'),('P2','机油滤清器'),('P3','火花塞');\n"
        "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',5,10.3333),('总库','P3',2.4,4);\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) values"
        "('QC1',1,'期初建账','P1',10.3333,5,10.3333,5,'总库','2026-12-01 08:00:00'),"
        "('QC1',1,'期初建账','P3',4,2.4,4,2.4,'总库','2026-12-01 08:00:00');\n"
        "insert into RepairBasic(R_ID,R_Name,R_FetchMoney) values('R1','更换刹车片',30),('R2','四轮定位',0);\n"
        "insert into C_CarBasic(C_ID,C_CarNO) values('K1','浙A12345')"));
}

// Builds a line with its amount worked out, as the order expects to receive it. A test that alters
// quantity, price or rate afterwards keeps the old amount unless it sets that as well.
PartLine part(const char* id, const char* qty, const char* price, const char* rate = "1")
{
    PartLine l;
    l.partId = QString::fromLatin1(id);
    l.qty = dec(qty);
    l.price = dec(price);
    l.rate = dec(rate);
    // Rounding happens after each multiplication, price by quantity first and the rate second. 20
    // × 1.5 is 30, and at a rate of 0.9 the amount is 27.
    l.amount = l.price.mul(l.qty, money::Rounding::HalfAwayFromZero).mul(l.rate, money::Rounding::HalfAwayFromZero);
    return l;
}

// A labour line has no rate, and its commission is not set here: the posting takes it from
// RepairBasic. The mechanic's name is read as UTF-8 because it is Chinese, while the item code is
// Latin-1.
LabourLine labour(const char* item, const char* hours, const char* price, const char* mechanic = "王师傅")
{
    LabourLine l;
    l.itemId = QString::fromLatin1(item);
    l.hours = dec(hours);
    l.price = dec(price);
    l.amount = l.price.mul(l.hours, money::Rounding::HalfAwayFromZero);
    l.mechanic = QString::fromUtf8(mechanic);
    return l;
}

// Paid in full unless received says otherwise.
RepairOrder order(const QList<PartLine>& parts, const QList<LabourLine>& lab, const char* received = nullptr,
                  const char* customer = "K1")
{
    // The order's name is left empty, which the check accepts for a customer on record and fills
    // from the stored one. An empty customer code needs a name set by the test, or the order is
    // refused.
    RepairOrder o;
    o.number = QStringLiteral("WX2026121401-0001");
    o.date = kDay;
    o.customerId = QString::fromLatin1(customer);
    o.linkman = QStringLiteral("李先生");
    o.tel = QStringLiteral("13905710001");
    o.carNo = QStringLiteral("浙A12345");
    o.carType = QStringLiteral("丰田卡罗拉");
    o.category = QStringLiteral("保养");
    o.arrived = QDateTime(kDay, QTime(9, 0));
    o.due = QDateTime(kDay, QTime(17, 30));
    o.mileage = 42000;
    o.handler = QStringLiteral("张明");
    o.warehouse = QStringLiteral("总库");
    o.settlement = QStringLiteral("现金");
    o.parts = parts;
    o.labour = lab;
    // A null received and "0" differ: null means paid in full, "0" means nothing paid. The total
    // is taken at this moment, so an other fee or discount set later by a test does not change
    // what was received.
    o.received = received ? dec(received) : o.total();
    return o;
}

// The sale posting tests' table for the repair order: three part lines (P1 twice, P2 with no
// stock row) and a labour line, reopened from a draft of kind 6.
QList<testing::PostingKind> kinds()
{
    // Each step names the table operation at which a failure is injected, so the order must reach
    // them all: P1 updates a stock row, P2 has none and inserts one, money received writes to
    // KhFk, and the estimate and draft are rows to close. The condition wx_zt=1 separates labour
    // rows from part rows in StockChange.
    const QList<testing::FailureStep> steps{{QStringLiteral("header"), QStringLiteral("insert on PJ_CK")},
                                            {QStringLiteral("balance"), QStringLiteral("update on CustomerBasic")},
                                            {QStringLiteral("payment row"), QStringLiteral("insert on KhFk")},
                                            {QStringLiteral("points"), QStringLiteral("insert on jfjl")},
                                            {QStringLiteral("stock row"), QStringLiteral("update on Stock")},
                                            {QStringLiteral("new stock row"), QStringLiteral("insert on Stock")},
                                            {QStringLiteral("labour line"), QStringLiteral("insert on StockChange when new.wx_zt=1")},
                                            {QStringLiteral("cost"), QStringLiteral("update on PJ_CK")},
                                            {QStringLiteral("estimate"), QStringLiteral("update on Quotations")},
                                            {QStringLiteral("draft"), QStringLiteral("update on TempSheet")}};
    // A customer typed by hand and paid in full: no balance and no points move, no source closes.
    QList<testing::FailureStep> walkInSteps;
    // Steps the walk-in posting does not reach are taken out, since a failure placed there would
    // never fire and the posting would go through.
    for (const testing::FailureStep& st : steps)
        if (!QStringList{"balance", "points", "estimate", "draft"}.contains(st.name))
            walkInSteps << st;
    const auto walkIn = [](const QSqlDatabase& db) {
        seed(db);
        RepairOrder o = order({part("P1", "1", "15"), part("P2", "1", "8"), part("P1", "1.5", "16")}, {labour("R1", "2", "40")},
                              nullptr, "");
        // With no customer code the name is what makes the order acceptable; without it the check
        // would answer that a customer has to be chosen.
        o.name = QStringLiteral("路人甲");
        const Check c = check(contextFor(db), o, true);
        // The order is captured by value because the closure outlives this function. The
        // connection is an argument, not a capture, so the harness can post on another one than
        // the database that was seeded.
        return testing::Scenario{o.number, int(o.parts.size() + o.labour.size()), c.text,
                                 [o](const QSqlDatabase& on) { post(contextFor(on), o); }};
    };
    return {testing::PostingKind{QStringLiteral("walk-in order"), walkIn, walkInSteps},
            testing::PostingKind{
        QStringLiteral("repair order"),
        [](const QSqlDatabase& db) {
            seed(db);
            db::execScript(db, QStringLiteral(
                "insert into TempSheet(id,Zt,SaveZT,P_ID,sl,Date_Time) values('WX20261214101010',6,0,'P1',1,'2026-12-14');\n"
                "insert into Quotations(id,XS_ZT) values('GJ1',0)"));
            // The lines come to 15 + 8 + 24 + 80 = 127. Receiving only 20 leaves 107 owing, so the
            // customer's balance has to move and the balance step has something to interrupt.
            RepairOrder o = order({part("P1", "1", "15"), part("P2", "1", "8"), part("P1", "1.5", "16")},
                                  {labour("R1", "2", "40")}, "20");
            o.draftId = QStringLiteral("WX20261214101010");
            o.estimateId = QStringLiteral("GJ1");
            const Check c = check(contextFor(db), o, true);
            return testing::Scenario{o.number, int(o.parts.size() + o.labour.size()), c.text,
                                     [o](const QSqlDatabase& on) { post(contextFor(on), o); }};
        },
        steps}};
}

} // namespace

// Qt Test runs a slot once for each row of the _data slot of the same name. The tests here that
// post open and seed their own account set, so none relies on rows left by another.
class TestRepairPosting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void feeBlock_data();
    void feeBlock();
    void orderRows();
    void labourOnlyWithoutWarehouse();
    void stockRules_data();
    void stockRules();
    void prepaymentUsed();
    void saveChecks_data();
    void saveChecks();
    void datesOutsideTheBox();
    void numbers();
    void sourcesClosed();
    // The rows and the test that runs them are both built from kinds(), so a kind or step added
    // there appears in both without further change.
    void failureAtEachStep_data() { testing::addFailureRows(kinds()); }
    void failureAtEachStep() { testing::failureAtStep(kinds()); }
    void killedAtTheThirdLine_data() { testing::addKindRows(kinds()); }
    void killedAtTheThirdLine() { testing::killedMidPosting(kinds()); }
    void walkInPosted();
    void invariantsAcrossASequence();
    void reversedThroughTheMechanism();
};

// Steps: "p<parts>", "r<rate>", "s<received>", "d<discount>", "t" tick, "u" untick; the block
// starts with the prepayment held (enabled when above 0). Result: received, used, discount, debt.
void TestRepairPosting::feeBlock_data()
{
    // A debt is the total less discount, received and prepayment used. Each expected string lists
    // all four figures because an event that moves one usually has to move another to keep that
    // sum.
    QTest::addColumn<QString>("prepayment");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    // The fee of 200 first sets received to 200. The tick then takes the smaller of the prepayment
    // and the amount due, here 200 of 300, and received falls to 0.
    QTest::newRow("prepayment covers all") << "300" << QStringList{"p200", "t"} << "0.0000|200.0000|0.0000|0.0000";
    QTest::newRow("received lowered, then ticked") << "300" << QStringList{"p200", "s50", "t"} << "0.0000|200.0000|0.0000|0.0000";
    // Ticking works from the amount due and not from the 50 typed before it: 30 comes from the
    // prepayment and received becomes the remaining 170.
    QTest::newRow("prepayment smaller") << "30" << QStringList{"p200", "s50", "t"} << "170.0000|30.0000|0.0000|0.0000";
    // The rate turns into a discount of 100 − 90 = 10. When the parts rise to 150 the discount
    // stays at 10 and received is reset to the full 150, so the debt is 150 − 10 − 150 = −10.
    QTest::newRow("rate, then a line added") << "0" << QStringList{"p100", "r0.9", "p150"} << "150.0000|0.0000|10.0000|-10.0000";
    // 33.33 × 0.85 is 28.3305, received as 28.33, and the discount is the difference of 5.00, so
    // the two still add up to the total.
    QTest::newRow("rate rounds to cents") << "0" << QStringList{"p33.33", "r0.85"} << "28.3300|0.0000|5.0000|0.0000";
    // The tick moves the 180 left after the discount to the prepayment; the untick hands the same
    // 180 back to received and the discount is untouched.
    QTest::newRow("untick") << "300" << QStringList{"p200", "d20", "s180", "t", "u"} << "180.0000|0.0000|20.0000|0.0000";
    // The tick first uses 200. Typing 150 as received while the box is ticked lowers the
    // prepayment used to the 50 still open, so no debt appears.
    QTest::newRow("ticked received under the due") << "300" << QStringList{"p200", "t", "s150"} << "150.0000|50.0000|0.0000|0.0000";
    // A discount above what is left unpaid uses no prepayment; the debt goes negative for the check.
    QTest::newRow("ticked, total changed under a discount") << "300" << QStringList{"p200", "d20", "t", "p100"}
                                                            << "100.0000|0.0000|20.0000|-20.0000";
}

void TestRepairPosting::feeBlock()
{
    QFETCH(QString, prepayment);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    FeeBlock b;
    b.prepayment = dec(prepayment.toLatin1().constData());
    b.deductEnabled = b.prepayment > Fixed4();
    for (const QString& s : steps) {
        // The first letter picks the event and the rest is its figure; for t and u the rest is
        // empty and is not read.
        const QByteArray v = s.mid(1).toLatin1();
        switch (s.at(0).toLatin1()) {
        // The new figure is put into the block before the event is applied, because applyFees
        // works from the block it is given and returns the adjusted one. The result must be
        // assigned back or the next step starts from stale figures.
        case 'p': b.parts = dec(v.constData()); b = applyFees(b, FeeEvent::FeesChanged); break;
        case 'r': b.rate = dec(v.constData()); b = applyFees(b, FeeEvent::RateChanged); break;
        case 's': b.received = dec(v.constData()); b = applyFees(b, FeeEvent::ReceivedChanged); break;
        // A typed discount is applied under the same event as a typed received, since it changes
        // what is left to pay and not the fees themselves.
        case 'd': b.discount = dec(v.constData()); b = applyFees(b, FeeEvent::ReceivedChanged); break;
        case 't': b = applyFees(b, FeeEvent::Tick); break;
        case 'u': b = applyFees(b, FeeEvent::Untick); break;
        }
    }
    // The four figures are compared as one string so that a failing row shows them together.
    QCOMPARE(QStringList({b.received.toString(4), b.used.toString(4), b.discount.toString(4), b.debt.toString(4)}).join(u'|'),
             expected);
    QCOMPARE(b.total, b.parts + b.labour + b.other);
}

// Header, payment row, parts rows at the stock's cost, labour rows with commission and no stock,
// the cost total kept to four decimals, points on total − discount.
void TestRepairPosting::orderRows()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    // The figures asserted below follow from here: parts 1.5 × 20 × 0.9 = 27, labour 80 + 25 =
    // 105, and with the other fee of 5 a total of 137. R9 is not in RepairBasic, which checks that
    // an unlisted item still posts.
    RepairOrder o = order({part("P1", "1.5", "20", "0.9")}, {labour("R1", "2", "40"), labour("R9", "1", "25", "李师傅")}, "100");
    o.other = dec("5");
    o.discount = dec("3");
    o.remark = QStringLiteral("换刹车片");
    o.fault = QStringLiteral("刹车异响;灯不亮");
    QVERIFY(check(ctx, o, true).ok());
    const PostResult r = post(ctx, o);
    QCOMPARE(r.number, o.number);
    // The exact product is 15.49995, rounded to 15.5000 at four decimals. It is the stock's cost
    // and has nothing to do with the sale price of 20 or the rate.
    QCOMPARE(r.cost.toString(4), QStringLiteral("15.5000")); // 1.5 × 10.3333
    QCOMPARE(row(s.db(), QStringLiteral("select C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,SS,YH,Dj_zt,sm,CarNO,Other_je,pj_je,"
                                        "wx_je,YFK_JE,wxlb,Begin_Date_Time,End_Date_Time,JC_Date_Time,lcs,gzms,XS_CB,HK_Date_Time "
                                        "from PJ_CK where id=:v0"), {o.number}),
             QStringLiteral("散客|总库||137.0000|100.0000|3.0000|100.0000|3.0000|4|维修销售:[现金]收款于[散客]100.00元|浙A12345|"
                            "5.0000|27.0000|105.0000|0.0000|保养|2026-12-14 09:00:00|2026-12-14 17:30:00|2026-12-14 17:30:00|"
                            "42000|刹车异响;灯不亮|15.5000|"));
    // The balance takes the unpaid part, 137 − 3 − 100 = 34.
    QCOMPARE(row(s.db(), QStringLiteral("select C_Money,C_Jf from CustomerBasic where C_ID='K1'")), QStringLiteral("34.0000|13.0000"));
    QCOMPARE(row(s.db(), QStringLiteral("select Fk_je,Yh_je,zt,FkTo_ID from KhFk where Fk_ID=:v0"), {o.number}),
             QStringLiteral("100.0000|3.0000|1|") + o.number);
    // Rows are read by Auto_ID, so they must have been written in line order. KC_sl is the stock
    // after the line, 5 − 1.5 = 3.5. R1's commission is 30 for the line although it has 2 hours,
    // and R9 gets 0. The mechanic is wrapped in coalesce because a null would blank the whole
    // joined row.
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(x,';') from (select Ztsm||','||P_ID||','||Sl||','||Cb||','||KC_sl||','||W_Name"
                                        "||','||wx_zt||','||coalesce(Personnel_Name_wx,'')||','||tc||','||ze||','||dzl||','||Car_NO"
                                        "||','||InvoiceNO||','||Date_Time x from StockChange where id=:v0 order by Auto_ID)"),
                 {o.number}),
             QStringLiteral("维修销售,P1,1.5,10.3333,3.5,总库,0,,0.0,0.0,0.9,浙A12345,丰田卡罗拉,2026-12-14 10:05:30;"
                            "维修项目,R1,2.0,0.0,0.0,,1,王师傅,30.0,80.0,1.0,浙A12345,丰田卡罗拉,2026-12-14 10:05:30;"
                            "维修项目,R9,1.0,0.0,0.0,,1,李师傅,0.0,25.0,1.0,浙A12345,丰田卡罗拉,2026-12-14 10:05:30"));
    QCOMPARE(testing::stockOf(s.db(), QStringLiteral("P1")), QStringLiteral("3.5000@10.3333"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from UseLog")), 0);
    // checkInvariants returns the rules it finds broken, so an empty list is the passing result.
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestRepairPosting::labourOnlyWithoutWarehouse()
{
    testing::OpenSet s;
    seed(s.db());
    // The whole stock table is taken as one string before posting and compared afterwards, to show
    // that labour lines neither change a quantity nor create a row.
    const QString stock = row(s.db(), QStringLiteral("select group_concat(W_Name||P_ID||Part_SL||'@'||Part_CB) from Stock"));
    RepairOrder o = order({}, {labour("R2", "1", "60")}, "0");
    o.warehouse.clear();
    // Fkc is off here on purpose: the strict stock rule must not refuse a labour line for having
    // no stock, and with no parts the empty warehouse must be accepted too.
    QVERIFY(check(contextFor(s.db(), false), o, true).ok());
    post(contextFor(s.db(), false), o);
    QCOMPARE(row(s.db(), QStringLiteral("select W_Name,XS_CB,YS_je from PJ_CK where id=:v0"), {o.number}), QStringLiteral("|0.0000|60.0000"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from KhFk")), 0); // nothing received
    QCOMPARE(row(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K1'")), QStringLiteral("60.0000"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(W_Name||P_ID||Part_SL||'@'||Part_CB) from Stock")), stock);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

// Columns: Fkc, CK_TS, the parts lines as "part:qty;...", the refusal, the questions, the stock
// of P3 after posting ("-": refused, nothing posted).
void TestRepairPosting::stockRules_data()
{
    QTest::addColumn<bool>("fkc");
    QTest::addColumn<bool>("ckts");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QString>("p3");
    const QString shortP3 = QStringLiteral("配件库存数量小于销售数量：\r配件编号：[P3]\r配件名称：[火花塞]");
    // The question depends on what is left when a line's turn comes. With 2.4 of P3 on hand, a
    // line of 2.4 asks nothing and leaves 0, and a following line of 1 asks. P2 has no stock row
    // and asks on each of its lines.
    const QString ask = QStringLiteral("下列配件库存数量小于销售数量，请确认是否继续过账？");
    QTest::newRow("Fkc off: 2.5 against 2.4") << false << false << "P3:2.5" << shortP3 << QStringList{} << "-";
    // Selling exactly what is on hand is allowed; the stock row stays at zero and keeps its cost.
    QTest::newRow("Fkc off: 2.4 against 2.4") << false << false << "P3:2.4" << QString() << QStringList{} << "0.0000@4.0000";
    // Either line alone would fit in 2.4, but the first leaves 0.4 for the second, so the rule has
    // to count earlier lines of the same part.
    QTest::newRow("Fkc off: the second line short") << false << false << "P3:2;P3:0.5" << shortP3 << QStringList{} << "-";
    QTest::newRow("Fkc off: no stock row") << false << false << "P2:1"
        << QStringLiteral("配件库存数量小于销售数量：\r配件编号：[P2]\r配件名称：[机油滤清器]") << QStringList{} << "-";
    // P3 goes from 2.4 to −0.6 without a question, because some stock was still on hand when the
    // line was reached. A question is about an empty shelf, not about falling short.
    QTest::newRow("Fkc and CK_TS on: 5 against 3 asks nothing") << true << true << "P3:3;P1:5" << QString() << QStringList{}
                                                               << "-0.6000@4.0000";
    // Each line that finds nothing on hand is asked about, in line order: P2 on two lines twice.
    QTest::newRow("Fkc and CK_TS on: lines at 0 ask in turn")
        << true << true << "P2:1;P3:2.4;P3:1;P2:1" << QString()
        << QStringList{ask + QStringLiteral("\r配件编号：[P2]\r配件名称：[机油滤清器]"),
                       ask + QStringLiteral("\r配件编号：[P3]\r配件名称：[火花塞]"),
                       ask + QStringLiteral("\r配件编号：[P2]\r配件名称：[机油滤清器]")}
        << "-1.0000@4.0000";
    QTest::newRow("CK_TS off: stock goes negative") << true << false << "P3:4" << QString() << QStringList{} << "-1.6000@4.0000";
}

void TestRepairPosting::stockRules()
{
    QFETCH(bool, fkc);
    QFETCH(bool, ckts);
    QFETCH(QString, lines);
    QFETCH(QString, refusal);
    QFETCH(QStringList, questions);
    QFETCH(QString, p3);
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db(), fkc, ckts);
    QList<PartLine> parts;
    for (const QString& l : lines.split(u';')) {
        const QStringList f = l.split(u':');
        parts << part(f[0].toLatin1().constData(), f[1].toLatin1().constData(), "10");
    }
    const RepairOrder o = order(parts, {});
    const Check c = check(ctx, o, true);
    QCOMPARE(c.text, refusal);
    QCOMPARE(c.questions, questions);
    // A dump of the tables lets a refused posting be compared with everything that stood before
    // it, not just with the tables it is expected to write.
    const QStringList before = testing::dumpTables(s.db());
    if (!refusal.isEmpty()) {
        QCOMPARE(int(c.problem), int(Problem::Shortfall));
        QVERIFY_THROWS_EXCEPTION(db::DbError, post(ctx, o)); // refused inside the transaction too
        QCOMPARE(testing::dumpTables(s.db()), before);
        // A refused row stops here: its expected stock is "-", which no stock reading would match.
        return;
    }
    QVERIFY(check(ctx, o, false).questions.isEmpty()); // a draft save asks nothing
    // The posting goes ahead even when the check returned questions. Asking them is left to the
    // caller, and post does not wait for an answer.
    post(ctx, o);
    QCOMPARE(testing::stockOf(s.db(), QStringLiteral("P3")), p3);
    // P2 has no cost on record, so its new stock row takes the line price of 10. The number of P2
    // entries in the row's text gives the expected quantity, 1 for each.
    if (lines.contains(QStringLiteral("P2")))
        QCOMPARE(testing::stockOf(s.db(), QStringLiteral("P2")), QString::fromLatin1(lines.count(QStringLiteral("P2")) == 2 ? "-2.0000@10.0000" : "-1.0000@10.0000")); // at the line price
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

// Prepayment 300, order 200 paid from it: YFK_JE 200, the balance from −300 to −100.
void TestRepairPosting::prepaymentUsed()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    RepairOrder o = order({part("P1", "2", "50")}, {labour("R1", "1", "100")}, "0", "K2");
    // Both flags are set: enabled says that the customer holds a prepayment, ticked that this
    // order draws on it. Enabled alone with a debt is refused, as the save checks show.
    o.deductEnabled = o.deductTicked = true;
    o.used = dec("200");
    QCOMPARE(o.debt().toString(2), QStringLiteral("0.00"));
    const PostResult r = post(ctx, o);
    QCOMPARE(r.used.toString(2), QStringLiteral("200.00"));
    QCOMPARE(row(s.db(), QStringLiteral("select YFK_JE,SS,SS_je from PJ_CK where id=:v0"), {o.number}),
             QStringLiteral("200.0000|0.0000|0.0000"));
    // −300 + 200 = −100. The 20 points show that they are earned on the order's total, even when
    // no new money is received.
    QCOMPARE(row(s.db(), QStringLiteral("select C_Money,C_Jf from CustomerBasic where C_ID='K2'")), QStringLiteral("-100.0000|20.0000"));
    // Using a prepayment is not a receipt, so no payment row may appear; the money was recorded
    // when the prepayment came in.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from KhFk where Fk_ID=:v0"), {o.number}), 0);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestRepairPosting::saveChecks_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("text");
    // The change text is the key that saveChecks looks up in its chain of branches. A key with no
    // branch leaves the order valid, which is what the "name" row relies on.
    const auto add = [](const char* name, const char* change, Problem p, const char* text) {
        QTest::newRow(name) << QString::fromLatin1(change) << int(p) << QString::fromUtf8(text);
    };
    add("no lines", "lines", Problem::NoLines, "请选择待换配件或维修项目！");
    add("no customer", "customer", Problem::NoCustomer, "请选择客户！");
    // An unknown code is refused as no customer only while the order has no name. With a name it
    // counts as a customer not on record and falls under the walk-in rules further down.
    add("a customer id naming no row", "unknown", Problem::NoCustomer, "请选择客户！");
    add("no warehouse with parts", "warehouse", Problem::NoWarehouse, "请选择出货仓库！");
    add("no handler", "handler", Problem::NoHandler, "请选择经办人！");
    add("no payment method", "settlement", Problem::NoSettlement, "请选择付款方式！");
    add("no category", "category", Problem::NoCategory, "请选择维修类别！");
    add("no plate", "plate", Problem::NoCarNo, "请选择车牌号码！");
    add("quantity 0", "qty0", Problem::BadQty, "配件“P1”的数量必须大于零，请调整后再保存！");
    add("hours below 0", "hours", Problem::BadQty, "维修项目“R1”的工时必须大于零，请调整后再保存！");
    add("negative price", "price", Problem::NegativePrice, "配件“P1”的单价不能为负数，请调整后再保存！");
    add("prepayment held, debt, box unticked", "prepaidDebt", Problem::PrepaidDebt, "该客户有预付款，不能有欠款！");
    add("negative debt", "overpaid", Problem::NegativeDebt, "欠款金额不能为负数，请调整后再保存！");
    // Figures beyond what the books hold, named in the form's order before anything adds them.
    add("a part's amount beyond the books", "partAmount", Problem::OutOfRange, "配件“P1”的金额超出范围，请调整后再保存！");
    add("a labour fee beyond the books", "fee", Problem::OutOfRange, "维修项目“R1”的收费超出范围，请调整后再保存！");
    add("hours beyond Fixed4", "hugeHours", Problem::OutOfRange, "维修项目“R1”的工时超出范围，请调整后再保存！");
    add("an other fee of 9e14", "other", Problem::OutOfRange, "其它费用超出范围，请调整后再保存！");
    // Each of the two amounts is 60000000000 and passes alone; their sum of 120000000000 is what
    // goes beyond the range.
    add("lines summing beyond the books", "total", Problem::OutOfRange, "合计费用超出范围，请调整后再保存！");
    add("received beyond the books", "received", Problem::OutOfRange, "实收金额超出范围，请调整后再保存！");
    // The code a document posts belongs to the name it shows.
    add("a name its code's customer does not bear", "otherName", Problem::NameMismatch, "客户名称与客户编号不符，请重新选择客户！");
    add("a customer not on record owing", "walkInOwing", Problem::WalkInDebt, "该客户未登记，不能欠款或扣除预付款，请选择客户！");
    add("a customer not on record using a prepayment", "walkInUsing", Problem::WalkInDebt,
        "该客户未登记，不能欠款或扣除预付款，请选择客户！");
    add("customer's stored name posted", "name", Problem::None, "");
    add("the stored name in other letter case and blanks", "nameCase", Problem::None, "");
}

void TestRepairPosting::saveChecks()
{
    QFETCH(QString, change);
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    // The base order is valid and fully paid: 20 + 40 = 60. Each refusal row breaks it in one
    // respect, so the problem reported can be traced to that change.
    RepairOrder o = order({part("P1", "1", "20")}, {labour("R1", "1", "40")});
    // The branches act after amounts and received were worked out. A zero quantity therefore keeps
    // its amount of 20 and the order still looks paid, which leaves the quantity as the thing to
    // be refused.
    if (change == "lines") { o.parts.clear(); o.labour.clear(); }
    else if (change == "customer") o.customerId.clear();
    else if (change == "unknown") o.customerId = QStringLiteral("K9");
    else if (change == "warehouse") o.warehouse = QStringLiteral("  ");
    else if (change == "handler") o.handler.clear();
    else if (change == "settlement") o.settlement.clear();
    else if (change == "category") o.category.clear();
    else if (change == "plate") o.carNo = QStringLiteral(" ");
    else if (change == "qty0") o.parts[0].qty = Fixed4();
    else if (change == "hours") o.labour[0].hours = dec("-1");
    else if (change == "price") o.parts[0].price = dec("-1");
    else if (change == "prepaidDebt") { o.customerId = QStringLiteral("K2"); o.deductEnabled = true; o.received = dec("10"); }
    else if (change == "overpaid") o.received = o.total() + dec("0.01");
    else if (change == "partAmount") o.parts[0].amount = dec("100000000000");
    else if (change == "fee") o.labour[0].price = dec("100000000000");
    else if (change == "hugeHours") o.labour[0].hours = dec("900000000000000");
    else if (change == "other") o.other = dec("900000000000000");
    else if (change == "total") { o.parts[0].amount = dec("60000000000"); o.labour[0].amount = dec("60000000000"); }
    else if (change == "received") o.received = dec("100000000000");
    else if (change == "otherName") o.name = QStringLiteral("路人甲");
    else if (change == "walkInOwing") { o.customerId.clear(); o.name = QStringLiteral("路人甲"); o.received = dec("50"); }
    else if (change == "walkInUsing") {
        o.customerId = QStringLiteral("K9");
        o.name = QStringLiteral("路人甲");
        o.deductEnabled = o.deductTicked = true;
        o.used = dec("10");
        // Received is lowered by the 10 used, so the order shows no debt and the refusal can only
        // come from using a prepayment without a customer on record.
        o.received = o.total() - o.used;
    }
    else if (change == "nameCase") {
        // The stored name is given Latin letters first, because Chinese characters have no letter
        // case to differ in.
        db::exec(s.db(), QStringLiteral("update CustomerBasic set C_Name='Auto散客' where C_ID='K1'"));
        o.name = QStringLiteral(" auto散客 ");
    }
    // The last function is for accepted rows: it looks for the posted header, which a refused
    // order does not have. It expects the name stored for the customer and not the spelling typed
    // on the order.
    testing::expectVerdict(s.db(), [&] { return check(ctx, o, true); }, [&] { post(ctx, o); }, [&](const Check& c) {
        const QString stored = row(s.db(), QStringLiteral("select C_Name from CustomerBasic where C_ID='K1'"));
        QCOMPARE(c.customerName, stored);
        QVERIFY(c.vehicleKnown);
        QCOMPARE(row(s.db(), QStringLiteral("select C_Name from PJ_CK where id=:v0"), {o.number}), stored);
    });
}

// A date the date box does not offer is refused by the check and again by the posting called
// directly: nothing is written and the next number stays.
void TestRepairPosting::datesOutsideTheBox()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    const QStringList before = testing::dumpTables(s.db());
    // The last two dates lie before the range of Qt's date box, 13 September 1752 by a single day,
    // and 1 January 10000 is one day past its end.
    for (const QDate& date : {QDate(1, 1, 1), QDate(10000, 1, 1), QDate(-5, 1, 1), QDate(1752, 9, 13)}) {
        RepairOrder o = order({part("P1", "1", "20")}, {labour("R1", "1", "40")});
        o.date = date;
        o.number = nextNumber(ctx, date);
        QCOMPARE(check(ctx, o, true).text, QStringLiteral("单据日期超出范围，请调整后再保存！"));
        // The exception is caught by hand because its text is compared; the macro used elsewhere
        // checks only the type. If post returns normally, QFAIL ends the test.
        try {
            post(ctx, o);
            QFAIL(qPrintable(o.number));
        } catch (const db::DbError& e) {
            QCOMPARE(e.text(), QStringLiteral("单据日期超出范围，请调整后再保存！"));
        }
        QCOMPARE(testing::dumpTables(s.db()), before);
    }
    QCOMPARE(nextNumber(ctx, kDay), QStringLiteral("WX2026121401-0001"));
}

// Two forms showing the same number post under distinct ones; the day's sequence stops at 9999.
void TestRepairPosting::numbers()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    const QString shown = nextNumber(ctx, kDay);
    QCOMPARE(shown, QStringLiteral("WX2026121401-0001"));
    RepairOrder a = order({}, {labour("R1", "1", "40")});
    // The copy is made before anything is posted, so both orders carry the same number, as two
    // open forms would.
    RepairOrder b = a;
    a.number = b.number = shown;
    QCOMPARE(post(ctx, a).number, shown);
    // The number shown is taken by then, so post moves on to the next free one and returns it.
    // Callers have to use the returned number and not the one they sent.
    QCOMPARE(post(ctx, b).number, QStringLiteral("WX2026121401-0002"));
    // A draft's stamp under the prefix never counts.
    db::exec(s.db(), QStringLiteral("insert into TempSheet(id,Zt,SaveZT,Date_Time) values('WX20261214235959',6,0,'2026-12-14')"));
    QCOMPARE(nextNumber(ctx, kDay), QStringLiteral("WX2026121401-0003"));
    // Header and lines are renamed together so that the document stays whole. With 9999 in use,
    // the next number would need a fifth digit.
    db::exec(s.db(), QStringLiteral("update StockChange set id='WX2026121401-9999' where id='WX2026121401-0002'"));
    db::exec(s.db(), QStringLiteral("update PJ_CK set id='WX2026121401-9999' where id='WX2026121401-0002'"));
    RepairOrder c = a;
    // With no number on the order, post must draw one itself and meets the end of the sequence;
    // the dump then shows that the failed attempt wrote nothing.
    c.number.clear();
    const QStringList before = testing::dumpTables(s.db());
    QVERIFY_THROWS_EXCEPTION(db::DbError, post(ctx, c));
    QCOMPARE(testing::dumpTables(s.db()), before);
}

// The estimate settled, the reverse-settled record deleted, the dispatch and issue rows closed,
// the draft used up whole with its lines as they were; nothing else touched.
void TestRepairPosting::sourcesClosed()
{
    testing::OpenSet s;
    seed(s.db());
    // Each source has a neighbour that the order does not name, to catch an update that reaches
    // too far. GJ1 and D1 have two rows each, because a document with several rows must be closed
    // in all of them.
    db::execScript(s.db(), QStringLiteral(
        "insert into Quotations(id,XS_ZT) values('GJ1',2),('GJ1',2),('GJ2',0);\n"
        "insert into wx_fjz(id,C_ID) values('WX2026121001-0001','K1'),('WX2026121001-0002','K1');\n"
        "insert into Pgd(id,wx_zt) values('PG1',0),('PG2',0);\n"
        "insert into Lld(id,Zt,wx_zt) values('LL1',11,0),('LL2',11,0);\n"
        "insert into TempSheet(id,Zt,SaveZT,P_ID,sl) values('D1',6,0,'P1',3),('D1',6,0,'R1',1),('D2',6,0,'P1',1)"));
    RepairOrder o = order({part("P1", "1", "20")}, {labour("R1", "1", "40")});
    o.estimateId = QStringLiteral("GJ1");
    o.reverseEntryId = QStringLiteral("WX2026121001-0001");
    o.dispatchSheetId = QStringLiteral("PG1");
    o.issueSheetId = QStringLiteral("LL1");
    o.draftId = QStringLiteral("D1");
    QVERIFY(post(contextFor(s.db()), o).draftUsedUp);
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(id||':'||XS_ZT) from Quotations")), QStringLiteral("GJ1:3,GJ1:3,GJ2:0"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(id) from wx_fjz")), QStringLiteral("WX2026121001-0002"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(id||':'||wx_zt) from Pgd")), QStringLiteral("PG1:1,PG2:0"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(id||':'||wx_zt) from Lld")), QStringLiteral("LL1:1,LL2:0"));
    // D1 held 3 of P1 while the order posts 1. Both its rows are still marked used and keep their
    // quantities, so a draft is not reduced by what was posted.
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(id||':'||SaveZT||':'||sl) from TempSheet")),
             QStringLiteral("D1:1:3.0,D1:1:1.0,D2:0:1.0"));
}

// A customer typed by hand, paid in full: posted under the name shown with no customer code, so no
// customer's balance or points move.
void TestRepairPosting::walkInPosted()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    // Codes, balances and points of all customers are joined into one string, so a posting that
    // reached the wrong customer would show as well.
    const QString customers = row(s.db(), QStringLiteral("select group_concat(C_ID||C_Money||C_Jf) from CustomerBasic"));
    RepairOrder o = order({part("P1", "1", "20")}, {labour("R1", "1", "40")}, nullptr, "");
    // The blanks around the name test the trimming: the check, the header, the payment row and the
    // stock rows must all show it without them.
    o.name = QStringLiteral(" 路人甲 ");
    const Check c = check(ctx, o, true);
    QVERIFY2(c.ok(), qPrintable(c.text));
    QCOMPARE(c.customerName, QStringLiteral("路人甲"));
    post(ctx, o);
    QCOMPARE(row(s.db(), QStringLiteral("select C_id,C_Name,SS_je from PJ_CK where id=:v0"), {o.number}), QStringLiteral("|路人甲|60.0000"));
    QCOMPARE(row(s.db(), QStringLiteral("select C_id,C_Name from KhFk where Fk_ID=:v0"), {o.number}), QStringLiteral("|路人甲"));
    // The code must be stored as an empty string. In SQL a null joined to the name gives null, and
    // group_concat would leave that row out.
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(DW_ID||DW_Name) from StockChange where id=:v0"), {o.number}),
             QStringLiteral("路人甲,路人甲"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(C_ID||C_Money||C_Jf) from CustomerBasic")), customers);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from jfjl")), 0);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestRepairPosting::invariantsAcrossASequence()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    // This order draws 30 + 50 = 80 from K2's 300 and leaves 220, exactly what overPrepaid uses
    // later. The amounts depend on the sequence in which the orders are posted.
    RepairOrder prepaid = order({part("P1", "1", "30")}, {labour("R1", "1", "50")}, "0", "K2");
    prepaid.deductEnabled = prepaid.deductTicked = true;
    prepaid.used = dec("80");
    RepairOrder credit = order({part("P3", "0.5", "12"), part("P2", "2", "8")}, {labour("R2", "1.5", "40")}, "20");
    credit.discount = dec("2");
    RepairOrder overPrepaid = order({part("P1", "3", "100")}, {}, "50", "K2");
    overPrepaid.deductEnabled = overPrepaid.deductTicked = true;
    overPrepaid.used = dec("220");
    RepairOrder walkIn = order({part("P1", "1", "30")}, {}, nullptr, "");
    walkIn.name = QStringLiteral("路人甲");
    // The walk-in and K1's orders stand between the two of K2, so that a balance or cost carried
    // over from the previous posting would show.
    testing::postInTurn(s.db(), QList<RepairOrder>{order({}, {labour("R1", "2", "40")}), prepaid, walkIn, credit, overPrepaid},
                        [&](RepairOrder o) {
                            // The order is passed by value and numbered just before it is posted,
                            // since the next number depends on the documents already there.
                            o.number = nextNumber(ctx, kDay);
                            post(ctx, o);
                        });
    // −300 + 80 leaves −220. The last order comes to 300, of which 220 is prepayment and 50
    // received, so 30 is owed and the balance turns from prepayment to debt.
    QCOMPARE(row(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K2'")), QStringLiteral("30.0000"));
}

// Reversed by the business history's mechanism: parts back to stock at their cost unchanged,
// labour archived with mechanic, commission, amount and rate, the balance less exactly what the
// posting added (debt and prepayment used), its own payment row removed, points taken back.
void TestRepairPosting::reversedThroughTheMechanism()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    const QString p1 = testing::stockOf(s.db(), QStringLiteral("P1"));
    // Parts come to 90 + 8 = 98 and labour to 60, a total of 158, paid below by 148 of prepayment
    // and 10 received. P2 has no stock row yet, so the posting creates one that the reversal must
    // deal with.
    RepairOrder o = order({part("P1", "2", "50", "0.9"), part("P2", "1", "8")}, {labour("R1", "1.5", "40")}, "0", "K2");
    o.deductEnabled = o.deductTicked = true;
    o.used = dec("148");
    o.received = dec("10");
    post(ctx, o);
    QCOMPARE(row(s.db(), QStringLiteral("select C_Money,C_Jf from CustomerBasic where C_ID='K2'")), QStringLiteral("-152.0000|15.0000"));

    const reversal::Check c = reversal::check(ctx, o.number, 6);
    QCOMPARE(int(c.policy), int(reversal::Policy::Pass));
    const reversal::Reversed r = reversal::post(ctx, o.number, 6);
    // Only the 148 goes back to the balance. The 10 received never entered it and disappears with
    // the payment row.
    QCOMPARE(r.balanceChange.toString(2), QStringLiteral("-148.00"));
    QCOMPARE(r.pointsBack, 15);
    QCOMPARE(row(s.db(), QStringLiteral("select C_Money,C_Jf from CustomerBasic where C_ID='K2'")), QStringLiteral("-300.0000|0.0000"));
    QCOMPARE(testing::stockOf(s.db(), QStringLiteral("P1")), p1);
    // The stock row that the posting created is kept at quantity 0 with its cost of 8; the
    // reversal does not delete it.
    QCOMPARE(testing::stockOf(s.db(), QStringLiteral("P2")), QStringLiteral("0.0000@8.0000"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockChange where id=:v0"), {o.number}), 0);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from KhFk where Fk_ID=:v0"), {o.number}), 0);
    QCOMPARE(row(s.db(), QStringLiteral("select Dj_zt,YS_je,CarNO,pj_je,wx_je from Del_pj where id=:v0"), {o.number}),
             QStringLiteral("4|158.0000|浙A12345|98.0000|60.0000"));
    QCOMPARE(row(s.db(), QStringLiteral("select Personnel_Name_wx,tc,ze,dzl,wx_zt,Car_NO,W_Name from Del_StockChange "
                                        "where id=:v0 and wx_zt=1"), {o.number}),
             QStringLiteral("王师傅|30.0000|60.0000|1.0000|1|浙A12345|"));
    // Two part lines and one labour line are archived, matching the three rows removed from
    // StockChange.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Del_StockChange where id=:v0"), {o.number}), 3);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
    // Gone: refused with nothing changed.
    QCOMPARE(int(reversal::check(ctx, o.number, 6).policy), int(reversal::Policy::Refuse));
    const QStringList after = testing::dumpTables(s.db());
    // A second reversal is refused by post itself, with its own exception type, even if the caller
    // skipped the check. Otherwise stock, balance and points would be given back twice.
    QVERIFY_THROWS_EXCEPTION(reversal::Refused, reversal::post(ctx, o.number, 6));
    QCOMPARE(testing::dumpTables(s.db()), after);
}

// The guiless main starts only a core application, so the tests need no display. The moc file
// below is included because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestRepairPosting)
#include "tst_repair_posting.moc"
