// The cash-flow windows on a real account set: the panel's stored shortcut and its right, the
// expense list with its entry dialog (a refused amount, a save), the cash and bank window (a
// document's line refused, a transfer's line deleted with its pair), the amount box's keys, the
// category list and its editor, the income list, and the refresh of both lists after a save.
#include "cashflow/CashAccounts.h"
#include "cashflow/CashFlowForms.h"
#include "cashflow/CashflowRegistration.h"
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "support/FilterRowTests.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

void seed(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into Settlement(Settlement,S_Money) values('现金',100),('银行',0)"));
    db::exec(db, QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张伟',0)"));
    db::exec(db, QStringLiteral("insert into Fy_Sr(mc,zt) values('房租','费用')"));
    db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt,Date_Time,Settlement,SS,sm) values('SK1',3,:v0,'现金',50,'收款')"),
             {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 08:00:00")});
}

int count(const QString& sql) { return db::scalar(DM()->ADOConnection1(), sql).toInt(); }

int rowOf(grid::DataGrid* g, const QString& field, const QString& value)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, field).toString() == value)
            return r;
    return -1;
}

} // namespace

class TestCashForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { cashflow::registerCashflow(functions::Registry::instance()); }
    void panelShortcutAndRight();
    void expenseDialog();
    void accountsWindow();
    void depositByKeyboard();
    void categoryListAndEditor();
    void incomeList();
    void refreshWithEachPagesQuery_data();
    void refreshWithEachPagesQuery();
    void filterRows();
};

void TestCashForms::panelShortcutAndRight()
{
    testing::OpenSet s;
    testing::asAdmin();
    seed(s.db());
    QString opened;
    QString firstAmount;
    {
        testing::ModalWatch watch([&](QWidget* w) {
            opened = w->objectName();
            if (auto* d = qobject_cast<TF_Money_Yh*>(w)) {
                const int r = rowOf(d->body->DBGridEh1, QStringLiteral("Settlement"), QStringLiteral("现金"));
                firstAmount = money::moneyText(money::Money::fromVariant(d->body->DBGridEh1->value(r, QStringLiteral("je"))));
            }
            w->close();
        });
        QVERIFY(functions::run(QStringLiteral("Money1"), QStringLiteral("AdvShapeButton3")));
    }
    QCOMPARE(opened, QStringLiteral("F_Money_Yh"));
    QCOMPARE(firstAmount, QStringLiteral("150.00"));
    const int recorded = count(QStringLiteral("select count(*) from Often where Sender='AdvShapeButton3'"));
    QCOMPARE(recorded, 1);

    // Position 3 of U_Money refused: only the rights dialog, nothing recorded.
    loginState().UserName = QStringLiteral("clerk");
    loginState().UserRights[rights::U_Money - 1] = QStringLiteral("1101111111");
    opened.clear();
    {
        testing::ModalWatch watch([&](QWidget* w) {
            opened = w->metaObject()->className();
            w->close();
        });
        functions::run(QStringLiteral("Money1"), QStringLiteral("AdvShapeButton3"));
    }
    QCOMPARE(opened, QStringLiteral("TF_Popedom"));
    QCOMPARE(count(QStringLiteral("select count(*) from Often where Sender='AdvShapeButton3'")), recorded);

    TF_Money panel;
    for (const char* b : {"AdvShapeButton1", "AdvShapeButton2", "AdvShapeButton3", "AdvShapeButton4"})
        QVERIFY(panel.findChild<QAbstractButton*>(QString::fromLatin1(b)));
}

void TestCashForms::expenseDialog()
{
    testing::OpenSet s;
    testing::asAdmin();
    seed(s.db());
    TF_Money_Out w;
    w.show();
    QCOMPARE(w.body->AdvComboBox4->count(), 2); // 所有, 房租
    QString firstRefusal;
    bool amountFocused = false;
    testing::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<TF_Money_OutAdd*>(m);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("添加支出费用"));
        d->AdvComboBox1->setCurrentIndex(0);
        d->AdvComboBox2->setCurrentIndex(0);
        d->AdvComboBox3->setCurrentIndex(0);
        // The box opens on "0.00"; typed over when selected, as Tab into it leaves it.
        d->AdvEdit1->setFocus();
        d->AdvEdit1->selectAll();
        QTest::keyClicks(d->AdvEdit1, QStringLiteral("150.5"));
        QCOMPARE(d->AdvEdit1->text(), QStringLiteral("150.5"));
        d->AdvEdit1->setSelection(1, 2); // "50" of "150.5"
        QTest::keyClicks(d->AdvEdit1, QStringLiteral("7"));
        QCOMPARE(d->AdvEdit1->text(), QStringLiteral("17.5"));
        // Keys through the filter: a third decimal is swallowed.
        d->AdvEdit1->clear();
        d->AdvEdit1->setFocus();
        QTest::keyClicks(d->AdvEdit1, QStringLiteral("12.345x"));
        QCOMPARE(d->AdvEdit1->text(), QStringLiteral("12.34"));
        d->AdvEdit1->setText(QStringLiteral("-"));
        d->Button1->click();
        firstRefusal = s.messages.last();
        // The dialog's focus child, whether or not the window is active yet.
        amountFocused = d->focusWidget() == d->AdvEdit1;
        d->AdvEdit1->setText(QStringLiteral("1500"));
        d->Button1->click();
    });
    w.body->SpeedButton10->click();
    QCOMPARE(firstRefusal, QStringLiteral("付款金额不是数字：-"));
    QVERIFY(amountFocused);
    QCOMPARE(count(QStringLiteral("select count(*) from Fy_Sr_jl where mc='房租' and je=1500 and Settlement='现金' and zt=0")), 1);
    QCOMPARE(w.body->DBGridEh1->rowCount(), 1);
    QCOMPARE(w.body->DBGridEh1->footerSum(QStringLiteral("zje")).toString(2), QStringLiteral("1500.00"));

    // Delete from the detail page, answered Yes.
    w.body->PageControl1->setCurrentIndex(1);
    QCOMPARE(w.body->DBGridEh2->rowCount(), 1);
    w.body->DBGridEh2->setCurrentRow(0);
    s.messages.answerNext(QMessageBox::Yes);
    w.body->remove();
    QCOMPARE(count(QStringLiteral("select count(*) from Fy_Sr_jl")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from UseLog where Content='删除费用支出:[费用名称房租];[付款金额1500元]'")), 1);
    QCOMPARE(w.body->DBGridEh2->rowCount(), 0);
    w.close();
}

void TestCashForms::accountsWindow()
{
    testing::OpenSet s;
    testing::asAdmin();
    seed(s.db());
    cashflow::TransferInput t;
    t.outAccount = QStringLiteral("现金");
    t.inAccount = QStringLiteral("银行");
    t.amountText = QStringLiteral("40");
    t.handler = QStringLiteral("张伟");
    t.day = QDate::currentDate();
    QVERIFY(cashflow::saveTransfer(DM()->ledgerContext(), t).ok());

    TF_Money_Yh w;
    w.show();
    auto* body = w.body;
    QCOMPARE(body->AdvComboBox4->itemText(0), QStringLiteral("所有"));
    const int cash = rowOf(body->DBGridEh1, QStringLiteral("Settlement"), QStringLiteral("现金"));
    QVERIFY(cash >= 0);
    QCOMPARE(money::Money::fromVariant(body->DBGridEh1->value(cash, QStringLiteral("je"))).toString(2), QStringLiteral("110.00"));
    // The drill into the cash account shows its statement.
    body->DBGridEh1->setCurrentRow(cash);
    body->showDetail();
    QCOMPARE(body->PageControl1->currentIndex(), 1);
    QCOMPARE(body->AdvComboBox4->currentText(), QStringLiteral("现金"));
    QCOMPARE(body->DBGridEh2->rowCount(), 3); // opening, receipt, transfer out

    // A document's line cannot be modified.
    body->DBGridEh2->setCurrentRow(rowOf(body->DBGridEh2, QStringLiteral("sm"), QStringLiteral("收款")));
    body->modify();
    QCOMPARE(s.messages.last(), QStringLiteral("只能修改出款、入款、转账的记录，其它记录不能修改！"));
    // Deleting the transfer's cash line deletes both rows.
    body->DBGridEh2->setCurrentRow(rowOf(body->DBGridEh2, QStringLiteral("sm"), QStringLiteral("转账出款")));
    s.messages.answerNext(QMessageBox::Yes);
    body->remove();
    QCOMPARE(count(QStringLiteral("select count(*) from Xj_Yh_jl")), 0);
    QCOMPARE(body->DBGridEh2->rowCount(), 2);

    if (!qEnvironmentVariableIsEmpty("DREVOLA_SHOTS"))
        w.grab().save(qEnvironmentVariable("DREVOLA_SHOTS") + QStringLiteral("/money_yh.png"));
    w.close();
}

// A deposit keyed in from the account to 保存 and saved by Enter there; it keeps the time of day
// at which the dialog opened, not the start of the day the date box shows.
void TestCashForms::depositByKeyboard()
{
    testing::OpenSet s;
    testing::asAdmin();
    seed(s.db());
    const QTime before = QTime::currentTime().addSecs(-1);
    TF_Money_Yh_Crk d(true);
    d.show();
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // Tab leaves the date box at once.
    d.DateTimePicker1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d.DateTimePicker1, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != d.DateTimePicker1);
    d.AdvComboBox1->setFocus();
    QTest::keyClick(d.AdvComboBox1, Qt::Key_Down); // 现金
    QTest::keyClick(d.AdvComboBox1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.AdvEdit1);
    d.AdvEdit1->selectAll();
    QTest::keyClicks(d.AdvEdit1, QStringLiteral("20.5"));
    QTest::keyClick(d.AdvEdit1, Qt::Key_Return);
    QTest::keyClick(d.AdvComboBox2, Qt::Key_Down); // 张伟
    QTest::keyClick(d.AdvComboBox2, Qt::Key_Return);
    QTest::keyClick(d.AdvEdit2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), d.Button1);
    QTest::keyClick(d.Button1, Qt::Key_Return);
    QVERIFY(!d.isVisible());
    const QString rq = db::scalar(DM()->ADOConnection1(),
                                  QStringLiteral("select rq from Xj_Yh_jl where mc='现金' and je=20.5 and sm='现金入款' and Personnel_Name='张伟'"))
                           .toString();
    QCOMPARE(rq.left(10), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    const QTime at = QTime::fromString(rq.mid(11), QStringLiteral("hh:mm:ss"));
    if (before < QTime::currentTime()) // not across midnight
        QVERIFY2(at >= before && at <= QTime::currentTime(), qPrintable(rq));
}

// The expense categories: a blank name refused with the focus on it, a name saved trimmed (the
// remark as typed), a rename carried into the old records, a used category kept, an unused one
// deleted after Yes; the income list holds its own rows and may reuse an expense name.
void TestCashForms::categoryListAndEditor()
{
    testing::OpenSet s;
    testing::asAdmin();
    seed(s.db());
    db::exec(s.db(), QStringLiteral("insert into Fy_Sr_jl(mc,je,rq,Settlement,zt) values('房租',1500,'2026-12-01 09:00:00','现金',0)"));
    TF_Set_Fy_Sr list(QStringLiteral("费用"));
    QCOMPARE(list.windowTitle(), QStringLiteral("费用设置"));
    QCOMPARE(list.DBGridEh1->rowCount(), 1);

    QString refusal, caption, label;
    bool focused = false;
    testing::onNextModal([&](QWidget* m) {
        auto* e = qobject_cast<TF_Fy_Sr*>(m);
        QVERIFY(e);
        caption = e->windowTitle();
        label = e->Label1->text();
        e->AdvEdit2->setText(QStringLiteral("  "));
        e->Button1->click();
        refusal = s.messages.last();
        focused = e->focusWidget() == e->AdvEdit2;
        e->AdvEdit2->setText(QStringLiteral(" 水电 "));
        e->AdvEdit1->setText(QStringLiteral(" 每月 "));
        e->Button1->click();
    });
    list.SpeedButton5->click();
    QCOMPARE(caption, QStringLiteral("费用设置"));
    QCOMPARE(label, QStringLiteral("费用名称："));
    QCOMPARE(refusal, QStringLiteral("费用名称不能为空！"));
    QVERIFY(focused);
    QCOMPARE(count(QStringLiteral("select count(*) from Fy_Sr where mc='水电' and bz=' 每月 ' and zt='费用'")), 1);
    QCOMPARE(list.DBGridEh1->rowCount(), 2);

    // Modify: the editor comes filled from the row; the rename reaches the old record.
    list.DBGridEh1->setCurrentRow(rowOf(list.DBGridEh1, QStringLiteral("mc"), QStringLiteral("房租")));
    QString shown;
    testing::onNextModal([&](QWidget* m) {
        auto* e = qobject_cast<TF_Fy_Sr*>(m);
        QVERIFY(e);
        shown = e->AdvEdit2->text();
        e->AdvEdit2->setText(QStringLiteral("租金"));
        e->Button1->click();
    });
    list.SpeedButton7->click();
    QCOMPARE(shown, QStringLiteral("房租"));
    QVERIFY(rowOf(list.DBGridEh1, QStringLiteral("mc"), QStringLiteral("租金")) >= 0);
    QCOMPARE(count(QStringLiteral("select count(*) from Fy_Sr_jl where mc='租金' and zt=0")), 1);

    // Delete: the used one is refused, the unused one goes after Yes.
    list.DBGridEh1->setCurrentRow(rowOf(list.DBGridEh1, QStringLiteral("mc"), QStringLiteral("租金")));
    list.SpeedButton8->click();
    QCOMPARE(s.messages.last(), QStringLiteral("费用已经在使用，不能删除！"));
    QCOMPARE(list.DBGridEh1->rowCount(), 2);
    list.DBGridEh1->setCurrentRow(rowOf(list.DBGridEh1, QStringLiteral("mc"), QStringLiteral("水电")));
    s.messages.answerNext(QMessageBox::Yes);
    list.SpeedButton8->click();
    QCOMPARE(list.DBGridEh1->rowCount(), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from Fy_Sr where mc='水电'")), 0);

    TF_Set_Fy_Sr incomes(QStringLiteral("收入"));
    QCOMPARE(incomes.windowTitle(), QStringLiteral("收入设置"));
    QCOMPARE(incomes.DBGridEh1->rowCount(), 0);
    // By keys: Enter runs from the name to the remark, from there to "保存", and there saves.
    QStringList along;
    testing::onNextModal([&](QWidget* m) {
        auto* e = qobject_cast<TF_Fy_Sr*>(m);
        QVERIFY(e);
        e->AdvEdit2->setFocus();
        testing::typeInto(e->AdvEdit2, QStringLiteral("租金"));
        for (int i = 0; i < 3 && e->isVisible(); ++i) {
            QWidget* at = e->focusWidget();
            along << (at ? at->objectName() : QStringLiteral("-"));
            if (at == e->AdvEdit1)
                testing::typeInto(at, QStringLiteral("月租"));
            QTest::keyClick(at ? at : e, Qt::Key_Return);
        }
    });
    incomes.SpeedButton5->click();
    QCOMPARE(along, (QStringList{"AdvEdit2", "AdvEdit1", "Button1"}));
    QCOMPARE(incomes.DBGridEh1->rowCount(), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from Fy_Sr where mc='租金'")), 2);
    QCOMPARE(count(QStringLiteral("select count(*) from Fy_Sr where mc='租金' and bz='月租' and zt='收入'")), 1);
}

// The income list: an income of −20 added (a sign is allowed), modified to 200 from the detail
// page, deleted with its log line.
void TestCashForms::incomeList()
{
    testing::OpenSet s;
    testing::asAdmin();
    seed(s.db());
    db::exec(s.db(), QStringLiteral("insert into Fy_Sr(mc,zt) values('利息','收入')"));
    TF_Money_In w;
    w.show();
    QCOMPARE(w.objectName(), QStringLiteral("F_Money_In"));
    QCOMPARE(w.body->AdvComboBox4->count(), 2); // 所有, 利息
    QString title;
    testing::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<TF_Money_OutAdd*>(m);
        QVERIFY(d);
        QCOMPARE(d->objectName(), QStringLiteral("F_Money_InAdd"));
        title = d->windowTitle();
        d->AdvComboBox1->setCurrentIndex(0);
        d->AdvComboBox2->setCurrentIndex(0);
        d->AdvComboBox3->setCurrentIndex(0);
        d->AdvEdit1->setText(QStringLiteral("-20"));
        d->Button1->click();
    });
    w.body->SpeedButton10->click();
    QCOMPARE(title, QStringLiteral("添加其它收入"));
    QCOMPARE(count(QStringLiteral("select count(*) from Fy_Sr_jl where mc='利息' and je=-20 and Settlement='现金' and zt=1")), 1);
    QCOMPARE(w.body->DBGridEh1->footerSum(QStringLiteral("zje")).toString(2), QStringLiteral("-20.00"));

    w.body->PageControl1->setCurrentIndex(1);
    QCOMPARE(w.body->DBGridEh2->rowCount(), 1);
    w.body->DBGridEh2->setCurrentRow(0);
    QString shown;
    testing::onNextModal([&](QWidget* m) {
        auto* d = qobject_cast<TF_Money_OutAdd*>(m);
        QVERIFY(d);
        QCOMPARE(d->objectName(), QStringLiteral("F_Money_InAdd"));
        title = d->windowTitle();
        shown = d->AdvEdit1->text();
        d->AdvEdit1->setText(QStringLiteral("200"));
        d->Button1->click();
    });
    w.body->modify();
    QCOMPARE(title, QStringLiteral("修改其它收入"));
    QCOMPARE(shown, QStringLiteral("-20.00"));
    QCOMPARE(count(QStringLiteral("select count(*) from Fy_Sr_jl where je=200 and zt=1")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from Fy_Sr_jl")), 1);

    w.body->DBGridEh2->setCurrentRow(0);
    s.messages.answerNext(QMessageBox::Yes);
    w.body->remove();
    QCOMPARE(count(QStringLiteral("select count(*) from Fy_Sr_jl")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from UseLog where Content='删除其它收入:[收入名称利息];[收款金额200元]'")), 1);
    w.close();
}

// After an add, a modify and a delete each page of the expense list and of the cash and bank
// window reads again with the filters it was last read with. The summary is read at opening for
// today; the range then grows to thirty days without "查询" and the detail page is shown. The
// summary keeps today: 房租 5 today (and 7 ten days ago, both paid by bank); cash 100 opening, 50
// received and 5 deposited today (and 7 ten days ago). The detail keeps its own range: the row of
// ten days ago stays as it was, the row saved today is seen.
void TestCashForms::refreshWithEachPagesQuery_data()
{
    QTest::addColumn<bool>("accounts");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("summary"); // after the save: the expenses' footer, the cash account
    QTest::newRow("expense add 20") << false << "add" << "25.00";
    QTest::newRow("expense modify 5 to 25") << false << "modify" << "25.00";
    QTest::newRow("expense delete 5") << false << "delete" << "0.00";
    QTest::newRow("deposit 20") << true << "add" << "175.00";
    QTest::newRow("deposit modify 5 to 25") << true << "modify" << "175.00";
    QTest::newRow("deposit delete 5") << true << "delete" << "150.00";
}

void TestCashForms::refreshWithEachPagesQuery()
{
    QFETCH(bool, accounts);
    QFETCH(QString, action);
    QFETCH(QString, summary);
    testing::OpenSet s;
    testing::asAdmin();
    seed(s.db());
    const QDate today = QDate::currentDate();
    const QVariantList days{today.addDays(-10).toString(QStringLiteral("yyyy-MM-dd 10:00:00")),
                            today.toString(QStringLiteral("yyyy-MM-dd 09:00:00"))};
    db::exec(s.db(), QStringLiteral("insert into Fy_Sr_jl(mc,je,rq,Personnel_Name,Settlement,bz,zt,U_Name) values"
                                    "('房租',7,:v0,'张伟','银行','上旬',0,'admin'),('房租',5,:v1,'张伟','银行','今天',0,'admin')"),
             days);
    db::exec(s.db(), QStringLiteral("insert into Xj_Yh_jl(mc,je,rq,Personnel_Name,bz,U_Name,sm,T_ID) values"
                                    "('现金',7,:v0,'张伟','上旬','admin','现金入款','CR20000101000001'),"
                                    "('现金',5,:v1,'张伟','今天','admin','现金入款','CR20000101000002')"),
             days);

    TF_Money_Out out;
    TF_Money_Yh yh;
    QDialog& w = accounts ? static_cast<QDialog&>(yh) : out;
    reports::QueryWindow* body = accounts ? static_cast<reports::QueryWindow*>(yh.body) : out.body;
    reportkit::DateRangeBar* dates = accounts ? yh.body->dates : out.body->dates;
    QTabWidget* pages = accounts ? yh.body->PageControl1 : out.body->PageControl1;
    grid::DataGrid* summaryGrid = accounts ? yh.body->DBGridEh1 : out.body->DBGridEh1;
    grid::DataGrid* detail = accounts ? yh.body->DBGridEh2 : out.body->DBGridEh2;
    const QString amountField = accounts ? QStringLiteral("zje") : QStringLiteral("je");
    w.show();
    QVERIFY(body->isVisible());
    dates->setRange(today.addDays(-30), today);
    pages->setCurrentIndex(1);
    const bool earlierShown = rowOf(detail, QStringLiteral("bz"), QStringLiteral("上旬")) >= 0;
    // The range changed without "查询" does not reach a page first shown after it.
    QVERIFY(!earlierShown);
    pages->setCurrentIndex(0);

    // The entry dialog: the boxes a new record leaves empty chosen, the amount typed, a new record
    // marked "新", saved.
    const auto fillDialog = [&](const QString& amount) {
        testing::onNextModal([amount](QWidget* m) {
            const auto choose = [m](const char* box, const QString& text) {
                auto* c = m->findChild<QComboBox*>(QString::fromLatin1(box));
                if (c && c->currentIndex() < 0)
                    c->setCurrentIndex(c->findText(text));
            };
            const bool record = qobject_cast<TF_Money_OutAdd*>(m);
            choose("AdvComboBox1", record ? QStringLiteral("房租") : QStringLiteral("现金"));
            choose("AdvComboBox2", QStringLiteral("张伟"));
            choose("AdvComboBox3", QStringLiteral("现金"));
            auto* remark = m->findChild<QLineEdit*>(QStringLiteral("AdvEdit2"));
            if (remark->text().isEmpty())
                remark->setText(QStringLiteral("新"));
            m->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->setText(amount);
            m->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
    };
    if (action == QStringLiteral("add")) {
        fillDialog(QStringLiteral("20"));
        if (accounts)
            yh.body->deposit(true);
        else
            out.body->add();
    } else {
        detail->setCurrentRow(rowOf(detail, QStringLiteral("bz"), QStringLiteral("今天")));
        QVERIFY(detail->currentRow() >= 0);
        if (action == QStringLiteral("modify")) {
            fillDialog(QStringLiteral("25"));
            if (accounts)
                yh.body->modify();
            else
                out.body->modify();
        } else {
            s.messages.answerNext(QMessageBox::Yes);
            if (accounts)
                yh.body->remove();
            else
                out.body->remove();
        }
    }

    const int cash = rowOf(summaryGrid, QStringLiteral("Settlement"), QStringLiteral("现金"));
    const money::Money shown = accounts ? money::Money::fromVariant(summaryGrid->value(cash, QStringLiteral("je")))
                                        : summaryGrid->footerSum(QStringLiteral("zje"));
    QCOMPARE(shown.toString(2), summary);
    pages->setCurrentIndex(1);
    QCOMPARE(rowOf(detail, QStringLiteral("bz"), QStringLiteral("上旬")) >= 0, earlierShown);
    QStringList saved; // the rows of today's record and of the new one (on the cash account)
    for (int r = 0; r < detail->rowCount(); ++r) {
        if (accounts && detail->value(r, QStringLiteral("Settlement")).toString() != QStringLiteral("现金"))
            continue;
        const QString remark = detail->value(r, QStringLiteral("bz")).toString();
        if (remark == QStringLiteral("今天") || remark == QStringLiteral("新"))
            saved << remark + u' ' + money::Money::fromVariant(detail->value(r, amountField)).toString(2);
    }
    saved.sort();
    const QStringList expected = action == QStringLiteral("add")      ? QStringList{"今天 5.00", "新 20.00"}
                                 : action == QStringLiteral("modify") ? QStringList{"今天 25.00"}
                                                                      : QStringList{};
    QCOMPARE(saved, expected);
}

// Both grids of the expense, income and cash and bank windows filter their rows by the text
// typed under a title.
void TestCashForms::filterRows()
{
    testing::OpenSet s;
    testing::asAdmin();
    seed(s.db());
    const QString now = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00:00");
    db::exec(s.db(), QStringLiteral("insert into Fy_Sr(mc,zt) values('水电','费用'),('利息','收入'),('租金','收入')"));
    db::exec(s.db(),
             QStringLiteral("insert into Fy_Sr_jl(mc,je,rq,Settlement,Personnel_Name,zt) values"
                            "('房租',1500,:v0,'现金','张伟',0),('水电',80,:v0,'银行','张伟',0),('水电',20,:v0,'银行','张伟',0),"
                            "('利息',5,:v0,'银行','张伟',1),('租金',300,:v0,'现金','张伟',1)"),
             {now});
    TF_Money_Out out;
    TF_Money_In in;
    TF_Money_Yh yh;
    const struct {
        QTabWidget* pages;
        QPushButton* query;
        int page;
        grid::DataGrid* grid;
        const char* field;
        QString text;
    } cases[] = {
        {out.body->PageControl1, out.body->BitBtn1, 0, out.body->DBGridEh1, "mc", QStringLiteral("水")},
        {out.body->PageControl1, out.body->BitBtn1, 1, out.body->DBGridEh2, "Settlement", QStringLiteral("银行")},
        {in.body->PageControl1, in.body->BitBtn1, 0, in.body->DBGridEh1, "mc", QStringLiteral("利")},
        {in.body->PageControl1, in.body->BitBtn1, 1, in.body->DBGridEh2, "Settlement", QStringLiteral("现金")},
        {yh.body->PageControl1, yh.body->BitBtn1, 0, yh.body->DBGridEh1, "Settlement", QStringLiteral("银行")},
        {yh.body->PageControl1, yh.body->BitBtn1, 1, yh.body->DBGridEh2, "Settlement", QStringLiteral("现金")},
    };
    for (const auto& c : cases) {
        c.pages->setCurrentIndex(c.page);
        c.query->click();
        testing::checkFilterRow(c.grid, QString::fromLatin1(c.field), c.text);
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_MAIN(TestCashForms)
#include "tst_cash_forms.moc"
