#include "core/Schema.h"
#include "core/Upgrade.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QtTest>

class TestSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshHomeGetsRegistryTemplateAndDefaultSet();
    void everyTableOfTheScriptIsThere();
    void everyUpgradeStepFindsItsWorkDone();
    void seedRows();
    void typesAndCaseAreEnforced();
    void existingFilesAreLeftAlone();
};

void TestSchema::freshHomeGetsRegistryTemplateAndDefaultSet()
{
    testing::TestHome home;
    schema::ensureHomeFiles();
    for (const QString& f : {schema::kRegistryFile, schema::kTemplateFile, schema::kDefaultSetFile}) {
        const QFileInfo fi(home.path(f));
        QVERIFY2(fi.isFile(), qPrintable(f));
        QCOMPARE(fi.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }
    QSqlDatabase reg = db::openSqlite(QStringLiteral("reg"), home.path(schema::kRegistryFile));
    QSqlQuery q = db::exec(reg, QStringLiteral("select id,DB_Path,zt from DB"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(QFileInfo(q.value(1).toString()).canonicalFilePath(), QFileInfo(home.path(schema::kDefaultSetFile)).canonicalFilePath());
    QCOMPARE(q.value(2).toInt(), 1);
    QVERIFY(!q.next());
    q = QSqlQuery();
    reg = QSqlDatabase();
    db::closeConnection(QStringLiteral("reg"));

    QSqlDatabase set = db::openSqlite(QStringLiteral("set"), home.path(schema::kDefaultSetFile));
    QCOMPARE(upgrade::databaseVersion(set), 27);
    QCOMPARE(db::scalar(set, QStringLiteral("select count(distinct D_VER) from Data_ver where D_VER between 1 and 27")).toInt(), 27);
    set = QSqlDatabase();
    db::closeConnection(QStringLiteral("set"));
}

void TestSchema::everyTableOfTheScriptIsThere()
{
    testing::OpenSet s;
    const QStringList tables = schema::accountSetTables();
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

void TestSchema::everyUpgradeStepFindsItsWorkDone()
{
    // On a new set each step finds its tables and columns already there: nothing fails but the
    // one table the template never had.
    testing::OpenSet s;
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
    const QList<int> lengths = {26, 17, 23, 14, 13, 10, 10};
    for (int i = 0; i < lengths.size(); ++i)
        QCOMPARE(q.value(i + 1).toString(), QString(lengths[i], u'1'));
    q.finish();
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select NoteName from Part_Class where Father_Num='0' and Child_Num='00000001'")).toString(),
             QStringLiteral("所有车型"));
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select NoteName from Customer_Type where Father_Num='0' and Child_Num='00000001'")).toString(),
             QStringLiteral("所有客户"));
    for (const QString& t : {QStringLiteral("Sys_Setup"), QStringLiteral("SMS_SYS"), QStringLiteral("Company")})
        QCOMPARE(db::scalar(s.db(), QStringLiteral("select count(*) from ") + t).toInt(), 1);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select jfje from Sys_Setup")).toInt(), 10);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select jfjf from Sys_Setup")).toInt(), 1);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select SMS_TX from Sys_Setup")).toInt(), 1);
}

void TestSchema::typesAndCaseAreEnforced()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    // Inserts that leave money and rates out get 0 and 1.
    db::exec(db, QStringLiteral("insert into StockChange(id,P_ID,Zt) values('RK1','A-1',2)"));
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
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL) values('总库','AB-1',1)")));
    // Document headers are unique.
    db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt) values('SK20240101120000',1)"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt) values('SK20240101120000',1)")));
    // Passwords compare exactly.
    db::exec(db, QStringLiteral("update Users set U_Pass='Secret' where U_Name='ADMIN'"));
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from Users where U_Pass='secret'")).toInt(), 0);
}

void TestSchema::existingFilesAreLeftAlone()
{
    testing::TestHome home;
    schema::ensureHomeFiles();
    {
        QSqlDatabase set = db::openSqlite(QStringLiteral("set"), home.path(schema::kDefaultSetFile));
        db::exec(set, QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values('2024-01-01 00:00:00','admin','kept')"));
        set = QSqlDatabase();
        db::closeConnection(QStringLiteral("set"));
    }
    QFile::remove(home.path(schema::kTemplateFile));
    schema::ensureHomeFiles();
    QVERIFY(QFileInfo::exists(home.path(schema::kTemplateFile)));
    QSqlDatabase set = db::openSqlite(QStringLiteral("set"), home.path(schema::kDefaultSetFile));
    QCOMPARE(db::scalar(set, QStringLiteral("select count(*) from UseLog where Content='kept'")).toInt(), 1);
    set = QSqlDatabase();
    db::closeConnection(QStringLiteral("set"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, schema::createAccountSetFile(home.path(schema::kDefaultSetFile)));
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
