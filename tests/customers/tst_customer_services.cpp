// Customer services on a real account set: customers with vehicles, opening balance and
// starting points; renames, deletions, list queries; points by hand; count cards. Refusals,
// injected failures and a killed save leave no trace; the books' invariants hold throughout.
#include "customers/CountCardService.h"
#include "customers/CustomerService.h"
#include "customers/PointsService.h"
#include "core/ledger/Accounts.h"
#include "platform/Db.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace customers;
using money::Money;

namespace {

// The clock for the whole file. Expected document numbers, dates and stamps below are literals
// derived from it, such as SK20261214100000 and 2026-12-14 10:00, so a change here means changing
// those too.
const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 0, 0));

// Sets the two point parameters on top of the shared fixed context. With 10 and 1, an amount of
// 100 comes to 10 points, which is the figure pointsByHand expects from its sales return.
ledger::Context contextFor(const QSqlDatabase& db)
{
    ledger::Context ctx = testing::fixedContext(db, kNow);
    ctx.params.jfje = 10;
    ctx.params.jfjf = 1;
    return ctx;
}

// Many callers select a column without a where clause. That is meaningful only while the table
// holds a single row, so a test that adds a second customer has to name the code.
QVariant value(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {}) { return db::scalar(db, sql, args); }
// toInt turns a null or non-numeric value into 0. The helper also reads plain integer columns,
// such as mr or sycs, not just counts.
int count(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {}) { return value(db, sql, args).toInt(); }

// The production date is written without leading zeros on purpose: addRepairCustomer expects
// 2019-3-5 to be stored as 2019-03-05. The driver's number starts with 0 so that storing it as a
// number would show. The inspection date stays unset.
Vehicle vehicle(const QString& plate, const QString& type = QStringLiteral("轿车"))
{
    Vehicle v;
    v.plate = plate;
    v.carType = type;
    v.produceDate = QStringLiteral("2019-3-5");
    v.insuranceDate = QStringLiteral("2027-01-31");
    v.driverTel = QStringLiteral("013800000001");
    return v;
}

// The smallest input that saves: no opening balance, points or vehicles, so adding it writes
// neither a PJ_CK row nor a points row. Tests set further fields on the returned copy.
CustomerInput customer(const QString& code, const QString& name, bool repair = false)
{
    CustomerInput in;
    in.code = code;
    in.name = name;
    in.typeCode = QStringLiteral("00000001");
    in.typeName = QStringLiteral("所有客户");
    in.repair = repair;
    return in;
}

// The modify form of a stored customer, as the editor fills it.
CustomerInput modifying(CustomerInput in)
{
    // Call this before changing the name, because oldName is taken from the name the input holds
    // now. It is trimmed since the stored name is: " 张三汽修 " is saved as "张三汽修". The input comes by
    // value, so the caller's add form stays usable.
    in.adding = false;
    in.oldName = in.name.trimmed();
    return in;
}

// Runs a list query with its own arguments and collects column 1, the customer code. Sorting makes
// the comparison independent of the order in which the query returns its rows.
QStringList found(const QSqlDatabase& db, const SearchQuery& s)
{
    QStringList out;
    QSqlQuery q = db::exec(db, s.sql, s.args);
    while (q.next())
        out << q.value(1).toString();
    out.sort();
    return out;
}

// The trigger is temporary, so it belongs to this connection and is not written to the database
// file. Its name holds only the table, so a table can have one at a time, and callers drop it as
// temp.fail_<table> before the next step needs that table. An abort undoes just the failing
// statement; earlier writes of the transaction remain, so only a rollback by the service can bring
// the old content back.
void injectFailure(const QSqlDatabase& db, const QString& table, const QString& kind)
{
    db::exec(db, QStringLiteral("create temp trigger fail_%1 before %2 on main.%1 begin select raise(abort,'injected'); end")
                     .arg(table, kind));
}

// The repair customer of the checks below: two vehicles, birthday 29 February, opening −300,
// 50 points.
CustomerInput repairCustomer()
{
    // Values chosen to need treatment on saving: a name with spaces around it, a phone number with
    // a leading zero, a discount of 1.5 above the limit of 1, and an empty vehicle between two
    // real ones that must not become a row.
    CustomerInput in = customer(QStringLiteral("00001"), QStringLiteral(" 张三汽修 "), true);
    in.tel = QStringLiteral("07550012345");
    in.birthMonth = 2;
    in.birthDay = 29;
    in.opening = Money::fromInt(-300);
    in.points = Money::fromInt(50);
    in.partsDiscount = Money::fromString(QStringLiteral("1.5"));
    in.labourDiscount = Money::fromString(QStringLiteral("0.85"));
    in.vehicles = {vehicle(QStringLiteral("粤B12345")), Vehicle{}, vehicle(QStringLiteral("粤B0007"), QStringLiteral("货车"))};
    return in;
}

} // namespace

// Each test opens its own account set, so the tests share no data and do not depend on the order
// in which they run.
class TstCustomerServices : public QObject {
    Q_OBJECT
private slots:
    void addRepairCustomer();
    // Not run as a test of its own: Qt Test finds it by the _data suffix and calls it to fill the
    // table, then runs addChecks once for each row.
    void addChecks_data();
    void addChecks();
    void refusedSaveLeavesNoTrace();
    void modifyUpdatesVehiclesByPlate();
    void modifyOpeningBalance();
    void renameCascades();
    void deleteCustomer();
    void searchAndTypeFilter();
    void pointsByHand();
    void countCards();
    void injectedFailuresLeaveNoTrace();
    void killedSaveLeavesNoTrace();
};

// Saves one customer and reads back what the save wrote to four tables: the customer, the
// vehicles, the opening document and the points ledger. The closing next() checks make sure that
// no extra row was written.
void TstCustomerServices::addRepairCustomer()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    // The first free code of an empty set is 00001; after the save below has used it, the same
    // call must give 00002.
    QCOMPARE(nextCustomerCode(db), QStringLiteral("00001"));
    const Outcome out = saveCustomer(ctx, repairCustomer());
    QVERIFY2(out.ok(), qPrintable(out.message));
    QCOMPARE(nextCustomerCode(db), QStringLiteral("00002"));

    QSqlQuery c = db::exec(db, QStringLiteral("select C_Name,C_NameShort,C_Tel,C_ZT,C_Birthday,CarNO,C_Money,Customer_Qcje,"
                                              "C_Jf,PJ_zk,WX_zk,C_Type from CustomerBasic"));
    QVERIFY(c.next());
    QCOMPARE(c.value(0).toString(), QStringLiteral("张三汽修"));
    QCOMPARE(c.value(1).toString(), QStringLiteral("ZSQX"));
    QCOMPARE(c.value(2).toString(), QStringLiteral("07550012345"));
    QCOMPARE(c.value(3).toString(), QStringLiteral("维修客户"));
    QCOMPARE(c.value(4).toString(), QStringLiteral("02-29"));
    // The plates are joined without a separator in the order of the form, and the empty vehicle
    // between them adds nothing.
    QCOMPARE(c.value(5).toString(), QStringLiteral("粤B12345粤B0007"));
    QCOMPARE(c.value(6).toDouble(), -300.0);
    QCOMPARE(c.value(7).toDouble(), -300.0);
    QCOMPARE(c.value(8).toDouble(), 50.0);
    QCOMPARE(c.value(9).toDouble(), 1.0); // 1.5 capped
    QCOMPARE(c.value(10).toDouble(), 0.85);
    QCOMPARE(c.value(11).toString(), QStringLiteral("00000001"));
    QVERIFY(!c.next());

    // Order by rowid gives the vehicles in the order they were inserted, which must be the order
    // of the form. Three were entered and two rows are expected.
    QSqlQuery v = db::exec(db, QStringLiteral("select C_CarNO,CarType,ProduceDate,InsuranceDate,CensorDate,Drivers_Tel,C_ID"
                                              " from C_CarBasic order by rowid"));
    QVERIFY(v.next());
    QCOMPARE(v.value(0).toString(), QStringLiteral("粤B12345"));
    QCOMPARE(v.value(2).toString(), QStringLiteral("2019-03-05"));
    QCOMPARE(v.value(3).toString(), QStringLiteral("2027-01-31"));
    QCOMPARE(v.value(4).toString(), QString(""));
    QCOMPARE(v.value(5).toString(), QStringLiteral("013800000001"));
    QCOMPARE(v.value(6).toString(), QStringLiteral("00001"));
    QVERIFY(v.next());
    QCOMPARE(v.value(0).toString(), QStringLiteral("粤B0007"));
    QCOMPARE(v.value(1).toString(), QStringLiteral("货车"));
    QVERIFY(!v.next());

    QSqlQuery r = db::exec(db, QStringLiteral("select id,Date_Time,C_id,YS_je,SS_je,YH_je,YFK_JE,bz,sm,Dj_zt from PJ_CK"));
    QVERIFY(r.next());
    // The document number is SK followed by the time of the context as year to second.
    QCOMPARE(r.value(0).toString(), QStringLiteral("SK20261214100000"));
    QCOMPARE(r.value(1).toString(), QStringLiteral("2026-12-14 10:00:00"));
    QCOMPARE(r.value(2).toString(), QStringLiteral("00001"));
    // A negative opening is stored as a positive amount on the other side: −300 gives YS_je 0 and
    // SS_je 300, so YS_je − SS_je is again the −300 held in C_Money. A positive opening goes to
    // YS_je, as modifyOpeningBalance shows.
    QCOMPARE(r.value(3).toDouble(), 0.0);
    QCOMPARE(r.value(4).toDouble(), 300.0);
    QCOMPARE(r.value(7).toString(), QStringLiteral("期初建账"));
    QCOMPARE(r.value(8).toString(), QStringLiteral("期初建账"));
    QCOMPARE(r.value(9).toInt(), 3);
    QVERIFY(!r.next());

    QSqlQuery j = db::exec(db, QStringLiteral("select rq,C_ID,jf_zj,jf_js,dqjf,bz,u_name from jfjl"));
    QVERIFY(j.next());
    // The points ledger keeps the time to the minute, while the opening document above keeps the
    // seconds.
    QCOMPARE(j.value(0).toString(), QStringLiteral("2026-12-14 10:00"));
    // jf_zj holds the points added, jf_js the points taken off and dqjf the balance after the
    // entry, here 0 + 50 = 50.
    QCOMPARE(j.value(2).toDouble(), 50.0);
    QCOMPARE(j.value(3).toDouble(), 0.0);
    QCOMPARE(j.value(4).toDouble(), 50.0);
    QCOMPARE(j.value(5).toString(), QStringLiteral("添加客户时积分"));
    QCOMPARE(j.value(6).toString(), QStringLiteral("admin"));
    QVERIFY(!j.next());
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// The column names must match the QFETCH names in addChecks, and each row must give its values in
// the order of the columns. For refused rows the birthday is a mere filler, since it is compared
// only after a successful save.
void TstCustomerServices::addChecks_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("birthday");
    // A birthday has no year, so 29 February must pass, as repairCustomer relies on although the
    // clock stands in 2026, no leap year. 30 February exists in no year and is refused.
    QTest::newRow("02-30 refused") << 2 << 30 << "李四" << "所有客户" << int(Problem::BadBirthday) << "";
    QTest::newRow("13-01 refused") << 13 << 1 << "李四" << "所有客户" << int(Problem::BadBirthday) << "";
    // A zero in either field means that no birthday was given. The other field is then ignored and
    // the save goes through with an empty birthday instead of reporting a bad one.
    QTest::newRow("month 0 no birthday") << 0 << 12 << "李四" << "所有客户" << int(Problem::None) << "";
    QTest::newRow("day 0 no birthday") << 5 << 0 << "李四" << "所有客户" << int(Problem::None) << "";
    QTest::newRow("07-04") << 7 << 4 << "李四" << "所有客户" << int(Problem::None) << "07-04";
    // Two spaces count as an empty name, so the check looks at the trimmed text; the blank type in
    // the next row is treated the same way.
    QTest::newRow("empty name") << 0 << 0 << "  " << "所有客户" << int(Problem::EmptyName) << "";
    QTest::newRow("empty type") << 0 << 0 << "李四" << " " << int(Problem::EmptyType) << "";
}

// Checks before the transaction; an opening of 0 and no points write no document or ledger row.
void TstCustomerServices::addChecks()
{
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(int, problem);
    QFETCH(QString, birthday);
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    CustomerInput in = customer(QStringLiteral("00001"), name);
    // Only the type's name is replaced; the code from customer() stays valid. The row with the
    // blank type therefore shows that the name is checked too.
    in.typeName = type;
    in.birthMonth = month;
    in.birthDay = day;
    const Outcome out = saveCustomer(contextFor(db), in);
    // The table carries the problem as an int, so the enum is cast for the comparison.
    QCOMPARE(int(out.problem), problem);
    QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic")), out.ok() ? 1 : 0);
    if (out.ok())
        QCOMPARE(value(db, QStringLiteral("select C_Birthday from CustomerBasic")).toString(), birthday);
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from jfjl")), 0);
}

// Refusals inside the transaction roll the whole save back.
void TstCustomerServices::refusedSaveLeavesNoTrace()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    CustomerInput first = customer(QStringLiteral("00001"), QStringLiteral("王五"), true);
    // This customer holds everything the later inputs collide with: the code 00001, the plate
    // 粤A11111 and the default flag.
    first.isDefault = true;
    first.vehicles = {vehicle(QStringLiteral("粤A11111"))};
    QVERIFY(saveCustomer(ctx, first).ok());
    const QStringList before = testing::dumpTables(db);

    // Saves the input, expects the given problem and compares all tables with the snapshot taken
    // after the first customer. A failed QCOMPARE returns from the lambda only, so the test is
    // marked failed but carries on with the next case.
    auto refused = [&](CustomerInput in, Problem p) {
        const Outcome out = saveCustomer(ctx, in);
        QCOMPARE(int(out.problem), int(p));
        QCOMPARE(testing::dumpTables(db), before);
    };
    // One input is reused for all refusals below. Each step has to remove the previous cause
    // before it adds its own, or the save could be refused for the old reason.
    CustomerInput in = repairCustomer();
    in.code = QStringLiteral("00002");
    // The taken plate comes second, after a free one, so the clash concerns a save whose first
    // vehicle is valid. The message must name the plate that clashes, not the first in the list.
    in.vehicles = {vehicle(QStringLiteral("粤B22222")), vehicle(QStringLiteral("粤A11111"))};
    refused(in, Problem::DuplicatePlate);
    QCOMPARE(saveCustomer(ctx, in).message, QStringLiteral("车牌号码：[粤A11111]已经存在，请确认生再输入！"));
    // Neither plate is stored yet; the clash is within the form itself. The spaces around the
    // second one show that plates are compared trimmed.
    in.vehicles = {vehicle(QStringLiteral("粤B22222")), vehicle(QStringLiteral(" 粤B22222 "))};
    refused(in, Problem::DuplicatePlate);
    in.vehicles = {vehicle(QStringLiteral("粤B22222"))};
    in.vehicles[0].censorDate = QStringLiteral("2027-13-01");
    refused(in, Problem::BadDate);
    // Without vehicles the bad date is gone, and the default flag is the only reason left to
    // refuse.
    in.vehicles = {};
    in.isDefault = true;
    refused(in, Problem::SecondDefault);
    in.isDefault = false;
    in.code = QStringLiteral("00001");
    refused(in, Problem::DuplicateCode);

    // The default customer itself stays default on modify; a row of the bare default plate
    // text is no vehicle.
    db::exec(db, QStringLiteral("update Sys_Setup set CarID='粤'"));
    const QString bare = defaultPlate(db);
    QCOMPARE(bare, QStringLiteral("粤"));
    CustomerInput again = modifying(first);
    // The vehicle list of the form replaces the stored one. As the bare default text does not
    // count as a vehicle, the list is in effect empty, and the stored 粤A11111 goes as well, which
    // leaves 0 vehicle rows and an empty CarNO.
    again.vehicles = {vehicle(bare)};
    QVERIFY(saveCustomer(ctx, again).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from C_CarBasic")), 0);
    QCOMPARE(value(db, QStringLiteral("select CarNO from CustomerBasic")).toString(), QString(""));
    // This reads the default flag itself through count(), not a number of rows; it must still be 1
    // after the modify.
    QCOMPARE(count(db, QStringLiteral("select mr from CustomerBasic")), 1);
}

void TstCustomerServices::modifyUpdatesVehiclesByPlate()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    CustomerInput in = repairCustomer();
    QVERIFY(saveCustomer(ctx, in).ok());
    // The repair forms keep fuel level and mileage in the vehicle rows.
    db::exec(db, QStringLiteral("update C_CarBasic set c_yl='1/2',c_lcs='12000' where C_CarNO='粤B12345'"));

    CustomerInput m = modifying(in);
    m.points = Money::fromInt(999); // never changes c_jf on modify
    // Compared with the stored vehicles, the first plate is kept with a new type, 粤B0007 is
    // missing and must be deleted, and 粤B99999 is new. The kept row has to be updated in place:
    // deleting and inserting it again would lose the fuel level and mileage set above.
    m.vehicles = {vehicle(QStringLiteral("粤B12345"), QStringLiteral("SUV")), vehicle(QStringLiteral("粤B99999"))};
    QVERIFY(saveCustomer(ctx, m).ok());
    QSqlQuery v = db::exec(db, QStringLiteral("select C_CarNO,CarType,c_yl,c_lcs from C_CarBasic order by C_CarNO"));
    QVERIFY(v.next());
    QCOMPARE(v.value(0).toString(), QStringLiteral("粤B12345"));
    QCOMPARE(v.value(1).toString(), QStringLiteral("SUV"));
    QCOMPARE(v.value(2).toString(), QStringLiteral("1/2"));
    QCOMPARE(v.value(3).toString(), QStringLiteral("12000"));
    QVERIFY(v.next());
    QCOMPARE(v.value(0).toString(), QStringLiteral("粤B99999"));
    QVERIFY(!v.next());
    QCOMPARE(value(db, QStringLiteral("select CarNO from CustomerBasic")).toString(), QStringLiteral("粤B12345粤B99999"));
    QCOMPARE(value(db, QStringLiteral("select C_Jf from CustomerBasic")).toDouble(), 50.0);
    // The one row is the entry from adding the customer; the 999 points in the form must not have
    // been booked.
    QCOMPARE(count(db, QStringLiteral("select count(*) from jfjl")), 1);

    // Turned into a parts customer it loses its vehicles.
    m.repair = false;
    // The form still lists two vehicles here, so the kind of customer decides, not the list.
    QVERIFY(saveCustomer(ctx, m).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from C_CarBasic")), 0);
    QCOMPARE(value(db, QStringLiteral("select C_ZT from CustomerBasic")).toString(), QStringLiteral("配件销售客户"));
}

void TstCustomerServices::modifyOpeningBalance()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    CustomerInput in = repairCustomer();
    QVERIFY(saveCustomer(ctx, in).ok());
    // A receipt of the same customer also numbered "SK": never taken for the opening row.
    db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt,C_id,C_Name,YS_je,SS_je,sm) values('SK20261201090000',3,'00001','张三汽修',0,0,'')"));

    // The opening moves from −300 to 200 and so changes sides: SS_je of the opening row must fall
    // from 300 to 0 while YS_je rises from 0 to 200. Changing one column alone would leave the row
    // and the balance apart.
    CustomerInput m = modifying(in);
    m.opening = Money::fromInt(200);
    // The extra receipt has zero amounts and so has not moved the balance. The opening amount is
    // therefore still open to change although a second document exists.
    QVERIFY(customerOpeningEditable(db, QStringLiteral("00001")));
    QVERIFY(saveCustomer(ctx, m).ok());
    QCOMPARE(value(db, QStringLiteral("select C_Money from CustomerBasic")).toDouble(), 200.0);
    QCOMPARE(value(db, QStringLiteral("select Customer_Qcje from CustomerBasic")).toDouble(), 200.0);
    QCOMPARE(value(db, QStringLiteral("select YS_je from PJ_CK where id='SK20261214100000'")).toDouble(), 200.0);
    QCOMPARE(value(db, QStringLiteral("select SS_je from PJ_CK where id='SK20261214100000'")).toDouble(), 0.0);
    QCOMPARE(value(db, QStringLiteral("select YS_je+SS_je from PJ_CK where id='SK20261201090000'")).toDouble(), 0.0);
    QCOMPARE(testing::checkInvariants(db), QStringList());

    // Once a posting has moved the balance the opening amount stays.
    {
        // The document row and the change of the balance are written in one transaction, because
        // the invariants checked further down need both. The balance becomes 200 + 80 = 280.
        db::Transaction tx(db);
        db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt,C_id,YS_je) values('XS2026121401-0001',1,'00001',80)"));
        ledger::changeCustomerBalance(ctx, QStringLiteral("00001"), Money::fromInt(80));
        tx.commit();
    }
    QVERIFY(!customerOpeningEditable(db, QStringLiteral("00001")));
    // The save must succeed with the new opening silently left out, not be refused: the balance
    // stays 280 and the recorded opening 200.
    m.opening = Money::fromInt(-1000);
    QVERIFY(saveCustomer(ctx, m).ok());
    QCOMPARE(value(db, QStringLiteral("select C_Money from CustomerBasic")).toDouble(), 280.0);
    QCOMPARE(value(db, QStringLiteral("select Customer_Qcje from CustomerBasic")).toDouble(), 200.0);
    QCOMPARE(testing::checkInvariants(db), QStringList());

    // A customer without an opening row gets one when the opening is saved, also for 0.
    QVERIFY(saveCustomer(ctx, customer(QStringLiteral("00002"), QStringLiteral("赵六"))).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK where C_id='00002'")), 0);
    QVERIFY(saveCustomer(ctx, modifying(customer(QStringLiteral("00002"), QStringLiteral("赵六")))).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK where C_id='00002' and sm='期初建账'")), 1);
}

void TstCustomerServices::renameCascades()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    CustomerInput in = customer(QStringLiteral("00001"), QStringLiteral("旧名"));
    QVERIFY(saveCustomer(ctx, in).ok());
    // Customer-side rows, and supplier-side rows under the same code (codes share one range).
    const char* seeds[] = {
        "insert into Del_pj(id,dw_id,dw_Name) values('XS1','00001','旧名')",
        "insert into Del_pj(id,dw_id,dw_Name) values('SK1','00001','旧名')",
        "insert into Del_pj(id,dw_id,dw_Name) values('RK1','00001','供货商')",
        "insert into Del_StockChange(id,DW_ID,DW_Name,Zt) values('XS1','00001','旧名',4)",
        "insert into Del_StockChange(id,DW_ID,DW_Name,Zt) values('RK1','00001','供货商',2)",
        "insert into KhFk(C_id,C_Name) values('00001','旧名')",
        "insert into PJ_CK(id,C_id,C_Name) values('XS2','00001','旧名')",
        "insert into Quotations(id,C_ID,C_Name) values('GJ1','00001','旧名')",
        "insert into StockChange(id,DW_ID,DW_Name,Zt) values('XT1','00001','旧名',5)",
        "insert into StockChange(id,DW_ID,DW_Name,Zt) values('WX1','00001','旧名',6)",
        "insert into StockChange(id,DW_ID,DW_Name,Zt) values('RK2','00001','供货商',2)",
        "insert into TempSheet(id,Provide_id,Provide_Name,Zt) values('T-1','00001','旧名',4)",
        "insert into TempSheet(id,Provide_id,Provide_Name,Zt) values('T-2','00001','供货商',2)",
    };
    // The supplier rows carry the same code but another name. A cascade that went by the code
    // alone would overwrite them, and their count at the end would fall below 4.
    for (const char* s : seeds)
        db::exec(db, QString::fromUtf8(s));
    // Adds up the rows with a given name over the seven tables that store a copy of it. The
    // placeholder :v0 is used throughout, so one argument serves all the subqueries.
    const QString customerSide = QStringLiteral(
        "select (select count(*) from Del_pj where dw_Name=:v0)+(select count(*) from Del_StockChange where DW_Name=:v0)"
        "+(select count(*) from KhFk where C_Name=:v0)+(select count(*) from PJ_CK where C_Name=:v0)"
        "+(select count(*) from Quotations where C_Name=:v0)+(select count(*) from StockChange where DW_Name=:v0)"
        "+(select count(*) from TempSheet where Provide_Name=:v0)");

    // The same name with spaces around it changes nothing (the first modify writes the opening
    // row of 0 the customer lacked).
    CustomerInput m = modifying(in);
    QVERIFY(saveCustomer(ctx, m).ok());
    m.name = QStringLiteral("  旧名 ");
    // Taken after the first modify, since that one still adds the opening row; from here on a save
    // with the same trimmed name must write nothing different.
    const QStringList before = testing::dumpTables(db);
    QVERIFY(saveCustomer(ctx, m).ok());
    QCOMPARE(testing::dumpTables(db), before);

    m.name = QStringLiteral("新名");
    QVERIFY(saveCustomer(ctx, m).ok());
    // Nine of the seeded rows are on the customer side: three in the two Del tables, two in
    // StockChange and one each in KhFk, PJ_CK, Quotations and TempSheet. The opening row makes it
    // 10.
    QCOMPARE(count(db, customerSide, {QStringLiteral("新名")}), 10); // the opening row among them
    QCOMPARE(count(db, customerSide, {QStringLiteral("旧名")}), 0);
    QCOMPARE(count(db, customerSide, {QStringLiteral("供货商")}), 4);
    // The short name is worked out again from the new name, so 新名 gives XM.
    QCOMPARE(value(db, QStringLiteral("select C_NameShort from CustomerBasic")).toString(), QStringLiteral("XM"));
}

void TstCustomerServices::deleteCustomer()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    QVERIFY(saveCustomer(ctx, repairCustomer()).ok());
    // A second customer with an opening row of its own shows that the deletion keeps to the given
    // code.
    CustomerInput other = customer(QStringLiteral("00002"), QStringLiteral("别人"));
    other.opening = Money::fromInt(10);
    QVERIFY(saveCustomer(ctx, other).ok());

    // One document to insert for customer 00001 and whether its presence must block the deletion.
    struct Case {
        const char* use;
        bool refused;
    };
    const Case cases[] = {
        {"insert into StockChange(id,DW_ID,Zt) values('XS1','00001',4)", true},
        {"insert into PJ_CK(id,C_id,Dj_zt,sm) values('SK20261201090000','00001',3,'')", true},
        {"insert into KhFk(C_id) values('00001')", true},
        {"insert into Quotations(id,C_ID) values('GJ1','00001')", true},
        {"insert into jcxm(C_ID,jcmc) values('00001','洗车')", true},
        {"insert into TempSheet(id,Provide_id,Zt) values('T-1','00001',5)", true},
        {"insert into StockChange(id,DW_ID,Zt) values('RK1','00001',2)", false}, // a supplier's purchase
        {"insert into TempSheet(id,Provide_id,Zt) values('T-2','00001',2)", false},
    };
    for (const Case& c : cases) {
        // Each case works in a transaction that is rolled back at the end. That removes the
        // inserted document and also undoes a successful deletion, so the next case finds customer
        // 00001 again with no leftovers.
        db::Transaction tx(db);
        db::exec(db, QString::fromUtf8(c.use));
        // Taken after the insert, so that a refusal is compared with the state the service
        // actually met.
        const QStringList before = testing::dumpTables(db);
        // The namespace is needed: inside this method the plain name would find the test method of
        // the same name.
        const Outcome out = customers::deleteCustomer(ctx, QStringLiteral("00001"));
        QVERIFY2(out.ok() != c.refused, c.use);
        if (c.refused) {
            QCOMPARE(out.message, QStringLiteral("该客户已经有往来账务，不能删除！"));
            QCOMPARE(testing::dumpTables(db), before);
        }
        tx.rollback();
    }
    // The customer's own opening row, vehicles and points do not count as dealings and do not
    // block the deletion. The opening row and the vehicles go with the customer.
    QVERIFY(customers::deleteCustomer(ctx, QStringLiteral("00001")).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from C_CarBasic")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK where C_id='00001'")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK where C_id='00002'")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from jfjl")), 1); // the points ledger stays
    QCOMPARE(int(customers::deleteCustomer(ctx, QStringLiteral("00001")).problem), int(Problem::NotFound));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TstCustomerServices::searchAndTypeFilter()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    // 所有客户 > A (> A1 > A11) and B.
    db::exec(db, QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName) values"
                                "('00000001','00000002','A'),('00000002','00000003','A1'),"
                                "('00000003','00000005','A11'),('00000001','00000004','B')"));
    // Giving a plate also makes the customer a repair customer with that one vehicle; without one
    // it is saved as a parts customer.
    auto add = [&](const char* code, const char* name, const char* type, bool stopped = false, const char* plate = nullptr) {
        CustomerInput in = customer(QString::fromLatin1(code), QString::fromUtf8(name), plate != nullptr);
        in.typeCode = QString::fromLatin1(type);
        in.stopped = stopped;
        if (plate)
            in.vehicles = {vehicle(QString::fromUtf8(plate))};
        QVERIFY(saveCustomer(ctx, in).ok());
    };
    add("00001", "甲", "00000002", false, "京A10%01");
    add("00002", "乙", "00000003");
    add("00003", "丙", "00000005");
    add("00004", "丁", "00000004");
    add("00005", "戊", "99999999");
    add("00006", "己", "00000003", true);

    // The codes of all customers that are not stopped, including 00005, whose type is not in the
    // tree.
    const QStringList all{QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00003"), QStringLiteral("00004"),
                          QStringLiteral("00005")};
    // A type covers its subtypes at any depth: A brings in A1 and A11. Customer 00006 also belongs
    // to A1 but is stopped, so it appears only in the next query, which asks for stopped customers
    // too.
    QCOMPARE(found(db, customerTypeFilter(QStringLiteral("00000002"), false)),
             (QStringList{QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00003")}));
    QCOMPARE(found(db, customerTypeFilter(QStringLiteral("00000003"), true)),
             (QStringList{QStringLiteral("00002"), QStringLiteral("00003"), QStringLiteral("00006")}));
    QCOMPARE(found(db, customerTypeFilter(QStringLiteral("00000005"), false)), QStringList{QStringLiteral("00003")});
    // The root has to list customers of unknown types as well. Walking down the tree from the root
    // would miss 00005.
    QCOMPARE(found(db, customerTypeFilter(QStringLiteral("00000001"), false)), all);
    // The quote and the condition must be taken as an ordinary type code, which matches no
    // customer. If they became part of the statement, all customers would be listed.
    QCOMPARE(found(db, customerTypeFilter(QStringLiteral("' or 1=1 --"), true)), QStringList());

    // A search text of spaces alone sets no condition.
    QCOMPARE(found(db, customerSearch(QStringLiteral("   "), false)), all);
    // The percent sign must be matched literally, as it stands in the plate 京A10%01. As a
    // wildcard, it would match any searched text that has two zeros. The next search shows that
    // letter case does not matter.
    QCOMPARE(found(db, customerSearch(QStringLiteral("0%0"), false)), QStringList{QStringLiteral("00001")});
    QCOMPARE(found(db, customerSearch(QStringLiteral("a10"), false)), QStringList{QStringLiteral("00001")});
    QCOMPARE(found(db, customerSearch(QStringLiteral("己"), false)), QStringList());
    QCOMPARE(found(db, customerSearch(QStringLiteral("己"), true)), QStringList{QStringLiteral("00006")});
    // The list shows the balance negated: a prepayment is positive.
    CustomerInput prepaid = modifying(customer(QStringLiteral("00004"), QStringLiteral("丁")));
    // customer() fills in the root type, so the real type has to be set again, or this modify
    // would move the customer out of B.
    prepaid.typeCode = QStringLiteral("00000004");
    prepaid.opening = Money::fromInt(-40);
    QVERIFY(saveCustomer(ctx, prepaid).ok());
    const SearchQuery s = customerSearch(QStringLiteral("丁"), false);
    QSqlQuery q = db::exec(db, s.sql, s.args);
    QVERIFY(q.next());
    // The form passed the root's name along with the code of B. The list shows B, so the name
    // shown follows the type code.
    QCOMPARE(q.value(0).toString(), QStringLiteral("B"));
    QCOMPARE(q.value(10).toDouble(), 40.0);
}

void TstCustomerServices::pointsByHand()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    QVERIFY(saveCustomer(ctx, repairCustomer()).ok());
    const QString id = QStringLiteral("00001");
    // Reads the balance from the database at each call, so it shows what the preceding service
    // call left there.
    auto points = [&] { return value(db, QStringLiteral("select C_Jf from CustomerBasic")).toDouble(); };

    QVERIFY(creditPoints(ctx, id, 30, QStringLiteral("活动赠送")).ok());
    QCOMPARE(points(), 80.0);
    QSqlQuery j = db::exec(db, QStringLiteral("select jf_zj,jf_js,dqjf,bz from jfjl order by id desc limit 1"));
    QVERIFY(j.next());
    QCOMPARE(j.value(0).toDouble(), 30.0);
    QCOMPARE(j.value(1).toDouble(), 0.0);
    QCOMPARE(j.value(2).toDouble(), 80.0);
    QCOMPARE(j.value(3).toString(), QStringLiteral("活动赠送"));

    const QStringList before = testing::dumpTables(db);
    // Zero points are accepted but write nothing, not even a ledger row, as the comparison of the
    // tables shows.
    QVERIFY(creditPoints(ctx, id, 0, QStringLiteral("x")).ok());
    QVERIFY(debitPoints(ctx, id, 0, QStringLiteral("x")).ok());
    QCOMPARE(testing::dumpTables(db), before);
    // One more than the balance of 80 is refused. The three refusals here are told apart by their
    // problem, and none of them may change a table.
    QCOMPARE(int(debitPoints(ctx, id, 81, QString()).problem), int(Problem::NotEnoughPoints));
    QCOMPARE(int(creditPoints(ctx, id, -5, QString()).problem), int(Problem::BadAmount));
    QCOMPARE(int(creditPoints(ctx, QStringLiteral("99999"), 5, QString()).problem), int(Problem::NotFound));
    QCOMPARE(testing::dumpTables(db), before);

    // A sales return took points off since the window read the balance: the debit checks the
    // balance as it is now.
    {
        db::Transaction tx(db);
        // A return worth 100 takes 10 points off, so the balance falls from 80 to 70. The result
        // is the number of points without a sign.
        QCOMPARE(ledger::bookPoints(ctx, id, QStringLiteral("XT1"), true, 100), std::int64_t(10));
        tx.commit();
    }
    // 80 would have fitted the balance before the return but exceeds the 70 left now.
    const Outcome refused = debitPoints(ctx, id, 80, QString());
    QCOMPARE(refused.message, QStringLiteral("客户积分小于要减少的积分，请重新输入！"));
    QCOMPARE(points(), 70.0);
    // The limit is inclusive: the whole balance may be taken, down to 0.
    QVERIFY(debitPoints(ctx, id, 70, QStringLiteral("兑换")).ok());
    QCOMPARE(points(), 0.0);
    QCOMPARE(value(db, QStringLiteral("select jf_js from jfjl order by id desc limit 1")).toDouble(), 70.0);
    QCOMPARE(value(db, QStringLiteral("select dqjf from jfjl order by id desc limit 1")).toDouble(), 0.0);
}

void TstCustomerServices::countCards()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    QVERIFY(saveCustomer(ctx, repairCustomer()).ok());
    QVERIFY(saveCustomer(ctx, customer(QStringLiteral("00002"), QStringLiteral("别人"))).ok());

    // The names are handed over as one text with one name per line. The second save replaces the
    // first, so a single row remains and 打蜡 is gone.
    saveCardNames(db, QStringLiteral("洗车\r\n打蜡\r\n"));
    saveCardNames(db, QStringLiteral("洗车\n保养"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from jcmc")), 1);
    QCOMPARE(cardNames(db), (QStringList{QStringLiteral("洗车"), QStringLiteral("保养")}));

    // The same object is used for the refused and both successful top-ups. Fields that are not set
    // again carry over, so the second card also costs 100 and has the same remark.
    TopUp t;
    t.customerId = QStringLiteral("00001");
    t.customerName = QStringLiteral("张三汽修");
    t.cardName = QStringLiteral("  ");
    QCOMPARE(topUpCard(ctx, t).message, QStringLiteral("请输入计次名称！"));
    t.cardName = QStringLiteral(" 洗车 ");
    t.count = 2;
    t.amount = Money::fromInt(100);
    // The text goes into the note of the receipt, 计次交费:100.00元, while the numeric columns are
    // filled from the amount.
    t.amountText = QStringLiteral("100.00");
    t.remark = QStringLiteral("年卡");
    QVERIFY(topUpCard(ctx, t).ok());
    t.cardName = QStringLiteral("保养");
    t.count = 5;
    QVERIFY(topUpCard(ctx, t).ok()); // the same second: the next free stamp

    QSqlQuery x = db::exec(db, QStringLiteral("select rq,C_ID,jcmc,cs,je,sycs,bz,u_name from jcxm order by id"));
    QVERIFY(x.next());
    QCOMPARE(x.value(0).toString(), QStringLiteral("2026-12-14 10:00:00"));
    QCOMPARE(x.value(2).toString(), QStringLiteral("洗车"));
    QCOMPARE(x.value(3).toInt(), 2);
    QCOMPARE(x.value(4).toDouble(), 100.0);
    QCOMPARE(x.value(5).toInt(), 2);
    QCOMPARE(x.value(6).toString(), QStringLiteral("计次交费;年卡"));
    // The row numbers come from the database, so they are looked up by card name instead of being
    // assumed.
    const qint64 wash = value(db, QStringLiteral("select id from jcxm where jcmc='洗车'")).toLongLong();
    const qint64 service = value(db, QStringLiteral("select id from jcxm where jcmc='保养'")).toLongLong();
    // The filter on Dj_zt leaves out the customer's opening row, which has 3. These receipts are
    // numbered by the bare time stamp without a prefix.
    QSqlQuery h = db::exec(db, QStringLiteral("select id,Date_Time,YS_je,SS_je,SS,Dj_zt,Settlement,sm,bz from PJ_CK"
                                              " where Dj_zt=1 order by id"));
    QVERIFY(h.next());
    QCOMPARE(h.value(0).toString(), QStringLiteral("20261214100000"));
    QCOMPARE(h.value(1).toString(), QStringLiteral("2026-12-14 10:00:00"));
    QCOMPARE(h.value(2).toDouble(), 100.0);
    QCOMPARE(h.value(3).toDouble(), 100.0);
    QCOMPARE(h.value(4).toDouble(), 100.0);
    QCOMPARE(h.value(6).toString(), QStringLiteral("现金"));
    QCOMPARE(h.value(7).toString(), QStringLiteral("计次交费:100.00元"));
    QVERIFY(h.next());
    // The clock stands still, so the second receipt would get the number of the first; it moves on
    // by one second to 20261214100001.
    QCOMPARE(h.value(0).toString(), QStringLiteral("20261214100001"));
    // A top-up is paid at once: 100 owed and 100 received cancel out, and the balance stays at the
    // opening −300.
    QCOMPARE(value(db, QStringLiteral("select C_Money from CustomerBasic where C_ID='00001'")).toDouble(), -300.0);

    // Using 3 of 2 left refuses the whole booking, also the valid use before it.
    const QStringList before = testing::dumpTables(db);
    // The valid use is listed first on purpose. Checking and writing card by card would already
    // have booked it when the second card fails, and the table comparison below would show it.
    const Outcome over = useCards(ctx, QStringLiteral("00001"), {{service, 1}, {wash, 3}}, QString());
    QCOMPARE(int(over.problem), int(Problem::CountExceeded));
    QCOMPARE(over.message, QStringLiteral("[洗车]的剩余次数大于消费次数！"));
    const Outcome negative = useCards(ctx, QStringLiteral("00001"), {{wash, -1}}, QString());
    QCOMPARE(int(negative.problem), int(Problem::BadAmount));
    QCOMPARE(negative.message, QStringLiteral("[洗车]的消费次数不能小于0！"));
    // A card that belongs to another customer is reported as having too few uses left, not as a
    // problem of its own.
    QCOMPARE(int(useCards(ctx, QStringLiteral("00002"), {{wash, 1}}, QString()).problem), int(Problem::CountExceeded));
    QCOMPARE(testing::dumpTables(db), before);

    // Using exactly the 2 that are left is allowed and brings the card to 0; after that a single
    // further use is refused.
    QVERIFY(useCards(ctx, QStringLiteral("00001"), {{wash, 2}, {service, 0}}, QStringLiteral("周末")).ok());
    QCOMPARE(value(db, QStringLiteral("select sycs from jcxm where id=:v0"), {wash}).toInt(), 0);
    QCOMPARE(value(db, QStringLiteral("select sycs from jcxm where id=:v0"), {service}).toInt(), 5);
    QSqlQuery f = db::exec(db, QStringLiteral("select C_ID,jcmc,xfcs,sycs,bz,u_name from jcxf"));
    QVERIFY(f.next());
    QCOMPARE(f.value(1).toString(), QStringLiteral("洗车"));
    QCOMPARE(f.value(2).toInt(), 2);
    QCOMPARE(f.value(3).toInt(), 0);
    QCOMPARE(f.value(4).toString(), QStringLiteral("周末"));
    // A card used 0 times is booked too, with its count left unchanged.
    QVERIFY(f.next());
    QCOMPARE(f.value(1).toString(), QStringLiteral("保养"));
    QCOMPARE(f.value(2).toInt(), 0);
    QCOMPARE(f.value(3).toInt(), 5);
    QVERIFY(!f.next());
    QCOMPARE(int(useCards(ctx, QStringLiteral("00001"), {{wash, 1}}, QString()).problem), int(Problem::CountExceeded));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// A database failure at the last statement of each writer rolls everything back.
void TstCustomerServices::injectedFailuresLeaveNoTrace()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    // A customer is needed beforehand, because the top-up, the points entry and the rename below
    // all work on 00009.
    QVERIFY(saveCustomer(ctx, customer(QStringLiteral("00009"), QStringLiteral("先有"))).ok());
    const QStringList before = testing::dumpTables(db);

    // One trigger serves two writers: the opening row of a new customer and the receipt of a
    // top-up both insert into PJ_CK. A database failure arrives as an exception, unlike a refusal,
    // which comes back in the Outcome.
    injectFailure(db, QStringLiteral("PJ_CK"), QStringLiteral("insert"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, saveCustomer(ctx, repairCustomer()));
    QCOMPARE(testing::dumpTables(db), before);
    TopUp t;
    t.customerId = QStringLiteral("00009");
    t.cardName = QStringLiteral("洗车");
    t.count = 3;
    QVERIFY_THROWS_EXCEPTION(db::DbError, topUpCard(ctx, t));
    QCOMPARE(testing::dumpTables(db), before);
    db::exec(db, QStringLiteral("drop trigger temp.fail_PJ_CK"));

    injectFailure(db, QStringLiteral("jfjl"), QStringLiteral("insert"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, creditPoints(ctx, QStringLiteral("00009"), 5, QString()));
    QCOMPARE(testing::dumpTables(db), before);
    db::exec(db, QStringLiteral("drop trigger temp.fail_jfjl"));

    // With the triggers gone the same top-up succeeds, and its card becomes part of the new
    // snapshot that the failed use is compared with.
    QVERIFY(topUpCard(ctx, t).ok());
    const QStringList withCard = testing::dumpTables(db);
    injectFailure(db, QStringLiteral("jcxf"), QStringLiteral("insert"));
    const qint64 card = value(db, QStringLiteral("select id from jcxm")).toLongLong();
    QVERIFY_THROWS_EXCEPTION(db::DbError, useCards(ctx, QStringLiteral("00009"), {{card, 1}}, QString()));
    QCOMPARE(testing::dumpTables(db), withCard);
    db::exec(db, QStringLiteral("drop trigger temp.fail_jcxf"));

    injectFailure(db, QStringLiteral("TempSheet"), QStringLiteral("update"));
    // The trigger fires on updates only, so this insert passes. The draft is needed, because a row
    // trigger does not fire when the rename finds no row to update.
    db::exec(db, QStringLiteral("insert into TempSheet(id,Provide_id,Zt) values('T-1','00009',4)"));
    const QStringList withDraft = testing::dumpTables(db);
    CustomerInput rename = modifying(customer(QStringLiteral("00009"), QStringLiteral("先有")));
    rename.name = QStringLiteral("后改");
    QVERIFY_THROWS_EXCEPTION(db::DbError, saveCustomer(ctx, rename));
    QCOMPARE(testing::dumpTables(db), withDraft);
}

// A save killed between its two vehicle rows leaves the set as it was.
void TstCustomerServices::killedSaveLeavesNoTrace()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    // The child process opens the account set by its file path. The lambda must use the connection
    // passed to it, not the one of this process, and so captures nothing.
    const QString path = db.databaseName();
    const QStringList before = testing::dumpTables(db);
    auto save = [](const QSqlDatabase& child) {
        // A refusal would otherwise end the child normally with nothing saved; throwing makes it
        // count as a failure.
        const Outcome out = saveCustomer(contextFor(child), repairCustomer());
        if (!out.ok())
            throw db::DbError(out.message);
    };
    // The kill comes at the second insert into C_CarBasic, when the customer's first vehicle has
    // been written but the save is not yet committed.
    QCOMPARE(testing::postInChild(path, {QStringLiteral("C_CarBasic"), QStringLiteral("INSERT"), 2}, save),
             testing::ChildEnd::Killed);
    QCOMPARE(testing::dumpTables(db), before);
    // The save makes only two such inserts, so a ninth is never reached and the child finishes.
    // This shows that the same save works when it is left alone, and that the kill was what
    // stopped the first run.
    QCOMPARE(testing::postInChild(path, {QStringLiteral("C_CarBasic"), QStringLiteral("INSERT"), 9}, save),
             testing::ChildEnd::Finished);
    QCOMPARE(count(db, QStringLiteral("select count(*) from C_CarBasic")), 2);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// The generated moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(TstCustomerServices)
#include "tst_customer_services.moc"
