// The sale and sales-return forms and the sales panel on a real account set: a sale entered by
// keyboard and posted, the money box with a prepayment, the save refusals, a question answered
// No, a failed posting, the date change, a return taken over from a posted sale through the
// sheet opener, and the panel's buttons and rights.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "customers/CustomerForms.h"
#include "customers/PointsForms.h"
#include "docservices/history/HistoryWindow.h"
#include "docservices/GoodsPickers.h"
#include "docservices/SavePrompt.h"
#include "masterdata/PartForms.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/widgets/FixedEdit.h"
#include "sales/SaleForms.h"
#include "sales/SalePanel.h"
#include "sales/SaleRegistration.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/EntryFormTests.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using money::Fixed4;

namespace {

void session()
{
    testing::asAdmin();
    loginState().UserId = QStringLiteral("01");
    loginState().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("分库")};
    loginState().SysFkc = false;
    loginState().SysCKTS = false;
    loginState().SysJfje = 10;
    loginState().SysJfjf = 1;
}

// K1 the default cash customer; K2 holds a prepayment of 50 (its opening document) and has a
// salesman; P1 5 at cost 10 and P3 2.5 at cost 4 in the main warehouse.
void seed(const QSqlDatabase& db, bool withDefault = true)
{
    testing::warehousesOnRecord(db, {QStringLiteral("总库"), QStringLiteral("分库")});
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_Address,C_Money,C_Jf,PJ_zk,mr,"
                                "C_Personnel_Name) values('K1','散客','','','',0,0,1,:v0,''),"
                                "('K2','李记汽修','李明','0571-1234','杭州',-50,0,0.9,0,'张伟')"),
             {withDefault ? 1 : 0});
    db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,YS_je,SS_je,SS,sm) "
                                "values('QC-K2',0,'2026-12-01 08:00:00','K2','李记汽修',0,50,50,'期初预付')"));
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice) values('P1','刹车片','套',30),"
                                "('P3','火花塞','个',8),('P2','机油滤清器','个',20)"));
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',5,10),('总库','P3',2.5,4)"));
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) values"
                                "('QC1',1,'期初建账','P1',10,5,10,5,'总库','2026-12-01 08:00:00'),"
                                "('QC1',1,'期初建账','P3',4,2.5,4,2.5,'总库','2026-12-01 08:00:00')"));
    db::exec(db, QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张伟',0),"
                                "('E2','王芳',0)"));
    db::exec(db, QStringLiteral("insert or ignore into Settlement(Settlement) values('现金')"));
}

sales::EntryLine line(const char* part, const char* name, const char* qty, const char* price, const char* rate = "1")
{
    sales::EntryLine l;
    l.line.partId = QString::fromLatin1(part);
    l.line.partName = QString::fromUtf8(name);
    l.line.qty = Fixed4::fromString(QString::fromLatin1(qty));
    l.line.price = Fixed4::fromString(QString::fromLatin1(price));
    l.line.rate = Fixed4::fromString(QString::fromLatin1(rate));
    return l;
}

void chooseLists(sales::SaleEntry& f)
{
    f.AdvComboBox1->setCurrentIndex(0);
    f.AdvComboBox2->setCurrentIndex(0);
    f.AdvComboBox3->setCurrentIndex(0);
}

using testing::answerPrompt;

QString text(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toString(); }
int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }

} // namespace

class TestSaleForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saleEnteredByKeyboardAndPosted();
    void moneyBoxWithPrepayment();
    void registersFollowTheSale();
    void registersFollowAReversal();
    void refusalsPutTheFocus();
    void questionAnsweredNoWritesNothing();
    void shortLinesAskedInTurn();
    void failedPostingKeepsTheEntry();
    void draftAndDateChange();
    void returnFromPostedSale();
    void panelButtonsAndRights();
};

void TestSaleForms::saleEnteredByKeyboardAndPosted()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    QString printed;
    docentry::setPrintHook([&](QWidget*, const docentry::PrintJob& job) {
        printed = job.kind + u' ' + (job.direct ? QStringLiteral("direct ") : QStringLiteral("preview ")) + job.number + u' '
                  + job.variable(QStringLiteral("实收金额")) + u' ' + job.variable(QStringLiteral("客户欠款")) + u' '
                  + QString::number(job.lines.size());
    });
    const auto unhook = qScopeGuard([] { docentry::setPrintHook({}); });
    TF_S_XS f;
    QCOMPARE(f.objectName(), QStringLiteral("F_S_XS"));
    QCOMPARE(f.CustomerId, QStringLiteral("K1"));
    QVERIFY(!f.CheckBox1->isEnabled());
    QVERIFY(!f.SpeedButton6->isVisible());
    const QString number = f.AdvEdit6->text();
    QCOMPARE(number, QStringLiteral("CK") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + "01-0001");
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // Tab goes down the form as laid out: the repayment date after the lists, then the lines;
    // Shift+Tab from the lines goes back to the repayment date's box (its date while ticked).
    const QStringList order{"AdvEdit1", "DateTimePicker2", "AdvComboBox1", "AdvComboBox2", "AdvComboBox3", "CheckBox3",
                            "DBGridEh1", "AdvEdit9", "AdvEdit10", "AdvEdit7", "AdvEdit12", "Button1", "Button2", "Button3"};
    QCOMPARE(testing::tabWalk(f.AdvEdit1), order);
    const auto backFromLines = [&] {
        f.DBGridEh1->view()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.DBGridEh1->view(), Qt::Key_Backtab, Qt::ShiftModifier);
        return QApplication::focusWidget();
    };
    QCOMPARE(backFromLines(), f.CheckBox3);
    f.CheckBox3->setChecked(true);
    QCOMPARE(backFromLines(), f.DateTimePicker1);
    f.CheckBox3->setChecked(false);

    // F8 without a warehouse is refused; with one the picker's lines come over at its prices.
    QTest::keyClick(&f, Qt::Key_F8);
    QCOMPARE(s.messages.last(), QStringLiteral("请先选择仓库！"));
    QCOMPARE(QApplication::focusWidget(), f.AdvComboBox1);
    chooseLists(f);
    testing::onNextModal([](QWidget* w) {
        auto* picker = qobject_cast<TF_SelectSPck*>(w);
        QVERIFY(picker);
        QCOMPARE(picker->WareName, QStringLiteral("总库"));
        PickedLine p;
        p.p_id = QStringLiteral("P1");
        p.p_name = QStringLiteral("刹车片");
        p.dj = Fixed4::fromInt(30);
        p.sl = Fixed4::fromInt(1);
        p.dzl = Fixed4::fromInt(1);
        p.P_Unit = QStringLiteral("套");
        picker->ClientDataSet1 << p;
        picker->save();
    });
    QTest::keyClick(&f, Qt::Key_F8);
    QCOMPARE(f.lineCount(), 1);
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QVERIFY(!f.AdvComboBox1->isEnabled());
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("30.00"));

    // F9: the panel; price, Enter, quantity 2.5 at rate 0.9 gives 22.50 at price 10.
    QTest::keyClick(&f, Qt::Key_F9);
    QVERIFY(f.Panel3->isVisible());
    QCOMPARE(QApplication::focusWidget(), f.AdvEdit13);
    f.AdvEdit13->selectAll();
    QTest::keyClicks(f.AdvEdit13, "10");
    QTest::keyClick(f.AdvEdit13, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.AdvEdit14);
    f.AdvEdit20->selectAll();
    QTest::keyClicks(f.AdvEdit20, "0.9");
    f.AdvEdit14->selectAll();
    QTest::keyClicks(f.AdvEdit14, "2.5");
    QCOMPARE(f.AdvEdit15->text(), QStringLiteral("22.50"));
    QTest::keyClick(f.AdvEdit14, Qt::Key_Return);
    QVERIFY(!f.Panel3->isVisible());
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("sl")), QStringLiteral("2.500"));
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("22.50"));
    QCOMPARE(f.AdvEdit9->text(), QStringLiteral("22.50"));
    // F9 again: Tab down the panel to the line's remark, typed, Enter.
    QTest::keyClick(&f, Qt::Key_F9);
    for (QWidget* next : std::initializer_list<QWidget*>{f.AdvEdit14, f.AdvEdit20, f.AdvEdit21}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    testing::typeInto(f.AdvEdit21, QStringLiteral("客户自带旧件"));
    QTest::keyClick(f.AdvEdit21, Qt::Key_Return);
    QVERIFY(!f.Panel3->isVisible());
    QCOMPARE(f.DBGridEh1->value(0, QStringLiteral("bz")).toString(), QStringLiteral("客户自带旧件"));
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("22.50"));

    // Enter from box to box; the received amount typed leaves a debt.
    const auto enterFrom = [](QWidget* w) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        return QApplication::focusWidget();
    };
    QCOMPARE(enterFrom(f.AdvComboBox1), f.AdvEdit7);
    QCOMPARE(enterFrom(f.AdvEdit7), f.AdvEdit9);
    f.AdvEdit9->selectAll();
    QTest::keyClicks(f.AdvEdit9, "20");
    QCOMPARE(f.AdvEdit11->text(), QStringLiteral("2.50"));
    QTest::keyClick(f.AdvEdit9, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.AdvEdit10);
    QCOMPARE(enterFrom(f.AdvEdit10), f.AdvComboBox2);
    QCOMPARE(enterFrom(f.AdvComboBox2), f.AdvComboBox3);
    QCOMPARE(enterFrom(f.AdvComboBox3), f.AdvEdit12);
    QCOMPARE(enterFrom(f.AdvEdit12), f.Button1);
    f.printSheet();
    QCOMPARE(printed, QStringLiteral("xsd preview %1 20.00 客户欠款：2.50 1").arg(number));

    // F5: the prompt, posting; the books (under the customer's stored name, not a name typed
    // over it), the print after posting, the next sheet.
    f.AdvEdit1->setText(QStringLiteral("随手改的名字"));
    answerPrompt(false);
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(text(s.db(), QStringLiteral("select YS_je||'|'||SS_je||'|'||C_Name||'|'||W_Name from PJ_CK where id='%1'").arg(number)),
             QStringLiteral("22.5|20.0|散客|总库"));
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select Part_SL from Stock where P_ID='P1'")).toDouble(), 2.5);
    QCOMPARE(text(s.db(), QStringLiteral("select bz||'|'||DW_Name from StockChange where id='%1'").arg(number)),
             QStringLiteral("客户自带旧件|散客"));
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K1'")).toDouble(), 2.5);
    QCOMPARE(printed, QStringLiteral("xsd direct %1 20.00 客户欠款：2.50 1").arg(number));
    QCOMPARE(f.AdvEdit6->text(), number.left(13) + QStringLiteral("0002"));
    QCOMPARE(f.lineCount(), 0);
    QVERIFY(f.AdvComboBox1->isEnabled());
    QCOMPARE(f.AdvEdit4->text(), QStringLiteral("2.50"));
    QCOMPARE(IniFile(apphome::sysSetupIni()).readString(QStringLiteral("F_S_XS"), QStringLiteral("KH")), QStringLiteral("K1"));
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestSaleForms::moneyBoxWithPrepayment()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_S_XS f;
    chooseLists(f);
    f.SelectKH(QStringLiteral("K2"));
    QCOMPARE(f.AdvEdit4Label->text(), QStringLiteral("客户预付："));
    QCOMPARE(f.AdvEdit4->text(), QStringLiteral("50.00"));
    QCOMPARE(f.AdvComboBox2->currentText(), QStringLiteral("张伟")); // the customer's salesman
    QCOMPARE(f.CustomerRate, Fixed4::fromString(QStringLiteral("0.9")));
    QVERIFY(f.CheckBox1->isEnabled());
    f.appendLines({line("P1", "刹车片", "2", "50")});
    QCOMPARE(f.AdvEdit9->text(), QStringLiteral("100.00"));

    // Ticked: the prepayment covers 50, the rest is debt; typing 50 received clears it.
    f.CheckBox1->click();
    QCOMPARE(f.AdvEdit5->text(), QStringLiteral("50.00"));
    QCOMPARE(f.AdvEdit9->text(), QStringLiteral("0.00"));
    QCOMPARE(f.AdvEdit11->text(), QStringLiteral("50.00"));
    f.AdvEdit9->setValue(Fixed4::fromInt(50));
    QCOMPARE(f.AdvEdit11->text(), QStringLiteral("0.00"));
    // Unticked with 80 received: 20 debt is refused for a customer with a prepayment.
    f.CheckBox1->click();
    QCOMPARE(f.AdvEdit9->text(), QStringLiteral("100.00"));
    f.AdvEdit9->setValue(Fixed4::fromInt(80));
    QCOMPARE(f.AdvEdit11->text(), QStringLiteral("20.00"));
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("该客户有预付款，不能有欠款！"));

    // Ticked again (received 80 > what the prepayment could leave): cash 0, the whole prepayment
    // deducted; 50 received, posted, the deduction reaches the prompt and the books.
    f.CheckBox1->click();
    QCOMPARE(f.AdvEdit5->text(), QStringLiteral("50.00"));
    QCOMPARE(f.AdvEdit9->text(), QStringLiteral("0.00"));
    QCOMPARE(f.AdvEdit11->text(), QStringLiteral("50.00"));
    f.AdvEdit9->setValue(Fixed4::fromInt(50));
    QCOMPARE(f.AdvEdit5->text(), QStringLiteral("50.00"));
    QCOMPARE(f.AdvEdit11->text(), QStringLiteral("0.00"));
    QString deduction;
    answerPrompt(false, &deduction);
    f.save();
    QCOMPARE(deduction, QStringLiteral("50.00"));
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select YFK_JE from PJ_CK where C_id='K2' and Dj_zt=1")).toDouble(), 50.0);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K2'")).toDouble(), 0.0);
    // The next sheet loads the default customer: the deduction is off again.
    QCOMPARE(f.CustomerId, QStringLiteral("K1"));
    QVERIFY(!f.CheckBox1->isEnabled());
    QVERIFY(!f.CheckBox1->isChecked());
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());

    // Loading another customer while ticked unticks: no deduction, received = receivable − discount.
    db::exec(s.db(), QStringLiteral("update CustomerBasic set C_Money=-30 where C_ID='K2'"));
    f.SelectKH(QStringLiteral("K2"));
    f.appendLines({line("P1", "刹车片", "1", "40")});
    f.AdvEdit10->setValue(Fixed4::fromInt(5));
    f.CheckBox1->click();
    QVERIFY(f.box().ticked());
    f.SelectKH(QStringLiteral("K1"));
    QVERIFY(!f.box().ticked());
    QCOMPARE(f.AdvEdit5->text(), QStringLiteral("0.00"));
    QCOMPARE(f.AdvEdit9->text(), QStringLiteral("35.00"));
}

// The customer list behind another tab shows a sale's balance and points once it is shown again,
// and at once when it is shown while the sale is posted; its current customer stays. The parts
// catalogue's stock shown follows the same way.
void TestSaleForms::registersFollowTheSale()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_Set_Customer list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.DBGridEh1->setCurrentRow(list.rowOf(QStringLiteral("K2")));
    const auto listed = [&] {
        const int row = list.rowOf(QStringLiteral("K1"));
        return list.DBGridEh1->value(row, QStringLiteral("C_Money")).toString() + u'|'
               + list.DBGridEh1->value(row, QStringLiteral("c_jf")).toString();
    };
    const auto stored = [&] {
        return text(s.db(), QStringLiteral("select C_Money||'|'||c_jf from CustomerBasic where C_ID='K1'"));
    };
    QCOMPARE(listed(), QStringLiteral("0|0"));

    TF_S_XS f;
    const auto sell = [&](const char* received) {
        chooseLists(f);
        f.SelectKH(QStringLiteral("K1"));
        f.appendLines({line("P1", "刹车片", "2", "50")});
        f.AdvEdit9->setValue(Fixed4::fromString(QString::fromLatin1(received)));
        answerPrompt(false);
        f.save();
    };
    TF_Part parts;
    parts.toggleStock();
    parts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parts));
    parts.DBGridEh1->setCurrentRow(parts.rowOf(QStringLiteral("P1")));
    QCOMPARE(parts.DBGridEh2->value(0, QStringLiteral("Part_SL")).toDouble(), 5.0);
    list.hide(); // another tab in front
    parts.hide();
    sell("60");
    QCOMPARE(stored(), QStringLiteral("40.0|10.0")); // 100 sold, 60 received; a point for each 10 sold
    list.show();
    QCOMPARE(listed(), QStringLiteral("-40|10")); // a debt is no prepayment
    QCOMPARE(list.DBGridEh1->currentValue(QStringLiteral("C_ID")).toString(), QStringLiteral("K2"));
    sell("100");
    QCOMPARE(listed(), QStringLiteral("-40|20"));
    parts.show();
    QCOMPARE(parts.DBGridEh2->value(0, QStringLiteral("Part_SL")).toDouble(), 1.0);
}

// A sale reversed in the business history: the customer list behind another tab reads the
// balance and points of before the sale once it is shown again; the points window, shown at
// the time, at once.
void TestSaleForms::registersFollowAReversal()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_Set_Customer list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    TF_jfgl points;
    points.show();
    QVERIFY(QTest::qWaitForWindowExposed(&points));
    const auto listed = [&] {
        const int row = list.rowOf(QStringLiteral("K1"));
        return list.DBGridEh1->value(row, QStringLiteral("C_Money")).toString() + u'|'
               + list.DBGridEh1->value(row, QStringLiteral("c_jf")).toString();
    };
    const auto pointsShown = [&] {
        for (int r = 0; r < points.DBGridEh1->rowCount(); ++r)
            if (points.DBGridEh1->value(r, QStringLiteral("C_ID")).toString() == QStringLiteral("K1"))
                return points.DBGridEh1->value(r, QStringLiteral("c_jf")).toString();
        return QStringLiteral("not listed");
    };
    const auto stored = [&] {
        return text(s.db(), QStringLiteral("select C_Money||'|'||c_jf from CustomerBasic where C_ID='K1'"));
    };
    QCOMPARE(listed(), QStringLiteral("0|0"));

    TF_S_XS f;
    chooseLists(f);
    f.appendLines({line("P1", "刹车片", "2", "50")});
    f.AdvEdit9->setValue(Fixed4::fromInt(60));
    const QString number = f.AdvEdit6->text();
    answerPrompt(false);
    f.save();
    QCOMPARE(stored(), QStringLiteral("40.0|10.0"));
    QCOMPARE(listed(), QStringLiteral("-40|10"));
    QCOMPARE(pointsShown(), QStringLiteral("10"));

    list.hide(); // another tab in front
    TFzhcx history;
    history.dates->setRange(QDate::currentDate(), QDate::currentDate());
    history.runQuery();
    int row = -1;
    for (int r = 0; r < history.DBGridEh1->rowCount(); ++r)
        if (history.DBGridEh1->value(r, QStringLiteral("id")).toString() == number)
            row = r;
    QVERIFY(row >= 0);
    history.DBGridEh1->setCurrentRow(row);
    testing::onNextModal([](QWidget* modal) {
        if (auto* d = qobject_cast<TFzhcx_hcdj*>(modal))
            d->Button1->click();
    });
    history.reverseSelected();
    QCOMPARE(stored(), QStringLiteral("0.0|0.0"));
    QCOMPARE(pointsShown(), QStringLiteral("0"));
    list.show();
    QCOMPARE(listed(), QStringLiteral("0|0"));
}

void TestSaleForms::refusalsPutTheFocus()
{
    testing::OpenSet s;
    session();
    seed(s.db(), false);
    TF_S_XS f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QVERIFY(f.CustomerId.isEmpty());
    const QStringList before = testing::dumpTables(s.db());
    struct Case {
        std::function<void()> change;
        const char* refusal;
        QWidget* focus;
    };
    const std::vector<Case> cases{
        {[] {}, "请选择配件信息！", f.DBGridEh1->view()},
        {[&] { f.appendLines({line("P1", "刹车片", "1", "30")}); }, "请选择客户！", f.AdvEdit1},
        // The list is disabled while there are lines: the focus stays.
        {[&] { f.SelectKH(QStringLiteral("K1")); }, "请选择出货仓库！", nullptr},
        {[&] { f.AdvComboBox1->setEnabled(true); }, "请选择出货仓库！", f.AdvComboBox1},
        {[&] { f.AdvComboBox1->setCurrentIndex(0); }, "请选择经办人！", f.AdvComboBox2},
        {[&] { f.AdvComboBox2->setCurrentIndex(0); }, "请选择付款方式！", f.AdvComboBox3},
        {[&] {
             f.AdvComboBox3->setCurrentIndex(0);
             f.AdvEdit9->setValue(Fixed4::fromInt(31));
         },
         "欠款金额不能为负数，请调整后再保存！", f.AdvEdit9},
    };
    for (const Case& c : cases) {
        c.change();
        f.save();
        QCOMPARE(s.messages.last(), QString::fromUtf8(c.refusal));
        QCOMPARE(s.messages.shown().last().caption, QStringLiteral("系统信息"));
        if (c.focus)
            QCOMPARE(QApplication::focusWidget(), c.focus);
    }
    QCOMPARE(testing::dumpTables(s.db()), before);

    // Without right 9 only a draft may be saved.
    f.AdvEdit9->setValue(Fixed4::fromInt(30));
    loginState().UserName = QStringLiteral("clerk");
    loginState().UserRights[rights::U_Sale - 1][8] = u'0';
    bool onlyDraft = false;
    testing::onNextModal([&](QWidget* w) {
        auto* hint = qobject_cast<TF_Hint*>(w);
        onlyDraft = hint && hint->RadioButton1->isChecked() && !hint->RadioButton2->isEnabled();
        static_cast<QDialog*>(w)->reject();
    });
    f.save();
    QVERIFY(onlyDraft);
    QCOMPARE(testing::dumpTables(s.db()), before);
    QCOMPARE(f.lineCount(), 1);
}

void TestSaleForms::questionAnsweredNoWritesNothing()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    loginState().SysFkc = true;
    loginState().SysCKTS = true;
    TF_S_XS f;
    chooseLists(f);
    f.appendLines({line("P2", "机油滤清器", "1", "20")});
    const QString number = f.AdvEdit6->text();
    const QStringList before = testing::dumpTables(s.db());
    answerPrompt(false);
    s.messages.answerNext(QMessageBox::No);
    f.save();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("系统提示"));
    // Only the remembered customer and the prompt's choice changed; not the books.
    QCOMPARE(testing::dumpTables(s.db()), before);
    QCOMPARE(f.AdvEdit6->text(), number);
    QCOMPARE(f.lineCount(), 1);
    // Goods may not go out short: refused, nothing written.
    loginState().SysFkc = false;
    answerPrompt(false);
    f.save();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("系统信息"));
    QCOMPARE(testing::dumpTables(s.db()), before);
}

// CK_TS on: every line that finds nothing on hand is asked about in turn, in line order, so a
// part on two lines is asked about twice; a No to the last writes nothing and keeps the entry;
// Yes to all posts.
void TestSaleForms::shortLinesAskedInTurn()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    loginState().SysFkc = true;
    loginState().SysCKTS = true;
    TF_S_XS f;
    chooseLists(f);
    // P2 has no stock row (its second line finds -1); P3's 2.5 are gone after its first line; P1
    // has 5.
    f.appendLines({line("P2", "机油滤清器", "1", "20"), line("P3", "火花塞", "2.5", "8"), line("P1", "刹车片", "1", "30"),
                   line("P3", "火花塞", "1", "8"), line("P2", "机油滤清器", "1", "20")});
    const QString number = f.AdvEdit6->text();
    const QStringList before = testing::dumpTables(s.db());
    const QString ask = QStringLiteral("下列配件库存数量小于销售数量，请确认是否继续过账？\r");
    const QStringList asked{ask + QStringLiteral("配件编号：[P2]\r配件名称：[机油滤清器]"),
                            ask + QStringLiteral("配件编号：[P3]\r配件名称：[火花塞]"),
                            ask + QStringLiteral("配件编号：[P2]\r配件名称：[机油滤清器]")};
    const auto questions = [&] {
        QStringList texts;
        for (const msg::Request& r : s.messages.shown())
            if (r.caption == QStringLiteral("系统提示"))
                texts << r.text;
        s.messages.clear();
        return texts;
    };

    answerPrompt(false);
    s.messages.answerNext(QMessageBox::Yes);
    s.messages.answerNext(QMessageBox::Yes);
    s.messages.answerNext(QMessageBox::No);
    f.save();
    QCOMPARE(questions(), asked);
    QCOMPARE(testing::dumpTables(s.db()), before);
    QCOMPARE(f.AdvEdit6->text(), number);
    QCOMPARE(f.lineCount(), 5);

    answerPrompt(false);
    for (int i = 0; i < 3; ++i)
        s.messages.answerNext(QMessageBox::Yes);
    f.save();
    QCOMPARE(questions(), asked);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockChange where id='%1'").arg(number)), 5);
    QCOMPARE(f.lineCount(), 0);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestSaleForms::failedPostingKeepsTheEntry()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_S_XS f;
    chooseLists(f);
    f.appendLines({line("P1", "刹车片", "1", "30"), line("P3", "火花塞", "1", "8")});
    f.AdvEdit12->setText(QStringLiteral("急件"));
    const QString number = f.AdvEdit6->text();
    testing::checkFailedPostingKeepsEntry(f, s, QStringLiteral("P3"));
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("38.00"));
    // The cause gone, the same entry posts.
    answerPrompt(false);
    f.save();
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockChange where id='%1'").arg(number)), 2);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestSaleForms::draftAndDateChange()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_S_XS f;
    chooseLists(f);
    f.appendLines({line("P1", "刹车片", "1.5", "30", "0.9")});
    const QDate next = QDate::currentDate().addDays(1);
    f.DateTimePicker2->setDate(next);
    QCOMPARE(f.AdvEdit6->text(), QStringLiteral("CK") + next.toString(QStringLiteral("yyyyMMdd")) + "01-0001");
    QCOMPARE(f.lineCount(), 1);
    answerPrompt(true);
    f.save();
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from TempSheet where Zt=4 and SaveZT=0 and sl=1.5 and dzl=0.9")), 1);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockChange where Zt=4")), 0);
    QCOMPARE(f.lineCount(), 0);
    QCOMPARE(f.DateTimePicker2->date(), QDate::currentDate());

    // The draft reopened through the opener comes back with its lines, customer and link.
    const QString draft = text(s.db(), QStringLiteral("select id from TempSheet limit 1"));
    testing::OpenerSeen seen;
    testing::chooseSheet(seen, docservices::SheetTab::Drafts, 0);
    QTest::keyClick(&f, Qt::Key_F4);
    QVERIFY(seen.chooserOpened);
    QCOMPARE(seen.kind, 4);
    QCOMPARE(seen.tabs, QList<docservices::SheetTab>{docservices::SheetTab::Drafts});
    QCOMPARE(seen.counterpartCaption, QStringLiteral("客户名称："));
    QVERIFY(seen.counterparts.contains(QStringLiteral("李记汽修")));
    QCOMPARE(seen.handlers, testing::detail::items(f.AdvComboBox2));
    QCOMPARE(f.DraftId, draft);
    QCOMPARE(f.lineCount(), 1);
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("40.50"));
    QCOMPARE(f.DBGridEh1->value(0, QStringLiteral("p_name")).toString(), QStringLiteral("刹车片"));
}

void TestSaleForms::returnFromPostedSale()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    {
        TF_S_XS sale;
        chooseLists(sale);
        sale.SelectKH(QStringLiteral("K2"));
        sale.appendLines({line("P1", "刹车片", "3", "15", "1")});
        sale.CheckBox1->click();
        sale.AdvEdit9->setValue(Fixed4::fromInt(0));
        answerPrompt(false);
        sale.save();
    }
    const QString sold = text(s.db(), QStringLiteral("select id from PJ_CK where Dj_zt=1"));
    QVERIFY(!sold.isEmpty());

    TF_S_XSTH f;
    QCOMPARE(f.objectName(), QStringLiteral("F_S_XSTH"));
    QVERIFY(f.AdvEdit6->text().startsWith(QStringLiteral("XT")));
    QVERIFY(f.CheckBox1 == nullptr);
    QVERIFY(!f.SpeedButton6->isHidden());
    QCOMPARE(f.Button3->toolTip(), QStringLiteral("打开临时保存的单据、销售单"));
    chooseLists(f);
    // The sale taken over: 2.5 of its 3, a new number, its customer and the remark.
    testing::OpenerSeen seen;
    testing::chooseSheet(seen, docservices::SheetTab::Sales, 0,
                         [](docservices::TF_OpenTempSP& sp) { testing::typeOpenQty(sp, 0, QStringLiteral("2.5")); });
    f.openSheet();
    QVERIFY(seen.chooserOpened);
    QCOMPARE(seen.kind, 5);
    QCOMPARE(seen.tabs, (QList<docservices::SheetTab>{docservices::SheetTab::Drafts, docservices::SheetTab::Sales}));
    QCOMPARE(f.CustomerId, QStringLiteral("K2"));
    QCOMPARE(f.AdvEdit12->text(), QStringLiteral("销售单：") + sold);
    QCOMPARE(f.lineCount(), 1);
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("37.50"));
    QCOMPARE(f.AdvEdit9->text(), QStringLiteral("37.50"));
    f.AdvEdit9->setValue(Fixed4::fromInt(10));
    QCOMPARE(f.AdvEdit11->text(), QStringLiteral("27.50"));
    const QString number = f.AdvEdit6->text();
    answerPrompt(false);
    f.save();
    QCOMPARE(text(s.db(), QStringLiteral("select YS_je||'|'||SS_je||'|'||Dj_zt from PJ_CK where id='%1'").arg(number)),
             QStringLiteral("-37.5|-10.0|2"));
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select Part_SL from Stock where P_ID='P1'")).toDouble(), 4.5);
    QCOMPARE(f.lineCount(), 0);
    QVERIFY(f.AdvEdit12->text().isEmpty());
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestSaleForms::panelButtonsAndRights()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    static bool registered = false;
    if (!registered)
        sales::registerSales(functions::Registry::instance());
    registered = true;
    TF_Sale panel;
    QCOMPARE(panel.objectName(), QStringLiteral("F_Sale1"));
    testing::PanelCheck c;
    c.buttons = {"AdvShapeButton1", "AdvShapeButton2", "AdvShapeButton3", "AdvShapeButton4", "AdvShapeButton12", "AdvShapeButton7",
                 "AdvShapeButton8", "AdvShapeButton9"};
    c.labels = {"Label1", "Label2", "Label4", "Label5", "Label6", "Label7", "Label8", "Label9", "Label10", "Label11", "Label12"};
    c.firstHint = QStringLiteral("商品销售");
    c.firstCaption = QStringLiteral("商品销售");
    c.rightsSlot = rights::U_Sale;
    c.isFirst = [](QWidget* w) { return qobject_cast<TF_S_XS*>(w) != nullptr; };
    c.isSecond = [](QWidget* w) { return qobject_cast<TF_S_XSTH*>(w) != nullptr; };
    testing::checkPanel(panel, s.db(), c);
}

QTEST_MAIN(TestSaleForms)
#include "tst_sale_forms.moc"
