// The settlement of a vehicle's open work on a real account set: the lines loaded from the plate's
// open dispatch and parts-issue rows, the rows a posting writes (decimal quantities, free lines,
// carried commissions, the warehouse on labour rows), every loaded row closed (a removed line's
// uncharged, a row saved after the loading left open), drafts and work rows under its number, the
// stock and warehouse rules without questions, a walk-in customer, the number with a draft of the
// day, a row settled meanwhile, failures injected at each step, a process killed mid-posting and
// the books' invariants.
#include "WorkshopFixture.h"
#include "repair/posting/SettlementPosting.h"
#include "support/Books.h"
#include "support/PostingHarness.h"

#include <QtTest>

using namespace repair;
using namespace workshop;
using testing::count;
using testing::row;

namespace {

// The plate's open lines as the sheet loads them, for K1, paid in full unless received says otherwise.
Settlement settlement(const QSqlDatabase& db, const QString& plate = kPlate, const char* received = nullptr)
{
    const OpenLines open = loadOpenLines(db, plate);
    Settlement loaded;
    RepairOrder& s = loaded.order;
    s.number = nextSettlementNumber(contextFor(db), kDay);
    s.date = kDay;
    s.customerId = QStringLiteral("K1");
    s.name = QStringLiteral("散客");
    s.linkman = QStringLiteral("李先生");
    s.carNo = plate;
    s.category = QStringLiteral("保养");
    s.handler = QStringLiteral("张明");
    s.warehouse = QStringLiteral("总库");
    s.settlement = QStringLiteral("现金");
    for (const OpenPart& p : open.parts) {
        s.parts << p.line;
        loaded.issueRows << p.line.sourceRow;
    }
    for (const OpenLabour& l : open.labour) {
        s.labour << l.line;
        loaded.dispatchRows << l.line.sourceRow;
    }
    s.received = received ? dec(received) : s.total();
    return loaded;
}

LabourLine added(const char* item, const char* hours, const char* price)
{
    LabourLine l;
    l.itemId = QString::fromLatin1(item);
    l.hours = dec(hours);
    l.price = dec(price);
    l.amount = l.price * l.hours;
    l.mechanic = QStringLiteral("王师傅");
    return l;
}

QString lines(const QSqlDatabase& db, const QString& number)
{
    return row(db, QStringLiteral("select group_concat(x,';') from (select P_ID||','||Dj||','||Sl||','||Cb||','||KC_sl||','||W_Name"
                                  "||','||wx_zt||','||tc||','||ze||','||dzl x from StockChange where id=:v0 order by Auto_ID)"),
               {number});
}

QList<testing::PostingKind> kinds()
{
    const QList<testing::FailureStep> steps{{QStringLiteral("header"), QStringLiteral("insert on PJ_CK")},
                                            {QStringLiteral("balance"), QStringLiteral("update on CustomerBasic")},
                                            {QStringLiteral("payment row"), QStringLiteral("insert on KhFk")},
                                            {QStringLiteral("points"), QStringLiteral("insert on jfjl")},
                                            {QStringLiteral("stock row"), QStringLiteral("update on Stock")},
                                            {QStringLiteral("labour line"), QStringLiteral("insert on StockChange when new.wx_zt=1")},
                                            {QStringLiteral("cost"), QStringLiteral("update on PJ_CK")},
                                            {QStringLiteral("estimate"), QStringLiteral("update on Quotations")},
                                            {QStringLiteral("reverse-settled record"), QStringLiteral("delete on wx_fjz")},
                                            {QStringLiteral("dispatch rows"), QStringLiteral("update on Pgd")},
                                            {QStringLiteral("issue rows"), QStringLiteral("update on Lld")},
                                            {QStringLiteral("work rows"), QStringLiteral("delete on T_Table")}};
    return {testing::PostingKind{
        QStringLiteral("settlement"),
        [](const QSqlDatabase& db) {
            seed(db);
            db::execScript(db, QStringLiteral("insert into Quotations(id,CarNO,XS_ZT) values('GJ1','浙A12345',2);\n"
                                              "insert into wx_fjz(id,CarNO) values('WX2026121001-0001','浙A12345')"));
            Settlement s = settlement(db, kPlate, "50");
            s.order.estimateId = QStringLiteral("GJ1");
            s.order.reverseEntryId = QStringLiteral("WX2026121001-0001");
            db::exec(db, QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name) values(:v0,'P1',1,20,'admin')"), {s.order.number});
            const Check c = checkSettlement(contextFor(db), s);
            return testing::Scenario{s.order.number, int(s.order.parts.size() + s.order.labour.size()), c.text,
                                     [s](const QSqlDatabase& on) { postSettlement(contextFor(on), s); }};
        },
        steps}};
}

} // namespace

class TestSettlementPosting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsThePlatesOpenRows();
    void postsWhatItLoaded();
    void rules_data();
    void rules();
    void walkIn_data();
    void walkIn();
    void numberCountsTheDaysDrafts();
    void rowSettledMeanwhile();
    void failureAtEachStep_data() { testing::addFailureRows(kinds()); }
    void failureAtEachStep() { testing::failureAtStep(kinds()); }
    void killedAtTheThirdLine_data() { testing::addKindRows(kinds()); }
    void killedAtTheThirdLine() { testing::killedMidPosting(kinds()); }
};

// Only the plate's open rows, in row order; a dispatch row of a deleted item under its stored
// name with no commission.
void TestSettlementPosting::loadsThePlatesOpenRows()
{
    testing::OpenSet s;
    seed(s.db());
    const OpenLines open = loadOpenLines(s.db(), kPlate);
    QStringList parts;
    for (const OpenPart& p : open.parts)
        parts << QStringList{p.line.partId, p.name, p.unit, p.spec, p.line.qty.toString(4), p.line.rate.toString(4),
                             p.line.amount.toString(2), p.issuedCost.toString(4)}
                     .join(u',');
    QCOMPARE(parts, QStringList({"P1,刹车片,套,前轮,0.5000,1.0000,10.00,10.3333", "P3,火花塞,个,铱金,1.0000,0.9000,10.80,4.0000"}));
    QStringList labour;
    for (const OpenLabour& l : open.labour)
        labour << QStringList{l.line.itemId, l.name, l.line.hours.toString(4), l.line.amount.toString(2), l.line.mechanic,
                              l.line.commission.value_or(dec("-1")).toString(2)}
                      .join(u',');
    QCOMPARE(labour, QStringList({"R1,更换刹车片,2.0000,80.00,王师傅,30.00", "R2,四轮定位,1.0000,60.00,李师傅,0.00",
                                  "R7,洗车,1.0000,20.00,王师傅,0.00"}));
    QVERIFY(open.parts[0].line.sourceRow > 0 && open.labour[2].line.sourceRow > open.labour[0].line.sourceRow);
    QCOMPARE(loadOpenLines(s.db(), QStringLiteral("浙A1234")).parts.size(), 0); // exact plate only
}

// 0.5 moves 0.5 at its cost; a free line posts Dj 0 with its cost; tc 30 once, an added line tc 0;
// the warehouse and the labour rate on labour rows; a removed line's row settled uncharged, a row
// saved after the loading left open; the estimate settled, the reverse-settled record gone, the
// drafts and work rows under its number used up; another plate untouched.
void TestSettlementPosting::postsWhatItLoaded()
{
    testing::OpenSet s;
    seed(s.db());
    db::execScript(s.db(), QStringLiteral("insert into Quotations(id,CarNO,XS_ZT) values('GJ1','浙A12345',2),('GJ2','浙B00001',1);\n"
                                          "insert into wx_fjz(id,CarNO) values('WX2026121001-0001','浙A12345'),('WX2026121001-0002','x')"));
    const ledger::Context ctx = contextFor(s.db(), true, true);
    Settlement loaded = settlement(s.db());
    RepairOrder& st = loaded.order;
    // Saved after the sheet was loaded: a dispatch row of the plate, work rows and a draft row
    // under the settlement's number, and a work row of another document.
    db::execScript(s.db(), QStringLiteral(
        "insert into Pgd(id,Date_Time,C_ID,CarNO,P_ID,P_Name,dj,sl,zje,dzl,WX_ZT) values"
        "('PG2026121401-0003','2026-12-14 09:00:00','K1','浙A12345','R2','四轮定位',60,1,60,1,0);\n"
        "insert into T_Table(id,P_ID,SL,DJ,U_Name) values('%1','P1',1,20,'admin'),('%1','P3',1,12,'admin'),"
        "('XS2026121401-0001','P1',1,20,'admin');\n"
        "insert into TempSheet(id,P_ID,sl,dj,Zt,Date_Time,SaveZT) values('%1','P1',1,20,6,'2026-12-14',0)").arg(st.number));
    st.labour.removeAt(1);              // R2 removed before posting
    st.parts[1].price = Money();        // P3 free
    st.parts[1].amount = Money();
    st.labour[0].rate = dec("0.9");     // R1 at 0.9: 72
    st.labour[0].amount = dec("72");
    st.labour << added("R1", "1", "40"); // added in the sheet
    st.estimateId = QStringLiteral("GJ1");
    st.reverseEntryId = QStringLiteral("WX2026121001-0001");
    st.received = st.total();
    const Check c = checkSettlement(ctx, loaded);
    QVERIFY(c.ok());
    QVERIFY(c.questions.isEmpty());
    const PostResult r = postSettlement(ctx, loaded);
    QCOMPARE(r.number, QStringLiteral("WX2026121401-0001"));
    QCOMPARE(r.cost.toString(4), QStringLiteral("9.1667")); // 0.5 × 10.3333 + 1 × 4
    QCOMPARE(lines(s.db(), r.number),
             QStringLiteral("P1,20.0,0.5,10.3333,4.5,总库,0,0.0,0.0,1.0;P3,0.0,1.0,4.0,1.4,总库,0,0.0,0.0,0.9;"
                            "R1,40.0,2.0,0.0,0.0,总库,1,30.0,72.0,0.9;R7,20.0,1.0,0.0,0.0,总库,1,0.0,20.0,1.0;"
                            "R1,40.0,1.0,0.0,0.0,总库,1,0.0,40.0,1.0"));
    QCOMPARE(row(s.db(), QStringLiteral("select W_Name,quote(pgd_id),YS_je,XS_CB,pj_je,wx_je from PJ_CK where id=:v0"), {r.number}),
             QStringLiteral("总库|''|142.0000|9.1667|10.0000|132.0000"));
    QCOMPARE(testing::stockOf(s.db(), QStringLiteral("P1")), QStringLiteral("4.5000@10.3333"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(id||':'||P_ID||':'||WX_ZT) from (select * from Pgd where CarNO='浙A12345' "
                                        "order by Auto_ID)")),
             QStringLiteral("PG2026121401-0001:R1:1,PG2026121401-0001:R2:1,PG2026121401-0001:R7:1,PG2026121301-0001:R2:1,"
                            "PG2026121401-0003:R2:0"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(id) from T_Table")), QStringLiteral("XS2026121401-0001"));
    QCOMPARE(row(s.db(), QStringLiteral("select SaveZT from TempSheet")), QStringLiteral("1"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(Car_NO||':'||P_ID||':'||wx_zt) from Lld order by Auto_ID")),
             QStringLiteral("浙A12345:P1:1,浙A12345:P3:1,浙B00001:P1:0"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(id||':'||XS_ZT) from Quotations")), QStringLiteral("GJ1:3,GJ2:1"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(id) from wx_fjz")), QStringLiteral("WX2026121001-0002"));
    QCOMPARE(row(s.db(), QStringLiteral("select C_Money,C_Jf from CustomerBasic where C_ID='K1'")), QStringLiteral("0.0000|14.0000"));
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
    // What is left open loads again: the row saved after the loading only.
    const OpenLines left = loadOpenLines(s.db(), kPlate);
    QCOMPARE(left.parts.size(), 0);
    QCOMPARE(left.labour.size(), 1);
    QCOMPARE(row(s.db(), QStringLiteral("select id from Pgd where Auto_ID=:v0"), {left.labour[0].line.sourceRow}),
             QStringLiteral("PG2026121401-0003"));
}

// Columns: Fkc, CK_TS, the change, the refusal ("" posts), P2's stock after ("-": not looked at).
void TestSettlementPosting::rules_data()
{
    QTest::addColumn<bool>("fkc");
    QTest::addColumn<bool>("ckts");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("p2");
    QTest::newRow("CK_TS on, nothing on hand: no question") << true << true << "P2" << "" << "-1.0000@8.0000";
    QTest::newRow("Fkc off: 2.5 against 2.4") << false << false << "P3 2.5" << "配件库存数量小于销售数量：\r配件编号：[P3]\r配件名称：[火花塞]"
                                              << "-";
    QTest::newRow("Fkc off: no stock row") << false << false << "P2"
                                           << "配件库存数量小于销售数量：\r配件编号：[P2]\r配件名称：[机油滤清器]" << "-";
    QTest::newRow("labour only needs the warehouse") << true << false << "labour only" << "请选择出货仓库！" << "-";
    QTest::newRow("no customer name") << true << false << "no customer" << "请选择客户！" << "-";
}

void TestSettlementPosting::rules()
{
    QFETCH(bool, fkc);
    QFETCH(bool, ckts);
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    QFETCH(QString, p2);
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db(), fkc, ckts);
    Settlement loaded = settlement(s.db());
    RepairOrder& st = loaded.order;
    if (change.startsWith(QStringLiteral("P"))) {
        PartLine l;
        l.partId = change.left(2);
        l.qty = change.size() > 2 ? dec(change.mid(3).toLatin1().constData()) : dec("1");
        l.price = dec("8");
        l.amount = l.price * l.qty;
        st.parts = {l};
    } else if (change == QStringLiteral("labour only")) {
        st.parts.clear();
        st.warehouse.clear();
    } else if (change == QStringLiteral("no customer")) {
        st.customerId.clear();
        st.name = QStringLiteral("  ");
    }
    st.received = st.total();
    const QStringList before = testing::dumpTables(s.db());
    const Check c = checkSettlement(ctx, loaded);
    QCOMPARE(c.text, refusal);
    QVERIFY(c.questions.isEmpty());
    if (!refusal.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(db::DbError, postSettlement(ctx, loaded));
        QCOMPARE(testing::dumpTables(s.db()), before);
        return;
    }
    postSettlement(ctx, loaded);
    QCOMPARE(testing::stockOf(s.db(), QStringLiteral("P2")), p2);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

// A customer typed by hand (none on record): posted without a customer while nothing is owed,
// refused while money is owing.
void TestSettlementPosting::walkIn_data()
{
    QTest::addColumn<QString>("customerId");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no customer chosen, paid") << "" << "" << "";
    QTest::newRow("an id on no record, paid") << "K9" << "" << "";
    QTest::newRow("no customer chosen, owing") << "" << "100" << "该客户未登记，不能欠款或扣除预付款，请选择客户！";
}

void TestSettlementPosting::walkIn()
{
    QFETCH(QString, customerId);
    QFETCH(QString, received);
    QFETCH(QString, refusal);
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    Settlement loaded = settlement(s.db(), kPlate, received.isEmpty() ? nullptr : received.toLatin1().constData());
    loaded.order.customerId = customerId;
    loaded.order.name = QStringLiteral("路过的司机");
    const QStringList before = testing::dumpTables(s.db());
    QCOMPARE(checkSettlement(ctx, loaded).text, refusal);
    if (!refusal.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(db::DbError, postSettlement(ctx, loaded));
        QCOMPARE(testing::dumpTables(s.db()), before);
        return;
    }
    const PostResult r = postSettlement(ctx, loaded);
    QCOMPARE(row(s.db(), QStringLiteral("select quote(C_id)||quote(C_Name)||printf('%.2f/%.2f',YS_je,SS_je) from PJ_CK where id=:v0"),
                 {r.number}),
             QStringLiteral("''''180.80/180.80")); // 10.00 + 10.80 + 80 + 60 + 20
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockChange where id=:v0 and DW_ID='' and DW_Name=''"), {r.number}), 5);
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(C_ID||':'||printf('%.2f:%g',C_Money,C_Jf)) from CustomerBasic")),
             QStringLiteral("K1:0.00:0,K2:-300.00:0"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from jfjl")), 0);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

// The day's repair drafts count in the settlement's sequence by their last four characters (the
// minutes and seconds of a "T-" stamp); another day's draft or another kind's does not; a number a
// reversal keeps is never drawn again.
void TestSettlementPosting::numberCountsTheDaysDrafts()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    QCOMPARE(nextSettlementNumber(ctx, kDay), QStringLiteral("WX2026121401-0001"));
    db::execScript(s.db(), QStringLiteral(
        "insert into TempSheet(id,P_ID,sl,dj,Zt,Date_Time,SaveZT) values('T-20261214093012','P1',1,20,6,'2026-12-14',0),"
        "('T-20261213235959','P1',1,20,6,'2026-12-13',0),('T-20261214095900','P1',1,20,1,'2026-12-14',0)"));
    QCOMPARE(nextSettlementNumber(ctx, kDay), QStringLiteral("WX2026121401-3013"));
    db::exec(s.db(), QStringLiteral("insert into Del_pj(id,Date_Time) values('WX2026121401-3013','2026-12-14 09:40:00')"));
    QCOMPARE(nextSettlementNumber(ctx, kDay), QStringLiteral("WX2026121401-3014"));
    // The number shown is the one posted; the operator's postings count on from it.
    Settlement loaded = settlement(s.db());
    QCOMPARE(loaded.order.number, QStringLiteral("WX2026121401-3014"));
    QCOMPARE(postSettlement(ctx, loaded).number, QStringLiteral("WX2026121401-3014"));
    QCOMPARE(nextSettlementNumber(ctx, kDay), QStringLiteral("WX2026121401-3015"));
}

// Two sheets loaded for the same plate: the second posting finds its rows settled and changes nothing.
void TestSettlementPosting::rowSettledMeanwhile()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    const Settlement first = settlement(s.db());
    Settlement second = first;
    second.order.parts.clear(); // only the labour rows are charged twice
    second.order.received = second.order.total();
    postSettlement(ctx, first);
    const QStringList before = testing::dumpTables(s.db());
    try {
        postSettlement(ctx, second);
        QFAIL("posted twice");
    } catch (const db::DbError& e) {
        QCOMPARE(e.text(), QStringLiteral("派工单已被结算或删除，请重新打开结算单！"));
    }
    QCOMPARE(testing::dumpTables(s.db()), before);
}

QTEST_GUILESS_MAIN(TestSettlementPosting)
#include "tst_settlement_posting.moc"
