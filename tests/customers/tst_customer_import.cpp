// The customer import on a real account set, rows handed over by the shared import runner as
// the workbook reader gives the cells: titles map themselves, phone numbers keep every digit,
// a row with a bad amount or a duplicate code fails with its reason and the import goes on; a
// failure injected in a row leaves no trace of that row; a killed import leaves nothing; the
// balances equal the opening rows afterwards.
#include "customers/CustomerImport.h"
#include "masterdata/ImportRunner.h"
#include "platform/Db.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace customers;

namespace {

const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 0, 0));

ledger::Context contextFor(const QSqlDatabase& db) { return testing::fixedContext(db, kNow); }

QVariant value(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {}) { return db::scalar(db, sql, args); }
int count(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {}) { return value(db, sql, args).toInt(); }

// A sheet: rows of cell texts from row 1, column 1.
imports::Cells sheet(const QList<QStringList>& rows)
{
    return [rows](int row, int column) {
        if (row < 1 || row > rows.size() || column < 1 || column > rows[row - 1].size())
            return QString();
        return rows[row - 1][column - 1];
    };
}

imports::Summary run(const ledger::Context& ctx, const imports::Cells& cells, const std::function<void(imports::ColumnMap&)>& pick = {})
{
    imports::ColumnMap map(importFieldTitles());
    map.setTitles(imports::readTitles(cells));
    if (pick)
        pick(map);
    const imports::Summary s =
        imports::runImport(cells, map, FCode, [&ctx](const imports::Row& row) { return importCustomerRow(ctx, row); });
    logCustomerImport(ctx, s);
    return s;
}

const QStringList kTitles{QStringLiteral("客户编号"), QStringLiteral("姓名"), QStringLiteral("联系电话"),
                          QStringLiteral("期初金额"), QStringLiteral("客户类型"), QStringLiteral("业务员")};

} // namespace

class TstCustomerImport : public QObject {
    Q_OBJECT
private slots:
    void titlesMapThemselves();
    void rowsFailAloneAndTheImportGoesOn();
    void injectedFailureLeavesNoTraceOfTheRow();
    void killedImportLeavesNoTrace();
};

void TstCustomerImport::titlesMapThemselves()
{
    const QStringList titles{QStringLiteral("备注"), QStringLiteral("客户编号"), QStringLiteral("客户名称"),
                             QStringLiteral("客户类型"), QStringLiteral("联系人"), QStringLiteral("联系电话"),
                             QStringLiteral("联系地址"), QStringLiteral("期初金额"), QStringLiteral("业务员")};
    imports::ColumnMap map(importFieldTitles());
    map.setTitles(titles);
    const int expected[] = {2, 3, 4, 5, 6, 7, 1, 8, 9}; // field order: code, name, type, … , salesman
    for (int f = 0; f < 9; ++f)
        QCOMPARE(map.column(f), expected[f]);
}

void TstCustomerImport::rowsFailAloneAndTheImportGoesOn()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    db::exec(db, QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values"
                                "('00000001','00000002','维修类',0,0)"));
    // Cells as the reader gives them: a number cell as all its digits, a text cell as it is.
    const imports::Cells cells = sheet({
        kTitles,
        {QStringLiteral("00101"), QStringLiteral("甲"), QStringLiteral("05718812345"), QStringLiteral("-50"), QStringLiteral("维修类"), QStringLiteral("小李")},
        {QStringLiteral("102"), QStringLiteral("乙"), QStringLiteral("13800138000"), QStringLiteral("abc")},
        {QStringLiteral(" 00103 "), QStringLiteral("丙"), QStringLiteral("13912345678"), QStringLiteral("0"), QStringLiteral("无此类")},
        {QStringLiteral("00101"), QStringLiteral("丁"), QString(), QStringLiteral("10")},
        {QStringLiteral("00104"), QStringLiteral("戊")},
        {QStringLiteral("00106"), QStringLiteral("庚"), QString(), QStringLiteral("99999999999.9999")},
        {QString(), QStringLiteral("空编号")},
        {QStringLiteral("00105"), QStringLiteral("己"), QString(), QStringLiteral("5")},
    });
    const imports::Summary s = run(contextFor(db), cells, [](imports::ColumnMap& map) {
        QCOMPARE(map.column(FName), 0); // "姓名" is not "客户名称": picked by hand
        map.map(FName, 2);
    });
    QCOMPARE(s.imported, 3);
    QCOMPARE(s.failed, 3);
    QCOMPARE(s.log.size(), 6); // the empty code in row 8 ended the import
    QCOMPARE(s.log.at(1).name, QStringLiteral("乙"));
    QCOMPARE(s.log.at(1).reason, QStringLiteral("期初金额[abc]不是数字"));
    QCOMPARE(s.log.at(5).reason, QStringLiteral("期初金额[99999999999.9999]超出范围"));
    QCOMPARE(s.log.at(3).name, QStringLiteral("丁"));
    QVERIFY(!s.log.at(3).ok && !s.log.at(3).reason.isEmpty()); // the code is taken
    QCOMPARE(value(db, QStringLiteral("select Content from UseLog order by rowid desc limit 1")).toString(),
             QStringLiteral("导入客户；导入成功3个，导入失败3个"));

    // The failed rows left nothing.
    QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic")), 3);
    QCOMPARE(value(db, QStringLiteral("select C_Name from CustomerBasic where C_ID='00101'")).toString(), QStringLiteral("甲"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic where C_ID in ('102','00105','00106')")), 0);

    // Phone numbers keep every digit and the leading zero.
    QCOMPARE(value(db, QStringLiteral("select C_Tel from CustomerBasic where C_ID='00101'")).toString(), QStringLiteral("05718812345"));
    QCOMPARE(value(db, QStringLiteral("select C_Tel from CustomerBasic where C_ID='00103'")).toString(), QStringLiteral("13912345678"));

    // Type by name, else the root; the fixed columns of an imported customer.
    QSqlQuery q = db::exec(db, QStringLiteral("select C_ID,C_Type,C_NameShort,C_Personnel_Name,C_Money,Customer_Qcje,C_ZT,"
                                              "CarNO,PJ_zk,WX_zk,C_Stop,c_jf from CustomerBasic order by C_ID"));
    const QList<QVariantList> expected{
        {QStringLiteral("00101"), QStringLiteral("00000002"), QStringLiteral("J"), QStringLiteral("小李"), -50.0, -50.0},
        {QStringLiteral("00103"), QStringLiteral("00000001"), QStringLiteral("B"), QString(), 0.0, 0.0},
        {QStringLiteral("00104"), QStringLiteral("00000001"), QStringLiteral("W"), QString(), 0.0, 0.0},
    };
    for (const QVariantList& e : expected) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), e[0].toString());
        QCOMPARE(q.value(1).toString(), e[1].toString());
        QCOMPARE(q.value(2).toString(), e[2].toString());
        QCOMPARE(q.value(3).toString(), e[3].toString());
        QCOMPARE(q.value(4).toDouble(), e[4].toDouble());
        QCOMPARE(q.value(5).toDouble(), e[5].toDouble());
        QCOMPARE(q.value(6).toString(), QString());
        QCOMPARE(q.value(7).toString(), QString());
        QCOMPARE(q.value(8).toDouble(), 1.0);
        QCOMPARE(q.value(9).toDouble(), 1.0);
        QCOMPARE(q.value(10).toInt(), 0);
        QCOMPARE(q.value(11).toDouble(), 0.0);
    }

    // Opening rows: the amount with its sign in YS_je, "0" too, none without an amount; the row
    // number keeps two rows of one second apart.
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK")), 2);
    QSqlQuery o = db::exec(db, QStringLiteral("select id,C_Name,YS_je,SS_je,bz,sm,Dj_zt,U_Name,Date_Time from PJ_CK where C_id='00101'"));
    QVERIFY(o.next());
    QCOMPARE(o.value(0).toString(), QStringLiteral("SK202612141000002"));
    QCOMPARE(o.value(1).toString(), QStringLiteral("甲"));
    QCOMPARE(o.value(2).toDouble(), -50.0);
    QCOMPARE(o.value(3).toDouble(), 0.0);
    QCOMPARE(o.value(4).toString(), QStringLiteral("期初建账(导入)"));
    QCOMPARE(o.value(5).toString(), QStringLiteral("期初建账"));
    QCOMPARE(o.value(6).toInt(), 3);
    QCOMPARE(o.value(7).toString(), QStringLiteral("admin"));
    QCOMPARE(o.value(8).toString(), QStringLiteral("2026-12-14 10:00:00"));
    QCOMPARE(value(db, QStringLiteral("select id from PJ_CK where C_id='00103'")).toString(), QStringLiteral("SK202612141000004"));
    QCOMPARE(value(db, QStringLiteral("select YS_je from PJ_CK where C_id='00103'")).toDouble(), 0.0);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TstCustomerImport::injectedFailureLeavesNoTraceOfTheRow()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const imports::Cells cells = sheet({{QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("期初金额")},
                                        {QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("100")},
                                        {QStringLiteral("2"), QStringLiteral("乙")}});
    // Each step of a row with an opening amount fails in turn: the row leaves nothing, the next
    // row (no amount, so no balance step) still comes in.
    const char* triggers[] = {"before insert on main.CustomerBasic when new.C_ID='1'", "before update on main.CustomerBasic",
                              "before insert on main.PJ_CK"};
    for (const char* trigger : triggers) {
        db::exec(db, QStringLiteral("delete from CustomerBasic"));
        db::exec(db, QStringLiteral("create temp trigger fail %1 begin select raise(abort,'injected'); end").arg(QString::fromUtf8(trigger)));
        const imports::Summary s = run(contextFor(db), cells);
        db::exec(db, QStringLiteral("drop trigger fail"));
        QCOMPARE(s.failed, 1);
        QVERIFY2(s.log.at(0).reason.contains(QStringLiteral("injected")), qPrintable(s.log.at(0).reason));
        QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic where C_ID='1'")), 0);
        QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK")), 0);
        QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic where C_ID='2'")), 1);
        QCOMPARE(testing::checkInvariants(db), QStringList());
    }
}

void TstCustomerImport::killedImportLeavesNoTrace()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const QStringList before = testing::dumpTables(db);
    auto import = [](const QSqlDatabase& child) {
        run(contextFor(child), sheet({{QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("期初金额")},
                                      {QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("100")}}));
    };
    QCOMPARE(testing::postInChild(db.databaseName(), {QStringLiteral("PJ_CK"), QStringLiteral("INSERT"), 1}, import),
             testing::ChildEnd::Killed);
    QCOMPARE(testing::dumpTables(db), before);
}

QTEST_MAIN(TstCustomerImport)
#include "tst_customer_import.moc"
