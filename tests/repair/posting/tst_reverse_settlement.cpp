// Reverse settlement on a real account set: the reopened dispatch (new or named) and parts-issue
// sheets, the reverse-settled record, stock back (a missing row made), the balance losing exactly
// what the posting added whatever was paid later, points and payment rows taken back; a number
// with no order refused; post, reverse and settle again equal to one posting; failures injected at
// each step, a process killed mid-way and the books' invariants.
#include "WorkshopFixture.h"
#include "docservices/print/PrintData.h"
#include "docservices/settle/Posting.h"
#include "posting/Reversal.h"
#include "repair/posting/ReverseSettlement.h"
#include "repair/posting/SettlementPosting.h"
#include "sales/receipt/ReceiptPosting.h"
#include "support/Books.h"
#include "support/PostingHarness.h"

#include <QtTest>

using namespace repair;
using namespace workshop;
using testing::count;
using testing::row;

namespace {

const QTime kLater(15, 20, 7);

PartLine part(const char* id, const char* qty, const char* price)
{
    PartLine l;
    l.partId = QString::fromLatin1(id);
    l.qty = dec(qty);
    l.price = dec(price);
    l.amount = l.price * l.qty;
    l.remark = QStringLiteral("原厂");
    return l;
}

LabourLine labour(const char* item, const char* hours, const char* price)
{
    LabourLine l;
    l.itemId = QString::fromLatin1(item);
    l.hours = dec(hours);
    l.price = dec(price);
    l.amount = l.price * l.hours;
    l.mechanic = QStringLiteral("王师傅");
    l.remark = QStringLiteral("左前");
    return l;
}

// A quick order for K2 on 浙B00001: P1 2 at 50, P3 1 at 12, R1 1.5 h at 40 (172 in all), paid as
// asked: "cash" in full, "prepaid" 12 in cash and 160 from the prepayment, "credit" nothing.
RepairOrder order(const QString& paid)
{
    RepairOrder o;
    o.number = QStringLiteral("WX2026121401-0001");
    o.date = kDay;
    o.customerId = QStringLiteral("K2");
    o.linkman = QStringLiteral("李先生");
    o.tel = QStringLiteral("13905710001");
    o.carNo = QStringLiteral("浙B00001");
    o.carType = QStringLiteral("丰田卡罗拉");
    o.category = QStringLiteral("保养");
    o.due = QDateTime(kDay, QTime(17, 30));
    o.fuel = QStringLiteral("1/2");
    o.mileage = 42000;
    o.fault = QStringLiteral("刹车异响");
    o.engineNo = QStringLiteral("E1");
    o.frameNo = QStringLiteral("F1");
    o.remark = QStringLiteral("换刹车片");
    o.handler = QStringLiteral("张明");
    o.warehouse = QStringLiteral("总库");
    o.settlement = QStringLiteral("现金");
    o.parts = {part("P1", "2", "50"), part("P3", "1", "12")};
    o.labour = {labour("R1", "1.5", "40")};
    o.deductEnabled = paid != QStringLiteral("credit");
    if (paid == QStringLiteral("cash"))
        o.received = o.total();
    else if (paid == QStringLiteral("prepaid"))
        o.deductTicked = true, o.used = o.total() - dec("12"), o.received = dec("12");
    return o;
}

// The customer's balance, points, and the stock of P1 and P3.
QString books(const QSqlDatabase& db)
{
    return row(db, QStringLiteral("select C_Money,C_Jf from CustomerBasic where C_ID='K2'")) + u' '
           + testing::stockOf(db, QStringLiteral("P1")) + u' ' + testing::stockOf(db, QStringLiteral("P3"));
}

QList<testing::PostingKind> kinds()
{
    const QList<testing::FailureStep> steps{{QStringLiteral("dispatch rows"), QStringLiteral("insert on Pgd")},
                                            {QStringLiteral("issue rows"), QStringLiteral("insert on Lld")},
                                            {QStringLiteral("record"), QStringLiteral("insert on wx_fjz")},
                                            {QStringLiteral("archive"), QStringLiteral("insert on Del_pj")},
                                            {QStringLiteral("balance"), QStringLiteral("update on CustomerBasic")},
                                            {QStringLiteral("payment rows"), QStringLiteral("delete on KhFk")},
                                            {QStringLiteral("points"), QStringLiteral("insert on jfjl")},
                                            {QStringLiteral("stock"), QStringLiteral("update on Stock")},
                                            {QStringLiteral("lines"), QStringLiteral("delete on StockChange")}};
    return {testing::PostingKind{QStringLiteral("reverse settlement"),
                                 [](const QSqlDatabase& db) {
                                     seed(db);
                                     const RepairOrder o = order(QStringLiteral("prepaid"));
                                     post(contextFor(db), o);
                                     return testing::Scenario{o.number, 3, QString(), [n = o.number](const QSqlDatabase& on) {
                                                                  reverseSettle(contextFor(on, true, false, kLater), n);
                                                              }};
                                 },
                                 steps}};
}

} // namespace

class TestReverseSettlement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reopensTheOrder();
    void namedDispatchReopened();
    void balance_data();
    void balance();
    void noOrderUnderTheNumber();
    void settledAgainEqualsOnePosting();
    void failureAtEachStep_data() { testing::addFailureRows(kinds()); }
    void failureAtEachStep() { testing::failureAtStep(kinds()); }
    void killedMidWay();
};

// A new "PG" sheet dated now for the labour, a new "LL" sheet with the parts at their own stamp and
// cost, the record under the order's number, stock back with a missing row made at the line cost.
// The sheets continue the day's sequence of the dispatch and issue sheets (two of each seeded).
void TestReverseSettlement::reopensTheOrder()
{
    testing::OpenSet s;
    seed(s.db());
    const RepairOrder o = order(QStringLiteral("cash"));
    post(contextFor(s.db()), o);
    db::exec(s.db(), QStringLiteral("delete from Stock where P_ID='P3'")); // its row deleted since
    const ReverseSettled r = reverseSettle(contextFor(s.db(), true, false, kLater), o.number);
    QCOMPARE(r.dispatchId, QStringLiteral("PG2026121407-0003"));
    QCOMPARE(r.issueId, QStringLiteral("LL2026121407-0003"));
    QVERIFY(!r.dispatchReopened);
    QCOMPARE(r.labourRows, 1);
    QCOMPARE(r.partRows, 2);
    QCOMPARE(row(s.db(), QStringLiteral("select id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,WG_Date_Time,bz,Personnel_Name,"
                                        "P_ID,P_Name,dj,sl,zje,P_bz,WX_ZT,Personnel_Name_wx,WX_je,wxbz,dzl,yl,lcs from Pgd "
                                        "where id like 'PG2026121407%'")),
             QStringLiteral("PG2026121407-0003|2026-12-14 15:20:07|K2|李记汽修|李先生|13905710001|浙B00001|丰田卡罗拉|"
                            "2026-12-14 17:30:00|反结账;换刹车片|张明|R1|更换刹车片|40.0000|1.5000|60.0000|左前|0|王师傅|60.0000|左前|"
                            "1.0000|1/2|42000"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(x,';') from (select id||','||Zt||','||Ztsm||','||P_ID||','||dj||','||sl"
                                        "||','||Date_Time||','||W_Name||','||DW_ID||','||InvoiceNO||','||Car_NO||','||cb||','||wx_zt x "
                                        "from Lld where id=:v0 order by Auto_ID)"),
                 {r.issueId}),
             QStringLiteral("LL2026121407-0003,11,维修领料,P1,50.0,2.0,2026-12-14 10:05:30,总库,K2,反结账;丰田卡罗拉,浙B00001,10.3333,0;"
                            "LL2026121407-0003,11,维修领料,P3,12.0,1.0,2026-12-14 10:05:30,总库,K2,反结账;丰田卡罗拉,浙B00001,4.0,0"));
    QCOMPARE(row(s.db(), QStringLiteral("select id,Date_Time,C_ID,C_Name,CarNO,C_Type,PJ_je,WX_je,pgd_id,lld_id,wxlb,gzms,fdjh,cjh,"
                                        "W_Name from wx_fjz")),
             QStringLiteral("WX2026121401-0001|2026-12-14 10:05:30|K2|李记汽修|浙B00001|丰田卡罗拉|112.0000|60.0000|"
                            "PG2026121407-0003|LL2026121407-0003|保养|刹车异响|E1|F1|总库"));
    QCOMPARE(testing::stockOf(s.db(), QStringLiteral("P1")), QStringLiteral("5.0000@10.3333"));
    QCOMPARE(testing::stockOf(s.db(), QStringLiteral("P3")), QStringLiteral("1.0000@4.0000"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from PJ_CK where id=:v0"), {o.number}), 0);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockChange where id=:v0"), {o.number}), 0);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from KhFk where Fk_ID=:v0"), {o.number}), 0);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from UseLog")), 0);
    // The reopened sheets load for the plate; the ids are unique sheet numbers.
    const OpenLines open = loadOpenLines(s.db(), QStringLiteral("浙B00001"));
    QCOMPARE(open.parts.size() + open.labour.size(), 5); // with the plate's two open rows
    const ReverseSettled again = [&] {
        RepairOrder second = order(QStringLiteral("cash"));
        second.number.clear();
        post(contextFor(s.db()), second);
        return reverseSettle(contextFor(s.db(), true, false, kLater), QStringLiteral("WX2026121401-0002"));
    }();
    QCOMPARE(again.dispatchId, QStringLiteral("PG2026121407-0004"));
    QCOMPARE(again.issueId, QStringLiteral("LL2026121407-0004"));
}

// An order whose header names a dispatch gets those rows back open, keeping number and date.
void TestReverseSettlement::namedDispatchReopened()
{
    testing::OpenSet s;
    seed(s.db());
    const RepairOrder o = order(QStringLiteral("cash"));
    post(contextFor(s.db()), o);
    db::execScript(s.db(), QStringLiteral("update Pgd set WX_ZT=1 where id='PG2026121401-0002';\n"
                                          "update PJ_CK set pgd_id='PG2026121401-0002' where id='WX2026121401-0001'"));
    const ReverseSettled r = reverseSettle(contextFor(s.db(), true, false, kLater), o.number);
    QVERIFY(r.dispatchReopened);
    QCOMPARE(r.dispatchId, QStringLiteral("PG2026121401-0002"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(id||','||Date_Time||','||WX_ZT||','||bz) from Pgd where CarNO='浙B00001'")),
             QStringLiteral("PG2026121401-0002,2026-12-14 08:10:00,0,反结账;"));
    QCOMPARE(row(s.db(), QStringLiteral("select pgd_id from wx_fjz")), QStringLiteral("PG2026121401-0002"));
}

// What the balance loses: the order's debt at posting and the prepayment it used; money a later
// receipt brought stays as credit, its allocation rows stay.
void TestReverseSettlement::balance_data()
{
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("receipt");
    QTest::addColumn<QString>("change");
    QTest::newRow("paid in cash") << "cash" << "" << "0.00";
    QTest::newRow("prepayment of 160 used") << "prepaid" << "" << "-160.00";
    QTest::newRow("on credit, 80 received later") << "credit" << "80" << "-172.00";
}

void TestReverseSettlement::balance()
{
    QFETCH(QString, paid);
    QFETCH(QString, receipt);
    QFETCH(QString, change);
    testing::OpenSet s;
    seed(s.db());
    const RepairOrder o = order(paid);
    post(contextFor(s.db()), o);
    if (!receipt.isEmpty()) {
        settle::Document d;
        d.counterpartId = QStringLiteral("K2");
        d.date = kDay;
        d.amount = dec(receipt.toLatin1().constData());
        d.settlement = QStringLiteral("现金");
        d.handler = QStringLiteral("张明");
        d.ticked = {o.number};
        settle::post(contextFor(s.db(), true, false, QTime(11, 0)), receipt::customerSide(), d);
    }
    const QString before = row(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K2'"));
    const QString debt = docprint::PrintWXD(s.db(), o.number).variables.value(QStringLiteral("欠款金额"));
    const int receiptRows = count(s.db(), QStringLiteral("select count(*) from KhFk where Fk_ID<>:v0"), {o.number});
    const ReverseSettled r = reverseSettle(contextFor(s.db(), true, false, kLater), o.number);
    QCOMPARE(r.balanceChange.toString(2), change);
    QCOMPARE(Money::fromVariant(db::scalar(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K2'"))),
             Money::fromVariant(before) + r.balanceChange);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from KhFk where Fk_ID<>:v0"), {o.number}), receiptRows);
    // The reprint from the archive owes what the order owed (the prepayment deducted too).
    QCOMPARE(docprint::PrintWXD_HC(s.db(), o.number).variables.value(QStringLiteral("欠款金额")), debt);
    QCOMPARE(row(s.db(), QStringLiteral("select C_Jf from CustomerBasic where C_ID='K2'")), QStringLiteral("0.0000"));
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

// A parts-issue number (the query's issued-parts mode) or an order already reversed: refused,
// nothing changed.
void TestReverseSettlement::noOrderUnderTheNumber()
{
    testing::OpenSet s;
    seed(s.db());
    const RepairOrder o = order(QStringLiteral("cash"));
    post(contextFor(s.db()), o);
    reverseSettle(contextFor(s.db()), o.number);
    const QStringList before = testing::dumpTables(s.db());
    for (const QString& n : {QStringLiteral("LL2026121401-0001"), o.number}) {
        QVERIFY_THROWS_EXCEPTION(reversal::Refused, reverseSettle(contextFor(s.db()), n));
        QCOMPARE(testing::dumpTables(s.db()), before);
    }
}

// Post, reverse and settle the record again: stock, balance and points as after the one posting;
// the record gone, the reopened sheets settled.
void TestReverseSettlement::settledAgainEqualsOnePosting()
{
    testing::OpenSet s;
    seed(s.db());
    db::exec(s.db(), QStringLiteral("update Pgd set WX_ZT=1 where CarNO='浙B00001'")); // only the order's own work stays open
    db::exec(s.db(), QStringLiteral("update Lld set wx_zt=1 where Car_NO='浙B00001'"));
    const RepairOrder o = order(QStringLiteral("prepaid"));
    post(contextFor(s.db()), o);
    const QString once = books(s.db());
    const ReverseSettled r = reverseSettle(contextFor(s.db(), true, false, kLater), o.number);
    QVERIFY(books(s.db()) != once);

    const OpenLines open = loadOpenLines(s.db(), o.carNo);
    RepairOrder again = o;
    again.number = nextNumber(contextFor(s.db()), kDay);
    again.reverseEntryId = r.number;
    again.parts.clear();
    again.labour.clear();
    for (const OpenPart& p : open.parts)
        again.parts << p.line;
    for (const OpenLabour& l : open.labour)
        again.labour << l.line;
    QCOMPARE(again.total(), o.total());
    QVERIFY(checkSettlement(contextFor(s.db()), again).ok());
    const PostResult p = postSettlement(contextFor(s.db()), again);
    QCOMPARE(p.number, QStringLiteral("WX2026121401-0002")); // the reversed number is never issued again
    QCOMPARE(books(s.db()), once);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from wx_fjz")), 0);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Pgd where WX_ZT=0 and CarNO='浙B00001'")), 0);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Lld where wx_zt=0 and Car_NO='浙B00001'")), 0);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

// Killed while the parts-issue rows are written: nothing changed, the file sound; then it runs.
void TestReverseSettlement::killedMidWay()
{
    testing::OpenSet s;
    const testing::Scenario doc = kinds().first().prepare(s.db());
    const QString path = s.db().databaseName();
    const QStringList before = testing::dumpTables(s.db());
    QCOMPARE(testing::postInChild(path, {QStringLiteral("Lld"), QStringLiteral("INSERT"), 2}, doc.post, true),
             testing::ChildEnd::Killed);
    QCOMPARE(testing::dumpTables(s.db()), before);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(testing::postInChild(path, {}, doc.post, true), testing::ChildEnd::Finished);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from wx_fjz")), 1);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

QTEST_GUILESS_MAIN(TestReverseSettlement)
#include "tst_reverse_settlement.moc"
