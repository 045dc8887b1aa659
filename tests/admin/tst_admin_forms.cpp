/*
 * Drives the administration dialogs (log viewer, operators and rights, password, parameters,
 * company data, clearing) through their widgets and checks what reaches the database and the login
 * state. Each test opens its own set with testing::OpenSet and then calls asAdmin, because
 * loginState() is shared by the whole process and the dialogs read it. Message boxes are answered
 * and recorded by the set's messages object, and modal windows by onNextModal, so either must be
 * prepared before the click that opens the box. Failures are provoked with SQL triggers or a
 * renamed table, to show that a dialog stays open, its data stays as it was and no wait cursor
 * remains.
 */
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/Login.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "core/admin/AdminRegistration.h"
#include "core/admin/ClearingForm.h"
#include "core/admin/LogForm.h"
#include "core/admin/OperatorForms.h"
#include "core/admin/OperatorService.h"
#include "core/admin/SettingsForms.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

using testing::asAdmin;
using testing::typeAndEnter;
using Tabs = testing::DockedForms;

namespace {

// A null or non-numeric result becomes 0 through toInt, so this suits count(*) queries, which give
// exactly one integer.
int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }

// Sets the whole list, not just the named rows: items missing from names are unticked. A name that
// matches no item is silently ignored, so callers check the list's content first.
void tick(QListWidget* list, const QStringList& names)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(names.contains(list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// The slots don't build on each other's data; a new one should start with OpenSet and asAdmin like
// the rest, or it inherits the login state left by the previous slot.
class TestAdminForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registration();
    void logViewerListsTodayAndPurges();
    void logPurgeNeedsItsRight();
    void operatorMadeInTheDialogsLogsInWithExactlyThat();
    void rightsDialogShortStringsAndCopyMenu();
    void operatorListRefusesAdmin();
    void operatorSaveFailureKeepsTheDialog();
    void ownPasswordDialog();
    void parameterDialog();
    void companyDialog();
    void clearingDialog();
    void failedClearingKeepsTheDialog();
    void clearingMessagesShowWithoutWaitCursor();
    void enterInTheLastBoxGoesToSave();
    void failedLogQueryLeavesNoWaitCursor();
};

void TestAdminForms::registration()
{
    testing::OpenSet s;
    asAdmin();
    registerAdmin(functions::Registry::instance());
    // QVERIFY2 prints the name on failure, which tells which of the six registrations is absent.
    for (const char* name : {"TF_Log", "TF_Set_Use", "TF_ChangePassword", "TF_Set_Parameter", "TF_Company", "TF_Set_Initialization"})
        QVERIFY2(functions::Registry::instance().form(QString::fromLatin1(name)), name);
    loginState().UserName = QStringLiteral("admin");
    // The factory gets a null parent, so no Qt parent deletes the widget and the unique_ptr has to
    // own it.
    std::unique_ptr<QWidget> w(functions::Registry::instance().form(QStringLiteral("TF_ChangePassword"))(nullptr));
    auto* d = qobject_cast<TF_ChangePassword*>(w.get());
    QVERIFY(d);
    QCOMPARE(d->AdvEdit1->text(), QStringLiteral("admin"));
    QVERIFY(!d->AdvEdit1->isEnabled());
}

// Proves the date filter first and the purge second; the purge part relies on the two rows,
// today's and yesterday's, that the first part leaves on show.
void TestAdminForms::logViewerListsTodayAndPurges()
{
    testing::OpenSet s;
    asAdmin();
    QSqlDatabase db = s.db();
    s.dm()->WriteLog(QStringLiteral("今天"));
    // Written by SQL because WriteLog is given only the text here, and this row needs yesterday's
    // date to fall outside the initial range.
    db::exec(db, QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,'admin','昨天')"),
             {QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 12:00:00")});
    TF_Log dlg;
    QCOMPARE(dlg.ComboBox1->currentText(), QStringLiteral("所有操作员"));
    QCOMPARE(dlg.DBGridEh1->rowCount(), 1);
    QCOMPARE(dlg.DBGridEh1->value(0, QStringLiteral("Content")).toString(), QStringLiteral("今天"));
    QCOMPARE(dlg.DBGridEh1->footerText(0), QStringLiteral("记录数："));
    QCOMPARE(dlg.DBGridEh1->footerText(1), QStringLiteral("1"));
    // Moving this date back one day adds yesterday's row while today's stays, so the count goes
    // from 1 to 2.
    dlg.DateTimePicker1->setDate(QDate::currentDate().addDays(-1));
    dlg.BitBtn1->click();
    QCOMPARE(dlg.DBGridEh1->rowCount(), 2);

    // The reply is queued before the click, since the box is opened and answered inside click().
    // No must leave both rows.
    s.messages.answerNext(QMessageBox::No);
    dlg.SpeedButton8->click();
    QCOMPARE(count(db, QStringLiteral("select count(*) from UseLog")), 2);
    s.messages.answerNext(QMessageBox::Yes);
    dlg.SpeedButton8->click();
    QCOMPARE(s.messages.last(), QStringLiteral("是否要删除所有日志吗?"));
    QCOMPARE(dlg.DBGridEh1->rowCount(), 1);
    // The purge writes its own entry, so the log ends with one row and not empty: two rows
    // removed, one added.
    QCOMPARE(dlg.DBGridEh1->value(0, QStringLiteral("Content")).toString(), QStringLiteral("清除所有日志"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from UseLog")), 1);
}

void TestAdminForms::logPurgeNeedsItsRight()
{
    testing::OpenSet s;
    asAdmin();
    s.dm()->WriteLog(QStringLiteral("留下"));
    loginState().UserName = QStringLiteral("甲");
    loginState().UserRights.fill(QString());
    // Twenty-one '1's and a final '0' make 22 positions. With the first 21 granted, the refusal
    // below can't come from an empty rights string.
    loginState().UserRights[0] = QString(21, u'1') + u'0';
    TF_Log dlg;
    bool refused = false;
    // The handler must be set before the click, which blocks while the modal window is open;
    // closing the window lets click() return.
    testing::onNextModal([&](QWidget* w) {
        refused = qobject_cast<TF_Popedom*>(w) != nullptr;
        w->close();
    });
    dlg.SpeedButton8->click();
    QVERIFY(refused);
    // No box was shown, so the right is checked before the purge question is asked.
    QVERIFY(s.messages.shown().isEmpty());
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from UseLog")), 1);
}

// Follows one operator the whole way: created with two of three warehouses, given a single right,
// saved, then logged in. The last loop fails on a right too many as well as on a missing one.
void TestAdminForms::operatorMadeInTheDialogsLogsInWithExactlyThat()
{
    testing::OpenSet s;
    asAdmin();
    QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("insert into WareBasic(id,W_Name) values('100000','总库'),('100001','一库'),('100002','二库')"));
    TF_Set_UseAdd add;
    // The warehouses are inserted before the dialog is constructed, because the list is already
    // filled at this point.
    QCOMPARE(add.CheckListBox1->count(), 3);
    add.AdvEdit1->setText(QStringLiteral("张三"));
    add.AdvEdit2->setText(QStringLiteral("pw"));
    add.AdvEdit3->setText(QStringLiteral("pw"));
    tick(add.CheckListBox1, {QStringLiteral("一库"), QStringLiteral("二库")});
    add.Button1->click();
    QCOMPARE(add.result(), int(QDialog::Accepted));
    QCOMPARE(add.OperatorId, QStringLiteral("02"));

    TF_Set_Use_qx qx;
    qx.OperatorId = add.OperatorId;
    qx.fillTree(operators::readRights(db, qx.OperatorId));
    QCOMPARE(qx.RzCheckTree1->topLevelItemCount(), 7);
    QCOMPARE(qx.RzCheckTree1->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // Tree children count from 0 and rights from 1: child 8 is right 9, stored as the ninth
    // character of U_Kc, "0000000010000". One ticked child among several leaves its parent
    // partially checked.
    qx.RzCheckTree1->topLevelItem(4)->child(8)->setCheckState(0, Qt::Checked);
    QCOMPARE(qx.RzCheckTree1->topLevelItem(4)->checkState(0), Qt::PartiallyChecked);
    qx.show();
    // The window has to be active for the F5 key to reach the dialog's confirm action.
    QVERIFY(QTest::qWaitForWindowActive(&qx));
    QTest::keyClick(&qx, Qt::Key_F5);
    QCOMPARE(qx.result(), int(QDialog::Accepted));
    QCOMPARE(db::scalar(db, QStringLiteral("select U_Kc from Users where id='02'")).toString(), QStringLiteral("0000000010000"));
    // Groups without a tick are still written at full length as zeros, not left null or empty.
    QCOMPARE(db::scalar(db, QStringLiteral("select U_Setup from Users where id='02'")).toString(), QString(26, u'0'));

    TF_Login login(*s.dm(), {});
    login.AdvComboBox1->setCurrentIndex(login.AdvComboBox1->findText(QStringLiteral("张三")));
    login.AdvEdit1->setText(QStringLiteral("pw"));
    login.Button1Click();
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(loginState().UserWarehouses, (QStringList{QStringLiteral("一库"), QStringLiteral("二库")}));
    // Exactly one pair may be true: slot U_Kc with k = 9. Slots and positions both count from 1
    // here.
    for (int slot = 1; slot <= 7; ++slot)
        for (int k = 1; k <= rights::kAdminLength; ++k)
            QCOMPARE(rights::granted(slot, k), slot == rights::U_Kc && k == 9);
}

void TestAdminForms::rightsDialogShortStringsAndCopyMenu()
{
    testing::OpenSet s;
    asAdmin();
    QSqlDatabase db = s.db();
    // Operator 02 has 22 characters in U_Sale where the tree shows 23 entries, and operator 03 has
    // null there, so both a short and a missing string are covered.
    db::exec(db, QStringLiteral("insert into Users(id,U_Name,U_Sale,U_Other) values('02','甲','1111111111111111111111','0'),('03','乙',null,'1111111111')"));
    TF_Set_Use_qx qx;
    qx.OperatorId = QStringLiteral("02");
    qx.fillTree(operators::readRights(db, QStringLiteral("02")));
    qx.fillCopyMenu();
    QTreeWidgetItem* sale = qx.RzCheckTree1->topLevelItem(2);
    QCOMPARE(sale->childCount(), 23);
    QCOMPARE(sale->child(21)->checkState(0), Qt::Checked);
    QCOMPARE(sale->child(22)->checkState(0), Qt::Unchecked); // missing position
    const QStringList items = [&] {
        QStringList t;
        for (QAction* a : qx.PopupMenu1->actions())
            t << a->text();
        return t;
    }();
    // The menu leaves out operator 甲, whose rights are being edited, so index 1 below is 乙.
    QCOMPARE(items, (QStringList{QStringLiteral("操作员：[admin]"), QStringLiteral("操作员：[乙]")}));
    qx.PopupMenu1->actions().at(1)->trigger();
    // Copying replaces the ticks instead of merging them: the null U_Sale of 乙 clears the 22 that
    // were set, while the ten '1's of U_Other tick the whole last group.
    QCOMPARE(sale->checkState(0), Qt::Unchecked);
    QCOMPARE(qx.RzCheckTree1->topLevelItem(6)->checkState(0), Qt::Checked);
    // Nothing is written until confirmed.
    qx.Button2->click();
    QCOMPARE(db::scalar(db, QStringLiteral("select U_Other from Users where id='02'")).toString(), QStringLiteral("0"));
    // Still 22 characters, so showing the string in a tree of 23 entries did not pad the stored
    // value.
    QCOMPARE(db::scalar(db, QStringLiteral("select U_Sale from Users where id='02'")).toString().size(), 22);
}

void TestAdminForms::operatorListRefusesAdmin()
{
    testing::OpenSet s;
    asAdmin();
    db::exec(s.db(), QStringLiteral("insert into Users(id,U_Name) values('02','甲')"));
    TF_Set_Use list;
    QCOMPARE(list.DBGridEh1->rowCount(), 2);
    // Row 0 is admin: deleting and authorising are refused with a message, while editing opens but
    // with the name locked.
    list.DBGridEh1->setCurrentRow(0);
    list.SpeedButton8->click();
    QCOMPARE(s.messages.last(), QStringLiteral("admin为系统管理员不能删除！"));
    list.SpeedButton13->click();
    QCOMPARE(s.messages.last(), QStringLiteral("admin为系统管理员，不能授权！"));
    bool nameLocked = false;
    testing::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<TF_Set_UseAdd*>(w);
        // The null test on d comes first, so a different modal window leaves nameLocked false and
        // fails the test instead of crashing it.
        nameLocked = d && !d->AdvEdit1->isEnabled() && d->windowTitle() == QStringLiteral("修改操作员");
        w->close();
    });
    list.SpeedButton7->click();
    QVERIFY(nameLocked);

    // The logged-in operator is not deleted; another one is, after the question.
    list.DBGridEh1->setCurrentRow(1);
    // Renaming the session user makes the selected row the logged-in operator, so the delete is
    // refused. Setting admin back lets the same row go through to the question.
    loginState().UserName = QStringLiteral("甲");
    list.SpeedButton8->click();
    QCOMPARE(s.messages.last(), QStringLiteral("该操作员正在使用系统，不能删除！"));
    loginState().UserName = QStringLiteral("admin");
    s.messages.answerNext(QMessageBox::Yes);
    list.SpeedButton8->click();
    QCOMPARE(s.messages.last(), QStringLiteral("是否要删除该操作员?"));
    QCOMPARE(list.DBGridEh1->rowCount(), 1);
}

void TestAdminForms::operatorSaveFailureKeepsTheDialog()
{
    testing::OpenSet s;
    asAdmin();
    // The trigger aborts the insert inside SQLite, so the error text "injected" can be traced from
    // the database to the message box.
    db::exec(s.db(), QStringLiteral("create trigger no_user before insert on Users begin select raise(abort,'injected'); end"));
    TF_Set_UseAdd add;
    // The dialog must be shown, or the isVisible check after the failed save would fail regardless
    // of what the save did.
    add.show();
    add.AdvEdit1->setText(QStringLiteral("丙"));
    add.Button1->click();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("保存失败"));
    QVERIFY(s.messages.last().contains(QStringLiteral("injected")));
    QVERIFY(add.isVisible());
    // Only the set's initial operator is left; the failed insert added nothing.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Users")), 1);

    add.AdvEdit1->clear();
    add.Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("操作员名称不能为空！"));
}

// Each click corrects just the field the previous message complained about, so the three outcomes
// are reached in turn: new passwords differ, old password wrong, change accepted.
void TestAdminForms::ownPasswordDialog()
{
    testing::OpenSet s;
    asAdmin();
    TF_ChangePassword d;
    d.show();
    d.AdvEdit1->setText(QStringLiteral("admin"));
    d.AdvEdit3->setText(QStringLiteral("new"));
    d.AdvEdit4->setText(QStringLiteral("other"));
    d.Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("新密码与确认密码不相同，请重新输入！"));
    d.AdvEdit2->setText(QStringLiteral("wrong"));
    d.AdvEdit4->setText(QStringLiteral("new"));
    d.Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("旧密码不正确，请重新输入！"));
    d.AdvEdit2->clear();
    d.Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("密码修改完成！"));
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // Checked through login::verifyPassword, so the test does not depend on the form in which
    // U_Pass holds the password.
    QVERIFY(login::verifyPassword(db::scalar(s.db(), QStringLiteral("select U_Pass from Users where U_Name='admin'")).toString(), QStringLiteral("new")));
}

void TestAdminForms::parameterDialog()
{
    testing::OpenSet s;
    asAdmin();
    // A zero PurchasePrice_TS is what makes CheckBox1 start unticked and its value box disabled.
    db::exec(s.db(), QStringLiteral("update Sys_Setup set PurchasePrice_TS=0,jfje=10,jfjf=1"));
    TF_Set_Parameter d;
    d.show();
    QVERIFY(!d.CheckBox1->isChecked());
    QVERIFY(!d.AdvEdit2->isEnabled());
    d.CheckBox1->click();
    QVERIFY(d.AdvEdit2->isEnabled());
    d.AdvEdit2->setValue(3.456);
    // Unticking resets the value to 0 as well as disabling the box, so an old figure can't come
    // back when it is ticked again.
    d.CheckBox1->click();
    QCOMPARE(d.AdvEdit2->value(), 0.0);
    QVERIFY(!d.AdvEdit2->isEnabled());
    d.CheckBox1->click();
    d.AdvEdit2->setValue(5.5);
    d.AdvEdit1->setText(QStringLiteral("粤A"));
    d.AdvEdit3->setValue(10.5);
    d.AdvEdit4->setValue(3);
    d.CheckBox3->setChecked(true);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(&d, Qt::Key_F5);
    QCOMPARE(s.messages.last(), QStringLiteral("保存成功！"));
    QVERIFY(d.isVisible());
    QCOMPARE(loginState().SysCarID, QStringLiteral("粤A"));
    QCOMPARE(loginState().SysPurchasePriceTS.toString(2), QStringLiteral("5.50"));
    // The login state holds a whole number: 10.5 was entered and is 10 here, while the table keeps
    // 10.5 as the last check shows.
    QCOMPARE(loginState().SysJfje, 10);
    QCOMPARE(loginState().SysJfjf, 3);
    QCOMPARE(loginState().SysSpidLen, 5);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select jfje from Sys_Setup")).toDouble(), 10.5);
}

void TestAdminForms::companyDialog()
{
    testing::OpenSet s;
    asAdmin();
    TF_Company d;
    d.AdvEdit1->setText(QStringLiteral("本店"));
    d.AdvEdit4->setText(QStringLiteral("电话1"));
    d.AdvEdit5->setText(QStringLiteral("传真1"));
    QImage picture(30, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString bmp = s.home.path(QStringLiteral("logo.bmp"));
    QVERIFY(picture.save(bmp, "BMP"));
    QVERIFY(d.loadPicture(bmp));
    const QByteArray jpeg = d.imageData();
    // FF D8 FF opens a JPEG stream, so the BMP was converted on loading and not kept as read.
    QVERIFY(jpeg.startsWith("\xFF\xD8\xFF"));
    const QString text = s.home.path(QStringLiteral("note.txt"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // A file that is no picture is refused and the picture loaded earlier stays, byte for byte.
    QVERIFY(!d.loadPicture(text));
    QCOMPARE(d.imageData(), jpeg);
    d.Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("保存成功！"));
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select C_Image from Company")).toByteArray(), jpeg);
    // Joining both columns in a fixed order also catches the two boxes being bound to each other's
    // column.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select C_Tel||C_Fax from Company")).toString(), QStringLiteral("电话1传真1"));
    QCOMPARE(loginState().CompanyName, QStringLiteral("本店"));
    QVERIFY(!loginState().CompanyLogo.isNull());

    // A second dialog proves the picture is read back from the table. Removing it and saving must
    // store null, which the query tells apart from an empty value.
    TF_Company again;
    QCOMPARE(again.imageData(), jpeg);
    again.N2->trigger();
    again.Button1->click();
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Company where C_Image is null")), 1);
    QVERIFY(loginState().CompanyLogo.isNull());
}

void TestAdminForms::clearingDialog()
{
    testing::OpenSet s;
    asAdmin();
    QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("insert into Stock(P_ID) values('p1')"));
    db::exec(db, QStringLiteral("insert into StockChange(P_ID,Date_Time) values('p1','2026-01-01 10:00:00')"));
    s.dm()->WriteLog(QStringLiteral("旧"));
    TF_Set_Initialization d;
    QVERIFY(d.RadioButton1->isChecked());
    QVERIFY(!d.DateTimePicker1->isEnabled());
    // The date boxes follow the radio buttons: this choice enables both, and the next one disables
    // them again.
    d.RadioButton4->click();
    QVERIFY(d.DateTimePicker1->isEnabled() && d.DateTimePicker2->isEnabled());
    d.RadioButton3->click();
    QVERIFY(!d.DateTimePicker2->isEnabled());
    d.Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("初始化数据库完成，请重新启动软件，以免数据出错！"));
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Stock")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange")), 0);
    // group_concat joins all rows, so equality proves that the old entry is gone and that the
    // clearing's own entry is the only one.
    QCOMPARE(db::scalar(db, QStringLiteral("select group_concat(Content) from UseLog")).toString(), QStringLiteral("清除所有营业数据，保留库存数据"));
}

// Makes the clearing fail at its log entry and expects everything rolled back, by comparing full
// table dumps from before and after.
void TestAdminForms::failedClearingKeepsTheDialog()
{
    testing::OpenSet s;
    asAdmin();
    QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("insert into WareBasic(W_Name,id) values('总库','093000')"));
    // Loads 总库 into the login state, so the last check can show that a failed clearing leaves the
    // session's warehouse list alone.
    s.dm()->LoadUserWarehouses();
    const QStringList before = testing::dumpTables(db);
    // A temp trigger lives in the connection's temp schema and not in the set's file. It is
    // created after the first dump and dropped before the second.
    db::exec(db, QStringLiteral("create temp trigger no_log before insert on main.UseLog begin select raise(abort,'injected'); end"));
    TF_Set_Initialization d;
    d.show();
    d.RadioButton2->click();
    d.Button1->click();
    db::exec(db, QStringLiteral("drop trigger temp.no_log"));
    QCOMPARE(s.messages.shown().size(), 1);
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("保存失败"));
    QVERIFY(s.messages.last().contains(QStringLiteral("injected")));
    QVERIFY(d.isVisible());
    QCOMPARE(d.result(), 0);
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(testing::dumpTables(db), before);
    QCOMPARE(loginState().UserWarehouses, QStringList{QStringLiteral("总库")});
}

void TestAdminForms::clearingMessagesShowWithoutWaitCursor()
{
    testing::OpenSet s;
    asAdmin();
    QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("insert into StockChange(P_ID,Date_Time) values('p1','2026-01-01 10:00:00')"));
    QList<bool> cursorAtBox;
    // setAnswerer returns the answerer it replaces, so passing nullptr fetches the set's recorder.
    // The new one notes the cursor and then forwards the request, which keeps s.messages working.
    auto recorder = msg::setAnswerer(nullptr);
    msg::setAnswerer([&](const msg::Request& r) {
        cursorAtBox << (QApplication::overrideCursor() != nullptr);
        return recorder(r);
    });
    db::exec(db, QStringLiteral("create temp trigger refuse before delete on StockChange begin select raise(abort, 'disk I/O error'); end"));
    TF_Set_Initialization d;
    d.RadioButton3->click();
    d.Button1->click();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("保存失败"));
    QVERIFY(s.messages.last().contains(QStringLiteral("disk I/O error")));
    QVERIFY(d.result() != int(QDialog::Accepted));
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange")), 1);
    // With the trigger gone the same dialog is used again, so a failed attempt must leave it able
    // to succeed.
    db::exec(db, QStringLiteral("drop trigger refuse"));
    d.Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("初始化数据库完成，请重新启动软件，以免数据出错！"));
    msg::setAnswerer(recorder);
    // Two boxes were shown, one for the failure and one for the success, and neither had an
    // override cursor over it.
    QCOMPARE(cursorAtBox, QList<bool>({false, false}));
    QVERIFY(!QApplication::overrideCursor());
}

void TestAdminForms::enterInTheLastBoxGoesToSave()
{
    testing::OpenSet s;
    asAdmin();
    TF_Set_UseAdd add;
    TF_ChangePassword password;
    TF_Company company;
    const QList<std::tuple<QDialog*, QLineEdit*, QPushButton*>> cases{
        {&add, add.AdvEdit3, add.Button1}, {&password, password.AdvEdit4, password.Button1}, {&company, company.AdvEdit6, company.Button1}};
    // Return in the last box should only move the focus to the save button. The dialog still being
    // open with no message shown means that the button was not pressed.
    for (const auto& [dialog, box, save] : cases) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), save);
        QVERIFY2(dialog->isVisible() && s.messages.shown().isEmpty(), qPrintable(dialog->objectName()));
        // Hidden so that the next dialog can become the active window, which focusWidget depends
        // on.
        dialog->hide();
    }
}

void TestAdminForms::failedLogQueryLeavesNoWaitCursor()
{
    testing::OpenSet s;
    asAdmin();
    TF_Log dlg;
    // Renamed only after the dialog is constructed, because the viewer already queries the log
    // when it is created.
    db::exec(s.db(), QStringLiteral("alter table UseLog rename to UseLog_away"));
    // The handler is called directly and not through click(), because Qt does not support
    // exceptions passing through its signal and event code.
    QVERIFY_THROWS_EXCEPTION(db::DbError, dlg.BitBtn1Click());
    QVERIFY(!QApplication::overrideCursor());
}

// Creates the QApplication the widgets need and runs the slots. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAdminForms)
#include "tst_admin_forms.moc"
