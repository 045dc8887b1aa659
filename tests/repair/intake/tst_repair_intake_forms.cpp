// The repair intake windows offscreen on a real account set: the repair panel inside the main
// window (rights from button and menu, recent operations, one tab per form), the items list
// and editor, the item and mechanic pickers, the category and fault lists, and the import
// dialog on real workbooks.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/Login.h"
#include "core/LoginState.h"
#include "core/MainWindow.h"
#include "core/Panels.h"
#include "customers/CustomerRegistration.h"
#include "masterdata/EmployeeService.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/intake/RepairIntakeRegistration.h"
#include "repair/intake/RepairItemForms.h"
#include "repair/intake/RepairItemImport.h"
#include "repair/intake/RepairItemImportForm.h"
#include "repair/intake/RepairItems.h"
#include "repair/intake/RepairListForms.h"
#include "repair/intake/RepairPanel.h"
#include "repair/intake/RepairPickers.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace repairintake;
using money::Fixed4;
using testing::typeInto;

namespace {

// The connection is asked for on each call, and toInt turns a null or non-numeric answer into 0,
// so the query passed in should select one number.
int count(const QString& sql) { return db::scalar(DM()->ADOConnection1(), sql).toInt(); }

// Goes through saveRepairItem, not a raw insert, so the row carries whatever that service derives.
// QVERIFY leaves only this helper when the save fails: the test is marked failed, but its
// remaining lines still run.
void addItem(const QString& code, const QString& name, int hours, int fee)
{
    RepairItemInput in;
    in.code = code;
    in.name = name;
    in.hours = Fixed4::fromInt(hours);
    in.fee = Fixed4::fromInt(fee);
    QVERIFY(saveRepairItem(DM()->ADOConnection1(), in).ok());
}

// Counting starts at 1 because page 0 is the one closeAllTabs leaves standing; an empty list
// therefore means that no further tab is open.
QStringList tabNames(QTabWidget* pages)
{
    QStringList names;
    for (int i = 1; i < pages->count(); ++i)
        names << pages->widget(i)->objectName();
    return names;
}

// An operator that is not admin, with the rights strings given (U_Setup, U_Wx).
void asOperator(const QString& setup, const QString& wx)
{
    loginState().UserName = QStringLiteral("修理工");
    // Every right is blanked first, so nothing granted by an earlier call or by testing::asAdmin
    // lingers beside the two strings set below.
    loginState().UserRights.fill(QString());
    // The rights constants count from 1 while the container counts from 0, hence the minus one
    // here and on the next line.
    loginState().UserRights[rights::U_Setup - 1] = setup;
    loginState().UserRights[rights::U_Wx - 1] = wx;
}

} // namespace

// One main window serves all the tests: initTestCase builds it and logs in, init resets the
// operator, the messages and the tables before each test, and cleanupTestCase takes it down. A
// test that opens tabs has to close them itself, since init does not.
class TestRepairIntakeForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void panelInTheMainWindow();
    void itemsListAndEditor();
    void itemPicker();
    void itemPickerPriceLock();
    void itemPickerDeleteKey();
    void mechanicPicker();
    void categoryAndFaultLists();
    void importDialog_data();
    void importDialog();

private:
    void closeAllTabs();
    // Members are destroyed in reverse order of declaration, so the home outlives the recorder,
    // the program-end catcher and the form. Keep it first and the form last.
    std::unique_ptr<testing::TestHome> m_home;
    std::unique_ptr<testing::MessageRecorder> m_messages;
    std::unique_ptr<testing::CatchProgramEnd> m_end;
    std::unique_ptr<TForm1> m_form;
};

// The order matters: the test home comes before everything that may read settings or the database,
// and the functions are registered before the main window is built.
void TestRepairIntakeForms::initTestCase()
{
    m_home = std::make_unique<testing::TestHome>();
    m_messages = std::make_unique<testing::MessageRecorder>();
    m_end = std::make_unique<testing::CatchProgramEnd>();
    functions::Registry& r = functions::Registry::instance();
    registerCore(r);
    customers::registerCustomers(r);
    registerRepairIntake(r);
    m_form = std::make_unique<TForm1>(nullptr, TForm1::Build::AfterLoginShows);
    // Armed before the form's start-up calls because the login dialog is modal: whichever call
    // shows it would wait for input that never comes. A failing QVERIFY in here leaves only the
    // lambda.
    testing::onNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<TF_Login*>(w);
        QVERIFY(dlg);
        dlg->AdvComboBox1->setCurrentIndex(dlg->AdvComboBox1->findText(QStringLiteral("admin")));
        dlg->AdvShapeButton1->click();
    });
    m_form->FormCreate();
    // The reminders window and the holiday greeting are not shown while the tests run.
    IniFile(apphome::sysSetupIni()).writeBool(QStringLiteral("F_Remind"), QStringLiteral("CheckBox1"), false);
    m_form->holidayGreeting = nullptr;
    m_form->show();
    m_form->FormShow();
    // Waits until the window is really on the screen, since the tests that follow click its
    // buttons and read its pages.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// The form is released here and not left to the destructor, so its tabs and widgets go while the
// message recorder and the test home still exist.
void TestRepairIntakeForms::cleanupTestCase()
{
    closeAllTabs();
    m_form.reset();
}

// Qt Test runs this before each test function and again before each data row, so both rows of
// importDialog start with empty tables. Admin is restored because several tests end as a
// restricted operator.
void TestRepairIntakeForms::init()
{
    testing::asAdmin();
    m_messages->clear();
    const QSqlDatabase db = DM()->ADOConnection1();
    // The table Often is not in this list, so recent operations pile up from test to test; that is
    // why the panel test compares against a count taken beforehand.
    for (const char* table : {"RepairBasic", "StockChange", "Quotations", "wxlb", "gzms", "PersonnelBasic", "UseLog"})
        db::exec(db, QStringLiteral("delete from %1").arg(QLatin1String(table)));
    db::exec(db, QStringLiteral("update Sys_Setup set SPid=1"));
}

void TestRepairIntakeForms::closeAllTabs()
{
    QTabWidget* pages = m_form->AdvPageControl1();
    // Closes from the last page down, so the indexes of the remaining pages do not shift, and
    // stops when page 0 is left.
    while (pages->count() > 1) {
        // QPointer turns null when the widget is destroyed. The wait below runs the event loop,
        // which a deferred deletion needs, so the next round starts with the old page gone.
        QPointer<QWidget> w = pages->widget(pages->count() - 1);
        DM()->TabClose(pages->count() - 1);
        QTRY_VERIFY(w.isNull());
    }
}

void TestRepairIntakeForms::panelInTheMainWindow()
{
    auto* panel = qobject_cast<TF_wx*>(m_form->frame(QStringLiteral("F_wx1")));
    QVERIFY(panel);
    QCOMPARE(panel->findChildren<PictureButton*>().size(), 11);
    // Finds a button by object name below the panel. A wrong name gives null and the call on it
    // would crash, so a renamed button has to be renamed here too.
    const auto button = [&](const char* name) { return panel->findChild<PictureButton*>(QString::fromLatin1(name)); };
    QCOMPARE(button("AdvShapeButton6")->face(), QStringLiteral("估价单查询"));
    QCOMPARE(button("AdvShapeButton10")->pos(), QPoint(197, 237));
    // Compares the pixels of two pictures of the same button, which shows that both were loaded
    // and that they are different images.
    QVERIFY(button("AdvShapeButton1")->picture(0).toImage() != button("AdvShapeButton1")->picture(1).toImage());
    QTabWidget* pages = m_form->AdvPageControl1();
    const QString recent = QStringLiteral("select count(*) from Often where zt=2 and Form='WX'");

    // Refused at position 1 of U_Wx: the rights dialog from the button and from the menu, nothing recorded.
    asOperator({}, QStringLiteral("0111111111111"));
    // Taken before the refused attempts; the checks further down expect exactly this number, so
    // neither a refusal nor an entry open to anyone may add a row.
    const int before = count(recent);
    for (int i = 0; i < 2; ++i) {
        QString refusal;
        // The handler serves one dialog, so it is armed anew in each pass: the first pass clicks
        // the button, the second triggers the menu action.
        testing::onNextModal([&](QWidget* w) {
            refusal = w->objectName();
            w->close();
        });
        if (i == 0)
            button("AdvShapeButton1")->click();
        else
            m_form->findChild<QAction*>(QStringLiteral("N33"))->trigger();
        QCOMPARE(refusal, QStringLiteral("F_Popedom"));
    }
    QCOMPARE(tabNames(pages), QStringList{});
    QCOMPARE(count(recent), before);

    // "积分管理" and "计次消费" open for anyone.
    asOperator({}, {});
    button("AdvShapeButton7")->click();
    QCOMPARE(tabNames(pages), QStringList{QStringLiteral("F_jfgl")});
    QString counted;
    // This window is modal where the previous one is a tab, so it is caught and closed here;
    // without a handler the click below would not return.
    testing::onNextModal([&](QWidget* w) {
        counted = w->objectName();
        w->close();
    });
    button("AdvShapeButton8")->click();
    QCOMPARE(counted, QStringLiteral("F_jcxf"));
    QCOMPARE(count(recent), before);
    closeAllTabs();

    // Granted: the estimate opens once and is recorded; a second click activates its tab.
    testing::asAdmin();
    button("AdvShapeButton1")->click();
    // Moves away from the new tab on purpose. Otherwise the later currentWidget check would hold
    // even if the second click did nothing.
    pages->setCurrentIndex(0);
    button("AdvShapeButton1")->click();
    // Comparing the whole list proves two things at once: the tab is there, and the second click
    // has not opened another copy.
    QCOMPARE(tabNames(pages), QStringList{QStringLiteral("F_wx_Quotations")});
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("F_wx_Quotations"));
    QCOMPARE(db::scalar(DM()->ADOConnection1(), QStringLiteral("select Caption from Often where zt=2 and Form='WX' and Sender='AdvShapeButton1'"))
                 .toString(),
             QStringLiteral("估价单"));
    button("AdvShapeButton4")->click(); // the accounts window records nothing
    QCOMPARE(count(QStringLiteral("select count(*) from Often where zt=2 and Sender='AdvShapeButton4'")), 0);
    closeAllTabs();
}

void TestRepairIntakeForms::itemsListAndEditor()
{
    // The setting lives in the ini file and not in the database, so init does not reset it; it is
    // written before the editor opens to give a fixed starting point.
    IniFile(apphome::sysSetupIni()).writeBool(QStringLiteral("F_SetItemsAdd"), QStringLiteral("CheckBox3"), false);
    TF_SetItems list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.DBGridEh1->rowCount(), 0);
    QVERIFY(list.CheckBox1->isHidden());
    for (const char* name : {"SpeedButton5", "SpeedButton7", "SpeedButton8", "SpeedButton10", "SpeedButton11", "SpeedButton12", "SpeedButton13"})
        QVERIFY2(list.findChild<QToolButton*>(QString::fromLatin1(name)), name);

    // Added through the editor: the proposed code, hours × fee shown, the new row current.
    bool checked = false;
    // Runs while the editor is open, inside the click on SpeedButton5 below, and therefore has to
    // be armed before that click.
    testing::onNextModal([&](QWidget* w) {
        // A failing QCOMPARE returns from the lambda at once and would leave the modal editor open
        // with the test stuck behind it. The guard rejects the dialog on every way out, and does
        // nothing when saving has already closed it.
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
        auto* editor = qobject_cast<TF_SetItemsAdd*>(w);
        QVERIFY(editor);
        QCOMPARE(editor->AdvEdit1->text(), QStringLiteral("00001"));
        QCOMPARE(editor->AdvEdit3->text(), QStringLiteral("1"));
        editor->AdvEdit1->setText(QStringLiteral("00007"));
        editor->AdvEdit2->setText(QStringLiteral("更换机油"));
        editor->AdvEdit3->setText(QStringLiteral("3"));
        editor->AdvEdit4->setValue(Fixed4::fromInt(40));
        // 3 hours at 40 each give 120.00, worked out as the fields change and before anything is
        // saved.
        QCOMPARE(editor->AdvEdit7->text(), QStringLiteral("120.00"));
        typeInto(editor->AdvEdit3, QStringLiteral("x.-")); // whole numbers only
        QCOMPARE(editor->AdvEdit3->text(), QStringLiteral("3"));
        editor->Button1->click();
        // Reached only when all the checks above passed. The QVERIFY after the click thus catches
        // both a failed check and an editor that never opened.
        checked = true;
    });
    list.findChild<QToolButton*>(QStringLiteral("SpeedButton5"))->click();
    QVERIFY(checked);
    QCOMPARE(list.DBGridEh1->rowCount(), 1);
    // The short name is made from the pinyin initials of the name: 更换机油, geng huan ji you, gives
    // GHJY. The pickers search by it.
    QCOMPARE(list.DBGridEh1->currentValue(QStringLiteral("R_NameShort")).toString(), QStringLiteral("GHJY"));

    // A code that exists, with blanks or in another case, is refused and the editor stays open.
    addItem(QStringLiteral("A12"), QStringLiteral("四轮定位"), 1, 80);
    checked = false;
    testing::onNextModal([&](QWidget* w) {
        // Here the guard is the normal way out as well: both saves are refused, the editor is
        // still visible at the end, and its rejection lets the click return.
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
        auto* editor = qobject_cast<TF_SetItemsAdd*>(w);
        QVERIFY(editor);
        // The proposal follows the numeric code 00007 although A12 was added later, so a code with
        // letters does not disturb the numbering.
        QCOMPARE(editor->AdvEdit1->text(), QStringLiteral("00008"));
        editor->AdvEdit2->setText(QStringLiteral("重复"));
        for (const char* code : {" 00007 ", "a12"}) {
            // Cleared in each pass, so the message read below belongs to this code and not to the
            // one before.
            m_messages->clear();
            editor->AdvEdit1->setText(QString::fromLatin1(code));
            editor->Button1->click();
            QCOMPARE(m_messages->last(), QStringLiteral("该维修代码已经存在，请重新输入！"));
            QVERIFY(editor->isVisible());
            QCOMPARE(editor->AdvEdit2->text(), QStringLiteral("重复"));
        }
        checked = true;
    });
    list.findChild<QToolButton*>(QStringLiteral("SpeedButton5"))->click();
    QVERIFY(checked);
    // Only 00007 and A12 are there; neither refused code has left a row.
    QCOMPARE(count(QStringLiteral("select count(*) from RepairBasic")), 2);

    // Modifying never changes the code.
    list.search(QStringLiteral("00007"));
    checked = false;
    testing::onNextModal([&](QWidget* w) {
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
        auto* editor = qobject_cast<TF_SetItemsAdd*>(w);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("修改维修项目"));
        // The code field is locked because stock movements refer to an item by its code, as the
        // deletion check further down shows.
        QVERIFY(!editor->AdvEdit1->isEnabled());
        QCOMPARE(editor->AdvEdit3->text(), QStringLiteral("3"));
        QCOMPARE(editor->AdvEdit7->text(), QStringLiteral("120.00"));
        editor->AdvEdit2->setText(QStringLiteral("机油保养"));
        editor->Button1->click();
        checked = true;
    });
    list.findChild<QToolButton*>(QStringLiteral("SpeedButton7"))->click();
    QVERIFY(checked);
    QCOMPARE(db::scalar(DM()->ADOConnection1(), QStringLiteral("select R_Name from RepairBasic where R_ID='00007'")).toString(),
             QStringLiteral("机油保养"));

    // Deleting: refused while a movement carries the code, asked and done otherwise.
    db::exec(DM()->ADOConnection1(), QStringLiteral("insert into StockChange(id,P_ID,Zt,wx_zt) values('WX1','00007',6,1)"));
    m_messages->clear();
    list.findChild<QToolButton*>(QStringLiteral("SpeedButton8"))->click();
    // The full list is compared, so the refusal has to come alone: the user is not first asked to
    // confirm a deletion that cannot happen.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("该维修项目已经发生过业务，不能删除！")});
    list.search(QStringLiteral("A12"));
    m_messages->clear();
    // The answer is queued before the click, because the question is put and answered inside it.
    m_messages->answerNext(QMessageBox::Yes);
    list.findChild<QToolButton*>(QStringLiteral("SpeedButton8"))->click();
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("是否要删除该维修项目吗?")});
    QCOMPARE(count(QStringLiteral("select count(*) from RepairBasic")), 1);

    // Each tool checks its own right.
    asOperator(QStringLiteral("0000000"), {});
    for (const char* name : {"SpeedButton5", "SpeedButton7", "SpeedButton8", "SpeedButton10", "SpeedButton11", "SpeedButton12"}) {
        QString refusal;
        testing::onNextModal([&](QWidget* w) {
            refusal = w->objectName();
            w->close();
        });
        list.findChild<QToolButton*>(QString::fromLatin1(name))->click();
        QCOMPARE(refusal, QStringLiteral("F_Popedom"));
    }
    // Still the one row 00007: the refused delete button removed nothing and the refused add
    // button stored nothing.
    QCOMPARE(count(QStringLiteral("select count(*) from RepairBasic")), 1);
}

void TestRepairIntakeForms::itemPicker()
{
    addItem(QStringLiteral("00001"), QStringLiteral("更换机油"), 3, 40);
    addItem(QStringLiteral("00002"), QStringLiteral("四轮定位"), 1, 80);
    addItem(QStringLiteral("00003"), QStringLiteral("更换刹车片"), 2, 50);
    TF_SelectItems picker;
    // Set before the list is filled and before a pick, since the panel takes its proposed rate
    // from here.
    picker.DiscountRate = Fixed4::fromString(QStringLiteral("0.9"));
    // Fills the list; the picker opened below shows its three rows without a further search.
    picker.SpeedButton6Click();
    picker.show();
    // QApplication::focusWidget reports a widget only while one of the program's windows is
    // active, so the focus checks below depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    QCOMPARE(picker.DBGridEh1->rowCount(), 3);

    // Enter on a single hit opens the panel with the customer's rate, focus on the hours.
    picker.AdvEdit1->setFocus();
    typeInto(picker.AdvEdit1, QStringLiteral("ghjy"));
    // The initials ghjy fit 更换机油 alone; the other item beginning with 更换 has different ones. One
    // hit is what makes Enter open the panel straight away.
    QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
    QVERIFY(picker.Panel1->isVisible());
    QCOMPARE(QApplication::focusWidget(), picker.AdvEdit2);
    QCOMPARE(picker.AdvEdit2->text(), QStringLiteral("3.00"));
    QCOMPARE(picker.AdvEdit4->text(), QStringLiteral("0.900"));
    // 3 hours × 40 × 0.9 = 108.00.
    QCOMPARE(picker.AdvEdit5->text(), QStringLiteral("108.00"));
    // Enter: hours → rate → fee → confirm; a rate of 1.2 is held to 1.
    QTest::keyClick(picker.AdvEdit2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), picker.AdvEdit4);
    picker.AdvEdit4->clear();
    typeInto(picker.AdvEdit4, QStringLiteral("1.2"));
    QTest::keyClick(picker.AdvEdit4, Qt::Key_Return);
    QCOMPARE(picker.AdvEdit4->text(), QStringLiteral("1.000"));
    QCOMPARE(QApplication::focusWidget(), picker.AdvEdit3);
    QTest::keyClick(picker.AdvEdit3, Qt::Key_Return);
    QVERIFY(picker.Panel1->isHidden());
    // Confirming hands the focus back to the search box, so the next item can be typed without the
    // mouse.
    QCOMPARE(QApplication::focusWidget(), picker.AdvEdit1);

    // Several hits: Enter goes to the list; the next pick proposes 0.9 again; a rate of 0 is refused.
    picker.AdvEdit1->clear();
    typeInto(picker.AdvEdit1, QStringLiteral("更换"));
    QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
    // 更换 is found in 00001 and 00003 but not in 00002, so two rows remain and the panel waits for
    // a choice.
    QCOMPARE(picker.DBGridEh1->rowCount(), 2);
    QCOMPARE(QApplication::focusWidget(), picker.DBGridEh1->view());
    // The second row is 更换刹车片, 2 hours at 50, which is the item behind the 100.00 expected further
    // down.
    picker.DBGridEh1->setCurrentRow(1);
    QTest::keyClick(picker.DBGridEh1->view(), Qt::Key_Return);
    QCOMPARE(picker.AdvEdit4->text(), QStringLiteral("0.900"));
    picker.AdvEdit4->setValue({});
    m_messages->clear();
    picker.SpeedButton4->click();
    QCOMPARE(m_messages->last(), QStringLiteral("折扣率必须大于0，请重新输入！"));
    picker.AdvEdit4->setValue(Fixed4::fromString(QStringLiteral("0.9")));
    // The refusal left the panel open with its item, so correcting the rate and confirming again
    // is enough. The two lines counted below show that the refused attempt added none.
    picker.SpeedButton4->click();

    const auto& lines = picker.ClientDataSet1().lines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).dzl.toString(3), QStringLiteral("1.000"));
    // 3 × 40 × 1 = 120.00: the amount follows the rate as it was held to 1, not the 1.2 that was
    // typed.
    QCOMPARE(lines.at(0).ze.toString(2), QStringLiteral("120.00"));
    QCOMPARE(lines.at(1).dzl.toString(3), QStringLiteral("0.900"));

    // The chosen-lines grid is the data grid ("设置显示列" first in its menu): 1.2 becomes 1, the
    // amount and the footer follow, the cursor moves on; 0 is refused naming the field.
    QCOMPARE(testing::shownTitles(picker.DBGridEh2),
             (QStringList{QStringLiteral("维修项目代码"), QStringLiteral("维修项目名称"), QStringLiteral("每工时收费"),
                          QStringLiteral("标准工时"), QStringLiteral("折扣率"), QStringLiteral("工时费"), QStringLiteral("备注")}));
    QCOMPARE(picker.DBGridEh2->popupMenu()->actions().first()->text(), QStringLiteral("设置显示列"));
    testing::typeCell(picker.DBGridEh2, 1, QStringLiteral("折扣率"), QStringLiteral("1.2"));
    QCOMPARE(picker.DBGridEh2->value(1, QStringLiteral("dzl")).toDouble(), 1.0);
    // 2 × 50 × 1 = 100.00, up from 90.00 at the rate of 0.9; together with the 120.00 of the first
    // line the footer comes to 220.00.
    QCOMPARE(picker.ClientDataSet1().lines().at(1).ze.toString(2), QStringLiteral("100.00"));
    QCOMPARE(picker.DBGridEh2->footerText(QStringLiteral("ze")), QStringLiteral("220.00"));
    // The cursor passes over 工时费, which stands between the two columns, and lands on the remark.
    QCOMPARE(testing::currentTitle(picker.DBGridEh2), QStringLiteral("备注"));
    m_messages->clear();
    testing::typeCell(picker.DBGridEh2, 1, QStringLiteral("折扣率"), QStringLiteral("0"));
    QCOMPARE(m_messages->last(), QStringLiteral("折扣率必须大于0，请重新输入！"));
    // The line keeps the rate it had before the refused entry, here the 1 that 1.2 was cut to.
    QCOMPARE(picker.ClientDataSet1().lines().at(1).dzl.toString(3), QStringLiteral("1.000"));

    // "退出" drops the lines.
    picker.SpeedButton3->click();
    // A caller learns of the exit from this result. The lines themselves are still in the picker,
    // and the sorting below works on them.
    QCOMPARE(picker.result(), int(QDialog::Rejected));
    // Sorted by a title click (the amount, rising), the callers take the lines in the grid's order.
    picker.DBGridEh2->titleClick(testing::titled(picker.DBGridEh2, QStringLiteral("工时费")));
    QCOMPARE(picker.DBGridEh2->value(0, QStringLiteral("ze")).toDouble(), 100.0);
    // Called directly because the window is already closed. It also brings the lines into the
    // order of the grid: the line of 100.00, chosen second, is now at index 0.
    picker.save();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.ClientDataSet1().lines().at(0).ze.toString(2), QStringLiteral("100.00"));
    QCOMPARE(picker.ClientDataSet1().lines().at(1).ze.toString(2), QStringLiteral("120.00"));

    // "保存" with nothing chosen is refused; with lines it accepts.
    TF_SelectItems empty;
    empty.show();
    m_messages->clear();
    empty.SpeedButton7->click();
    QCOMPARE(m_messages->last(), QStringLiteral("还没有选择维修项目，请先选择维修项目再保存！"));
    QVERIFY(empty.isVisible());
    // The short way to one chosen line: fill the list, open the panel for the current row, confirm
    // it with the proposed values.
    empty.SpeedButton6Click();
    empty.pick();
    empty.confirmPanel();
    empty.SpeedButton7->click();
    QCOMPARE(empty.result(), int(QDialog::Accepted));
}

// Delete on a chosen line asks "是否要删除该维修项目?": No keeps it, Yes removes that line only.
// Delete in the search box edits the box.
void TestRepairIntakeForms::itemPickerDeleteKey()
{
    addItem(QStringLiteral("00001"), QStringLiteral("更换机油"), 3, 40);
    addItem(QStringLiteral("00002"), QStringLiteral("四轮定位"), 1, 80);
    TF_SelectItems picker;
    picker.DiscountRate = Fixed4::fromInt(1);
    picker.SpeedButton6Click();
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    // Chooses both items in list order, so that row 0 of the chosen lines is 00001 and row 1 is
    // 00002.
    for (int row : {0, 1}) {
        picker.DBGridEh1->setCurrentRow(row);
        picker.pick();
        picker.confirmPanel();
    }
    QCOMPARE(picker.ClientDataSet1().lines().size(), 2);
    picker.AdvEdit1->setFocus();
    picker.AdvEdit1->setText(QStringLiteral("x"));
    // Puts the cursor in front of the x without selecting it. Delete removes the character to its
    // right, so at the end of the text the key would have no effect to check.
    picker.AdvEdit1->home(false);
    // Sent to the widget that has the focus, as a real key press would be, so the test covers
    // which part of the window handles it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QCOMPARE(picker.AdvEdit1->text(), QString());
    QCOMPARE(picker.ClientDataSet1().lines().size(), 2);

    picker.DBGridEh2->view()->setFocus();
    picker.DBGridEh2->setCurrentRow(0);
    m_messages->clear();
    // No comes first: the line stays, so the second key press meets the same row. The two equal
    // questions checked below show that it was asked each time.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        m_messages->answerNext(answer);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    }
    QCOMPARE(m_messages->texts(), QStringList(2, QStringLiteral("是否要删除该维修项目?")));
    QCOMPARE(m_messages->shown().first().caption, msg::kQuestionCaption);
    QCOMPARE(picker.ClientDataSet1().lines().size(), 1);
    // The current row, 00001, is gone and the other line is untouched.
    QCOMPARE(picker.ClientDataSet1().lines().first().p_id, QStringLiteral("00002"));
}

void TestRepairIntakeForms::itemPickerPriceLock()
{
    addItem(QStringLiteral("00001"), QStringLiteral("更换机油"), 3, 40);
    TF_SelectItems picker;
    picker.DiscountRate = Fixed4::fromString(QStringLiteral("0.9"));
    // The lock is set before the picker is shown and before a pick, so the panel opens with the
    // fee and the rate already disabled.
    picker.setPriceLock(true);
    picker.SpeedButton6Click();
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    picker.pick();
    QVERIFY(!picker.AdvEdit3->isEnabled());
    QVERIFY(!picker.AdvEdit4->isEnabled());
    QCOMPARE(QApplication::focusWidget(), picker.AdvEdit2);
    picker.AdvEdit2->clear();
    typeInto(picker.AdvEdit2, QStringLiteral("2"));
    QTest::keyClick(picker.AdvEdit2, Qt::Key_Return); // the hours confirm
    QCOMPARE(picker.ClientDataSet1().size(), 1);
    // 2 × 40 × 0.9 = 72.00: the customer's rate still counts under the lock although it cannot be
    // edited.
    QCOMPARE(picker.ClientDataSet1().lines().at(0).ze.toString(2), QStringLiteral("72.00"));
    const auto editable = [&](const char* title) { return testing::typable(picker.DBGridEh2, QString::fromUtf8(title)); };
    // The same lock has to hold in the grid of chosen lines, or the price could be changed there
    // after the panel was confirmed.
    QVERIFY(!editable("每工时收费") && !editable("折扣率"));
    QVERIFY(editable("标准工时") && editable("备注"));
}

void TestRepairIntakeForms::mechanicPicker()
{
    // Two flags decide who is listed: repair marks a mechanic, stopped an employee no longer
    // offered. The three people below cover both flags.
    struct Person {
        const char* code;
        const char* name;
        bool repair;
        bool stopped;
    };
    for (const Person& p : {Person{"01", "张师傅", true, false}, Person{"02", "李销售", false, false}, Person{"03", "王师傅", true, true}}) {
        masterdata::EmployeeInput e;
        e.code = QString::fromLatin1(p.code);
        e.name = QString::fromUtf8(p.name);
        e.repair = p.repair;
        e.stopped = p.stopped;
        QVERIFY(masterdata::saveEmployee(DM()->ADOConnection1(), e).ok());
    }
    TF_SelectYG picker;
    picker.Tag = 1;
    picker.SpeedButton6Click();
    picker.show();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    // With Tag 1 only 张师傅 is left: 李销售 is no mechanic and 王师傅 is stopped.
    QCOMPARE(picker.DBGridEh1->rowCount(), 1);
    picker.Tag = 0;
    picker.SpeedButton6Click();
    // Tag 0 drops the mechanic condition but still leaves out stopped employees, so 01 and 02 are
    // listed.
    QCOMPARE(picker.DBGridEh1->rowCount(), 2);
    // Enter on a single hit closes the picker with that employee.
    typeInto(picker.AdvEdit1, QStringLiteral("zsf"));
    QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    // The current row can still be read after the picker has closed, which is how a caller gets
    // the employee.
    QCOMPARE(picker.value(QStringLiteral("Personnel_Name")).toString(), QStringLiteral("张师傅"));
    // Adding an employee needs the employee register's right.
    asOperator(QStringLiteral("11111111111111"), {});
    QString refusal;
    testing::onNextModal([&](QWidget* w) {
        refusal = w->objectName();
        w->close();
    });
    picker.SpeedButton2->click();
    // Fourteen ones in U_Setup are not enough for this button, and the rights dialog comes up
    // instead of the employee editor.
    QCOMPARE(refusal, QStringLiteral("F_Popedom"));
}

void TestRepairIntakeForms::categoryAndFaultLists()
{
    TF_wx_wxlb categories;
    categories.show();
    bool checked = false;
    testing::onNextModal([&](QWidget* w) {
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
        auto* editor = qobject_cast<TF_wx_wxlb_add*>(w);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("添加维修类别"));
        // Typed with a blank on each side; the list is expected to hold 小修 without them, so the
        // text is trimmed on saving.
        typeInto(editor->AdvEdit1, QStringLiteral(" 小修 "));
        QTest::keyClick(editor->AdvEdit1, Qt::Key_Return);
        checked = true;
    });
    categories.SpeedButton5->click();
    QVERIFY(checked);
    QCOMPARE(categories.DBGridEh1->rowCount(), 1);
    QCOMPARE(categories.DBGridEh1->currentValue(QStringLiteral("wxlb")).toString(), QStringLiteral("小修"));

    // The same text again is refused and the editor stays open.
    checked = false;
    testing::onNextModal([&](QWidget* w) {
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
        auto* editor = qobject_cast<TF_wx_wxlb_add*>(w);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("修改维修类别"));
        QCOMPARE(editor->OldName, QStringLiteral("小修"));
        QCOMPARE(editor->AdvEdit1->text(), QStringLiteral("小修"));
        // Blanks alone count as empty. The editor stays open after the refusal, so the same dialog
        // can then save 中修.
        editor->AdvEdit1->setText(QStringLiteral("   "));
        m_messages->clear();
        editor->Button1->click();
        QCOMPARE(m_messages->last(), QStringLiteral("维修类别不能为空"));
        QVERIFY(editor->isVisible());
        editor->AdvEdit1->setText(QStringLiteral("中修"));
        editor->Button1->click();
        checked = true;
    });
    categories.SpeedButton7->click();
    QVERIFY(checked);
    // The changed row is still the current one after the list has been refreshed.
    QCOMPARE(categories.DBGridEh1->currentValue(QStringLiteral("wxlb")).toString(), QStringLiteral("中修"));

    // Deleting on an empty list asks and deletes nothing.
    TF_wx_gzms faults;
    faults.show();
    QCOMPARE(faults.DBGridEh1->rowCount(), 0);
    m_messages->clear();
    m_messages->answerNext(QMessageBox::Yes);
    faults.SpeedButton8->click();
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("是否要删除该信息吗?")});
    // The category renamed above is still there, so a confirmed deletion in the empty fault list
    // does not reach the other table.
    QCOMPARE(count(QStringLiteral("select count(*) from wxlb")), 1);
}

void TestRepairIntakeForms::importDialog_data()
{
    QTest::addColumn<QString>("file");
    // QFINDTESTDATA looks for the file in the test's known data places and gives an empty string
    // when it is not found; openFile then has nothing to open and the test fails there.
    QTest::newRow("xlsx") << QFINDTESTDATA("data/items.xlsx");
    QTest::newRow("xls") << QFINDTESTDATA("data/items.xls");
}

void TestRepairIntakeForms::importDialog()
{
    QFETCH(QString, file);
    TF_InputItems dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("导入维修项目"));
    QVERIFY(dialog.openFile(file));
    // After opening, the code and the name are already matched to the first and second column of
    // the workbook. Columns count from 1, and 0 stands for no column.
    QCOMPARE(dialog.AdvStringGrid2->choice(ICode), 1);
    QCOMPARE(dialog.AdvStringGrid2->choice(IName), 2);
    dialog.AdvStringGrid2->choose(IName, 0); // the names left out
    dialog.startImport();
    const QString log = dialog.Memo1->toPlainText();
    QVERIFY2(log.startsWith(QStringLiteral("开始导入数据")), qPrintable(log));
    // The log is read directly after startImport, so the import has to finish before that call
    // returns. Of eight rows four are taken and four refused, the same for both file formats.
    QVERIFY2(log.contains(QStringLiteral("导入维修项目完成；导入成功4个，导入失败4个")), qPrintable(log));
    // With no name column the four rows are still stored, with empty names and empty short names.
    // The count is exact because init emptied the table before this data row.
    QCOMPARE(count(QStringLiteral("select count(*) from RepairBasic where R_Name='' and R_NameShort=''")), 4);
    // The highest rowid is the entry written last; it carries the same counts as the dialog's log
    // in a slightly shorter sentence.
    QCOMPARE(db::scalar(DM()->ADOConnection1(), QStringLiteral("select Content from UseLog order by rowid desc limit 1")).toString(),
             QStringLiteral("导入维修项目；导入成功4个，导入失败4个"));
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in a source file, not a header.
QTEST_MAIN(TestRepairIntakeForms)
#include "tst_repair_intake_forms.moc"
