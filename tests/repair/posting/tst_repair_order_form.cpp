// The quick repair order window under offscreen on a real account set: an order keyed in and
// posted, refusals and the shortfall questions keeping the entry, the prepayment box, the
// registry and the modal dialog, drafts, the opener's branches, the preview and the SMS after
// the commit.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/MainWindow.h"
#include "core/RightSlots.h"
#include "docservices/DiscountDialog.h"
#include "docservices/SavePrompt.h"
#include "docservices/SheetOpener.h"
#include "customers/CustomerForms.h"
#include "platform/grid/DataGrid.h"
#include "platform/Db.h"
#include "platform/sms/HttpSmsGateway.h"
#include "platform/sms/SmsGateway.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/intake/EstimateForm.h"
#include "repair/intake/EstimateQuery.h"
#include "repair/posting/RepairOrderForm.h"
#include "repair/posting/SettlementForm.h"
#include "repair/intake/RepairSheetParts.h"
#include "repair/posting/ReverseSettlement.h"
#include "repair/posting/RepairPostingRegistration.h"
#include "customers/SmsForms.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/SmsSimulator.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QComboBox>
#include <QHeaderView>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using money::Fixed4;
using money::Money;

namespace {

// The repair windows registered with the function registry, once for the whole run.
void registerOnce()
{
    static const bool registered = [] {
        repair::registerRepairPosting(functions::Registry::instance());
        return true;
    }();
    Q_UNUSED(registered);
}

void session() { testing::workshopSession(10, 1); }

// K1 a repair customer with one vehicle 浙A12345; K2 holds a prepayment of 300; P1 5 on hand,
// P2 and P3 none; R1 and R2 repair items; a handler, a payment method and a category.
void seed(const QSqlDatabase& db)
{
    testing::warehousesOnRecord(db, {QStringLiteral("总库")});
    db::execScript(db, QStringLiteral(
        "insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_Address,C_Money,C_Jf,PJ_zk,WX_zk,C_ZT) values"
        "('K1','周记车行','周先生','13905710001','杭州',0,0,1,1,'维修客户'),"
        "('K2','李记汽修','李明','0571-1234','宁波',-300,0,1,1,'维修客户'),"
        "('K3','王五','','','',100,0,1,1,'维修客户');\n"
        "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,YS_je,SS_je,SS,sm) "
        "values('QC-K2',0,'2026-12-01 08:00:00','K2','李记汽修',0,300,300,'期初预付');\n"
        "insert into C_CarBasic(C_ID,C_CarNO,CarType,EngineNO,ShelfNO) values('K1','浙A12345','丰田卡罗拉','E1','F1'),"
        "('K2','浙B88888','大众','E2','F2');\n"
        "insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice) values('P1','刹车片','套',30),('P2','机油滤清器','个',20),"
        "('P3','火花塞','个',8);\n"
        "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',5,10);\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) values"
        "('QC1',1,'期初建账','P1',10,5,10,5,'总库','2026-12-01 08:00:00');\n"
        "insert into RepairBasic(R_ID,R_Name,Man_Haur,R_Expense,R_FetchMoney) values('R1','更换刹车片',2,40,30),"
        "('R2','四轮定位',1,80,0);\n"
        "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张明',0);\n"
        "insert or ignore into Settlement(Settlement) values('现金');\n"
        "insert into wxlb(wxlb) values('保养')"));
}

int count(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {}) { return db::scalar(db, sql, args).toInt(); }
QString row(const QSqlDatabase& db, const QString& sql, const QVariantList& args) { return db::scalar(db, sql, args).toString(); }

void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

// A form with handler, payment method, warehouse and category chosen, printing off.
void ready(TF_wx_wxd& f)
{
    f.CheckBox2->setChecked(false);
    f.AdvComboBox2->setCurrentIndex(f.AdvComboBox2->findText(QStringLiteral("张明")));
    f.AdvComboBox4->setCurrentIndex(f.AdvComboBox4->findText(QStringLiteral("现金")));
    f.AdvComboBox3->setCurrentIndex(f.AdvComboBox3->findText(QStringLiteral("总库")));
    f.AdvComboBox5->setCurrentIndex(f.AdvComboBox5->findText(QStringLiteral("保养")));
}

// Types the customer's code and Enter: one match is taken, and its one vehicle with it.
void customer(TF_wx_wxd& f, const QString& code)
{
    f.AdvEdit1->setText(code);
    enter(f.AdvEdit1);
}

void labourCode(TF_wx_wxd& f, const char* code)
{
    f.AdvEdit13->setText(QString::fromLatin1(code));
    enter(f.AdvEdit13);
}

void partCode(TF_wx_wxd& f, const char* code)
{
    f.AdvEdit14->setText(QString::fromLatin1(code));
    enter(f.AdvEdit14);
}

// Answers the save prompt: the draft or the posting.
void answerPrompt(bool draft)
{
    testing::onNextModal([draft](QWidget* w) {
        auto* hint = qobject_cast<TF_Hint*>(w);
        QVERIFY(hint);
        (draft ? hint->RadioButton1 : hint->RadioButton2)->setChecked(true);
        hint->Button1->click();
    });
}

} // namespace

class TestRepairOrderForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keyInAndPost();
    void shownNumberIsPosted();
    void refusalsKeepTheEntry();
    void shortfallQuestionsInTurn();
    void prepaymentBox();
    void locksSettingsAndListDiscount();
    void partsEditor();
    void labourEditor();
    void lineButtonKeysAreNotHandled();
    void openingFocusAndPlateEnter();
    void customerListShowsEveryTitle();
    void fitsASmallScreen();
    void categoryListHasNoBlank();
    void registryAndModalDialog();
    void vehicleQuestion();
    void typedCustomer_data();
    void typedCustomer();
    void typedOverNameDropsTheCustomer_data();
    void typedOverNameDropsTheCustomer();
    void typedOverEstimateBooksNoDebt();
    void dateRenumbers();
    void openerDraftPage();
    void draftSavedTwiceKeepsItsRows();
    void estimateFillsAnOrder();
    void estimateQueryHandsOver();
    void reverseEntryReopenedUnderItsDate();
    void previewBalance();
    void printAfterPostingIsThePreview();
    void smsAfterTheCommit();
};

void TestRepairOrderForm::keyInAndPost()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_wxd f;
    ready(f);
    const QString first = f.number();
    QVERIFY(first.startsWith(QStringLiteral("WX") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01-")));

    customer(f, QStringLiteral("K1"));
    QCOMPARE(f.CustomerId, QStringLiteral("K1"));
    QCOMPARE(f.AdvEdit2->text(), QStringLiteral("周先生"));
    // The one vehicle is taken with its card.
    QCOMPARE(f.AdvComboBox1->currentText(), QStringLiteral("浙A12345"));
    QCOMPARE(f.AdvEdit5->text(), QStringLiteral("丰田卡罗拉"));
    QCOMPARE(f.AdvEdit24->text(), QStringLiteral("13905710001"));

    labourCode(f, "R1");
    labourCode(f, "R1"); // Enter twice adds the item twice
    partCode(f, "P1");
    QCOMPARE(f.labour().size(), 2);
    QCOMPARE(f.parts().size(), 1);
    // Two hours at 40, twice; one part at 30; 10 other.
    f.cellTyped(true, 0, QStringLiteral("sl"), QStringLiteral("1.5"));
    f.AdvEdit9->setValue(Money::fromInt(10));
    f.otherTyped();
    QCOMPARE(f.AdvEdit7->text(), QStringLiteral("45.00"));
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("160.00"));
    QCOMPARE(f.AdvEdit10->text(), QStringLiteral("215.00"));
    QCOMPARE(f.AdvEdit18->text(), QStringLiteral("215.00"));

    answerPrompt(false);
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(s.messages.texts(), QStringList());
    const QSqlDatabase db = s.db();
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK where id='%1' and Dj_zt=4 and YS_je=215 and SS_je=215 "
                                      "and C_Name='周记车行' and CarNO='浙A12345' and wxlb='保养' and XS_CB=15").arg(first)), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange where id='%1' and wx_zt=1 and tc=30").arg(first)), 2);
    QCOMPARE(db::scalar(db, QStringLiteral("select Part_SL from Stock where P_ID='P1'")).toDouble(), 3.5);
    // The form stands ready for the next order.
    QVERIFY(f.parts().isEmpty() && f.labour().isEmpty());
    QVERIFY(f.CustomerId.isEmpty() && f.AdvEdit1->text().isEmpty());
    QCOMPARE(f.AdvEdit10->text(), QStringLiteral("0.00"));
    QVERIFY(f.number() != first);
    QCOMPARE(f.AdvComboBox2->currentText(), QStringLiteral("张明"));
}


// The number the form shows is the one it posts: another window posts under it and the order is
// reverse-settled (archived, its record waiting); shown again, the form shows the next free
// number, and a save posts the number its prompt was shown with.
void TestRepairOrderForm::shownNumberIsPosted()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    const QString day = QStringLiteral("WX") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01-");
    const auto postWith = [&](TF_wx_wxd& form) {
        ready(form);
        customer(form, QStringLiteral("K1"));
        labourCode(form, "R1");
        answerPrompt(false);
        form.save();
        QCOMPARE(s.messages.texts(), QStringList());
    };
    TF_wx_wxd f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.number(), day + QStringLiteral("0001"));
    f.hide(); // another tab chosen

    // Another window posts -0001, which is then reverse-settled.
    {
        TF_wx_wxd other;
        QCOMPARE(other.number(), day + QStringLiteral("0001"));
        postWith(other);
    }
    repair::reverseSettle(DM()->ledgerContext(), day + QStringLiteral("0001"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from wx_fjz where id=:v0"), {day + QStringLiteral("0001")}), 1);
    f.show();
    QCOMPARE(f.number(), day + QStringLiteral("0002"));

    // Taken again while the form is on the screen: the save shows the number it posts.
    {
        TF_wx_wxd other;
        postWith(other);
    }
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK where id=:v0"), {day + QStringLiteral("0002")}), 1);
    QCOMPARE(f.number(), day + QStringLiteral("0002"));
    ready(f);
    customer(f, QStringLiteral("K1"));
    labourCode(f, "R1");
    QString prompted;
    testing::onNextModal([&](QWidget* w) {
        auto* hint = qobject_cast<TF_Hint*>(w);
        QVERIFY(hint);
        prompted = f.number();
        hint->RadioButton2->setChecked(true);
        hint->Button1->click();
    });
    f.save();
    QCOMPARE(s.messages.texts(), QStringList());
    QCOMPARE(prompted, day + QStringLiteral("0003"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK where id=:v0 and Dj_zt=4"), {prompted}), 1);
    QCOMPARE(f.number(), day + QStringLiteral("0004"));
}

void TestRepairOrderForm::refusalsKeepTheEntry()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_wxd f;
    ready(f);
    const QStringList before = testing::dumpTables(s.db());

    struct Case {
        const char* name;
        std::function<void(TF_wx_wxd&)> change;
        QString message;
    };
    const QList<Case> cases{
        {"no lines", [](TF_wx_wxd& g) { g.setLabour({}); g.setParts({}); }, QStringLiteral("请选择待换配件或维修项目！")},
        {"no customer", [](TF_wx_wxd& g) { g.AdvEdit1->clear(); g.CustomerId.clear(); }, QStringLiteral("请选择客户！")},
        {"no warehouse with parts", [](TF_wx_wxd& g) { g.AdvComboBox3->setCurrentIndex(-1); }, QStringLiteral("请选择出货仓库！")},
        {"no handler", [](TF_wx_wxd& g) { g.AdvComboBox2->setCurrentIndex(-1); }, QStringLiteral("请选择经办人！")},
        {"no category", [](TF_wx_wxd& g) { g.AdvComboBox5->setCurrentIndex(-1); }, QStringLiteral("请选择维修类别！")},
        // Two lines of 2,000,000,000 at 30: each fits what the books hold, their sum does not.
        {"parts beyond the books",
         [](TF_wx_wxd& g) {
             g.cellTyped(true, 0, QStringLiteral("sl"), QStringLiteral("2000000000"));
             partCode(g, "P1");
             g.cellTyped(true, 1, QStringLiteral("sl"), QStringLiteral("2000000000"));
         },
         QStringLiteral("配件费用超出范围，请调整后再保存！")},
        {"negative debt", [](TF_wx_wxd& g) { g.AdvEdit18->setValue(Money::fromInt(500)); g.receivedTyped(); },
         QStringLiteral("欠款金额不能为负数，请调整后再保存！")},
    };
    for (const Case& c : cases) {
        customer(f, QStringLiteral("K1"));
        f.setLabour({});
        f.setParts({});
        labourCode(f, "R2");
        partCode(f, "P1");
        ready(f);
        c.change(f);
        s.messages.clear();
        bool prompted = false;
        {
            testing::ModalWatch watch([&](QWidget* d) {
                prompted = true;
                static_cast<QDialog*>(d)->reject();
            });
            f.save();
        }
        QVERIFY2(!prompted, c.name);
        QVERIFY2(s.messages.texts() == QStringList{c.message}, c.name);
        QCOMPARE(testing::dumpTables(s.db()), before);
    }
    // The last refusal kept the lines and the amounts typed.
    QCOMPARE(f.parts().size(), 1);
    QCOMPARE(f.AdvEdit18->text(), QStringLiteral("500.00"));

    // A cell that would give a line amount the books cannot hold is refused as it is typed.
    s.messages.clear();
    f.cellTyped(true, 0, QStringLiteral("dj"), QStringLiteral("9999999999"));
    f.cellTyped(true, 0, QStringLiteral("sl"), QStringLiteral("9999999999"));
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("金额超出范围，请重新输入！")});
    QCOMPARE(f.parts().at(0).line.qty, Fixed4::fromInt(1));
    QCOMPARE(f.AdvEdit7->text(), QStringLiteral("9999999999.00"));
}

void TestRepairOrderForm::shortfallQuestionsInTurn()
{
    testing::OpenSet s;
    session();
    loginState().SysCKTS = true;
    seed(s.db());
    TF_wx_wxd f;
    ready(f);
    customer(f, QStringLiteral("K1"));
    labourCode(f, "R2");
    partCode(f, "P2");
    partCode(f, "P3");
    const QStringList before = testing::dumpTables(s.db());

    // Yes to the first part, No to the second: nothing is posted and the entry stays.
    s.messages.answerNext(QMessageBox::Yes);
    s.messages.answerNext(QMessageBox::No);
    answerPrompt(false);
    f.save();
    QCOMPARE(s.messages.texts().size(), 2);
    QVERIFY(s.messages.texts().at(0).contains(QStringLiteral("配件编号：[P2]")));
    QVERIFY(s.messages.texts().at(1).contains(QStringLiteral("配件编号：[P3]")));
    QCOMPARE(testing::dumpTables(s.db()), before);
    QCOMPARE(f.parts().size(), 2);

    // Without leave to go short the first short part is refused.
    loginState().SysFkc = false;
    s.messages.clear();
    answerPrompt(false);
    f.save();
    QCOMPARE(s.messages.texts().size(), 1);
    QVERIFY(s.messages.last().startsWith(QStringLiteral("配件库存数量小于销售数量：")));
    QCOMPARE(testing::dumpTables(s.db()), before);
    QCOMPARE(f.parts().size(), 2);
}

void TestRepairOrderForm::prepaymentBox()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_wxd f;
    ready(f);
    customer(f, QStringLiteral("K2"));
    QCOMPARE(f.AdvEdit4Label->text(), QStringLiteral("客户预付："));
    QCOMPARE(f.AdvEdit4->text(), QStringLiteral("300.00"));
    QVERIFY(f.CheckBox1->isEnabled() && !f.CheckBox1->isChecked());
    labourCode(f, "R2");
    labourCode(f, "R2"); // 2 × 80 = 160
    f.AdvEdit9->setValue(Money::fromInt(40));
    f.otherTyped();
    // A debt while holding a prepayment is refused until the box is ticked.
    f.AdvEdit18->setValue(Money::fromInt(50));
    f.receivedTyped();
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("该客户有预付款，不能有欠款！"));
    f.CheckBox1->click();
    QCOMPARE(f.AdvEdit18->text(), QStringLiteral("0.00"));
    QCOMPARE(f.AdvEdit11->text(), QStringLiteral("200.00"));
    QCOMPARE(f.AdvEdit20->text(), QStringLiteral("0.00"));
    // The printout's balance after the order: 100 still prepaid.
    QCOMPARE(f.previewData().variables.value(QStringLiteral("客户欠款")), QStringLiteral("客户预付：100.00"));
    const QString number = f.number();
    answerPrompt(false);
    f.save();
    const QSqlDatabase db = s.db();
    QCOMPARE(db::scalar(db, QStringLiteral("select YFK_JE from PJ_CK where id=:v0"), {number}).toDouble(), 200.0);
    QCOMPARE(db::scalar(db, QStringLiteral("select C_Money from CustomerBasic where C_ID='K2'")).toDouble(), -100.0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from KhFk where Fk_ID='%1'").arg(number)), 0);
}

void TestRepairOrderForm::locksSettingsAndListDiscount()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    {
        TF_wx_wxd a;
        a.AdvComboBox2->setCurrentIndex(a.AdvComboBox2->findText(QStringLiteral("张明")));
        a.AdvComboBox3->setCurrentIndex(a.AdvComboBox3->findText(QStringLiteral("总库")));
        a.CheckBox2->click(); // off
        // The parts grid's price moved to the front and widened; kept in "Grid.ini" at closing.
        const int price = a.DBGridEh2->columnIndex(QStringLiteral("dj"));
        a.DBGridEh2->setColumnWidth(price, 133);
        a.DBGridEh2->moveColumn(price, 0);
        QVERIFY(a.close());
    }
    // Without positions 3, 4 and 14 of U_Wx: prices, rates and the date locked.
    loginState().UserName = QStringLiteral("clerk");
    for (int position : {3, 4, 14})
        loginState().UserRights[rights::U_Wx - 1][position - 1] = u'0';
    TF_wx_wxd f;
    QCOMPARE(f.AdvComboBox2->currentText(), QStringLiteral("张明"));
    QCOMPARE(f.AdvComboBox3->currentText(), QStringLiteral("总库"));
    QVERIFY(!f.CheckBox2->isChecked());
    QVERIFY(!f.DateTimePicker3->isEnabled());
    customer(f, QStringLiteral("K1"));
    labourCode(f, "R1");
    partCode(f, "P1");
    partCode(f, "P3");
    using testing::typable;
    QVERIFY(!typable(f.DBGridEh2, QStringLiteral("单价")) && !typable(f.DBGridEh2, QStringLiteral("规格"))
            && typable(f.DBGridEh2, QStringLiteral("数量")));
    QVERIFY(!typable(f.DBGridEh1, QStringLiteral("每工时费用")) && !typable(f.DBGridEh1, QStringLiteral("折扣率"))
            && typable(f.DBGridEh1, QStringLiteral("标准工时")));
    // The lock follows the price column to where the layout put it.
    QCOMPARE(f.DBGridEh2->columns().first().field, QStringLiteral("dj"));
    QCOMPARE(f.DBGridEh2->columns().first().width, 133);

    // "本单折扣" of the parts list: 0.8 on every part line, the labour untouched.
    testing::onNextModal([](QWidget* w) {
        auto* d = qobject_cast<TF_bdzk*>(w);
        QVERIFY(d);
        d->AdvEdit1->setText(QStringLiteral("0.8"));
        d->Button1Click();
    });
    f.pageDiscount(true);
    QCOMPARE(f.parts().at(1).line.amount, Fixed4::fromString(QStringLiteral("6.4")));
    QCOMPARE(f.AdvEdit7->text(), QStringLiteral("30.40"));
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("80.00"));
    // "规格" changes only the 规格 text.
    f.cellTyped(true, 0, QStringLiteral("p_type"), QStringLiteral("0.5"));
    QCOMPARE(f.parts().at(0).type, QStringLiteral("0.5"));
    QCOMPARE(f.parts().at(0).line.amount, Fixed4::fromInt(24));
}

void TestRepairOrderForm::partsEditor()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_wxd f;
    customer(f, QStringLiteral("K1"));
    partCode(f, "P1");
    f.setCurrentPart(0, QStringLiteral("p_name"));
    Q_EMIT f.DBGridEh2->view()->doubleClicked(f.DBGridEh2->view()->currentIndex()); // a double-click on the line opens the editor
    QVERIFY(f.Panel3->isVisibleTo(&f));
    QCOMPARE(f.AdvEdit15->text(), QStringLiteral("30.00"));
    f.AdvEdit16->setText(QStringLiteral("0.9"));
    f.AdvEdit17->setText(QStringLiteral("2"));
    QCOMPARE(f.AdvEdit26->text(), QStringLiteral("54.00"));
    f.SpeedButton9->click();
    QVERIFY(!f.Panel3->isVisibleTo(&f));
    QCOMPARE(f.parts().first().line.rate, Fixed4::fromString(QStringLiteral("0.9")));
    QCOMPARE(f.AdvEdit7->text(), QStringLiteral("54.00"));
    QCOMPARE(f.AdvEdit18->text(), QStringLiteral("54.00"));
    // Cancel writes nothing back.
    f.modifyPart();
    f.AdvEdit17->setText(QStringLiteral("7"));
    f.SpeedButton10->click();
    QCOMPARE(f.AdvEdit7->text(), QStringLiteral("54.00"));

    // Without position 3 the price and the rate are locked in the editor.
    loginState().UserName = QStringLiteral("clerk");
    loginState().UserRights[rights::U_Wx - 1][2] = u'0';
    TF_wx_wxd g;
    customer(g, QStringLiteral("K1"));
    partCode(g, "P1");
    g.setCurrentPart(0);
    g.modifyPart();
    QVERIFY(!g.AdvEdit15->isEnabled() && !g.AdvEdit16->isEnabled() && g.AdvEdit17->isEnabled());
}

// "修改维修" opens the labour editor; Enter walks 标准工时 → 折扣率 → 每工时收费 → confirmed. With
// labour prices locked, Enter in 标准工时 confirms at once. A double-click on a labour line opens
// nothing here.
void TestRepairOrderForm::labourEditor()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const auto retype = [](QLineEdit* e, const char* text) {
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(text));
    };
    {
        TF_wx_wxd f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        customer(f, QStringLiteral("K1"));
        labourCode(f, "R1"); // 2 h at 40
        QTableView* g = f.DBGridEh1->view();
        const QPoint at = g->visualRect(g->model()->index(0, testing::titled(f.DBGridEh1, QStringLiteral("维修项目名称")))).center();
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!f.Panel2->isVisible());
        const int least = f.minimumSizeHint().height();
        f.SpeedButton3->click();
        QVERIFY(f.Panel2->isVisible());
        // The grid gives the editor its room: the form needs no more height than before.
        QVERIFY(f.minimumSizeHint().height() <= least);
        QCOMPARE(QApplication::focusWidget(), f.AdvEdit27);
        retype(f.AdvEdit27, "3");
        enter(f.AdvEdit27);
        QCOMPARE(QApplication::focusWidget(), f.AdvEdit28);
        enter(f.AdvEdit28);
        QCOMPARE(QApplication::focusWidget(), f.AdvEdit29);
        retype(f.AdvEdit29, "50");
        enter(f.AdvEdit29);
        QVERIFY(!f.Panel2->isVisible());
        QCOMPARE(f.minimumSizeHint().height(), least);
        QCOMPARE(f.labour()[0].line.amount, Money::fromInt(150));
        QCOMPARE(f.AdvEdit8->text(), QStringLiteral("150.00"));
        QCOMPARE(f.AdvEdit18->text(), QStringLiteral("150.00"));
    }
    loginState().UserName = QStringLiteral("clerk");
    loginState().UserRights[rights::U_Wx - 1][3] = u'0';
    TF_wx_wxd f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    customer(f, QStringLiteral("K1"));
    labourCode(f, "R1");
    f.SpeedButton3->click();
    QVERIFY(!f.AdvEdit28->isEnabled() && !f.AdvEdit29->isEnabled());
    retype(f.AdvEdit27, "3");
    enter(f.AdvEdit27);
    QVERIFY(!f.Panel2->isVisible());
    QCOMPARE(f.labour()[0].line.amount, Money::fromInt(120));
}

// The line buttons' hints name F8, F9 and F10, but the form takes no such keys: from the labour
// code box or the labour grid they add, edit and delete nothing, while F2 from the same places
// reaches the form and puts the focus into the code box.
void TestRepairOrderForm::lineButtonKeysAreNotHandled()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_wxd f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    customer(f, QStringLiteral("K1"));
    labourCode(f, "R1");
    QCOMPARE(f.labour().size(), 1);
    for (QWidget* from : {static_cast<QWidget*>(f.AdvEdit13), static_cast<QWidget*>(f.DBGridEh1->view())}) {
        for (Qt::Key key : {Qt::Key_F8, Qt::Key_F9, Qt::Key_F10}) {
            from->setFocus();
            QTest::keyClick(from, key);
            QVERIFY2(!f.Panel2->isVisible(), qPrintable(from->objectName()));
            QCOMPARE(f.labour().size(), 1);
        }
        f.AdvEdit1->setFocus();
        QTest::keyClick(from, Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), f.AdvEdit13);
    }
}

// The keys start in 客户名称; Enter in the plate runs the lookup and moves to 维修类别.
void TestRepairOrderForm::openingFocusAndPlateEnter()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    QWidget host;
    auto* before = new QLineEdit(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    before->setFocus();
    auto* f = new TF_wx_wxd(&host);
    f->show();
    QTRY_COMPARE(QApplication::focusWidget(), f->AdvEdit1);
    f->AdvComboBox1->setFocus();
    f->AdvComboBox1->setEditText(QStringLiteral("12345"));
    enter(f->AdvComboBox1->lineEdit());
    QCOMPARE(QApplication::focusWidget(), f->AdvComboBox5);
    QCOMPARE(f->AdvComboBox1->currentText(), QStringLiteral("浙A12345"));
    QCOMPARE(f->CustomerId, QStringLiteral("K1"));
}

// Docked in the main window at a 1366x768 screen's sizes, the order leaves the window's height
// alone and shows a useful number of labour lines; its buttons stand and take Tab in their order.
// 维修类别 lists the categories only: nothing chosen at first and after a posting, and Enter in
// the opened list picks the first category, so the posting takes it.
void TestRepairOrderForm::categoryListHasNoBlank()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    db::exec(s.db(), QStringLiteral("insert into wxlb(wxlb) values('钣金')"));
    TF_wx_wxd f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(f.AdvComboBox5->count(), 2);
    QCOMPARE(f.AdvComboBox5->itemText(0), QStringLiteral("保养"));
    QCOMPARE(f.AdvComboBox5->currentIndex(), -1);
    ready(f);
    f.AdvComboBox5->setCurrentIndex(-1);
    customer(f, QStringLiteral("K1"));
    labourCode(f, "R1");
    f.AdvComboBox5->setFocus();
    f.AdvComboBox5->showPopup();
    QTRY_VERIFY(f.AdvComboBox5->view()->isVisible());
    QTest::keyClick(f.AdvComboBox5->view(), Qt::Key_Return);
    QCOMPARE(f.AdvComboBox5->currentText(), QStringLiteral("保养"));
    answerPrompt(false);
    f.save();
    QCOMPARE(s.messages.texts(), QStringList());
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from PJ_CK where wxlb='保养'")), 1);
    QCOMPARE(f.AdvComboBox5->currentIndex(), -1);
    QCOMPARE(f.AdvComboBox5->count(), 2);
}

void TestRepairOrderForm::fitsASmallScreen()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TForm1 main;
    main.resize(1024, 720); // the window before it is maximized
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto* f = qobject_cast<TF_wx_wxd*>(main.dock(QStringLiteral("F_wx_wxd"), QString(), [] { return new TF_wx_wxd; }));
    QVERIFY(f);
    QCoreApplication::processEvents();
    QCOMPARE(main.size(), QSize(1024, 720));
    QVERIFY(main.statusBar()->isVisible());
    const auto labourRows = [f] { return f->DBGridEh1->view()->viewport()->height() / f->DBGridEh1->rowHeight(); };
    QVERIFY2(labourRows() >= 4, qPrintable(QString::number(labourRows())));
    main.resize(1366, 740); // maximized under a title bar
    QCoreApplication::processEvents();
    QCOMPARE(main.size(), QSize(1366, 740));
    QVERIFY2(labourRows() >= 7, qPrintable(QString::number(labourRows())));
    // Wider than its design, the window stands centred in its tab.
    const QWidget* body = f->findChild<QWidget*>(QStringLiteral("Body"));
    QVERIFY(body);
    const int left = body->x(), right = f->width() - body->geometry().right() - 1;
    QVERIFY2(left > 0 && std::abs(left - right) <= 1, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
    // 维修类别 and its button take their caption's columns as 联系电话 above them does.
    QVERIFY2(f->AdvComboBox5->width() >= f->AdvEdit3->width() - f->SpeedButton11->width() - 12,
             qPrintable(QStringLiteral("%1 %2").arg(f->AdvComboBox5->width()).arg(f->AdvEdit3->width())));

    const QList<QPushButton*> buttons{f->Button1, f->Button2, f->Button3, f->Button4};
    QStringList captions;
    for (QPushButton* b : buttons)
        captions << b->text();
    QCOMPARE(captions, (QStringList{QStringLiteral("保存(F5)"), QStringLiteral("退出(Esc)"), QStringLiteral("预览报表"), QStringLiteral("打开(F4)")}));
    const auto before = [](const QWidget* a, const QWidget* b) { return a->y() < b->y() || (a->y() == b->y() && a->x() < b->x()); };
    QVERIFY(before(f->Button1, f->Button2) && before(f->Button2, f->Button3) && before(f->Button3, f->Button4));
    // Down the customer group row by row (a date-time box left at once), the labour page, the
    // fees, then the buttons; the main window's own widgets come after.
    const QStringList walk = testing::tabWalk(f->AdvEdit1, false, 80);
    const QStringList order{"AdvEdit1",      "SpeedButton1", "AdvEdit2",    "AdvEdit3",       "AdvComboBox1",  "AdvEdit5",
                            "AdvComboBox5",  "SpeedButton11", "DateTimePicker3", "AdvDateTimePicker1", "AdvDateTimePicker2",
                            "AdvEdit6",      "AdvEdit21",    "AdvEdit22",   "AdvEdit23",      "AdvComboBox2",  "AdvEdit24",
                            "AdvEditBtn1",   "AdvEditBtn1Button", "SpeedButton12", "CheckBox4", "AdvComboBox4", "AdvEdit25",
                            "qt_tabwidget_tabbar", "AdvEdit13", "SpeedButton2", "SpeedButton3", "SpeedButton4", "DBGridEh1",
                            "AdvEdit9",      "AdvEdit18",    "AdvEdit31",   "AdvEdit19",      "AdvEdit20",     "CheckBox3",
                            "CheckBox2",     "Button1",      "Button2",     "Button3",        "Button4"};
    QCOMPARE(walk.mid(0, order.size()), order);
}

// Several customers found: their list shows every column with its whole title, within the form.
void TestRepairOrderForm::customerListShowsEveryTitle()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_wxd f;
    f.resize(1024, 700);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QStringList cut;
    int rows = 0;
    testing::onNextModal([&](QWidget* w) {
        auto* grid = w->findChild<QTableWidget*>(QStringLiteral("DBGridEh3"));
        QVERIFY(grid);
        rows = grid->rowCount();
        QHeaderView* titles = grid->horizontalHeader();
        for (int c = 0; c < grid->columnCount(); ++c) {
            const int right = grid->columnViewportPosition(c) + grid->columnWidth(c);
            if (grid->columnWidth(c) < titles->sectionSizeHint(c) || right > grid->viewport()->width())
                cut << grid->horizontalHeaderItem(c)->text();
        }
        QVERIFY(w->width() <= f.width());
        static_cast<QDialog*>(w)->reject();
    });
    f.AdvEdit1->setText(QStringLiteral("K"));
    enter(f.AdvEdit1);
    QCOMPARE(rows, 3);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u';')));

    QVERIFY(f.CustomerId.isEmpty()); // cancelled: nothing taken
}

void TestRepairOrderForm::registryAndModalDialog()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    registerOnce();
    {
        testing::DockedForms docked;
        QVERIFY(docked.run(QStringLiteral("WX"), QStringLiteral("AdvShapeButton2")));
        QCOMPARE(docked.forms.size(), 1);
        QVERIFY(qobject_cast<TF_wx_wxd*>(docked.forms.first()));
        QCOMPARE(docked.forms.first()->objectName(), QStringLiteral("F_wx_wxd"));
    }
    // Inside a modal dialog Esc closes the form and the dialog; with parts lines it asks first.
    auto* f = new TF_wx_wxd;
    customer(*f, QStringLiteral("K1"));
    partCode(*f, "P1");
    s.messages.answerNext(QMessageBox::No);
    s.messages.answerNext(QMessageBox::Yes);
    bool keptOnNo = false;
    testing::onNextModal([&](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("F_wx_wxd_dialog"));
        auto* form = w->findChild<TF_wx_wxd*>();
        QVERIFY(form);
        QTest::keyClick(form, Qt::Key_Escape);
        keptOnNo = form->isVisible() && w->isVisible();
        QTest::keyClick(form, Qt::Key_Escape);
    });
    const int r = repair::RepairEntryForm::execModal(f, nullptr);
    QCOMPARE(r, int(QDialog::Accepted));
    QVERIFY(keptOnNo);
    QCOMPARE(s.messages.texts(), (QStringList{QStringLiteral("是否确认要退出维修单?"), QStringLiteral("是否确认要退出维修单?")}));
}

void TestRepairOrderForm::vehicleQuestion()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    TF_wx_wxd f;
    ready(f);
    customer(f, QStringLiteral("K1"));
    labourCode(f, "R2");
    f.AdvComboBox1->setEditText(QStringLiteral("浙C00000"));
    const QStringList before = testing::dumpTables(db);

    // Yes opens the customer editor filled from the order; cancelling it saves nothing.
    s.messages.answerNext(QMessageBox::Yes);
    bool filled = false;
    testing::onNextModal([&](QWidget* w) {
        auto* editor = qobject_cast<TF_Set_CustomerAdd*>(w);
        QVERIFY(editor);
        filled = editor->AdvEdit2->text() == QStringLiteral("周记车行") && editor->vehicleCell(1, 0) == QStringLiteral("浙C00000")
                 && editor->RadioButton2->isChecked();
        editor->reject();
    });
    f.save();
    QVERIFY(filled);
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("该客户的车辆信息不存在，是否要保存？")});
    QCOMPARE(testing::dumpTables(db), before);
    QCOMPARE(f.labour().size(), 1);

    // No posts the order without registering the vehicle.
    s.messages.answerNext(QMessageBox::No);
    answerPrompt(false);
    f.save();
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK where Dj_zt=4 and CarNO='浙C00000'")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from C_CarBasic where C_CarNO='浙C00000'")), 0);
}

// A customer typed by hand with a plate not on record: the vehicle question comes after the other
// checks. Yes opens the customer editor: cancelled, nothing is saved; saved, the order is that
// customer's and may owe. No posts a walk-in under the name typed while nothing is owed, and
// refuses one that owes.
void TestRepairOrderForm::typedCustomer_data()
{
    QTest::addColumn<int>("answer");     // the vehicle question
    QTest::addColumn<QString>("editor"); // "", "cancel", "save"
    QTest::addColumn<bool>("owing");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("posted"); // C_id|C_Name|the customer's C_Money; "" nothing written
    const QString question = QStringLiteral("该客户的车辆信息不存在，是否要保存？");
    QTest::newRow("No, paid") << int(QMessageBox::No) << "" << false << QStringList{question} << "|路人甲|";
    QTest::newRow("No, owing") << int(QMessageBox::No) << "" << true
                               << QStringList{question, QStringLiteral("该客户未登记，不能欠款或扣除预付款，请选择客户！")} << "";
    QTest::newRow("Yes, cancelled") << int(QMessageBox::Yes) << "cancel" << false << QStringList{question} << "";
    QTest::newRow("Yes, saved, owing") << int(QMessageBox::Yes) << "save" << true << QStringList{question} << "new|路人甲|50.0000";
}

void TestRepairOrderForm::typedCustomer()
{
    QFETCH(int, answer);
    QFETCH(QString, editor);
    QFETCH(bool, owing);
    QFETCH(QStringList, messages);
    QFETCH(QString, posted);
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    TF_wx_wxd f;
    ready(f);
    testing::typeInto(f.AdvEdit1, QStringLiteral("路人甲"));
    f.AdvEdit2->setText(QStringLiteral("路先生"));
    f.AdvEdit3->setText(QStringLiteral("13800000009"));
    f.AdvComboBox1->setEditText(QStringLiteral("浙C99999"));
    labourCode(f, "R2");
    if (owing) {
        f.AdvEdit18->setValue(Money::fromInt(30));
        f.receivedTyped();
    }
    const QString number = f.number();
    const QStringList before = testing::dumpTables(db);

    s.messages.answerNext(QMessageBox::StandardButton(answer));
    QStringList seen;
    testing::ModalWatch watch(
        [&](QWidget* w) {
            if (auto* e = qobject_cast<TF_Set_CustomerAdd*>(w)) {
                seen << QStringLiteral("editor");
                QCOMPARE(e->AdvEdit2->text(), QStringLiteral("路人甲"));
                QCOMPARE(e->vehicleCell(1, 0), QStringLiteral("浙C99999"));
                if (editor == QStringLiteral("cancel")) {
                    e->reject();
                    return;
                }
                e->AdvEdit3->setText(QStringLiteral("路太太"));
                e->AdvEditBtn1->setText(QStringLiteral("普通客户"));
                e->CustomerTypeCode = QStringLiteral("00000001");
                e->Button1->click();
            } else if (auto* hint = qobject_cast<TF_Hint*>(w)) {
                seen << QStringLiteral("prompt");
                hint->RadioButton2->setChecked(true);
                hint->Button1->click();
            } else {
                static_cast<QDialog*>(w)->reject();
            }
        },
        testing::ModalWatch::Every);
    f.save();
    QCOMPARE(s.messages.texts(), messages);
    QCOMPARE(seen.contains(QStringLiteral("editor")), !editor.isEmpty());
    QCOMPARE(seen.contains(QStringLiteral("prompt")), editor != QStringLiteral("cancel"));
    if (posted.isEmpty()) {
        QCOMPARE(testing::dumpTables(db), before);
        QCOMPARE(f.AdvEdit1->text(), QStringLiteral("路人甲")); // the entry stays
        QCOMPARE(f.labour().size(), 1);
        return;
    }
    const QString code = row(db, QStringLiteral("select coalesce(max(C_ID),'') from CustomerBasic where C_Name='路人甲'"), {});
    QCOMPARE(code.isEmpty(), editor.isEmpty());
    QCOMPARE(row(db, QStringLiteral("select C_id||'|'||C_Name||'|'||coalesce((select printf('%.4f',C_Money) from CustomerBasic "
                                    "where C_ID=PJ_CK.C_id),'') from PJ_CK where id=:v0"),
                 {number}),
             QString(posted).replace(QStringLiteral("new"), code));
    if (!code.isEmpty()) // the contact the editor saved came back with the code
        QCOMPARE(row(db, QStringLiteral("select Linkman from PJ_CK where id=:v0"), {number}), QStringLiteral("路太太"));
    // Nobody else's balance moved.
    QCOMPARE(row(db, QStringLiteral("select group_concat(printf('%.2f',C_Money)) from CustomerBasic where C_ID in ('K1','K2','K3')"), {}),
             QStringLiteral("0.00,-300.00,100.00"));
}

// Typed over, the customer's name leaves the order a typed customer's: the code, the address, the
// rates and the balance with the prepayment box go, in both windows on the repair entry body.
void TestRepairOrderForm::typedOverNameDropsTheCustomer_data()
{
    QTest::addColumn<bool>("settlement");
    QTest::newRow("quick order") << false;
    QTest::newRow("settlement") << true;
}

void TestRepairOrderForm::typedOverNameDropsTheCustomer()
{
    QFETCH(bool, settlement);
    testing::OpenSet s;
    session();
    seed(s.db());
    db::exec(s.db(), QStringLiteral("update CustomerBasic set PJ_zk=0.9,WX_zk=0.8 where C_ID='K2'"));
    std::unique_ptr<repair::RepairEntryForm> form;
    if (settlement)
        form = std::make_unique<TF_wx_fyjs>();
    else
        form = std::make_unique<TF_wx_wxd>();
    repair::RepairEntryForm& f = *form;
    const auto k2 = repairintake::repairCustomer(s.db(), QStringLiteral("K2"));
    f.takeCustomer(*k2, true); // as the customer picker takes it
    QCOMPARE(f.CustomerId, QStringLiteral("K2"));
    QCOMPARE(f.AdvEdit4Label->text(), QStringLiteral("客户预付："));
    f.setLabour({*repair::labourByCode(s.db(), QStringLiteral("R2"), Money::fromInt(1))});
    f.tickDeduction(true);
    QCOMPARE(f.AdvEdit11->text(), QStringLiteral("80.00"));

    f.AdvEdit1->selectAll();
    testing::typeInto(f.AdvEdit1, QStringLiteral("路人甲"));
    QCOMPARE(f.AdvEdit1->text(), QStringLiteral("路人甲"));
    QVERIFY(f.CustomerId.isEmpty());
    QVERIFY(f.CustomerAddress.isEmpty());
    QCOMPARE(f.PartsDiscountRate, Money::fromInt(1));
    QCOMPARE(f.LabourDiscountRate, Money::fromInt(1));
    QCOMPARE(f.AdvEdit4Label->text(), QStringLiteral("客户欠款："));
    QCOMPARE(f.AdvEdit4->text(), QStringLiteral("0.00"));
    QVERIFY(!f.CheckBox1->isEnabled() && !f.CheckBox1->isChecked());
    // The prepayment it used goes as when the box is unticked: received is the total again.
    QCOMPARE(f.AdvEdit11->text(), QStringLiteral("0.00"));
    QCOMPARE(f.AdvEdit18->text(), QStringLiteral("80.00"));
    QCOMPARE(f.AdvEdit20->text(), QStringLiteral("0.00"));
    // Typing on leaves it so; a customer taken again is taken whole.
    testing::typeInto(f.AdvEdit1, QStringLiteral("乙"));
    QVERIFY(f.CustomerId.isEmpty());
    f.takeCustomer(*k2, true);
    QCOMPARE(f.CustomerId, QStringLiteral("K2"));
    QCOMPARE(f.AdvEdit4->text(), QStringLiteral("300.00"));
}

// An estimate whose customer was typed over (周记车行, K1, taken by search, then 路人甲 typed) is a
// typed customer's, saved without the code; handed to a repair order, owing is refused and paid
// posts a walk-in: K1's balance never grows. An estimate stored with the code under the typed name
// (before a typed name dropped it) is handed over the same way.
void TestRepairOrderForm::typedOverEstimateBooksNoDebt()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    TF_wx_Quotations e;
    e.CheckBox2->setChecked(false);
    e.customer->AdvEdit1->setText(QStringLiteral("K1"));
    enter(e.customer->AdvEdit1);
    QCOMPARE(e.CustomerId(), QStringLiteral("K1"));
    e.customer->AdvEdit1->selectAll();
    testing::typeInto(e.customer->AdvEdit1, QStringLiteral("路人甲"));
    e.customer->setPlate(QStringLiteral("浙C99999"));
    e.AdvComboBox2->setCurrentIndex(e.AdvComboBox2->findText(QStringLiteral("张明")));
    e.AdvComboBox3->setCurrentIndex(e.AdvComboBox3->findText(QStringLiteral("保养")));
    e.AdvEdit24->setText(QStringLiteral("R2"));
    enter(e.AdvEdit24);
    s.messages.answerNext(QMessageBox::No);
    e.save();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("该客户的车辆信息不存在，是否要保存？")});
    const QString saved = row(db, QStringLiteral("select id from Quotations"), {});
    QCOMPARE(row(db, QStringLiteral("select C_ID||'|'||C_Name from Quotations where id=:v0"), {saved}), QStringLiteral("|路人甲"));
    // The same estimate as an earlier save left it: K1's code under the typed name.
    db::exec(db, QStringLiteral("insert into Quotations(id,Date_Time,C_ID,C_Name,CarNO,wxlb,Personnel_Name,XS_ZT,P_ID,P_Name,dj,sl,"
                                "dzl,zje,wx_zt,Other_je) select 'GJ-OLD',Date_Time,'K1',C_Name,CarNO,wxlb,Personnel_Name,XS_ZT,P_ID,"
                                "P_Name,dj,sl,dzl,zje,wx_zt,Other_je from Quotations where id=:v0"),
             {saved});

    for (const QString& id : {saved, QStringLiteral("GJ-OLD")}) {
        s.messages.clear();
        TF_wx_wxd f;
        f.takeEstimate(*repairintake::estimateHead(db, id));
        ready(f);
        QVERIFY2(f.CustomerId.isEmpty(), qPrintable(id));
        QCOMPARE(f.AdvEdit1->text(), QStringLiteral("路人甲"));
        QCOMPARE(f.AdvEdit4->text(), QStringLiteral("0.00"));
        // Owing: refused at the posting, nothing booked.
        f.AdvEdit18->setValue(Money::fromInt(30));
        f.receivedTyped();
        const QStringList before = testing::dumpTables(db);
        s.messages.answerNext(QMessageBox::No);
        answerPrompt(false);
        f.save();
        QCOMPARE(s.messages.texts().last(), QStringLiteral("该客户未登记，不能欠款或扣除预付款，请选择客户！"));
        QCOMPARE(testing::dumpTables(db), before);
        // Paid: posted under the name shown, with no code.
        f.AdvEdit18->setValue(Money::fromInt(80));
        f.receivedTyped();
        const QString number = f.number();
        s.messages.answerNext(QMessageBox::No);
        answerPrompt(false);
        f.save();
        QCOMPARE(row(db, QStringLiteral("select printf('%s|%s|%.2f',C_id,C_Name,YS_je) from PJ_CK where id=:v0"), {number}),
                 QStringLiteral("|路人甲|80.00"));
        QCOMPARE(row(db, QStringLiteral("select printf('%.2f',C_Money) from CustomerBasic where C_ID='K1'"), {}), QStringLiteral("0.00"));
        QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where id=:v0 and XS_ZT=3"), {id}), 1);
    }
}

void TestRepairOrderForm::dateRenumbers()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    db::exec(s.db(), QStringLiteral("insert into StockChange(id,Zt,P_ID,Date_Time,U_Name) values('WX2026110301-0007',6,'R2',"
                                    "'2026-11-03 09:00:00','admin')"));
    TF_wx_wxd f;
    f.DateTimePicker3->setDate(QDate(2026, 11, 3));
    QCOMPARE(f.number(), QStringLiteral("WX2026110301-0008"));
    f.DateTimePicker3->setDate(QDate(2026, 11, 4));
    QCOMPARE(f.number(), QStringLiteral("WX2026110401-0001"));
}

void TestRepairOrderForm::openerDraftPage()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_wxd f;
    ready(f);
    customer(f, QStringLiteral("K1"));
    labourCode(f, "R1");
    partCode(f, "P1");
    answerPrompt(true);
    f.save();
    const QString id = db::scalar(s.db(), QStringLiteral("select id from TempSheet limit 1")).toString();

    // F4: the opener on its drafts page; the chosen draft fills the order.
    bool tabs = false;
    testing::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<docservices::TF_OpenTempSheet*>(w);
        QVERIFY(d);
        using docservices::SheetTab;
        tabs = d->tabShown(SheetTab::Drafts) && d->tabShown(SheetTab::Estimates) && d->tabShown(SheetTab::ReverseSettled)
               && !d->tabShown(SheetTab::Receipts) && !d->tabShown(SheetTab::Sales);
        d->PageControl1->setCurrentIndex(int(SheetTab::Drafts));
        d->list(SheetTab::Drafts)->setCurrentRow(0);
        d->SpeedButton2Click();
    });
    QTest::keyClick(&f, Qt::Key_F4);
    QVERIFY(tabs);
    QCOMPARE(f.DraftId, id);
    QCOMPARE(f.parts().size(), 1);
    QCOMPARE(f.labour().size(), 1);
    QCOMPARE(f.CustomerId, QStringLiteral("K1"));
}

void TestRepairOrderForm::draftSavedTwiceKeepsItsRows()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    TF_wx_wxd f;
    ready(f);
    customer(f, QStringLiteral("K1"));
    partCode(f, "P1");
    partCode(f, "P2");
    partCode(f, "P3");
    labourCode(f, "R1");
    labourCode(f, "R2");
    f.AdvEdit25->setText(QStringLiteral("客户自带机油"));
    answerPrompt(true);
    f.save();
    QVERIFY(f.parts().isEmpty());
    const QString id = db::scalar(db, QStringLiteral("select id from TempSheet where Zt=6 limit 1")).toString();
    QVERIFY(id.startsWith(QStringLiteral("T-")));
    QCOMPARE(count(db, QStringLiteral("select count(*) from TempSheet where id='%1' and Zt=6 and Provide_id='K1' and "
                                      "CarNO='浙A12345' and InvoiceNO='保养' and dj_bz='客户自带机油'").arg(id)), 5);
    QCOMPARE(count(db, QStringLiteral("select count(*) from TempSheet where id='%1' and wx_zt=1").arg(id)), 2);

    f.loadDraft(id);
    QCOMPARE(f.DraftId, id);
    QCOMPARE(f.parts().size(), 3);
    QCOMPARE(f.labour().size(), 2);
    QCOMPARE(f.AdvEdit25->text(), QStringLiteral("客户自带机油"));
    QCOMPARE(f.AdvComboBox1->currentText(), QStringLiteral("浙A12345"));
    answerPrompt(true);
    f.save();
    QCOMPARE(count(db, QStringLiteral("select count(*) from TempSheet")), 5);
    QCOMPARE(count(db, QStringLiteral("select count(*) from TempSheet where id='%1'").arg(id)), 5);

    // Posting the reopened draft uses it up whole.
    f.loadDraft(id);
    answerPrompt(false);
    loginState().SysFkc = true;
    f.save();
    QCOMPARE(count(db, QStringLiteral("select count(*) from TempSheet where id='%1' and SaveZT=1").arg(id)), 5);

    // A draft whose customer is gone loads its lines only and is not linked.
    db::exec(db, QStringLiteral("update TempSheet set Provide_id='gone'"));
    f.loadDraft(id);
    QCOMPARE(f.parts().size(), 3);
    QVERIFY(f.DraftId.isEmpty());
}

void TestRepairOrderForm::estimateFillsAnOrder()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    db::execScript(db, QStringLiteral(
        "insert into Quotations(id,C_ID,CarNO,wxlb,C_Type,Begin_Date_Time,End_Date_Time,yl,lcs,sxr_Tel,gzms,Other_je,XS_ZT,"
        "P_ID,P_Name,P_Unit,dj,sl,dzl,zje,wx_zt,C_Linkman,C_Tel) values"
        "('GJ1','K2','浙B88888','保养','大众','2026-12-14 09:00:00','2026-12-14 17:00:00','半箱',42000,'13800000000','异响',15,0,"
        "'P1','刹车片','套',30,2,1,60,0,'李明','0571-1234'),"
        "('GJ1','K2','浙B88888','保养','大众','2026-12-14 09:00:00','2026-12-14 17:00:00','半箱',42000,'13800000000','异响',15,0,"
        "'R1','更换刹车片','',40,2,1,80,1,'李明','0571-1234')"));
    TF_wx_wxd f;
    ready(f);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // Leaving the plate typed as its last characters finds the open estimate and its customer.
    f.AdvComboBox1->setFocus();
    f.AdvComboBox1->setEditText(QStringLiteral("8888"));
    f.AdvEdit5->setFocus();
    QTRY_COMPARE(f.EstimateId, QStringLiteral("GJ1"));
    QCOMPARE(f.AdvComboBox1->currentText(), QStringLiteral("浙B88888"));
    QCOMPARE(f.CustomerId, QStringLiteral("K2"));
    QCOMPARE(f.parts().size(), 1);
    QCOMPARE(f.labour().size(), 1);
    QCOMPARE(f.AdvEdit10->text(), QStringLiteral("155.00"));
    QCOMPARE(f.AdvEdit24->text(), QStringLiteral("13800000000"));

    // The opener's estimate page fills the same order; posting closes the estimate.
    f.ResetOrder();
    f.loadEstimate(QStringLiteral("GJ1"));
    QCOMPARE(f.EstimateId, QStringLiteral("GJ1"));
    QCOMPARE(f.AdvEdit2->text(), QStringLiteral("李明"));
    QCOMPARE(f.AdvEdit21->value(), Fixed4::fromInt(42000));
    ready(f);
    answerPrompt(false);
    f.save();
    QCOMPARE(s.messages.texts(), QStringList());
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where id='GJ1' and XS_ZT=3")), 2);
}

// "生成维修单" of the estimate query, on an estimate of today: asked first; the order opens modally
// with the estimate's customer (its balance on record), vehicle, times, faults, remark, other fee,
// lines and number; posted, it settles the estimate; "退出" closes the order's dialog and the list
// shows the estimate settled.
void TestRepairOrderForm::estimateQueryHandsOver()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    registerOnce();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    db::execScript(db, QStringLiteral(
        "update CustomerBasic set C_Money=100 where C_ID='K1';\n"
        "insert into Quotations(id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,wxlb,C_Type,Begin_Date_Time,End_Date_Time,yl,lcs,"
        "sxr_Tel,gzms,fdjh,cjh,bz,Other_je,Personnel_Name,PJ_je,WX_je,XS_ZT,P_ID,P_Name,P_Unit,dj,sl,dzl,zje,wx_zt) values"
        "('GJ1','%1 08:00:00','K1','周记车行','周太太','13900000001','浙A12345','保养','丰田卡罗拉','2026-12-14 09:00:00',"
        "'2026-12-14 17:30:00','半箱',42000,'13800000000','异响;漏油','E9','F9','客户自带机油',15,'张明',60,80,1,"
        "'P1','刹车片','套',30,2,1,60,0),"
        "('GJ1','%1 08:00:00','K1','周记车行','周太太','13900000001','浙A12345','保养','丰田卡罗拉','2026-12-14 09:00:00',"
        "'2026-12-14 17:30:00','半箱',42000,'13800000000','异响;漏油','E9','F9','客户自带机油',15,'张明',60,80,1,"
        "'R1','更换刹车片','',40,2,1,80,1)").arg(today));

    TF_wx_QuotationsCX query;
    query.show();
    QVERIFY(QTest::qWaitForWindowExposed(&query));
    repairintake::EstimateQueryWindow* list = query.body;
    QTRY_COMPARE(list->DBGridEh1->rowCount(), 1);
    list->DBGridEh1->setCurrentRow(0);
    QAction* handOver = nullptr;
    for (QAction* a : list->DBGridEh1->popupMenu()->actions())
        if (a->text() == QStringLiteral("生成维修单"))
            handOver = a;
    QVERIFY(handOver);

    QStringList shown;
    QString number;
    bool closed = false;
    s.messages.answerNext(QMessageBox::Yes);
    testing::onNextModal([&](QWidget* w) {
        auto* f = w->findChild<TF_wx_wxd*>();
        QVERIFY(f);
        shown << f->CustomerId << f->AdvEdit1->text() << f->AdvEdit2->text() << f->AdvEdit3->text() << f->AdvEdit4Label->text()
              << f->AdvEdit4->text() << f->AdvComboBox1->currentText() << f->AdvEdit5->text() << f->AdvComboBox5->currentText()
              << f->AdvComboBox2->currentText()
              << f->AdvDateTimePicker1->dateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))
              << f->AdvDateTimePicker2->dateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")) << f->AdvEdit6->text()
              << f->AdvEdit21->text() << f->AdvEdit22->text() << f->AdvEdit23->text() << f->AdvEdit24->text()
              << f->AdvEditBtn1->text() << f->AdvEdit25->text() << f->AdvEdit9->text() << f->EstimateId
              << QString::number(f->parts().size()) << QString::number(f->labour().size()) << f->AdvEdit10->text();
        number = f->number();
        ready(*f);
        answerPrompt(false);
        QTest::keyClick(f, Qt::Key_F5);
        // "退出" closes the order and its dialog.
        f->Button2->click();
        QTRY_VERIFY(!w->isVisible());
        closed = true;
    });
    handOver->trigger();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("确认要生成维修单吗?")});
    QVERIFY(closed);
    QCOMPARE(shown, (QStringList{"K1", "周记车行", "周太太", "13900000001", "客户欠款：", "100.00", "浙A12345", "丰田卡罗拉", "保养",
                                 "张明", "2026-12-14 09:00", "2026-12-14 17:30", "半箱", "42000", "E9", "F9", "13800000000",
                                 "异响;漏油", "客户自带机油", "15.00", "GJ1", "1", "1", "155.00"}));
    QCOMPARE(row(db, QStringLiteral("select printf('%s|%.2f|%s',C_id,YS_je,gzms) from PJ_CK where id=:v0"), {number}),
             QStringLiteral("K1|155.00|异响;漏油"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange where id=:v0"), {number}), 2);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where id='GJ1' and XS_ZT=3")), 2);
    QCOMPARE(list->DBGridEh1->value(0, QStringLiteral("XS_ZT")).toInt(), 3);
    // A settled estimate is not handed over again.
    s.messages.clear();
    handOver->trigger();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("该估价单已经结过账了，不能再生成维修单！")});
}

void TestRepairOrderForm::reverseEntryReopenedUnderItsDate()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    db::execScript(db, QStringLiteral(
        "insert into wx_fjz(id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,wxlb,C_Type,gzms,fdjh,cjh,W_Name,pgd_id,lld_id,Other_je) "
        "values('WX2026120101-0003','2026-12-01 10:00:00','K1','周记','周先生','139','浙A12345','保养','丰田','异响','E1','F1',"
        "'总库','PG1','LL1',5);\n"
        "insert into Pgd(id,P_ID,P_Name,dj,sl,dzl,zje,Personnel_Name_wx,WX_ZT) values('PG1','R1','更换刹车片',40,2,1,80,'张明',0);\n"
        "insert into Lld(id,Zt,P_ID,dj,sl,dzl,Car_NO,wx_zt,W_Name) values('LL1',11,'P1',30,1,1,'浙A12345',0,'总库')"));
    TF_wx_wxd f;
    ready(f);
    const QString had = f.number();
    QCOMPARE(had, QStringLiteral("WX") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01-0001"));
    f.loadReverseEntry(QStringLiteral("WX2026120101-0003"));
    QCOMPARE(f.DateTimePicker3->date(), QDate(2026, 12, 1));
    // The number the form had, not the one it was reversed under nor one of the record's day.
    QCOMPARE(f.number(), had);
    QCOMPARE(f.AdvEdit4->text(), QStringLiteral("0.00"));
    // K1 renamed since the order was reversed: the name its code bears now, which the order posts.
    QCOMPARE(f.CustomerId, QStringLiteral("K1"));
    QCOMPARE(f.AdvEdit1->text(), QStringLiteral("周记车行"));
    QCOMPARE(f.labour().size(), 1);
    QCOMPARE(f.labour().first().line.mechanic, QStringLiteral("张明"));
    QCOMPARE(f.parts().size(), 1);
    QCOMPARE(f.AdvEdit10->text(), QStringLiteral("115.00"));
    answerPrompt(false);
    f.save();
    QCOMPARE(s.messages.texts(), QStringList());
    QCOMPARE(count(db, QStringLiteral("select count(*) from wx_fjz")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Pgd where wx_zt=1")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Lld where wx_zt=1")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK where id=:v0 and Date_Time like '2026-12-01 %' and C_id='K1' "
                                      "and C_Name='周记车行'"), {had}), 1);
}

void TestRepairOrderForm::previewBalance()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_wxd f;
    ready(f);
    customer(f, QStringLiteral("K3")); // owes 100
    labourCode(f, "R2");
    f.AdvEdit18->setValue(Money::fromInt(30));
    f.receivedTyped();
    const docprint::PrintData d = f.previewData();
    QCOMPARE(d.variables.value(QStringLiteral("客户欠款")), QStringLiteral("客户欠款：150.00"));
    QCOMPARE(d.variables.value(QStringLiteral("欠款金额")), QStringLiteral("50.00"));
    QCOMPARE(d.variables.value(QStringLiteral("预付款扣除")), QString());
    QCOMPARE(d.lines2->rowCount(), 1);
    QCOMPARE(d.lines1->rowCount(), 0);
}

// The print after posting is the print before saving under the posted number: the form's
// variables (the day without the time, the customer's address, the arrival as shown, the balance
// before the order plus its debt) and its lines (the mechanic, the part's unit), through the print
// dialog.
void TestRepairOrderForm::printAfterPostingIsThePreview()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    QList<std::pair<docprint::PrintData, bool>> printed;
    repairintake::setSheetPrinter([&](QWidget*, const docprint::PrintData& d, bool preview) { printed.append({d, preview}); });
    const auto unhook = qScopeGuard([] { repairintake::setSheetPrinter({}); });
    db::exec(s.db(), QStringLiteral("update CustomerBasic set C_Money=100 where C_ID='K1'")); // owes 100
    TF_wx_wxd f;
    ready(f);
    customer(f, QStringLiteral("K1"));
    QCOMPARE(f.AdvEdit4->text(), QStringLiteral("100.00"));
    labourCode(f, "R2");
    QCOMPARE(f.labour().size(), 1);
    f.cellTyped(false, 0, QStringLiteral("Personnel_Name"), QStringLiteral("张明"));
    partCode(f, "P1");
    f.AdvEdit18->setValue(Money::fromInt(30));
    f.receivedTyped();
    f.AdvEdit25->setText(QStringLiteral("下周复查"));
    f.CheckBox2->setChecked(true);
    const QString number = f.number();

    f.Button3->click(); // the print before saving
    QCOMPARE(printed.size(), 1);
    QVERIFY(printed.first().second);
    const docprint::PrintData before = printed.first().first;
    answerPrompt(false);
    f.save();
    QCOMPARE(s.messages.texts(), QStringList());
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from PJ_CK where id=:v0 and Dj_zt=4"), {number}), 1);
    QVERIFY(f.parts().isEmpty());

    QCOMPARE(printed.size(), 2);
    QVERIFY(!printed.last().second);
    const docprint::PrintData& after = printed.last().first;
    const auto variables = [](const docprint::PrintData& d) {
        QStringList out;
        for (const QString& name : d.variables.names())
            out << name + u'=' + d.variables.value(name);
        out.sort();
        return out;
    };
    QCOMPARE(after.kind, QStringLiteral("wxd"));
    QCOMPARE(variables(after), variables(before));
    const auto value = [&](const char* name) { return after.variables.value(QString::fromUtf8(name)); };
    QCOMPARE(value("单号"), number);
    QCOMPARE(value("日期"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    QCOMPARE(value("联系地址"), QStringLiteral("杭州"));
    QCOMPARE(value("备注"), QStringLiteral("下周复查"));
    QCOMPARE(value("欠款金额"), QStringLiteral("80.00"));
    QCOMPARE(value("客户欠款"), QStringLiteral("客户欠款：180.00"));
    QCOMPARE(after.lines1->rowCount(), 1);
    QCOMPARE(after.lines1->value(0, QStringLiteral("P_Unit")).toString(), QStringLiteral("套"));
    QCOMPARE(after.lines2->rowCount(), 1);
    QCOMPARE(after.lines2->value(0, QStringLiteral("R_Name")).toString(), QStringLiteral("四轮定位"));
    QCOMPARE(after.lines2->value(0, QStringLiteral("Personnel_Name")).toString(), QStringLiteral("张明"));
}

void TestRepairOrderForm::smsAfterTheCommit()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    testing::SmsSimulator sim;
    sim.addAccount(QStringLiteral("shop"), QStringLiteral("pw123"), 1000);
    sms::setGateway(std::make_shared<sms::HttpSmsGateway>(sms::HttpSmsGateway::Options{}));
    TF_SMS::serverList() = [&sim](int) { return sim.server(); };
    QCOMPARE(sms::gateway()->SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("pw123")), sms::kOk);
    LoginState& ls = loginState();
    ls.SmsHyxf = true;
    ls.SmsUser = QStringLiteral("shop");
    ls.SmsPassword = QStringLiteral("pw123");
    ls.SmsHyxfText = QStringLiteral("<客户名称>，<车牌号码>已修好，应收<应收金额>元");
    ls.SysSMSTX = false;

    TF_wx_wxd f;
    ready(f);
    customer(f, QStringLiteral("K1"));
    labourCode(f, "R2");
    // Sent to 联系电话, not to the sender's phone.
    f.AdvEdit3->setText(QStringLiteral("13700000002"));
    f.AdvEdit24->setText(QStringLiteral("13900000009"));
    answerPrompt(false);
    f.save();
    QCOMPARE(sim.sent().size(), 1);
    QCOMPARE(sim.sent().first().numbers, QStringList{QStringLiteral("13700000002")});
    QCOMPARE(sim.sent().first().text, QStringLiteral("周记车行，浙A12345已修好，应收80.00元"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from SMS_Record where Tel='13700000002'")), 1);

    // Without 联系电话 nothing is sent, whatever the sender's phone.
    ready(f); // the category went back to its empty entry
    customer(f, QStringLiteral("K1"));
    labourCode(f, "R2");
    f.AdvEdit3->clear();
    f.AdvEdit24->setText(QStringLiteral("13900000009"));
    s.messages.clear();
    answerPrompt(false);
    f.save();
    QCOMPARE(s.messages.texts().join(u'|'), QString());
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from PJ_CK where Dj_zt=4")), 2);
    QCOMPARE(sim.sent().size(), 1);
    sms::setGateway(nullptr);
    TF_SMS::serverList() = nullptr;
    ls.SmsHyxf = false;
}

QTEST_MAIN(TestRepairOrderForm)
#include "tst_repair_order_form.moc"
