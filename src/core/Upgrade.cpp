/*
 * Brings an account database up to schema::kCurrentVersion in numbered steps, then sees to its
 * indexes and statistics. runPending reads the highest D_VER, runs each later step in rising order
 * and records it; rerunAll goes through the steps again from 0 and records nothing. Both call
 * UpgradeDatabase, whose switch picks the work of one step. The methods of Steps return bool, and
 * && strings them into groups that stop at the first false, so a follow-up update runs only where
 * its column or table is new. Failed statements go to a FailureLog, by default one that writes to
 * UseLog.
 */
#include "core/Upgrade.h"

#include "core/LoginState.h"
#include "core/Schema.h"
#include "core/ledger/MovementTotals.h"
#include "platform/AppHome.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/IniFile.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace upgrade {

namespace {

// Column types of the steps in this database's terms.
QString sqlType(const QString& jetType)
{
    // The width is dropped, as SQLite does not enforce it: varchar(50) and text both become TEXT
    // COLLATE NOCASE, so columns added here compare without regard to ASCII case. A type that
    // matches none of the tests, a misspelt one included, falls through to INTEGER.
    const QString t = jetType.trimmed().toLower();
    if (t.startsWith(QStringLiteral("varchar")) || t == QStringLiteral("text"))
        return QStringLiteral("TEXT COLLATE NOCASE");
    if (t == QStringLiteral("money"))
        return QStringLiteral("REAL");
    return QStringLiteral("INTEGER"); // int, bit
}

// Reduces a declared type to its class, so that two declarations can be compared by how they store
// values: TEXT and TEXT COLLATE NOCASE both give TEXT, INT and INTEGER both give INTEGER. Any
// other declaration comes back trimmed and in capitals, and so differs from these three.
QString storageClass(const QString& declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.startsWith(QStringLiteral("TEXT")))
        return QStringLiteral("TEXT");
    if (t.startsWith(QStringLiteral("REAL")))
        return QStringLiteral("REAL");
    if (t.startsWith(QStringLiteral("INT")))
        return QStringLiteral("INTEGER");
    return t;
}

// Runs the statements of one step on one connection. True lets the next link of an && group run;
// false means a logged failure or, from addColumn and createTable, something that is already
// there. Calls written as separate statements do not depend on each other's result. The log is
// held by reference, so it must outlive the object.
class Steps {
public:
    Steps(const QSqlDatabase& db, Mode mode, const FailureLog& log) : m_db(db), m_mode(mode), m_log(log) {}

    // Lets a step leave out work meant for the first pass only: step 8's delete from Often and
    // step 24's report of a taken id.
    bool rerun() const { return m_mode == Mode::Rerun; }

    // Runs a statement; a failure is logged and ends the group.
    bool sql(const QString& statement, const QVariantList& args = {})
    {
        try {
            db::exec(m_db, statement, args);
            return true;
        } catch (const db::DbError& e) {
            fail(statement, e.text());
            return false;
        }
    }

    // Adds a column; a column that is already there ends the group quietly (the step has run).
    bool addColumn(const QString& table, const QString& column, const QString& jetType, const QString& def = {})
    {
        // Put together before the checks because their failures are logged with it. For T_Table,
        // dzl, money and 1 it reads ALTER TABLE T_Table ADD COLUMN dzl REAL DEFAULT 1. Names and
        // default are pasted in as SQL, so they must be literals from the steps, not user input.
        QString statement = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, sqlType(jetType));
        if (!def.isEmpty())
            statement += QStringLiteral(" DEFAULT ") + def;
        try {
            // A missing table is a failure to log, a column already there is a quiet end; testing
            // the table first keeps the two apart.
            if (!db::tableExists(m_db, table)) {
                fail(statement, QStringLiteral("no such table: ") + table);
                return false;
            }
            if (db::columnExists(m_db, table, column))
                return false;
        } catch (const db::DbError& e) {
            fail(statement, e.text());
            return false;
        }
        return sql(statement);
    }

    // Creates a table in its current form; a table that is already there ends the group quietly.
    bool createTable(const QString& table)
    {
        // Fetched before the existence test so that an error in that test can be logged with the
        // statement.
        const QString ddl = schema::tableDdl(table);
        try {
            if (db::tableExists(m_db, table))
                return false;
        } catch (const db::DbError& e) {
            fail(ddl, e.text());
            return false;
        }
        // Tested only once the table is known to be missing: an existing table ends quietly even
        // if the schema has no statement for it.
        if (ddl.isEmpty()) {
            fail(QStringLiteral("CREATE TABLE ") + table, QStringLiteral("unknown table"));
            return false;
        }
        return sql(ddl);
    }

    // Changes a column's type. Text widths mean nothing here, so only a change of storage class
    // rebuilds the table, keeping its rows.
    bool alterColumn(const QString& table, const QString& column, const QString& jetType)
    {
        // Text for the log only. SQLite cannot change a column's type this way, so it is never
        // run.
        const QString statement = QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(table, column, jetType);
        try {
            QSqlQuery info = db::exec(m_db, QStringLiteral("select type from pragma_table_info(:v0) where name=:v1 collate nocase"),
                                      {table, column});
            if (!info.next()) {
                fail(statement, QStringLiteral("no such column: ") + column);
                return false;
            }
            const QString current = info.value(0).toString();
            // Ends the read before a possible rebuild: SQLite refuses to drop a table while a
            // statement on the same connection is still reading.
            info.finish();
            const QString wanted = sqlType(jetType);
            // Gives true, unlike addColumn for a column that exists: a type that already fits does
            // not stop a group. Asking for varchar(255) on a TEXT column ends here, with no row
            // touched.
            if (storageClass(current) == storageClass(wanted))
                return true;
            rebuildWithType(table, column, wanted);
            return true;
        } catch (const db::DbError& e) {
            fail(statement, e.text());
            return false;
        }
    }

private:
    void fail(const QString& statement, const QString& error)
    {
        if (m_log)
            m_log(statement, error);
    }

    // Takes the stored CREATE TABLE text, changes the type of one column and the table's name,
    // copies the rows into the new table, drops the old one and gives the new one its name. Errors
    // are thrown to alterColumn, which logs them.
    void rebuildWithType(const QString& table, const QString& column, const QString& type)
    {
        const QString createSql = db::scalar(m_db, QStringLiteral("select sql from sqlite_master where type='table' and name=:v0 collate nocase"),
                                             {table}).toString();
        // Dropping the table drops its indexes too, so their statements are collected beforehand
        // and run again at the end.
        QStringList indexes;
        {
            // The indexes SQLite makes itself for PRIMARY KEY and UNIQUE have null sql; they come
            // back with the new table. The block around this query ends it before the drop.
            QSqlQuery q = db::exec(m_db, QStringLiteral("select sql from sqlite_master where type='index' and tbl_name=:v0 collate nocase and sql is not null"),
                                   {table});
            while (q.next())
                indexes << q.value(0).toString();
        }
        // Group 1 holds the column name and its spacing and is put back; the type and a NOCASE
        // collation behind it are replaced together, so no stray COLLATE remains. With REAL
        // wanted, P_P_Number TEXT COLLATE NOCASE becomes P_P_Number REAL. What follows, such as a
        // DEFAULT, stays.
        const QRegularExpression colDef(
            QStringLiteral(R"((\b%1\s+)(TEXT|REAL|INTEGER|INT|BLOB|ANY)(\s+COLLATE\s+NOCASE)?)")
                .arg(QRegularExpression::escape(column)),
            QRegularExpression::CaseInsensitiveOption);
        QString newSql = createSql;
        newSql.replace(colDef, QStringLiteral("\\1") + type);
        const QString tmpName = table + QStringLiteral("__rebuild");
        // Only the name at the head of the statement changes, quoted or not, so that the new table
        // can stand beside the old one during the copy.
        newSql.replace(QRegularExpression(QStringLiteral(R"(^\s*CREATE TABLE\s+"?\w+"?)"), QRegularExpression::CaseInsensitiveOption),
                       QStringLiteral("CREATE TABLE ") + tmpName);
        const QStringList cols = db::columnNames(m_db, table);
        const QString colList = cols.join(u',');
        db::Transaction tx(m_db);
        db::exec(m_db, newSql);
        // One column list serves both sides, so each value returns to the column it came from.
        // SQLite applies the new type's affinity on the way in: the text 12.5 becomes a number in
        // a REAL column.
        db::exec(m_db, QStringLiteral("insert into %1(%2) select %2 from %3").arg(tmpName, colList, table));
        db::exec(m_db, QStringLiteral("drop table ") + table);
        // The name is free only after the drop, and the saved index statements name the original
        // table, so they have to wait for this rename.
        db::exec(m_db, QStringLiteral("alter table %1 rename to %2").arg(tmpName, table));
        for (const QString& ix : indexes)
            db::exec(m_db, ix);
        tx.commit();
    }

    QSqlDatabase m_db;
    Mode m_mode;
    const FailureLog& m_log;
};

// Turns the flat list of customer types into a tree. It is a single group, so once Father_Num
// exists nothing here runs again and no second root is added. The order counts: the root goes in
// with Father_Num '0', so the next update, which takes rows where it is null, puts just the old
// types under '00000001' with their id as Child_Num. Last, C_Type of the customers changes from
// type name to Child_Num; its where clause keeps values that match no type from becoming null.
void step5(Steps& s)
{
    s.addColumn(QStringLiteral("Customer_Type"), QStringLiteral("Father_Num"), QStringLiteral("varchar(50)"))
        && s.addColumn(QStringLiteral("Customer_Type"), QStringLiteral("Child_Num"), QStringLiteral("varchar(50)"))
        && s.addColumn(QStringLiteral("Customer_Type"), QStringLiteral("NoteName"), QStringLiteral("varchar(50)"))
        && s.addColumn(QStringLiteral("Customer_Type"), QStringLiteral("Folder"), QStringLiteral("bit"))
        && s.addColumn(QStringLiteral("Customer_Type"), QStringLiteral("FileType"), QStringLiteral("int"))
        && s.sql(QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values('0','00000001','所有客户',0,0)"))
        && s.sql(QStringLiteral("update Customer_Type set Father_Num='00000001',Child_Num=id,Folder=0,FileType=0,NoteName=Type_Name where Father_Num is null"))
        && s.sql(QStringLiteral("update CustomerBasic set C_Type=(select t.Child_Num from Customer_Type t where t.Type_Name=CustomerBasic.C_Type) "
                                "where C_Type in (select Type_Name from Customer_Type)"));
}

void step11(Steps& s)
{
    // These calls are not chained: a table or column that is already there does not hold back the
    // ones after it.
    s.createTable(QStringLiteral("Pgd"));
    s.addColumn(QStringLiteral("StockChange"), QStringLiteral("Car_NO"), QStringLiteral("varchar(100)"));
    s.createTable(QStringLiteral("wxlb"));
    s.createTable(QStringLiteral("gzms"));
    // Name and type pairs for both Quotations and PJ_CK, so an entry added here reaches the two
    // tables.
    const QList<QPair<QString, QString>> repairCols = {
        {QStringLiteral("wxlb"), QStringLiteral("varchar(100)")},         {QStringLiteral("Begin_Date_Time"), QStringLiteral("varchar(50)")},
        {QStringLiteral("End_Date_Time"), QStringLiteral("varchar(50)")}, {QStringLiteral("yl"), QStringLiteral("varchar(50)")},
        {QStringLiteral("lcs"), QStringLiteral("int")},                   {QStringLiteral("sxr_Tel"), QStringLiteral("varchar(50)")},
        {QStringLiteral("gzms"), QStringLiteral("varchar(250)")},         {QStringLiteral("fdjh"), QStringLiteral("varchar(100)")},
        {QStringLiteral("cjh"), QStringLiteral("varchar(100)")},
    };
    for (const auto& c : repairCols)
        s.addColumn(QStringLiteral("Quotations"), c.first, c.second);
    for (const auto& c : repairCols)
        s.addColumn(QStringLiteral("PJ_CK"), c.first, c.second);
    s.addColumn(QStringLiteral("Quotations"), QStringLiteral("XS_ZT"), QStringLiteral("int"));
    // SQLite ignores case in table names, so this is the Pgd created above. If its current form
    // already has wxbz, nothing is added.
    s.addColumn(QStringLiteral("pgd"), QStringLiteral("wxbz"), QStringLiteral("varchar(250)"));
}

void step15(Steps& s)
{
    // SQLite gives the rows already stored the default of an added column, so they read 1 at once.
    s.addColumn(QStringLiteral("CustomerBasic"), QStringLiteral("PJ_zk"), QStringLiteral("money"), QStringLiteral("1"));
    s.addColumn(QStringLiteral("CustomerBasic"), QStringLiteral("WX_zk"), QStringLiteral("money"), QStringLiteral("1"));
    // Not tied to the columns being new, so it runs on a rerun as well; the where clause is what
    // spares rates already set. A row with a null PJ_zk gets both rates set to 1.
    s.sql(QStringLiteral("update CustomerBasic set PJ_zk=1,WX_zk=1 where PJ_zk is null"));
    s.addColumn(QStringLiteral("T_Table"), QStringLiteral("dzl"), QStringLiteral("money"), QStringLiteral("1"));
    s.addColumn(QStringLiteral("T_Table1"), QStringLiteral("dzl"), QStringLiteral("money"), QStringLiteral("1"));
    // The rates are set to 1 only where the column arrives now: a rerun keeps stored rates.
    for (const QString& table : {QStringLiteral("TempSheet"), QStringLiteral("Del_StockChange"), QStringLiteral("StockChange"),
                                 QStringLiteral("Quotations"), QStringLiteral("pgd")})
        s.addColumn(table, QStringLiteral("dzl"), QStringLiteral("money"), QStringLiteral("1"))
            && s.sql(QStringLiteral("update %1 set dzl=1").arg(table));

    // Saved layouts of the grids whose columns changed.
    IniFile ini(apphome::sysSetupIni());
    // The removal has no rerun test: these keys are deleted each time the step runs, which also
    // discards layouts saved since.
    const QList<QPair<QString, QString>> keys = {
        {QStringLiteral("F_S_XS"), QStringLiteral("DBGridEh1")},          {QStringLiteral("F_S_XSTH"), QStringLiteral("DBGridEh1")},
        {QStringLiteral("F_wx_Quotations"), QStringLiteral("DBGridEh1")}, {QStringLiteral("F_wx_Quotations"), QStringLiteral("DBGridEh2")},
        {QStringLiteral("F_wx_wxd"), QStringLiteral("DBGridEh1")},        {QStringLiteral("F_wx_wxd"), QStringLiteral("DBGridEh2")},
        {QStringLiteral("F_wx_wxll"), QStringLiteral("DBGridEh1")},       {QStringLiteral("F_wx_pgd"), QStringLiteral("DBGridEh1")},
        {QStringLiteral("F_wx_fyjs"), QStringLiteral("DBGridEh1")},       {QStringLiteral("F_wx_fyjs"), QStringLiteral("DBGridEh2")},
    };
    for (const auto& k : keys)
        ini.deleteKey(k.first, k.second);
}

void step19(Steps& s)
{
    s.addColumn(QStringLiteral("PartBasic"), QStringLiteral("hjwz"), QStringLiteral("varchar(50)"));
    s.createTable(QStringLiteral("hjwz"));
    s.addColumn(QStringLiteral("CustomerBasic"), QStringLiteral("C_Personnel_Name"), QStringLiteral("varchar(100)"));
    // The row of zeros goes in only when the table was created just now, so a rerun cannot add a
    // second one.
    s.createTable(QStringLiteral("SMS_SYS"))
        && s.sql(QStringLiteral("insert into SMS_SYS(hysr,hyjf,hyxf,Net,dhjf,Auto_dl,khxf) values(0,0,0,0,0,0,0)"));
    s.createTable(QStringLiteral("SMS_Record"));
    // A column added without a default is null in the rows already stored, hence the update. It
    // runs once, as addColumn gives false from then on and later choices are kept.
    s.addColumn(QStringLiteral("Sys_Setup"), QStringLiteral("SMS_TX"), QStringLiteral("bit"))
        && s.sql(QStringLiteral("update Sys_Setup set SMS_TX=1"));
    s.addColumn(QStringLiteral("Member"), QStringLiteral("SrSMS_ZT"), QStringLiteral("varchar(50)"))
        && s.sql(QStringLiteral("update Member set SrSMS_ZT=''"));
}

void step21(Steps& s)
{
    s.createTable(QStringLiteral("T_OpenTempSP"));
    s.addColumn(QStringLiteral("TempSheet"), QStringLiteral("dj_bz"), QStringLiteral("varchar(250)"));
    // Rebuilds StockChange only if InvoiceNO is not stored as text yet; the 250 plays no part.
    s.alterColumn(QStringLiteral("StockChange"), QStringLiteral("InvoiceNO"), QStringLiteral("varchar(250)"));
    // The remark column of pgd becomes a plain text column; here every text column is one
    // already, so the stored remarks stay whole. Only a missing column is added.
    s.addColumn(QStringLiteral("pgd"), QStringLiteral("bz"), QStringLiteral("varchar(255)"));
}

void step22(Steps& s)
{
    s.createTable(QStringLiteral("Lld"));
    s.createTable(QStringLiteral("jcxm"));
    s.createTable(QStringLiteral("jcxf"));
    s.createTable(QStringLiteral("jcmc"));
    s.addColumn(QStringLiteral("CustomerBasic"), QStringLiteral("C_Jf"), QStringLiteral("money"), QStringLiteral("0"))
        && s.sql(QStringLiteral("update CustomerBasic set C_Jf=0"));
    // The points rule gets its first values only where its columns arrive now.
    const bool addedJe = s.addColumn(QStringLiteral("Sys_Setup"), QStringLiteral("jfje"), QStringLiteral("money"), QStringLiteral("0"));
    // Two flags in place of one group: a database that has jfje but lacks jfjf still gets jfjf,
    // and its stored jfje is kept.
    const bool addedJf = s.addColumn(QStringLiteral("Sys_Setup"), QStringLiteral("jfjf"), QStringLiteral("money"), QStringLiteral("0"));
    // Rows already stored go from the default 0 to 10 here, while rows inserted later without a
    // value still get 0.
    if (addedJe)
        s.sql(QStringLiteral("update Sys_Setup set jfje=10"));
    if (addedJf)
        s.sql(QStringLiteral("update Sys_Setup set jfjf=1"));
    s.createTable(QStringLiteral("jfjl"));
    s.addColumn(QStringLiteral("Sys_Setup"), QStringLiteral("jfbz_add"), QStringLiteral("text"));
    s.addColumn(QStringLiteral("Sys_Setup"), QStringLiteral("jfbz_dec"), QStringLiteral("text"));
    s.addColumn(QStringLiteral("PJ_CK"), QStringLiteral("YFK_je"), QStringLiteral("money"), QStringLiteral("0"))
        && s.sql(QStringLiteral("update PJ_CK set YFK_je=0"));
}

// Operator ids longer than two characters get their position in Users as "01", "02", ...
// An id that another operator already has is not given twice: that row keeps its id.
void step24(const QSqlDatabase& db, Steps& s)
{
    QStringList ids;
    {
        // Read into a list first, so that the updates below do not change Users under a running
        // query. The rowid order fixes the position that each operator is numbered by.
        QSqlQuery q = db::exec(db, QStringLiteral("select id from Users order by rowid"));
        while (q.next())
            ids << q.value(0).toString();
    }
    int count = 0;
    for (const QString& id : ids) {
        // Counts short ids as well, so the number is the row's position: with the ids 01, admin,
        // 03 the second row becomes 02.
        ++count;
        if (id.size() <= 2)
            continue;
        // Pads to two digits without cutting longer numbers: 7 gives 07, 12 gives 12 and 100 gives
        // 100.
        const QString newId = QStringLiteral("%1").arg(count, 2, 10, QLatin1Char('0'));
        const QString statement = QStringLiteral("update Users set id=:v0 where id=:v1");
        // Asked again for each row, since an earlier turn of the loop may have just given out this
        // id.
        const bool taken = db::scalar(db, QStringLiteral("select count(*) from Users where id=:v0"), {newId}).toInt() > 0;
        if (taken) {
            // SQLite allows raise() only inside a trigger, so it refuses this select, and sql()
            // logs it with the taken id in its text. No row changes. A rerun passes over the clash
            // without a log entry.
            if (!s.rerun())
                s.sql(QStringLiteral("select raise(abort, 'operator id %1 is taken') ").arg(newId));
            continue;
        }
        s.sql(statement, {newId, id});
    }
}

} // namespace

int databaseVersion(const QSqlDatabase& db)
{
    // The maximum of an empty Data_ver is null, which toInt turns into 0, so runPending then
    // begins with step 1.
    return db::scalar(db, QStringLiteral("select max(D_VER) from Data_ver")).toInt();
}

// The monthly movement totals: the table where it is missing, then every total recounted (a
// rerun recounts too; the totals are derived data).
static void movementTotals(const QSqlDatabase& db, const FailureLog& log)
{
    // With IF NOT EXISTS the statement does nothing where the table stands, and the recount
    // follows in either case.
    const QString ddl = schema::tableDdl(QStringLiteral("StockMonth")).replace(QStringLiteral("CREATE TABLE"),
                                                                               QStringLiteral("CREATE TABLE IF NOT EXISTS"));
    try {
        db::exec(db, ddl);
        ledger::rebuildMovementTotals(db);
    } catch (const db::DbError& e) {
        // The recount shares this handler, so its errors are logged under the table's statement
        // too.
        if (log)
            log(ddl, e.text());
    }
}

// Runs one step. A number that databases have recorded is not visited again by runPending, so new
// work needs a new case and a higher kCurrentVersion. As rerunAll repeats the steps, each must
// bear a second run: through && behind addColumn or createTable, a where clause, or a rerun()
// test.
void UpgradeDatabase(const QSqlDatabase& db, int step, Mode mode, const FailureLog& log)
{
    Steps s(db, mode, log);
    const QString money = QStringLiteral("money");
    switch (step) {
    case 1:
        s.addColumn(QStringLiteral("PJ_CK"), QStringLiteral("FK_ZT"), QStringLiteral("bit"));
        s.addColumn(QStringLiteral("PJ_RK"), QStringLiteral("FK_ZT"), QStringLiteral("bit"));
        break;
    case 2:
        s.createTable(QStringLiteral("FcWx"));
        break;
    case 3:
        s.addColumn(QStringLiteral("C_CarBasic"), QStringLiteral("Drivers_Name"), QStringLiteral("varchar(50)"));
        s.addColumn(QStringLiteral("C_CarBasic"), QStringLiteral("Drivers_Tel"), QStringLiteral("varchar(50)"));
        break;
    case 4:
        // The select has no join condition, so it pairs every user with every warehouse row: 3
        // users and 2 rows of WareBasic give 6 rows. It runs only when U_Ware is new, which keeps
        // later changes to the pairs.
        s.createTable(QStringLiteral("U_Ware"))
            && s.sql(QStringLiteral("insert into U_Ware(U_Name,w_name) select u_name,w_name from Users,WareBasic"));
        break;
    case 5:
        step5(s);
        break;
    case 6:
        s.addColumn(QStringLiteral("Sys_Setup"), QStringLiteral("SPid"), QStringLiteral("bit"))
            && s.sql(QStringLiteral("update Sys_Setup set SPid=0"));
        break;
    case 7:
        // Each pair stands alone: the new column is null in stored rows and the update makes it 0,
        // but a column that was already there keeps its amounts.
        s.addColumn(QStringLiteral("ProvideBasic"), QStringLiteral("Provide_Qcje"), money)
            && s.sql(QStringLiteral("update ProvideBasic set Provide_Qcje=0"));
        s.addColumn(QStringLiteral("CustomerBasic"), QStringLiteral("Customer_Qcje"), money)
            && s.sql(QStringLiteral("update CustomerBasic set Customer_Qcje=0"));
        s.addColumn(QStringLiteral("PJ_RK"), QStringLiteral("YFK_JE"), money) && s.sql(QStringLiteral("update PJ_RK set YFK_JE =0"));
        s.addColumn(QStringLiteral("PJ_CK"), QStringLiteral("YFK_JE"), money) && s.sql(QStringLiteral("update PJ_CK set YFK_JE =0"));
        // Rows from before the column existed are all put under 'admin'.
        s.addColumn(QStringLiteral("PJ_RK"), QStringLiteral("U_Name"), QStringLiteral("varchar(100)"))
            && s.sql(QStringLiteral("update PJ_RK set U_Name ='admin'"));
        s.addColumn(QStringLiteral("PJ_CK"), QStringLiteral("U_Name"), QStringLiteral("varchar(100)"))
            && s.sql(QStringLiteral("update PJ_CK set U_Name ='admin'"));
        break;
    case 8:
        // Clears the shortcut panel once, when a database first reaches this step.
        if (!s.rerun())
            s.sql(QStringLiteral("delete from Often"));
        break;
    case 11:
        step11(s);
        break;
    case 12:
        s.addColumn(QStringLiteral("TempSheet"), QStringLiteral("Personnel_Name_wx"), QStringLiteral("varchar(100)"));
        break;
    case 13:
        s.addColumn(QStringLiteral("Xj_Yh_jl"), QStringLiteral("T_ID"), QStringLiteral("varchar(20)"));
        break;
    case 15:
        step15(s);
        break;
    case 16:
        s.alterColumn(QStringLiteral("Quotations"), QStringLiteral("bz"), QStringLiteral("varchar(255)"));
        s.addColumn(QStringLiteral("pgd"), QStringLiteral("yl"), QStringLiteral("varchar(50)"));
        s.addColumn(QStringLiteral("pgd"), QStringLiteral("lcs"), QStringLiteral("int"), QStringLiteral("0"));
        s.addColumn(QStringLiteral("pgd"), QStringLiteral("EngineNO"), QStringLiteral("varchar(50)"));
        s.addColumn(QStringLiteral("pgd"), QStringLiteral("ShelfNO"), QStringLiteral("varchar(50)"));
        break;
    case 17:
        s.addColumn(QStringLiteral("PJ_CK"), QStringLiteral("pgd_id"), QStringLiteral("varchar(50)"));
        s.createTable(QStringLiteral("wx_fjz"));
        break;
    case 18:
        s.addColumn(QStringLiteral("PJ_CK"), QStringLiteral("Next_by"), QStringLiteral("varchar(50)"));
        break;
    case 19:
        step19(s);
        break;
    case 20:
        s.createTable(QStringLiteral("khxsje"));
        s.createTable(QStringLiteral("khxsthje"));
        break;
    case 21:
        step21(s);
        break;
    case 22:
        step22(s);
        break;
    case 23:
        s.addColumn(QStringLiteral("ProvideBasic"), QStringLiteral("mr"), QStringLiteral("bit"), QStringLiteral("0"))
            && s.sql(QStringLiteral("update ProvideBasic set mr=0"));
        s.addColumn(QStringLiteral("CustomerBasic"), QStringLiteral("mr"), QStringLiteral("bit"), QStringLiteral("0"))
            && s.sql(QStringLiteral("update CustomerBasic set mr=0"));
        break;
    case 24:
        step24(db, s);
        break;
    case 25:
        // Rebuilds PartBasic with its rows unless the column is REAL already, so a rerun leaves
        // the table alone.
        s.alterColumn(QStringLiteral("PartBasic"), QStringLiteral("P_P_Number"), money);
        break;
    case 26:
        s.addColumn(QStringLiteral("T_OpenTempSP"), QStringLiteral("dzl"), money, QStringLiteral("1"));
        break;
    case 27:
        s.addColumn(QStringLiteral("C_CarBasic"), QStringLiteral("c_yl"), QStringLiteral("varchar(50)"));
        s.addColumn(QStringLiteral("C_CarBasic"), QStringLiteral("c_lcs"), QStringLiteral("varchar(50)"));
        break;
    case 28:
        movementTotals(db, log);
        break;
    default: // 0, 9, 10 and 14 have nothing to do
        break;
    }
}

QStringList lookupIndexes()
{
    // Worked out at the first call and kept, as the script it is read from is part of the program.
    static const QStringList statements = [] {
        QStringList out;
        // Takes single statements that start a line and end it with a semicolon. The capture
        // leaves out both CREATE INDEX and the semicolon, so CREATE INDEX ix_a ON T(c); comes out
        // as CREATE INDEX IF NOT EXISTS ix_a ON T(c). CREATE UNIQUE INDEX does not match and is
        // not in the list.
        static const QRegularExpression re(QStringLiteral(R"(^CREATE INDEX (\w+ ON \w+\([^;]*);$)"),
                                           QRegularExpression::MultilineOption);
        auto it = re.globalMatch(schema::accountSetScript());
        while (it.hasNext())
            out << QStringLiteral("CREATE INDEX IF NOT EXISTS ") + it.next().captured(1);
        return out;
    }();
    return statements;
}

void ensureIndexes(const QSqlDatabase& db, const FailureLog& log)
{
    // Indexes an index of the template now covers.
    static const QStringList superseded{QStringLiteral("DROP INDEX IF EXISTS ix_PJ_CK_totals"),
                                        QStringLiteral("DROP INDEX IF EXISTS ix_Part_Class_child"),
                                        QStringLiteral("DROP INDEX IF EXISTS ix_StockChange_part"),
                                        QStringLiteral("DROP INDEX IF EXISTS ix_Stock_part"),
                                        QStringLiteral("DROP INDEX IF EXISTS ix_StockChange_kind_day"),
                                        QStringLiteral("DROP INDEX IF EXISTS ix_PJ_RK_supplier"),
                                        QStringLiteral("DROP INDEX IF EXISTS ix_StockChange_off_totals"),
                                        QStringLiteral("DROP INDEX IF EXISTS ix_PJ_CK_customer")};
    // Drops come first, then the creations. A name in both lists would be dropped and built again
    // on each call, so a name listed above must not return to the template.
    for (const QString& statement : superseded + lookupIndexes()) {
        try {
            // Caught one by one, so an index that cannot be made does not keep the others from
            // being tried.
            db::exec(db, statement);
        } catch (const db::DbError& e) {
            if (log)
                log(statement, e.text());
        }
    }
}

int runPending(const QSqlDatabase& db, const FailureLog& log)
{
    // Without a given log this reference keeps the temporary writer alive until the function
    // returns, which Steps relies on as it stores only a reference.
    const FailureLog& useLog = log ? log : useLogWriter(db);
    int v = databaseVersion(db);
    int ran = 0;
    // From version 25 to a current 28 this runs 26, 27 and 28 and returns 3. A database at or
    // above the current version runs no step but still gets its indexes and statistics.
    while (v < schema::kCurrentVersion) {
        ++v;
        UpgradeDatabase(db, v, Mode::Pending, useLog);
        // Written after the step, so a run broken off inside a step meets that step again next
        // time. Failures that were only logged do not hold the row back.
        db::exec(db, QStringLiteral("insert into Data_ver(D_VER) values(:v0)"), {v});
        ++ran;
    }
    // Left until the steps are through, because an index may name a table or column that one of
    // them has just added.
    ensureIndexes(db, useLog);
    db::keepStatistics(db);
    return ran;
}

void rerunAll(const QSqlDatabase& db, const FailureLog& log)
{
    const FailureLog useLog = log ? log : useLogWriter(db);
    // Goes by number alone, whatever Data_ver says. The rising order matters, as later steps
    // extend tables that earlier ones create: step 15 adds dzl to the pgd of step 11.
    for (int step = 0; step <= schema::kCurrentVersion; ++step)
        UpgradeDatabase(db, step, Mode::Rerun, useLog);
    ensureIndexes(db, useLog);
    db::keepStatistics(db);
}

FailureLog useLogWriter(const QSqlDatabase& db)
{
    // The copy of db is a handle to the same connection, so the writer does not depend on the
    // caller's variable. Time and user name are read at each failure, not when the writer is made.
    return [db](const QString& statement, const QString& error) {
        // An error leaving this function would pass through Steps::fail and break off the upgrade,
        // so it ends here.
        try {
            db::exec(db, QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
                     {datetext::nowText(), loginState().UserName,
                      QStringLiteral("升级数据库语句失败：") + statement.simplified() + QStringLiteral("；") + error});
        } catch (const db::DbError&) {
            // without a log table there is nowhere to write
        }
    };
}

} // namespace upgrade
