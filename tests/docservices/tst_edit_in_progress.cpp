// Every entry form's save, post and print keys take the edit in progress first: a figure typed
// into a box (or a grid's cell) and not yet left is what F5, a toolbar button or a push button
// books, and what the save prompt shows. One row per form kind and key, on a real account set
// with the real windows shown.
#include "cashflow/CashFlowForms.h"
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/SavePrompt.h"
#include "docservices/WorkLines.h"
#include "inventory/StockForms.h"
#include "inventory/Stocktake.h"
#include "inventory/StocktakeForms.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/intake/RepairSheetParts.h"
#include "repair/intake/SheetForms.h"
#include "repair/posting/RepairOrderForm.h"
#include "repair/posting/SettlementForm.h"
#include "sales/SaleForms.h"
#include "sales/receipt/ReceiptForms.h"
#include "settle/Seed.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using money::Fixed4;

namespace {

// How the command comes: F5 in the box being typed, or a click on the form's button.
enum class Key { F5, Click };

void showActive(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w->window());
    QVERIFY(QTest::qWaitForWindowActive(w->window()));
}

// Types text over box as the operator does, and stays in it.
void typeOver(QWidget* box, const QString& text)
{
    box->setFocus(Qt::OtherFocusReason);
    QLineEdit* line = qobject_cast<QLineEdit*>(box);
    if (auto* list = qobject_cast<QComboBox*>(box))
        line = list->lineEdit();
    QVERIFY(line);
    line->selectAll();
    testing::typeInto(QApplication::focusWidget(), text);
    QCOMPARE(line->text(), text);
}

void press(Key key, QAbstractButton* button)
{
    if (key == Key::F5)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

// Answers the next save prompt with the posting; keeps the paid and debt amounts it showed.
void postAtPrompt(QString* shown)
{
    testing::onNextModal([shown](QWidget* w) {
        auto* hint = qobject_cast<TF_Hint*>(w);
        QVERIFY(hint);
        *shown = hint->AdvEdit2->text() + u'/' + hint->AdvEdit4->text();
        hint->RadioButton2->setChecked(true);
        hint->Button1->click();
    });
}

QString text(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toString(); }
double figure(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toDouble(); }

void shopSession(const QString& warehouse, bool outShort)
{
    testing::asAdmin();
    loginState().UserId = QStringLiteral("01");
    loginState().UserWarehouses = {warehouse};
    loginState().SysFkc = outShort;
    loginState().SysCKTS = false;
    loginState().SysJfje = 0;
    loginState().SysJfjf = 0;
    loginState().SmsHyxf = false;
}

// P1 20 at 8 in 总库, filed under a vehicle-model node; an employee; the cash payment method.
void seedStock(const QSqlDatabase& db)
{
    db::execScript(db, QStringLiteral(
        "insert or ignore into WareBasic(id,W_Name) values('W1','总库');\n"
        "insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice,P_Specifications) select 'P1','刹车片','套',30,min(Child_Num) "
        "from Part_Class;\n"
        "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',20,8);\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) values"
        "('QC1',1,'期初建账','P1',8,20,8,20,'总库','2026-01-01 08:00:00');\n"
        "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张明',0);\n"
        "insert or ignore into Settlement(Settlement) values('现金')"));
}

// The sale: one line of 30, 20 typed as received; the debt of 10 is booked.
void sale(testing::OpenSet& s, Key key)
{
    shopSession(QStringLiteral("总库"), true);
    seedStock(s.db());
    db::exec(s.db(), QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Jf,PJ_zk,mr) values('K1','散客',0,0,1,1)"));
    TF_S_XS f;
    f.CheckBox2->setChecked(false);
    for (QComboBox* c : {f.AdvComboBox1, f.AdvComboBox2, f.AdvComboBox3})
        c->setCurrentIndex(0);
    f.SelectKH(QStringLiteral("K1"));
    sales::EntryLine l;
    l.line.partId = QStringLiteral("P1");
    l.line.partName = QStringLiteral("刹车片");
    l.line.qty = Fixed4::fromInt(1);
    l.line.price = Fixed4::fromInt(30);
    l.line.rate = Fixed4::fromInt(1);
    f.appendLines({l});
    showActive(&f);
    typeOver(f.AdvEdit9, QStringLiteral("20"));
    QString prompt;
    postAtPrompt(&prompt);
    press(key, f.Button1);
    QCOMPARE(prompt, QStringLiteral("20.00/10.00"));
    QCOMPARE(figure(s.db(), QStringLiteral("select SS_je from PJ_CK where Dj_zt=1")), 20.0);
    QCOMPARE(figure(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K1'")), 10.0);
}

// The repair customer K1 with the vehicle 浙A12345 (owing 100 when owes), the repair items R1 and
// R2, a category.
void seedWorkshop(const QSqlDatabase& db, bool owes)
{
    seedStock(db);
    db::execScript(db, QStringLiteral(
        "insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_Money,C_Jf,PJ_zk,WX_zk,C_ZT) values"
        "('K1','周记车行','周先生','13905710001',%1,0,1,1,'维修客户');\n"
        "insert into C_CarBasic(C_ID,C_CarNO,CarType,EngineNO,ShelfNO) values('K1','浙A12345','丰田卡罗拉','E1','F1');\n"
        "insert into RepairBasic(R_ID,R_Name,Man_Haur,R_Expense,R_FetchMoney) values('R1','更换刹车片',2,40,30),"
        "('R2','四轮定位',1,80,0);\n"
        "insert into wxlb(wxlb) values('保养')").arg(owes ? 100 : 0));
}

void readyRepair(repair::RepairEntryForm& f)
{
    f.CheckBox2->setChecked(false);
    f.AdvComboBox2->setCurrentIndex(f.AdvComboBox2->findText(QStringLiteral("张明")));
    f.AdvComboBox4->setCurrentIndex(f.AdvComboBox4->findText(QStringLiteral("现金")));
    f.AdvComboBox3->setCurrentIndex(f.AdvComboBox3->findText(QStringLiteral("总库")));
    f.AdvComboBox5->setCurrentIndex(f.AdvComboBox5->findText(QStringLiteral("保养")));
}

// The quick repair order: R2 at 80, 50 typed as received; the debt of 30 is booked.
void quickRepairOrder(testing::OpenSet& s, Key key)
{
    testing::workshopSession();
    seedWorkshop(s.db(), false);
    TF_wx_wxd f;
    readyRepair(f);
    showActive(&f);
    f.AdvEdit1->setText(QStringLiteral("K1"));
    QTest::keyClick(f.AdvEdit1, Qt::Key_Return);
    QCOMPARE(f.CustomerId, QStringLiteral("K1"));
    f.AdvEdit13->setText(QStringLiteral("R2"));
    QTest::keyClick(f.AdvEdit13, Qt::Key_Return);
    QCOMPARE(f.AdvEdit10->text(), QStringLiteral("80.00"));
    typeOver(f.AdvEdit18, QStringLiteral("50"));
    QString prompt;
    postAtPrompt(&prompt);
    press(key, f.Button1);
    QCOMPARE(prompt, QStringLiteral("50.00/30.00"));
    QCOMPARE(text(s.db(), QStringLiteral("select YS_je||'/'||SS_je from PJ_CK where Dj_zt=4")), QStringLiteral("80.0/50.0"));
    QCOMPARE(figure(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K1'")), 30.0);
}

// The settlement of 浙A12345's open work (labour 80 + 60, parts 10 + 10.80), 100 typed as
// received; K1's debt grows by 60.80, and the focus has gone to 其它费用.
void settlement(testing::OpenSet& s, Key key)
{
    testing::workshopSession();
    seedWorkshop(s.db(), true);
    db::execScript(s.db(), QStringLiteral(
        "insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice) values('P3','火花塞','个',8);\n"
        "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P3',5,4);\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) values"
        "('QC1',1,'期初建账','P3',4,5,4,5,'总库','2026-01-01 08:00:00');\n"
        "insert into Pgd(id,Date_Time,C_ID,C_Name,CarNO,P_ID,P_Name,dj,sl,zje,dzl,Personnel_Name_wx,bz,WX_ZT) values"
        "('PG1','2026-12-14 08:00:00','K1','周记车行','浙A12345','R1','更换刹车片',40,2,80,1,'张明','',0),"
        "('PG1','2026-12-14 08:00:00','K1','周记车行','浙A12345','R2','四轮定位',60,1,60,1,'张明','',0);\n"
        "insert into Lld(id,Zt,Ztsm,P_ID,dj,sl,dzl,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Car_NO,cb,wx_zt) values"
        "('LL1',11,'维修领料','P1',20,0.5,1,'2026-12-14 08:20:00','admin','总库','K1','周记车行','浙A12345',8,0),"
        "('LL1',11,'维修领料','P3',12,1,0.9,'2026-12-14 08:20:00','admin','总库','K1','周记车行','浙A12345',4,0)"));
    TF_wx_fyjs f;
    readyRepair(f);
    showActive(&f);
    f.AdvComboBox1->setFocus();
    f.AdvComboBox1->setEditText(QStringLiteral("浙A12345"));
    f.AdvEdit5->setFocus(); // leaving the plate loads its open work
    QCOMPARE(f.CustomerId, QStringLiteral("K1"));
    QCOMPARE(f.AdvEdit10->text(), QStringLiteral("160.80"));
    typeOver(f.AdvEdit18, QStringLiteral("100"));
    QString prompt;
    postAtPrompt(&prompt);
    press(key, f.Button1);
    QCOMPARE(prompt, QStringLiteral("100.00/60.80"));
    QCOMPARE(text(s.db(), QStringLiteral("select YS_je||'/'||SS_je from PJ_CK where Dj_zt=4")), QStringLiteral("160.8/100.0"));
    QCOMPARE(figure(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K1'")), 160.8);
    QCOMPARE(f.focusWidget(), f.AdvEdit9);
}

// The loss: 3 typed over the line's 1 in the grid, the cell still open; 3 go out.
void stockDocument(testing::OpenSet& s, Key key)
{
    shopSession(QStringLiteral("总库"), false);
    seedStock(s.db());
    TF_Bsd f;
    f.CheckBox2->setChecked(false);
    f.AdvComboBox1->setCurrentText(QStringLiteral("总库"));
    f.AdvComboBox2->setCurrentIndex(0);
    docservices::WorkLine w;
    w.docNo = f.number();
    w.partId = QStringLiteral("P1");
    w.qty = Fixed4::fromInt(1);
    w.price = Fixed4::fromInt(8);
    w.operatorName = QStringLiteral("admin");
    docservices::addWorkLine(s.db(), w);
    f.LoadLines();
    showActive(&f);
    testing::typeOverCell(f.DBGridEh1, 0, QStringLiteral("sl"), QStringLiteral("3"));
    QVERIFY(f.DBGridEh1->view()->isAncestorOf(QApplication::focusWidget()));
    const QString number = f.number();
    press(key, f.Button1);
    QCOMPARE(s.messages.texts().join(u'|'), QString());
    QCOMPARE(figure(s.db(), QStringLiteral("select abs(Sl) from StockChange where id='%1'").arg(number)), 3.0);
    QCOMPARE(figure(s.db(), QStringLiteral("select Part_SL from Stock where P_ID='P1'")), 17.0);
}

// The stocktake: 17 counted over the book's 20 in the grid, the cell still open; "修正库存" on
// the toolbar books the count.
void stocktake(testing::OpenSet& s, Key)
{
    shopSession(QStringLiteral("总库"), false);
    seedStock(s.db());
    namespace st = inventory::stocktake;
    TF_KcPd f;
    const ledger::Context ctx = DM()->ledgerContext();
    f.setSheet(st::startEmpty(ctx, QStringLiteral("总库")));
    QCOMPARE(st::addLines(ctx, f.sheet(), {{QStringLiteral("P1"), Fixed4::fromInt(20), Fixed4::fromInt(8), Fixed4::fromInt(20)}}),
             QString());
    f.setSheet(f.sheet());
    f.AdvComboBox1->setCurrentText(QStringLiteral("张明"));
    showActive(&f);
    testing::typeOverCell(f.DBGridEh1, 0, QStringLiteral("PD_SL"), QStringLiteral("17"));
    s.messages.answerNext(QMessageBox::Yes);
    QTest::mouseClick(f.SpeedButton5, Qt::LeftButton);
    QCOMPARE(s.messages.last(), QStringLiteral("修正库存完成！"));
    QCOMPARE(figure(s.db(), QStringLiteral("select Part_SL from Stock where P_ID='P1'")), 17.0);
}

// An expense of 88 typed, saved with the dialog's button.
void cashForm(testing::OpenSet& s, Key)
{
    testing::asAdmin();
    db::execScript(s.db(), QStringLiteral("insert into Settlement(Settlement,S_Money) values('现金',100);\n"
                                          "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张伟',0);\n"
                                          "insert into Fy_Sr(mc,zt) values('房租','费用')"));
    TF_Money_OutAdd d(cashflow::RecordKind::Expense);
    for (QComboBox* c : {d.AdvComboBox1, d.AdvComboBox2, d.AdvComboBox3})
        c->setCurrentIndex(0);
    showActive(&d);
    typeOver(d.AdvEdit1, QStringLiteral("88"));
    QTest::mouseClick(d.Button1, Qt::LeftButton);
    QCOMPARE(s.messages.texts().join(u'|'), QString());
    QCOMPARE(text(s.db(), QStringLiteral("select mc||'/'||je from Fy_Sr_jl")), QStringLiteral("房租/88.0"));
}

// The open estimate of 浙A12345: R1, 2 hours at 40.
void seedEstimate(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into Quotations(id,C_ID,C_Name,CarNO,C_Type,XS_ZT,WX_ZT,P_ID,P_Name,dj,sl,dzl,zje) "
                                "values('GJ1','K1','周记车行','浙A12345','丰田卡罗拉',0,1,'R1','更换刹车片',40,2,1,80)"));
}

// The dispatch sheet: the plate typed as its last four characters and not left; the save first
// takes the plate as leaving it does: the vehicle's open estimate with its labour and owner.
void repairSheet(testing::OpenSet& s, Key key)
{
    shopSession(QStringLiteral("总库"), false);
    seedWorkshop(s.db(), false);
    seedEstimate(s.db());
    TF_wx_pgd f;
    f.CheckBox2->setChecked(false);
    f.handlerCombo->setCurrentIndex(f.handlerCombo->findText(QStringLiteral("张明")));
    showActive(&f);
    typeOver(f.customer->AdvComboBox1, QStringLiteral("2345"));
    QCOMPARE(f.lineCount(), 0);
    press(key, f.Button1);
    QCOMPARE(s.messages.texts().join(u'|'), QString());
    QCOMPARE(text(s.db(), QStringLiteral("select CarNO||'/'||C_ID||'/'||P_ID||'/'||zje from Pgd")), QStringLiteral("浙A12345/K1/R1/80.0"));
}

// The receipt: 50 typed as received. F5 moves to the save button (leaving the amount), Enter
// saves; a click saves at once. K1's balance falls by 50.
void receiptForm(testing::OpenSet& s, Key key)
{
    testing::asAdmin();
    loginState().UserId = QStringLiteral("01");
    receipttest::seed(s.db());
    TF_SK_SKD d;
    d.CheckBox1->setChecked(false);
    d.setCounterpart(receipttest::kCustomer);
    d.AdvComboBox3->setCurrentIndex(d.AdvComboBox3->findText(QStringLiteral("现金")));
    d.AdvComboBox2->setCurrentIndex(d.AdvComboBox2->findText(QStringLiteral("张三")));
    showActive(&d);
    typeOver(d.AdvEdit8, QStringLiteral("50"));
    s.messages.answerNext(QMessageBox::Yes);
    if (key == Key::F5) {
        QTest::keyClick(d.AdvEdit8, Qt::Key_F5);
        QCOMPARE(QApplication::focusWidget(), d.Button2);
        QTest::keyClick(d.Button2, Qt::Key_Return);
    } else {
        QTest::mouseClick(d.Button2, Qt::LeftButton);
    }
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(s.messages.last().contains(QStringLiteral("收款金额：50.00元")));
    QCOMPARE(figure(s.db(), QStringLiteral("select C_Money from CustomerBasic where C_ID='K1'")), 170.8333);
}

using Run = void (*)(testing::OpenSet&, Key);


} // namespace

Q_DECLARE_METATYPE(Run)

class TestEditInProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedFigureIsBooked_data();
    void typedFigureIsBooked();
    void plateTakenIsNotTakenAgain();
};

void TestEditInProgress::typedFigureIsBooked_data()
{
    QTest::addColumn<Run>("run");
    QTest::addColumn<int>("key");
    const struct {
        const char* name;
        Run run;
        bool f5; // F5 saves (else only the form's button or toolbar does)
    } kinds[] = {{"sale", sale, true},
                 {"quick repair order", quickRepairOrder, true},
                 {"settlement", settlement, true},
                 {"stock document", stockDocument, true},
                 {"stocktake", stocktake, false},
                 {"cash form", cashForm, false},
                 {"repair sheet", repairSheet, true},
                 {"receipt", receiptForm, true}};
    for (const auto& k : kinds) {
        if (k.f5)
            QTest::addRow("%s: F5", k.name) << k.run << int(Key::F5);
        QTest::addRow("%s: button", k.name) << k.run << int(Key::Click);
    }
}

void TestEditInProgress::typedFigureIsBooked()
{
    QFETCH(Run, run);
    QFETCH(int, key);
    testing::OpenSet s;
    run(s, Key(key));
}

// A plate the lookup has taken is no edit in progress: F5 with the focus back in the plate box
// books the lines the estimate brought and the line added since, without looking the plate up
// again (which would put the estimate's lines back in place of the sheet's).
void TestEditInProgress::plateTakenIsNotTakenAgain()
{
    testing::OpenSet s;
    shopSession(QStringLiteral("总库"), false);
    seedWorkshop(s.db(), false);
    seedEstimate(s.db());
    TF_wx_pgd f;
    f.CheckBox2->setChecked(false);
    f.handlerCombo->setCurrentIndex(f.handlerCombo->findText(QStringLiteral("张明")));
    showActive(&f);
    typeOver(f.customer->AdvComboBox1, QStringLiteral("2345"));
    f.AdvEdit11->setFocus();
    QCOMPARE(f.customer->plate(), QStringLiteral("浙A12345"));
    QCOMPARE(f.lineCount(), 1);
    f.AdvEdit11->setText(QStringLiteral("R2"));
    QTest::keyClick(f.AdvEdit11, Qt::Key_Return);
    QCOMPARE(f.lineCount(), 2);
    f.customer->AdvComboBox1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    QCOMPARE(s.messages.texts().join(u'|'), QString());
    QCOMPARE(text(s.db(), QStringLiteral("select group_concat(P_ID,'+') from (select P_ID from Pgd where CarNO='浙A12345' order by P_ID)")),
             QStringLiteral("R1+R2"));
}

QTEST_MAIN(TestEditInProgress)
#include "tst_edit_in_progress.moc"
