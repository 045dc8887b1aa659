/*
 * Runs the upgrade steps, the index repair and the statistics upkeep against account sets that
 * were put into an older or unusual state by direct SQL, then reads the schema, rows and figures
 * back. Each test opens its own testing::OpenSet and prepares it before the call under test,
 * because that call works on whatever state it finds. Results come back through db::scalar, and
 * failures through a callback that takes the statement and its error. Many checks end with a
 * second run, since an upgrade must be repeatable without changing data.
 */
#include "core/AccountSetForms.h"
#include "core/LoginState.h"
#include "core/Schema.h"
#include "core/Upgrade.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QtTest>

namespace {

// An invalid or non-numeric QVariant converts to 0, so a check against 0 passes for a null result
// as well as for a counted zero.
int count(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    return db::scalar(db, sql, args).toInt();
}

// Makes the open set look like one written before steps 25 to 27.
void degradeToVersion24(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("alter table C_CarBasic drop column c_yl"));
    db::exec(db, QStringLiteral("alter table C_CarBasic drop column c_lcs"));
    db::exec(db, QStringLiteral("alter table T_OpenTempSP drop column dzl"));
    // Dropping and adding the column again changes its type to TEXT and loses what it held, so
    // rows with a P_P_Number have to be inserted after this helper has run.
    db::exec(db, QStringLiteral("alter table PartBasic drop column P_P_Number"));
    db::exec(db, QStringLiteral("alter table PartBasic add column P_P_Number TEXT COLLATE NOCASE"));
    // The version is read from the rows of Data_ver. With those above 24 gone, databaseVersion
    // gives 24 and the later steps count as pending.
    db::exec(db, QStringLiteral("delete from Data_ver where D_VER>24"));
}

} // namespace

// Qt Test runs each private slot as a test of its own. Every slot holds its OpenSet as a local, so
// the set is let go when the slot ends, also when a failed check returns early.
class TestUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void version24GainsSteps25To27();
    void versionZeroGetsEveryStepRecorded();
    void rerunKeepsData();
    void operatorIdsAreRenumberedWithoutDuplicates();
    void oldCustomerTypesMoveUnderTheRoot();
    void failuresAreLogged();
    void missingLookupIndexesAreMade();
    void rowWritesBuildNoTemporaryTables();
    void statisticsFollowTheSet();
    void sampledFiguresAreCorrected();
    void dialogRerunsEveryStep();
};

void TestUpgrade::version24GainsSteps25To27()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    degradeToVersion24(db);
    // P_P_Number is stored as the text '12' here. After the upgrade typeof must say real and the
    // value read 12.0, which tells a true conversion from text that only looks like a number.
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_P_Number,P_RetailPrice) values('P1','机油滤清器','12',35.5)"));
    // SQLite drops a table's indexes together with the table, so a rebuild has to make this one
    // again. It is created by hand to show that indexes already on the set are carried over.
    db::exec(db, QStringLiteral("create index ix_part_name on PartBasic(P_Name)"));
    db::exec(db, QStringLiteral("insert into C_CarBasic(C_ID,C_CarNO) values('00001','京A12345')"));
    QCOMPARE(upgrade::databaseVersion(db), 24);

    // runPending returns the number of steps it ran: one for each version after 24 up to the
    // current one.
    QCOMPARE(upgrade::runPending(db), schema::kCurrentVersion - 24);

    QCOMPARE(upgrade::databaseVersion(db), schema::kCurrentVersion);
    // Each step records a row of its own, so a jump that wrote only the final version would fail
    // here.
    QCOMPARE(count(db, QStringLiteral("select count(*) from Data_ver where D_VER in (25,26,27)")), 3);
    QVERIFY(db::columnExists(db, QStringLiteral("C_CarBasic"), QStringLiteral("c_yl")));
    QVERIFY(db::columnExists(db, QStringLiteral("C_CarBasic"), QStringLiteral("c_lcs")));
    QVERIFY(db::columnExists(db, QStringLiteral("T_OpenTempSP"), QStringLiteral("dzl")));
    // The declared type comes from the table's definition, the typeof check below from the stored
    // value. Both are needed, as a column can be redeclared while its rows keep their old form.
    // That lookup uses 'p1' for the row 'P1', so P_ID must still compare without regard to case
    // after the rebuild.
    QCOMPARE(db::scalar(db, QStringLiteral("select type from pragma_table_info('PartBasic') where name='P_P_Number'")).toString(),
             QStringLiteral("REAL"));
    // The rebuilt table keeps its rows, values converted, and its indexes.
    QCOMPARE(db::scalar(db, QStringLiteral("select typeof(P_P_Number)||':'||P_P_Number from PartBasic where P_ID='p1'")).toString(),
             QStringLiteral("real:12.0"));
    QCOMPARE(db::scalar(db, QStringLiteral("select P_RetailPrice from PartBasic where P_ID='P1'")).toDouble(), 35.5);
    QCOMPARE(count(db, QStringLiteral("select count(*) from sqlite_master where name='ix_part_name'")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from C_CarBasic where C_CarNO='京A12345'")), 1);
    // Nothing left to do.
    QCOMPARE(upgrade::runPending(db), 0);
}

void TestUpgrade::versionZeroGetsEveryStepRecorded()
{
    testing::OpenSet s;
    // Only the version rows go; the tables stay as they are. All steps therefore run over a schema
    // that already has what they add, and must get through it.
    db::exec(s.db(), QStringLiteral("delete from Data_ver"));
    QCOMPARE(upgrade::databaseVersion(s.db()), 0);
    QCOMPARE(upgrade::runPending(s.db()), schema::kCurrentVersion);
    // The total equals the highest version, so no step may be left out or recorded twice.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Data_ver")), schema::kCurrentVersion);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Data_ver where D_VER in (9,10,14)")), 3);
}

void TestUpgrade::rerunKeepsData()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    // 300 characters are long enough to show whether a step that touches Pgd.bz shortens the text.
    const QString longRemark = QString(300, u'修');
    db::exec(db, QStringLiteral("insert into Often(Form,Sender,zt,Caption) values('Sale','AdvShapeButton3',1,'销售单')"));
    // The five dzl values differ from table to table, so a step that resets one or copies it
    // across tables changes the snapshot.
    db::exec(db, QStringLiteral("insert into StockChange(id,P_ID,dzl) values('CK1','P1',0.85)"));
    db::exec(db, QStringLiteral("insert into Del_StockChange(id,P_ID,dzl) values('CK0','P1',0.9)"));
    db::exec(db, QStringLiteral("insert into TempSheet(id,P_ID,dzl) values('T-1','P1',0.8)"));
    db::exec(db, QStringLiteral("insert into Quotations(id,P_ID,dzl) values('GJ1','P1',0.75)"));
    db::exec(db, QStringLiteral("insert into Pgd(id,P_ID,dzl,bz) values('PG1','P1',0.7,:v0)"), {longRemark});
    db::exec(db, QStringLiteral("update Sys_Setup set jfje=20,jfjf=3"));
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Jf,mr,PJ_zk) values('00001','张三',88,1,0.95)"));
    // The id already has the two-digit form of its position in Users, so the renumbering has
    // nothing to change in it.
    db::exec(db, QStringLiteral("insert into Users(id,U_Name) values('02','李四')"));
    db::exec(db, QStringLiteral("insert into U_Ware(U_Name,w_name) values('李四','总库')"));
    // Every query is reduced to its first value, with several columns joined by ||. In SQL a null
    // in such a chain makes the whole result null, so a column that was emptied turns its entry
    // into an empty string and is noticed.
    const auto snapshot = [&] {
        QStringList v;
        for (const QString& sql : {QStringLiteral("select count(*) from Often"), QStringLiteral("select dzl from StockChange"),
                                   QStringLiteral("select dzl from Del_StockChange"), QStringLiteral("select dzl from TempSheet"),
                                   QStringLiteral("select dzl from Quotations"), QStringLiteral("select dzl||bz from Pgd"),
                                   QStringLiteral("select jfje||'/'||jfjf from Sys_Setup"),
                                   QStringLiteral("select C_Jf||'/'||mr||'/'||PJ_zk from CustomerBasic"),
                                   QStringLiteral("select group_concat(id) from Users"), QStringLiteral("select count(*) from U_Ware"),
                                   QStringLiteral("select count(*) from Customer_Type"), QStringLiteral("select count(*) from SMS_SYS")})
            v << db::scalar(db, sql).toString();
        return v;
    };
    const QStringList before = snapshot();
    // Two runs in a row: the second catches a step whose own result would be altered, or added to,
    // when it meets it again.
    upgrade::rerunAll(db);
    upgrade::rerunAll(db);
    QCOMPARE(snapshot(), before);
}

void TestUpgrade::operatorIdsAreRenumberedWithoutDuplicates()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    // Position 2 would become "02", which another operator has; position 4 becomes "04".
    db::exec(db, QStringLiteral("insert into Users(id,U_Name) values('000002','甲')"));
    // 乙 stands at position 3 but already has a two-digit id, and is expected to keep "02" rather
    // than become "03".
    db::exec(db, QStringLiteral("insert into Users(id,U_Name) values('02','乙')"));
    db::exec(db, QStringLiteral("insert into Users(id,U_Name) values('000004','丙')"));
    QStringList failures;
    // The version to start from is passed in, so Data_ver need not be set back first. The callback
    // joins statement and error into one string for the checks below.
    upgrade::UpgradeDatabase(db, 24, upgrade::Mode::Pending, [&](const QString& st, const QString& e) { failures << st + e; });
    // 甲 keeps the long id because the short one is taken: a clash leaves the row unchanged and is
    // reported, and the renumbering still goes on to 丙.
    QCOMPARE(db::scalar(db, QStringLiteral("select id from Users where U_Name='甲'")).toString(), QStringLiteral("000002"));
    QCOMPARE(db::scalar(db, QStringLiteral("select id from Users where U_Name='乙'")).toString(), QStringLiteral("02"));
    QCOMPARE(db::scalar(db, QStringLiteral("select id from Users where U_Name='丙'")).toString(), QStringLiteral("04"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from (select id from Users group by id having count(*)>1)")), 0);
    // Just one report is allowed, for the clash. The ids that were changed or left alone must not
    // add any.
    QCOMPARE(failures.size(), 1);
    QVERIFY(failures.first().contains(QStringLiteral("02")));
}

void TestUpgrade::oldCustomerTypesMoveUnderTheRoot()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    // A customer-type table from before the tree: only the type names.
    db::exec(db, QStringLiteral("drop table Customer_Type"));
    // The ids count from 1 in the new table, so VIP gets ID 1 and 散客 gets ID 2. The expected code
    // "1" further down is this ID.
    db::exec(db, QStringLiteral("create table Customer_Type(ID INTEGER PRIMARY KEY AUTOINCREMENT, Type_Name TEXT COLLATE NOCASE) strict"));
    db::exec(db, QStringLiteral("insert into Customer_Type(Type_Name) values('VIP'),('散客')"));
    // The customer refers to the type by name, and in lower case. The step has to match it to
    // 'VIP' regardless of case and put the type's code in its place.
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Type) values('00001','王五','vip')"));
    // The failure callback is empty here, so only the queries that follow show whether the step
    // worked.
    upgrade::UpgradeDatabase(db, 5, upgrade::Mode::Pending, {});
    QCOMPARE(count(db, QStringLiteral("select count(*) from Customer_Type where Child_Num='00000001' and NoteName='所有客户'")), 1);
    const QString vipCode = db::scalar(db, QStringLiteral("select Child_Num from Customer_Type where NoteName='VIP' and Father_Num='00000001'")).toString();
    QCOMPARE(vipCode, QStringLiteral("1"));
    // The customer's type and the tree node must hold the same code, or the customer would no
    // longer be found under its type.
    QCOMPARE(db::scalar(db, QStringLiteral("select C_Type from CustomerBasic where C_ID='00001'")).toString(), vipCode);
    // Again: the tree is there, so nothing changes and no second root appears.
    upgrade::UpgradeDatabase(db, 5, upgrade::Mode::Rerun, {});
    QCOMPARE(count(db, QStringLiteral("select count(*) from Customer_Type where NoteName='所有客户'")), 1);
}

void TestUpgrade::failuresAreLogged()
{
    testing::OpenSet s;
    // Set before the upgrade runs, because the log row is expected to carry this operator's name.
    loginState().UserName = QStringLiteral("admin");
    // A rerun from version 19 meets a statement naming Member that fails on this set. useLogWriter
    // supplies the callback that turns the failure into a UseLog row, and exactly one such row is
    // expected.
    upgrade::UpgradeDatabase(s.db(), 19, upgrade::Mode::Rerun, upgrade::useLogWriter(s.db()));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from UseLog where Content like '%Member%' and U_Name='admin'")), 1);
}

void TestUpgrade::missingLookupIndexesAreMade()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    // These are the complete statements, not names. IF NOT EXISTS lets them run at every login
    // without failing on indexes that are already there.
    const QStringList made = upgrade::lookupIndexes();
    QVERIFY(made.contains(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_PartBasic_model ON PartBasic(P_Specifications)")));
    QVERIFY(made.contains(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_Part_Class_father ON Part_Class(Father_Num)")));
    QVERIFY(!made.filter(QStringLiteral("ix_Stock_ware_part")).size()); // a unique index is never made afresh
    // Gives 1 when an index of that name exists and 0 when not; SQLite allows a name only once in
    // a schema.
    const auto indexed = [&](const char* name) {
        return count(db, QStringLiteral("select count(*) from sqlite_master where type='index' and name=:v0"),
                     {QString::fromLatin1(name)});
    };
    // A set made before the indexes were in the script, and one whose Pgd table is gone.
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Specifications) values('P1','机油','00000002')"));
    db::exec(db, QStringLiteral("drop index ix_PartBasic_model"));
    db::exec(db, QStringLiteral("drop index ix_Part_Class_node"));
    db::exec(db, QStringLiteral("drop index ix_Stock_part_cost"));
    db::exec(db, QStringLiteral("drop index ix_StockPD_pd_id"));
    // An index a wider one now covers is dropped.
    db::exec(db, QStringLiteral("create index ix_Part_Class_child on Part_Class(Child_Num)"));
    db::exec(db, QStringLiteral("create index ix_Stock_part on Stock(P_ID, Part_SL)"));
    db::exec(db, QStringLiteral("drop index ix_PJ_RK_supplier_kind"));
    db::exec(db, QStringLiteral("create index ix_PJ_RK_supplier on PJ_RK(Provide_id)"));
    // The movements' partial index as it was, with lists of kinds.
    db::exec(db, QStringLiteral("drop index ix_StockChange_off_sums"));
    db::exec(db, QStringLiteral("create index ix_StockChange_off_totals on StockChange(P_ID, Zt, Date_Time, W_Name, Sl, Dj) "
                                "where (Zt in (1,2,3) and wx_zt=1) or (Zt in (4,5,6) and (wx_zt is null or wx_zt not in (0,1)))"));
    // A customer's documents by customer alone, as they were.
    db::exec(db, QStringLiteral("drop index ix_PJ_CK_customer_date"));
    db::exec(db, QStringLiteral("create index ix_PJ_CK_customer on PJ_CK(C_id)"));
    // The table's indexes go with it, so both statements for Pgd must fail. They are the only
    // failures allowed, and the other indexes still have to be made.
    db::exec(db, QStringLiteral("drop table Pgd"));
    QStringList failed;
    // The set is at the current version, so the count of steps is 0 although indexes are made and
    // dropped during the call. The count therefore says nothing about index work.
    QCOMPARE(upgrade::runPending(db, [&](const QString& statement, const QString&) { failed << statement; }), 0);
    QCOMPARE(failed, (QStringList{QStringLiteral("CREATE INDEX IF NOT EXISTS ix_Pgd_id ON Pgd(id)"),
                                  QStringLiteral("CREATE INDEX IF NOT EXISTS ix_Pgd_plate ON Pgd(CarNO, WX_ZT)")}));
    QCOMPARE(indexed("ix_PartBasic_model"), 1);
    QCOMPARE(indexed("ix_Part_Class_node"), 1);
    QCOMPARE(indexed("ix_Part_Class_child"), 0);
    QCOMPARE(indexed("ix_Stock_part_cost"), 1);
    QCOMPARE(indexed("ix_Stock_part"), 0);
    QCOMPARE(indexed("ix_PJ_RK_supplier"), 0);
    QCOMPARE(indexed("ix_PJ_RK_supplier_kind"), 1);
    QCOMPARE(indexed("ix_StockChange_off_totals"), 0);
    QCOMPARE(indexed("ix_StockChange_off_sums"), 1);
    QCOMPARE(indexed("ix_PJ_CK_customer"), 0);
    QCOMPARE(indexed("ix_PJ_CK_customer_date"), 1);
    // The part inserted before the indexes were dropped is still there: index work must leave rows
    // alone.
    QCOMPARE(count(db, QStringLiteral("select count(*) from PartBasic where P_Specifications='00000002'")), 1);
    QString plan;
    // EXPLAIN QUERY PLAN only plans the query and does not run it. Column 3 of each row is the
    // readable detail, which names the index chosen.
    QSqlQuery q = db::exec(db, QStringLiteral("explain query plan select P_ID from PartBasic where P_Specifications=:v0"),
                           {QStringLiteral("00000002")});
    while (q.next())
        plan += q.value(3).toString();
    QVERIFY2(plan.contains(QStringLiteral("ix_PartBasic_model")), qPrintable(plan));
    QCOMPARE(indexed("ix_StockPD_pd_id"), 1);
    plan.clear();
    // The plan does not depend on matching rows, so StockPD needs no data for this check.
    q = db::exec(db, QStringLiteral("explain query plan select id from StockPD where W_Name=:v0 and pd_id=:v1 and PDZT=0"),
                 {QStringLiteral("总库"), QStringLiteral("PD20310401080000")});
    while (q.next())
        plan += q.value(3).toString();
    QVERIFY2(plan.contains(QStringLiteral("ix_StockPD_pd_id")), qPrintable(plan));
    // A partial index on an expression is made on an old set too.
    db::exec(db, QStringLiteral("drop index ix_PJ_CK_owing"));
    // Pgd is still missing, so its two statements fail again; with an empty callback nobody is
    // told and the rest goes on.
    upgrade::runPending(db, {});
    QCOMPARE(indexed("ix_PJ_CK_owing"), 1);
    // SQLite stores the statement without IF NOT EXISTS, so the text compared here lacks it
    // although the statement that was run has it.
    QCOMPARE(db::scalar(db, QStringLiteral("select sql from sqlite_master where name='ix_PJ_CK_owing'")).toString(),
             QStringLiteral("CREATE INDEX ix_PJ_CK_owing ON PJ_CK(substr(ifnull(HK_Date_Time,''),1,10)) "
                            "WHERE Dj_zt in (1,4) and round(YS_je-SS_je-YH_je,4)<>0"));
    // The upgrade dialog's rerun makes them too.
    db::exec(db, QStringLiteral("drop index ix_PartBasic_model"));
    // Pgd is gone for the rerun as well, so steps that touch it may fail. The callback swallows
    // the reports, because only the index matters here.
    upgrade::rerunAll(db, [](const QString&, const QString&) {});
    QCOMPARE(indexed("ix_PartBasic_model"), 1);
}

// A partial index's condition runs at every row written to its table: a list of three or more
// values in it would build a temporary table each time. No table's inserts build one.
void TestUpgrade::rowWritesBuildNoTemporaryTables()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    // A partial index is recognised by the WHERE in its stored statement. LIKE ignores case for
    // ASCII letters, so both spellings are found.
    QSqlQuery tables = db::exec(db, QStringLiteral("select distinct tbl_name from sqlite_master where type='index' and sql like '% where %'"));
    QStringList checked;
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        // EXPLAIN compiles the insert and lists its program without running it, so no row is
        // written and missing required values do not matter. Column 1 holds the opcode.
        QSqlQuery q = db::exec(db, QStringLiteral("explain insert into \"%1\" default values").arg(table));
        while (q.next())
            QVERIFY2(q.value(1).toString() != QStringLiteral("OpenEphemeral"), qPrintable(table));
        checked << table;
    }
    // Without this the test would pass with nothing checked if the query above found no tables.
    QVERIFY2(checked.contains(QStringLiteral("StockChange")), qPrintable(checked.join(u',')));
}

// Statistics taken while the movements held one document (as a fresh sample set's did) are
// taken again once the table has grown; a table that never had any gains them; small tables
// are left alone.
void TestUpgrade::statisticsFollowTheSet()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    // Inserts n movements numbered from the given start, either all under the document id QC or
    // each under its own. Parts repeat every 50 rows, so 1,500 rows give 30 for each part.
    const auto insertMovements = [&](int from, int n, bool oneDocument) {
        db::Transaction tx(db);
        for (int i = from; i < from + n; ++i)
            db::exec(db, QStringLiteral("insert into StockChange(id,Zt,P_ID,Date_Time,DW_Name) values(:v0,1,:v1,'2026-01-01 08:00:00','')"),
                     {oneDocument ? QStringLiteral("QC") : QStringLiteral("XS%1").arg(i), QStringLiteral("P%1").arg(i % 50)});
        tx.commit();
    };
    // The stat text starts with the number of rows, followed by the average rows for each further
    // key column: "6000 800 11" gives 6000. An index without figures gives 0.
    const auto statRows = [&](const char* index) {
        return db::scalar(db, QStringLiteral("select stat from sqlite_stat1 where idx=:v0"), {QString::fromLatin1(index)})
            .toString().section(u' ', 0, 0).toInt();
    };
    // With a single id for all rows, the figures describe ix_StockChange_id as useless for finding
    // a document, which would steer the planner away from it later.
    insertMovements(0, 1500, true);
    db::keepStatistics(db);
    const int first = statRows("ix_StockChange_id");
    QVERIFY(first > 0);
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from sqlite_stat1 where tbl='Users'")).toInt(), 0);
    db::keepStatistics(db); // nothing changed: the statistics stay as they were
    QCOMPARE(statRows("ix_StockChange_id"), first);

    // Adds XS1500 to XS9999, which makes 10,000 rows. Taken afresh, the row figure must pass four
    // times the first one: 1,500 rows would set that mark at 6,000.
    insertMovements(1500, 8500, false);
    QCOMPARE(upgrade::runPending(db, {}), 0); // the login road takes them again
    QVERIFY2(statRows("ix_StockChange_id") > 4 * first, qPrintable(QString::number(statRows("ix_StockChange_id"))));
    QString plan;
    // XS2000 is one of the documents just added. With the old figures the planner would have
    // reason to avoid this index.
    QSqlQuery q = db::exec(db, QStringLiteral("explain query plan select * from StockChange where id=:v0"), {QStringLiteral("XS2000")});
    while (q.next())
        plan += q.value(3).toString();
    QVERIFY2(plan.contains(QStringLiteral("ix_StockChange_id")), qPrintable(plan));

    // An index added since the last statistics is analyzed with its table.
    db::exec(db, QStringLiteral("create index ix_test_ware on StockChange(W_Name)"));
    db::keepStatistics(db);
    // The inserts give no W_Name, but an index holds an entry for each row whatever the value, so
    // the new index must show the grown table's size.
    QVERIFY(statRows("ix_test_ware") > 4 * first);
}

// A sample read in index order meets one kind of document only: the figures kept say how many
// rows the middle kind holds, every full index gives the table's true size, and the figures of an older
// sample are corrected at the next open without the table being read again. A table without
// rowid (the monthly totals) keeps one row of figures per index.
void TestUpgrade::sampledFiguresAreCorrected()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    {
        db::Transaction tx(db);
        // Five kinds of 3,000, 1,500, 800, 400 and 300 rows, three rows a document.
        const auto kind = [](int i) { return i < 3000 ? 1 : i < 4500 ? 2 : i < 5300 ? 3 : i < 5700 ? 4 : 5; };
        // Integer division puts three rows in each of 2,000 documents, and the remainder gives 600
        // parts ten rows each.
        for (int i = 0; i < 6000; ++i)
            db::exec(db, QStringLiteral("insert into StockChange(id,Zt,P_ID,Date_Time,DW_Name) values(:v0,:v1,:v2,:v3,'')"),
                     {QStringLiteral("D%1").arg(i / 3), kind(i), QStringLiteral("P%1").arg(i % 600),
                      QStringLiteral("2026-01-01 08:00:%1").arg(i % 60, 2, 10, QLatin1Char('0'))});
        for (int i = 0; i < 1500; ++i)
            db::exec(db, QStringLiteral("insert into StockMonth(Ym,W_Name,P_ID,Zt,n,sl) values('2026-01','总库',:v0,1,1,1)"),
                     {QStringLiteral("P%1").arg(i)});
        tx.commit();
    }
    // The whole stat text, so that single figures can be compared by their position in it.
    const auto figures = [&](const char* index) {
        return db::scalar(db, QStringLiteral("select stat from sqlite_stat1 where idx=:v0"), {QString::fromLatin1(index)}).toString();
    };
    // Counts the different row totals among the table's full indexes; 1 means that they agree.
    // Partial indexes are left out because they rightly hold fewer rows. The appended blank lets
    // instr find an end in a stat of one number.
    const auto sizes = [&] {
        return count(db, QStringLiteral("select count(distinct substr(stat,1,instr(stat||' ',' ')-1)) from sqlite_stat1 s "
                                        "join pragma_index_list('StockChange') l on l.name=s.idx where l.partial=0"));
    };
    db::keepStatistics(db);
    // The middle kind's rows: the mean (1,200) would make the smaller kinds look larger.
    QCOMPARE(figures("ix_StockChange_kind_date").section(u' ', 0, 1), QStringLiteral("6000 800"));
    QCOMPARE(figures("ix_StockChange_kind_customer").section(u' ', 0, 1), QStringLiteral("6000 800"));
    QCOMPARE(sizes(), 1);
    // SQLite files the figures of the primary key of a table without rowid under the table's own
    // name, hence the table name as the index here.
    QCOMPARE(figures("StockMonth").section(u' ', 0, 0), QStringLiteral("1500"));

    // Figures as an older sample left them.
    db::exec(db, QStringLiteral("update sqlite_stat1 set stat='9100 1001 11' where idx='ix_StockChange_kind_date'"));
    db::exec(db, QStringLiteral("update sqlite_stat1 set stat='7000 9 1' where idx='ix_StockChange_part_date'"));
    db::keepStatistics(db);
    // Only the total and the rows for a kind are replaced; the third figure, 11, stays as the
    // older sample left it.
    QCOMPARE(figures("ix_StockChange_kind_date"), QStringLiteral("6000 800 11"));
    // A fresh analysis would find ten rows for each part. The 9 that remains shows that only the
    // total was corrected, from 7000 to 6000.
    QCOMPARE(figures("ix_StockChange_part_date"), QStringLiteral("6000 9 1")); // corrected, not analyzed again
    QCOMPARE(sizes(), 1);
    db::keepStatistics(db);
    // A correction must replace a figure in place. An added row would leave two sets of figures
    // for one index.
    QCOMPARE(count(db, QStringLiteral("select count(*) from (select 1 from sqlite_stat1 group by tbl,idx having count(*)>1)")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from sqlite_stat1 where tbl='StockMonth'")), 2); // its key and its index
}

void TestUpgrade::dialogRerunsEveryStep()
{
    testing::OpenSet s;
    // A saved grid layout, planted so that the last check can show the dialog's run removes it.
    IniFile(apphome::sysSetupIni()).writeString(QStringLiteral("F_wx_wxd"), QStringLiteral("DBGridEh2"), QStringLiteral("layout"));
    // Data_ver still says the set is current, so a run of pending steps alone would not bring this
    // column back. Only the full rerun does.
    db::exec(s.db(), QStringLiteral("alter table C_CarBasic drop column c_yl"));
    TF_SET_UpdateDB dlg;
    // The button is looked up by object name, so renaming it in the dialog breaks this test at run
    // time, not when it is built.
    dlg.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    QCOMPARE(s.messages.last(), QStringLiteral("升级数据库完成！"));
    QVERIFY(db::columnExists(s.db(), QStringLiteral("C_CarBasic"), QStringLiteral("c_yl")));
    QCOMPARE(upgrade::databaseVersion(s.db()), schema::kCurrentVersion);
    QVERIFY(!IniFile(apphome::sysSetupIni()).valueExists(QStringLiteral("F_wx_wxd"), QStringLiteral("DBGridEh2")));
}

// QTEST_MAIN creates the QApplication that the dialog test needs. The moc file is included because
// the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
