// A shop's first day on a new account set, with the keyboard only: the part added from the
// purchase picker with its vehicle model made and chosen in the model tree, received from a new
// supplier, sold on credit to a new customer whose type is chosen in the type tree, and the
// customer's payment taken. The set is the template's as it is: it starts with what a shop needs
// before its first document (cash, a warehouse granted to the operator, units, a few models and
// customer types, the walk-in customer and one employee).
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "customers/CustomerForms.h"
#include "docservices/CustomerPicker.h"
#include "docservices/GoodsPickers.h"
#include "docservices/SavePrompt.h"
#include "docservices/SupplierPicker.h"
#include "masterdata/PartForms.h"
#include "masterdata/SupplierForms.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "purchasing/PurchaseForms.h"
#include "sales/SaleForms.h"
#include "sales/receipt/ReceiptForms.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

QWidget* focused() { return QApplication::focusWidget(); }

void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(focused(), Qt::Key(k), mods); }

// Replaces the text of the focused box as the operator does: select all, type.
void retype(const QString& text)
{
    key(Qt::Key_A, Qt::ControlModifier);
    testing::typeInto(focused(), text);
}

// Enter from box to box until target has the focus.
bool enterUntil(QWidget* target)
{
    for (int i = 0; i < 40 && focused() != target; ++i)
        key(Qt::Key_Return);
    return focused() == target;
}

// The window a closed dialog returns to is active again (the window manager's part offscreen).
bool backTo(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 3000);
}

// Runs action on the next modal window, once it is active, when it is a Dialog.
template <class Dialog>
void whenOpen(std::function<void(Dialog&)> action)
{
    testing::onNextModal([action](QWidget* w) {
        auto* d = qobject_cast<Dialog*>(w);
        if (!d) {
            qWarning("the modal window is a %s", w->metaObject()->className());
            static_cast<QDialog*>(w)->reject();
            return;
        }
        if (backTo(d))
            action(*d);
        else
            qWarning("the modal window did not become active");
        if (d->isVisible())
            d->reject();
    });
}

// The save prompt: posting, confirmed with F5.
void post()
{
    whenOpen<TF_Hint>([](TF_Hint& hint) {
        QVERIFY(hint.RadioButton2->isChecked());
        QTest::keyClick(&hint, Qt::Key_F5);
    });
}

// The current node of a tree moved down to the one named text.
bool downTo(QTreeWidget* tree, const QString& text)
{
    for (int i = 0; i < 20 && (!tree->currentItem() || tree->currentItem()->text(0) != text); ++i)
        QTest::keyClick(tree, Qt::Key_Down);
    return tree->currentItem() && tree->currentItem()->text(0) == text;
}

// A list the form left unchosen gets its first entry from the Down key.
QString chooseFirst(QComboBox* list)
{
    list->setFocus();
    if (list->currentIndex() < 0)
        QTest::keyClick(list, Qt::Key_Down);
    return list->currentText();
}

QString text(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toString(); }

} // namespace

class TstFirstDay : public QObject {
    Q_OBJECT
private slots:
    void firstDayWithTheKeyboard();
};

void TstFirstDay::firstDayWithTheKeyboard()
{
    testing::OpenSet s(testing::FirstDayRows::Kept);
    const QSqlDatabase db = s.db();
    testing::asAdmin();
    loginState().UserId = QStringLiteral("01");
    s.dm()->loadParameters();
    s.dm()->LoadUserWarehouses();
    QCOMPARE(loginState().UserWarehouses, QStringList({QStringLiteral("总库")}));
    // Each editor closes after its save.
    for (const char* section : {"F_PartBasic", "F_Set_ProvideAdd", "F_Set_CustomerAdd"})
        IniFile(apphome::sysSetupIni()).writeBool(QString::fromLatin1(section), QStringLiteral("CheckBox3"), false);
    QStringList printed;
    docentry::setPrintHook([&](QWidget*, const docentry::PrintJob& job) { printed << job.kind; });
    receipt::setDocumentPrinter([&](docprint::Method, const QString& no, bool, QWidget*) { printed << no; });
    const auto unhook = qScopeGuard([] {
        docentry::setPrintHook({});
        receipt::setDocumentPrinter({});
    });

    // --- The receipt: a new supplier from the picker.
    TF_P_Purchase buy;
    buy.show();
    QVERIFY(QTest::qWaitForWindowActive(&buy));
    QVERIFY(buy.SupplierId.isEmpty());
    whenOpen<TF_SelectGhs>([](TF_SelectGhs& picker) {
        QCOMPARE(picker.DBGridEh1->rowCount(), 0);
        whenOpen<TF_Set_ProvideAdd>([](TF_Set_ProvideAdd& editor) {
            QCOMPARE(focused(), editor.AdvEdit1);
            QCOMPARE(editor.AdvEdit1->text(), QStringLiteral("00001"));
            key(Qt::Key_Return);
            testing::typeAndEnter(QStringLiteral("华通汽配"));
            key(Qt::Key_F5);
            QCOMPARE(editor.result(), int(QDialog::Accepted));
        });
        QTest::keyClick(&picker, Qt::Key_F9);
        QCOMPARE(picker.DBGridEh1->rowCount(), 1);
        QVERIFY(backTo(&picker));
        QTest::keyClick(&picker, Qt::Key_F8);
    });
    buy.AdvEdit1->setFocus();
    key(Qt::Key_Return);
    QCOMPARE(buy.SupplierId, QStringLiteral("00001"));
    QCOMPARE(buy.AdvEdit1->text(), QStringLiteral("华通汽配"));
    QVERIFY(backTo(&buy));

    // The warehouse, handler and payment method are the template's.
    QCOMPARE(chooseFirst(buy.AdvComboBox1), QStringLiteral("总库"));
    QCOMPARE(chooseFirst(buy.AdvComboBox2), QStringLiteral("店员"));
    QCOMPARE(chooseFirst(buy.AdvComboBox3), QStringLiteral("现金"));

    // F8: the picker; F9 there adds the part, whose model is made and chosen in the tree panel.
    whenOpen<TF_SelectSP>([](TF_SelectSP& picker) {
        whenOpen<TF_PartBasic>([](TF_PartBasic& editor) {
            QCOMPARE(focused(), editor.AdvEdit1);
            testing::typeAndEnter(QStringLiteral("00001"));
            testing::typeAndEnter(QStringLiteral("机油滤芯"));
            testing::typeAndEnter(QStringLiteral("个"));
            QCOMPARE(focused(), editor.AdvEditBtn1);
            // An empty model field opens the tree on Enter.
            key(Qt::Key_Return);
            QVERIFY(editor.Panel1->isVisible());
            QCOMPARE(focused(), editor.RzTreeView1);
            QVERIFY(downTo(editor.RzTreeView1, QStringLiteral("轿车")));
            // Insert adds a child named in place at once.
            key(Qt::Key_Insert);
            QWidget* naming = focused();
            QVERIFY(naming && editor.RzTreeView1->isAncestorOf(naming));
            testing::typeInto(naming, QStringLiteral("捷达"));
            QTest::keyClick(naming, Qt::Key_Return);
            QTRY_COMPARE(focused(), editor.RzTreeView1);
            QCOMPARE(editor.RzTreeView1->currentItem()->text(0), QStringLiteral("捷达"));
            key(Qt::Key_Return);
            QVERIFY(!editor.Panel1->isVisible());
            QCOMPARE(editor.AdvEditBtn1->text(), QStringLiteral("捷达"));
            QCOMPARE(focused(), editor.AdvEditBtn1);
            key(Qt::Key_Return);
            QCOMPARE(focused(), editor.AdvComboBox4);
            QVERIFY(enterUntil(editor.AdvEdit10));
            retype(QStringLiteral("35"));
            key(Qt::Key_F5);
            QCOMPARE(editor.result(), int(QDialog::Accepted));
        });
        picker.AdvEdit1->setFocus();
        key(Qt::Key_F9);
        QVERIFY(backTo(&picker));
        picker.AdvEdit1->setFocus();
        testing::typeAndEnter(QStringLiteral("机油"));
        QCOMPARE(focused(), picker.AdvEdit2);
        retype(QStringLiteral("20"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), picker.AdvEdit3);
        retype(QStringLiteral("10"));
        key(Qt::Key_Return);
        QTest::keyClick(&picker, Qt::Key_F5);
    });
    buy.setFocus();
    QTest::keyClick(&buy, Qt::Key_F8);
    QCOMPARE(buy.lineCount(), 1);
    QCOMPARE(text(db, QStringLiteral("select NoteName from Part_Class where Child_Num="
                                     "(select P_Specifications from PartBasic where P_ID='00001')")),
             QStringLiteral("捷达"));
    QCOMPARE(text(db, QStringLiteral("select p.NoteName from Part_Class c join Part_Class p on p.Child_Num=c.Father_Num "
                                     "where c.NoteName='捷达'")),
             QStringLiteral("轿车"));
    QVERIFY(backTo(&buy));
    QCOMPARE(buy.AdvEdit9->text(), QStringLiteral("200.00"));
    post();
    QTest::keyClick(&buy, Qt::Key_F5);
    QCOMPARE(text(db, QStringLiteral("select Part_SL||'|'||Part_CB from Stock where P_ID='00001' and W_Name='总库'")),
             QStringLiteral("10.0|20.0"));
    QCOMPARE(text(db, QStringLiteral("select Provide_Name||'|'||SF_je from PJ_RK where dj_zt<>3")), QStringLiteral("华通汽配|200.0"));

    // --- The sale: the walk-in customer first, then a new customer whose type comes from the tree.
    TF_S_XS sell;
    sell.show();
    QVERIFY(QTest::qWaitForWindowActive(&sell));
    QCOMPARE(sell.AdvEdit1->text(), QStringLiteral("散客"));
    whenOpen<TF_SelectKh>([](TF_SelectKh& picker) {
        whenOpen<TF_Set_CustomerAdd>([](TF_Set_CustomerAdd& editor) {
            QCOMPARE(focused(), editor.AdvEdit1);
            key(Qt::Key_Return);
            testing::typeAndEnter(QStringLiteral("李记汽修"));
            QCOMPARE(focused(), editor.AdvEditBtn1);
            key(Qt::Key_Return);
            QCOMPARE(focused(), editor.AdvEditBtn1Button);
            key(Qt::Key_Space);
            QVERIFY(editor.Panel1->isVisible());
            QCOMPARE(focused(), editor.RzTreeView1);
            QVERIFY(downTo(editor.RzTreeView1, QStringLiteral("单位客户")));
            // Enter takes the type.
            key(Qt::Key_Return);
            QVERIFY(!editor.Panel1->isVisible());
            QCOMPARE(editor.AdvEditBtn1->text(), QStringLiteral("单位客户"));
            QCOMPARE(editor.CustomerTypeCode, QStringLiteral("00000003"));
            key(Qt::Key_F5);
            QCOMPARE(editor.result(), int(QDialog::Accepted));
        });
        QTest::keyClick(&picker, Qt::Key_F9);
        QVERIFY(backTo(&picker));
        QCOMPARE(picker.DBGridEh1->currentValue(QStringLiteral("C_Name")).toString(), QStringLiteral("李记汽修"));
        QTest::keyClick(&picker, Qt::Key_F8);
    });
    sell.AdvEdit1->setFocus();
    key(Qt::Key_Return);
    QCOMPARE(sell.AdvEdit1->text(), QStringLiteral("李记汽修"));
    const QString customer = sell.CustomerId;
    QCOMPARE(customer, QStringLiteral("00002"));
    QVERIFY(backTo(&sell));
    QCOMPARE(chooseFirst(sell.AdvComboBox1), QStringLiteral("总库"));
    QCOMPARE(chooseFirst(sell.AdvComboBox2), QStringLiteral("店员"));
    QCOMPARE(chooseFirst(sell.AdvComboBox3), QStringLiteral("现金"));

    // Four at the retail price; nothing received now.
    whenOpen<TF_SelectSPck>([](TF_SelectSPck& picker) {
        picker.AdvEdit1->setFocus();
        testing::typeAndEnter(QStringLiteral("机油"));
        QCOMPARE(focused(), picker.AdvEdit2);
        QCOMPARE(picker.AdvEdit2->text(), QStringLiteral("35.00"));
        QVERIFY(enterUntil(picker.AdvEdit3));
        retype(QStringLiteral("4"));
        key(Qt::Key_Return);
        QTest::keyClick(&picker, Qt::Key_F5);
    });
    sell.setFocus();
    QTest::keyClick(&sell, Qt::Key_F8);
    QCOMPARE(sell.lineCount(), 1);
    QVERIFY(backTo(&sell));
    QCOMPARE(sell.AdvEdit8->text(), QStringLiteral("140.00"));
    sell.AdvEdit9->setFocus();
    retype(QStringLiteral("0"));
    key(Qt::Key_Return);
    post();
    QTest::keyClick(&sell, Qt::Key_F5);
    QCOMPARE(db::scalar(db, QStringLiteral("select Part_SL from Stock where P_ID='00001'")).toDouble(), 6.0);
    QCOMPARE(db::scalar(db, QStringLiteral("select C_Money from CustomerBasic where C_ID=:v0"), {customer}).toDouble(), 140.0);

    // --- The customer's payment, in cash.
    TF_SK_SKD receive;
    receive.show();
    QVERIFY(QTest::qWaitForWindowActive(&receive));
    whenOpen<TF_SelectKh>([](TF_SelectKh& picker) {
        picker.AdvEdit1->setFocus();
        testing::typeAndEnter(QStringLiteral("李记"));
    });
    receive.AdvEdit1->setFocus();
    key(Qt::Key_Return);
    QCOMPARE(receive.counterpartId(), customer);
    QVERIFY(backTo(&receive));
    QCOMPARE(receive.DBGridEh2->rowCount(), 1);
    receive.AdvEdit8->setFocus();
    retype(QStringLiteral("140"));
    key(Qt::Key_Return);
    QCOMPARE(chooseFirst(receive.AdvComboBox3), QStringLiteral("现金"));
    QCOMPARE(chooseFirst(receive.AdvComboBox2), QStringLiteral("店员"));
    receive.AdvEdit10->setFocus();
    key(Qt::Key_F5);
    QCOMPARE(focused(), receive.Button2);
    s.messages.answerNext(QMessageBox::Yes);
    key(Qt::Key_Return);
    QCOMPARE(receive.result(), int(QDialog::Accepted));
    QCOMPARE(db::scalar(db, QStringLiteral("select C_Money from CustomerBasic where C_ID=:v0"), {customer}).toDouble(), 0.0);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

QTEST_MAIN(TstFirstDay)
#include "tst_first_day.moc"
