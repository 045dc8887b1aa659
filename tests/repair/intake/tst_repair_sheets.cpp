// The saving of estimates, work dispatch sheets and parts-issue sheets on a real account set:
// numbers shared by all operators and never colliding, the rows written, the refusals, the
// issue's stock test against other open sheets, injected failures and a killed save leaving
// nothing behind, and the literal "ends with" plate lookups.
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "repair/intake/JobLines.h"
#include "repair/intake/LineTyping.h"
#include "repair/intake/RepairSheetData.h"
#include "repair/intake/RepairSheets.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace repairintake;
using money::Fixed4;

namespace {

const QDate kDay(2026, 12, 15);
const QDateTime kNow(kDay, QTime(9, 30, 5));

Fixed4 num(const char* text) { return Fixed4::fromString(QString::fromUtf8(text)); }
// Without the entry limit: what no box lets through, as a caller could hand it over.
Fixed4 big(const char* text) { return money::readNumber(QString::fromUtf8(text), money::Rounding::HalfAwayFromZero, 0).value; }

int count(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {}) { return db::scalar(db, sql, args).toInt(); }

ledger::Context ctxFor(const QSqlDatabase& db, const QString& code = QStringLiteral("01"), bool fkc = false, bool ckts = false)
{
    ledger::Context ctx = testing::fixedContext(db, kNow, QStringLiteral("op") + code);
    ctx.operatorCode = code;
    ctx.params.fkc = fkc;
    ctx.params.ckts = ckts;
    return ctx;
}

// Runs statements separated by ';' (none of them holds one).
void run(const QSqlDatabase& db, const QString& sql)
{
    for (const QString& statement : sql.split(u';', Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty())
            db::exec(db, statement);
}

void seed(const QSqlDatabase& db)
{
    run(db, QStringLiteral(
                           "insert into CustomerBasic(C_ID,C_Name,C_ZT) values('K1','张三','维修客户');"
                           "insert into C_CarBasic(C_CarNO,C_ID,CarType,c_yl,c_lcs) values('AB1234','K1','轿车','old','5');"
                           "insert into PartBasic(P_ID,P_Name,P_Unit) values('P1','刹车片','套'),('P2','机油','瓶');"
                           "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总仓','P1',3,12.5);"));
}

EstimateDoc estimate(int parts = 3, int labour = 2)
{
    EstimateDoc d;
    d.date = kDay;
    d.customerId = QStringLiteral("K1");
    d.customerName = QStringLiteral("张三");
    d.plate = QStringLiteral("  AB1234 ");
    d.handler = QStringLiteral("李四");
    d.category = QStringLiteral("保养");
    d.fuel = QStringLiteral("半箱");
    d.mileage = 12000;
    d.other = num("5");
    for (int i = 0; i < parts; ++i)
        d.parts.append({QStringLiteral("P1"), QStringLiteral("刹车片"), QStringLiteral("套"), num("10"), num("1"), num("1"), num("10"), {}});
    for (int i = 0; i < labour; ++i)
        d.labour.append({QStringLiteral("R1"), QStringLiteral("换刹车片"), num("40"), num("1"), num("1.5"), num("60"), {}});
    return d;
}

DispatchDoc dispatch(const QString& plate = QStringLiteral("AB1234"))
{
    DispatchDoc d;
    d.date = kDay;
    d.customerId = QStringLiteral("K1");
    d.plate = plate;
    d.handler = QStringLiteral("李四");
    d.fuel = QStringLiteral("满");
    d.mileage = 12345;
    d.completion = QDateTime(kDay, QTime(17, 0));
    d.lines.append({QStringLiteral("R1"), QStringLiteral("换刹车片"), num("40"), num("1.5"), num("0.9"), QStringLiteral("王五"), {}});
    return d;
}

IssueDoc issue(QList<std::pair<const char*, const char*>> lines) // part, quantity
{
    IssueDoc d;
    d.date = kDay;
    d.customerId = QStringLiteral("K1");
    d.warehouse = QStringLiteral("总仓");
    d.handler = QStringLiteral("李四");
    d.plate = QStringLiteral("AB1234");
    for (const auto& [part, qty] : lines)
        d.lines.append({QString::fromUtf8(part), QStringLiteral("名"), num("20"), num(qty), num("1"), {}});
    return d;
}

QStringList stockRows(const QSqlDatabase& db)
{
    QStringList rows;
    for (const QString& line : testing::dumpTables(db))
        if (line.startsWith(QStringLiteral("Stock")))
            rows << line;
    return rows;
}

QString injectFailure(const QSqlDatabase& db, const QString& table, const QString& event, int nth)
{
    // Raises at the nth statement of that kind: the counter table lives in temp.
    db::exec(db, QStringLiteral("create temp table if not exists hits(n integer)"));
    db::exec(db, QStringLiteral("create temp trigger fail after %2 on main.%1 begin insert into hits values(1);"
                                "select raise(abort,'injected') where (select count(*) from hits)>=%3; end")
                     .arg(table, event)
                     .arg(nth));
    return QStringLiteral("injected");
}

void dropFailure(const QSqlDatabase& db) { run(db, QStringLiteral("drop trigger temp.fail; delete from temp.hits")); }

} // namespace

class TestRepairSheets : public QObject {
    Q_OBJECT
private slots:
    void numbersSharedByOperators();
    void numbersNeverCollide_data();
    void numbersNeverCollide();
    void estimateRows();
    void estimateRefusals_data();
    void estimateRefusals();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void sheetRefusals_data();
    void sheetRefusals();
    void dispatchReplacesOpenRows();
    void dispatchRegistersVehicleOnce();
    void issueStockTest_data();
    void issueStockTest();
    void issueRepostAndEstimateState();
    void issueKilledMidSave();
    void plateLookups();
    void typedCells_data();
    void typedCells();
};

void TestRepairSheets::numbersSharedByOperators()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    QCOMPARE(saveEstimate(ctxFor(db, "01"), estimate(1, 0)).number, QStringLiteral("GJ2026121501-0001"));
    QCOMPARE(proposeSheetNumber(ctxFor(db, "02"), kEstimatePrefix, kDay), QStringLiteral("GJ2026121502-0002"));
    QCOMPARE(saveEstimate(ctxFor(db, "02"), estimate(1, 0)).number, QStringLiteral("GJ2026121502-0002"));
    saveEstimate(ctxFor(db, "01"), estimate(1, 0));
    QCOMPARE(proposeSheetNumber(ctxFor(db, "01"), kEstimatePrefix, kDay), QStringLiteral("GJ2026121501-0004"));
    QCOMPARE(proposeSheetNumber(ctxFor(db, "01"), kEstimatePrefix, kDay.addDays(1)), QStringLiteral("GJ2026121601-0001"));
    // Each prefix has its own day sequence.
    QCOMPARE(saveDispatch(ctxFor(db, "02"), dispatch()).number, QStringLiteral("PG2026121502-0001"));
    QCOMPARE(saveIssue(ctxFor(db, "01", true), issue({{"P1", "1"}})).number, QStringLiteral("LL2026121501-0001"));
    QCOMPARE(saveIssue(ctxFor(db, "02", true), issue({{"P1", "1"}})).number, QStringLiteral("LL2026121502-0002"));
}

void TestRepairSheets::numbersNeverCollide_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("expected");
    // A row of another operator that counts for the sequence, then a number already named elsewhere.
    QTest::newRow("dispatch named by a reversal row") << "insert into wx_fjz(id,pgd_id) values('X','PG2026121501-0001')"
                                                      << "PG" << "PG2026121501-0002";
    QTest::newRow("issue named by a repair header") << "insert into PJ_CK(id) values('LL2026121501-0001')" << "LL"
                                                    << "LL2026121501-0002";
    QTest::newRow("estimate after another operator's 0007")
        << "insert into Quotations(id) values('GJ2026121509-0007'),('GJ2026121501-0008')" << "GJ" << "GJ2026121501-0009";
    QTest::newRow("issue of another kind does not count") << "insert into Lld(id,Zt) values('LL2026121501-0005',3)" << "LL"
                                                          << "LL2026121501-0001";
}

void TestRepairSheets::numbersNeverCollide()
{
    QFETCH(QString, sql);
    QFETCH(QString, prefix);
    QFETCH(QString, expected);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    db::exec(db, sql);
    const ledger::Context ctx = ctxFor(db, "01", true);
    QString number;
    if (prefix == kEstimatePrefix)
        number = saveEstimate(ctx, estimate(1, 0)).number;
    else if (prefix == kDispatchPrefix)
        number = saveDispatch(ctx, dispatch()).number;
    else
        number = saveIssue(ctx, issue({{"P1", "1"}})).number;
    QCOMPARE(number, expected);
}

void TestRepairSheets::estimateRows()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const SheetSaved saved = saveEstimate(ctxFor(db), estimate(3, 2));
    QCOMPARE(saved.rows, 5);
    QCOMPARE(saved.timeStamp, QStringLiteral("2026-12-15 09:30:05"));
    const QVariantList id{saved.number};
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where id=:v0"), id), 5);
    // One header on every row: the plate trimmed, totals parts 30, labour 120, state 0.
    QCOMPARE(count(db, QStringLiteral("select count(distinct Date_Time||C_ID||C_Name||CarNO||pj_je||'/'||wx_je||'/'||Other_je||XS_ZT||wxlb) "
                                      "from Quotations where id=:v0"),
                   id),
             1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where id=:v0 and CarNO='AB1234' and pj_je=30 and wx_je=120 "
                                      "and Other_je=5 and XS_ZT=0"),
                   id),
             5);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where id=:v0 and wx_zt=0 and P_Unit='套'"), id), 3);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where id=:v0 and wx_zt=1 and P_Unit='' and P_Name='换刹车片' "
                                      "and zje=60 and dzl=1 and sl=1.5"),
                   id),
             2);
    // Parts come first, in list order.
    QCOMPARE(count(db, QStringLiteral("select max(Auto_ID) from Quotations where wx_zt=0")) + 1,
             count(db, QStringLiteral("select min(Auto_ID) from Quotations where wx_zt=1")));
    QCOMPARE(db::scalar(db, QStringLiteral("select c_yl||'|'||c_lcs from C_CarBasic where C_CarNO='AB1234'")).toString(),
             QStringLiteral("半箱|12000"));
    // Labour lines only: parts total 0.
    const QString second = saveEstimate(ctxFor(db), estimate(0, 1)).number;
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where id=:v0 and pj_je=0"), {second}), 1);
}

void TestRepairSheets::estimateRefusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("question");
    QTest::newRow("no lines") << "lines" << "请选择待换配件或维修项目！" << "";
    QTest::newRow("no name") << "no name" << "请选择客户！" << "";
    // A customer typed by hand, not on record, is saved as typed.
    QTest::newRow("name typed, no id") << "no id" << "" << "";
    QTest::newRow("id naming no customer") << "unknown id" << "" << "";
    // The code saved belongs to the name shown.
    QTest::newRow("a name the id's customer does not bear") << "other name" << "客户名称与客户编号不符，请重新选择客户！" << "";
    QTest::newRow("name typed, plate unregistered") << "no id, new plate" << "" << "该客户的车辆信息不存在，是否要保存？";
    QTest::newRow("no handler") << "handler" << "请选择经办人！" << "";
    QTest::newRow("no category") << "category" << "请选择维修类别！" << "";
    QTest::newRow("blank plate") << "plate" << "请选择车牌号码！" << "";
    QTest::newRow("unregistered plate") << "new plate" << "" << "该客户的车辆信息不存在，是否要保存？";
    QTest::newRow("registered plate") << "" << "" << "";
}

void TestRepairSheets::estimateRefusals()
{
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    QFETCH(QString, question);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    EstimateDoc d = estimate();
    if (change == "lines") {
        d.parts.clear();
        d.labour.clear();
    } else if (change == "no name")
        d.customerName = QStringLiteral("  ");
    else if (change == "no id")
        d.customerId.clear();
    else if (change == "no id, new plate") {
        d.customerId.clear();
        d.plate = QStringLiteral("XY999");
    } else if (change == "unknown id")
        d.customerId = QStringLiteral("K9");
    else if (change == "other name")
        d.customerName = QStringLiteral("路人甲");
    else if (change == "handler")
        d.handler.clear();
    else if (change == "category")
        d.category = QStringLiteral(" ");
    else if (change == "plate")
        d.plate = QStringLiteral("  ");
    else if (change == "new plate")
        d.plate = QStringLiteral("XY999");
    const SheetCheck c = checkEstimate(db, d);
    QCOMPARE(c.refusal, refusal);
    QCOMPARE(c.question, question);
    const QStringList before = testing::dumpTables(db);
    if (refusal.isEmpty()) {
        // Answered No: saved without a vehicle record, no vehicle changed.
        QCOMPARE(saveEstimate(ctxFor(db), d).rows, 5);
        QCOMPARE(count(db, QStringLiteral("select count(*) from C_CarBasic")), 1);
        QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where C_ID=:v0 and C_Name=:v1 and CarNO=:v2"),
                       {d.customerId, d.customerName, d.plate.trimmed()}),
                 5);
    } else {
        QVERIFY_THROWS_EXCEPTION(db::DbError, saveEstimate(ctxFor(db), d));
        QCOMPARE(testing::dumpTables(db), before);
    }
}

void TestRepairSheets::failureLeavesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("nth");
    QTest::newRow("estimate: second line") << "estimate" << "Quotations" << "insert" << 2;
    QTest::newRow("estimate: vehicle") << "estimate" << "C_CarBasic" << "update" << 1;
    QTest::newRow("dispatch: second line") << "dispatch" << "Pgd" << "insert" << 2;
    QTest::newRow("dispatch: estimate state") << "dispatch" << "Quotations" << "update" << 1;
    QTest::newRow("dispatch: vehicle") << "dispatch" << "C_CarBasic" << "insert" << 1;
    QTest::newRow("issue: second line") << "issue" << "Lld" << "insert" << 2;
    QTest::newRow("issue: estimate state") << "issue" << "Quotations" << "update" << 1;
    QTest::newRow("issue: reopened rows") << "issue" << "Lld" << "delete" << 1;
}

void TestRepairSheets::failureLeavesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(int, nth);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = ctxFor(db, "01", true);
    // The world each save changes: an open dispatch and issue of the plate, an estimate to link.
    const QString est = saveEstimate(ctx, estimate(1, 1)).number;
    saveDispatch(ctx, dispatch());
    const QString open = saveIssue(ctx, issue({{"P1", "1"}})).number;
    std::function<void()> save;
    if (kind == "estimate") {
        save = [&] { saveEstimate(ctx, estimate(3, 2)); };
    } else if (kind == "dispatch") {
        DispatchDoc d = dispatch(QStringLiteral(" NEW1 "));
        d.lines.append(d.lines.first());
        d.estimateId = est;
        save = [&, d] {
            saveDispatch(ctx, d);
        };
    } else {
        IssueDoc d = issue({{"P1", "1"}, {"P2", "1"}});
        d.issueId = open;
        d.estimateId = est;
        save = [&, d] { saveIssue(ctx, d); };
    }
    const QStringList before = testing::dumpTables(db);
    injectFailure(db, table, event, nth);
    QVERIFY_THROWS_EXCEPTION(db::DbError, save());
    QVERIFY(!db::inTransaction(db));
    dropFailure(db);
    QCOMPARE(testing::dumpTables(db), before);
    save(); // the same document saves once the fault is gone
    QVERIFY(testing::dumpTables(db) != before);
}

// What the settlement would refuse, and figures or dates no box lets through: the check refuses
// (a date: the save, as it draws the number) and the save writes nothing.
void TestRepairSheets::sheetRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("checked"); // the check's refusal
    QTest::addColumn<QString>("saved");   // what the save refuses
    const auto row = [](const char* name, const char* kind, const char* change, const char* checked, const char* saved = nullptr) {
        QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(change) << QString::fromUtf8(checked)
                            << QString::fromUtf8(saved ? saved : checked);
    };
    const char* hours = "维修项目“R1”的工时必须大于零，请调整后再保存！";
    const char* qty = "配件“P1”的数量必须大于零，请调整后再保存！";
    const char* date = "单据日期超出范围，请调整后再保存！";
    row("dispatch: hours -2", "dispatch", "sl-2", hours);
    row("dispatch: hours 0", "dispatch", "sl0", hours);
    row("dispatch: fee -10", "dispatch", "dj-10", "维修项目“R1”的收费不能为负数，请调整后再保存！");
    row("dispatch: fee × hours beyond Fixed4", "dispatch", "product", "维修项目“R1”的金额超出范围，请调整后再保存！");
    row("dispatch: total beyond the books", "dispatch", "total", "工时费合计超出范围，请调整后再保存！");
    row("dispatch: year 10000", "dispatch", "year10000", "", date);
    row("issue: quantity -2", "issue", "sl-2", qty);
    row("issue: quantity 0", "issue", "sl0", qty);
    row("issue: price -10", "issue", "dj-10", "配件“P1”的单价不能为负数，请调整后再保存！");
    row("issue: 9,999,999,999 at 100", "issue", "product", "配件“P1”的金额超出范围，请调整后再保存！");
    row("issue: year 1", "issue", "year1", "", date);
    row("estimate: an other fee of 9e14", "estimate", "other", "其它费用超出范围，请调整后再保存！");
    row("estimate: a labour amount beyond the books", "estimate", "product", "维修项目“R1”的金额超出范围，请调整后再保存！");
    row("estimate: year -5", "estimate", "year-5", "", date);
}

void TestRepairSheets::sheetRefusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, change);
    QFETCH(QString, checked);
    QFETCH(QString, saved);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = ctxFor(db);
    const QDate date = change == "year10000" ? QDate(10000, 1, 1) : change == "year1" ? QDate(1, 1, 1)
                       : change == "year-5"  ? QDate(-5, 1, 1)
                                             : kDay;
    // The first line's price (fee) and quantity (hours), the document's check and save.
    Fixed4 *dj = nullptr, *sl = nullptr;
    DispatchDoc d = dispatch();
    IssueDoc i = issue({{"P1", "1"}});
    EstimateDoc e = estimate(1, 1);
    d.date = i.date = e.date = date;
    std::function<SheetCheck()> check;
    std::function<void()> save;
    if (kind == "dispatch") {
        dj = &d.lines[0].dj, sl = &d.lines[0].sl;
        check = [&] { return checkDispatch(db, d); };
        save = [&] { saveDispatch(ctx, d); };
    } else if (kind == "issue") {
        dj = &i.lines[0].dj, sl = &i.lines[0].sl;
        check = [&] { return checkIssue(ctx, i); };
        save = [&] { saveIssue(ctx, i); };
    } else {
        dj = &e.labour[0].dj, sl = &e.labour[0].sl;
        check = [&] { return checkEstimate(db, e); };
        save = [&] { saveEstimate(ctx, e); };
    }
    if (change == "sl-2")
        *sl = num("-2");
    else if (change == "sl0")
        *sl = Fixed4();
    else if (change == "dj-10")
        *dj = num("-10");
    else if (change == "product" && kind == "estimate")
        e.labour[0].ze = big("100000000000");
    else if (change == "product")
        *dj = num(kind == "issue" ? "100" : "9999999999"), *sl = num("9999999999");
    else if (change == "total") {
        // Two lines of 60,000,000,000 each: each fits, their sum does not.
        d.lines[0].dj = big("60000000000"), d.lines[0].sl = num("1"), d.lines[0].dzl = num("1");
        d.lines.append(d.lines[0]);
    } else if (change == "other")
        e.other = big("900000000000000");
    const SheetCheck c = check();
    QCOMPARE(c.refusal, checked);
    QCOMPARE(c.field == SheetField::Lines, !checked.isEmpty() && kind != "estimate");
    const QStringList before = testing::dumpTables(db);
    try {
        save();
        QFAIL("saved");
    } catch (const db::DbError& error) {
        QCOMPARE(error.text(), saved);
    }
    QCOMPARE(testing::dumpTables(db), before);
}

void TestRepairSheets::dispatchReplacesOpenRows()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = ctxFor(db);
    run(db, QStringLiteral("insert into Pgd(id,CarNO,WX_ZT) values('PG-settled','AB1234',1),('PG-other','CD5678',0);"));
    const QString est = saveEstimate(ctx, estimate(1, 1)).number;
    db::exec(db, QStringLiteral("update Quotations set XS_ZT=2 where id=:v0"), {est});

    const SheetSaved first = saveDispatch(ctx, dispatch());
    DispatchDoc again = dispatch(QStringLiteral(" AB1234 "));
    again.lines.append({QStringLiteral("R2"), QStringLiteral("补胎"), num("30"), num("1"), num("1"), QStringLiteral("赵六"), {}});
    again.estimateId = est;
    const SheetSaved second = saveDispatch(ctx, again);
    QCOMPARE(second.number, QStringLiteral("PG2026121501-0002"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Pgd where id=:v0"), {first.number}), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Pgd where id in ('PG-settled','PG-other')")), 2);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Pgd where id=:v0 and CarNO='AB1234' and WX_ZT=0 and C_Name='张三' "
                                      "and WX_je=84 and Replace_ZT=1 and P_Unit='' and WG_Date_Time='2026-12-15 17:00:00'"),
                   {second.number}),
             2);
    // 1.5 h × 40.00 × 0.9.
    QCOMPARE(Fixed4::fromVariant(db::scalar(db, QStringLiteral("select zje from Pgd where id=:v0 and P_ID='R1'"), {second.number}))
                 .toString(2),
             QStringLiteral("54.00"));
    QCOMPARE(db::scalar(db, QStringLiteral("select group_concat(distinct XS_ZT||'|'||yl||'|'||lcs||'|'||End_Date_Time) from Quotations "
                                           "where id=:v0"),
                        {est})
                 .toString(),
             QStringLiteral("1|满|12345|2026-12-15 17:00:00"));
    // A settled estimate keeps its state.
    db::exec(db, QStringLiteral("update Quotations set XS_ZT=3 where id=:v0"), {est});
    saveDispatch(ctx, again);
    QCOMPARE(count(db, QStringLiteral("select min(XS_ZT) from Quotations where id=:v0"), {est}), 3);
}

void TestRepairSheets::dispatchRegistersVehicleOnce()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    DispatchDoc d = dispatch(QStringLiteral("  NEW1 "));
    d.model = QStringLiteral("货车");
    d.tel = QStringLiteral("139");
    QCOMPARE(checkDispatch(db, d).refusal, QString());
    saveDispatch(ctxFor(db), d);
    saveDispatch(ctxFor(db), d);
    QCOMPARE(db::scalar(db, QStringLiteral("select group_concat(C_CarNO||'|'||C_ID||'|'||CarType||'|'||Mileage||'|'||Drivers_Tel) "
                                           "from C_CarBasic where C_CarNO like '%NEW1%'"))
                 .toString(),
             QStringLiteral("NEW1|K1|货车|12345|139"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Pgd where CarNO='NEW1' and WX_ZT=0")), 1);
    DispatchDoc bad = d;
    bad.customerId.clear();
    QCOMPARE(checkDispatch(db, bad).refusal, QStringLiteral("请选择客户！"));
    bad = d;
    bad.lines.clear();
    QCOMPARE(checkDispatch(db, bad).refusal, QStringLiteral("请选择维修项目！"));
}

void TestRepairSheets::issueStockTest_data()
{
    QTest::addColumn<bool>("fkc");
    QTest::addColumn<bool>("ckts");
    QTest::addColumn<QStringList>("lines"); // part:qty
    QTest::addColumn<QString>("otherOpen"); // qty of P1 another open sheet holds; "" none
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("asked");
    // P1 has 3 in the warehouse, P2 no stock row.
    QTest::newRow("Fkc off, 3 against 3 posts") << false << false << QStringList{"P1:3"} << "" << false << false;
    QTest::newRow("Fkc off, 3.5 against 3 refused") << false << false << QStringList{"P1:3.5"} << "" << true << false;
    QTest::newRow("Fkc off, two lines of 2 against 3") << false << false << QStringList{"P1:2", "P1:2"} << "" << true << false;
    QTest::newRow("Fkc off, 2 against 3 less 2 held") << false << false << QStringList{"P1:2"} << "2" << true << false;
    QTest::newRow("Fkc off, 1 against 3 less 2 held") << false << false << QStringList{"P1:1"} << "2" << false << false;
    QTest::newRow("Fkc off, no stock row") << false << false << QStringList{"P2:1"} << "" << true << false;
    QTest::newRow("Fkc on, 8 against 3, no question") << true << true << QStringList{"P1:8"} << "" << false << false;
    QTest::newRow("Fkc on, CK_TS on, nothing left asks") << true << true << QStringList{"P1:1"} << "3" << false << true;
    QTest::newRow("Fkc on, CK_TS on, no stock row asks") << true << true << QStringList{"P2:1"} << "" << false << true;
    // A part's lines are summed against the shelf, not each against what the lines before it left.
    QTest::newRow("Fkc on, CK_TS on, two lines of 3 and 1 against 3 ask nothing") << true << true << QStringList{"P1:3", "P1:1"} << ""
                                                                                  << false << false;
    QTest::newRow("Fkc on, CK_TS off, never asks") << true << false << QStringList{"P2:1"} << "" << false << false;
}

void TestRepairSheets::issueStockTest()
{
    QFETCH(bool, fkc);
    QFETCH(bool, ckts);
    QFETCH(QStringList, lines);
    QFETCH(QString, otherOpen);
    QFETCH(bool, refused);
    QFETCH(bool, asked);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    if (!otherOpen.isEmpty()) {
        // Another sheet's open rows hold part of the shelf; settled and other-warehouse rows do not.
        db::exec(db, QStringLiteral("insert into Lld(id,Zt,P_ID,sl,W_Name,wx_zt) values('LL-x',11,'P1',:v0,'总仓',0),"
                                    "('LL-y',11,'P1',9,'总仓',1),('LL-z',11,'P1',9,'分仓',0)"),
                 {otherOpen});
    }
    IssueDoc d = issue({});
    for (const QString& l : lines) {
        const QStringList p = l.split(u':');
        d.lines.append({p[0], QStringLiteral("名"), num("20"), Fixed4::fromString(p[1]), num("1"), {}});
    }
    const ledger::Context ctx = ctxFor(db, "01", fkc, ckts);
    const SheetCheck c = checkIssue(ctx, d);
    QCOMPARE(!c.ok(), refused);
    QCOMPARE(!c.question.isEmpty(), asked);
    if (refused)
        QVERIFY(c.refusal.startsWith(QStringLiteral("配件库存数量小于领料数量：\n配件编号：[")));
    if (asked)
        QVERIFY(c.question.startsWith(QStringLiteral("下列配件库存数量小于领料数量，请确认是否继续过账？\n配件编号：[P")));
    const QStringList stock = stockRows(db);
    const int before = count(db, QStringLiteral("select count(*) from Lld"));
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(db::DbError, saveIssue(ctx, d));
        QCOMPARE(count(db, QStringLiteral("select count(*) from Lld")), before);
    } else {
        const SheetSaved saved = saveIssue(ctx, d);
        QCOMPARE(count(db, QStringLiteral("select count(*) from Lld where id=:v0"), {saved.number}), int(lines.size()));
        // Cost: the warehouse's average, or the line's price without a stock row.
        QCOMPARE(count(db, QStringLiteral("select count(*) from Lld where id=:v0 and ((P_ID='P1' and cb=12.5) or (P_ID='P2' and cb=20)) "
                                          "and Zt=11 and Ztsm='维修领料' and wx_zt=0 and U_Name='op01' and DW_Name='张三'"),
                       {saved.number}),
                 int(lines.size()));
    }
    QCOMPARE(stockRows(db), stock);
}

void TestRepairSheets::issueRepostAndEstimateState()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = ctxFor(db, "01", true);
    const QString est = saveEstimate(ctx, estimate(1, 1)).number;
    const QString first = saveIssue(ctx, issue({{"P1", "1"}, {"P2", "1"}})).number;
    const QString other = saveIssue(ctx, issue({{"P1", "1"}})).number;
    db::exec(db, QStringLiteral("insert into Lld(id,Zt,P_ID,sl,wx_zt,Car_NO) values(:v0,11,'P1',1,1,'AB1234')"), {first}); // settled
    IssueDoc again = issue({{"P2", "4"}});
    again.issueId = first;
    again.estimateId = est;
    const QString third = saveIssue(ctx, again).number;
    QCOMPARE(third, QStringLiteral("LL2026121501-0003"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Lld where id=:v0 and wx_zt=0"), {first}), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Lld where id=:v0 and wx_zt=1"), {first}), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Lld where id=:v0"), {other}), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Lld where id=:v0 and sl=4"), {third}), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where id=:v0 and XS_ZT=2"), {est}), 2);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange")), 0);
}

void TestRepairSheets::issueKilledMidSave()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const QString open = saveIssue(ctxFor(db, "01", true), issue({{"P1", "1"}})).number;
    IssueDoc d = issue({{"P1", "1"}, {"P2", "1"}, {"P1", "1"}});
    d.issueId = open;
    const QStringList before = testing::dumpTables(db);
    const auto save = [d](const QSqlDatabase& on) { saveIssue(ctxFor(on, "01", true), d); };
    QCOMPARE(testing::postInChild(db.databaseName(), {QStringLiteral("Lld"), QStringLiteral("INSERT"), 2}, save, true),
             testing::ChildEnd::Killed);
    QCOMPARE(testing::dumpTables(db), before);
    QCOMPARE(db::scalar(db, QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(testing::postInChild(db.databaseName(), {}, save, true), testing::ChildEnd::Finished);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Lld where wx_zt=0")), 3);
}

void TestRepairSheets::plateLookups()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    run(db, QStringLiteral("insert into C_CarBasic(C_CarNO,C_ID) values('ZZ1234','K2'),('AB1','K3'),('A%1','K4');"
                                      "insert into Quotations(id,CarNO,XS_ZT) values('E1','ZZ1234',0),('E2','AB1234',0),"
                                      "('E3','XX1234',3),('E4','AB1',1);"));
    using U = EstimateUse;
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(vehicleByPlateEnd(db, QStringLiteral(" 1234 "))->plate, QStringLiteral("AB1234"));
        QCOMPARE(estimateByPlateEnd(db, QStringLiteral("1234"), U::Dispatch)->id, QStringLiteral("E2"));
    }
    // The settled estimate (the newest) is passed over by every use; the order and the settlement
    // take any other state.
    QCOMPARE(estimateByPlateEnd(db, QStringLiteral("1234"), U::Settle)->id, QStringLiteral("E2"));
    QCOMPARE(estimateByPlateEnd(db, QStringLiteral("1234"), U::Settle)->plate, QStringLiteral("AB1234"));
    QVERIFY(!vehicleByPlateEnd(db, QStringLiteral("_1")));
    QVERIFY(!estimateByPlateEnd(db, QStringLiteral("_1"), U::Settle));
    QCOMPARE(vehicleByPlateEnd(db, QStringLiteral("%1"))->owner, QStringLiteral("K4"));
    QCOMPARE(vehicleByPlateEnd(db, QStringLiteral("ab1"))->plate, QStringLiteral("AB1"));
    QCOMPARE(estimateByPlateEnd(db, QStringLiteral("B1"), U::Issue)->id, QStringLiteral("E4"));
    QCOMPARE(estimateByPlateEnd(db, QStringLiteral("B1"), U::Settle)->id, QStringLiteral("E4"));
    QVERIFY(!estimateByPlateEnd(db, QStringLiteral("B1"), U::Dispatch));
    QVERIFY(!vehicleByPlateEnd(db, QStringLiteral("  ")));
}

void TestRepairSheets::typedCells_data()
{
    // A line of each grid (the estimate's parts "part" and labour "labour", the dispatch and
    // issue sheets), a field typed over and the text; then the line as "dj/dzl/sl/amount", or
    // the refusal with the line unchanged.
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("refusal");
    const QString part = QStringLiteral("30.00/0.900/20.000/540.0000");
    const QString labour = QStringLiteral("33.33/0.900/1.500/44.9955");
    const auto row = [](const char* name, const char* grid, const char* field, const char* text, const QString& line,
                        const char* refusal = "") {
        QTest::newRow(name) << QString::fromUtf8(grid) << QString::fromUtf8(field) << QString::fromUtf8(text) << line
                            << QString::fromUtf8(refusal);
    };
    // The price keeps two decimals, the amount four.
    row("part price", "part", "dj", " 12.345 ", QStringLiteral("12.35/0.900/20.000/222.3000"));
    row("labour hours", "labour", "sl", "2", QStringLiteral("33.33/0.900/2.000/59.9940"));
    // A part's rate has no upper limit; a labour rate above 1 is held to 1, on both labour grids.
    row("part rate above 1", "part", "dzl", "1.2", QStringLiteral("30.00/1.200/20.000/720.0000"));
    row("labour rate above 1", "labour", "dzl", "1.2", QStringLiteral("33.33/1.000/1.500/49.9950"));
    row("dispatch rate above 1", "dispatch", "dzl", "1.2", QStringLiteral("33.33/1.000/1.500/49.9950"));
    row("issue quantity", "issue", "sl", "1,500", QStringLiteral("30.00/0.900/1500.000/40500.0000"));
    row("full-width digits", "issue", "dj", "１２", QStringLiteral("12.00/0.900/20.000/216.0000"));
    // Refusals leave the line as it was.
    row("decimal comma", "part", "sl", "1,5", part, "数量不是数字：1,5");
    row("empty price", "issue", "dj", "  ", part, "单价不能为空");
    row("letters", "labour", "dj", "abc", labour, "每工时收费不是数字：abc");
    row("zero quantity", "issue", "sl", "0", part, "数量必须大于0！");
    row("negative hours", "dispatch", "sl", "-1", labour, "标准工时不能小于0！");
    row("negative price", "part", "dj", "-5", part, "单价不能小于0！");
    row("zero part rate", "part", "dzl", "0", part, "折扣率必须大于0，请重新输入！");
    row("negative labour rate", "labour", "dzl", "-0.5", labour, "折扣率必须大于0，请重新输入！");
    row("amount too large", "part", "dj", "9999999999", part, "金额超出范围，请重新输入！");
    row("beyond entry limit", "issue", "sl", "1e12", part, "数量超出范围：1e12");
}

void TestRepairSheets::typedCells()
{
    QFETCH(QString, grid);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, line);
    QFETCH(QString, refusal);
    const auto shown = [](Fixed4 dj, Fixed4 dzl, Fixed4 sl, Fixed4 amount) {
        return dj.toString(2) + u'/' + dzl.toString(3) + u'/' + sl.toString(3) + u'/' + amount.toString(4);
    };
    QString got, state;
    if (grid == QStringLiteral("part")) {
        EstimatePartLine l{QStringLiteral("P1"), QStringLiteral("刹车片"), QStringLiteral("套"), num("30"), num("20"), num("0.9"),
                           num("540"), {}};
        got = typeIntoEstimatePart(l, field, text);
        state = shown(l.dj, l.dzl, l.sl, l.zje);
    } else if (grid == QStringLiteral("labour")) {
        LabourLine l{QStringLiteral("R1"), QStringLiteral("换油"), num("33.33"), num("0.9"), num("1.5"), num("44.9955"), {}};
        got = typeIntoEstimateLabour(l, field, text);
        state = shown(l.dj, l.dzl, l.sl, l.ze);
    } else if (grid == QStringLiteral("dispatch")) {
        DispatchLine l{QStringLiteral("R1"), QStringLiteral("换油"), num("33.33"), num("1.5"), num("0.9"), {}, {}};
        got = typeIntoDispatch(l, field, text);
        state = shown(l.dj, l.dzl, l.sl, lineAmount(l.dj, l.sl, l.dzl));
    } else {
        IssueLine l{QStringLiteral("P1"), QStringLiteral("刹车片"), num("30"), num("20"), num("0.9"), {}};
        got = typeIntoIssue(l, field, text);
        state = shown(l.dj, l.dzl, l.sl, lineAmount(l.dj, l.sl, l.dzl));
    }
    QCOMPARE(got, refusal);
    QCOMPARE(state, line);
}

QTEST_MAIN(TestRepairSheets)
#include "tst_repair_sheets.moc"
