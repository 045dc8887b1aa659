// The purchase receipt and return forms and the purchasing panel on a real account set: opening,
// keys, the save checks, the price alarm, posting and its failure, the date change, the return's
// warehouse and shortfall, a draft reopened and a receipt taken over through the sheet opener,
// the panel's buttons and rights.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/SavePrompt.h"
#include "docservices/WorkLines.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "purchasing/PurchaseForms.h"
#include "purchasing/PurchasePanel.h"
#include "purchasing/PurchaseRegistration.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/EntryFormTests.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using money::Fixed4;

namespace {

// Gives a test the admin login, two warehouses, a zero price alarm limit and SysFkc off. Login
// state is global, so tests that need other settings change them after this call.
void session()
{
    testing::asAdmin();
    loginState().UserId = QStringLiteral("01");
    loginState().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("分库")};
    loginState().SysPurchasePriceTS = Fixed4();
    loginState().SysFkc = false;
    loginState().SysCKTS = true;
}

// Fills the empty account set with the few records the forms read as they open, so it must run
// before a form is built. G1 is the only supplier with mr set, and the tests rely on it being the
// one a fresh sheet starts with.
void seed(const QSqlDatabase& db)
{
    testing::warehousesOnRecord(db, {QStringLiteral("总库"), QStringLiteral("分库")});
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,"
                                "Provide_Money,mr) values('G1','华通配件','王强','0571-8888','杭州',-12.5,1),"
                                "('G2','远达汽配','','',',',0,0)"));
    // G1's balance is its opening document.
    db::exec(db, QStringLiteral("insert into PJ_RK(id,dj_zt,Provide_id,Provide_Name,YF_je) values('QC-G1',3,'G1','华通配件',-12.5)"));
    // P1 carries a last purchase price of 20 for the price alarm to compare with; P2 has 0, and
    // the tests buy it at 9 without being asked.
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,Lately_PurchasePrice) values('P1','刹车片','套',20),"
                                "('P2','机油滤清器','个',0)"));
    db::exec(db, QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张伟',0),"
                                "('E2','离职',1)"));
    // The settlement name may already be in the new account set, so a duplicate is skipped instead
    // of failing.
    db::exec(db, QStringLiteral("insert or ignore into Settlement(Settlement) values('现金')"));
}

// Puts lines straight into the work table under the form's current number, without going through
// the part picker. The number is read from the form for each line, because the form finds its
// lines by it.
void addLines(purchasing::PurchaseEntry& f, const QList<std::tuple<const char*, const char*, const char*>>& lines)
{
    for (const auto& [part, qty, price] : lines) {
        docservices::WorkLine w;
        w.docNo = f.AdvEdit6->text();
        w.partId = QString::fromLatin1(part);
        w.qty = Fixed4::fromString(QString::fromLatin1(qty));
        w.price = Fixed4::fromString(QString::fromLatin1(price));
        w.operatorName = QStringLiteral("admin");
        docservices::addWorkLine(DM()->ADOConnection1(), w);
    }
    // The form does not know about rows written behind its back; OpenPJ reads them in and brings
    // the totals up to date.
    f.OpenPJ();
}

using testing::answerPrompt;

// Runs on the data module's connection, the one the forms write through. A null or missing result
// counts as 0.
int count(const QString& sql) { return db::scalar(DM()->ADOConnection1(), sql).toInt(); }

// The form's work lines: part=quantity@price/remark, in their order.
QString workLines(const purchasing::PurchaseEntry& f)
{
    // The inner select fixes the order in which rows reach group_concat. Without the coalesce, a
    // null remark would turn the whole joined text null and group_concat would silently drop that
    // line.
    return db::scalar(DM()->ADOConnection1(),
                      QStringLiteral("select group_concat(P_ID||'='||SL||'@'||DJ||'/'||coalesce(bz,''),';') from "
                                     "(select * from T_Table where id=:v0 order by rowid)"),
                      {f.AdvEdit6->text()})
        .toString();
}

// Picks the first entry of each list, which save needs: a sheet opens with no warehouse chosen.
// With the seeded data that is the first warehouse and 张伟, the one active employee.
void chooseLists(purchasing::PurchaseEntry& f)
{
    f.AdvComboBox1->setCurrentIndex(0);
    f.AdvComboBox2->setCurrentIndex(0);
    f.AdvComboBox3->setCurrentIndex(0);
}

} // namespace

// Each test builds its own account set, then calls session and seed, and only then creates a form.
// Following that order keeps the tests independent of each other.
class TestPurchaseForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensWithDefaults();
    void keysMoveFromBoxToBox();
    void saveChecksPutTheFocus();
    void priceAlarmNoWritesNothing();
    void postingAndNextSheet();
    void failureKeepsTheEntry();
    void draftSave();
    void dateChangeRenumbers();
    void returnWarehouseAndShortfall();
    void draftReopenedWithTheKeyboard();
    void returnTakesOverAPostedReceipt();
    void panelButtonsAndRights();
};

void TestPurchaseForms::opensWithDefaults()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_P_Purchase f;
    QCOMPARE(f.objectName(), QStringLiteral("F_P_Purchase"));
    QCOMPARE(f.SupplierId, QStringLiteral("G1"));
    QCOMPARE(f.AdvEdit1->text(), QStringLiteral("华通配件"));
    QCOMPARE(f.AdvEdit3->text(), QStringLiteral("王强"));
    QCOMPARE(f.AdvEdit4Label->text(), QStringLiteral("我方预付："));
    // The stored balance is -12.5. A negative balance is shown without its sign, and the caption
    // beside it says that it is a prepayment.
    QCOMPARE(f.AdvEdit4->text(), QStringLiteral("12.50"));
    QCOMPARE(f.AdvEdit6->text(), QStringLiteral("RK") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + "01-0001");
    QCOMPARE(f.AdvComboBox2->count(), 1); // the stopped employee is not offered
    QCOMPARE(f.AdvComboBox1->currentIndex(), -1);
    QVERIFY(f.CheckBox2->isChecked());

    // Lines: due follows them, paid follows due, debt follows both.
    addLines(f, {{"P1", "2", "20"}, {"P2", "1.5", "9"}});
    // 2 × 20 + 1.5 × 9 = 53.50, and the paid box takes the same amount until someone changes it.
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("53.50"));
    QCOMPARE(f.AdvEdit9->text(), QStringLiteral("53.50"));
    f.AdvEdit10->setValue(Fixed4::fromInt(3));
    f.AdvEdit9->setValue(Fixed4::fromInt(40));
    // 53.50 due, less 3 in AdvEdit10 and 40 paid, leaves 10.50.
    QCOMPARE(f.AdvEdit11->text(), QStringLiteral("10.50"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("sl")), QStringLiteral("3.500"));

    // Without the price right the panel's price is disabled; without right 17 the date.
    loginState().UserRights[rights::U_Purchase - 1][1] = u'0';
    loginState().UserRights[rights::U_Purchase - 1][16] = u'0';
    // The user name changes together with the rights, and both are set before the second form is
    // built, because the boxes are checked straight after construction. The admin name is put back
    // before the closing checks.
    loginState().UserName = QStringLiteral("clerk");
    TF_P_Purchase limited;
    QVERIFY(!limited.AdvEdit13->isEnabled());
    QVERIFY(!limited.DateTimePicker2->isEnabled());
    loginState().UserName = QStringLiteral("admin");
    // Closing with lines asks; No keeps them.
    s.messages.answerNext(QMessageBox::No);
    QVERIFY(!f.close());
    QCOMPARE(f.lineCount(), 2);
    s.messages.answerNext(QMessageBox::Yes);
    QVERIFY(f.close());
    QCOMPARE(s.messages.last(), QStringLiteral("有配件正在入库是否确认要退出?"));
    // Leaving with Yes also removes the sheet's rows from the work table, so nothing stays behind
    // under a number that was never saved.
    QCOMPARE(count(QStringLiteral("select count(*) from T_Table")), 0);
}

void TestPurchaseForms::keysMoveFromBoxToBox()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_P_Purchase f;
    f.show();
    // Focus can only be checked in an active window; until then QApplication::focusWidget() does
    // not report the form's boxes.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // Tab goes down the form as laid out, the buttons as they stand, and round to the supplier.
    const QStringList order{"AdvEdit1", "DateTimePicker2", "AdvComboBox1", "AdvComboBox2", "AdvComboBox3", "DBGridEh1",
                            "AdvEdit9", "AdvEdit10", "AdvEdit7", "AdvEdit12", "Button1", "Button2", "Button3"};
    QCOMPARE(testing::tabWalk(f.AdvEdit1), order);
    // The backward walk also starts at AdvEdit1. Reversing the list puts that box last, so it is
    // moved to the front: AdvEdit1, Button3, Button2 and so on up to DateTimePicker2.
    QStringList back = order;
    std::reverse(back.begin(), back.end());
    back.prepend(back.takeLast());
    QCOMPARE(testing::tabWalk(f.AdvEdit1, true), back);
    QVERIFY(f.Button1->x() < f.Button2->x() && f.Button2->x() < f.Button3->x());
    addLines(f, {{"P1", "2", "20"}});
    // Returns whatever holds the focus after Enter was handled, so each check below names the box
    // left and the box reached.
    const auto enterFrom = [](QWidget* w) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        return QApplication::focusWidget();
    };
    // Enter follows a path of its own, not the Tab order: from the warehouse to AdvEdit7, and from
    // the amounts through the two other lists to AdvEdit12 and the first button.
    QCOMPARE(enterFrom(f.AdvComboBox1), f.AdvEdit7);
    QCOMPARE(enterFrom(f.AdvEdit9), f.AdvEdit10);
    QCOMPARE(enterFrom(f.AdvEdit10), f.AdvComboBox2);
    QCOMPARE(enterFrom(f.AdvComboBox2), f.AdvComboBox3);
    QCOMPARE(enterFrom(f.AdvComboBox3), f.AdvEdit12);
    QCOMPARE(enterFrom(f.AdvEdit12), f.Button1);

    // The key that closes one of the form's windows (the picker's F8, the prompt's F5) also
    // reaches the form: while the window runs, the form starts nothing on it.
    bool stillTheSame = false;
    // The callback must be in place before chooseSupplier, which blocks while its window is open.
    // It sends F5 to the form underneath, checks that no other window came up, and rejects the
    // window so that the call can return.
    testing::onNextModal([&](QWidget* w) {
        QTest::keyClick(&f, Qt::Key_F5);
        stillTheSame = QApplication::activeModalWidget() == w;
        static_cast<QDialog*>(w)->reject();
    });
    f.chooseSupplier();
    QVERIFY(stillTheSame);
    QCOMPARE(s.messages.shown().size(), 0);
    // The form has to become active again after the modal window, or the focus checks below would
    // fail.
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    // F9 opens the line panel on the price; Enter to the quantity, Enter confirms.
    f.AdvEdit12->setFocus();
    QTest::keyClick(f.AdvEdit12, Qt::Key_F9);
    QVERIFY(f.Panel3->isVisible());
    QCOMPARE(QApplication::focusWidget(), f.AdvEdit13);
    // The box already holds the line's price of 20; selecting it all makes the typed digits
    // replace it instead of adding to it.
    f.AdvEdit13->selectAll();
    QTest::keyClicks(f.AdvEdit13, "18.5");
    QTest::keyClick(f.AdvEdit13, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.AdvEdit14);
    f.AdvEdit14->selectAll();
    QTest::keyClicks(f.AdvEdit14, "3");
    // 18.5 × 3 = 55.50 appears while typing, before Enter confirms. The form's own total is
    // checked only after the panel has closed.
    QCOMPARE(f.AdvEdit15->text(), QStringLiteral("55.50"));
    QTest::keyClick(f.AdvEdit14, Qt::Key_Return);
    QVERIFY(!f.Panel3->isVisible());
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("55.50"));
    // F10 asks before deleting; No keeps the line.
    s.messages.answerNext(QMessageBox::No);
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(s.messages.last(), QStringLiteral("是否要删除该配件信息?"));
    QCOMPARE(f.lineCount(), 1);
    s.messages.answerNext(QMessageBox::Yes);
    QTest::keyClick(&f, Qt::Key_F10);
    QCOMPARE(f.lineCount(), 0);
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("0.00"));
}

// Clears one obstacle at a time, so each save stops at the next check: lines, warehouse, handler,
// negative debt. This pins the order of the checks as well as their messages, and no answer to the
// save prompt is needed because none of these saves gets that far.
void TestPurchaseForms::saveChecksPutTheFocus()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_P_Purchase f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择配件信息！"));
    addLines(f, {{"P1", "2", "20"}});
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择出货仓库！"));
    QCOMPARE(QApplication::focusWidget(), f.AdvComboBox1);
    f.AdvComboBox1->setCurrentIndex(0);
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择经办人！"));
    QCOMPARE(QApplication::focusWidget(), f.AdvComboBox2);
    f.AdvComboBox2->setCurrentIndex(0);
    f.AdvComboBox3->setCurrentIndex(0);
    // The line comes to 40, so paying 41 would leave a debt of -1.
    f.AdvEdit9->setValue(Fixed4::fromInt(41));
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("欠款金额不能为负数，请调整后再保存！"));
    QCOMPARE(f.focusWidget(), f.AdvEdit9);
    // The seeded opening document has dj_zt 3 and is left out; any other row would mean that a
    // refused save had written something.
    QCOMPARE(count(QStringLiteral("select count(*) from PJ_RK where dj_zt<>3")), 0);
}

void TestPurchaseForms::priceAlarmNoWritesNothing()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    loginState().SysPurchasePriceTS = Fixed4::fromInt(5);
    TF_P_Purchase f;
    // 25.01 is 5.01 above the last purchase price of 20, just past the limit of 5 set above.
    addLines(f, {{"P1", "2", "25.01"}});
    chooseLists(f);
    const QString number = f.AdvEdit6->text();
    const QStringList before = testing::dumpTables(s.db());
    // Two answers are queued: the save prompt is told to post, not to keep a draft, and the alarm
    // that follows is answered No.
    answerPrompt(false);
    s.messages.answerNext(QMessageBox::No);
    f.save();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("系统提示"));
    QVERIFY(s.messages.last().startsWith(QStringLiteral("下列配件进货价出现异常，请确认是否继续过账？\n配件名称：刹车片")));
    // Only the remembered supplier and the prompt's choice changed; not the books.
    QCOMPARE(testing::dumpTables(s.db()), before);
    QCOMPARE(f.AdvEdit6->text(), number);
    QCOMPARE(f.lineCount(), 1);
}

void TestPurchaseForms::postingAndNextSheet()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    QString printed;
    // The hook receives each print job, so the test can check it as text. It writes to a local
    // variable by reference.
    purchasing::setPrintHook([&](QWidget*, const purchasing::PrintJob& job) {
        printed = (job.direct ? QStringLiteral("direct ") : QStringLiteral("preview ")) + job.number + u' '
                  + job.variable(QStringLiteral("实付金额")) + u' ' + QString::number(job.lines.size());
    });
    // A failed QCOMPARE returns from the test at once. The guard still removes the hook then, so
    // no later print can write to a variable that is gone.
    const auto unhook = qScopeGuard([] { purchasing::setPrintHook({}); });
    TF_P_Purchase f;
    addLines(f, {{"P1", "2", "20"}, {"P2", "1", "9"}});
    // A remark typed in the line panel stays with its line and reaches its movement.
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Rows count from 0, so this is P2, the line expected to carry the remark.
    f.DBGridEh1->setCurrentRow(1);
    f.modifyLine();
    QVERIFY(f.Panel3->isVisible());
    QCOMPARE(f.AdvEdit21->text(), QString());
    testing::typeInto(f.AdvEdit21, QStringLiteral("左前轮"));
    QTest::keyClick(f.AdvEdit21, Qt::Key_Return);
    QVERIFY(!f.Panel3->isVisible());
    QCOMPARE(workLines(f), QStringLiteral("P1=2.0@20.0/;P2=1.0@9.0/左前轮"));
    // Confirming reloads the lines, yet the same row must stay current, since the next modifyLine
    // works on it.
    QCOMPARE(f.DBGridEh1->currentRow(), 1);
    f.modifyLine();
    QCOMPARE(f.AdvEdit21->text(), QStringLiteral("左前轮"));
    f.hidePanel();
    chooseLists(f);
    // The lines come to 49, so paying 30 leaves a debt of 19, which shows up in the supplier's
    // balance at the end.
    f.AdvEdit9->setValue(Fixed4::fromInt(30));
    f.AdvEdit7->setText(QStringLiteral("FP-1"));
    // Typing over the name does not change the supplier. The posted document must carry the name
    // on record, as the query after the save checks.
    f.AdvEdit1->setText(QStringLiteral("随手改的名字"));
    const QString number = f.AdvEdit6->text();
    f.printSheet();
    QCOMPARE(printed, QStringLiteral("preview %1 30.00 2").arg(number));
    answerPrompt(false);
    f.save();
    QCOMPARE(count(QStringLiteral("select count(*) from StockChange where Zt=2")), 2);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select Provide_Name||'|'||SF_je||'|'||YF_je from PJ_RK where id=:v0"), {number})
                 .toString(),
             QStringLiteral("华通配件|30.0|49.0"));
    // Saving prints directly, without a preview, and the job still carries the number just posted,
    // not that of the next sheet.
    QCOMPARE(printed, QStringLiteral("direct %1 30.00 2").arg(number));
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select group_concat(P_ID||'/'||coalesce(bz,''),';') from "
                                               "(select * from StockChange where id=:v0 order by P_ID)"),
                        {number})
                 .toString(),
             QStringLiteral("P1/;P2/左前轮"));
    // The next sheet: the next number, nothing left, the default supplier.
    QCOMPARE(f.AdvEdit6->text(), number.left(13) + QStringLiteral("0002"));
    QCOMPARE(f.lineCount(), 0);
    QCOMPARE(f.AdvEdit7->text(), QString());
    // The new sheet reads the balance afresh: -12.5 plus the debt of 19 is 6.50.
    QCOMPARE(f.AdvEdit4->text(), QStringLiteral("6.50"));
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

// The entry is complete before the helper takes over, so the save is not stopped by the
// missing-line or list checks. P2, the part handed to the helper, is the second of the two lines.
void TestPurchaseForms::failureKeepsTheEntry()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_P_Purchase f;
    addLines(f, {{"P1", "2", "20"}, {"P2", "1", "9"}});
    chooseLists(f);
    testing::checkFailedPostingKeepsEntry(f, s, QStringLiteral("P2"));
}

void TestPurchaseForms::draftSave()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_P_Purchase f;
    addLines(f, {{"P1", "2", "20"}});
    chooseLists(f);
    const QString number = f.AdvEdit6->text();
    // Answering the prompt with true keeps the sheet as a draft: a row goes into TempSheet and no
    // stock movement is written.
    answerPrompt(true);
    f.save();
    QCOMPARE(count(QStringLiteral("select count(*) from TempSheet where Zt=2 and SaveZT=0")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from StockChange")), 0);
    // A draft reserves no number.
    QCOMPARE(f.AdvEdit6->text(), number);
    QCOMPARE(f.lineCount(), 0);
}

void TestPurchaseForms::dateChangeRenumbers()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_P_Purchase f;
    addLines(f, {{"P1", "2", "20"}});
    const QDate next = QDate::currentDate().addDays(1);
    // setDate runs the form's handler before it returns, so the new number can be checked on the
    // next line. The work line has to move to that number too, or the form would lose sight of it.
    f.DateTimePicker2->setDate(next);
    const QString moved = QStringLiteral("RK") + next.toString(QStringLiteral("yyyyMMdd")) + "01-0001";
    QCOMPARE(f.AdvEdit6->text(), moved);
    QCOMPARE(f.lineCount(), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from T_Table where id='%1'").arg(moved)), 1);

    // A failure is reported; the number, the date and the lines stay as they were.
    db::exec(s.db(), QStringLiteral("create temp trigger fail_move after update on main.T_Table begin select raise(abort,'锁定'); end"));
    // This asks for the day after next; when the move fails, the picker itself must go back to the
    // date that still matches the number.
    f.DateTimePicker2->setDate(next.addDays(1));
    QVERIFY(s.messages.last().contains(QStringLiteral("锁定")));
    QCOMPARE(f.DateTimePicker2->date(), next);
    QCOMPARE(f.AdvEdit6->text(), moved);
    QCOMPARE(f.lineCount(), 1);
}

void TestPurchaseForms::returnWarehouseAndShortfall()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    db::exec(s.db(), QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',3,10)"));
    // The stock of 3 gets a movement of 3 to match, so that the books agree when the invariants
    // are checked at the end.
    db::exec(s.db(), QStringLiteral("insert into StockChange(id,Zt,P_ID,Sl,KC_sl,W_Name) values('QC',1,'P1',3,3,'总库')"));
    TF_P_TH f;
    QCOMPARE(f.objectName(), QStringLiteral("F_P_TH"));
    QVERIFY(f.AdvEdit6->text().startsWith(QStringLiteral("CT")));
    // The warehouse has to be chosen before any line is added: as soon as the return has a line,
    // the list is locked.
    chooseLists(f);
    QVERIFY(f.AdvComboBox1->isEnabled());
    addLines(f, {{"P1", "5", "10"}});
    QVERIFY(!f.AdvComboBox1->isEnabled());

    // Goods may not go out short: refused with the list, nothing written.
    const QStringList before = testing::dumpTables(s.db());
    answerPrompt(false);
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("下列配件库存数量小于退货数量。\n配件编码：P1  库存数量：3  退货数量：5\n"));
    QCOMPARE(testing::dumpTables(s.db()), before);

    // Allowed and asked: Yes posts, -2 on hand.
    loginState().SysFkc = true;
    answerPrompt(false);
    s.messages.answerNext(QMessageBox::Yes);
    f.save();
    // 3 on hand less 5 returned is -2.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select Part_SL from Stock where P_ID='P1'")).toDouble(), -2.0);
    QCOMPARE(f.lineCount(), 0);
    QVERIFY(f.AdvComboBox1->isEnabled());
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestPurchaseForms::draftReopenedWithTheKeyboard()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    db::exec(s.db(), QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit) values('P3','火花塞','支')"));
    // A stopped supplier is added to show that the sheet chooser leaves it out of its list.
    db::exec(s.db(), QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Stop) values('G3','停用配件',1)"));
    TF_P_Purchase f;
    // G2 is not the default supplier. After the save the form falls back to G1, so finding G2
    // later proves that it came from the draft.
    f.SelectGhs(QStringLiteral("G2"));
    addLines(f, {{"P1", "3", "20"}, {"P2", "2", "9"}, {"P3", "4", "5"}});
    chooseLists(f);
    f.AdvEdit7->setText(QStringLiteral("FP-9"));
    f.AdvEdit12->setText(QStringLiteral("月底到货"));
    answerPrompt(true);
    f.save();
    // TempSheet holds one row per line, all under the same id, hence the distinct.
    const QString draft = db::scalar(s.db(), QStringLiteral("select distinct id from TempSheet where Zt=2")).toString();
    QCOMPARE(f.lineCount(), 0);
    QCOMPARE(f.SupplierId, QStringLiteral("G1"));

    // F4: the draft, the first line cut to 1.5, the third left out.
    testing::OpenerSeen seen;
    // The steps are set up before F4, because the chooser and the opener run inside that key
    // press.
    testing::chooseSheet(seen, docservices::SheetTab::Drafts, 0, [](docservices::TF_OpenTempSP& sp) {
        QCOMPARE(sp.rowCount(), 3);
        QCOMPARE(sp.DBGridEh7->item(2, docservices::TF_OpenTempSP::ColPart)->text(), QStringLiteral("P3"));
        testing::typeOpenQty(sp, 0, QStringLiteral("1.5"));
        // Two steps down lead from row 0 to row 2, where Space clears the tick of P3.
        QTest::keyClick(sp.DBGridEh7, Qt::Key_Down);
        QTest::keyClick(sp.DBGridEh7, Qt::Key_Down);
        QTest::keyClick(sp.DBGridEh7, Qt::Key_Space);
        QCOMPARE(sp.DBGridEh7->item(2, docservices::TF_OpenTempSP::ColSelect)->checkState(), Qt::Unchecked);
    });
    QTest::keyClick(&f, Qt::Key_F4);
    QVERIFY(seen.chooserOpened);
    QCOMPARE(seen.kind, 2);
    QCOMPARE(seen.tabs, QList<docservices::SheetTab>{docservices::SheetTab::Drafts});
    QCOMPARE(seen.counterpartCaption, QStringLiteral("供货商："));
    QCOMPARE(seen.counterparts, (QStringList{QStringLiteral("华通配件"), QStringLiteral("远达汽配")}));
    QCOMPARE(seen.handlers, QStringList{QStringLiteral("张伟")});

    QCOMPARE(f.lineCount(), 2);
    QCOMPARE(workLines(f), QStringLiteral("P1=1.5@20.0/;P2=2.0@9.0/"));
    // 1.5 × 20 + 2 × 9 = 48.00: the cut quantity counts, and the unticked line does not.
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("48.00"));
    // The form remembers which draft it came from; a sheet taken over from a posted receipt leaves
    // this empty.
    QCOMPARE(f.DraftId, draft);
    QCOMPARE(f.SupplierId, QStringLiteral("G2"));
    QCOMPARE(f.AdvEdit1->text(), QStringLiteral("远达汽配"));
    QCOMPARE(f.AdvEdit7->text(), QStringLiteral("FP-9"));
    QCOMPARE(f.AdvEdit12->text(), QStringLiteral("月底到货"));
    QCOMPARE(f.focusWidget(), f.AdvEdit9);
}

void TestPurchaseForms::returnTakesOverAPostedReceipt()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    QString receipt;
    {
        // The receipt form lives in its own block, so it is gone before the return form opens;
        // only the number is kept.
        TF_P_Purchase r;
        r.SelectGhs(QStringLiteral("G2"));
        addLines(r, {{"P1", "2", "20"}, {"P2", "1", "9"}});
        chooseLists(r);
        receipt = r.AdvEdit6->text();
        answerPrompt(false);
        r.save();
    }
    QCOMPARE(count(QStringLiteral("select count(*) from PJ_RK where Dj_zt=1")), 1);

    TF_P_TH f;
    chooseLists(f);
    testing::OpenerSeen seen;
    testing::chooseSheet(seen, docservices::SheetTab::Receipts, 0);
    QTest::keyClick(&f, Qt::Key_F4);
    QVERIFY(seen.chooserOpened);
    // The sheet kind is the same number the stock movements carry in Zt: 2 for receipts, 3 for
    // returns.
    QCOMPARE(seen.kind, 3);
    QCOMPARE(seen.tabs, (QList<docservices::SheetTab>{docservices::SheetTab::Drafts, docservices::SheetTab::Receipts}));
    // Every line of the receipt, marked with its number; its supplier; today's new number.
    QCOMPARE(f.lineCount(), 2);
    // Each remark is the receipt number with a semicolon of its own. Between the lines the
    // separator adds another, which makes two; after the last line there is one. A single arg()
    // fills both places.
    QCOMPARE(workLines(f), QStringLiteral("P1=2.0@20.0/%1;;P2=1.0@9.0/%1;").arg(receipt));
    QCOMPARE(f.SupplierId, QStringLiteral("G2"));
    QCOMPARE(f.AdvEdit12->text(), QStringLiteral("采购单：") + receipt);
    QCOMPARE(f.DateTimePicker2->date(), QDate::currentDate());
    // Returns count separately from receipts: the receipt already took 0001 under RK, and the
    // return still starts at 0001 under CT.
    QCOMPARE(f.AdvEdit6->text(), QStringLiteral("CT") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + "01-0001");
    QVERIFY(f.DraftId.isEmpty());

    // Posted, the goods go back.
    answerPrompt(false);
    f.save();
    QCOMPARE(count(QStringLiteral("select count(*) from StockChange where Zt=3")), 2);
    // 2 and 1 came in and the same went out, so the stock is back to zero. It is exactly enough,
    // and no shortfall is raised although SysFkc is off.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select sum(Part_SL) from Stock")).toDouble(), 0.0);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestPurchaseForms::panelButtonsAndRights()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    // The registry is one instance for the whole program, so the flag keeps a repeated run of this
    // test from registering the same functions twice.
    static bool registered = false;
    if (!registered)
        purchasing::registerPurchasing(functions::Registry::instance());
    registered = true;
    TF_Purchase panel;
    QCOMPARE(panel.objectName(), QStringLiteral("F_Purchase1"));
    testing::PanelCheck c;
    // The names are listed by hand because the numbering has gaps: there is no 5 or 9 among them.
    c.buttons = {"AdvShapeButton1", "AdvShapeButton2", "AdvShapeButton3", "AdvShapeButton4", "AdvShapeButton6", "AdvShapeButton7",
                 "AdvShapeButton8", "AdvShapeButton10"};
    for (int i = 1; i <= 8; ++i)
        c.labels << QStringLiteral("Label%1").arg(i);
    c.firstHint = QStringLiteral("采购入库");
    c.firstCaption = QStringLiteral("采购进货");
    c.rightsSlot = rights::U_Purchase;
    // The shared panel check knows nothing of purchasing; these two casts tell it which window is
    // the receipt and which is the return.
    c.isFirst = [](QWidget* w) { return qobject_cast<TF_P_Purchase*>(w) != nullptr; };
    c.isSecond = [](QWidget* w) { return qobject_cast<TF_P_TH*>(w) != nullptr; };
    testing::checkPanel(panel, s.db(), c);
}

// QTEST_MAIN supplies main() with a QApplication, which the widgets need. The moc include below it
// is required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestPurchaseForms)
#include "tst_purchase_forms.moc"
