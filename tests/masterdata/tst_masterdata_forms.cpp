// The register windows on a real account set, offscreen: the supplier register driven by the
// keyboard, refusals that keep the entry, deletion of a supplier in use, the amount box's keys
// and each register opened through the function registry.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "masterdata/EmployeeForms.h"
#include "masterdata/MasterDataRegistration.h"
#include "masterdata/SettlementForms.h"
#include "masterdata/SupplierForms.h"
#include "masterdata/WarehouseForm.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using testing::asAdmin;
using testing::typeAndEnter;
using Tabs = testing::DockedForms;

namespace {

int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }

// Presets the "保存后继续添加" box that the supplier editor takes from SysSetup.ini. It has to be written
// before the editor opens. The tests that depend on it set it themselves, since it decides whether
// a save closes the editor or leaves it open for the next supplier.
void keepAdding(bool on) { IniFile(apphome::sysSetupIni()).writeBool(QStringLiteral("F_Set_ProvideAdd"), QStringLiteral("CheckBox3"), on); }

// Stands in for the main window's tabs.

} // namespace

// Drives the real windows. A modal editor blocks the call that opens it, so the tests leave a
// handler with onNextModal() first and then click; the handler does its checks while the editor is
// open and must see to it that it closes.
class TstMasterdataForms : public QObject {
    Q_OBJECT
private slots:
    void supplierAddedWithTheKeyboardAlone();
    void refusalsKeepTheEntry();
    void emptyListShowsWhatWasSaved();
    void supplierModifyLocksMovedOpening();
    void deleteRefusedForSupplierInUse();
    void amountKeys_data();
    void amountKeys();
    void employeeEditor();
    void warehouseAndSettlementPanels();
    void registersOpenFromTheRegistry();
};

void TstMasterdataForms::supplierAddedWithTheKeyboardAlone()
{
    testing::OpenSet s;
    asAdmin();
    keepAdding(false);
    TF_Set_Provide list;
    list.show();
    // Key presses and focus checks need an active window, and being shown is not enough for that.
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QCOMPARE(list.DBGridEh1->rowCount(), 0);

    // Set as the last step of the handler. A failed check inside the handler leaves only the
    // handler, so this flag tells the test whether it ran to its end.
    bool edited = false;
    testing::onNextModal([&](QWidget* w) {
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); }); // also when a check fails
        auto* editor = qobject_cast<TF_Set_ProvideAdd*>(w);
        QVERIFY(editor);
        // The focus arrives through the event loop after the editor opens, so the check is
        // repeated until it holds.
        QTRY_COMPARE(QApplication::focusWidget(), editor->AdvEdit1);
        QCOMPARE(editor->AdvEdit1->text(), QStringLiteral("00001"));
        // Types nothing: Enter alone accepts the proposed code and moves on to the name.
        typeAndEnter({});
        QCOMPARE(QApplication::focusWidget(), editor->AdvEdit2);
        typeAndEnter(QStringLiteral("汽车配件"));
        typeAndEnter(QStringLiteral("王五"));
        typeAndEnter(QStringLiteral("0571-1234"));
        typeAndEnter(QStringLiteral("城东路1号"));
        QCOMPARE(QApplication::focusWidget(), editor->AdvEdit6);
        // The box starts with "0". With the text selected the minus replaces it; typed behind the
        // 0 it would be refused, as a sign is taken only at the start. The "x" is dropped by the
        // box, which leaves "-500".
        editor->AdvEdit6->selectAll();
        typeAndEnter(QStringLiteral("-500x"));
        QCOMPARE(editor->AdvEdit6->text(), QStringLiteral("-500"));
        QCOMPARE(QApplication::focusWidget(), editor->AdvEdit7);
        typeAndEnter(QStringLiteral("老客户")); // Enter in the remark saves
        edited = true;
    });
    // Opens the editor and returns only after it has closed, so the database is checked once the
    // whole entry is done.
    QTest::keyClick(&list, Qt::Key_F2);
    QVERIFY(edited);

    const QSqlDatabase db = s.db();
    // The short name was not typed: it is made from the first letters of the pinyin of 汽车配件.
    QCOMPARE(db::scalar(db, QStringLiteral("select Provide_NameShort from ProvideBasic where Provide_id='00001'")).toString(),
             QStringLiteral("QCPJ"));
    QCOMPARE(db::scalar(db, QStringLiteral("select Provide_Money from ProvideBasic")).toDouble(), -500.0);
    // The opening amount of -500 is also booked as a row in PJ_RK, where it stands as a positive
    // 500.
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK where Provide_id='00001' and SF_je=500")), 1);
    QCOMPARE(list.DBGridEh1->rowCount(), 1);
    QCOMPARE(list.DBGridEh1->currentValue(QStringLiteral("Provide_Name")).toString(), QStringLiteral("汽车配件"));

    // Found by its short name, in any case; a text that matches nothing empties the list.
    list.AdvEdit1->setFocus();
    QTest::keyClicks(list.AdvEdit1, QStringLiteral("qcpj"));
    QTest::keyClick(list.AdvEdit1, Qt::Key_Return);
    QCOMPARE(list.DBGridEh1->rowCount(), 1);
    list.AdvEdit1->setText(QStringLiteral("x_%"));
    list.BitBtn1->click();
    QCOMPARE(list.DBGridEh1->rowCount(), 0);

    // Going on adding: the editor stays with the next code and cleared boxes; the list, not
    // empty, follows at once.
    list.AdvEdit1->clear();
    list.BitBtn1->click();
    keepAdding(true);
    testing::onNextModal([&](QWidget* w) {
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); }); // also when a check fails
        auto* editor = qobject_cast<TF_Set_ProvideAdd*>(w);
        QVERIFY(editor);
        QVERIFY(editor->CheckBox3->isChecked());
        editor->AdvEdit2->setText(QStringLiteral("配件二厂"));
        QVERIFY(QTest::qWaitForWindowActive(editor)); // keys reach only the active window
        QTest::keyClick(editor, Qt::Key_F5);
        QVERIFY(editor->isVisible());
        // 00002 has just been saved, so the editor offers the next free code and is ready for
        // another supplier.
        QCOMPARE(editor->AdvEdit1->text(), QStringLiteral("00003"));
        QVERIFY(editor->AdvEdit2->text().isEmpty());
        QCOMPARE(editor->AdvEdit6->text(), QStringLiteral("0"));
        QCOMPARE(list.DBGridEh1->rowCount(), 2);
        // The list has already moved to the new supplier while the editor is still open.
        QCOMPARE(list.DBGridEh1->currentValue(QStringLiteral("Provide_id")).toString(), QStringLiteral("00002"));
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    list.SpeedButton1->click();
    QCOMPARE(count(db, QStringLiteral("select count(*) from ProvideBasic")), 2);
    // The second supplier was saved with the amount 0, which books no opening row; the one row is
    // that of the first supplier.
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK")), 1);
}

// An empty list follows "保存后继续添加" at once, and the editor ending with Esc still leaves
// every record it saved listed.
void TstMasterdataForms::emptyListShowsWhatWasSaved()
{
    testing::OpenSet s;
    asAdmin();
    keepAdding(true);
    TF_Set_Provide list;
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QCOMPARE(list.DBGridEh1->rowCount(), 0);
    bool edited = false;
    testing::onNextModal([&](QWidget* w) {
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
        auto* editor = qobject_cast<TF_Set_ProvideAdd*>(w);
        QVERIFY(editor);
        // F5 is the editor's shortcut: it reaches the editor only once that is the active window
        // (offscreen, waiting for the window to be shown is not waiting for its activation).
        QTRY_COMPARE(QApplication::activeWindow(), editor);
        // The first save goes into an empty list and the second into a list of one. Both have to
        // be visible before the editor closes, as checked after each F5.
        editor->AdvEdit2->setText(QStringLiteral("配件一厂"));
        QTest::keyClick(editor, Qt::Key_F5);
        QCOMPARE(list.DBGridEh1->rowCount(), 1);
        editor->AdvEdit2->setText(QStringLiteral("配件二厂"));
        QTest::keyClick(editor, Qt::Key_F5);
        QCOMPARE(list.DBGridEh1->rowCount(), 2);
        QTest::keyClick(editor, Qt::Key_Escape);
        edited = true;
    });
    list.SpeedButton1->click();
    QVERIFY(edited);
    QCOMPARE(list.DBGridEh1->rowCount(), 2);
    // After Esc the current row is the supplier saved last, so leaving the editor does not move
    // the list back.
    QCOMPARE(list.DBGridEh1->currentValue(QStringLiteral("Provide_Name")).toString(), QStringLiteral("配件二厂"));
}

void TstMasterdataForms::refusalsKeepTheEntry()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    // The existing supplier serves two cases: its code 00001 is taken, and with mr=1 it is already
    // the default one.
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,mr) values('00001','甲厂',1)"));
    TF_Set_ProvideAdd editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QCOMPARE(editor.AdvEdit1->text(), QStringLiteral("00002"));
    // Each case has a single fault and names the message and the box that must get the focus. A
    // name of one space counts as empty.
    const struct {
        const char* code;
        const char* name;
        bool isDefault;
        const char* message;
        QWidget* focus;
    } cases[] = {
        {"", "乙厂", false, "供货商编号不能为空，请重新输入！", editor.AdvEdit1},
        {"00002", " ", false, "供货商名称不能为空，请重新输入！", editor.AdvEdit2},
        {"00001", "乙厂", false, "该供货商编号已经存在，请重新输入！", editor.AdvEdit1},
        {"00002", "乙厂", true, "默认供货商已经存在，请重新输入！", editor.CheckBox2},
    };
    for (const auto& c : cases) {
        editor.AdvEdit1->setText(QString::fromUtf8(c.code));
        editor.AdvEdit2->setText(QString::fromUtf8(c.name));
        editor.AdvEdit6->setText(QStringLiteral("12.5"));
        editor.CheckBox2->setChecked(c.isDefault);
        // The focus starts in the remark, where Enter saves. A focus found elsewhere afterwards
        // was therefore moved by the refusal.
        editor.AdvEdit7->setFocus();
        s.messages.clear();
        QTest::keyClick(editor.AdvEdit7, Qt::Key_Return);
        QCOMPARE(s.messages.texts(), QStringList{QString::fromUtf8(c.message)});
        QCOMPARE(s.messages.shown().last().caption, QStringLiteral("系统信息"));
        QVERIFY(editor.isVisible());
        // A result of 0 together with the visible window means that the editor did not close. The
        // typed name and amount have to be there still, so that the operator corrects only what
        // was refused.
        QCOMPARE(editor.result(), 0);
        QCOMPARE(QApplication::focusWidget(), c.focus);
        QCOMPARE(editor.AdvEdit2->text(), QString::fromUtf8(c.name));
        QCOMPARE(editor.AdvEdit6->text(), QStringLiteral("12.5"));
        QCOMPARE(count(db, QStringLiteral("select count(*) from ProvideBasic")), 1);
        QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK")), 0);
    }

    // A sign or a point alone is no amount: refused at the amount box, nothing written.
    editor.CheckBox2->setChecked(false);
    editor.AdvEdit1->setText(QStringLiteral("00002"));
    // The box lets a lone "-" through while typing, because a number may begin with it; whether it
    // is an amount can be decided only on saving.
    editor.AdvEdit6->setText(QStringLiteral("-"));
    s.messages.clear();
    editor.Button1->click();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("期初金额输入错误，请重新输入！")});
    QCOMPARE(QApplication::focusWidget(), editor.AdvEdit6);
    QCOMPARE(count(db, QStringLiteral("select count(*) from ProvideBasic")), 1);
    editor.AdvEdit6->setText(QStringLiteral("12.5"));

    // A save the database refuses shows "保存失败" and keeps the entry too.
    db::exec(db, QStringLiteral("create temp trigger fail before insert on main.ProvideBasic begin select raise(abort,'disk full'); end"));
    editor.CheckBox2->setChecked(false);
    s.messages.clear();
    editor.Button1->click();
    QCOMPARE(s.messages.shown().size(), 1);
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("保存失败"));
    QVERIFY(s.messages.last().contains(QStringLiteral("disk full")));
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.AdvEdit2->text(), QStringLiteral("乙厂"));
    // The wait cursor must be taken back on the failing path too, otherwise the application would
    // keep showing it.
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TstMasterdataForms::supplierModifyLocksMovedOpening()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    // For 00001 the balance equals the opening amount, so nothing has moved yet. For 00002 the
    // balance is 80 against an opening of 100, so business has changed it.
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,Provide_Qcje) values"
                                "('00001','甲厂',100,100),('00002','乙厂',80,100)"));
    TF_Set_Provide list;
    QCOMPARE(list.DBGridEh1->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        list.DBGridEh1->setCurrentRow(row);
        const bool moved = list.DBGridEh1->currentValue(QStringLiteral("Provide_id")).toString() == QStringLiteral("00002");
        // A handler serves one modal window, so each turn of the loop sets a new one.
        testing::onNextModal([&](QWidget* w) {
            const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
            auto* editor = qobject_cast<TF_Set_ProvideAdd*>(w);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), QStringLiteral("修改供货商"));
            QVERIFY(!editor->AdvEdit1->isEnabled());
            QVERIFY(!editor->CheckBox3->isVisible());
            // The opening amount may be changed only as long as the balance still equals it: open
            // for 00001, locked for 00002.
            QCOMPARE(editor->AdvEdit6->isEnabled(), !moved);
            QCOMPARE(editor->OldName, moved ? QStringLiteral("乙厂") : QStringLiteral("甲厂"));
            // Changing just the name shows that a supplier with a locked amount can still be
            // edited.
            editor->AdvEdit2->setText(editor->OldName + QStringLiteral("新"));
            editor->Button1->click();
        });
        list.SpeedButton2->click();
    }
    QCOMPARE(count(db, QStringLiteral("select count(*) from ProvideBasic where Provide_Name like '%新'")), 2);
    // Saving with the amount box locked leaves the balance at 80 and does not set it back to the
    // opening 100.
    QCOMPARE(db::scalar(db, QStringLiteral("select Provide_Money from ProvideBasic where Provide_id='00002'")).toDouble(), 80.0);
}

void TstMasterdataForms::deleteRefusedForSupplierInUse()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name) values('00001','甲厂')"));
    // One stock movement that names the supplier in DW_ID is enough to count as being in use.
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,DW_ID) values('RK1',2,'00001')"));
    TF_Set_Provide list;
    // The refusal comes instead of the question, as the list of messages holds just this one text.
    list.SpeedButton3->click();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("该供货商已经有往来账务，不能删除！")});
    QCOMPARE(list.DBGridEh1->rowCount(), 1);

    // Not in use: the question (default No), then Yes deletes it with its opening row.
    db::exec(db, QStringLiteral("delete from StockChange"));
    db::exec(db, QStringLiteral("insert into PJ_RK(id,Provide_id,Sm) values('FK20261214100000','00001','期初建账')"));
    s.messages.clear();
    list.SpeedButton3->click();
    // No answer was prepared, so the question is not answered with Yes and the supplier stays.
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("是否要删除该供货商信息吗?")});
    QCOMPARE(s.messages.shown().last().defaultButton, QMessageBox::No);
    QCOMPARE(list.DBGridEh1->rowCount(), 1);
    s.messages.answerNext(QMessageBox::Yes);
    list.SpeedButton3->click();
    QCOMPARE(list.DBGridEh1->rowCount(), 0);
    // The opening row in PJ_RK is deleted together with the supplier; left behind it would belong
    // to a code that no longer exists.
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK")), 0);
    list.SpeedButton3->click(); // an empty list: nothing happens
    // The two questions since the messages were cleared. The click on the empty list added none.
    QCOMPARE(s.messages.shown().size(), 2);
}

void TstMasterdataForms::amountKeys_data()
{
    // Each row gives the text in the box, the caret position, the key pressed and the text
    // expected after it. A caret of -1 stands for the whole text being selected.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("after");
    QTest::newRow("letter dropped") << "12" << 2 << "a" << "12";
    QTest::newRow("sign at start") << "12" << 0 << "-" << "-12";
    // A sign is accepted only as the first character, and only if there is none yet; the next row
    // tries a second one.
    QTest::newRow("sign not inside") << "12" << 1 << "-" << "12";
    QTest::newRow("second sign") << "-12" << 0 << "+" << "-12";
    QTest::newRow("point") << "12" << 2 << "." << "12.";
    QTest::newRow("second point") << "1.2" << 3 << "." << "1.2";
    // The point would stand before the minus and give ".-12", which is no number.
    QTest::newRow("point before sign") << "-12" << 0 << "." << "-12";
    // A point is judged by what it would leave behind it. After the 1 it would give "1.234" with
    // three decimals and is refused; after the 2, in the next row, it gives "12.34" and is taken.
    QTest::newRow("point leaving three decimals") << "1234" << 1 << "." << "1234";
    QTest::newRow("point leaving two decimals") << "1234" << 2 << "." << "12.34";
    QTest::newRow("third decimal") << "1.25" << 4 << "7" << "1.25";
    // The limit of two decimals concerns the digits behind the point only, so a digit in front is
    // still accepted.
    QTest::newRow("digit before the point") << "1.25" << 0 << "7" << "71.25";
    // The selected "0" is replaced by the key, so the minus lands at the start of an empty text.
    QTest::newRow("sign over the selected text") << "0" << -1 << "-" << "-";
}

void TstMasterdataForms::amountKeys()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, key);
    QFETCH(QString, after);
    testing::OpenSet s;
    asAdmin();
    TF_Set_ProvideAdd editor;
    // The starting text is set by the program, so only the one key under test passes through the
    // box's key handling.
    editor.AdvEdit6->setText(text);
    if (caret < 0)
        editor.AdvEdit6->selectAll();
    else
        editor.AdvEdit6->setCursorPosition(caret);
    QTest::keyClicks(editor.AdvEdit6, key);
    QCOMPARE(editor.AdvEdit6->text(), after);
}

void TstMasterdataForms::employeeEditor()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name) values('00001','张三')"));
    TF_Set_PersonnelAdd editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QCOMPARE(editor.AdvEdit1->text(), QStringLiteral("00002"));
    QVERIFY(!editor.AdvEdit4->isEnabled());
    // Ticking the box opens the group field and puts the focus there; unticking it below clears
    // the text as well, so no group is left behind a closed field.
    editor.CheckBox2->setChecked(true);
    QVERIFY(editor.AdvEdit4->isEnabled());
    QCOMPARE(QApplication::focusWidget(), editor.AdvEdit4);
    editor.AdvEdit4->setText(QStringLiteral("一组"));
    editor.CheckBox2->setChecked(false);
    QVERIFY(editor.AdvEdit4->text().isEmpty());
    editor.CheckBox2->setChecked(true);
    editor.AdvEdit4->setText(QStringLiteral("一组"));

    // A second "张三" is refused with the focus on the name.
    editor.AdvEdit2->setText(QStringLiteral("张三"));
    editor.Button1->click();
    QCOMPARE(s.messages.shown().size(), 1);
    QCOMPARE(QApplication::focusWidget(), editor.AdvEdit2);

    // The entry forms hide "保存后继续添加": one save closes the editor; a change of the box by an
    // opener is kept in SysSetup.ini.
    editor.CheckBox3->setChecked(false);
    QCOMPARE(IniFile(apphome::sysSetupIni()).readBool(QStringLiteral("F_Set_PersonnelAdd"), QStringLiteral("CheckBox3"), true), false);
    editor.CheckBox3->setChecked(true);
    // The box stays ticked but hidden, and then it no longer counts: F5 has to close the editor
    // with Accepted instead of going on to the next employee.
    editor.CheckBox3->hide();
    editor.AdvEdit2->setText(QStringLiteral("李四"));
    QTest::keyClick(&editor, Qt::Key_F5);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    // "LS" is derived from 李四, and the group is the text typed after the box was ticked again.
    QCOMPARE(db::scalar(db, QStringLiteral("select Personnel_NameShort||Personnel_Group from PersonnelBasic where Personnel_id='00002'"))
                 .toString(),
             QStringLiteral("LS一组"));
}

void TstMasterdataForms::warehouseAndSettlementPanels()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    // The account set may hold warehouses from the start, so the new row is counted against this
    // number.
    const int before = count(db, QStringLiteral("select count(*) from WareBasic"));
    {
        TF_Set_WareHouse w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The entry panel is part of the window and not a dialog, so no handler is needed and the
        // test goes on directly.
        w.SpeedButton1->click();
        QVERIFY(w.Panel1->isVisible());
        testing::typeInto(w.AdvEdit1, QStringLiteral("二号库"));
        QTest::keyClick(w.AdvEdit1, Qt::Key_Return);
        QVERIFY(!w.Panel1->isVisible());
        QCOMPARE(w.DBGridEh1->rowCount(), before + 1);
        // A second of the same name is refused and the panel stays.
        w.SpeedButton1->click();
        w.AdvEdit1->setText(QStringLiteral("二号库"));
        w.Button1->click();
        QCOMPARE(s.messages.last(), QStringLiteral("该仓库名称已经存在，请重新输入！"));
        QVERIFY(w.Panel1->isVisible());
        // Focus leaving the panel hides it.
        w.DBGridEh1->setFocus();
        QVERIFY(!w.Panel1->isVisible());
    }
    // The refused second entry was not written, and closing the panel by a change of focus did not
    // save it either.
    QCOMPARE(count(db, QStringLiteral("select count(*) from WareBasic where W_Name='二号库'")), 1);

    // Leaves "现金" as the only payment method, so that it is the row the edit button works on.
    db::exec(db, QStringLiteral("delete from Settlement"));
    db::exec(db, QStringLiteral("insert into Settlement(Settlement,S_Money) values('现金',10)"));
    // The receipt refers to the payment method by its name and not by a number, which is why
    // renaming the method has to change this row too.
    db::exec(db, QStringLiteral("insert into KhFk(Fk_ID,Settlement) values('SK1','现金')"));
    TF_Set_Settlement w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.SpeedButton2->click();
    QVERIFY(!w.AdvEdit2->isEnabled()); // a receipt names it
    QCOMPARE(w.AdvEdit2->text(), QStringLiteral("10.00"));
    w.AdvEdit1->setText(QStringLiteral("库存现金"));
    QTest::keyClick(w.AdvEdit1, Qt::Key_Return); // the amount is fixed: Enter saves
    QVERIFY(!w.Panel1->isVisible());
    // The new name has been carried over to the receipt; otherwise it would name a method that no
    // longer exists.
    QCOMPARE(db::scalar(db, QStringLiteral("select Settlement from KhFk")).toString(), QStringLiteral("库存现金"));

    TF_Set_SettlementAdd add;
    QCOMPARE(add.OpenMode, 1);
    QCOMPARE(add.AdvEdit2->text(), QStringLiteral("0.00"));
    // The name exists since the renaming above, so the separate add dialog has to refuse it just
    // as the panel would.
    add.AdvEdit1->setText(QStringLiteral("库存现金"));
    add.Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("该付款方式已经存在，请重新输入！"));
    add.AdvEdit1->setText(QStringLiteral("工商银行"));
    // The opening amount is a money box: typed text, kept to the cent.
    add.AdvEdit2->setFocus();
    // The box holds "0.00", and selecting it lets the typed digits replace that text. 1234.565
    // lies half a cent between two amounts and is stored as 1234.57.
    add.AdvEdit2->selectAll();
    QTest::keyClicks(add.AdvEdit2, QStringLiteral("1234.565"));
    add.Button1->click();
    QCOMPARE(add.result(), int(QDialog::Accepted));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Settlement")), 2);
    QCOMPARE(db::scalar(db, QStringLiteral("select S_Money from Settlement where Settlement='工商银行'")).toDouble(), 1234.57);
}

void TstMasterdataForms::registersOpenFromTheRegistry()
{
    testing::OpenSet s;
    asAdmin();
    auto& registry = functions::Registry::instance();
    // functions::run() is given no registry, so the windows are registered in the shared instance
    // and not in a local one.
    masterdata::registerMasterData(registry);
    Tabs tabs;
    // While a dock host is set, the two registers open as tabs in it and the calls return at once;
    // the host collects the forms for the checks below.
    functions::setDockHost(&tabs);
    QVERIFY(functions::run(QStringLiteral("Setup"), QStringLiteral("AdvShapeButton3")));
    QVERIFY(functions::run(QStringLiteral("Setup"), QStringLiteral("AdvShapeButton6")));
    // The host is a local object, so the pointer is taken back before the rest of the test opens
    // modal windows and before tabs goes out of scope.
    functions::setDockHost(nullptr);
    QCOMPARE(tabs.forms.size(), 2);
    QVERIFY(qobject_cast<TF_Set_Provide*>(tabs.forms[0]));
    QCOMPARE(tabs.forms[0]->objectName(), QStringLiteral("F_Set_Provide"));
    QVERIFY(qobject_cast<TF_Set_Personnel*>(tabs.forms[1]));
    QCOMPARE(tabs.forms[1]->objectName(), QStringLiteral("F_Set_Personnel"));

    // These windows open modally instead of in a tab. The settlement window can be reached from
    // two places, and both have to lead to the same form.
    const struct {
        const char* frame;
        const char* sender;
        const char* objectName;
    } modals[] = {{"Setup", "AdvShapeButton5", "F_Set_WareHouse"}, {"Menu", "MenuItem9", "F_Set_Settlement"},
                  {"Other", "Button10", "F_Set_Settlement"}};
    for (const auto& m : modals) {
        QString opened;
        testing::onNextModal([&](QWidget* w) {
            opened = w->objectName();
            static_cast<QDialog*>(w)->reject();
        });
        QVERIFY(functions::run(QString::fromLatin1(m.frame), QString::fromLatin1(m.sender)));
        QCOMPARE(opened, QString::fromLatin1(m.objectName));
    }
    for (const char* name : {"TF_Set_ProvideAdd", "TF_Set_PersonnelAdd", "TF_Set_SettlementAdd"}) {
        const functions::FormFactory make = registry.form(QString::fromLatin1(name));
        // An unknown name would give an empty factory, so this is checked before it is called.
        QVERIFY2(make, name);
        // Made without a parent, so the pointer owns the dialog and deletes it at the end of each
        // turn.
        std::unique_ptr<QWidget> w(make(nullptr));
        QVERIFY(qobject_cast<QDialog*>(w.get()));
    }
}

QTEST_MAIN(TstMasterdataForms)
#include "tst_masterdata_forms.moc"
