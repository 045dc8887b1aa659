// The payment and receipt dialogs, their histories and the two accounts windows on a real
// account set, offscreen: keyboard entry and posting, refusals, a failed posting, cancelling, the
// windows' lists and filters, the rights, the prints by kind and the customer list's prepayment
// button. The dialogs' rules run for both kinds; each window has its own pages.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/RightSlots.h"
#include "customers/CustomerForms.h"
#include "platform/Db.h"
#include "platform/grid/BackgroundRead.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "purchasing/payment/DocumentPrint.h"
#include "purchasing/payment/PaymentForms.h"
#include "purchasing/payment/PaymentRegistration.h"
#include "purchasing/payment/SupplierAccountsWindow.h"
#include "sales/receipt/CustomerAccountsWindow.h"
#include "sales/receipt/ReceiptForms.h"
#include "sales/receipt/ReceiptRegistration.h"
#include "settle/Kinds.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <utility>

using money::Money;
using namespace settletest;

namespace {

Money balanceOf(const Kind& k, const QSqlDatabase& db, const QString& id)
{
    return Money::fromVariant(db::scalar(db, k.balanceSql, {id}));
}

// A dialog of the kind on its seeded counterpart with the payment method and handler chosen.
std::unique_ptr<settle::SettleDialog> openDialog(int kind)
{
    std::unique_ptr<settle::SettleDialog> d;
    if (kind == 0)
        d = std::make_unique<TF_FK_FKD>();
    else
        d = std::make_unique<TF_SK_SKD>();
    d->setCounterpart(settletest::kind(kind).counterpart);
    d->AdvComboBox3->setCurrentIndex(d->AdvComboBox3->findText(QStringLiteral("现金")));
    d->AdvComboBox2->setCurrentIndex(d->AdvComboBox2->findText(QStringLiteral("张三")));
    return d;
}

QStringList listed(const grid::DataGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out;
}

// A document's date shows with its time whole.
void checkDateShowsWhole(const grid::DataGrid* g)
{
    const int date = g->columnIndex(QStringLiteral("Date_Time"));
    if (date >= 0 && g->rowCount() > 0) {
        const QString text = g->displayText(0, date);
        QVERIFY2(text.size() == 19, qPrintable(text));
        QVERIFY2(g->footerCellRect(date).width() >= g->view()->fontMetrics().horizontalAdvance(text) + 8, qPrintable(g->objectName()));
    }
}

// The footer's first two shown cells: "记录数：" and the count of the rows shown, on every list.
void checkCountFooters(const QList<const grid::DataGrid*>& grids)
{
    for (const grid::DataGrid* g : grids) {
        const QList<int> shown = g->visibleColumns();
        QVERIFY2(shown.size() > 1, qPrintable(g->objectName()));
        QCOMPARE(g->footerText(shown[0]), QStringLiteral("记录数："));
        QCOMPARE(g->footerText(shown[1]), QString::number(g->rowCount()));
        checkDateShowsWhole(g);
    }
}

void typeAmount(widgets::MoneyEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Records what the windows of both kinds send to print: "method number direct", the method's
// name without "Print".
struct PrintLog {
    QStringList lines;
    PrintLog()
    {
        payment::setDocumentPrinter([this](docprint::Method m, const QString& no, bool direct, QWidget*) {
            lines << QStringLiteral("%1 %2 %3").arg(method(m)).arg(no).arg(direct);
        });
        receipt::setDocumentPrinter([this](docprint::Method m, const QString& no, bool direct, QWidget*) {
            lines << QStringLiteral("%1 %2 %3").arg(method(m)).arg(no).arg(direct);
        });
    }
    ~PrintLog()
    {
        payment::setDocumentPrinter({});
        receipt::setDocumentPrinter({});
    }
    static QString method(docprint::Method m) { return docprint::methodName(m).mid(5); }
};

QString printed(const QString& kind, const QString& no, bool direct = false)
{
    return QStringLiteral("%1 %2 %3").arg(kind, no).arg(direct);
}

// The kind's counterpart bought (or was sold) a part on 5 January and returned one on the 6th.
void seedMoves(const QSqlDatabase& db, int kind, const QString& back)
{
    const Kind& k = settletest::kind(kind);
    k.seed(db);
    db::execScript(db, QStringLiteral(
        "insert into PartBasic(P_ID,P_Name,P_Unit) values('P1','机油滤清器','个');\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,W_Name,DW_ID,DW_Name) "
        "values('%1',%2,'进出','P1',10,4,'2026-01-05 09:00:00','总库','%3','%4');\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,W_Name,DW_ID,DW_Name) "
        "values('%5',%6,'退','P1',10,-1,'2026-01-06 15:00:00','总库','%3','%4')")
                                   .arg(k.a, kind == 0 ? QStringLiteral("2") : QStringLiteral("4"), k.counterpart,
                                        kind == 0 ? QStringLiteral("甲配件行") : QStringLiteral("东风修理厂"), back,
                                        kind == 0 ? QStringLiteral("3") : QStringLiteral("5")));
}

std::unique_ptr<settle::AccountsWindow> accountsWindow(int kind)
{
    if (kind == 0)
        return std::make_unique<TF_FK>();
    return std::make_unique<TF_SK>();
}

// Every cell of every grid of the window, page by page, and the detail captions.
QStringList windowCells(const settle::AccountsWindow* w)
{
    QStringList out{w->Label5->text(), w->Label6->text()};
    for (const grid::DataGrid* g : {w->DBGridEh1, w->DBGridEh5, w->DBGridEh2, w->DBGridEh6, w->DBGridEh4, w->DBGridEh3})
        out << g->objectName() + QStringLiteral(" current %1").arg(g->currentRow()) << testing::shownCells(g);
    return out;
}

} // namespace

class TstSettleForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { testing::asAdmin(); }
    void registered();
    void byKeyboard_data();
    void byKeyboard();
    void refusalsAndCancel_data();
    void refusalsAndCancel();
    void failedPostingKeepsTheEntry_data();
    void failedPostingKeepsTheEntry();
    void selectAllRoundTrip_data();
    void selectAllRoundTrip();
    void historyPrintsByKind_data();
    void historyPrintsByKind();
    void supplierAccountsWindow();
    void supplierBoxDropDown();
    void customerAccountsWindow();
    void pagesReadWhenShown_data();
    void pagesReadWhenShown();
    void readsOffTheInterfaceThread_data();
    void readsOffTheInterfaceThread();
    void closedWhileReading_data();
    void closedWhileReading();
    void rightAndPreset_data();
    void rightAndPreset();
    void customerListOpensTheReceipt();
};

void TstSettleForms::registered()
{
    functions::Registry r;
    payment::registerPayment(r);
    receipt::registerReceipt(r);
    const functions::Function* f = r.find(QStringLiteral("Purchase"), QStringLiteral("AdvShapeButton4"));
    QVERIFY(f);
    QCOMPARE(f->formClass, QStringLiteral("TF_FK"));
    f = r.find(QStringLiteral("Sale"), QStringLiteral("AdvShapeButton4"));
    QVERIFY(f);
    QCOMPARE(f->formClass, QStringLiteral("TF_SK"));
    for (const char* name : {"TF_FK", "TF_FK_FKD", "TF_FK_Procedure", "TF_SK", "TF_SK_SKD", "TF_SK_Procedure"}) {
        const functions::FormFactory make = r.form(QString::fromLatin1(name));
        QVERIFY(make);
    }
}

void TstSettleForms::byKeyboard_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("linkman");
    QTest::addColumn<QString>("prepayment"); // AdvEdit13
    QTest::addColumn<QString>("owes");       // Label7
    QTest::addColumn<QString>("owed");       // AdvEdit7
    QTest::addColumn<QString>("settledField");
    QTest::addColumn<double>("cSettled"); // C's settled amount once ticked
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("print"); // the print after posting, by kind
    QTest::addColumn<QString>("balance");
    row(0, "") << "甲配件行" << "王经理" << "0.00" << "我方欠款：" << "210.83" << "T_SF_je" << 40.8333
               << "请确认保存本次付款，保存后单据将不能修改？\r付款金额：150.00元    优惠金额：60.00\r付款方式：现金    经办人：张三"
               << "FKD" << "0.8333";
    row(1, "") << "东风修理厂" << "刘师傅" << "10.00" << "客户欠款：" << "220.83" << "T_SS_je" << 30.8333
               << "请确认保存本次收款，保存后单据将不能修改？\r收款金额：150.00元    优惠金额：60.00\r付款方式：现金    经办人：张三"
               << "SKD" << "10.8333";
}

void TstSettleForms::byKeyboard()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, linkman);
    QFETCH(QString, prepayment);
    QFETCH(QString, owes);
    QFETCH(QString, owed);
    QFETCH(QString, settledField);
    QFETCH(double, cSettled);
    QFETCH(QString, question);
    QFETCH(QString, print);
    QFETCH(QString, balance);
    const Kind& k = settletest::kind(kind);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    k.seed(db);
    PrintLog prints;
    auto d = openDialog(kind);
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    QCOMPARE(d->AdvEdit1->text(), name);
    QCOMPARE(d->AdvEdit3->text(), linkman);
    QCOMPARE(d->AdvEdit4->text(), QStringLiteral("290.33"));
    QCOMPARE(d->AdvEdit13->text(), prepayment);
    QCOMPARE(d->Label7->text(), owes);
    QCOMPARE(d->AdvEdit7->text(), owed);
    // By date then number (the customer's B is a repair order listed with the sales).
    QCOMPARE(listed(d->DBGridEh2, QStringLiteral("id")), QStringList({k.b, k.a, k.c}));
    QCOMPARE(d->DBGridEh2->footerText(QStringLiteral("T_QK_je")), QStringLiteral("180.83"));
    checkDateShowsWhole(d->DBGridEh2);
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit8);

    // Amount, then Enter through method and handler to the discount.
    typeAmount(d->AdvEdit8, QStringLiteral("150"));
    QCOMPARE(QApplication::focusWidget(), d->AdvComboBox3);
    QTest::keyClick(d->AdvComboBox3, Qt::Key_Return);
    QTest::keyClick(d->AdvComboBox2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit9);
    typeAmount(d->AdvEdit9, QStringLiteral("60"));
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit10);

    // Tick B and C with Space; the count and total follow.
    d->DBGridEh2->view()->setFocus();
    d->DBGridEh2->setCurrentRow(0);
    QTest::keyClick(d->DBGridEh2->view(), Qt::Key_Space);
    d->DBGridEh2->setCurrentRow(2);
    QTest::keyClick(d->DBGridEh2->view(), Qt::Key_Space);
    QCOMPARE(d->Label2->text(), QStringLiteral("共选择了2个单据"));
    QCOMPARE(d->Label4->text(), QStringLiteral("80.83元"));
    QCOMPARE(d->DBGridEh2->value(0, QStringLiteral("T_YH_je")).toDouble(), 50.0);
    QCOMPARE(d->DBGridEh2->value(2, settledField).toDouble(), cSettled);
    QCOMPARE(d->DBGridEh2->value(2, QStringLiteral("T_YH_je")).toDouble(), 19.5);
    // Nothing is written while the document is prepared.
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from %1 where fk_zt<>0 or T_YH_je<>0").arg(k.docTable)).toInt(), 0);

    // F5 only moves to the save button, which shows its focus frame also after a click on the
    // list; Enter there saves after the question.
    d->AdvEdit10->setFocus();
    d->setAttribute(Qt::WA_KeyboardFocusChange, false); // as after a click
    QTest::keyClick(d->AdvEdit10, Qt::Key_F5);
    QCOMPARE(QApplication::focusWidget(), d->Button2);
    QVERIFY(testing::showsKeyboardFocus(d->Button2));
    s.messages.answerNext(QMessageBox::Yes);
    QTest::keyClick(d->Button2, Qt::Key_Return);
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(s.messages.texts(), QStringList({question}));
    QVERIFY(d->postedNumber().startsWith(k.prefix));
    QCOMPARE(prints.lines, QStringList({printed(print, d->postedNumber(), true)}));
    // B by discount 50, C by 10 discount and 20.8333 cash, the rest a prepayment.
    QCOMPARE(db::scalar(db, QStringLiteral("select %1||'/'||YH_je from %2 where id=:v0").arg(kind == 0 ? "SF_je" : "SS_je", k.docTable),
                        {d->postedNumber()})
                 .toString(),
             QStringLiteral("129.1667/0.0"));
    QCOMPARE(balanceOf(k, db, k.counterpart).toString(4), balance);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TstSettleForms::refusalsAndCancel_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("noParty");
    QTest::addColumn<QString>("negative");
    QTest::addColumn<QString>("dateField");
    row(0, "") << "请选择供货商！" << "付款金额不能小于0！" << "付款日期";
    row(1, "") << "请选择客户！" << "收款金额不能小于0！" << "收款日期";
}

void TstSettleForms::refusalsAndCancel()
{
    QFETCH(int, kind);
    QFETCH(QString, noParty);
    QFETCH(QString, negative);
    QFETCH(QString, dateField);
    const Kind& k = settletest::kind(kind);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    k.seed(db);
    const QStringList before = testing::dumpTables(db);
    {
        std::unique_ptr<settle::SettleDialog> none;
        if (kind == 0)
            none = std::make_unique<TF_FK_FKD>();
        else
            none = std::make_unique<TF_SK_SKD>();
        none->Button2Click();
        QCOMPARE(s.messages.last(), noParty);
    }
    auto d = openDialog(kind);
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    d->AdvComboBox3->setCurrentIndex(-1);
    d->Button2Click();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择付款方式！"));
    QCOMPARE(QApplication::focusWidget(), d->AdvComboBox3);
    d->AdvComboBox3->setCurrentIndex(0);
    d->AdvComboBox2->setCurrentIndex(-1);
    d->Button2Click();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择经办人！"));
    QCOMPARE(QApplication::focusWidget(), d->AdvComboBox2);
    d->AdvComboBox2->setCurrentIndex(0);
    d->Button2Click();
    QCOMPARE(s.messages.last(), QStringLiteral("付款金额与优惠金额不能同时为零！"));
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit8);
    typeAmount(d->AdvEdit8, QStringLiteral("-5"));
    d->Button2Click();
    QCOMPARE(s.messages.last(), negative);
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit8);
    typeAmount(d->AdvEdit8, QStringLiteral("0"));
    typeAmount(d->AdvEdit9, QStringLiteral("-5"));
    d->Button2Click();
    QCOMPARE(s.messages.last(), QStringLiteral("优惠金额不能小于0！"));
    QCOMPARE(QApplication::focusWidget(), d->AdvEdit9);
    // A date that does not exist, or an amount that rounds to 0, stops Enter, F5 and the save
    // however it comes (a click's press takes the focus first), named once with its field; the
    // focus stays.
    typeAmount(d->AdvEdit9, QStringLiteral("5"));
    QString amountField = dateField;
    amountField.replace(QStringLiteral("日期"), QStringLiteral("金额"));
    enum Way { Enter, F5, Command, Mouse };
    for (const Way way : {Enter, F5, Command, Mouse}) {
        const struct {
            QWidget* box;
            QString typed;
            QString refusal;
        } typings[] = {{d->DateTimePicker1, QStringLiteral("2026-02-31"),
                        dateField + QStringLiteral("[2026-02-31]不是有效的日期，请重新输入！")},
                       {d->AdvEdit8, QStringLiteral("0.00001"), amountField + QStringLiteral("太小，会舍入为0：0.00001")}};
        for (const auto& t : typings) {
            s.messages.clear();
            t.box->setFocus(Qt::TabFocusReason);
            if (auto* line = qobject_cast<QLineEdit*>(t.box))
                line->selectAll();
            for (const QChar c : t.typed)
                QTest::keyClick(t.box, c.toLatin1());
            if (way == Enter)
                QTest::keyClick(t.box, Qt::Key_Return);
            else if (way == F5)
                QTest::keyClick(t.box, Qt::Key_F5);
            else if (way == Command)
                d->Button2->click();
            else
                QTest::mouseClick(d->Button2, Qt::LeftButton);
            QCOMPARE(s.messages.texts(), QStringList{t.refusal});
            QCOMPARE(QApplication::focusWidget(), t.box);
        }
        typeAmount(d->AdvEdit8, QStringLiteral("0"));
    }
    // No at the question writes nothing.
    d->SelectDocument(k.a, true);
    d->Button2Click();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("系统提示"));
    QVERIFY(d->isVisible());
    // Esc cancels; the tentative allocation was never written.
    QTest::keyClick(d.get(), Qt::Key_Escape);
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(testing::dumpTables(db), before);
}

void TstSettleForms::failedPostingKeepsTheEntry_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("balance");
    row(0, "") << "180.8333";
    row(1, "") << "190.8333";
}

void TstSettleForms::failedPostingKeepsTheEntry()
{
    QFETCH(int, kind);
    QFETCH(QString, balance);
    const Kind& k = settletest::kind(kind);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    k.seed(db);
    const QStringList before = testing::dumpTables(db);
    db::exec(db, QStringLiteral("create temp trigger fail_balance after update on main.%1 "
                                "begin select raise(abort,'磁盘已满'); end")
                     .arg(k.balanceTable));
    PrintLog prints;
    auto d = openDialog(kind);
    typeAmount(d->AdvEdit8, QStringLiteral("30"));
    d->SelectDocument(k.a, true);
    s.messages.answerNext(QMessageBox::Yes);
    d->Button2Click();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("保存失败"));
    QVERIFY(s.messages.last().contains(QStringLiteral("磁盘已满")));
    QVERIFY(d->result() != QDialog::Accepted);
    QCOMPARE(d->Label2->text(), QStringLiteral("共选择了1个单据"));
    QCOMPARE(d->AdvEdit8->text(), QStringLiteral("30.00"));
    // Nothing printed for what was not posted.
    QCOMPARE(prints.lines, QStringList());
    db::exec(db, QStringLiteral("drop trigger temp.fail_balance"));
    QCOMPARE(testing::dumpTables(db), before);
    // The same entry posts once the fault is gone.
    s.messages.answerNext(QMessageBox::Yes);
    d->Button2Click();
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(balanceOf(k, db, k.counterpart).toString(4), balance);
}

void TstSettleForms::selectAllRoundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("settledField");
    QTest::addColumn<QString>("allSettled");
    QTest::addColumn<QString>("noneSettled");
    row(0, "") << "T_SF_je" << "150.00" << "50.00";
    row(1, "") << "T_SS_je" << "140.00" << "40.00";
}

void TstSettleForms::selectAllRoundTrip()
{
    QFETCH(int, kind);
    QFETCH(QString, settledField);
    QFETCH(QString, allSettled);
    QFETCH(QString, noneSettled);
    testing::OpenSet s;
    settletest::kind(kind).seed(s.db());
    auto d = openDialog(kind);
    typeAmount(d->AdvEdit8, QStringLiteral("100"));
    d->CheckBox3->click();
    QCOMPARE(d->Label2->text(), QStringLiteral("共选择了3个单据"));
    QCOMPARE(d->Label4->text(), QStringLiteral("180.83元"));
    QCOMPARE(d->DBGridEh2->footerText(settledField), allSettled);
    d->CheckBox3->click();
    QCOMPARE(d->Label2->text(), QStringLiteral("共选择了0个单据"));
    QCOMPARE(d->Label4->text(), QStringLiteral("0.00元"));
    QCOMPARE(d->DBGridEh2->footerText(settledField), noneSettled);
    QCOMPARE(d->allocation().cashLeft(), Money::fromInt(100));
}

void TstSettleForms::historyPrintsByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("letter"); // the document paid
    QTest::addColumn<QStringList>("labels"); // Label2, Label10, Label12, Label16
    QTest::addColumn<QString>("ownPrint");   // its own row's print
    QTest::addColumn<QString>("paidPrint");  // the paying document's print
    row(0, "") << "C" << QStringList{"甲配件行", "60.33", "50.00", "0.83"} << "RK" << "FKD";
    // The repair order's own row goes to the repair-order print, the receipt to the receipt print.
    row(1, "") << "B" << QStringList{"东风修理厂", "80.00", "60.00", "20.00"} << "WXD" << "SKD";
}

void TstSettleForms::historyPrintsByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, letter);
    QFETCH(QStringList, labels);
    QFETCH(QString, ownPrint);
    QFETCH(QString, paidPrint);
    const Kind& k = settletest::kind(kind);
    const QString doc = k.ids(letter).first();
    testing::OpenSet s;
    k.seed(s.db());
    {
        auto d = openDialog(kind);
        typeAmount(d->AdvEdit8, QStringLiteral("30"));
        d->SelectDocument(doc, true);
        d->CheckBox1->setChecked(false);
        s.messages.answerNext(QMessageBox::Yes);
        d->Button2Click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
    }
    PrintLog prints;
    std::unique_ptr<settle::HistoryDialog> p;
    if (kind == 0)
        p = std::make_unique<TF_FK_Procedure>();
    else
        p = std::make_unique<TF_SK_Procedure>();
    p->setDocument(doc);
    QCOMPARE(QStringList({p->Label2->text(), p->Label10->text(), p->Label12->text(), p->Label16->text()}), labels);
    QCOMPARE(listed(p->DBGridEh2, QStringLiteral("Fk_ID")).size(), 2);
    p->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.get()));
    checkCountFooters({p->DBGridEh2});
    p->DBGridEh2->setCurrentRow(0);
    p->Button1->click();
    p->DBGridEh2->setCurrentRow(1);
    p->Button1->click();
    QCOMPARE(prints.lines.size(), 2);
    QCOMPARE(prints.lines.first(), printed(ownPrint, doc));
    QVERIFY(prints.lines.last().startsWith(paidPrint + u' ' + k.prefix));
}

void TstSettleForms::supplierAccountsWindow()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    paytest::seed(db);
    db::execScript(db, QStringLiteral(
        "insert into PartBasic(P_ID,P_Name,P_Unit) values('P1','机油滤清器','个');\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,W_Name,DW_ID,DW_Name,KC_sl) "
        "values('RK2026010501-0001',2,'配件进货','P1',10,10,'2026-01-05 09:00:00','总库','G1','甲配件行',10);\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,W_Name,DW_ID,DW_Name,KC_sl) "
        "values('CT2026010601-0001',3,'配件退货','P1',10,-1,'2026-01-06 15:00:00','总库','G1','甲配件行',9)"));
    TF_FK w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("付款账务"));
    QCOMPARE(w.SpeedButton2->text(), QStringLiteral("付款"));
    w.DateTimePicker1->setDate(QDate(2025, 1, 1));
    w.DateTimePicker2->setDate(QDate(2026, 1, 31));
    w.BitBtn1->click();
    QCOMPARE(listed(w.DBGridEh1, QStringLiteral("Provide_id")), QStringList({QStringLiteral("G1"), QStringLiteral("G2")}));
    QCOMPARE(w.DBGridEh1->footerText(QStringLiteral("qk")), QStringLiteral("280.83"));
    QCOMPARE(w.Label5->text(), QStringLiteral("甲配件行"));
    QCOMPARE(w.DBGridEh5->rowCount(), 6);
    // Page 2: the ledger, newest first, with the lines of a receipt; a payment has none.
    w.PageControl1->setCurrentIndex(1);
    QCOMPARE(w.DBGridEh2->value(0, QStringLiteral("id")).toString(), QStringLiteral("CT2026010601-0001"));
    QCOMPARE(w.DBGridEh6->rowCount(), 1);
    QCOMPARE(w.DBGridEh6->value(0, QStringLiteral("sl")).toDouble(), 1.0);
    w.filterLedger(3);
    QCOMPARE(listed(w.DBGridEh2, QStringLiteral("id")), QStringList({QStringLiteral("FK20251231080000")}));
    QCOMPARE(w.DBGridEh6->rowCount(), 0);
    // "所有单据" lists every kind again.
    w.filterLedger(0);
    QCOMPARE(w.DBGridEh2->rowCount(), 7);
    // Jump from page 1 to the supplier's ledger.
    w.PageControl1->setCurrentIndex(0);
    w.DBGridEh1->setCurrentRow(1);
    w.jumpToPage(1);
    QCOMPARE(w.AdvEditBtn2->text(), QStringLiteral("乙配件行"));
    QCOMPARE(w.PageControl1->currentIndex(), 1);
    QCOMPARE(listed(w.DBGridEh2, QStringLiteral("id")), QStringList({QStringLiteral("RK2026010401-0001")}));
    // The supplier box: Enter with one hit chooses it.
    w.AdvEditBtn2->setText(QStringLiteral("甲"));
    w.AdvEditBtn2->setFocus();
    QTest::keyClick(w.AdvEditBtn2, Qt::Key_Return);
    QCOMPARE(w.AdvEditBtn2->text(), QStringLiteral("甲配件行"));
    QVERIFY(!w.Panel8->isVisible());
    w.PageControl1->setCurrentIndex(2);
    QVERIFY(w.DBGridEh4->rowCount() > 0);
    // Page 4: return lines subtract; the mark is written and the row stays current.
    w.PageControl1->setCurrentIndex(3);
    checkCountFooters({w.DBGridEh1, w.DBGridEh5, w.DBGridEh2, w.DBGridEh6, w.DBGridEh4, w.DBGridEh3});
    QCOMPARE(w.DBGridEh3->footerText(QStringLiteral("sl")), QStringLiteral("9.00"));
    QCOMPARE(w.DBGridEh3->footerText(QStringLiteral("zje")), QStringLiteral("90.00"));
    w.DBGridEh3->setCurrentRow(1);
    const qint64 id = w.DBGridEh3->currentValue(QStringLiteral("Auto_ID")).toLongLong();
    w.toggleReconciled();
    QCOMPARE(db::scalar(db, QStringLiteral("select Compare_ZW from StockChange where Auto_ID=:v0"), {id}).toInt(), 1);
    QCOMPARE(w.DBGridEh3->currentValue(QStringLiteral("Auto_ID")).toLongLong(), id);
    // Viewing a document prints it by its kind.
    PrintLog prints;
    w.SpeedButton3->click();
    QCOMPARE(prints.lines, QStringList({printed(QStringLiteral("RK"), QStringLiteral("RK2026010501-0001"))}));
}

// The supplier box's drop-down: ">" lists every supplier; Enter with the panel shown and several
// hits moves to the list, where Enter takes the row and reads the pages; "取消" hides the panel;
// Enter in the emptied box with the panel hidden reads every supplier again.
void TstSettleForms::supplierBoxDropDown()
{
    testing::OpenSet s;
    paytest::seed(s.db());
    TF_FK w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.DateTimePicker1->setDate(QDate(2025, 1, 1));
    w.DateTimePicker2->setDate(QDate(2026, 1, 31));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 2);

    w.AdvEditBtn2Button->click();
    QVERIFY(w.Panel8->isVisible());
    QCOMPARE(listed(w.DBGridEh7, QStringLiteral("Provide_id")), QStringList({QStringLiteral("G1"), QStringLiteral("G2")}));
    w.AdvEditBtn2->setText(QStringLiteral("配件行"));
    w.AdvEditBtn2->setFocus();
    QTest::keyClick(w.AdvEditBtn2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.DBGridEh7->view());
    QTest::keyClick(w.DBGridEh7->view(), Qt::Key_Down);
    QTest::keyClick(w.DBGridEh7->view(), Qt::Key_Return);
    QVERIFY(!w.Panel8->isVisible());
    QCOMPARE(w.AdvEditBtn2->text(), QStringLiteral("乙配件行"));
    QCOMPARE(QApplication::focusWidget(), w.AdvEditBtn2);
    QCOMPARE(listed(w.DBGridEh1, QStringLiteral("Provide_id")), QStringList({QStringLiteral("G2")}));

    w.AdvEditBtn2Button->click();
    QVERIFY(w.Panel8->isVisible());
    w.Button2->click();
    QVERIFY(!w.Panel8->isVisible());
    w.AdvEditBtn2->clear();
    QTest::keyClick(w.AdvEditBtn2, Qt::Key_Return);
    QVERIFY(!w.Panel8->isVisible());
    QCOMPARE(w.DBGridEh1->rowCount(), 2);
}

void TstSettleForms::customerAccountsWindow()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    receipttest::seed(db);
    const QString kS1 = receipttest::kS1, kW2 = receipttest::kW2, kS3 = receipttest::kS3;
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
    QCOMPARE(w.windowTitle(), QStringLiteral("收款账务"));
    QCOMPARE(w.SpeedButton2->text(), QStringLiteral("收款"));
    w.DateTimePicker1->setDate(QDate(2025, 1, 1));
    w.DateTimePicker2->setDate(QDate(2026, 1, 31));
    // The caption's dates are the system's "yyyy-MM-dd" whatever the machine's locale.
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const auto restore = qScopeGuard([locale] { QLocale::setDefault(locale); });
    w.BitBtn1->click();
    QCOMPARE(listed(w.DBGridEh1, QStringLiteral("C_id")), QStringList({QStringLiteral("K1"), QStringLiteral("K2")}));
    QCOMPARE(w.DBGridEh1->footerText(QStringLiteral("je")), QStringLiteral("290.83"));
    QCOMPARE(w.Label5->text(), QStringLiteral("东风修理厂  查询时间：2025-01-01至2026-01-31"));
    QCOMPARE(w.DBGridEh5->rowCount(), 6);
    // Page 2: the ledger, newest first, with the lines of a sale; a receipt has none.
    w.PageControl1->setCurrentIndex(1);
    QCOMPARE(w.DBGridEh2->value(0, QStringLiteral("id")).toString(), QStringLiteral("XT2026010601-0001"));
    QCOMPARE(w.DBGridEh6->rowCount(), 1);
    QCOMPARE(w.DBGridEh6->value(0, QStringLiteral("sl")).toDouble(), 1.0);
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
    w.PageControl1->setCurrentIndex(0);
    QCOMPARE(listed(w.DBGridEh1, QStringLiteral("C_id")), QStringList({QStringLiteral("K1")}));
    w.PageControl1->setCurrentIndex(2);
    // Page 4: return lines subtract; the mark is written and the row stays current.
    w.PageControl1->setCurrentIndex(3);
    checkCountFooters({w.DBGridEh1, w.DBGridEh5, w.DBGridEh2, w.DBGridEh6, w.DBGridEh4, w.DBGridEh3});
    QCOMPARE(w.DBGridEh3->footerText(QStringLiteral("sl")), QStringLiteral("3.00"));
    QCOMPARE(w.DBGridEh3->footerText(QStringLiteral("zje")), QStringLiteral("90.00"));
    w.DBGridEh3->setCurrentRow(1);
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
    QCOMPARE(prints.lines, QStringList({printed(QStringLiteral("XS"), kS1), printed(QStringLiteral("XSTH"), QStringLiteral("XT2026010601-0001")),
                                        printed(QStringLiteral("WXD"), kW2)}));
}

void TstSettleForms::pagesReadWhenShown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("back");  // the return
    QTest::addColumn<QStringList>("list"); // page 3 over the whole period
    QTest::addColumn<QStringList>("listFromReturn"); // page 3 from the return's day on
    // The supplier's page 3 holds the documents that carried money: C, B and the one paid in full.
    row(0, "") << "CT2026010601-0001" << QStringList{paytest::kR3, paytest::kR2, "RK2026010201-0001"} << QStringList{};
    row(1, "") << "XT2026010601-0001"
               << QStringList{"XT2026010601-0001", receipttest::kS3, receipttest::kS1, "XS2026010401-0001", receipttest::kW2,
                              "XS2026010201-0001", "SK20251231080000"}
               << QStringList{"XT2026010601-0001"};
}

// "查询" reads the page shown; each other page is read with the same filter when it is first
// shown, whatever the boxes hold by then; the next "查询" takes the boxes again.
void TstSettleForms::pagesReadWhenShown()
{
    QFETCH(int, kind);
    QFETCH(QString, back);
    QFETCH(QStringList, list);
    QFETCH(QStringList, listFromReturn);
    const settletest::Kind& k = settletest::kind(kind);
    testing::OpenSet s;
    seedMoves(s.db(), kind, back);
    const std::unique_ptr<settle::AccountsWindow> w = accountsWindow(kind);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->DateTimePicker1->setDate(QDate(2025, 1, 1));
    w->DateTimePicker2->setDate(QDate(2026, 1, 31));
    // A list read once reads its detail once, for the first row made current.
    QSignalSpy counterpartDetail(w->DBGridEh5->findChild<grid::RowsModel*>(), &QAbstractItemModel::modelReset);
    QSignalSpy documentDetail(w->DBGridEh6->findChild<grid::RowsModel*>(), &QAbstractItemModel::modelReset);
    w->BitBtn1->click();
    QCOMPARE(counterpartDetail.count(), 1);
    QCOMPARE(w->PageControl1->currentIndex(), 0);
    QCOMPARE(listed(w->DBGridEh1, k.idColumn), QStringList({k.counterpart, k.other}));
    for (const grid::DataGrid* g : {w->DBGridEh2, w->DBGridEh6, w->DBGridEh4, w->DBGridEh3})
        QCOMPARE(g->rowCount(), 0);

    // From the return's day on, only the return would be listed; the kept period lists all.
    w->DateTimePicker1->setDate(QDate(2026, 1, 6));
    w->PageControl1->setCurrentIndex(1);
    QCOMPARE(documentDetail.count(), 1);
    QCOMPARE(w->DBGridEh2->rowCount(), 7);
    QCOMPARE(w->DBGridEh2->value(0, QStringLiteral("id")).toString(), back);
    QCOMPARE(w->DBGridEh6->rowCount(), 1);
    QCOMPARE(w->DBGridEh4->rowCount(), 0);
    w->PageControl1->setCurrentIndex(2);
    QCOMPARE(listed(w->DBGridEh4, QStringLiteral("ID")), list);
    w->PageControl1->setCurrentIndex(3);
    QCOMPARE(listed(w->DBGridEh3, QStringLiteral("id")), QStringList({back, k.a}));

    // The next "查询" reads the page shown with the new period, the others when shown again.
    w->BitBtn1->click();
    QCOMPARE(listed(w->DBGridEh3, QStringLiteral("id")), QStringList({back}));
    QCOMPARE(listed(w->DBGridEh4, QStringLiteral("ID")), list);
    w->PageControl1->setCurrentIndex(2);
    QCOMPARE(listed(w->DBGridEh4, QStringLiteral("ID")), listFromReturn);
    w->PageControl1->setCurrentIndex(1);
    QCOMPARE(listed(w->DBGridEh2, QStringLiteral("id")), QStringList({back}));
}

void TstSettleForms::readsOffTheInterfaceThread_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("back"); // the return
    row(0, "") << "CT2026010601-0001";
    row(1, "") << "XT2026010601-0001";
}

// Each page read off the interface thread shows what the same page shows read in place (in a
// transaction, where a reader could not see what the connection sees). While a query reads, its
// page's grids show they work, a second query is refused, and Esc stops it: every page, the
// filter each page reads with and the window stay as they were.
void TstSettleForms::readsOffTheInterfaceThread()
{
    QFETCH(int, kind);
    QFETCH(QString, back);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedMoves(db, kind, back);

    // Each page queried over the whole period, in place or away.
    const auto pages = [&](bool away) {
        const std::unique_ptr<settle::AccountsWindow> w = accountsWindow(kind);
        w->show();
        w->DateTimePicker1->setDate(QDate(2025, 1, 1));
        w->DateTimePicker2->setDate(QDate(2026, 1, 31));
        QStringList out;
        for (int page = 0; page < 4; ++page) {
            w->PageControl1->setCurrentIndex(page);
            testing::HeldReaders held;
            bool reading = false;
            if (away) {
                testing::whileReading(w.get(), [&] { held.release(); }, &reading);
                w->BitBtn1->click();
            } else {
                held.release();
                db::Transaction tx(db);
                w->BitBtn1->click();
                reading = true;
            }
            out << QStringLiteral("page %1 read away: %2").arg(page).arg(reading);
        }
        return out + windowCells(w.get());
    };
    const QStringList inPlace = pages(false);
    QCOMPARE(pages(true), inPlace);
    QVERIFY(inPlace.filter(back).size() >= 2); // on the ledger and the reconciliation at least

    const std::unique_ptr<settle::AccountsWindow> w = accountsWindow(kind);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->DateTimePicker1->setDate(QDate(2025, 1, 1));
    w->DateTimePicker2->setDate(QDate(2026, 1, 31));
    w->BitBtn1->click();
    w->DBGridEh1->setCurrentRow(1);
    const QStringList before = windowCells(w.get());
    QCOMPARE(w->DBGridEh1->rowCount(), 2);

    // From the return's day on; the query is refused while it reads, then cancelled.
    w->DateTimePicker1->setDate(QDate(2026, 1, 6));
    testing::HeldReaders held;
    bool reading = false, busy = false, busyCursor = false;
    testing::whileReading(w.get(), [&] {
        busy = grid::busy(w->DBGridEh1) && grid::busy(w->DBGridEh5) && !grid::busy(w->DBGridEh2);
        busyCursor = w->cursor().shape() == Qt::BusyCursor;
        w->CheckBox1->click(); // a second query: refused
        QTest::keyClick(w->BitBtn1, Qt::Key_Escape);
    }, &reading);
    w->BitBtn1->click();
    QVERIFY(reading);
    QVERIFY(busy);
    QVERIFY(busyCursor);
    QVERIFY(w->isVisible()); // Esc cancelled; it did not close the window
    QVERIFY(!w->reading());
    QVERIFY(!grid::busy(w->DBGridEh1));
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    w->CheckBox1->setChecked(false);
    QCOMPARE(windowCells(w.get()), before);
    // The ledger reads with the filter of the last query that ended: the whole period.
    held.release();
    w->PageControl1->setCurrentIndex(1);
    QCOMPARE(w->DBGridEh2->rowCount(), 7);
    // The next query reads afresh.
    w->BitBtn1->click();
    QCOMPARE(listed(w->DBGridEh2, QStringLiteral("id")), QStringList{back});

    // Cancelled while the first counterpart's documents are read, after the summary showed: the
    // summary, its current row and the documents are put back.
    w->PageControl1->setCurrentIndex(0);
    const QStringList shown = windowCells(w.get());
    w->DateTimePicker1->setDate(QDate(2025, 1, 1));
    bool summaryTaken = false;
    connect(w->DBGridEh1->sourceModel(), &QAbstractItemModel::modelReset, w.get(), [&] {
        if (std::exchange(summaryTaken, true))
            return;
        grid::ReadScope::holdReaders(true);
        QTimer::singleShot(0, w->BitBtn1, [&] { QTest::keyClick(w->BitBtn1, Qt::Key_Escape); });
    });
    w->BitBtn1->click();
    held.release();
    QVERIFY(summaryTaken);
    QVERIFY(w->isVisible());
    QCOMPARE(windowCells(w.get()), shown);
    w->BitBtn1->click();
    QCOMPARE(w->DBGridEh1->rowCount(), 2);
    QVERIFY(windowCells(w.get()) != shown);
    // Esc with no read under way closes the window, as before.
    QTest::keyClick(w->BitBtn1, Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

void TstSettleForms::closedWhileReading_data()
{
    QTest::addColumn<int>("kind");
    row(0, "");
    row(1, "");
}

// Closing the window while it reads stops the read; the window goes once the read let go of it.
void TstSettleForms::closedWhileReading()
{
    QFETCH(int, kind);
    testing::OpenSet s;
    seedMoves(s.db(), kind, QStringLiteral("TH1"));
    QPointer<settle::AccountsWindow> w = accountsWindow(kind).release();
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    testing::HeldReaders held;
    bool reading = false;
    testing::whileReading(w.data(), [&] { w->close(); }, &reading);
    w->BitBtn1Click();
    QVERIFY(reading);
    QVERIFY(w);
    QVERIFY(!w->reading());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w);
    held.release();
    grid::waitForReaders();
}

void TstSettleForms::rightAndPreset_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("opened");
    row(0, "") << int(rights::U_Purchase) << "TF_FK_FKD 甲配件行";
    row(1, "") << int(rights::U_Sale) << "TF_SK_SKD 东风修理厂";
}

void TstSettleForms::rightAndPreset()
{
    QFETCH(int, kind);
    QFETCH(int, slot);
    QFETCH(QString, opened);
    testing::OpenSet s;
    settletest::kind(kind).seed(s.db());
    loginState().UserName = QStringLiteral("李四");
    loginState().UserRights[slot - 1] = QStringLiteral("11111101111111111");
    std::unique_ptr<settle::AccountsWindow> w;
    if (kind == 0)
        w = std::make_unique<TF_FK>();
    else
        w = std::make_unique<TF_SK>();
    w->DateTimePicker1->setDate(QDate(2025, 1, 1));
    w->BitBtn1->click();
    QString got;
    {
        testing::ModalWatch watch([&](QWidget* m) {
            got = m->metaObject()->className();
            m->close();
        });
        w->SpeedButton2->click();
    }
    QCOMPARE(got, QStringLiteral("TF_Popedom"));
    loginState().UserRights[slot - 1] = QString(17, u'1');
    got.clear();
    {
        testing::ModalWatch watch([&](QWidget* m) {
            got = m->metaObject()->className() + QStringLiteral(" ") + m->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->text();
            m->close();
        });
        w->SpeedButton2->click();
    }
    QCOMPARE(got, opened);
}

// The customer list's "预付款" opens the real receipt on the current customer; a prepayment
// with nothing ticked lowers the balance below zero, and the list shows the type chosen again
// with the customer current.
void TstSettleForms::customerListOpensTheReceipt()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    receipttest::seed(db);
    db::exec(db, QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) "
                                "values('00000001','00000009','车行',0,0)"));
    db::exec(db, QStringLiteral("update CustomerBasic set C_Type='00000009' where C_ID='K2'"));
    testing::asAdmin();
    receipt::registerReceipt(functions::Registry::instance());
    TF_Set_Customer list;
    const auto types = list.RzTreeView1->findItems(QStringLiteral("车行"), Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(types.size(), 1);
    list.filterByType(types.first());
    QCOMPARE(list.DBGridEh1->rowCount(), 1);
    QString opened;
    testing::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<TF_SK_SKD*>(m);
        opened = m->metaObject()->className();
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
    QCOMPARE(balanceOf(customer(), db, QStringLiteral("K2")).toString(4), QStringLiteral("-30.0000"));
    QCOMPARE(list.DBGridEh1->rowCount(), 1);
    QCOMPARE(list.DBGridEh1->currentValue(QStringLiteral("C_ID")).toString(), QStringLiteral("K2"));
    QCOMPARE(list.DBGridEh1->currentValue(QStringLiteral("C_Money")).toDouble(), 30.0);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

QTEST_MAIN(TstSettleForms)
#include "tst_settle_forms.moc"
