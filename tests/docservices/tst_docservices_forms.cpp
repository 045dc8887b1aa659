// The document-service dialogs on a real account set, offscreen: the discount rate refused on
// every way of confirming, the save prompt's remembered choice, the average-cost dialog, and
// the supplier and customer pickers with their keys and editors.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "customers/CustomerForms.h"
#include "docservices/AverageCostDialog.h"
#include "docservices/CustomerPicker.h"
#include "docservices/DiscountDialog.h"
#include "docservices/DocDialogsRegistration.h"
#include "docservices/SavePrompt.h"
#include "docservices/SupplierPicker.h"
#include "masterdata/SupplierForms.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using testing::asAdmin;
using money::Fixed4;

namespace {

// Reads the ini file anew on each call, so it sees what a dialog has just written. A missing entry
// counts as false, meaning post and not draft.
bool rememberedDraft()
{
    return IniFile(apphome::sysSetupIni()).readBool(QStringLiteral("F_Hint"), QStringLiteral("RadioButton1"), false);
}

// Selecting everything first makes the typed text replace the old one. Otherwise typing 0.85 into
// a box showing 1.000 would mix the two.
void retype(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    testing::typeInto(box, text);
}

QString one(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toString(); }

// Both active suppliers have PJ in their short name, so typing pj gives two hits, while each code
// gives just one. The third is stopped and must not appear in the picker.
void addSuppliers(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_NameShort,Provide_Tel,Provide_Stop) values"
                                "('00001','华东配件','HDPJ','0571-8888',0),('00002','华南配件','HNPJ','020-7777',0),"
                                "('00003','停用配件','TYPJ','0571-9999',1)"));
}

// One repair customer, one parts customer and one without a kind, all under the same type. A
// repair search thus finds one of them, and the type filter all three.
void addCustomers(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values"
                                "('00000001','00000002','维修类',0,0)"));
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Tel,CarNO,C_ZT,C_Type,C_Stop) values"
                                "('00001','张三汽修','ZSQX','13900001111','浙A12345','维修客户','00000002',0),"
                                "('00002','李四配件','LSPJ','0571-1234','','配件销售客户','00000002',0),"
                                "('00003','王五','WW','','','','00000002',0)"));
}

} // namespace

// Dialogs opened modally block their caller, so a test registers its handler with onNextModal
// before the call or click that opens the dialog. A failed check inside such a handler leaves only
// the handler, so most of them hold a guard that closes a dialog still open. Otherwise the test
// would hang in it.
class TstDocServicesForms : public QObject {
    Q_OBJECT
private slots:
    void discountRateRefusedOnEveryConfirm();
    void savePromptRemembersItsChoice();
    void averageCostDialog();
    void supplierPickerKeysAndEditor();
    void customerPickerRepairFilterAndAdd();
    void dialogsRegisteredByName();
};

void TstDocServicesForms::discountRateRefusedOnEveryConfirm()
{
    testing::OpenSet s;
    TF_bdzk dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.AdvEdit1->text(), QStringLiteral("1.000"));

    // The three ways to confirm must all run the same check. The lambdas hold the dialog by
    // reference and are used only while it exists, and the text names the failing way in the
    // report.
    const QList<std::pair<const char*, std::function<void()>>> confirms{
        {"Enter", [&] { QTest::keyClick(dialog.AdvEdit1, Qt::Key_Return); }},
        {"F5", [&] { QTest::keyClick(&dialog, Qt::Key_F5); }},
        {"OK", [&] { dialog.Button1->click(); }}};
    for (const char* typed : {"1.5", "0"}) {
        for (const auto& [how, confirm] : confirms) {
            // Cleared for each of the six combinations, so the comparison below demands exactly
            // one message per attempt and not a pile from earlier rounds.
            s.messages.clear();
            retype(dialog.AdvEdit1, QString::fromLatin1(typed));
            confirm();
            QVERIFY2(dialog.isVisible(), how);
            // Rejected is also the result of a dialog not yet decided. Together with the
            // visibility check it shows that the refused confirmation left the dialog open and did
            // not accept it.
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(s.messages.texts(), QStringList{QString::fromLatin1(typed) == QLatin1String("0")
                                                         ? QStringLiteral("折扣率必须大于0！")
                                                         : QStringLiteral("折扣率不能大于1！")});
            // The focus must return to the box, also after a click on the button, so the user can
            // correct the rate at once.
            QCOMPARE(QApplication::focusWidget(), dialog.AdvEdit1);
        }
    }
    s.messages.clear();
    retype(dialog.AdvEdit1, QStringLiteral("0.85"));
    QTest::keyClick(dialog.AdvEdit1, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.rate(), Fixed4::fromString(QStringLiteral("0.85")));
    QVERIFY(s.messages.shown().isEmpty());

    // A second dialog is needed because the first has already been accepted and holds that result.
    TF_bdzk cancelled;
    cancelled.show();
    QVERIFY(QTest::qWaitForWindowActive(&cancelled));
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    QCOMPARE(cancelled.result(), int(QDialog::Rejected));
}

// Each prompt lives in its own block and is destroyed before the next is built, so a choice can
// pass from one to the next only through the ini file. The blocks build on each other and their
// order must be kept.
void TstDocServicesForms::savePromptRemembersItsChoice()
{
    testing::OpenSet s;
    {
        TF_Hint first; // a new installation posts
        QVERIFY(first.RadioButton2->isChecked());
        QVERIFY(!first.draft());
        QCOMPARE(first.AdvEdit1->text(), QStringLiteral("0.00"));
    }
    {
        TF_Hint noRight; // without the save right of the kind: drafts only
        noRight.onlyDraft();
        QVERIFY(noRight.RadioButton1->isChecked());
        QVERIFY(!noRight.RadioButton2->isEnabled());
        // The choice is stored as soon as it is made and not only on OK: the prompt has not even
        // been shown yet.
        QVERIFY(rememberedDraft());
        noRight.AdvEdit1->setValue(Fixed4::fromString(QStringLiteral("120.5")));
        QCOMPARE(noRight.AdvEdit1->text(), QStringLiteral("120.50"));
        noRight.show();
        QVERIFY(QTest::qWaitForWindowActive(&noRight));
        QTest::keyClick(&noRight, Qt::Key_F5);
        QCOMPARE(noRight.result(), int(QDialog::Accepted));
        QVERIFY(noRight.draft());
    }
    {
        TF_Hint next; // the next prompt of any kind starts on the draft
        QVERIFY(next.RadioButton1->isChecked());
        // Only the choice is remembered. The lock on posting belonged to the previous prompt and
        // must not carry over to a user or document that may post.
        QVERIFY(next.RadioButton2->isEnabled());
        next.show();
        QVERIFY(QTest::qWaitForWindowActive(&next));
        // The click stores the choice at once, and Esc afterwards does not take it back. The next
        // block depends on this, since it starts on posting.
        next.RadioButton2->click();
        QVERIFY(!rememberedDraft());
        QTest::keyClick(&next, Qt::Key_Escape);
        QCOMPARE(next.result(), int(QDialog::Rejected));
    }
    {
        TF_Hint settlement; // a settlement only posts
        QVERIFY(settlement.RadioButton2->isChecked());
        settlement.onlyDraft();
        // The later call wins: onlyDraft had moved the choice to the draft and stored it, and
        // onlyPost has to enable posting again, select it and store that.
        settlement.onlyPost();
        QVERIFY(settlement.RadioButton2->isChecked());
        QVERIFY(!settlement.RadioButton1->isEnabled());
        QVERIFY(!rememberedDraft());
    }
}

void TstDocServicesForms::averageCostDialog()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',8,12.3456)"));
    const ledger::Context ctx = TDM::ledgerContext(db);
    const auto cbRows = [&] { return db::scalar(db, QStringLiteral("select count(*) from CB_Change")).toInt(); };

    // OK without a change writes nothing, though the box shows the cost rounded.
    bool seen = false;
    testing::onNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TF_ChangeCB*>(w);
        QVERIFY(dialog);
        // A failed check returns from the lambda while the dialog is still running its own event
        // loop. The guard then rejects it, so the blocked call below can return and the failure
        // gets reported.
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
        QCOMPARE(dialog->Label2->text(), QStringLiteral("P1"));
        QCOMPARE(dialog->Label4->text(), QStringLiteral("刹车片"));
        QCOMPARE(dialog->Label6->text(), QStringLiteral("总库"));
        QCOMPARE(dialog->Label8->text(), QStringLiteral("12.3456元"));
        QCOMPARE(dialog->AdvEdit1->text(), QStringLiteral("12.35"));
        // The box shows 12.35 for a cost of 12.3456. Comparing the box with the exact cost would
        // see a change here and store the rounded value, so the dialog must notice that nothing
        // was typed.
        dialog->Button1->click();
        seen = true;
    });
    QVERIFY(!docservices::adjustAverageCostWith(nullptr, ctx, QStringLiteral("P1"), QStringLiteral("刹车片"), QStringLiteral("总库"),
                                                Fixed4::fromString(QStringLiteral("12.3456"))));
    QVERIFY(seen);
    QCOMPARE(cbRows(), 0);

    // A negative cost is refused and the dialog stays; a new cost is stored on Enter.
    seen = false;
    testing::onNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TF_ChangeCB*>(w);
        QVERIFY(dialog);
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
        // The refused value leaves the dialog open, so the same handler can type a second value
        // and confirm it. Only then does the blocked call return, with true because a cost was
        // stored.
        retype(dialog->AdvEdit1, QStringLiteral("-3"));
        QTest::keyClick(dialog->AdvEdit1, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(s.messages.last(), QStringLiteral("成本均价不能小于0！"));
        retype(dialog->AdvEdit1, QStringLiteral("13"));
        QTest::keyClick(dialog->AdvEdit1, Qt::Key_Return);
        seen = true;
    });
    QVERIFY(docservices::adjustAverageCostWith(nullptr, ctx, QStringLiteral("P1"), QStringLiteral("刹车片"), QStringLiteral("总库"),
                                               Fixed4::fromString(QStringLiteral("12.3456"))));
    QVERIFY(seen);
    QCOMPARE(db::scalar(db, QStringLiteral("select Part_CB from Stock")).toDouble(), 13.0);
    QCOMPARE(cbRows(), 1);
    // The log repeats the new cost as the user typed it, 13 and not 13.00, while the old cost is
    // the exact label text with its unit.
    QCOMPARE(one(db, QStringLiteral("select Content from UseLog order by rowid desc limit 1")),
             QStringLiteral("[调整均价]配件编码：P1 由12.3456元调整至13元"));

    // Esc leaves everything.
    testing::onNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QVERIFY(!docservices::adjustAverageCostWith(nullptr, ctx, QStringLiteral("P1"), {}, QStringLiteral("总库"),
                                                Fixed4::fromInt(13)));
    QCOMPARE(cbRows(), 1);
}

void TstDocServicesForms::supplierPickerKeysAndEditor()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addSuppliers(db);
    IniFile(apphome::sysSetupIni()).writeBool(QStringLiteral("F_Set_ProvideAdd"), QStringLiteral("CheckBox3"), false);

    {
        TF_SelectGhs picker;
        // Runs the search for the empty box directly to fill the list before the picker is shown.
        // Each picker in these tests is filled this way first.
        picker.SpeedButton6Click();
        QCOMPARE(picker.DBGridEh1->rowCount(), 2); // the disabled one is not offered
        picker.show();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        // Up and Down move the row while typing; no hit keeps the text selected.
        picker.AdvEdit1->setFocus();
        QTest::keyClick(picker.AdvEdit1, Qt::Key_Down);
        QCOMPARE(picker.DBGridEh1->currentRow(), 1);
        QTest::keyClick(picker.AdvEdit1, Qt::Key_Up);
        QCOMPARE(picker.DBGridEh1->currentRow(), 0);
        // The percent sign is part of the text and not a wildcard, so nothing matches. The text
        // stays selected so that the next key replaces it.
        QTest::keyClicks(picker.AdvEdit1, QStringLiteral("x%"));
        QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
        QCOMPARE(picker.DBGridEh1->rowCount(), 0);
        QCOMPARE(picker.AdvEdit1->selectedText(), QStringLiteral("x%"));
        picker.SpeedButton1->click(); // nothing to choose
        QVERIFY(picker.isVisible());
        // Several hits: the grid takes the focus; Enter there chooses.
        picker.AdvEdit1->setText(QStringLiteral("pj"));
        QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
        QCOMPARE(picker.DBGridEh1->rowCount(), 2);
        QCOMPARE(QApplication::focusWidget(), picker.DBGridEh1->view());
        QTest::keyClick(picker.DBGridEh1->view(), Qt::Key_Return);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
    }
    {
        // A whole code that matches one supplier chooses it at once.
        TF_SelectGhs picker;
        picker.SpeedButton6Click();
        picker.show();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        picker.AdvEdit1->setFocus();
        QTest::keyClicks(picker.AdvEdit1, QStringLiteral("00002"));
        QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.value(QStringLiteral("Provide_id")).toString(), QStringLiteral("00002"));
        // Any column of the chosen supplier can be read after the picker has closed, not just
        // those used for the search.
        QCOMPARE(picker.value(QStringLiteral("Provide_Tel")).toString(), QStringLiteral("020-7777"));
    }
    {
        TF_SelectGhs picker;
        picker.SpeedButton6Click();
        picker.show();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        // Disabling the current supplier through "修改" takes it off the list.
        picker.DBGridEh1->setCurrentRow(picker.rowOf(QStringLiteral("00001")));
        // Registered before the click, because the click opens the editor modally and returns only
        // when it is closed.
        testing::onNextModal([](QWidget* w) {
            auto* editor = qobject_cast<TF_Set_ProvideAdd*>(w);
            QVERIFY(editor);
            const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
            // When an existing supplier is edited AdvEdit1 is locked. CheckBox1 then marks the
            // supplier as stopped.
            QVERIFY(!editor->AdvEdit1->isEnabled());
            editor->CheckBox1->setChecked(true);
            editor->Button1->click();
        });
        picker.SpeedButton4->click();
        // The picker has searched again after the edit: of two suppliers one is left, and rowOf
        // gives -1 for a code that is no longer listed.
        QCOMPARE(picker.DBGridEh1->rowCount(), 1);
        QCOMPARE(picker.rowOf(QStringLiteral("00001")), -1);
        // A supplier added with F9 becomes the current row.
        testing::onNextModal([](QWidget* w) {
            auto* editor = qobject_cast<TF_Set_ProvideAdd*>(w);
            QVERIFY(editor);
            const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
            editor->AdvEdit2->setText(QStringLiteral("西北配件"));
            editor->Button1->click();
        });
        // The editor took the activation, so the picker's window is made active again before F9 is
        // sent to it.
        picker.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QTest::keyClick(&picker, Qt::Key_F9);
        QCOMPARE(picker.DBGridEh1->rowCount(), 2);
        QCOMPARE(picker.value(QStringLiteral("Provide_Name")).toString(), QStringLiteral("西北配件"));
        // Space in the box chooses the current row.
        picker.AdvEdit1->setFocus();
        // Space works as a command in the search box and adds no blank to the text. It takes the
        // current row, which is the supplier just added.
        QTest::keyClick(picker.AdvEdit1, Qt::Key_Space);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
    }
    TF_SelectGhs cancelled;
    cancelled.SpeedButton6Click();
    cancelled.show();
    QVERIFY(QTest::qWaitForWindowActive(&cancelled));
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    QCOMPARE(cancelled.result(), int(QDialog::Rejected));
}

void TstDocServicesForms::customerPickerRepairFilterAndAdd()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addCustomers(db);
    IniFile ini(apphome::sysSetupIni());
    ini.writeBool(QStringLiteral("F_Set_CustomerAdd"), QStringLiteral("CheckBox3"), false);
    // The customer list chose a repair customer last.
    ini.writeBool(QStringLiteral("F_Set_CustomerAdd"), QStringLiteral("RadioButton1"), false);

    {
        // A repair form: its search lists repair customers only; the type tree every kind of the
        // type, so a parts customer or one imported without a kind can still be chosen.
        TF_SelectKh picker;
        // Set before the first search, which reads it. Value 2 limits the search to repair
        // customers. The picker in the next block leaves it at its default and lists every kind.
        picker.CustomerFilter = 2;
        picker.addPlateColumn();
        QCOMPARE(picker.DBGridEh1->columns().at(4).field, QStringLiteral("CarNO"));
        picker.SpeedButton6Click();
        QCOMPARE(picker.DBGridEh1->rowCount(), 1);
        // The type sits below the root node, so the lookup has to be recursive. The check for
        // exactly one match comes before first() is used.
        const auto types = picker.RzTreeView1->findItems(QStringLiteral("维修类"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(types.size(), 1);
        // Reads the grid anew on each call and sorts the codes, so the checks do not depend on the
        // order in which the picker shows them.
        const auto listed = [&] {
            QStringList ids;
            for (int r = 0; r < picker.DBGridEh1->rowCount(); ++r)
                ids << picker.DBGridEh1->value(r, QStringLiteral("C_ID")).toString();
            ids.sort();
            return ids;
        };
        const QStringList everyKind{QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00003")};
        picker.filterByType(types.first());
        QCOMPARE(listed(), everyKind);
        picker.filterByType(picker.RzTreeView1->topLevelItem(0)); // 所有客户
        QCOMPARE(listed(), everyKind);
        picker.DBGridEh1->setCurrentRow(picker.rowOf(QStringLiteral("00003")));
        QCOMPARE(picker.value(QStringLiteral("C_Name")).toString(), QStringLiteral("王五"));
        // The typed text searches repair customers only again.
        picker.AdvEdit1->setText(QStringLiteral("王五"));
        picker.SpeedButton6Click();
        QCOMPARE(picker.DBGridEh1->rowCount(), 0);
        // Added from a repair form: a repair customer, the other kind not offered.
        testing::onNextModal([](QWidget* w) {
            auto* editor = qobject_cast<TF_Set_CustomerAdd*>(w);
            QVERIFY(editor);
            QVERIFY(editor->RadioButton2->isChecked());
            QVERIFY(!editor->RadioButton1->isEnabled());
            static_cast<QDialog*>(w)->reject();
        });
        picker.SpeedButton2->click();
    }
    {
        // The sales document: every kind; the phone finds the customer and Enter chooses it.
        TF_SelectKh picker;
        picker.SpeedButton6Click();
        QCOMPARE(picker.DBGridEh1->rowCount(), 3);
        picker.show();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        const auto types = picker.RzTreeView1->findItems(QStringLiteral("维修类"), Qt::MatchExactly | Qt::MatchRecursive);
        // Makes the type filter the last thing the list was filled by. After the new customer is
        // saved the picker must repeat this filter and not fall back to the text search.
        picker.filterByType(types.first());
        QCOMPARE(picker.DBGridEh1->rowCount(), 3);
        // Added from the sales document: a parts customer whatever the list chose last.
        testing::onNextModal([](QWidget* w) {
            auto* editor = qobject_cast<TF_Set_CustomerAdd*>(w);
            QVERIFY(editor);
            const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
            QVERIFY(editor->RadioButton1->isChecked());
            QVERIFY(!editor->RadioButton2->isEnabled());
            editor->AdvEdit2->setText(QStringLiteral("赵六"));
            // The name of the type and its code are separate, and setting the text alone does not
            // set the code. Both are filled by hand because the test does not go through the type
            // chooser.
            editor->AdvEditBtn1->setText(QStringLiteral("维修类"));
            editor->CustomerTypeCode = QStringLiteral("00000002");
            editor->Button1->click();
        });
        picker.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QTest::keyClick(&picker, Qt::Key_F9);
        QCOMPARE(one(db, QStringLiteral("select C_ZT from CustomerBasic where C_Name='赵六'")), QStringLiteral("配件销售客户"));
        // Three customers of the type plus the new one. The new customer was saved under the same
        // type code, or the repeated filter would still give 3.
        QCOMPARE(picker.DBGridEh1->rowCount(), 4); // the type filter ran again
        QCOMPARE(picker.value(QStringLiteral("C_Name")).toString(), QStringLiteral("赵六"));

        picker.AdvEdit1->setFocus();
        // The full phone number matches one customer, so Enter accepts straight from the box
        // without a stop in the grid.
        QTest::keyClicks(picker.AdvEdit1, QStringLiteral("0571-1234"));
        QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.value(QStringLiteral("C_ID")).toString(), QStringLiteral("00002"));
        // The test data never sets PJ_zk, so a customer without a discount of his own must come
        // back with a rate of 1 and not 0 or null.
        QCOMPARE(picker.value(QStringLiteral("PJ_zk")).toDouble(), 1.0);
    }
}

void TstDocServicesForms::dialogsRegisteredByName()
{
    testing::OpenSet s;
    functions::Registry registry;
    docservices::registerDocDialogs(registry);
    // Other code asks for these dialogs by text, so the names must match the registered ones
    // letter for letter. An unregistered name gives an empty factory, and the check reports which
    // one.
    for (const char* name : {"TF_Hint", "TF_bdzk", "TF_ChangeCB", "TF_SelectGhs", "TF_SelectKh"}) {
        const functions::FormFactory factory = registry.form(QString::fromLatin1(name));
        QVERIFY2(factory, name);
        // Built without a parent, so nothing else deletes the form and the unique_ptr has to own
        // it.
        std::unique_ptr<QWidget> form(factory(nullptr));
        QVERIFY(qobject_cast<QDialog*>(form.get()));
    }
}

// Widgets need a full QApplication, so this test uses QTEST_MAIN.
QTEST_MAIN(TstDocServicesForms)
#include "tst_docservices_forms.moc"
