// The repair query's tabs on one posted month: orders with debt and profit, the debts over all
// dates (a prepaid order left out), plates matched literally, an order's lines parts first, the
// labour and parts tabs with their filters, issued parts not yet settled, each mechanic's
// commission (lines without a mechanic left out) and one row per estimate with its state.
#include "WorkshopFixture.h"
#include "repair/posting/RepairPosting.h"
#include "repair/posting/RepairQueries.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <memory>

using namespace repair;
using namespace workshop;

namespace {

const QDate kFrom(2026, 12, 2);

PartLine part(const char* id, const char* qty, const char* price)
{
    PartLine l;
    l.partId = QString::fromLatin1(id);
    l.qty = dec(qty);
    l.price = dec(price);
    l.amount = l.price * l.qty;
    return l;
}

LabourLine labour(const char* item, const char* hours, const char* price, const char* mechanic)
{
    LabourLine l;
    l.itemId = QString::fromLatin1(item);
    l.hours = dec(hours);
    l.price = dec(price);
    l.amount = l.price * l.hours;
    l.mechanic = QString::fromUtf8(mechanic);
    return l;
}

RepairOrder order(const QDate& day, const char* customer, const char* plate, const char* model, const char* handler)
{
    RepairOrder o;
    o.date = day;
    o.customerId = QString::fromLatin1(customer);
    o.carNo = QString::fromUtf8(plate);
    o.carType = QString::fromUtf8(model);
    o.category = QStringLiteral("保养");
    o.handler = QString::fromUtf8(handler);
    o.warehouse = QStringLiteral("总库");
    o.settlement = QStringLiteral("现金");
    return o;
}

// Rows as "a|b|c" with the fields given, reals at two decimals.
QStringList rows(const QSqlDatabase& db, const SearchQuery& q, const QStringList& fields)
{
    QStringList out;
    QSqlQuery r = db::exec(db, q.sql, q.args);
    while (r.next()) {
        QStringList row;
        for (const QString& f : fields) {
            const QVariant v = r.value(f);
            row << (v.typeId() == QMetaType::Double ? money::Fixed4::fromVariant(v).toString(2) : v.toString());
        }
        out << row.join(u'|');
    }
    return out;
}

QStringList fields(const char* list) { return QString::fromLatin1(list).split(u','); }

// A filter of the range with nothing else set.
template <class Filter>
Filter range(const QDate& from, const QDate& to)
{
    Filter f;
    f.from = from;
    f.to = to;
    return f;
}

} // namespace

class TestRepairQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { m_set.reset(); }
    void orders();
    void orderLines();
    void labourLines();
    void partsUsed();
    void mechanics();
    void vehicles();
    void filterLists();

private:
    QSqlDatabase db() const { return m_set->db(); }
    std::unique_ptr<testing::OpenSet> m_set;
    QString m_a, m_b, m_c;
};

// A: K1 浙A12345 on the day, P1 1 at 20, R1 2 h by 王师傅, R2 1 h by 李师傅, 100 of 160 paid.
// B: K2 浙B00001, R2 without a mechanic, paid from the prepayment. C: K1 浙A_2345 on the 1st,
// P3 1 at 12 on credit. Estimates: GJ1 (two lines, in repair), GJ2 done, GJ3 before the range.
void TestRepairQuery::initTestCase()
{
    m_set = std::make_unique<testing::OpenSet>();
    seed(db());
    db::execScript(db(), QStringLiteral(
        "insert into PersonnelBasic(Personnel_ID,Personnel_Name,Personnel_Stop,Personnel_Repair) values"
        "('01','张明',0,0),('02','王师傅',0,1),('03','李师傅',0,1),('04','赵停',1,1);\n"
        "insert into Quotations(id,CarNO,C_Name,XS_ZT,Begin_Date_Time) values"
        "('GJ1','浙A12345','散客',1,'2026-12-14 09:00:00'),('GJ1','浙A12345','散客',1,'2026-12-14 09:00:00'),"
        "('GJ2','浙B00001','李记汽修',3,'2026-12-10 09:00:00'),('GJ3','浙A12345','散客',0,'2026-11-30 09:00:00')"));
    const ledger::Context ctx = contextFor(db());
    RepairOrder a = order(kDay, "K1", "浙A12345", "丰田卡罗拉", "张明");
    a.parts = {part("P1", "1", "20")};
    a.labour = {labour("R1", "2", "40", "王师傅"), labour("R2", "1", "60", "李师傅")};
    a.received = dec("100");
    m_a = post(ctx, a).number;
    RepairOrder b = order(kDay, "K2", "浙B00001", "本田雅阁", "王师傅");
    b.labour = {labour("R2", "1", "60", "")};
    b.deductEnabled = b.deductTicked = true;
    b.used = dec("60");
    m_b = post(ctx, b).number;
    RepairOrder c = order(QDate(2026, 12, 1), "K1", "浙A_2345", "丰田卡罗拉", "张明");
    c.parts = {part("P3", "1", "12")};
    m_c = post(ctx, c).number;
}

void TestRepairQuery::orders()
{
    const QStringList f = fields("id,C_Name,CarNO,CType,YS_je,SS_je,yfk_je,qk,XS_CB,lr");
    OrderQueryFilter q;
    q.from = kFrom;
    q.to = kDay;
    QCOMPARE(rows(db(), repairOrders(q), f),
             QStringList({m_b + "|李记汽修|浙B00001|本田雅阁|60.00|0.00|60.00|0.00|0.00|60.00",
                          m_a + "|散客|浙A12345|丰田卡罗拉|160.00|100.00|0.00|60.00|10.33|149.67"}));
    q.allDebts = true; // every date; the prepaid order owes nothing
    QCOMPARE(rows(db(), repairOrders(q), fields("id")), QStringList({m_a, m_c}));
    q.plate = QStringLiteral(" A_2 "); // literal, trimmed
    QCOMPARE(rows(db(), repairOrders(q), fields("id")), QStringList({m_c}));
    q = range<OrderQueryFilter>(kFrom, kDay);
    q.customer = QStringLiteral("李记汽修");
    QCOMPARE(rows(db(), repairOrders(q), fields("id")), QStringList({m_b}));
    q.customer = QStringLiteral("   "); // blank box: no condition
    q.handler = QStringLiteral("张明");
    q.model = QStringLiteral("丰田卡罗拉");
    q.number = QStringLiteral("0001");
    QCOMPARE(rows(db(), repairOrders(q), fields("id")), QStringList({m_a}));
}

void TestRepairQuery::orderLines()
{
    // Part lines and labour lines apart, each with its own columns.
    QCOMPARE(rows(db(), repairOrderParts(m_a), fields("P_ID,P_Name,P_Unit,dj,sl,zje,Ztsm")),
             QStringList({"P1|刹车片|套|20.00|1.00|20.00|维修销售"}));
    QCOMPARE(rows(db(), repairOrderLabour(m_a), fields("P_ID,R_Name,dj,sl,ze")),
             QStringList({"R1|更换刹车片|40.00|2.00|80.00", "R2|四轮定位|60.00|1.00|60.00"}));
    QCOMPARE(rows(db(), repairOrderParts(m_b), fields("P_ID")), QStringList()); // labour only
    QCOMPARE(rows(db(), repairOrderLabour(m_b), fields("P_ID")), QStringList({"R2"}));
}

void TestRepairQuery::labourLines()
{
    const QStringList f = fields("id,R_Name,sl,ze,Personnel_Name_wx,CarNO,CType");
    LabourQueryFilter q = range<LabourQueryFilter>(kFrom, kDay);
    q.mechanic = QStringLiteral("王师傅");
    QCOMPARE(rows(db(), repairLabourLines(q), f), QStringList({m_a + "|更换刹车片|2.00|80.00|王师傅|浙A12345|丰田卡罗拉"}));
    q = range<LabourQueryFilter>(kFrom, kDay);
    q.item = QStringLiteral("定位");
    q.plate = QStringLiteral("浙B");
    QCOMPARE(rows(db(), repairLabourLines(q), fields("id,P_ID")), QStringList({m_b + "|R2"}));
    q.plate.clear();
    q.customer = QStringLiteral("散客");
    QCOMPARE(rows(db(), repairLabourLines(q), fields("id,P_ID")), QStringList({m_a + "|R2"}));
}

// Settled: cb the line's total cost, zje and lr from price, rate and the unit cost; issued: the open
// parts-issue rows under their own numbers.
void TestRepairQuery::partsUsed()
{
    const QStringList f = fields("id,P_ID,P_Name,CarNO,CType,cb,Dj,sl,zje,lr,Personnel_Name");
    PartsQueryFilter q = range<PartsQueryFilter>(QDate(2026, 12, 1), kDay);
    QCOMPARE(rows(db(), repairPartsUsed(q), f),
             QStringList({m_a + "|P1|刹车片|浙A12345|丰田卡罗拉|10.33|20.00|1.00|20.00|9.67|张明",
                          m_c + "|P3|火花塞|浙A_2345|丰田卡罗拉|4.00|12.00|1.00|12.00|8.00|张明"}));
    q.part = QStringLiteral("火花");
    QCOMPARE(rows(db(), repairPartsUsed(q), fields("id")), QStringList({m_c}));
    q = range<PartsQueryFilter>(QDate(2026, 12, 1), kDay);
    q.issued = true;
    q.plate = QStringLiteral("浙B");
    QCOMPARE(rows(db(), repairPartsUsed(q), f), QStringList({"LL2026121401-0002|P1|刹车片|浙B00001||10.33|20.00|1.00|20.00|9.67|"}));
    q.plate.clear();
    q.number = QStringLiteral("LL2026121401-0001");
    q.customer = QStringLiteral("散客");
    QCOMPARE(rows(db(), repairPartsUsed(q), fields("P_ID,zje")), QStringList({"P1|10.00", "P3|10.80"}));
}

void TestRepairQuery::mechanics()
{
    const QStringList f = fields("Personnel_Name_wx,cs,zsl,zje,tcje");
    MechanicQueryFilter q = range<MechanicQueryFilter>(kFrom, kDay);
    QCOMPARE(rows(db(), mechanicPerformance(q), f), QStringList({"李师傅|1|1.00|60.00|0.00", "王师傅|1|2.00|80.00|30.00"}));
    q.mechanic = QStringLiteral("王师傅");
    QCOMPARE(rows(db(), mechanicPerformance(q), fields("Personnel_Name_wx")), QStringList({"王师傅"}));
    q = range<MechanicQueryFilter>(kDay.addDays(1), kDay.addDays(2));
    QCOMPARE(rows(db(), mechanicPerformance(q), f), QStringList());
}

void TestRepairQuery::vehicles()
{
    const QStringList f = fields("CarNO,wxzt");
    VehicleQueryFilter q = range<VehicleQueryFilter>(QDate(2026, 12, 1), kDay);
    QCOMPARE(rows(db(), vehicleStates(q), f), QStringList({"浙A12345|正在维修", "浙B00001|维修完成"}));
    q.state = VehicleState::Done;
    QCOMPARE(rows(db(), vehicleStates(q), f), QStringList({"浙B00001|维修完成"}));
    q.state = VehicleState::Waiting;
    QCOMPARE(rows(db(), vehicleStates(q), f), QStringList());
    q = range<VehicleQueryFilter>(QDate(2026, 11, 1), kDay);
    q.plate = QStringLiteral("A123");
    q.state = VehicleState::Waiting;
    QCOMPARE(rows(db(), vehicleStates(q), f), QStringList({"浙A12345|等待维修"}));
}

void TestRepairQuery::filterLists()
{
    QCOMPARE(employeeList(db(), false), QStringList({"所有员工", "张明", "李师傅", "王师傅"}));
    QCOMPARE(employeeList(db(), true), QStringList({"所有员工", "李师傅", "王师傅"}));
    QCOMPARE(modelList(db()), QStringList({"所有车型", "丰田卡罗拉", "本田雅阁"}));
}

QTEST_GUILESS_MAIN(TestRepairQuery)
#include "tst_repair_query.moc"
