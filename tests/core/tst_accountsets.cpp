/*
 * Exercises creating, deleting, marking as default and switching account sets, with real SQLite
 * files on disk. Each test builds its own testing::OpenSet, acts through the accountsets
 * functions, the data module or a dialog, then reads back registry rows, files, recorded messages
 * or the shared loginState(). In the registry table DB a row stands for a set, and zt=1 marks the
 * default. Where a test alters a set file by hand it uses a separately named connection and closes
 * it before application code opens that file again.
 */
#include "core/AccountSetForms.h"
#include "core/AccountSets.h"
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Schema.h"
#include "core/Upgrade.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/ProgramExit.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QLabel>
#include <QtTest>

using accountsets::NewSet;

namespace {

// Gives the tests one valid specification in which only the two names and the default mark vary.
// The folder is the data directory under the application home, so a dbName of "shop2" ends up as
// data/shop2.db. The first test reads the fixed values back from the created file, so changing
// them here means changing its expectations too.
NewSet newSet(const QString& name, const QString& dbName, bool isDefault = false)
{
    NewSet s;
    s.name = name;
    s.dbName = dbName;
    s.folder = apphome::path(QStringLiteral("data"));
    s.isDefault = isDefault;
    s.carId = QStringLiteral("京A");
    s.purchasePriceTs = QStringLiteral("12.5");
    s.askShortStock = true;
    return s;
}

QString templatePath() { return apphome::path(schema::kTemplateFile); }

// Counts the rows marked default instead of fetching one, so a second mark left behind shows up as
// 2.
int defaults(const QSqlDatabase& reg) { return db::scalar(reg, QStringLiteral("select count(*) from DB where zt=1")).toInt(); }

} // namespace

// Qt Test runs each private slot as a separate test. Several slots create a set with dbName "b",
// which would be refused if the file of an earlier slot were still there, so they depend on every
// OpenSet starting from a fresh state.
class TestAccountSets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wizardServiceMakesASetFromTheTemplate();
    void existingFileAndBadNamesAreRefused();
    void openSetCannotBeDeleted();
    void firstEntryBecomesDefault();
    void editDialogSetsAndClearsTheDefault();
    void switchUpgradesAndReloads();
    void switchReloadsWarehousesAndCompany();
    void wizardDialogWalksItsPages();
    void chooserRefusesAndEnds();
    void managementListDeletes();
    void keysOfTheDialogs();
};

void TestAccountSets::wizardServiceMakesASetFromTheTemplate()
{
    testing::OpenSet s;
    // The apostrophe in the name would end an SQL string literal if the name were pasted into a
    // statement; reading the same name back below shows that it is stored whole.
    const QString path = accountsets::createSet(s.registry(), templatePath(), newSet(QStringLiteral("分店'二"), QStringLiteral("shop2"), true));
    QCOMPARE(path, apphome::path(QStringLiteral("data/shop2.db")));
    QVERIFY(QFileInfo(path).isFile());
    // Masks out all but the group and other read bits and expects neither to be set: a file with
    // mode 0600 passes, one with 0644 fails.
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    QCOMPARE(defaults(s.registry()), 1);
    QCOMPARE(db::scalar(s.registry(), QStringLiteral("select DB_Name from DB where zt=1")).toString(), QStringLiteral("分店'二"));

    QSqlDatabase set = db::openSqlite(QStringLiteral("check"), path);
    QCOMPARE(upgrade::databaseVersion(set), schema::kCurrentVersion);
    // The values are read by position, so the column order matters. The first two must match carId
    // and purchasePriceTs of the specification, with the text "12.5" read as the number 12.5; the
    // last must be 1, in line with askShortStock being true.
    QSqlQuery q = db::exec(set, QStringLiteral("select CarID,PurchasePrice_TS,P_MinimumPrice_TS,Fkc,CK_TS from Sys_Setup"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("京A"));
    QCOMPARE(q.value(1).toDouble(), 12.5);
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toInt(), 0);
    QCOMPARE(q.value(4).toInt(), 1);
    // The query and the database handle are let go before the connection is closed by name,
    // because Qt wants no object still using a connection when it is removed.
    q = QSqlQuery();
    set = QSqlDatabase();
    db::closeConnection(QStringLiteral("check"));

    // A set made without the default mark leaves the default where it was.
    accountsets::createSet(s.registry(), templatePath(), newSet(QStringLiteral("分店三"), QStringLiteral("shop3")));
    QCOMPARE(db::scalar(s.registry(), QStringLiteral("select DB_Name from DB where zt=1")).toString(), QStringLiteral("分店'二"));
    QCOMPARE(accountsets::listSets(s.registry()).size(), 3);
    // Three sets exist by now: the fixture's own, shop2 and shop3. Only shop2 is default, so the
    // filter leaves two.
    QCOMPARE(accountsets::listSets(s.registry(), accountsets::Filter::NotDefault).size(), 2);
}

void TestAccountSets::existingFileAndBadNamesAreRefused()
{
    testing::OpenSet s;
    accountsets::createSet(s.registry(), templatePath(), newSet(QStringLiteral("A"), QStringLiteral("a")));
    const QString path = apphome::path(QStringLiteral("data/a.db"));
    {
        QSqlDatabase set = db::openSqlite(QStringLiteral("w"), path);
        // Plants a marker row. Had the refused creation below copied the template over the file,
        // this row would be gone and the count would be 0.
        db::exec(set, QStringLiteral("insert into UseLog(Content) values('precious')"));
        set = QSqlDatabase();
        db::closeConnection(QStringLiteral("w"));
    }
    // The set name "B" is new and only the database name "a" is taken, so the refusal must come
    // from the existing file.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             accountsets::createSet(s.registry(), templatePath(), newSet(QStringLiteral("B"), QStringLiteral("a"))));
    QSqlDatabase set = db::openSqlite(QStringLiteral("w"), path);
    QCOMPARE(db::scalar(set, QStringLiteral("select count(*) from UseLog where Content='precious'")).toInt(), 1);
    set = QSqlDatabase();
    db::closeConnection(QStringLiteral("w"));
    // A refused creation must leave no registry row either, or the list would offer a set that was
    // never made.
    QCOMPARE(db::scalar(s.registry(), QStringLiteral("select count(*) from DB where DB_Name='B'")).toInt(), 0);

    for (const auto& [name, dbName] : QList<QPair<QString, QString>>{
             {"C", "../escape"}, {"C", "sub/dir"}, {"C", "back\\slash"}, {"a/b", "fine"}, {"  ", "x"}, {"x", ""}}) {
        // The first three pairs fail on a path separator in the database name, the next two on a
        // slash or blanks in the set name, the last on an empty database name. Each goes through
        // checkNames, which returns a message, and through createSet, which must throw by itself
        // for callers that did not check first.
        NewSet bad = newSet(name, dbName);
        QVERIFY2(!accountsets::checkNames(bad).isEmpty(), qPrintable(name + u'|' + dbName));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, accountsets::createSet(s.registry(), templatePath(), bad));
    }
    // From the data folder, "../escape" would land in the application home, so that is where a
    // stray file is looked for.
    QVERIFY(!QFileInfo::exists(apphome::path(QStringLiteral("escape.db"))));
}

void TestAccountSets::openSetCannotBeDeleted()
{
    testing::OpenSet s;
    const QString other = accountsets::createSet(s.registry(), templatePath(), newSet(QStringLiteral("B"), QStringLiteral("b")));
    const QString open = loginState().AccountDbPath;
    // deleteSet reports by its return value: a text means refused, an empty string means done. The
    // last argument is the path of the set in use; here it equals the one to delete, so file and
    // registry row both have to stay.
    QVERIFY(!accountsets::deleteSet(s.registry(), open, open).isEmpty());
    QVERIFY(QFileInfo::exists(open));
    QCOMPARE(accountsets::listSets(s.registry()).size(), 2);

    QVERIFY(accountsets::deleteSet(s.registry(), other, open).isEmpty());
    // A successful delete removes the file as well as the row, taking the list from 2 sets to 1.
    QVERIFY(!QFileInfo::exists(other));
    QCOMPARE(accountsets::listSets(s.registry()).size(), 1);
}

void TestAccountSets::firstEntryBecomesDefault()
{
    testing::OpenSet s;
    const QString fallback = apphome::path(schema::kDefaultSetFile);
    const QString own = accountsets::createSet(s.registry(), templatePath(), newSet(QStringLiteral("B"), QStringLiteral("b")));
    // Clears every mark and then points entry 1 at an existing file other than the fallback. A
    // mark found afterwards can only come from markFirstEntryDefault, and the path tells whether
    // it was kept or replaced.
    db::exec(s.registry(), QStringLiteral("update DB set zt=0"));
    db::exec(s.registry(), QStringLiteral("update DB set DB_Path=:v0 where id=1"), {own});
    // Entry 1 keeps its own file when it exists ...
    accountsets::markFirstEntryDefault(s.registry(), fallback);
    QCOMPARE(db::scalar(s.registry(), QStringLiteral("select DB_Path from DB where id=1 and zt=1")).toString(), own);
    // ... and is pointed at the first set's file when it does not.
    db::exec(s.registry(), QStringLiteral("update DB set zt=0, DB_Path='/nowhere/gone.db' where id=1"));
    accountsets::markFirstEntryDefault(s.registry(), fallback);
    QCOMPARE(db::scalar(s.registry(), QStringLiteral("select DB_Path from DB where id=1 and zt=1")).toString(), fallback);
    QCOMPARE(defaults(s.registry()), 1);
}

void TestAccountSets::editDialogSetsAndClearsTheDefault()
{
    testing::OpenSet s;
    accountsets::createSet(s.registry(), templatePath(), newSet(QStringLiteral("B"), QStringLiteral("b")));
    const auto rows = accountsets::listSets(s.registry());
    TF_Set_Account_Access dlg;
    dlg.load(rows[1]);
    // An empty name makes save() show a message; the same dialog is then corrected and saved
    // again, so a refusal must leave it usable.
    dlg.AdvEdit1->setText(QString());
    dlg.save();
    QCOMPARE(s.messages.last(), QStringLiteral("账套名称不能为空！"));
    dlg.AdvEdit1->setText(QStringLiteral("改名"));
    // Row 1 was created without the mark. Ticking the box has to take the mark away from any other
    // set, hence the count of exactly 1 below.
    dlg.CheckBox8->setChecked(true);
    dlg.save();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(db::scalar(s.registry(), QStringLiteral("select DB_Name from DB where zt=1")).toString(), QStringLiteral("改名"));
    QCOMPARE(defaults(s.registry()), 1);
    TF_Set_Account_Access again;
    // The list is read anew because rows still holds the name and mark from before the first save.
    again.load(accountsets::listSets(s.registry())[1]);
    again.CheckBox8->setChecked(false);
    again.save();
    // Unticking the box on the default set is accepted and hands the mark to no other set, so a
    // registry without a default is a valid state.
    QCOMPARE(defaults(s.registry()), 0);
}

void TestAccountSets::switchUpgradesAndReloads()
{
    testing::OpenSet s;
    NewSet spec = newSet(QStringLiteral("旧账套"), QStringLiteral("old"));
    spec.carId = QStringLiteral("沪B");
    const QString path = accountsets::createSet(s.registry(), templatePath(), spec);
    {
        QSqlDatabase old = db::openSqlite(QStringLiteral("old"), path);
        // Makes the new file look like an older one by dropping a column and the version rows
        // above 26. The switch then has to bring back both the column and the current version.
        db::exec(old, QStringLiteral("alter table C_CarBasic drop column c_yl"));
        db::exec(old, QStringLiteral("delete from Data_ver where D_VER>26"));
        old = QSqlDatabase();
        db::closeConnection(QStringLiteral("old"));
    }
    // The set open at first yields an empty SysCarID, so the "沪B" expected later can only have
    // been read from the set switched to.
    s.dm()->loadParameters();
    QCOMPARE(loginState().SysCarID, QString());
    QSignalSpy switched(s.dm(), &TDM::accountSetSwitched);
    s.dm()->switchAccountSet(path, QStringLiteral("旧账套"));
    // One switch must emit the signal exactly once, even when it includes an upgrade.
    QCOMPARE(switched.size(), 1);
    QCOMPARE(loginState().AccountDbPath, path);
    QCOMPARE(loginState().AccountName, QStringLiteral("旧账套"));
    QVERIFY(db::columnExists(s.db(), QStringLiteral("C_CarBasic"), QStringLiteral("c_yl")));
    QCOMPARE(upgrade::databaseVersion(s.db()), schema::kCurrentVersion);
    QCOMPARE(loginState().SysCarID, QStringLiteral("沪B"));

    // A file that is gone cannot be switched to.
    QVERIFY_THROWS_EXCEPTION(db::DbError, s.dm()->switchAccountSet(apphome::path(QStringLiteral("data/none.db")), QStringLiteral("x")));
}

// The warehouses the operator may choose and the company printed on documents are those of the
// set switched to, not of the set the login read: per operator when the set grants him some,
// every warehouse of the set when it grants none.
void TestAccountSets::switchReloadsWarehousesAndCompany()
{
    testing::OpenSet s;
    const QString first = loginState().AccountDbPath;
    // Rewrites company, warehouses and grants of one set file. Warehouse ids start at 1, so
    // warehouses[0] gets id "1", and the phone is the company name plus "电话". Grants all go to
    // 'clerk'; an empty granted list leaves the set without any.
    const auto shape = [](const QString& path, const QString& company, const QStringList& warehouses, const QStringList& granted) {
        QSqlDatabase set = db::openSqlite(QStringLiteral("shape"), path);
        db::exec(set, QStringLiteral("update Company set C_Name=:v0,C_Tel=:v1"), {company, company + QStringLiteral("电话")});
        db::exec(set, QStringLiteral("delete from U_Ware"));
        db::exec(set, QStringLiteral("delete from WareBasic"));
        for (qsizetype i = 0; i < warehouses.size(); ++i)
            db::exec(set, QStringLiteral("insert into WareBasic(W_Name,id) values(:v0,:v1)"), {warehouses[i], QString::number(i + 1)});
        for (const QString& w : granted)
            db::exec(set, QStringLiteral("insert into U_Ware(U_Name,w_name) values('clerk',:v0)"), {w});
        set = QSqlDatabase();
        db::closeConnection(QStringLiteral("shape"));
    };
    const QString second = accountsets::createSet(s.registry(), templatePath(), newSet(QStringLiteral("二店"), QStringLiteral("second")));
    shape(first, QStringLiteral("一店汽配"), {QStringLiteral("总库"), QStringLiteral("一店库")}, {QStringLiteral("一店库")});
    shape(second, QStringLiteral("二店汽修"), {QStringLiteral("二店前库"), QStringLiteral("二店后库")}, {});
    // The operator must be set before the warehouses are loaded, since grants are looked up by his
    // name. Both loads are called by hand because the set was already open when its file was
    // reshaped. Two warehouses exist, but the one grant narrows the list to "一店库".
    loginState().UserName = QStringLiteral("clerk");
    s.dm()->LoadUserWarehouses();
    s.dm()->loadCompany();
    QCOMPARE(loginState().UserWarehouses, QStringList{QStringLiteral("一店库")});
    QCOMPARE(loginState().CompanyName, QStringLiteral("一店汽配"));

    QSignalSpy changed(s.dm(), &TDM::sessionChanged);
    s.dm()->switchAccountSet(second, QStringLiteral("二店"));
    QCOMPARE(loginState().UserWarehouses, (QStringList{QStringLiteral("二店前库"), QStringLiteral("二店后库")}));
    QCOMPARE(loginState().CompanyName, QStringLiteral("二店汽修"));
    QCOMPARE(loginState().CompanyTel, QStringLiteral("二店汽修电话"));
    QVERIFY(changed.size() >= 1);

    // Going back shows that the full list from the second set does not stick: the grant in the
    // first set applies again.
    s.dm()->switchAccountSet(first, QStringLiteral("一店"));
    QCOMPARE(loginState().UserWarehouses, QStringList{QStringLiteral("一店库")});
    QCOMPARE(loginState().CompanyName, QStringLiteral("一店汽配"));
}

void TestAccountSets::wizardDialogWalksItsPages()
{
    testing::OpenSet s;
    TF_AccountAdd w;
    w.setTag(1);
    // "?" shows the help on the default set with its figure of the status bar, the wizard growing
    // to hold it; "关闭" hides it and the wizard takes its size of before again.
    w.show();
    // The size is only meaningful once the window is on screen and pending layout events are done;
    // taken earlier, the comparison after closing the help could fail.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    const QSize before = w.size();
    auto* help = w.findChild<QWidget*>(QStringLiteral("Panel7"));
    QVERIFY(!help->isVisible());
    w.findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    QVERIFY(help->isVisible());
    // The growth may arrive with a later event, so this check retries, unlike the visibility check
    // before it.
    QTRY_VERIFY(w.height() > before.height());
    const auto* figure = help->findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(figure && figure->isVisible());
    QVERIFY(figure->pixmap().width() >= 400 && figure->pixmap().height() >= 100);
    QCoreApplication::processEvents();
    QVERIFY(figure->width() >= figure->pixmap().deviceIndependentSize().width()); // whole, not cut off
    w.findChild<QToolButton*>(QStringLiteral("SpeedButton3"))->click();
    QVERIFY(!help->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(w.size(), before);
    // Both names are still empty. The set name is checked first, then the database name, and a
    // refusal keeps the wizard on page index 0.
    w.Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("账套名称不能为空！"));
    w.AdvEdit1->setText(QStringLiteral("三号店"));
    w.Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("数据库名称不能为空！"));
    QCOMPARE(w.Notebook1->currentIndex(), 0);
    w.AdvEdit2->setText(QStringLiteral("shop3"));
    w.Button1->click();
    QCOMPARE(w.Notebook1->currentIndex(), 1);
    w.AdvEdit4->setText(QStringLiteral("粤C"));
    w.Button3->click();
    QCOMPARE(w.Notebook1->currentIndex(), 2);
    // The last page creates the set: Button1 and Button3 only move on, Button6 makes the file and
    // accepts the dialog.
    w.Button6->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(w.created().path, apphome::path(QStringLiteral("data/shop3.db")));
    QCOMPARE(w.created().rq.size(), 10);

    // The same database name again: refused under "增加账套失败", the wizard stays on page 3.
    TF_AccountAdd again;
    again.AdvEdit1->setText(QStringLiteral("重复"));
    again.AdvEdit2->setText(QStringLiteral("shop3"));
    // Both names are well formed, so the first two pages let them through; the clash with the
    // existing file comes up only when Button6 tries to create the set.
    again.Button1->click();
    again.Button3->click();
    again.Button6->click();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("增加账套失败"));
    QCOMPARE(again.Notebook1->currentIndex(), 2);
    QVERIFY(again.result() != int(QDialog::Accepted));
    QCOMPARE(db::scalar(s.registry(), QStringLiteral("select count(*) from DB where DB_Name='重复'")).toInt(), 0);
}

void TestAccountSets::chooserRefusesAndEnds()
{
    testing::OpenSet s;
    TF_Account chooser;
    // With an empty list there is no row to act on, so confirming and deleting must each answer
    // with their own message.
    chooser.fill({});
    chooser.confirm();
    QCOMPARE(s.messages.last(), QStringLiteral("没有可供选择的账套！"));
    chooser.deleteSet();
    QCOMPARE(s.messages.last(), QStringLiteral("没有账套可以删除！"));

    chooser.fill(accountsets::listSets(s.registry()));
    // The only set is also the open one, so this message shows that the last-set rule is tested
    // before the in-use rule.
    chooser.deleteSet();
    QCOMPARE(s.messages.last(), QStringLiteral("剩余最后一部账套，不能被删除！"));

    const QString other = accountsets::createSet(s.registry(), templatePath(), newSet(QStringLiteral("B"), QStringLiteral("b")));
    // createSet changes the registry, not a grid already filled, so the chooser has to be given
    // the list again.
    chooser.fill(accountsets::listSets(s.registry()));
    chooser.grid()->setCurrentCell(0, 0); // the open set
    chooser.deleteSet();
    QCOMPARE(s.messages.last(), QStringLiteral("该账套正在使用中，不能被删除！"));
    QCOMPARE(chooser.grid()->rowCount(), 2);

    chooser.grid()->setCurrentCell(1, 0);
    // The answer is queued beforehand because deleteSet asks its question and acts on the reply
    // within the same call. With No the file must survive, and No is also the default button.
    s.messages.answerNext(QMessageBox::No);
    chooser.deleteSet();
    QCOMPARE(s.messages.last(), QStringLiteral("确认要删除该账套吗?"));
    QCOMPARE(s.messages.shown().last().defaultButton, QMessageBox::No);
    QVERIFY(QFileInfo::exists(other));
    s.messages.answerNext(QMessageBox::Yes);
    chooser.deleteSet();
    QVERIFY(!QFileInfo::exists(other));
    // The chooser drops the deleted row itself; no fill() is called in between.
    QCOMPARE(chooser.grid()->rowCount(), 1);

    chooser.show();
    QTest::keyClick(&chooser, Qt::Key_Escape);
    QVERIFY(chooser.mustEndProgram());

    // From the settings panel the chooser lists only the sets not marked default; cancelling it
    // ends the program.
    accountsets::createSet(s.registry(), templatePath(), newSet(QStringLiteral("C"), QStringLiteral("c")));
    // Starts at -1 so that a handler that never ran, or met some other dialog, cannot pass for a
    // count of 1.
    int listed = -1;
    // Must be registered before switchFromUi, which does not return until its modal dialog is
    // closed. The row count is taken before closing the dialog, which here counts as cancelling.
    testing::onNextModal([&](QWidget* w) {
        if (auto* dlg = qobject_cast<TF_Account*>(w))
            listed = dlg->grid()->rowCount();
        w->close();
    });
    bool ended = false;
    try {
        accountsets::switchFromUi(accountsets::SwitchFrom::SettingsPanel);
    } catch (const program::Ended&) {
        // The end of the program arrives as an exception, which lets the test observe it and carry
        // on.
        ended = true;
    }
    QVERIFY(ended);
    // Two sets are registered, the fixture's default one and "C"; leaving out the default gives 1.
    QCOMPARE(listed, 1);
}

void TestAccountSets::managementListDeletes()
{
    testing::OpenSet s;
    accountsets::createSet(s.registry(), templatePath(), newSet(QStringLiteral("B"), QStringLiteral("b")));
    TF_Set_Account list;
    // Unlike the chooser, this dialog fills its grid on construction, so the set has to be created
    // first.
    QCOMPARE(list.grid()->rowCount(), 2);
    QCOMPARE(list.grid()->item(0, 2)->checkState(), Qt::Checked);
    list.grid()->setCurrentCell(0, 0);
    list.deleteSet();
    // With two sets left the last-set rule does not apply, so the refusal comes from the set being
    // in use.
    QCOMPARE(s.messages.last(), QStringLiteral("该账套正在使用中，不能被删除！"));
    list.grid()->setCurrentCell(1, 0);
    s.messages.answerNext(QMessageBox::Yes);
    list.deleteSet();
    QCOMPARE(list.grid()->rowCount(), 1);
    // Deleting "B" left one row, and now the last-set message takes precedence over the in-use
    // one, as in the chooser.
    list.deleteSet();
    QCOMPARE(s.messages.last(), QStringLiteral("剩余最后一部账套，不能被删除！"));
}

void TestAccountSets::keysOfTheDialogs()
{
    testing::OpenSet s;
    // Chooser: Enter in the grid and F5 both confirm.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_F5}) {
        TF_Account chooser;
        chooser.fill(accountsets::listSets(s.registry()));
        chooser.show();
        // Keyboard focus takes effect only in an active window, so the test waits before giving it
        // to the grid.
        QVERIFY(QTest::qWaitForWindowActive(&chooser));
        chooser.grid()->setFocus();
        QTest::keyClick(chooser.grid(), key);
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        // Confirming must leave the end flag unset, in contrast to Escape in the chooser test.
        QVERIFY(!chooser.mustEndProgram());
    }
    // Wizard: Enter in the folder box is "下一步".
    TF_AccountAdd w;
    // With empty names, the message about the missing name proves that Return ran the checks of
    // the first page.
    QTest::keyClick(w.AdvEdit3, Qt::Key_Return);
    QCOMPARE(s.messages.last(), QStringLiteral("账套名称不能为空！"));
    w.AdvEdit1->setText(QStringLiteral("四号店"));
    w.AdvEdit2->setText(QStringLiteral("shop4"));
    // Key_Enter is the keypad key, which Qt reports separately from Key_Return, so both are tried
    // on the same box.
    QTest::keyClick(w.AdvEdit3, Qt::Key_Enter);
    QCOMPARE(w.Notebook1->currentIndex(), 1);
    // Edit dialog: Enter in the read-only path box is "保存".
    TF_Set_Account_Access dlg;
    dlg.load(accountsets::listSets(s.registry())[0]);
    dlg.AdvEdit1->setText(QStringLiteral("总店"));
    QTest::keyClick(dlg.AdvEdit2, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Reads the name back from the registry, since an accepted dialog alone would not prove that
    // it was saved.
    QCOMPARE(accountsets::listSets(s.registry())[0].name, QStringLiteral("总店"));
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestAccountSets)
#include "tst_accountsets.moc"
