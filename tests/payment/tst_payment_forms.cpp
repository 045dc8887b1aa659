// The payment dialog, the payment history and the supplier accounts window on a real account
// set, offscreen: keyboard entry and posting, refusals, a failed posting, cancelling, the
// window's lists, the payment right and the reconciliation mark.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "payment/PaymentSeed.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "purchasing/payment/DocumentPrint.h"
#include "purchasing/payment/PaymentForms.h"
#include "purchasing/payment/PaymentRegistration.h"
#include "purchasing/payment/SupplierAccountsWindow.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace paytest;
using money::Money;

namespace {

// Drives the payment forms as a user would, through keys, clicks and some direct calls, and checks
// both what the widgets show and what the database holds afterwards. Apart from registered(), a
// case opens its own testing::OpenSet, fills it with seed() and only then builds a form on it.
// Message boxes end up in the set's messages object, where a Yes has to be queued before the step
// that asks. Printing is caught by a replacement document printer, which the case sets back to
// empty when it is done.
Money balanceOf(const QSqlDatabase& db, const QString& id)
{
    return Money::fromVariant(db::scalar(db, QStringLiteral("select Provide_Money from ProvideBasic where Provide_id=:v0"), {id}));
}

// A dialog on G1 with the payment method and handler chosen.
std::unique_ptr<TF_FK_FKD> openDialog()
{
    auto d = std::make_unique<TF_FK_FKD>();
    d->setSupplier(kSupplier);
    // findText() gives -1 for a text that isn't listed, which would leave the box without a
    // choice; with no handler chosen, Button2Click() refuses to save.
    d->AdvComboBox3->setCurrentIndex(d->AdvComboBox3->findText(QStringLiteral("现金")));
    d->AdvComboBox2->setCurrentIndex(d->AdvComboBox2->findText(QStringLiteral("张三")));
    return d;
}

// The values come in the grid's row order, so comparing the list checks the sorting as well as the
// content.
QStringList listed(const grid::DataGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out;
}

// Selecting all first makes the typed text replace the old amount instead of adding to it. Return
// then ends the entry and, in the dialog, moves the focus on, which paymentByKeyboard() relies on.
void typeAmount(widgets::MoneyEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class TstPaymentForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init() before each case, so paymentRight() also starts as the administrator
    // and then sets its own user and rights.
    void init() { testing::asAdmin(); }
    void registered();
    void paymentByKeyboard();
    void refusalsAndCancel();
    void failedPostingKeepsTheEntry();
    void selectAllRoundTrip();
    void paymentHistory();
    void accountsWindow();
    void paymentRight();
};

// Fills a registry of its own and follows the menu entry to its form class, then asks for the
// three forms by name. The entry is checked for null before formClass is read.
void TstPaymentForms::registered()
{
    functions::Registry r;
    payment::registerPayment(r);
    const functions::Function* f = r.find(QStringLiteral("Purchase"), QStringLiteral("AdvShapeButton4"));
    QVERIFY(f);
    QCOMPARE(f->formClass, QStringLiteral("TF_FK"));
    for (const char* name : {"TF_FK", "TF_FK_FKD", "TF_FK_Procedure"})
        QVERIFY(r.form(QString::fromLatin1(name)));
}

// Walks through one whole payment: 150 in cash and 60 discount for G1, placed on two of three open
// receipts, saved and printed. The numbers are chosen so that the discount runs out inside the
// second receipt and cash is left over.
void TstPaymentForms::paymentByKeyboard()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    QList<QString> printed;
    // The function writes into the local list by reference, so it has to be replaced before the
    // list goes out of scope. Each print is noted as kind, number and direct flag, such as "3
    // FK... 1".
    payment::setDocumentPrinter([&](payment::PrintKind k, const QString& no, bool direct, QWidget*) {
        printed << QStringLiteral("%1 %2 %3").arg(int(k)).arg(no).arg(direct);
    });
    auto d = openDialog();
    d->show();
    // Qt reports a focus widget only while one of the program's windows is active, so the focus
    // checks below need this wait.
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    QCOMPARE(d->AdvEdit1->text(), QStringLiteral("甲配件行"));
    QCOMPARE(d->AdvEdit3->text(), QStringLiteral("王经理"));
    QCOMPARE(d->AdvEdit4->text(), QStringLiteral("290.33"));
    QCOMPARE(d->Label7->text(), QStringLiteral("我方欠款："));
    QCOMPARE(d->AdvEdit7->text(), QStringLiteral("210.83"));
    // This order fixes the row numbers used further down: row 0 is R2, row 1 is R1 and row 2 is
    // R3.
    QCOMPARE(listed(d->DBGridEh2, QStringLiteral("id")), QStringList({kR2, kR1, kR3}));
    QCOMPARE(d->DBGridEh2->footerText(QStringLiteral("T_QK_je")), QStringLiteral("180.83"));
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit8);

    // Amount, then Enter through method and handler to the discount.
    typeAmount(d->AdvEdit8, QStringLiteral("150"));
    QCOMPARE(QApplication::focusWidget(), d->AdvComboBox3);
    QTest::keyClick(d->AdvComboBox3, Qt::Key_Return);
    QTest::keyClick(d->AdvComboBox2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit9);
    typeAmount(d->AdvEdit9, QStringLiteral("60"));
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit10);

    // Tick R2 and R3 with Space; the count and total follow.
    d->DBGridEh2->view()->setFocus();
    d->DBGridEh2->setCurrentRow(0);
    QTest::keyClick(d->DBGridEh2->view(), Qt::Key_Space);
    d->DBGridEh2->setCurrentRow(2);
    QTest::keyClick(d->DBGridEh2->view(), Qt::Key_Space);
    QCOMPARE(d->Label2->text(), QStringLiteral("共选择了2个单据"));
    // R2 owes 50 and R3 owes 30.8333, which makes 80.8333, shown with two decimals.
    QCOMPARE(d->Label4->text(), QStringLiteral("80.83元"));
    // Discount is used up before cash. The 60 cover R2's 50 and leave 10 for R3, so R3 takes the
    // other 20.8333 in cash. The two columns also include what was settled earlier: R3 goes from
    // 20 to 40.8333 paid and from 9.5 to 19.5 discount.
    QCOMPARE(d->DBGridEh2->value(0, QStringLiteral("T_YH_je")).toDouble(), 50.0);
    QCOMPARE(d->DBGridEh2->value(2, QStringLiteral("T_SF_je")).toDouble(), 40.8333);
    QCOMPARE(d->DBGridEh2->value(2, QStringLiteral("T_YH_je")).toDouble(), 19.5);

    // F5 only moves to the save button; Enter there saves after the question.
    d->AdvEdit10->setFocus();
    QTest::keyClick(d->AdvEdit10, Qt::Key_F5);
    QCOMPARE(QApplication::focusWidget(), d->Button2);
    // The answer is queued before the key press, because the question is asked and answered while
    // that key is handled.
    s.messages.answerNext(QMessageBox::Yes);
    QTest::keyClick(d->Button2, Qt::Key_Return);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    // The whole list is compared, so the question has to be the only box shown during the entry.
    QCOMPARE(s.messages.texts(),
             QStringList({QStringLiteral("请确认保存本次付款，保存后单据将不能修改？\r付款金额：150.00元    优惠金额：60.00\r"
                                         "付款方式：现金    经办人：张三")}));
    QVERIFY(d->postedNumber().startsWith(QStringLiteral("FK")));
    QCOMPARE(printed, QList<QString>({QStringLiteral("3 %1 1").arg(d->postedNumber())}));
    // R2 by discount 50, R3 by 10 discount and 20.8333 cash, the rest a prepayment.
    QCOMPARE(db::scalar(db, QStringLiteral("select SF_je||'/'||YH_je from PJ_RK where id=:v0"), {d->postedNumber()}).toString(),
             QStringLiteral("129.1667/0.0"));
    // The balance falls by cash and discount together: 210.8333 - 150 - 60 = 0.8333. It is read
    // with four decimals, since the dialog's two would hide the rest.
    QCOMPARE(balanceOf(db, kSupplier).toString(4), QStringLiteral("0.8333"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
    payment::setDocumentPrinter({});
}

// Goes through the refusals one at a time, mending each before the next save. Every refusal has to
// put the focus on the field to correct, and the tables must be the same at the end as at the
// start.
void TstPaymentForms::refusalsAndCancel()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const QStringList before = testing::dumpTables(db);
    auto d = openDialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    d->AdvComboBox2->setCurrentIndex(-1);
    d->Button2Click();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择经办人！"));
    QCOMPARE(QApplication::focusWidget(), d->AdvComboBox2);
    d->AdvComboBox2->setCurrentIndex(0);
    d->Button2Click();
    QCOMPARE(s.messages.last(), QStringLiteral("付款金额与优惠金额不能同时为零！"));
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit8);
    // A discount of -5 isn't zero, so the entry gets past the check on two empty amounts and
    // reaches the one for a negative discount.
    typeAmount(d->AdvEdit9, QStringLiteral("-5"));
    d->Button2Click();
    QCOMPARE(s.messages.last(), QStringLiteral("优惠金额不能小于0！"));
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit9);
    // No at the question writes nothing.
    typeAmount(d->AdvEdit9, QStringLiteral("5"));
    d->SelectDocument(kR1, true);
    // No answer is queued this time, so the question doesn't come back as Yes and the dialog stays
    // open.
    d->Button2Click();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("系统提示"));
    QVERIFY(d->isVisible());
    // Esc cancels; the tentative allocation was never written.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(testing::dumpTables(db), before);
}

void TstPaymentForms::failedPostingKeepsTheEntry()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const QStringList before = testing::dumpTables(db);
    // The trigger makes the update of the supplier's balance fail in the middle of posting. As a
    // temp trigger it belongs to this connection alone and isn't part of the account set.
    db::exec(db, QStringLiteral("create temp trigger fail_balance after update on main.ProvideBasic "
                                "begin select raise(abort,'磁盘已满'); end"));
    auto d = openDialog();
    typeAmount(d->AdvEdit8, QStringLiteral("30"));
    d->SelectDocument(kR1, true);
    s.messages.answerNext(QMessageBox::Yes);
    d->Button2Click();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("保存失败"));
    QVERIFY(s.messages.last().contains(QStringLiteral("磁盘已满")));
    QVERIFY(d->result() != QDialog::Accepted);
    QCOMPARE(d->Label2->text(), QStringLiteral("共选择了1个单据"));
    QCOMPARE(d->AdvEdit8->text(), QStringLiteral("30.00"));
    db::exec(db, QStringLiteral("drop trigger temp.fail_balance"));
    // In SQLite raise(abort) undoes only the statement that failed. Equal dumps therefore show
    // that whatever the posting wrote before that statement was rolled back too.
    QCOMPARE(testing::dumpTables(db), before);
    // The same entry posts once the fault is gone.
    s.messages.answerNext(QMessageBox::Yes);
    d->Button2Click();
    QCOMPARE(d->result(), int(QDialog::Accepted));
    // 210.8333 - 30 = 180.8333: the amount is taken off once, although posting was tried twice.
    QCOMPARE(balanceOf(db, kSupplier).toString(4), QStringLiteral("180.8333"));
}

void TstPaymentForms::selectAllRoundTrip()
{
    testing::OpenSet s;
    seed(s.db());
    auto d = openDialog();
    typeAmount(d->AdvEdit8, QStringLiteral("100"));
    d->CheckBox3->click();
    QCOMPARE(d->Label2->text(), QStringLiteral("共选择了3个单据"));
    QCOMPARE(d->Label4->text(), QStringLiteral("180.83元"));
    // The receipts already carry 50 paid. The typed 100 is less than the 180.83 owed, so all of it
    // is placed and the column shows 150; clearing the ticks brings it back to 50 and the cash
    // left to 100.
    QCOMPARE(d->DBGridEh2->footerText(QStringLiteral("T_SF_je")), QStringLiteral("150.00"));
    d->CheckBox3->click();
    QCOMPARE(d->Label2->text(), QStringLiteral("共选择了0个单据"));
    QCOMPARE(d->Label4->text(), QStringLiteral("0.00元"));
    QCOMPARE(d->DBGridEh2->footerText(QStringLiteral("T_SF_je")), QStringLiteral("50.00"));
    QCOMPARE(d->allocation().cashLeft(), Money::fromInt(100));
}

// Pays 30 on R3, which owes 30.8333, and then opens that receipt's history. The 0.83 still open is
// what this payment leaves.
void TstPaymentForms::paymentHistory()
{
    testing::OpenSet s;
    seed(s.db());
    {
        auto d = openDialog();
        typeAmount(d->AdvEdit8, QStringLiteral("30"));
        d->SelectDocument(kR3, true);
        d->CheckBox1->setChecked(false);
        s.messages.answerNext(QMessageBox::Yes);
        d->Button2Click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }
    QList<QString> printed;
    payment::setDocumentPrinter([&](payment::PrintKind k, const QString& no, bool, QWidget*) { printed << QString::number(int(k)) + u' ' + no; });
    TF_FK_Procedure p;
    p.setDocument(kR3);
    QCOMPARE(p.Label2->text(), QStringLiteral("甲配件行"));
    QCOMPARE(p.Label10->text(), QStringLiteral("60.33"));
    QCOMPARE(p.Label16->text(), QStringLiteral("0.83"));
    // Two entries are listed: the first prints the receipt itself as kind 1, the second the new
    // payment as kind 3.
    QCOMPARE(listed(p.DBGridEh2, QStringLiteral("Fk_ID")).size(), 2);
    p.DBGridEh2->setCurrentRow(0);
    p.Button1->click();
    p.DBGridEh2->setCurrentRow(1);
    p.Button1->click();
    QCOMPARE(printed.first(), QStringLiteral("1 ") + kR3);
    QVERIFY(printed.last().startsWith(QStringLiteral("3 FK")));
    payment::setDocumentPrinter({});
}

void TstPaymentForms::accountsWindow()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    // Ten pieces come in and one goes back on the next day. The return is stored as -1, which the
    // later checks on lines and totals build on.
    db::execScript(db, QStringLiteral(
        "insert into PartBasic(P_ID,P_Name,P_Unit) values('P1','机油滤清器','个');\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,W_Name,DW_ID,DW_Name,KC_sl) "
        "values('RK2026010501-0001',2,'配件进货','P1',10,10,'2026-01-05 09:00:00','总库','G1','甲配件行',10);\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,W_Name,DW_ID,DW_Name,KC_sl) "
        "values('CT2026010601-0001',3,'配件退货','P1',10,-1,'2026-01-06 15:00:00','总库','G1','甲配件行',9)"));
    TF_FK w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Fixed dates take in the seeded documents and the two stock rows, so the result doesn't
    // depend on the day the test runs.
    w.DateTimePicker1->setDate(QDate(2025, 1, 1));
    w.DateTimePicker2->setDate(QDate(2026, 1, 31));
    w.BitBtn1->click();
    QCOMPARE(listed(w.DBGridEh1, QStringLiteral("Provide_id")), QStringList({QStringLiteral("G1"), QStringLiteral("G2")}));
    QCOMPARE(w.DBGridEh1->footerText(QStringLiteral("qk")), QStringLiteral("280.83"));
    QCOMPARE(w.Label5->text(), QStringLiteral("甲配件行"));
    QCOMPARE(w.DBGridEh5->rowCount(), 6);
    // Page 2: the ledger, newest first, with the lines of a receipt; a payment has none.
    QCOMPARE(w.DBGridEh2->value(0, QStringLiteral("id")).toString(), QStringLiteral("CT2026010601-0001"));
    QCOMPARE(w.DBGridEh6->rowCount(), 1);
    // The ledger's detail shows the returned quantity as 1, though StockChange holds -1.
    QCOMPARE(w.DBGridEh6->value(0, QStringLiteral("sl")).toDouble(), 1.0);
    w.filterLedger(3);
    QCOMPARE(listed(w.DBGridEh2, QStringLiteral("id")), QStringList({QStringLiteral("FK20251231080000")}));
    QCOMPARE(w.DBGridEh6->rowCount(), 0);
    // Jump from page 1 to the supplier's ledger.
    w.PageControl1->setCurrentIndex(0);
    w.DBGridEh1->setCurrentRow(1);
    w.jumpToPage(1);
    QCOMPARE(w.AdvEditBtn2->text(), QStringLiteral("乙配件行"));
    QCOMPARE(w.PageControl1->currentIndex(), 1);
    // filterLedger(3) had left only payments in the list. A receipt shows up here, so the jump
    // must lift that filter as well as change the supplier.
    QCOMPARE(listed(w.DBGridEh2, QStringLiteral("id")), QStringList({QStringLiteral("RK2026010401-0001")}));
    // The supplier box: Enter with one hit chooses it.
    w.AdvEditBtn2->setText(QStringLiteral("甲"));
    w.AdvEditBtn2->setFocus();
    QTest::keyClick(w.AdvEditBtn2, Qt::Key_Return);
    QCOMPARE(w.AdvEditBtn2->text(), QStringLiteral("甲配件行"));
    QVERIFY(!w.Panel8->isVisible());
    // Page 4: return lines subtract; the mark is written and the row stays current.
    w.PageControl1->setCurrentIndex(3);
    // 10 - 1 = 9 pieces, and at a price of 10 each 100 - 10 = 90.
    QCOMPARE(w.DBGridEh3->footerText(QStringLiteral("sl")), QStringLiteral("9.00"));
    QCOMPARE(w.DBGridEh3->footerText(QStringLiteral("zje")), QStringLiteral("90.00"));
    w.DBGridEh3->setCurrentRow(1);
    // The key is kept before the toggle, so that the check afterwards finds the same record
    // current and not merely the same row number.
    const qint64 id = w.DBGridEh3->currentValue(QStringLiteral("Auto_ID")).toLongLong();
    w.toggleReconciled();
    QCOMPARE(db::scalar(db, QStringLiteral("select Compare_ZW from StockChange where Auto_ID=:v0"), {id}).toInt(), 1);
    QCOMPARE(w.DBGridEh3->currentValue(QStringLiteral("Auto_ID")).toLongLong(), id);
    // Viewing a document prints it by its kind.
    QList<QString> printed;
    payment::setDocumentPrinter([&](payment::PrintKind k, const QString& no, bool, QWidget*) { printed << QString::number(int(k)) + u' ' + no; });
    w.SpeedButton3->click();
    QCOMPARE(printed, QList<QString>({QStringLiteral("1 RK2026010501-0001")}));
    payment::setDocumentPrinter({});
}

void TstPaymentForms::paymentRight()
{
    testing::OpenSet s;
    seed(s.db());
    loginState().UserName = QStringLiteral("李四");
    // Of the 17 flags only the seventh is 0. With it missing the button opens TF_Popedom; with 17
    // ones it opens the payment dialog for the current supplier.
    loginState().UserRights[1] = QStringLiteral("11111101111111111");
    TF_FK w;
    w.DateTimePicker1->setDate(QDate(2025, 1, 1));
    w.BitBtn1->click();
    QString opened;
    {
        // click() doesn't return while the modal window is open, so the watch has to close it from
        // inside. The block ends this watch before the next one is set up.
        testing::ModalWatch watch([&](QWidget* m) {
            opened = m->metaObject()->className();
            m->close();
        });
        w.SpeedButton2->click();
    }
    QCOMPARE(opened, QStringLiteral("TF_Popedom"));
    loginState().UserRights[1] = QString(17, u'1');
    // Emptied so that the name caught in the first round can't stand in for a window that fails to
    // open in the second.
    opened.clear();
    {
        testing::ModalWatch watch([&](QWidget* m) {
            opened = m->metaObject()->className() + QStringLiteral(" ") + m->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->text();
            m->close();
        });
        w.SpeedButton2->click();
    }
    QCOMPARE(opened, QStringLiteral("TF_FK_FKD 甲配件行"));
}

QTEST_MAIN(TstPaymentForms)
#include "tst_payment_forms.moc"
