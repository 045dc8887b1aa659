// The settlement window under offscreen on a real account set: a plate's open dispatch and
// issue rows loaded, a line removed, asked and posted (the removed line's row settled uncharged),
// a refusal keeping the entry, a customer typed by hand, the grids and their columns, the "免费"
// mark, the labour editor's keys, the date's renumbering, the sheet opener's pages and the repair
// panel's button.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/RightSlots.h"
#include "docservices/SavePrompt.h"
#include "docservices/SheetOpener.h"
#include "platform/grid/DataGrid.h"
#include "platform/Db.h"
#include "repair/intake/RepairSheetParts.h"
#include "repair/posting/RepairPostingRegistration.h"
#include "repair/posting/SettlementForm.h"
#include "platform/widgets/FixedEdit.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using money::Money;

namespace {

void session() { testing::workshopSession(10, 1); }

// K1 owes 100 and has the vehicle 浙A12345; on it two open dispatch rows (R1 carrying a
// commission of 30, R2) and two open issue rows (P1 0.5 at 20, P3 1 at 12 × 0.9); a dispatch
// row of another plate that no settlement of this one may touch.
void seed(const QSqlDatabase& db)
{
    testing::warehousesOnRecord(db, {QStringLiteral("总库")});
    db::execScript(db, QStringLiteral(
        "insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_Address,C_Money,C_Jf,PJ_zk,WX_zk,C_ZT) values"
        "('K1','周记车行','周先生','13905710001','杭州',100,0,1,1,'维修客户');\n"
        "insert into C_CarBasic(C_ID,C_CarNO,CarType,EngineNO,ShelfNO) values('K1','浙A12345','丰田卡罗拉','E1','F1');\n"
        "insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice) values('P1','刹车片','套',30),('P3','火花塞','个',8);\n"
        "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',5,10),('总库','P3',5,4);\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) values"
        "('QC1',1,'期初建账','P1',10,5,10,5,'总库','2026-12-01 08:00:00'),"
        "('QC1',1,'期初建账','P3',4,5,4,5,'总库','2026-12-01 08:00:00');\n"
        "insert into RepairBasic(R_ID,R_Name,Man_Haur,R_Expense,R_FetchMoney) values('R1','更换刹车片',2,40,30),"
        "('R2','四轮定位',1,80,0);\n"
        "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张明',0);\n"
        "insert or ignore into Settlement(Settlement) values('现金');\n"
        "insert into wxlb(wxlb) values('保养');\n"
        "insert into Pgd(id,Date_Time,C_ID,C_Name,CarNO,P_ID,P_Name,dj,sl,zje,dzl,Personnel_Name_wx,bz,WX_ZT) values"
        "('PG1','2026-12-14 08:00:00','K1','周记车行','浙A12345','R1','更换刹车片',40,2,80,1,'张明','前轮',0),"
        "('PG1','2026-12-14 08:00:00','K1','周记车行','浙A12345','R2','四轮定位',60,1,60,1,'张明','',0),"
        "('PG2','2026-12-14 08:00:00','K1','周记车行','浙A99999','R2','四轮定位',60,1,60,1,'张明','',0);\n"
        "insert into Lld(id,Zt,Ztsm,P_ID,dj,sl,dzl,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Car_NO,cb,wx_zt) values"
        "('LL1',11,'维修领料','P1',20,0.5,1,'2026-12-14 08:20:00','admin','总库','K1','周记车行','浙A12345',10,0),"
        "('LL1',11,'维修领料','P3',12,1,0.9,'2026-12-14 08:20:00','admin','总库','K1','周记车行','浙A12345',4,0)"));
}

QString row(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toString(); }

void ready(TF_wx_fyjs& f)
{
    f.CheckBox2->setChecked(false);
    f.AdvComboBox2->setCurrentIndex(f.AdvComboBox2->findText(QStringLiteral("张明")));
    f.AdvComboBox4->setCurrentIndex(f.AdvComboBox4->findText(QStringLiteral("现金")));
    f.AdvComboBox3->setCurrentIndex(f.AdvComboBox3->findText(QStringLiteral("总库")));
    f.AdvComboBox5->setCurrentIndex(f.AdvComboBox5->findText(QStringLiteral("保养")));
}

// Answers the save prompt, which offers the posting only: OK, or Cancel. Whether the draft could be
// chosen is kept in draftOffered.
void answerPrompt(bool post, bool* draftOffered = nullptr)
{
    testing::onNextModal([post, draftOffered](QWidget* w) {
        auto* hint = qobject_cast<TF_Hint*>(w);
        QVERIFY(hint);
        if (draftOffered)
            *draftOffered = hint->RadioButton1->isEnabled();
        QVERIFY(hint->RadioButton2->isChecked());
        if (post)
            hint->Button1->click();
        else
            hint->reject();
    });
}

// Types the plate's last characters and leaves the field.
void leavePlate(TF_wx_fyjs& f, const QString& text)
{
    f.AdvComboBox1->setFocus();
    f.AdvComboBox1->setEditText(text);
    f.AdvEdit5->setFocus();
}

} // namespace

class TestSettlementForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plateLoadsRemovePostRefuse();
    void walkInCustomer_data();
    void walkInCustomer();
    void gridsAndReset();
    void dateRenumbersWorkRows();
    void freeMark();
    void reopenedSheets();
    void labourEditorAndKeys();
    void openerLoadsThePlate_data();
    void openerLoadsThePlate();
    void panelButtonOpensIt();
};

void TestSettlementForm::plateLoadsRemovePostRefuse()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    TF_wx_fyjs f;
    ready(f);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QVERIFY(f.parts().isEmpty() && f.labour().isEmpty());

    leavePlate(f, QStringLiteral("12345"));
    QTRY_COMPARE(f.CustomerId, QStringLiteral("K1"));
    QCOMPARE(f.AdvComboBox1->currentText(), QStringLiteral("浙A12345"));
    QCOMPARE(f.labour().size(), 2);
    QCOMPARE(f.parts().size(), 2);
    QVERIFY(f.labour()[0].sourceRow > 0 && f.parts()[1].sourceRow > 0);
    QCOMPARE(f.AdvEdit7->text(), QStringLiteral("20.80")); // 0.5 × 20 + 12 × 0.9
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("140.00"));
    QCOMPARE(f.AdvEdit4->text(), QStringLiteral("100.00"));

    // A refusal shows its message and keeps the entry; nothing is written.
    const QStringList before = testing::dumpTables(db);
    f.AdvComboBox2->setCurrentIndex(-1);
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(s.messages.last(), QStringLiteral("请选择经办人！"));
    QCOMPARE(testing::dumpTables(db), before);
    QCOMPARE(f.labour().size(), 2);
    QCOMPARE(f.CustomerId, QStringLiteral("K1"));
    ready(f);
    s.messages.clear();

    // The second labour line (R2) removed, 100 received: 100.80 due, 0.80 owed.
    f.setCurrentLabour(1);
    s.messages.answerNext(QMessageBox::Yes);
    f.deleteLabour();
    QCOMPARE(f.labour().size(), 1);
    s.messages.clear();
    f.AdvEdit18->setValue(Money::fromInt(100));
    f.receivedTyped();
    const QString number = f.number();
    // F5 asks first, with the posting only; Cancel leaves the books and the sheet as they were.
    bool draftOffered = true;
    answerPrompt(false, &draftOffered);
    QTest::keyClick(&f, Qt::Key_F5);
    QVERIFY(!draftOffered);
    QCOMPARE(testing::dumpTables(db), before);
    QCOMPARE(f.labour().size(), 1);
    // Printed after posting: the sheet's print before saving under the posted number.
    QList<std::pair<docprint::PrintData, bool>> printed;
    repairintake::setSheetPrinter([&](QWidget*, const docprint::PrintData& d, bool preview) { printed.append({d, preview}); });
    const auto unhook = qScopeGuard([] { repairintake::setSheetPrinter({}); });
    f.CheckBox2->setChecked(true);
    f.Button3->click();
    QCOMPARE(printed.size(), 1);
    QVERIFY(printed.first().second);
    answerPrompt(true);
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(s.messages.texts(), QStringList());

    QCOMPARE(row(db, QStringLiteral("select printf('%.2f/%.2f/%d',YS_je,SS_je,Dj_zt) from PJ_CK where id='%1'").arg(number)),
             QStringLiteral("100.80/100.00/4"));
    // The removed line's dispatch row is settled uncharged with the others; another plate untouched.
    QCOMPARE(row(db, QStringLiteral("select group_concat(CarNO||':'||P_ID||':'||WX_ZT) from (select * from Pgd order by Auto_ID)")),
             QStringLiteral("浙A12345:R1:1,浙A12345:R2:1,浙A99999:R2:0"));
    QCOMPARE(row(db, QStringLiteral("select group_concat(P_ID||':'||wx_zt) from (select * from Lld order by Auto_ID)")),
             QStringLiteral("P1:1,P3:1"));
    QCOMPARE(row(db, QStringLiteral("select group_concat(P_ID||':'||Sl||':'||coalesce(tc,0)) from (select * from StockChange "
                                    "where id='%1' order by Auto_ID)").arg(number)),
             QStringLiteral("P1:0.5:0.0,P3:1.0:0.0,R1:2.0:30.0"));
    QCOMPARE(db::scalar(db, QStringLiteral("select Part_SL from Stock where P_ID='P1'")).toDouble(), 4.5);
    QCOMPARE(db::scalar(db, QStringLiteral("select Part_SL from Stock where P_ID='P3'")).toDouble(), 4.0);
    QCOMPARE(row(db, QStringLiteral("select printf('%.2f',C_Money) from CustomerBasic where C_ID='K1'")), QStringLiteral("100.80"));
    // The sheet is cleared for the next vehicle.
    QVERIFY(f.parts().isEmpty() && f.labour().isEmpty() && f.CustomerId.isEmpty());
    QVERIFY(f.number() != number);
    // The print after posting, on the settlement's template: the preview's variables and lines
    // under the posted number, but the balance after the settlement (the preview's is before it).
    QCOMPARE(printed.size(), 2);
    QVERIFY(!printed.last().second);
    const docprint::PrintData& preview = printed.first().first;
    const docprint::PrintData& after = printed.last().first;
    QCOMPARE(after.kind, QStringLiteral("wxjsd"));
    for (const QString& name : preview.variables.names())
        if (name != QStringLiteral("客户欠款"))
            QCOMPARE(name + u'=' + after.variables.value(name), name + u'=' + preview.variables.value(name));
    QCOMPARE(after.variables.names().size(), preview.variables.names().size());
    QCOMPARE(after.variables.value(QStringLiteral("单号")), number);
    QCOMPARE(after.variables.value(QStringLiteral("费用小写")), QStringLiteral("100.80"));
    QCOMPARE(preview.variables.value(QStringLiteral("客户欠款")), QStringLiteral("客户欠款：100.00"));
    QCOMPARE(after.variables.value(QStringLiteral("客户欠款")), QStringLiteral("客户欠款：100.80"));
    QCOMPARE(after.lines1->rowCount(), 2);
    QCOMPARE(after.lines2->rowCount(), 1);
    QCOMPARE(after.lines2->value(0, QStringLiteral("P_ID")).toString(), QStringLiteral("R1"));
}

// A customer typed by hand on a vehicle that has none: posted without a customer when nothing is
// owed, refused with money owing.
void TestSettlementForm::walkInCustomer_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("paid in full") << "60.00" << "";
    QTest::newRow("20 owing") << "40.00" << "该客户未登记，不能欠款或扣除预付款，请选择客户！";
}

void TestSettlementForm::walkInCustomer()
{
    QFETCH(QString, received);
    QFETCH(QString, refusal);
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    db::execScript(db, QStringLiteral(
        "insert into C_CarBasic(C_ID,C_CarNO,CarType) values('','浙A77777','五菱');\n"
        "insert into Pgd(id,Date_Time,C_ID,C_Name,CarNO,P_ID,P_Name,dj,sl,zje,dzl,Personnel_Name_wx,WX_ZT) values"
        "('PG3','2026-12-14 08:00:00','','','浙A77777','R2','四轮定位',60,1,60,1,'张明',0)"));
    TF_wx_fyjs f;
    ready(f);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    leavePlate(f, QStringLiteral("77777"));
    QTRY_COMPARE(f.labour().size(), 1);
    QVERIFY(f.CustomerId.isEmpty());
    f.AdvEdit1->setText(QStringLiteral("路人甲"));
    f.AdvEdit18->setText(received);
    f.receivedTyped();
    const QStringList before = testing::dumpTables(db);
    const QString number = f.number();
    if (refusal.isEmpty())
        answerPrompt(true);
    QTest::keyClick(&f, Qt::Key_F5);
    if (!refusal.isEmpty()) {
        QCOMPARE(s.messages.texts(), QStringList{refusal});
        QCOMPARE(QApplication::focusWidget(), f.AdvEdit1);
        QCOMPARE(testing::dumpTables(db), before);
        return;
    }
    QCOMPARE(s.messages.texts(), QStringList());
    QCOMPARE(row(db, QStringLiteral("select quote(C_id)||quote(C_Name)||printf('%.2f',YS_je) from PJ_CK where id='%1'").arg(number)),
             QStringLiteral("''''60.00"));
    QCOMPARE(row(db, QStringLiteral("select group_concat(C_ID||':'||printf('%.2f',C_Money)) from CustomerBasic")),
             QStringLiteral("K1:100.00"));
    QCOMPARE(row(db, QStringLiteral("select WX_ZT from Pgd where id='PG3'")), QStringLiteral("1"));
}

// Both grids are the data grid with the settlement's columns in its order, "设置显示列" first in
// their menus; typing a rate of 0 is refused naming the field; after a posting 优惠折扣 is 1 again.
void TestSettlementForm::gridsAndReset()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_fyjs f;
    ready(f);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    leavePlate(f, QStringLiteral("12345"));
    QTRY_COMPARE(f.labour().size(), 2);
    QCOMPARE(testing::shownTitles(f.DBGridEh1),
             (QStringList{QStringLiteral("维修项目代码"), QStringLiteral("维修项目名称"), QStringLiteral("每工时收费"), QStringLiteral("折扣率"),
                          QStringLiteral("标准工时"), QStringLiteral("工时费"), QStringLiteral("主修人"), QStringLiteral("备注")}));
    QCOMPARE(testing::shownTitles(f.DBGridEh2),
             (QStringList{QStringLiteral("配件编码"), QStringLiteral("配件名称"), QStringLiteral("单位"), QStringLiteral("单价"),
                          QStringLiteral("规格"), QStringLiteral("数量"), QStringLiteral("总金额"), QStringLiteral("免费"),
                          QStringLiteral("备注")}));
    QVERIFY(!testing::typable(f.DBGridEh2, QStringLiteral("数量"))); // an issued quantity stays
    for (grid::DataGrid* g : {f.DBGridEh1, f.DBGridEh2})
        QCOMPARE(g->popupMenu()->actions().first()->text(), QStringLiteral("设置显示列"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("ze")), QStringLiteral("140.00"));

    testing::typeCell(f.DBGridEh1, 0, QStringLiteral("折扣率"), QStringLiteral("0"));
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("折扣率必须大于0，请重新输入！")});
    QCOMPARE(f.labour()[0].line.rate, Money::fromInt(1));
    testing::typeCell(f.DBGridEh1, 0, QStringLiteral("折扣率"), QStringLiteral("0.5"));
    QCOMPARE(f.labour()[0].line.amount, Money::fromInt(40));
    QCOMPARE(testing::currentTitle(f.DBGridEh1), QStringLiteral("折扣率")); // the cursor stays here
    s.messages.clear();

    f.AdvEdit31->setText(QStringLiteral("0.9"));
    f.rateTyped();
    QCOMPARE(f.AdvEdit18->text(), QStringLiteral("108.72")); // 120.80 × 0.9
    answerPrompt(true);
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(s.messages.texts(), QStringList());
    QVERIFY(f.labour().isEmpty());
    QCOMPARE(f.AdvEdit31->text(), QStringLiteral("1.000"));
    QCOMPARE(f.fees().rate, Money::fromInt(1));
}

// A change of 单据日期 takes the work rows of the old number to the new one and reloads the
// lines; a renumbering the database refuses is said, and the lines still follow.
void TestSettlementForm::dateRenumbersWorkRows()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    TF_wx_fyjs f;
    f.AdvComboBox1->setEditText(QStringLiteral("浙A12345"));
    f.LoadOpenLines();
    QCOMPARE(f.labour().size(), 2);
    db::exec(db, QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name) values(:v0,'P1',1,20,'admin')"), {f.number()});
    f.DateTimePicker3->setDate(QDate(2026, 12, 1));
    QCOMPARE(f.number(), QStringLiteral("WX2026120101-0001"));
    QCOMPARE(row(db, QStringLiteral("select group_concat(id) from T_Table")), QStringLiteral("WX2026120101-0001"));
    db::exec(db, QStringLiteral("create trigger refuse_renumbering before update on T_Table begin select raise(abort,'改号失败'); end"));
    s.messages.clear();
    f.setCurrentLabour(1);
    s.messages.answerNext(QMessageBox::Yes);
    f.deleteLabour();
    QCOMPARE(f.labour().size(), 1);
    f.DateTimePicker3->setDate(QDate(2026, 12, 2));
    QVERIFY2(s.messages.last().endsWith(QStringLiteral("改号失败")), qPrintable(s.messages.last()));
    QCOMPARE(f.labour().size(), 2); // reloaded from the plate's open rows
    QCOMPARE(row(db, QStringLiteral("select group_concat(id) from T_Table")), QStringLiteral("WX2026120101-0001"));
}

void TestSettlementForm::freeMark()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_fyjs f;
    f.AdvComboBox1->setEditText(QStringLiteral("浙A12345"));
    f.LoadOpenLines();
    QCOMPARE(f.parts().size(), 2);
    // Space on the mark ticks it: price and amount 0; again unticks it: the part's current retail
    // price, not the issued one.
    f.setCurrentPart(0, QStringLiteral("Compare_ZW"));
    QTest::keyClick(f.DBGridEh2->view(), Qt::Key_Space);
    QCOMPARE(f.parts()[0].line.amount, Money());
    QVERIFY(f.DBGridEh2->value(0, QStringLiteral("Compare_ZW")).toBool());
    QCOMPARE(f.AdvEdit7->text(), QStringLiteral("10.80"));
    f.setCurrentPart(0, QStringLiteral("Compare_ZW"));
    QTest::keyClick(f.DBGridEh2->view(), Qt::Key_Space);
    QVERIFY(!f.DBGridEh2->value(0, QStringLiteral("Compare_ZW")).toBool());
    QCOMPARE(f.parts()[0].line.price, Money::fromInt(30));
    QCOMPARE(f.AdvEdit7->text(), QStringLiteral("25.80"));
}

void TestSettlementForm::reopenedSheets()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    db::execScript(s.db(), QStringLiteral(
        "insert into wx_fjz(id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,wxlb,W_Name,Other_je) values"
        "('FJ1','2026-12-10 09:00:00','K1','周记车行','周先生','139','浙A12345','丰田卡罗拉','保养','总库',15)"));
    TF_wx_fyjs f;
    // A dispatch sheet: its plate's vehicle and customer, every open row of the plate, no estimate.
    f.loadOpenSheet(QStringLiteral("PG1"), false);
    QCOMPARE(f.AdvComboBox1->currentText(), QStringLiteral("浙A12345"));
    QCOMPARE(f.CustomerId, QStringLiteral("K1"));
    QCOMPARE(f.AdvEdit5->text(), QStringLiteral("丰田卡罗拉"));
    QCOMPARE(f.labour().size(), 2);
    QCOMPARE(f.parts().size(), 2);
    QCOMPARE(f.PageControl1->currentIndex(), 0);
    // A parts-issue sheet: the same plate's open rows, on the parts page; a sheet that is gone
    // opens nothing.
    TF_wx_fyjs h;
    h.loadOpenSheet(QStringLiteral("LL1"), true);
    QCOMPARE(h.AdvComboBox1->currentText(), QStringLiteral("浙A12345"));
    QCOMPARE(h.CustomerId, QStringLiteral("K1"));
    QCOMPARE(h.PageControl1->currentIndex(), 1);
    QCOMPARE(h.labour().size(), 2);
    QCOMPARE(h.parts().size(), 2);
    TF_wx_fyjs gone;
    gone.loadOpenSheet(QStringLiteral("PG9"), false);
    QVERIFY(gone.CustomerId.isEmpty());
    QCOMPARE(gone.labour().size(), 0);
    // A reverse-settled record: its customer with the balance shown as 0 and the date kept.
    TF_wx_fyjs g;
    const QString number = g.number();
    g.loadReverseEntry(QStringLiteral("FJ1"));
    QCOMPARE(g.ReverseEntryId, QStringLiteral("FJ1"));
    QCOMPARE(g.CustomerId, QStringLiteral("K1"));
    QCOMPARE(g.AdvEdit4->text(), QStringLiteral("0.00"));
    QCOMPARE(g.number(), number);
    QCOMPARE(g.AdvEdit9->text(), QStringLiteral("15.00"));
    QCOMPARE(g.labour().size(), 2);
}

// A double-click on a labour line opens its editor; Enter walks 标准工时 → 折扣率 → 每工时收费 and
// never confirms; "确定" writes the line back; leaving the editor closes it and changes nothing.
// Without position 4 of U_Wx the rate and fee are locked and Enter stays in 标准工时. The keys
// start in 客户名称; Enter runs 车牌号码 → 品牌车型 and in the fee block 优惠金额 → 欠款金额 →
// "结账(F5)".
void TestSettlementForm::labourEditorAndKeys()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const auto enter = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); };
    const auto retype = [](QLineEdit* e, const char* text) {
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(text));
    };
    {
        TF_wx_fyjs f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(QApplication::focusWidget(), f.AdvEdit1);
        // Enter in the plate runs its lookup and moves to 品牌车型.
        f.AdvComboBox1->setFocus();
        f.AdvComboBox1->setEditText(QStringLiteral("12345"));
        enter();
        QCOMPARE(QApplication::focusWidget(), f.AdvEdit5);
        QCOMPARE(f.AdvComboBox1->currentText(), QStringLiteral("浙A12345"));
        QCOMPARE(f.labour().size(), 2);
        QTableView* g = f.DBGridEh1->view();
        const QPoint at = g->visualRect(g->model()->index(0, testing::titled(f.DBGridEh1, QStringLiteral("维修项目名称")))).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(f.Panel2->isVisible());
        QCOMPARE(QApplication::focusWidget(), f.AdvEdit27);
        QCOMPARE(f.AdvEdit27->value(), Money::fromInt(2));
        QCOMPARE(f.AdvEdit29->value(), Money::fromInt(40));
        retype(f.AdvEdit27, "3");
        enter();
        QCOMPARE(QApplication::focusWidget(), f.AdvEdit28);
        retype(f.AdvEdit28, "0.9");
        enter();
        QCOMPARE(QApplication::focusWidget(), f.AdvEdit29);
        retype(f.AdvEdit29, "50");
        enter();
        QCOMPARE(QApplication::focusWidget(), f.AdvEdit29);
        QVERIFY(f.Panel2->isVisible());
        QCOMPARE(f.AdvEdit30->text(), QStringLiteral("135.00")); // 3 × 50 × 0.9
        QCOMPARE(f.labour()[0].line.amount, Money::fromInt(80));
        f.SpeedButton13->click();
        QVERIFY(!f.Panel2->isVisible());
        QCOMPARE(f.labour()[0].line.hours, Money::fromInt(3));
        QCOMPARE(f.labour()[0].line.amount, Money::fromInt(135));
        QVERIFY(f.labour()[0].sourceRow > 0);
        QCOMPARE(f.AdvEdit8->text(), QStringLiteral("195.00"));

        // Leaving the editor closes it; the line stays as it was.
        f.setCurrentLabour(1);
        f.modifyLabour();
        retype(f.AdvEdit27, "9");
        f.AdvEdit25->setFocus();
        QTRY_VERIFY(!f.Panel2->isVisible());
        QCOMPARE(f.labour()[1].line.hours, Money::fromInt(1));
        QCOMPARE(f.AdvEdit8->text(), QStringLiteral("195.00"));

        f.AdvEdit19->setFocus();
        enter();
        QCOMPARE(QApplication::focusWidget(), f.AdvEdit20);
        enter();
        QCOMPARE(QApplication::focusWidget(), f.Button1);
    }
    loginState().UserName = QStringLiteral("clerk");
    loginState().UserRights[rights::U_Wx - 1][3] = u'0';
    TF_wx_fyjs f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.AdvComboBox1->setEditText(QStringLiteral("浙A12345"));
    f.LoadOpenLines();
    f.setCurrentLabour(0);
    f.modifyLabour();
    QVERIFY(!f.AdvEdit28->isEnabled() && !f.AdvEdit29->isEnabled());
    retype(f.AdvEdit27, "3");
    enter();
    QCOMPARE(QApplication::focusWidget(), f.AdvEdit27);
    QVERIFY(f.Panel2->isVisible());
    f.SpeedButton13->click();
    QCOMPARE(f.labour()[0].line.amount, Money::fromInt(120));
}

void TestSettlementForm::openerLoadsThePlate_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<int>("labour");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("reverseEntry");
    using T = docservices::SheetTab;
    QTest::newRow("dispatch") << int(T::Dispatch) << "PG2" << "浙A99999" << 1 << 0 << 0 << "";
    QTest::newRow("issue") << int(T::Issue) << "LL1" << "浙A12345" << 2 << 2 << 1 << "";
    QTest::newRow("reverse-settled") << int(T::ReverseSettled) << "FJ1" << "浙A12345" << 2 << 2 << 0 << "FJ1";
}

// F4: the opener shows the dispatch, issue and reverse-settled pages with dispatch in front; the
// sheet chosen on a page brings its plate's open rows (not only the sheet's own) and no estimate.
void TestSettlementForm::openerLoadsThePlate()
{
    QFETCH(int, tab);
    QFETCH(QString, id);
    QFETCH(QString, plate);
    QFETCH(int, labour);
    QFETCH(int, parts);
    QFETCH(int, page);
    QFETCH(QString, reverseEntry);
    using T = docservices::SheetTab;
    testing::OpenSet s;
    session();
    seed(s.db());
    db::execScript(s.db(), QStringLiteral(
        "insert into C_CarBasic(C_ID,C_CarNO,CarType) values('K1','浙A99999','别克');\n"
        "insert into wx_fjz(id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,wxlb,W_Name,Other_je) values"
        "('FJ1','2026-12-10 09:00:00','K1','周记车行','周先生','139','浙A12345','丰田卡罗拉','保养','总库',15)"));
    TF_wx_fyjs f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.EstimateId = QStringLiteral("GJ-old");
    QList<T> shown;
    T front = T::Drafts;
    bool found = false;
    testing::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<docservices::TF_OpenTempSheet*>(w);
        QVERIFY(d);
        for (int t = 0; t < docservices::kSheetTabCount; ++t)
            if (d->tabShown(T(t)))
                shown << T(t);
        front = d->activeTab();
        d->PageControl1->setCurrentIndex(tab);
        grid::DataGrid* list = d->list(T(tab));
        for (int r = 0; r < list->rowCount() && !found; ++r) {
            list->setCurrentRow(r);
            found = d->value(QStringLiteral("id")).toString() == id;
        }
        d->SpeedButton2Click();
        if (d->isVisible())
            d->reject();
    });
    QTest::keyClick(&f, Qt::Key_F4);
    QCOMPARE(shown, (QList<T>{T::Dispatch, T::Issue, T::ReverseSettled}));
    QCOMPARE(front, T::Dispatch);
    QVERIFY(found);
    QCOMPARE(f.AdvComboBox1->currentText(), plate);
    QCOMPARE(f.CustomerId, QStringLiteral("K1"));
    QCOMPARE(f.labour().size(), labour);
    QCOMPARE(f.parts().size(), parts);
    QCOMPARE(f.PageControl1->currentIndex(), page);
    QCOMPARE(f.EstimateId, QString());
    QCOMPARE(f.ReverseEntryId, reverseEntry);
}

void TestSettlementForm::panelButtonOpensIt()
{
    testing::OpenSet s;
    session();
    repair::registerRepairPosting(functions::Registry::instance());
    testing::DockedForms docked;
    QVERIFY(docked.run(QStringLiteral("WX"), QStringLiteral("AdvShapeButton12")));
    QCOMPARE(docked.forms.size(), 1);
    QVERIFY(qobject_cast<TF_wx_fyjs*>(docked.forms.first()));
    QCOMPARE(docked.forms.first()->objectName(), QStringLiteral("F_wx_fyjs"));
}

QTEST_MAIN(TestSettlementForm)
#include "tst_settlement_form.moc"
