/*
 * Tests password checking, the order of operator names and the login dialog against a test
 * database. A dialog test opens its own testing::OpenSet, changes rows where it needs to, builds
 * TF_Login on that set's data module and drives it through its widgets. The outcome is then read
 * from the dialog, the tables and loginState(). That state outlives a dialog, so the tests read it
 * only after a login of their own.
 */
#include "core/DataModule.h"
#include "core/Schema.h"
#include "core/SessionRows.h"
#include "core/Login.h"
#include "core/LoginState.h"
#include "core/Upgrade.h"
#include "platform/Db.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }

// The name must already be in the box: findText gives -1 for an unknown one, which leaves nothing
// selected.
void choose(TF_Login& dlg, const QString& name, const QString& password)
{
    dlg.AdvComboBox1->setCurrentIndex(dlg.AdvComboBox1->findText(name));
    dlg.AdvEdit1->setText(password);
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passwords();
    void adminWithTheEmptyPasswordLogsIn();
    void wrongPasswordStays();
    void escEndsTheDialog();
    void operatorGetsHisRightsAndCode();
    void operatorNamesAsAddedOrByCode();
    void loginClearsOnlyHisWorkAndTrimsRecent();
};

void TestLogin::passwords()
{
    const QString h = login::hashPassword(QStringLiteral("秘密1"));
    QVERIFY(login::isHashed(h));
    QVERIFY(login::verifyPassword(h, QStringLiteral("秘密1")));
    QVERIFY(!login::verifyPassword(h, QStringLiteral("秘密2")));
    // Older plain values compare exactly.
    QVERIFY(login::verifyPassword(QStringLiteral("Abc"), QStringLiteral("Abc")));
    QVERIFY(!login::verifyPassword(QStringLiteral("Abc"), QStringLiteral("abc")));
    // A trailing space counts, so neither side may be trimmed before comparing.
    QVERIFY(!login::verifyPassword(QStringLiteral("Abc"), QStringLiteral("Abc ")));
    QVERIFY(login::verifyPassword(QString(), QString()));
    // An empty stored value matches the empty password only; it does not let every password in.
    QVERIFY(!login::verifyPassword(QString(), QStringLiteral("x")));
}

void TestLogin::adminWithTheEmptyPasswordLogsIn()
{
    testing::OpenSet s;
    // Removes the newer version rows before the login, so the databaseVersion check below covers a
    // set that login has to bring up to date.
    db::exec(s.db(), QStringLiteral("delete from Data_ver where D_VER>24"));
    QTreeWidget models, types;
    // The lambdas capture the trees by reference, so the trees are declared first and outlive the
    // dialog.
    TF_Login dlg(*s.dm(), {[&] { return &models; }, [&] { return &types; }, {}});
    choose(dlg, QStringLiteral("admin"), QString());
    dlg.AdvEdit1->setFocus();
    dlg.AdvShapeButton1->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(!dlg.cancelled());
    const LoginState& ls = loginState();
    QCOMPARE(ls.UserName, QStringLiteral("admin"));
    QCOMPARE(ls.UserId, QStringLiteral("01"));
    for (const QString& r : ls.UserRights)
        QCOMPARE(r, QString(67, u'1'));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from UseLog where Content='登录程序' and U_Name='admin'")), 1);
    QCOMPARE(upgrade::databaseVersion(s.db()), schema::kCurrentVersion);
    QCOMPARE(models.topLevelItem(0)->text(0), QStringLiteral("所有车型"));
    QCOMPARE(types.topLevelItem(0)->text(0), QStringLiteral("所有客户"));
    // Only the length is compared, as the time itself differs from run to run.
    QCOMPARE(ls.LoginTime.size(), 19);
    // The plain empty password is now kept in the hashed form and still opens.
    const QString stored = db::scalar(s.db(), QStringLiteral("select U_Pass from Users where U_Name='admin'")).toString();
    QVERIFY(login::isHashed(stored));
    QVERIFY(login::verifyPassword(stored, QString()));
}

void TestLogin::wrongPasswordStays()
{
    testing::OpenSet s;
    db::exec(s.db(), QStringLiteral("update Users set U_Pass=:v0 where U_Name='admin'"), {login::hashPassword(QStringLiteral("pw"))});
    TF_Login dlg(*s.dm(), {});
    dlg.show();
    // Differs from the stored password in case alone, so a comparison that ignores case would fail
    // here.
    choose(dlg, QStringLiteral("admin"), QStringLiteral("PW"));
    dlg.AdvShapeButton1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("您输入的用户密码不正确，请重新输入！"));
    QVERIFY(dlg.isVisible());
    // A refused attempt must leave no login record.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from UseLog")), 0);
    dlg.AdvEdit1->setText(QStringLiteral("pw"));
    // The same dialog accepts a second try, and Return in the password box works like the button.
    QTest::keyClick(dlg.AdvEdit1, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void TestLogin::escEndsTheDialog()
{
    testing::OpenSet s;
    TF_Login dlg(*s.dm(), {});
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.cancelled());
    QVERIFY(dlg.result() != int(QDialog::Accepted));
}

void TestLogin::operatorGetsHisRightsAndCode()
{
    testing::OpenSet s;
    // Id 103 is expected as code 03, its last two characters, while the single character 7 stays
    // as it is. U_Kc arrives in UserRights[4], and a null column reads as an empty string.
    db::exec(s.db(), QStringLiteral("insert into Users(id,U_Name,U_Pass,U_Kc) values('103','甲','k','000000001'),('7','乙','',null)"));
    {
        TF_Login dlg(*s.dm(), {});
        choose(dlg, QStringLiteral("甲"), QStringLiteral("k"));
        dlg.AdvShapeButton1->click();
        QCOMPARE(loginState().UserId, QStringLiteral("03"));
        QCOMPARE(loginState().UserRights[4], QStringLiteral("000000001"));
        QCOMPARE(loginState().UserRights[0], QString());
    }
    TF_Login dlg(*s.dm(), {});
    choose(dlg, QStringLiteral("乙"), QString());
    dlg.AdvShapeButton1->click();
    QCOMPARE(loginState().UserId, QStringLiteral("7"));
    // The login before this one left 000000001 here, so the second must overwrite every right,
    // including those that are null.
    QCOMPARE(loginState().UserRights[4], QString());
}

void TestLogin::operatorNamesAsAddedOrByCode()
{
    testing::OpenSet s;
    // The ids run against the order of insertion: 05 goes in before 03, so the two orders give
    // different lists.
    db::exec(s.db(), QStringLiteral("insert into Users(id,U_Name) values('05','乙'),('03','甲')"));
    QCOMPARE(login::operatorNames(s.db()), (QStringList{QStringLiteral("admin"), QStringLiteral("乙"), QStringLiteral("甲")}));
    QCOMPARE(login::operatorNames(s.db(), login::OperatorOrder::ByCode),
             (QStringList{QStringLiteral("admin"), QStringLiteral("甲"), QStringLiteral("乙")}));
}

void TestLogin::loginClearsOnlyHisWorkAndTrimsRecent()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    // Captions 0 to 24 number the rows by age, which shows later which ones were trimmed.
    for (int i = 0; i < 25; ++i)
        db::exec(db, QStringLiteral("insert into Often(Form,Sender,zt,Caption) values('Sale','AdvShapeButton1',2,:v0)"), {QString::number(i)});
    db::exec(db, QStringLiteral("insert into Often(Form,Sender,zt,Caption) values('KC','AdvShapeButton1',1,'库存调拨')"));
    db::exec(db, QStringLiteral("insert into T_Table(U_Name,id) values('admin','a'),('别人','b')"));
    db::exec(db, QStringLiteral("insert into T_Table1(U_Name,id) values('admin','a'),('别人','b')"));
    // Two of these three rows must stay. Clearing by operator name alone would leave just one.
    db::exec(db, QStringLiteral("insert into StockPD(U_Name,Personnel_Name) values('admin',''),('admin','盘点员'),('别人','')"));
    TF_Login dlg(*s.dm(), {});
    choose(dlg, QStringLiteral("admin"), QString());
    dlg.AdvShapeButton1->click();
    QCOMPARE(count(db, QStringLiteral("select count(*) from Often where zt=2")), 20);
    // Of 25 rows the oldest five, 0 to 4, are gone. The cast matters: compared as text, "10" would
    // come before "5".
    QCOMPARE(count(db, QStringLiteral("select min(cast(Caption as integer)) from Often where zt=2")), 5);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Often where zt=1")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_Table")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_Table1 where U_Name='别人'")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockPD")), 2);
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
