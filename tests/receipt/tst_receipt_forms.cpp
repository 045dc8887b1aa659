// The receipt dialog, the receipt history and the customer accounts window on a real account
// set, offscreen: keyboard entry and posting, refusals, a failed posting, cancelling, the
// window's lists and filters, the receipt right, the prints by kind and the customer list's
// prepayment button.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/RightSlots.h"
#include "customers/CustomerForms.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "receipt/ReceiptSeed.h"
#include "sales/receipt/CustomerAccountsWindow.h"
#include "sales/receipt/ReceiptForms.h"
#include "sales/receipt/ReceiptRegistration.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace receipttest;
using money::Money;

namespace {

// Reads C_Money with one scalar query on the caller's connection, so it sees what a posting has
// committed and not what a window still holds. Callers format it with toString(4), because amounts
// such as 10.8333 carry four decimals while the dialog shows two.
Money balanceOf(const QSqlDatabase& db, const QString& id)
{
    return Money::fromVariant(db::scalar(db, QStringLiteral("select C_Money from CustomerBasic where C_ID=:v0"), {id}));
}

// A dialog on K1 with the payment method and handler chosen.
std::unique_ptr<TF_SK_SKD> openDialog()
{
    // findText returns -1 for a name missing from the list, which would leave the box without a
    // choice, so both names must be among the entries the dialog loads from the seeded set. The
    // dialog works on the open account set: declare the OpenSet before the pointer returned here,
    // so that the dialog is destroyed first.
    auto d = std::make_unique<TF_SK_SKD>();
    d->setCustomer(kCustomer);
    d->AdvComboBox3->setCurrentIndex(d->AdvComboBox3->findText(QStringLiteral("现金")));
    d->AdvComboBox2->setCurrentIndex(d->AdvComboBox2->findText(QStringLiteral("张三")));
    return d;
}

// Collects one column from top to bottom in display order, so a comparison with its result checks
// the sorting as well as the contents.
QStringList listed(const grid::DataGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out;
}

// Selecting the old text first makes the keys replace it instead of adding to it, and Return then
// ends the entry as a user would. QTest delivers the keys straight to the box, so this also works
// on a dialog that was never shown, as in failedPostingKeepsTheEntry.
void typeAmount(widgets::MoneyEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Records what the windows send to print: "method number direct".
struct PrintLog {
    QStringList lines;
    PrintLog()
    {
        // The callback holds this, so the log must stay where it was built. A later log would
        // replace the callback of an earlier one, and a test therefore keeps one at a time.
        receipt::setDocumentPrinter([this](docprint::Method m, const QString& no, bool direct, QWidget*) {
            lines << QStringLiteral("%1 %2 %3").arg(int(m)).arg(no).arg(direct);
        });
    }
    // Removes the callback before the object goes away; otherwise a later print would write
    // through a dangling pointer.
    ~PrintLog() { receipt::setDocumentPrinter({}); }
};

// Builds the expected line with the same format as PrintLog, so both sides turn the enum and the
// flag into text in the same way. The two format strings must be changed together.
QString printed(docprint::Method m, const QString& no, bool direct = false)
{
    return QStringLiteral("%1 %2 %3").arg(int(m)).arg(no).arg(direct);
}

} // namespace

class TstReceiptForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before every test function. It is needed because receiptRightAndPreset
    // changes the global login, which would otherwise leak into the tests after it.
    void init() { testing::asAdmin(); }
    void registered();
    void receiptByKeyboard();
    void refusalsAndCancel();
    void failedPostingKeepsTheEntry();
    void selectAllRoundTrip();
    void receiptHistoryPrintsByKind();
    void accountsWindow();
    void receiptRightAndPreset();
    void customerListOpensTheReceipt();
};

void TstReceiptForms::registered()
{
    // A local registry shows that registerReceipt by itself supplies the menu entry and the three
    // forms, without help from whatever the shared instance already holds.
    functions::Registry r;
    receipt::registerReceipt(r);
    const functions::Function* f = r.find(QStringLiteral("Sale"), QStringLiteral("AdvShapeButton4"));
    QVERIFY(f);
    QCOMPARE(f->formClass, QStringLiteral("TF_SK"));
    for (const char* name : {"TF_SK", "TF_SK_SKD", "TF_SK_Procedure"})
        QVERIFY(r.form(QString::fromLatin1(name)));
}

// Runs one receipt from the first key to the stored rows: 150 cash and 60 discount with W2 (owes
// 50) and S3 (owes 30.8333) ticked, S1 left alone. The focus is checked after the entry steps,
// because the Return key order is part of what is tested.
void TstReceiptForms::receiptByKeyboard()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    PrintLog prints;
    auto d = openDialog();
    d->show();
    // focusWidget() reports a widget of the active window, so the focus checks below would fail if
    // they ran before the window is active.
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    QCOMPARE(d->AdvEdit1->text(), QStringLiteral("东风修理厂"));
    QCOMPARE(d->AdvEdit3->text(), QStringLiteral("刘师傅"));
    QCOMPARE(d->AdvEdit4->text(), QStringLiteral("290.33"));
    QCOMPARE(d->AdvEdit13->text(), QStringLiteral("10.00"));
    QCOMPARE(d->Label7->text(), QStringLiteral("客户欠款："));
    QCOMPARE(d->AdvEdit7->text(), QStringLiteral("220.83"));
    // The repair order is listed with the sales, by date then number.
    QCOMPARE(listed(d->DBGridEh2, QStringLiteral("id")), QStringList({kW2, kS1, kS3}));
    QCOMPARE(d->DBGridEh2->footerText(QStringLiteral("T_QK_je")), QStringLiteral("180.83"));
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit8);

    // Return in the amount box moves on to the payment method; two more Returns pass the method
    // and the handler, both already chosen by openDialog, and reach the discount box.
    typeAmount(d->AdvEdit8, QStringLiteral("150"));
    QCOMPARE(QApplication::focusWidget(), d->AdvComboBox3);
    QTest::keyClick(d->AdvComboBox3, Qt::Key_Return);
    QTest::keyClick(d->AdvComboBox2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit9);
    typeAmount(d->AdvEdit9, QStringLiteral("60"));
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit10);

    // Tick W2 and S3 with Space; the count and total follow.
    d->DBGridEh2->view()->setFocus();
    d->DBGridEh2->setCurrentRow(0);
    QTest::keyClick(d->DBGridEh2->view(), Qt::Key_Space);
    d->DBGridEh2->setCurrentRow(2);
    QTest::keyClick(d->DBGridEh2->view(), Qt::Key_Space);
    QCOMPARE(d->Label2->text(), QStringLiteral("共选择了2个单据"));
    QCOMPARE(d->Label4->text(), QStringLiteral("80.83元"));
    // The grid shows old plus tentative amounts. W2 takes 50 of the 60 discount and no cash. S3
    // had 10 received and 9.5 discount: the last 10 of discount make 19.5, and 20.8333 cash makes
    // 30.8333.
    QCOMPARE(d->DBGridEh2->value(0, QStringLiteral("T_YH_je")).toDouble(), 50.0);
    QCOMPARE(d->DBGridEh2->value(2, QStringLiteral("T_SS_je")).toDouble(), 30.8333);
    QCOMPARE(d->DBGridEh2->value(2, QStringLiteral("T_YH_je")).toDouble(), 19.5);
    // Nothing is written while the receipt is prepared.
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from PJ_CK where fk_zt<>0 or T_SS_je<>0 or T_YH_je<>0")).toInt(), 0);

    d->AdvEdit10->setFocus();
    QTest::keyClick(d->AdvEdit10, Qt::Key_F5);
    QCOMPARE(QApplication::focusWidget(), d->Button2);
    // The answer has to be queued before the key press, since the question is asked and answered
    // inside that call.
    s.messages.answerNext(QMessageBox::Yes);
    QTest::keyClick(d->Button2, Qt::Key_Return);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    // Comparing the whole list also proves that no second message, such as a refusal or an error,
    // appeared on the way.
    QCOMPARE(s.messages.texts(),
             QStringList({QStringLiteral("请确认保存本次收款，保存后单据将不能修改？\r收款金额：150.00元    优惠金额：60.00\r"
                                         "付款方式：现金    经办人：张三")}));
    QVERIFY(d->postedNumber().startsWith(QStringLiteral("SK")));
    QCOMPARE(prints.lines, QStringList({printed(docprint::Method::SKD, d->postedNumber(), true)}));
    // W2 by discount 50, S3 by 10 discount and 20.8333 cash, the rest a prepayment.
    QCOMPARE(db::scalar(db, QStringLiteral("select SS_je||'/'||YH_je from PJ_CK where id=:v0"), {d->postedNumber()}).toString(),
             QStringLiteral("129.1667/0.0"));
    // The balance falls by the full cash and discount, however they were shared out: 220.8333 -
    // 150 - 60 = 10.8333.
    QCOMPARE(balanceOf(db, kCustomer).toString(4), QStringLiteral("10.8333"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Walks through the refusals in the order the dialog checks them, correcting one field at a time
// so that the next check is reached. After a refusal the focus must land on the field to correct.
// The table dump taken at the start has to match at the end.
void TstReceiptForms::refusalsAndCancel()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const QStringList before = testing::dumpTables(db);
    {
        // A dialog without setCustomer; the missing customer is reported although method and
        // amounts are empty too, so that check comes first.
        TF_SK_SKD none;
        none.Button2Click();
        QCOMPARE(s.messages.last(), QStringLiteral("请选择客户！"));
    }
    auto d = openDialog();
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    d->AdvComboBox3->setCurrentIndex(-1);
    d->Button2Click();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择付款方式！"));
    QCOMPARE(QApplication::focusWidget(), d->AdvComboBox3);
    d->AdvComboBox3->setCurrentIndex(0);
    d->Button2Click();
    QCOMPARE(s.messages.last(), QStringLiteral("付款金额与优惠金额不能同时为零！"));
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit8);
    typeAmount(d->AdvEdit8, QStringLiteral("-5"));
    d->Button2Click();
    QCOMPARE(s.messages.last(), QStringLiteral("收款金额不能小于0！"));
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit8);
    typeAmount(d->AdvEdit8, QStringLiteral("5"));
    // The entry is now valid, so the click gets past the refusals to a message under another
    // caption. No Yes was queued for it, and the dialog must stay open with nothing posted.
    d->SelectDocument(kS1, true);
    d->Button2Click();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("系统提示"));
    QVERIFY(d->isVisible());
    // Esc cancels; the tentative allocation was never written.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(testing::dumpTables(db), before);
}

// Makes the balance update fail in the middle of a posting and checks both halves of the recovery:
// the tables are as before, and the dialog still holds the amount and the tick, so that a second
// click posts the same receipt.
void TstReceiptForms::failedPostingKeepsTheEntry()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const QStringList before = testing::dumpTables(db);
    // A temp trigger belongs to this connection and leaves the schema of the account file alone.
    // Its abort text must reach the user inside the 保存失败 message.
    db::exec(db, QStringLiteral("create temp trigger fail_balance after update on main.CustomerBasic "
                                "begin select raise(abort,'磁盘已满'); end"));
    auto d = openDialog();
    d->CheckBox1->setChecked(false);
    typeAmount(d->AdvEdit8, QStringLiteral("30"));
    d->SelectDocument(kS1, true);
    s.messages.answerNext(QMessageBox::Yes);
    d->Button2Click();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("保存失败"));
    QVERIFY(s.messages.last().contains(QStringLiteral("磁盘已满")));
    QVERIFY(d->result() != QDialog::Accepted);
    QCOMPARE(d->Label2->text(), QStringLiteral("共选择了1个单据"));
    QCOMPARE(d->AdvEdit8->text(), QStringLiteral("30.00"));
    // The trigger goes before the second attempt, which would otherwise fail in the same way.
    db::exec(db, QStringLiteral("drop trigger temp.fail_balance"));
    QCOMPARE(testing::dumpTables(db), before);
    s.messages.answerNext(QMessageBox::Yes);
    d->Button2Click();
    QCOMPARE(d->result(), int(QDialog::Accepted));
    // One receipt of 30 must have counted, not two: 220.8333 - 30 = 190.8333.
    QCOMPARE(balanceOf(db, kCustomer).toString(4), QStringLiteral("190.8333"));
}

void TstReceiptForms::selectAllRoundTrip()
{
    testing::OpenSet s;
    seed(s.db());
    auto d = openDialog();
    typeAmount(d->AdvEdit8, QStringLiteral("100"));
    d->CheckBox3->click();
    QCOMPARE(d->Label2->text(), QStringLiteral("共选择了3个单据"));
    QCOMPARE(d->Label4->text(), QStringLiteral("180.83元"));
    // The footer adds the tentative cash to what was received before. The 100 goes 50 to W2 and 50
    // to S1, S3 gets nothing, so the column is 80 + 50 + 10 = 140. After clearing, the earlier 30
    // + 0 + 10 = 40 remains.
    QCOMPARE(d->DBGridEh2->footerText(QStringLiteral("T_SS_je")), QStringLiteral("140.00"));
    d->CheckBox3->click();
    QCOMPARE(d->Label2->text(), QStringLiteral("共选择了0个单据"));
    QCOMPARE(d->Label4->text(), QStringLiteral("0.00元"));
    QCOMPARE(d->DBGridEh2->footerText(QStringLiteral("T_SS_je")), QStringLiteral("40.00"));
    // Compared as Money and not as text, so a rounding remainder lost between ticking and clearing
    // would show.
    QCOMPARE(d->allocation().cashLeft(), Money::fromInt(100));
}

// Each row of the history goes to the print of its paying document's own kind: the repair
// order's own row to the repair-order print, the receipt to the receipt print.
void TstReceiptForms::receiptHistoryPrintsByKind()
{
    testing::OpenSet s;
    seed(s.db());
    {
        // This dialog lives in its own block and posts before the print log exists, so the log
        // below holds prints from the history window alone.
        auto d = openDialog();
        typeAmount(d->AdvEdit8, QStringLiteral("30"));
        d->SelectDocument(kW2, true);
        d->CheckBox1->setChecked(false);
        s.messages.answerNext(QMessageBox::Yes);
        d->Button2Click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }
    PrintLog prints;
    TF_SK_Procedure p;
    p.setDocument(kW2);
    QCOMPARE(p.Label2->text(), QStringLiteral("东风修理厂"));
    // W2 is worth 80; its own 30 and the 30 just posted make 60 received, which leaves 20. The
    // history therefore has two rows whose amounts add up to the same 60.
    QCOMPARE(p.Label10->text(), QStringLiteral("80.00"));
    QCOMPARE(p.Label12->text(), QStringLiteral("60.00"));
    QCOMPARE(p.Label16->text(), QStringLiteral("20.00"));
    QCOMPARE(listed(p.DBGridEh2, QStringLiteral("Fk_ID")).size(), 2);
    QCOMPARE(p.DBGridEh2->footerText(QStringLiteral("Fk_je")), QStringLiteral("60.00"));
    p.DBGridEh2->setCurrentRow(0);
    p.Button1->click();
    p.DBGridEh2->setCurrentRow(1);
    p.Button1->click();
    QCOMPARE(prints.lines.size(), 2);
    QCOMPARE(prints.lines.first(), printed(docprint::Method::WXD, kW2));
    // The receipt number comes from the running clock here, so the comparison stops at its SK
    // prefix.
    QVERIFY(prints.lines.last().startsWith(QStringLiteral("%1 SK").arg(int(docprint::Method::SKD))));
}

void TstReceiptForms::accountsWindow()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    // Gives the seeded sale and return a part line each, for the line grid under the ledger and
    // for page 4. The return is stored with quantity -1.
    db::execScript(db, QStringLiteral(
        "insert into PartBasic(P_ID,P_Name,P_Unit) values('P1','机油滤清器','个');\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,dzl,Date_Time,W_Name,DW_ID,DW_Name,Personnel_Name) "
        "values('XS2026010501-0001',4,'配件销售','P1',25,4,1,'2026-01-05 09:00:00','总库','K1','东风修理厂','张三');\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,dzl,Date_Time,W_Name,DW_ID,DW_Name,Personnel_Name) "
        "values('XT2026010601-0001',5,'销售退货','P1',10,-1,1,'2026-01-06 15:00:00','总库','K1','东风修理厂','张三')"));
    PrintLog prints;
    TF_SK w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.DateTimePicker1->setDate(QDate(2025, 1, 1));
    w.DateTimePicker2->setDate(QDate(2026, 1, 31));
    w.BitBtn1->click();
    QCOMPARE(listed(w.DBGridEh1, QStringLiteral("C_id")), QStringList({QStringLiteral("K1"), QStringLiteral("K2")}));
    // The sum of the two customer balances, 220.8333 for K1 and 70 for K2.
    QCOMPARE(w.DBGridEh1->footerText(QStringLiteral("je")), QStringLiteral("290.83"));
    QVERIFY(w.Label5->text().startsWith(QStringLiteral("东风修理厂  查询时间：")));
    // Six documents belong to K1, the customer in the first row. The ledger, which covers both
    // customers, has seven.
    QCOMPARE(w.DBGridEh5->rowCount(), 6);
    // Page 2: the ledger, newest first, with the lines of a sale; a receipt has none.
    QCOMPARE(w.DBGridEh2->value(0, QStringLiteral("id")).toString(), QStringLiteral("XT2026010601-0001"));
    QCOMPARE(w.DBGridEh6->rowCount(), 1);
    // The line is stored as -1 but shown as 1 under its return document; page 4 below keeps the
    // sign, so that returns reduce the totals.
    QCOMPARE(w.DBGridEh6->value(0, QStringLiteral("sl")).toDouble(), 1.0);
    // The argument is the document kind: 3 is a receipt and 4 a repair order, while 0 stands for
    // all kinds.
    w.filterLedger(3);
    QCOMPARE(listed(w.DBGridEh2, QStringLiteral("id")), QStringList({QStringLiteral("SK20251231080000")}));
    QCOMPARE(w.DBGridEh6->rowCount(), 0);
    w.filterLedger(4);
    QCOMPARE(listed(w.DBGridEh2, QStringLiteral("id")), QStringList({kW2}));
    // "所有单据" reruns the query.
    w.filterLedger(0);
    QCOMPARE(w.DBGridEh2->rowCount(), 7);
    // Only open documents, of any date.
    w.CheckBox3->click();
    QCOMPARE(listed(w.DBGridEh2, QStringLiteral("id")),
             QStringList({kS3, kS1, QStringLiteral("XS2026010401-0001"), kW2, QStringLiteral("SK20251231080000")}));
    w.CheckBox3->click();
    // Jump from page 1 to the customer's ledger.
    w.PageControl1->setCurrentIndex(0);
    w.DBGridEh1->setCurrentRow(1);
    // Page numbers count from zero, so 1 is the ledger. The jump takes the customer of the current
    // row, here K2 in the second row, into the customer box and limits the ledger to it.
    w.jumpToPage(1);
    QCOMPARE(w.AdvEditBtn1->text(), QStringLiteral("西城车行"));
    QCOMPARE(w.PageControl1->currentIndex(), 1);
    QCOMPARE(listed(w.DBGridEh2, QStringLiteral("id")), QStringList({QStringLiteral("XS2026010401-0001")}));
    // The customer box: Enter with one hit chooses it.
    w.AdvEditBtn1->setText(QStringLiteral("东风"));
    w.AdvEditBtn1->setFocus();
    QTest::keyClick(w.AdvEditBtn1, Qt::Key_Return);
    QCOMPARE(w.AdvEditBtn1->text(), QStringLiteral("东风修理厂"));
    QVERIFY(!w.Panel8->isVisible());
    // Choosing the customer also reruns the query, so the first page narrows to K1 without a click
    // on the search button.
    QCOMPARE(listed(w.DBGridEh1, QStringLiteral("C_id")), QStringList({QStringLiteral("K1")}));
    // Page 4: return lines subtract; the mark is written and the row stays current.
    w.PageControl1->setCurrentIndex(3);
    // Quantity 4 - 1 = 3, and amount 4 x 25 - 1 x 10 = 90.
    QCOMPARE(w.DBGridEh3->footerText(QStringLiteral("sl")), QStringLiteral("3.00"));
    QCOMPARE(w.DBGridEh3->footerText(QStringLiteral("zje")), QStringLiteral("90.00"));
    w.DBGridEh3->setCurrentRow(1);
    // The row is remembered by Auto_ID and not by its position, so the check after toggling still
    // works if the grid was reloaded.
    const qint64 id = w.DBGridEh3->currentValue(QStringLiteral("Auto_ID")).toLongLong();
    w.toggleReconciled();
    QCOMPARE(db::scalar(db, QStringLiteral("select Compare_ZW from StockChange where Auto_ID=:v0"), {id}).toInt(), 1);
    QCOMPARE(w.DBGridEh3->currentValue(QStringLiteral("Auto_ID")).toLongLong(), id);
    // Viewing a document prints it by its own kind: the sale line, the return, the repair order.
    w.SpeedButton3->click();
    w.PageControl1->setCurrentIndex(1);
    w.DBGridEh2->setCurrentRow(0);
    w.SpeedButton3->click();
    w.filterLedger(4);
    w.SpeedButton3->click();
    QCOMPARE(prints.lines, QStringList({printed(docprint::Method::XS, kS1), printed(docprint::Method::XSTH, QStringLiteral("XT2026010601-0001")),
                                        printed(docprint::Method::WXD, kW2)}));
}

void TstReceiptForms::receiptRightAndPreset()
{
    testing::OpenSet s;
    seed(s.db());
    loginState().UserName = QStringLiteral("李四");
    // One character per right in the sale slot, with the seventh set to 0 and the rest to 1. The
    // slot constants start at one and the array at zero, hence the - 1.
    loginState().UserRights[rights::U_Sale - 1] = QStringLiteral("11111101111111111");
    TF_SK w;
    w.DateTimePicker1->setDate(QDate(2025, 1, 1));
    w.BitBtn1->click();
    QString opened;
    {
        // A modal dialog blocks the click until it closes, so the watch must exist beforehand,
        // note the class of what opened and close it. Without the right, the rights dialog comes
        // up in place of the receipt.
        testing::ModalWatch watch([&](QWidget* m) {
            opened = m->metaObject()->className();
            m->close();
        });
        w.SpeedButton2->click();
    }
    QCOMPARE(opened, QStringLiteral("TF_Popedom"));
    loginState().UserRights[rights::U_Sale - 1] = QString(17, u'1');
    opened.clear();
    {
        testing::ModalWatch watch([&](QWidget* m) {
            opened = m->metaObject()->className() + QStringLiteral(" ") + m->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->text();
            m->close();
        });
        w.SpeedButton2->click();
    }
    // With the right restored the same button opens the receipt, already filled with the current
    // customer of the accounts window.
    QCOMPARE(opened, QStringLiteral("TF_SK_SKD 东风修理厂"));
}

// The customer list's "预付款" opens the real receipt on the current customer; a prepayment
// with nothing ticked lowers the balance below zero.
void TstReceiptForms::customerListOpensTheReceipt()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    testing::asAdmin();
    // The customer list finds the receipt dialog through the shared registry, so a local one as in
    // registered() would not do here.
    receipt::registerReceipt(functions::Registry::instance());
    TF_Set_Customer list;
    list.search(QStringLiteral("K2"));
    QString opened;
    // Set up before the click, because the click does not return until the dialog has closed. The
    // whole receipt is entered inside this callback.
    testing::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<TF_SK_SKD*>(m);
        opened = m->metaObject()->className();
        // Some other dialog opened: close it so the click can return, and let the comparison of
        // opened report its class.
        if (!d) {
            m->close();
            return;
        }
        opened += u' ' + d->AdvEdit1->text() + u' ' + QString::number(d->DBGridEh2->rowCount());
        d->CheckBox1->setChecked(false);
        d->AdvComboBox3->setCurrentIndex(0);
        d->AdvComboBox2->setCurrentIndex(0);
        d->AdvEdit8->setValue(Money::fromInt(100));
        s.messages.answerNext(QMessageBox::Yes);
        d->Button2Click();
    });
    list.SpeedButton6->click();
    QCOMPARE(opened, QStringLiteral("TF_SK_SKD 西城车行 1"));
    // K2 owed 70 and pays 100 without ticking its one open sale: 70 - 100 = -30.
    QCOMPARE(balanceOf(db, QStringLiteral("K2")).toString(4), QStringLiteral("-30.0000"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// The windows need a full QApplication, which QTEST_MAIN creates when the widgets module is in
// use. The moc include after it is needed because the test class is declared in this source file.
QTEST_MAIN(TstReceiptForms)
#include "tst_receipt_forms.moc"
