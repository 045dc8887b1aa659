// The member points windows on a real account set, offscreen: the window opened from the repair
// panel's function, credit and debit by hand with their refusals, the remark lists, the points
// ledger with its periods, and the points rule.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "customers/CustomerRegistration.h"
#include "customers/PointsForms.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using testing::asAdmin;

namespace {

int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }
double number(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toDouble(); }

void addCustomers(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Type,C_Stop,c_jf,CarNO) values"
                                "('00001','甲','00000001',0,80,'浙A1'),('00002','乙','00000001',1,5,''),"
                                "('00003','丙','00000001',0,0,'浙B2')"));
}

// Opens the window as the repair panel's "积分管理" does.
std::unique_ptr<TF_jfgl> openWindow()
{
    functions::Registry registry;
    customers::registerCustomers(registry);
    const functions::Function* f = registry.find(QStringLiteral("WX"), QStringLiteral("AdvShapeButton7"));
    if (!f || f->formClass != QStringLiteral("TF_jfgl") || f->objectName != QStringLiteral("F_jfgl") || !f->right.none())
        return nullptr;
    std::unique_ptr<QWidget> w(registry.form(f->formClass)(nullptr));
    if (!qobject_cast<TF_jfgl*>(w.get()))
        return nullptr;
    return std::unique_ptr<TF_jfgl>(static_cast<TF_jfgl*>(w.release()));
}

} // namespace

class TstPointsForms : public QObject {
    Q_OBJECT
private slots:
    void creditAndDebitByHand();
    void remarkListsAndLedger();
    void tabLeavesTheAmount();
    void pointsRule();
};

void TstPointsForms::creditAndDebitByHand()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addCustomers(db);
    std::unique_ptr<TF_jfgl> w = openWindow();
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(w->DBGridEh1->rowCount(), 2); // never the stopped customer
    w->AdvEdit1->setText(QStringLiteral("A1"));
    w->BitBtn1->click();
    QCOMPARE(w->DBGridEh1->rowCount(), 1);
    QCOMPARE(w->DBGridEh1->currentValue(QStringLiteral("C_ID")).toString(), QStringLiteral("00001"));

    // Credit 30: the rest follows the amount; Enter moves to the remark; F5 saves.
    bool ran = false;
    testing::onNextModal([&](QWidget* d) {
        const auto closer = qScopeGuard([d] { if (d->isVisible()) static_cast<QDialog*>(d)->reject(); });
        auto* add = qobject_cast<TF_Integral_Add*>(d);
        QVERIFY(add);
        QCOMPARE(add->windowTitle(), QStringLiteral("客户积分增加"));
        QCOMPARE(add->Label2->text(), QStringLiteral("00001"));
        QCOMPARE(add->Label4->text(), QStringLiteral("甲"));
        QCOMPARE(add->Label8->text(), QStringLiteral("80分"));
        QCOMPARE(add->AdvEdit2->text(), QStringLiteral("80"));
        QVERIFY(QTest::qWaitForWindowActive(add));
        add->AdvEdit1->setFocus();
        add->AdvEdit1->selectAll();
        QTest::keyClicks(add->AdvEdit1, QStringLiteral("3x0"));
        QCOMPARE(add->AdvEdit1->text(), QStringLiteral("30")); // whole numbers only
        QCOMPARE(add->AdvEdit2->text(), QStringLiteral("110"));
        add->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(add));
        QTest::keyClick(add->AdvEdit1, Qt::Key_Return);
        // Focus lands once the dialog is active again, which a loaded machine may delay.
        QTRY_VERIFY(add->AdvComboBox1->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == add->AdvComboBox1);
        testing::typeInto(QApplication::focusWidget(), QStringLiteral("活动"));
        QTest::keyClick(add, Qt::Key_F5);
        ran = true;
    });
    w->SpeedButton3->click();
    QVERIFY(ran);
    QCOMPARE(number(db, QStringLiteral("select c_jf from CustomerBasic where C_ID='00001'")), 110.0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from jfjl where C_ID='00001' and jf_zj=30 and jf_js=0 and dqjf=110 "
                                      "and bz='活动' and u_name='admin'")),
             1);
    QCOMPARE(w->DBGridEh1->currentValue(QStringLiteral("c_jf")).toDouble(), 110.0); // requeried

    // Debit: more than the balance is refused and the dialog stays; then all of it.
    ran = false;
    testing::onNextModal([&](QWidget* d) {
        const auto closer = qScopeGuard([d] { if (d->isVisible()) static_cast<QDialog*>(d)->reject(); });
        auto* dec = qobject_cast<TF_Integral_Dec*>(d);
        QVERIFY(dec);
        QCOMPARE(dec->CurrentPoints, qint64(110));
        QVERIFY(QTest::qWaitForWindowActive(dec));
        dec->AdvEdit1->setText(QStringLiteral("111"));
        QCOMPARE(dec->AdvEdit2->text(), QStringLiteral("-1"));
        s.messages.clear();
        dec->Button1->click();
        QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("客户积分小于要减少的积分，请重新输入！")});
        QCOMPARE(s.messages.shown().last().caption, QStringLiteral("系统信息"));
        QVERIFY(dec->isVisible());
        QCOMPARE(QApplication::focusWidget(), dec->AdvEdit1);
        QCOMPARE(count(db, QStringLiteral("select count(*) from jfjl where jf_js<>0")), 0);
        dec->AdvEdit1->setText(QStringLiteral("110"));
        dec->Button1->click();
        QCOMPARE(dec->result(), int(QDialog::Accepted));
        ran = true;
    });
    w->SpeedButton1->click();
    QVERIFY(ran);
    QCOMPARE(number(db, QStringLiteral("select c_jf from CustomerBasic where C_ID='00001'")), 0.0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from jfjl where jf_js=110 and dqjf=0")), 1);

    // A credit of 0 writes nothing and still closes with OK.
    ran = false;
    testing::onNextModal([&](QWidget* d) {
        auto* add = qobject_cast<TF_Integral_Add*>(d);
        QVERIFY(add);
        add->Button1->click();
        QCOMPARE(add->result(), int(QDialog::Accepted));
        ran = true;
    });
    w->SpeedButton3->click();
    QVERIFY(ran);
    QCOMPARE(count(db, QStringLiteral("select count(*) from jfjl")), 2);

    // With no customer listed nothing opens.
    w->AdvEdit1->setText(QStringLiteral("无此客户"));
    w->BitBtn1->click();
    QCOMPARE(w->DBGridEh1->rowCount(), 0);
    int opened = 0;
    {
        testing::ModalWatch watch([&](QWidget* m) {
            ++opened;
            m->close();
        });
        w->SpeedButton3->click();
    }
    QCOMPARE(opened, 0);
}

// Tab goes on from the amount past the read-only rest to the remark and the buttons, and round
// again; a click on the rest still hands the focus back to the amount.
void TstPointsForms::tabLeavesTheAmount()
{
    testing::OpenSet s;
    asAdmin();
    addCustomers(s.db());
    TF_Integral_Dec dec;
    dec.setCustomer(QStringLiteral("00001"), QStringLiteral("甲"), QString(), 80);
    dec.show();
    QApplication::setActiveWindow(&dec);
    QVERIFY(QTest::qWaitForWindowActive(&dec));
    // The amount opens focused with its "0" selected: typed digits replace it.
    QCOMPARE(dec.focusWidget(), dec.AdvEdit1);
    QTest::keyClicks(dec.AdvEdit1, QStringLiteral("50"));
    QCOMPARE(dec.AdvEdit1->text(), QStringLiteral("50"));
    const QStringList walk = testing::tabWalk(dec.AdvEdit1);
    QCOMPARE(walk.mid(0, 2), QStringList({QStringLiteral("AdvEdit1"), QStringLiteral("AdvComboBox1")}));
    QVERIFY2(walk.contains(QStringLiteral("Button1")) && walk.contains(QStringLiteral("Button2")), qPrintable(walk.join(u' ')));
    QVERIFY(!walk.contains(QStringLiteral("AdvEdit2")));
    QTest::mouseClick(dec.AdvEdit2, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), dec.AdvEdit1);
    QTest::keyClicks(dec.AdvEdit1, QStringLiteral("7"));
    QCOMPARE(dec.AdvEdit1->text(), QStringLiteral("7"));
}

void TstPointsForms::remarkListsAndLedger()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addCustomers(db);
    {
        TF_Integral_Add add;
        add.setCustomer(QStringLiteral("00001"), QStringLiteral("甲"), QString(), 80);
        add.SpeedButton1->click();
        QVERIFY(add.Panel1->isVisibleTo(&add));
        add.Memo1->setPlainText(QStringLiteral("  生日赠送\n活动\n\n"));
        add.Button3->click();
        QVERIFY(!add.Panel1->isVisibleTo(&add));
        QCOMPARE(add.AdvComboBox1->count(), 2);
        add.AdvComboBox1->setCurrentIndex(1);
        add.AdvEdit1->setText(QStringLiteral("5"));
        add.Button1->click();
    }
    QCOMPARE(db::scalar(db, QStringLiteral("select jfbz_add from Sys_Setup")).toString(), QStringLiteral("生日赠送\n活动"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from jfjl where bz='活动' and jf_zj=5")), 1);
    {
        TF_Integral_Dec dec; // the debit has its own list
        QCOMPARE(dec.AdvComboBox1->count(), 0);
        TF_Integral_Add again;
        QCOMPARE(again.AdvComboBox1->count(), 2);
    }
    db::exec(db, QStringLiteral("insert into jfjl(rq,C_ID,jf_zj,dqjf,bz) values('2025-06-01 09:00','00003',7,7,'旧')"));

    TF_jfgl w;
    QCOMPARE(w.PageControl1->currentIndex(), 0);
    QCOMPARE(w.DBGridEh2->rowCount(), 0); // not queried until asked
    w.BitBtn2->click();
    QCOMPARE(w.DBGridEh2->rowCount(), 1); // today
    QCOMPARE(w.DBGridEh2->value(0, QStringLiteral("bz")).toString(), QStringLiteral("活动"));
    w.quickPeriod(QStringLiteral("昨天"));
    QCOMPARE(w.DBGridEh2->rowCount(), 0);
    w.quickPeriod(QStringLiteral("所有"));
    QCOMPARE(w.DateTimePicker1->date(), QDate(2000, 1, 1));
    QCOMPARE(w.DBGridEh2->rowCount(), 2);
    // The search follows the text as typed, the plate too.
    w.AdvEdit2->setFocus();
    QTest::keyClicks(w.AdvEdit2, QStringLiteral("B2"));
    QCOMPARE(w.DBGridEh2->rowCount(), 1);
    QCOMPARE(w.DBGridEh2->value(0, QStringLiteral("C_Name")).toString(), QStringLiteral("丙"));
    // A period from today back to yesterday finds nothing.
    w.AdvEdit2->clear();
    w.DateTimePicker1->setDate(QDate::currentDate());
    w.DateTimePicker2->setDate(QDate::currentDate().addDays(-1));
    w.BitBtn2->click();
    QCOMPARE(w.DBGridEh2->rowCount(), 0);
}

void TstPointsForms::pointsRule()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    TF_jfsz d;
    QCOMPARE(d.AdvEdit1->text(), QStringLiteral("10.00"));
    QCOMPARE(d.AdvEdit2->text(), QStringLiteral("1.00"));
    d.AdvEdit1->setText(QStringLiteral("12.6"));
    d.AdvEdit2->setText(QStringLiteral("1.9"));
    d.Button1->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(number(db, QStringLiteral("select jfje from Sys_Setup")), 12.6);
    QCOMPARE(number(db, QStringLiteral("select jfjf from Sys_Setup")), 1.9);
    // The session applies the whole parts, as the next start does.
    QCOMPARE(loginState().SysJfje, 12);
    QCOMPARE(loginState().SysJfjf, 1);
    QCOMPARE(DM()->ledgerContext().params.jfje, 12);
}

QTEST_MAIN(TstPointsForms)
#include "tst_points_forms.moc"
