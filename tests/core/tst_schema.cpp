/*
 * Checks the database files a home directory receives, the tables, seed rows and constraints of a
 * new account set, the report on a damaged set, and the modes of the files written. Tests of the
 * database contents work through testing::OpenSet; those about files use testing::TestHome, call
 * schema::ensureHomeFiles and open any named connections themselves. Such a connection has to lose
 * its queries and handles before it is closed. The last test also changes process-wide state,
 * namely the umask and the home variable, and sets both back when it is through.
 */
#include "core/DataModule.h"
#include "core/Schema.h"
#include "core/Upgrade.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Gives the permission bits including setuid, setgid and sticky, without the file type: a plain
// file with st_mode 0100644 yields 0644. A path that cannot be examined yields -1, which equals no
// expected mode.
int modeOf(const QString& path)
{
    // The keyword struct is needed because the function stat hides the type of the same name.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshHomeGetsRegistryTemplateAndDefaultSet();
    void everyTableOfTheScriptIsThere();
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row, so each row starts with an OpenSet of its own.
    void setCheckNamesWhatASetLacks_data();
    void setCheckNamesWhatASetLacks();
    void everyUpgradeStepFindsItsWorkDone();
    void seedRows();
    void firstDayRows();
    void typesAndCaseAreEnforced();
    void existingFilesAreLeftAlone();
    void homeAndSettingsFilesArePrivate();
};

void TestSchema::freshHomeGetsRegistryTemplateAndDefaultSet()
{
    testing::TestHome home;
    schema::ensureHomeFiles();
    for (const QString& f : {schema::kRegistryFile, schema::kTemplateFile, schema::kDefaultSetFile}) {
        const QFileInfo fi(home.path(f));
        QVERIFY2(fi.isFile(), qPrintable(f));
        // Only the group and other bits are masked in and must come out empty; what the owner may
        // do is not compared.
        QCOMPARE(fi.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }
    QSqlDatabase reg = db::openSqlite(QStringLiteral("reg"), home.path(schema::kRegistryFile));
    QSqlQuery q = db::exec(reg, QStringLiteral("select id,DB_Path,zt from DB"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // Canonical paths are compared so that a symbolic link or another spelling of the home does
    // not matter. Both would be empty for a missing file, but the loop above has shown that the
    // default set exists.
    QCOMPARE(QFileInfo(q.value(1).toString()).canonicalFilePath(), QFileInfo(home.path(schema::kDefaultSetFile)).canonicalFilePath());
    QCOMPARE(q.value(2).toInt(), 1);
    QVERIFY(!q.next());
    // The order counts: Qt can drop a connection cleanly only when no query or database handle
    // refers to it any more, so the query goes first, then the handle, then the connection.
    q = QSqlQuery();
    reg = QSqlDatabase();
    db::closeConnection(QStringLiteral("reg"));

    QSqlDatabase set = db::openSqlite(QStringLiteral("set"), home.path(schema::kDefaultSetFile));
    QCOMPARE(upgrade::databaseVersion(set), schema::kCurrentVersion);
    // The distinct count shows that no version is skipped. If the current version were 3, rows 1,
    // 2, 2, 3 would give 3 and pass, while 1, 3 would give 2 and fail.
    QCOMPARE(db::scalar(set, QStringLiteral("select count(distinct D_VER) from Data_ver where D_VER between 1 and :v0"), {schema::kCurrentVersion}).toInt(),
             schema::kCurrentVersion);
    set = QSqlDatabase();
    db::closeConnection(QStringLiteral("set"));
}

void TestSchema::everyTableOfTheScriptIsThere()
{
    testing::OpenSet s;
    const QStringList tables = schema::accountSetTables();
    // The list comes from the program itself, so an empty or shortened one would let the loop pass
    // without this bound.
    QVERIFY(tables.size() >= 50);
    for (const QString& t : tables)
        QVERIFY2(db::tableExists(s.db(), t), qPrintable(t));
    // The tables every subsystem leans on, with columns that several windows read.
    const QList<QPair<QString, QString>> named = {
        {"PJ_CK", "YS_je"}, {"PJ_CK", "yfk_je"}, {"PJ_CK", "pgd_id"}, {"PJ_RK", "YF_je"}, {"PJ_RK", "FK_ZT"},
        {"StockChange", "KC_sl"}, {"StockChange", "dzl"}, {"StockChange", "Car_NO"}, {"Stock", "Part_CB"},
        {"GhsFk", "FkTo_ID"}, {"KhFk", "Fk_ID"}, {"Del_pj", "dw_Name"}, {"Del_StockChange", "wx_zt"},
        {"TempSheet", "SaveZT"}, {"T_OpenTempSP", "Select_zt"}, {"Quotations", "XS_ZT"}, {"Pgd", "WG_Date_Time"},
        {"Lld", "CType"}, {"CustomerBasic", "C_Jf"}, {"C_CarBasic", "c_lcs"}, {"jfjl", "dqjf"}, {"SMS_SYS", "Auto_dl"},
        {"Users", "U_Other"}, {"Sys_Setup", "jfbz_dec"}, {"Company", "C_Image"}, {"Often", "Sender"},
        {"UseLog", "Content"}, {"CB_Change", "H_CB"}, {"Fy_Sr_jl", "je"}, {"Xj_Yh_jl", "T_ID"}, {"StockPD", "PD_SL"},
        {"PartBasic", "Lately_PurchasePrice"}, {"khxsje", "je"}, {"wx_fjz", "lld_id"}, {"FcWx", "WX_ZT"},
    };
    for (const auto& [t, c] : named)
        QVERIFY2(db::columnExists(s.db(), t, c), qPrintable(t + u'.' + c));
}

void TestSchema::setCheckNamesWhatASetLacks_data()
{
    // Statements run one after another on a new set before it is checked again.
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("named"); // empty: the set is usable
    QTest::newRow("current, column gone") << QStringList{"alter table Often drop column Caption"} << "Often.Caption";
    QTest::newRow("current, table gone") << QStringList{"drop table Often"} << "Often";
    // SQLite ignores case when it looks for an existing table, so a rename that changes nothing
    // but case is refused; the table goes through an intermediate name. The check has to accept
    // both the column and the table in their new spelling.
    QTest::newRow("current, column in other case")
        << QStringList{"alter table Often rename column Caption to CAPTION", "alter table pj_rk rename to PJ_rk_x",
                       "alter table PJ_rk_x rename to pj_rk"}
        << "";
    // Deleting the records above 20 makes the set pass for an older one. What a later upgrade step
    // adds may then be missing, since the upgrade will still bring it.
    QTest::newRow("older, column an upgrade adds gone")
        << QStringList{"delete from Data_ver where D_VER>20", "alter table PJ_RK drop column fk_zt"} << "";
    // The same older version, but this column belongs to the base tables, which no upgrade adds,
    // so the set is reported as faulty.
    QTest::newRow("older, base column gone")
        << QStringList{"delete from Data_ver where D_VER>20", "alter table Users drop column U_Other"} << "Users.U_Other";
    // The counterpart of the second row: the same dropped table is a fault in a current set and
    // none in an older one.
    QTest::newRow("older, only the base tables needed")
        << QStringList{"delete from Data_ver where D_VER>20", "drop table Often"} << "";
}

void TestSchema::setCheckNamesWhatASetLacks()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, named);
    testing::OpenSet s;
    // The untouched set must have no problem, so whatever is reported below comes from the
    // changes.
    QCOMPARE(s.dm()->accountSetProblem(), QString());
    for (const QString& sql : changes)
        db::exec(s.db(), sql);
    const QString problem = s.dm()->accountSetProblem();
    if (named.isEmpty())
        QCOMPARE(problem, QString());
    else
        QVERIFY2(problem.contains(QStringLiteral("缺少 ") + named), qPrintable(problem));
}

void TestSchema::everyUpgradeStepFindsItsWorkDone()
{
    // On a new set each step finds its tables and columns already there: nothing fails but the
    // one table the template never had.
    testing::OpenSet s;
    // Failures are gathered through the callback instead of ending the run, so the count below
    // covers the whole sequence of steps.
    QStringList failures;
    upgrade::rerunAll(s.db(), [&](const QString& statement, const QString& error) { failures << statement + " -> " + error; });
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(QStringLiteral("Member")), qPrintable(failures.join(u'\n')));
}

void TestSchema::seedRows()
{
    testing::OpenSet s;
    QSqlQuery q = db::exec(s.db(), QStringLiteral("select id,U_Setup,U_Purchase,U_Sale,U_Wx,U_Kc,U_Money,U_Other from Users where U_Name='admin'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("01"));
    // In the order of the select list, where column 0 is the id; hence i + 1 below. For i = 0 the
    // value of U_Setup must be 26 characters, each of them 1. A right added to an area makes its
    // string longer and needs the new length here.
    const QList<int> lengths = {26, 17, 23, 14, 13, 10, 10};
    for (int i = 0; i < lengths.size(); ++i)
        QCOMPARE(q.value(i + 1).toString(), QString(lengths[i], u'1'));
    // Ends the read, so the open statement holds no lock on the set during the queries that
    // follow.
    q.finish();
    // The root of the part tree has the father '0' and the code 00000001; first-level categories
    // name that code as their father. The customer tree below is built the same way.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select NoteName from Part_Class where Father_Num='0' and Child_Num='00000001'")).toString(),
             QStringLiteral("所有车型"));
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select NoteName from Customer_Type where Father_Num='0' and Child_Num='00000001'")).toString(),
             QStringLiteral("所有客户"));
    // Parameter tables hold one row, neither none nor several.
    for (const QString& t : {QStringLiteral("Sys_Setup"), QStringLiteral("SMS_SYS"), QStringLiteral("Company")})
        QCOMPARE(db::scalar(s.db(), QStringLiteral("select count(*) from ") + t).toInt(), 1);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select jfje from Sys_Setup")).toInt(), 10);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select jfjf from Sys_Setup")).toInt(), 1);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select SMS_TX from Sys_Setup")).toInt(), 1);
}

void TestSchema::firstDayRows()
{
    // The first-day rows: each list an entry form needs has its entries, the warehouse is the
    // administrator's, the walk-in customer is the default one of an existing type; removing them
    // leaves the roots and the administrator.
    testing::OpenSet shop(testing::FirstDayRows::Kept);
    const QSqlDatabase db = shop.db();
    const auto count = [&db](const char* sql) { return db::scalar(db, QString::fromUtf8(sql)).toInt(); };
    // The two joins test links as well as rows: the warehouse counts only when U_Ware gives it to
    // admin, and the customer only when the type it names exists in Customer_Type.
    const struct {
        const char* sql;
        int rows;
    } firstDay[] = {
        {"select count(*) from Settlement where Settlement='现金' and S_Money=0", 1},
        {"select count(*) from WareBasic join U_Ware on U_Ware.w_name=WareBasic.W_Name where U_Name='admin'", 1},
        {"select count(*) from P_Unit", 13},
        {"select count(*) from Part_Class where Father_Num='00000001'", 4},
        {"select count(*) from Customer_Type where Father_Num='00000001'", 2},
        {"select count(*) from CustomerBasic join Customer_Type on Child_Num=C_Type where mr=1 and C_Name='散客'", 1},
        {"select count(*) from PersonnelBasic where Personnel_Stop=0", 1},
    };
    // The query text doubles as the failure message, so the report names the row that is missing.
    for (const auto& f : firstDay)
        QVERIFY2(count(f.sql) == f.rows, f.sql);
    schema::removeFirstDayRows(db);
    // The joined query text is a temporary; it lives to the end of the full expression, which is
    // long enough for count to read it.
    for (const char* t : {"Settlement", "WareBasic", "U_Ware", "P_Unit", "CustomerBasic", "PersonnelBasic"})
        QVERIFY2(count((QByteArray("select count(*) from ") + t).constData()) == 0, t);
    // Four categories stood below the root before, so a single row left means the children are
    // gone. The same goes for the two customer types.
    QCOMPARE(count("select count(*) from Part_Class"), 1);
    QCOMPARE(count("select count(*) from Customer_Type"), 1);
    QCOMPARE(count("select count(*) from Users where U_Name='admin'"), 1);
}

void TestSchema::typesAndCaseAreEnforced()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    // Inserts that leave money and rates out get 0 and 1.
    db::exec(db, QStringLiteral("insert into StockChange(id,P_ID,Zt) values('RK1','A-1',2)"));
    // Stored as RK1 and looked up as rk1: the id column compares without regard to case, and the
    // omitted quantity reads 0.
    QCOMPARE(db::scalar(db, QStringLiteral("select Sl from StockChange where id='rk1'")).toDouble(), 0.0);
    QCOMPARE(db::scalar(db, QStringLiteral("select dzl from StockChange where id='RK1'")).toDouble(), 1.0);
    QCOMPARE(db::scalar(db, QStringLiteral("select wx_zt from StockChange where id='RK1'")).toInt(), 0);
    // A wrong type is refused.
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::exec(db, QStringLiteral("update StockChange set Sl=:v0"), {QStringLiteral("abc")}));
    // Codes are unique ignoring case.
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name) values('ab-1','x')"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name) values('AB-1','y')")));
    // One stock row per warehouse and part.
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL) values('总库','ab-1',1)"));
    // The key of warehouse and part ignores case too, so ab-1 and AB-1 in one warehouse are the
    // same stock row.
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL) values('总库','AB-1',1)")));
    // Document headers are unique.
    db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt) values('SK20240101120000',1)"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt) values('SK20240101120000',1)")));
    // Passwords compare exactly.
    db::exec(db, QStringLiteral("update Users set U_Pass='Secret' where U_Name='ADMIN'"));
    // Unlike RK1 and rk1 above, Secret and secret are different values.
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from Users where U_Pass='secret'")).toInt(), 0);
}

void TestSchema::existingFilesAreLeftAlone()
{
    testing::TestHome home;
    schema::ensureHomeFiles();
    {
        QSqlDatabase set = db::openSqlite(QStringLiteral("set"), home.path(schema::kDefaultSetFile));
        // A marker row: had the second ensureHomeFiles made the set anew, it would be gone. The
        // connection is closed before that call, so the file is not held open meanwhile.
        db::exec(set, QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values('2024-01-01 00:00:00','admin','kept')"));
        set = QSqlDatabase();
        db::closeConnection(QStringLiteral("set"));
    }
    // Gives the second run something to do: it must replace the missing template and still leave
    // the set beside it untouched.
    QFile::remove(home.path(schema::kTemplateFile));
    schema::ensureHomeFiles();
    QVERIFY(QFileInfo::exists(home.path(schema::kTemplateFile)));
    QSqlDatabase set = db::openSqlite(QStringLiteral("set"), home.path(schema::kDefaultSetFile));
    QCOMPARE(db::scalar(set, QStringLiteral("select count(*) from UseLog where Content='kept'")).toInt(), 1);
    set = QSqlDatabase();
    db::closeConnection(QStringLiteral("set"));
    // Creating a set over an existing file throws instead of overwriting it.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, schema::createAccountSetFile(home.path(schema::kDefaultSetFile)));
}

void TestSchema::homeAndSettingsFilesArePrivate()
{
    testing::TestHome outer;
    // A fixed mask makes the result independent of the tester's own. Under 022 a directory would
    // ordinarily come out as 0755 and a file as 0644, so 0700 and 0600 below must be the program's
    // doing.
    const mode_t oldMask = ::umask(022);
    // A home the program makes, and one that exists with its own modes.
    const QString made = outer.path(QStringLiteral("made/home"));
    const QString kept = outer.path(QStringLiteral("kept"));
    QVERIFY(QDir().mkpath(kept + QStringLiteral("/data")));
    // Set explicitly, because mkpath leaves the modes to the mask and the defaults of the
    // platform.
    for (const QString& f : {kept, kept + QStringLiteral("/data")})
        QVERIFY(::chmod(QFile::encodeName(f).constData(), 0755) == 0);
    const QStringList ini = {QStringLiteral("SysSetup.ini"), QStringLiteral("Sys_Setup.ini"), QStringLiteral("Grid.ini")};
    {
        QFile f(kept + QStringLiteral("/Grid.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Amounts to 0644, a mode the program would not choose itself, so it can be told later
        // whether it was kept.
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    for (const QString& h : {made, kept}) {
        qputenv("DREVOLA_HOME", h.toUtf8());
        // Has to follow the change of the variable, so that the paths asked for next belong to the
        // new home.
        apphome::reset();
        schema::ensureHomeFiles();
        IniFile(apphome::sysSetupIni()).writeString(QStringLiteral("Database"), QStringLiteral("AccountSetPassword"), QStringLiteral("x"));
        IniFile(apphome::smsSetupIni()).writeString(QStringLiteral("SMS"), QStringLiteral("Pass"), QStringLiteral("x"));
        IniFile(apphome::gridIni()).writeInt(QStringLiteral("F_Main"), QStringLiteral("(Default)"), 1);
        // The second write meets a file that already exists, in both homes; its mode must survive
        // the rewriting.
        IniFile(apphome::gridIni()).writeInt(QStringLiteral("F_Main"), QStringLiteral("(Default)"), 2); // rewritten
    }
    ::umask(oldMask);
    QCOMPARE(modeOf(made), 0700);
    QCOMPARE(modeOf(made + QStringLiteral("/data")), 0700);
    for (const QString& f : ini)
        QVERIFY2(modeOf(made + u'/' + f) == 0600, qPrintable(f));
    QCOMPARE(modeOf(kept), 0755);
    QCOMPARE(modeOf(kept + QStringLiteral("/data")), 0755);
    // The old file keeps its 0644 while a settings file new to the same directory gets 0600:
    // existing modes are respected, new files are private.
    QCOMPARE(modeOf(kept + QStringLiteral("/Grid.ini")), 0644);
    QCOMPARE(modeOf(kept + QStringLiteral("/SysSetup.ini")), 0600);
    // Reading back the 2 shows the rewriting took place; otherwise an unchanged mode would prove
    // nothing.
    QCOMPARE(IniFile(kept + QStringLiteral("/Grid.ini")).readInt(QStringLiteral("F_Main"), QStringLiteral("(Default)")), 2);
    // Leads back to the outer home before that object is destroyed.
    qputenv("DREVOLA_HOME", outer.path().toUtf8());
    apphome::reset();
}

// Runs with a QCoreApplication and needs no display; a test that builds a widget would need
// QTEST_MAIN.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
