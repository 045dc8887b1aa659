// The estimate, estimate query, dispatch and parts-issue windows offscreen on a real account set:
// the customer and plate lookups, entry by code, the line panels, the save checks with their
// focus, the unregistered-plate path through the customer editor, and what a save writes.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "customers/CustomerForms.h"
#include "platform/Db.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "docservices/SheetOpener.h"
#include "core/Rights.h"
#include "repair/intake/EstimateForm.h"
#include "repair/intake/EstimateQuery.h"
#include "repair/intake/SheetForms.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

using namespace repairintake;
using money::Fixed4;

namespace {

void session()
{
    testing::asAdmin();
    loginState().UserId = QStringLiteral("01");
    loginState().UserWarehouses = {QStringLiteral("总仓")};
    loginState().SysFkc = false;
    loginState().SysCKTS = false;
}

// K1 a repair customer with one vehicle, K2 another with two plates ending "1234", K3 a parts
// customer; a handler, a category, two faults, a repair item and a part.
void seed(const QSqlDatabase& db)
{
    for (const char* sql : {
             "insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_ZT,C_Money,PJ_zk,WX_zk,C_Personnel_Name) values"
             "('K1','张三','张','139','维修客户',-200,0.9,0.8,'李四'),('K2','王二','王','138','维修客户',50,1,1,''),"
             "('K3','张三配件','','','配件销售客户',0,1,1,'')",
             "insert into C_CarBasic(C_CarNO,C_ID,CarType,EngineNO,ShelfNO) values('AB1234','K1','轿车','E1','F1'),"
             "('ZZ1234','K2','货车','E2','F2'),('YY1234','K2','客车','E3','F3')",
             "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','李四',0),('E2','停用',1)",
             "insert into wxlb(wxlb) values('保养')",
             "insert into gzms(gzms) values('异响'),('漏油')",
             "insert into RepairBasic(R_ID,R_Name,Man_Haur,R_Expense) values('R1','换油',1.5,40)",
             "insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice) values('P1','刹车片','套',30)",
         })
        db::exec(db, QString::fromUtf8(sql));
}

int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

void enterCode(QLineEdit* box, const QString& code)
{
    box->setText(code);
    QTest::keyClick(box, Qt::Key_Return);
}

// An estimate form with customer K1 taken by the quick search, one labour line and one part line
// entered by code, printing after save switched off.
void fillEstimate(TF_wx_Quotations& f)
{
    f.CheckBox2->setChecked(false);
    f.customer->AdvEdit1->setText(QStringLiteral("张"));
    QTest::keyClick(f.customer->AdvEdit1, Qt::Key_Return);
    enterCode(f.AdvEdit24, QStringLiteral(" r1 "));
    enterCode(f.AdvEdit25, QStringLiteral("P1"));
}

using testing::clickEllipsis;
using testing::currentTitle;
using testing::openEditor;
using testing::titled;
using testing::typable;
using testing::typeCell;

} // namespace

class TestRepairSheetForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void estimateEnteredAndSaved();
    void estimateRefusalsAndFocus();
    void estimateCategoryEnterNeverPicksTheBlank();
    void estimateUnregisteredPlate();
    void estimateTypedCustomer();
    void estimatePlateSwitchesCustomer();
    void typedOverNameDropsTheCustomer_data();
    void typedOverNameDropsTheCustomer();
    void estimatePanelsAndFaults();
    void dispatchFromEstimateReplacesOpenRows();
    void dispatchRegistersUnknownPlate();
    void issueStockChecksAndReopen();
    void queryListsDeletesAndHandsOver();
    void typingIntoLineGrids();
    void tabLeavesDateAndTimeBoxes();
    void plateEnterLooksUpAndMovesOn();
    void formDeletedWhileItsPlateIsEdited();
    void sheetsRefuseWhatSettlingWould();
};

void TestRepairSheetForms::estimateEnteredAndSaved()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    QList<docprint::PrintData> printed;
    setSheetPrinter([&](QWidget*, const docprint::PrintData& d, bool preview) {
        QVERIFY(!preview);
        printed << d;
    });
    const auto unhook = qScopeGuard([] { setSheetPrinter({}); });
    TF_wx_Quotations f;
    QCOMPARE(f.objectName(), QStringLiteral("F_wx_Quotations"));
    QCOMPARE(f.AdvEdit12->text(), QStringLiteral("GJ") + today() + QStringLiteral("01-0001"));
    QCOMPARE(f.AdvComboBox2->count(), 1); // stopped employees are not offered
    QCOMPARE(f.CheckListBox1->count(), 2);

    // The quick search finds only the repair customer "张三" and takes it with its one vehicle.
    fillEstimate(f);
    f.CheckBox2->setChecked(true);
    QCOMPARE(f.CustomerId(), QStringLiteral("K1"));
    QCOMPARE(f.customer->balanceLabel->text(), QStringLiteral("客户预付："));
    QCOMPARE(f.customer->AdvEdit4->text(), QStringLiteral("200.00"));
    QCOMPARE(f.customer->plate(), QStringLiteral("AB1234"));
    QCOMPARE(f.AdvEdit5->text(), QStringLiteral("轿车"));
    QCOMPARE(f.AdvEdit22->text(), QStringLiteral("139"));
    QCOMPARE(f.AdvComboBox2->currentText(), QStringLiteral("李四"));
    // Entry by code takes the customer's rates: 40 × 1.5 × 0.8 and 30 × 0.9.
    QCOMPARE(f.labour().size(), 1);
    QCOMPARE(f.labour().first().ze, Fixed4::fromInt(48));
    QCOMPARE(f.parts().first().zje, Fixed4::fromString(QStringLiteral("27")));
    f.AdvEdit9->setText(QStringLiteral("5"));
    QCOMPARE(f.AdvEdit10->text(), QStringLiteral("80.00"));
    f.AdvComboBox3->setCurrentIndex(1);
    f.AdvEdit18->setText(QStringLiteral("半箱"));
    f.AdvEdit19->setText(QStringLiteral("12000"));

    f.save();
    const QSqlDatabase db = s.db();
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where id='GJ%1' and XS_ZT=0").arg(today() + QStringLiteral("01-0001"))), 2);
    QCOMPARE(db::scalar(db, QStringLiteral("select c_yl||'/'||c_lcs from C_CarBasic where C_CarNO='AB1234'")).toString(),
             QStringLiteral("半箱/12000"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where wx_zt=1 and P_Unit=''")), 1);
    // Printed after the save with the saved number, then the next estimate starts.
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first().variables.value(QStringLiteral("单号")), QStringLiteral("GJ") + today() + QStringLiteral("01-0001"));
    QCOMPARE(printed.first().variables.value(QStringLiteral("费用小写")), QStringLiteral("80.00"));
    QCOMPARE(f.AdvEdit12->text(), QStringLiteral("GJ") + today() + QStringLiteral("01-0002"));
    QVERIFY(f.parts().isEmpty() && f.labour().isEmpty());
    QVERIFY(f.CustomerId().isEmpty());
    QCOMPARE(f.AdvComboBox2->currentText(), QStringLiteral("李四"));
    QCOMPARE(f.LabourRate, Fixed4::fromString(QStringLiteral("0.8"))); // kept until another customer
}

// 维修类别 lists its empty first entry, shown with nothing chosen at opening and after a vehicle is
// taken; Enter in the opened list picks the first category, not the empty entry the save refuses,
// and the arrows of the closed list never come back to it. The estimate then saves.
void TestRepairSheetForms::estimateCategoryEnterNeverPicksTheBlank()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_Quotations f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QComboBox* box = f.AdvComboBox3;
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QString());
    QCOMPARE(box->currentText(), QString());
    fillEstimate(f); // the vehicle taken chooses no category
    QCOMPARE(box->currentText(), QString());
    box->setFocus();
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Return);
    QTRY_VERIFY(!box->view()->isVisible());
    QCOMPARE(box->currentText(), QStringLiteral("保养"));
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->currentText(), QStringLiteral("保养"));
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    QTest::keyClick(box->view(), Qt::Key_Up);
    QTest::keyClick(box->view(), Qt::Key_Return);
    QCOMPARE(box->currentText(), QStringLiteral("保养"));
    box->hidePopup();
    s.messages.clear();
    f.save();
    QCOMPARE(s.messages.texts(), QStringList());
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Quotations where wxlb='保养'")), 2);
    QCOMPARE(box->currentText(), QString());
}

void TestRepairSheetForms::estimateRefusalsAndFocus()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_Quotations f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.CheckBox2->setChecked(false);
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择待换配件或维修项目！"));
    enterCode(f.AdvEdit24, QStringLiteral("R1"));
    // No customer name: refused.
    f.customer->AdvEdit1->setText(QStringLiteral("  "));
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择客户！"));
    QCOMPARE(QApplication::focusWidget(), f.customer->AdvEdit1);
    f.customer->AdvEdit1->setText(QStringLiteral("张三"));
    QTest::keyClick(f.customer->AdvEdit1, Qt::Key_Return);
    f.AdvComboBox2->setCurrentIndex(-1);
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择经办人！"));
    QCOMPARE(QApplication::focusWidget(), f.AdvComboBox2);
    f.AdvComboBox2->setCurrentIndex(0);
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择维修类别！"));
    f.AdvComboBox3->setCurrentIndex(1);
    f.customer->setPlate(QStringLiteral("  "));
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择车牌号码！"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Quotations")), 0);
    // Unknown codes say so and keep the lists as they were.
    enterCode(f.AdvEdit24, QStringLiteral("R9"));
    QCOMPARE(s.messages.last(), QStringLiteral("没有找到维修项目信息，请重新输入！"));
    enterCode(f.AdvEdit25, QStringLiteral("P9"));
    QCOMPARE(s.messages.last(), QStringLiteral("没有找到配件信息，请重新输入！"));
    QCOMPARE(f.labour().size(), 1);
    QVERIFY(f.parts().isEmpty());
    // Closing with labour lines only asks nothing.
    QVERIFY(f.unsavedQuestion().isEmpty());
}

void TestRepairSheetForms::estimateUnregisteredPlate()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    TF_wx_Quotations f;
    fillEstimate(f);
    f.AdvComboBox3->setCurrentIndex(1);
    const auto unknownPlate = [&] { f.customer->setPlate(QStringLiteral(" NEW9 ")); };

    // Yes, then the customer editor cancelled: nothing is saved and the form stays.
    unknownPlate();
    s.messages.answerNext(QMessageBox::Yes);
    bool editorSeen = false;
    testing::onNextModal([&](QWidget* w) {
        auto* editor = qobject_cast<TF_Set_CustomerAdd*>(w);
        QVERIFY(editor);
        editorSeen = true;
        QVERIFY(editor->RadioButton2->isChecked());
        QCOMPARE(editor->AdvEdit2->text(), QStringLiteral("张三"));
        QCOMPARE(editor->vehicleCell(1, 0), QStringLiteral("NEW9"));
        editor->reject();
    });
    f.save();
    QVERIFY(editorSeen);
    QCOMPARE(s.messages.last(), QStringLiteral("该客户的车辆信息不存在，是否要保存？"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations")), 0);
    QCOMPARE(f.parts().size(), 1);

    // No: saved without a vehicle record, under the trimmed plate.
    s.messages.answerNext(QMessageBox::No);
    f.save();
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where CarNO='NEW9'")), 2);
    QCOMPARE(count(db, QStringLiteral("select count(*) from C_CarBasic where C_CarNO='NEW9'")), 0);
}

// A customer typed by hand and not on record, with a plate not registered: No saves the
// estimate as typed; Yes adds the customer with its vehicle through the customer editor (which
// closes on its save although "保存后继续添加" is on) and saves the estimate under its code.
void TestRepairSheetForms::estimateTypedCustomer()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    TF_wx_Quotations f;
    f.CheckBox2->setChecked(false);
    const auto typeEstimate = [&](const QString& plate) {
        f.customer->AdvEdit1->setText(QStringLiteral("赵六"));
        f.customer->AdvEdit2->setText(QStringLiteral("赵"));
        f.customer->AdvEdit3->setText(QStringLiteral("136"));
        f.customer->setPlate(plate);
        f.AdvEdit5->setText(QStringLiteral("面包车"));
        f.AdvEdit20->setText(QStringLiteral("E7"));
        f.AdvEdit21->setText(QStringLiteral("F7"));
        f.AdvEdit19->setText(QStringLiteral("3500"));
        f.AdvComboBox2->setCurrentIndex(0);
        f.AdvComboBox3->setCurrentIndex(1);
        enterCode(f.AdvEdit24, QStringLiteral("R1"));
        QVERIFY(f.CustomerId().isEmpty());
    };
    const auto estimates = [&](const QString& where) {
        return testing::rowTexts(db, QStringLiteral("select distinct C_ID,C_Name,C_Linkman,C_Tel,CarNO from Quotations where ") + where);
    };

    // No: saved as typed, no customer and no vehicle on record.
    typeEstimate(QStringLiteral("NEW7"));
    s.messages.answerNext(QMessageBox::No);
    f.save();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("该客户的车辆信息不存在，是否要保存？")});
    QCOMPARE(estimates(QStringLiteral("CarNO='NEW7'")), QStringList{QStringLiteral("|赵六|赵|136|NEW7")});
    QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic where C_Name='赵六'")), 0);
    QVERIFY(f.labour().isEmpty()); // the next estimate

    // Yes: the editor opens as a repair customer with what the form holds; saved, it closes.
    s.messages.clear();
    typeEstimate(QStringLiteral(" NEW8 "));
    s.messages.answerNext(QMessageBox::Yes);
    bool editorSeen = false;
    testing::onNextModal([&](QWidget* w) {
        auto* editor = qobject_cast<TF_Set_CustomerAdd*>(w);
        QVERIFY(editor);
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
        editorSeen = true;
        QVERIFY(editor->RadioButton2->isChecked());
        QVERIFY(editor->GroupBox1->isVisible());
        QVERIFY(!editor->CheckBox3->isVisible());
        QCOMPARE(editor->AdvEdit2->text(), QStringLiteral("赵六"));
        QCOMPARE(editor->AdvEdit3->text(), QStringLiteral("赵"));
        QCOMPARE(editor->AdvEdit4->text(), QStringLiteral("136"));
        const QStringList vehicle{editor->vehicleCell(1, 0), editor->vehicleCell(1, 1), editor->vehicleCell(1, 2),
                                  editor->vehicleCell(1, 3), editor->vehicleCell(1, 5)};
        QCOMPARE(vehicle, (QStringList{"NEW8", "面包车", "E7", "F7", "3500"}));
        QVERIFY(editor->RzTreeView1->topLevelItemCount() > 0); // the customer types
        editor->AdvEdit3->setText(QStringLiteral("赵先生"));
        editor->AdvEditBtn1->setText(QStringLiteral("普通客户"));
        editor->CustomerTypeCode = QStringLiteral("00000001");
        editor->Button1->click();
        QVERIFY(!editor->isVisible());
    });
    f.save();
    QVERIFY(editorSeen);
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("该客户的车辆信息不存在，是否要保存？")});
    const QString code = db::scalar(db, QStringLiteral("select C_ID from CustomerBasic where C_Name='赵六'")).toString();
    QVERIFY(!code.isEmpty());
    QCOMPARE(testing::rowTexts(db, QStringLiteral("select C_ZT,CarNO from CustomerBasic where C_ID=:v0"), {code}),
             QStringList{QStringLiteral("维修客户|NEW8")});
    QCOMPARE(testing::rowTexts(db, QStringLiteral("select C_ID,CarType,EngineNO,ShelfNO,Mileage from C_CarBasic where C_CarNO='NEW8'")),
             QStringList{code + QStringLiteral("|面包车|E7|F7|3500")});
    // The estimate takes the customer back as saved: its code, its name, contact and phone.
    QCOMPARE(estimates(QStringLiteral("CarNO='NEW8'")), QStringList{code + QStringLiteral("|赵六|赵先生|136|NEW8")});
    // The choice to go on adding stays as stored for the customer list.
    QVERIFY(IniFile(apphome::sysSetupIni()).readBool(QStringLiteral("F_Set_CustomerAdd"), QStringLiteral("CheckBox3"), true));
}

// Typed over, the name of the customer taken leaves a typed customer on every window of the shared
// customer side: no code (the code a form saves belongs to the name it shows), no balance, the
// form's discount rates back to 1.
void TestRepairSheetForms::typedOverNameDropsTheCustomer_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("estimate") << 0;
    QTest::newRow("dispatch sheet") << 1;
    QTest::newRow("parts-issue sheet") << 2;
}

void TestRepairSheetForms::typedOverNameDropsTheCustomer()
{
    QFETCH(int, form);
    testing::OpenSet s;
    session();
    seed(s.db());
    std::unique_ptr<QWidget> window;
    CustomerSide* side = nullptr;
    std::function<QList<Fixed4>()> rates;
    if (form == 0) {
        auto* f = new TF_wx_Quotations;
        rates = [f] { return QList<Fixed4>{f->PartsRate, f->LabourRate}; };
        side = f->customer;
        window.reset(f);
    } else if (form == 1) {
        auto* f = new TF_wx_pgd;
        rates = [f] { return QList<Fixed4>{f->LabourRate}; };
        side = f->customer;
        window.reset(f);
    } else {
        auto* f = new TF_wx_wxll;
        rates = [f] { return QList<Fixed4>{f->PartsRate}; };
        side = f->customer;
        window.reset(f);
    }
    side->AdvEdit1->setText(QStringLiteral("张"));
    QTest::keyClick(side->AdvEdit1, Qt::Key_Return);
    QCOMPARE(side->CustomerId, QStringLiteral("K1"));
    QCOMPARE(side->AdvEdit4->text(), QStringLiteral("200.00"));
    QVERIFY(!rates().contains(Fixed4::fromInt(1)));

    side->AdvEdit1->selectAll();
    testing::typeInto(side->AdvEdit1, QStringLiteral("赵六"));
    QCOMPARE(side->AdvEdit1->text(), QStringLiteral("赵六"));
    QVERIFY(side->CustomerId.isEmpty());
    QCOMPARE(side->balanceLabel->text(), QStringLiteral("客户欠款："));
    QCOMPARE(side->AdvEdit4->text(), QStringLiteral("0.00"));
    for (const Fixed4& r : rates())
        QCOMPARE(r, Fixed4::fromInt(1));
    // The contact and phone stay as they are, typed over or not.
    QCOMPARE(side->AdvEdit2->text(), QStringLiteral("张"));
}

void TestRepairSheetForms::estimatePlateSwitchesCustomer()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_Quotations f;
    fillEstimate(f);
    // Two plates end with "1234": the first in plate order, the same each time; its owner K1
    // stays; "Z1234" finds K2's vehicle and switches the customer and its rates.
    for (int i = 0; i < 2; ++i) {
        f.customer->setPlate(QStringLiteral("1234"));
        f.plateExit();
        QCOMPARE(f.customer->plate(), QStringLiteral("AB1234"));
        QCOMPARE(f.CustomerId(), QStringLiteral("K1"));
    }
    f.customer->setPlate(QStringLiteral("Z1234"));
    f.plateExit();
    QCOMPARE(f.customer->plate(), QStringLiteral("ZZ1234"));
    QCOMPARE(f.CustomerId(), QStringLiteral("K2"));
    QCOMPARE(f.customer->AdvEdit1->text(), QStringLiteral("王二"));
    QCOMPARE(f.AdvEdit5->text(), QStringLiteral("货车"));
    QCOMPARE(f.AdvEdit22->text(), QStringLiteral("138"));
    QCOMPARE(f.LabourRate, Fixed4::fromInt(1));
    // The plate list is not reloaded by the lookup; "_1" matches nothing and changes nothing.
    f.customer->setPlate(QStringLiteral("_1"));
    f.plateExit();
    QCOMPARE(f.customer->plate(), QStringLiteral("_1"));
    QCOMPARE(f.CustomerId(), QStringLiteral("K2"));
}

void TestRepairSheetForms::estimatePanelsAndFaults()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_Quotations f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    fillEstimate(f);
    // The labour panel stores the fee as shown (2 decimals): 1.5 h × 33.33 × 1 = 49.995 → 50.00.
    f.modifyLabour();
    QVERIFY(f.Panel1->isVisible());
    f.AdvEdit17->setValue(Fixed4::fromString(QStringLiteral("33.33")));
    f.AdvEdit27->setValue(Fixed4::fromInt(1));
    QCOMPARE(f.AdvEdit26->text(), QStringLiteral("50.00"));
    f.confirmLabour();
    QVERIFY(!f.Panel1->isVisible());
    QCOMPARE(f.labour().first().ze, Fixed4::fromInt(50));
    f.modifyPart();
    f.AdvEdit14->setValue(Fixed4::fromInt(3));
    f.confirmPart();
    QCOMPARE(f.parts().first().zje, Fixed4::fromInt(81)); // 30 × 3 × 0.9
    QCOMPARE(f.AdvEdit7->text(), QStringLiteral("81.00"));
    // Deleting asks first; No keeps the line.
    s.messages.answerNext(QMessageBox::No);
    f.deletePart();
    QCOMPARE(f.parts().size(), 1);
    QCOMPARE(f.unsavedQuestion(), QStringLiteral("是否确认要退出估价单?"));
    s.messages.answerNext(QMessageBox::Yes);
    f.deletePart();
    QVERIFY(f.parts().isEmpty());
    QCOMPARE(f.AdvEdit7->text(), QStringLiteral("0.00"));

    // The fault list joins the marked entries in list order; nothing marked empties the text.
    f.toggleFaults();
    QVERIFY(f.Panel5->isVisible());
    f.CheckListBox1->item(1)->setCheckState(Qt::Checked);
    f.CheckListBox1->item(0)->setCheckState(Qt::Checked);
    f.confirmFaults();
    QCOMPARE(f.AdvEditBtn1->text(), QStringLiteral("异响;漏油"));
    f.toggleFaults();
    f.CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
    f.CheckListBox1->item(1)->setCheckState(Qt::Unchecked);
    f.confirmFaults();
    QVERIFY(f.AdvEditBtn1->text().isEmpty());
}

void TestRepairSheetForms::dispatchFromEstimateReplacesOpenRows()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    for (const char* sql : {
             "insert into Quotations(id,C_ID,CarNO,C_Type,XS_ZT,WX_ZT,P_ID,P_Name,dj,sl,dzl,zje,yl,lcs,End_Date_Time) values"
             "('E1','K1','AB1234','轿车',2,1,'R1','换油',40,1.5,0.9,54,'半箱',900,'2026-12-20 17:00:00'),"
             "('E1','K1','AB1234','轿车',2,0,'P1','刹车片',30,1,1,30,'半箱',900,'2026-12-20 17:00:00')",
             "insert into Pgd(id,CarNO,C_ID,WX_ZT,P_ID,P_Name,Personnel_Name_wx) values('PG-OLD','AB1234','K1',0,'R7','旧','赵'),"
             "('PG-DONE','AB1234','K1',1,'R8','结','钱')",
         })
        db::exec(db, QString::fromUtf8(sql));
    TF_wx_pgd f;
    QCOMPARE(f.objectName(), QStringLiteral("F_wx_pgd"));
    QCOMPARE(f.numberEdit->text(), QStringLiteral("PG") + today() + QStringLiteral("01-0001"));
    f.CheckBox2->setChecked(false);
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择维修项目！"));

    // The estimate in state 2 comes before the open rows: its labour, no mechanics.
    f.customer->setPlate(QStringLiteral("b1234"));
    f.plateLookup();
    QCOMPARE(f.customer->plate(), QStringLiteral("AB1234"));
    QCOMPARE(f.EstimateId, QStringLiteral("E1"));
    QCOMPARE(f.CustomerId(), QStringLiteral("K1"));
    QCOMPARE(f.AdvEdit19->text(), QStringLiteral("900"));
    QCOMPARE(f.AdvDateTimePicker1->dateTime(), QDateTime(QDate(2026, 12, 20), QTime(17, 0)));
    QCOMPARE(f.sheetLines().size(), 1);
    QVERIFY(f.sheetLines().first().mechanic.isEmpty());
    QCOMPARE(f.totalEdit->text(), QStringLiteral("54.00")); // 1.5 h × 40.00 × 0.9
    f.setMechanic(0, QStringLiteral("王五"));
    f.handlerCombo->setCurrentIndex(0);
    f.save();
    const QString number = QStringLiteral("PG") + today() + QStringLiteral("01-0001");
    QCOMPARE(count(db, QStringLiteral("select count(*) from Pgd where WX_ZT=0")), 1);
    QCOMPARE(db::scalar(db, QStringLiteral("select id||'/'||Personnel_Name_wx||'/'||zje from Pgd where WX_ZT=0")).toString(),
             number + QStringLiteral("/王五/54.0"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Pgd where id='PG-DONE'")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(distinct XS_ZT) from Quotations where id='E1' and XS_ZT=1")), 1);
    QCOMPARE(f.lineCount(), 0);
    QCOMPARE(f.numberEdit->text(), QStringLiteral("PG") + today() + QStringLiteral("01-0002"));

    // The estimate is now in state 1: the plate brings the open rows with their mechanic.
    f.customer->setPlate(QStringLiteral("AB1234"));
    f.plateLookup();
    QVERIFY(f.EstimateId.isEmpty());
    QCOMPARE(f.sheetLines().size(), 1);
    QCOMPARE(f.sheetLines().first().mechanic, QStringLiteral("王五"));
    // Removing every line drops nothing stored, and closing without lines asks nothing.
    s.messages.answerNext(QMessageBox::Yes);
    f.deleteLine();
    QCOMPARE(f.lineCount(), 0);
    QVERIFY(f.unsavedQuestion().isEmpty());
}

void TestRepairSheetForms::dispatchRegistersUnknownPlate()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    TF_wx_pgd f;
    f.CheckBox2->setChecked(false);
    // K2 has two plates: the list is filled, no plate chosen, no lines.
    f.customer->AdvEdit1->setText(QStringLiteral("王二"));
    QTest::keyClick(f.customer->AdvEdit1, Qt::Key_Return);
    QCOMPARE(f.CustomerId(), QStringLiteral("K2"));
    QCOMPARE(f.customer->AdvComboBox1->count(), 2);
    QVERIFY(f.customer->plate().isEmpty());
    for (int round = 0; round < 2; ++round) {
        f.customer->AdvEdit1->setText(QStringLiteral("王二"));
        QTest::keyClick(f.customer->AdvEdit1, Qt::Key_Return);
        f.customer->setPlate(QStringLiteral(" NEW8 "));
        f.plateLookup();
        // The second time the plate brings its open row back.
        if (round == 0)
            enterCode(f.AdvEdit11, QStringLiteral(" R1 "));
        QCOMPARE(f.lineCount(), 1);
        f.handlerCombo->setCurrentIndex(0);
        f.save();
        QCOMPARE(f.lineCount(), 0);
    }
    QCOMPARE(count(db, QStringLiteral("select count(*) from C_CarBasic where C_CarNO='NEW8' and C_ID='K2'")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Pgd where CarNO='NEW8' and WX_ZT=0")), 1);
}

void TestRepairSheetForms::issueStockChecksAndReopen()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    for (const char* sql : {
             "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总仓','P1',3,12.5)",
             "insert into Quotations(id,C_ID,CarNO,C_Type,fdjh,XS_ZT,WX_ZT,P_ID,P_Name,P_Unit,dj,sl,dzl,zje) values"
             "('E1','K1','AB1234','轿车','E9',0,0,'P1','刹车片','套',30,3,0.9,81),"
             "('E1','K1','AB1234','轿车','E9',0,1,'R1','换油','',40,1.5,1,60)",
         })
        db::exec(db, QString::fromUtf8(sql));
    const QString stockBefore = db::scalar(db, QStringLiteral("select group_concat(Part_SL||'/'||Part_CB) from Stock")).toString();
    TF_wx_wxll f;
    QCOMPARE(f.objectName(), QStringLiteral("F_wx_wxll"));
    f.CheckBox2->setChecked(false);
    f.AdvComboBox2->setCurrentIndex(-1);
    f.addLines();
    QCOMPARE(s.messages.last(), QStringLiteral("请先选择领料仓库！"));
    f.AdvComboBox2->setCurrentIndex(0);
    f.handlerCombo->setCurrentIndex(0);

    // The estimate's part lines come with its prices, quantities and rates; 3 against 3 posts.
    f.customer->setPlate(QStringLiteral("1234"));
    f.plateLookup();
    QCOMPARE(f.EstimateId, QStringLiteral("E1"));
    QCOMPARE(f.engineEdit->text(), QStringLiteral("E9"));
    QCOMPARE(f.sheetLines().size(), 1);
    QCOMPARE(f.totalEdit->text(), QStringLiteral("81.00"));
    f.save();
    const QString first = QStringLiteral("LL") + today() + QStringLiteral("01-0001");
    QCOMPARE(db::scalar(db, QStringLiteral("select id||'/'||sl||'/'||cb||'/'||DW_Name from Lld")).toString(),
             first + QStringLiteral("/3.0/12.5/张三"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where id='E1' and XS_ZT=2")), 2);
    QCOMPARE(db::scalar(db, QStringLiteral("select group_concat(Part_SL||'/'||Part_CB) from Stock")).toString(), stockBefore);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange")), 0);

    // In state 2 the estimate is not offered again; another sheet of 1 is refused, since the
    // open sheet holds the 3 in stock.
    f.customer->setPlate(QStringLiteral("AB1234"));
    f.plateLookup();
    QVERIFY(f.EstimateId.isEmpty());
    QCOMPARE(f.lineCount(), 0);
    enterCode(f.AdvEdit11, QStringLiteral("P1"));
    f.save();
    QVERIFY(s.messages.last().startsWith(QStringLiteral("配件库存数量小于领料数量：")));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Lld")), 1);

    // Reopening the posted sheet and posting 2 replaces its own rows under the shown number.
    f.ClearSheet();
    testing::onNextModal([](QWidget* w) {
        auto* opener = qobject_cast<docservices::TF_OpenTempSheet*>(w);
        QVERIFY(opener);
        QVERIFY(opener->tabShown(docservices::SheetTab::Issue));
        QVERIFY(!opener->tabShown(docservices::SheetTab::Dispatch));
        opener->PageControl1->setCurrentIndex(int(docservices::SheetTab::Issue));
        opener->list(docservices::SheetTab::Issue)->setCurrentRow(0);
        opener->SpeedButton2Click();
    });
    f.openSheet();
    QCOMPARE(f.IssueId, first);
    QCOMPARE(f.CustomerId(), QStringLiteral("K1"));
    QCOMPARE(f.customer->plate(), QStringLiteral("AB1234"));
    QCOMPARE(f.sheetLines().size(), 1);
    f.modifyLine();
    f.AdvEdit14->setValue(Fixed4::fromInt(2));
    f.confirmPanel();
    f.save();
    const QString second = QStringLiteral("LL") + today() + QStringLiteral("01-0002");
    QCOMPARE(db::scalar(db, QStringLiteral("select group_concat(id||'/'||sl) from Lld")).toString(), second + QStringLiteral("/2.0"));

    // A sheet made from an estimate chosen in the opener shows the estimate's vehicle.
    f.ClearSheet();
    db::exec(db, QStringLiteral("insert into Quotations(id,C_ID,CarNO,C_Type,fdjh,cjh,XS_ZT,WX_ZT,P_ID,P_Name,P_Unit,dj,sl,dzl,zje) "
                                "values('E2','K1','CD5678','SUV','E77','F88',0,0,'P1','刹车片','套',30,1,1,30)"));
    testing::onNextModal([](QWidget* w) {
        auto* opener = qobject_cast<docservices::TF_OpenTempSheet*>(w);
        QVERIFY(opener);
        opener->PageControl1->setCurrentIndex(int(docservices::SheetTab::Estimates));
        grid::DataGrid* estimates = opener->list(docservices::SheetTab::Estimates);
        for (int r = 0; r < estimates->rowCount(); ++r)
            if (estimates->value(r, QStringLiteral("id")).toString() == QStringLiteral("E2"))
                estimates->setCurrentRow(r);
        opener->SpeedButton2Click();
    });
    f.openSheet();
    QCOMPARE(f.EstimateId, QStringLiteral("E2"));
    QCOMPARE(f.customer->plate(), QStringLiteral("CD5678"));
    QCOMPARE(QStringList({f.AdvEdit5->text(), f.engineEdit->text(), f.frameEdit->text()}),
             QStringList({QStringLiteral("SUV"), QStringLiteral("E77"), QStringLiteral("F88")}));
}

void TestRepairSheetForms::queryListsDeletesAndHandsOver()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // E1 has five lines; E2 is settled; E3 is dispatched; E0 is older and never listed.
    for (int i = 0; i < 5; ++i)
        db::exec(db, QStringLiteral("insert into Quotations(id,Date_Time,C_ID,C_Name,CarNO,pj_je,wx_je,Other_je,XS_ZT) "
                                    "values('E1',:v0,'K1','张三','AB1234',100,50.5,5,0)"),
                 {day + QStringLiteral(" 09:00:00")});
    db::exec(db, QStringLiteral("insert into Quotations(id,Date_Time,C_ID,C_Name,CarNO,pj_je,XS_ZT) values"
                                "('E2',:v0,'K2','王二','ZZ1234',10,3),('E3',:v1,'K2','王二汽车服务有限公司城东第一分公司','YY1234',20,1),"
                                "('E0','2020-01-01 08:00:00','K1','张三','AB1234',1,0)"),
             {day + QStringLiteral(" 10:00:00"), day + QStringLiteral(" 23:59:59")});
    TF_wx_QuotationsCX dialog;
    EstimateQueryWindow* w = dialog.body;
    QCOMPARE(w->DBGridEh1->rowCount(), 3);
    QCOMPARE(w->DBGridEh1->value(0, QStringLiteral("id")).toString(), QStringLiteral("E3")); // newest first
    QCOMPARE(w->DBGridEh1->footerText(QStringLiteral("zje")), QStringLiteral("185.50")); // 155.5 + 10 + 20
    // A double click on a title's right border fits the column to its longest text.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QHeaderView* header = w->DBGridEh1->view()->horizontalHeader();
    const int nameColumn = titled(w->DBGridEh1, QStringLiteral("客户名称"));
    const int narrow = header->sectionSize(nameColumn);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {},
                       QPoint(header->sectionViewportPosition(nameColumn) + narrow - 1, header->height() / 4));
    QVERIFY2(header->sectionSize(nameColumn) > narrow, qPrintable(QString::number(header->sectionSize(nameColumn))));
    // Scrolled far right, the first two columns stay in place beside the rest.
    header->resizeSection(header->logicalIndex(header->count() - 1), 3000);
    QTableView* frozen = w->DBGridEh1->frozenView();
    QTRY_VERIFY(frozen && frozen->isVisible());
    QScrollBar* across = w->DBGridEh1->view()->horizontalScrollBar();
    across->setValue(across->maximum());
    const QList<int> shown = w->DBGridEh1->visibleColumns();
    const int y = frozen->rowViewportPosition(1) + 2;
    QCOMPARE(frozen->indexAt(QPoint(2, y)).data().toString(), w->DBGridEh1->displayText(1, shown[0]));
    QCOMPARE(frozen->indexAt(QPoint(frozen->width() - 2, y)).data().toString(), w->DBGridEh1->displayText(1, shown[1]));
    dialog.hide();

    // The hand-over: a settled estimate is refused, a dispatched one opens the repair order.
    w->DBGridEh1->setCurrentRow(1);
    w->handOver();
    QCOMPARE(s.messages.last(), QStringLiteral("该估价单已经结过账了，不能再生成维修单！"));
    w->DBGridEh1->setCurrentRow(0);
    s.messages.answerNext(QMessageBox::Yes);
    // Without the repair order registered (it lives above this library) its placeholder shows;
    // the typed hand-over itself is the repair order's test.
    QString opened;
    testing::onNextModal([&](QWidget* order) {
        opened = order->objectName();
        static_cast<QDialog*>(order)->reject();
    });
    w->handOver();
    QCOMPARE(s.messages.last(), QStringLiteral("确认要生成维修单吗?"));
    QCOMPARE(opened, QStringLiteral("F_wx_wxd"));

    // Without the delete right every entry shows the refusal and deletes nothing.
    loginState().UserRights[rights::U_Wx - 1] = QStringLiteral("111111");
    bool refused = false;
    testing::onNextModal([&](QWidget* box) {
        refused = qobject_cast<TF_Popedom*>(box) != nullptr;
        static_cast<QDialog*>(box)->reject();
    });
    w->deleteAll();
    QVERIFY(refused);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations")), 8);
    session();

    // The listed three go with all their rows; the older one stays.
    s.messages.answerNext(QMessageBox::Yes);
    w->deleteListed();
    QCOMPARE(s.messages.last(), QStringLiteral("是否要删除当前查询到的3条估价单?"));
    QCOMPARE(w->DBGridEh1->rowCount(), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations")), 1);
    // "删除所有的估价单" asks even with an empty list.
    s.messages.answerNext(QMessageBox::Yes);
    w->deleteAll();
    QCOMPARE(s.messages.last(), QStringLiteral("是否要删除所有的估价单?"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations")), 0);
}

void TestRepairSheetForms::typingIntoLineGrids()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("update PartBasic set P_TradePrice1=28 where P_ID='P1'"));
    db::exec(db, QStringLiteral("update PersonnelBasic set Personnel_Repair=1 where Personnel_id='E1'"));
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总仓','P1',10,12.5)"));
    // The trade price 1 is the picker's first row.
    const auto firstPrice = [] {
        testing::onNextModal([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click(); });
    };

    // Estimate: labour line 40.00 × 1.5 h × 0.8, part line 30.00 × 1 × 0.9.
    TF_wx_Quotations e;
    fillEstimate(e);
    for (const char* title : {"每工时收费", "折扣率", "标准工时", "备注"})
        QVERIFY(typable(e.DBGridEh2, QString::fromUtf8(title)));
    for (const char* title : {"维修项目代码", "维修项目名称", "工时费"})
        QVERIFY(!typable(e.DBGridEh2, QString::fromUtf8(title)));
    QVERIFY(!typable(e.DBGridEh1, QStringLiteral("总金额")));
    // A labour rate above 1 is held to 1 and the cursor moves on to the hours.
    typeCell(e.DBGridEh2, 0, QStringLiteral("折扣率"), QStringLiteral("1.2"));
    QTRY_COMPARE(e.labour().first().dzl, Fixed4::fromInt(1));
    QCOMPARE(e.labour().first().ze, Fixed4::fromInt(60));
    QCOMPARE(e.AdvEdit8->text(), QStringLiteral("60.00"));
    QCOMPARE(currentTitle(e.DBGridEh2), QStringLiteral("标准工时"));
    // A part's rate has none; the price leads to the rate; a decimal comma is refused.
    e.PageControl1->setCurrentIndex(1);
    typeCell(e.DBGridEh1, 0, QStringLiteral("折扣率"), QStringLiteral("1.2"));
    QTRY_COMPARE(e.parts().first().zje, Fixed4::fromInt(36));
    typeCell(e.DBGridEh1, 0, QStringLiteral("单价"), QStringLiteral("25.5"));
    QTRY_COMPARE(e.parts().first().zje, Fixed4::fromString(QStringLiteral("30.6")));
    QCOMPARE(currentTitle(e.DBGridEh1), QStringLiteral("折扣率"));
    typeCell(e.DBGridEh1, 0, QStringLiteral("数量"), QStringLiteral("1,5"));
    QTRY_COMPARE(s.messages.last(), QStringLiteral("数量不是数字：1,5"));
    QCOMPARE(e.parts().first().sl, Fixed4::fromInt(1));
    typeCell(e.DBGridEh1, 0, QStringLiteral("备注"), QStringLiteral("原厂"));
    QTRY_COMPARE(e.parts().first().bz, QStringLiteral("原厂"));
    // The price column's "..." takes another stored price and recomputes the amount.
    firstPrice();
    clickEllipsis(e.DBGridEh1, 0, QStringLiteral("单价"));
    QTRY_COMPARE(e.parts().first().dj, Fixed4::fromInt(28));
    QCOMPARE(e.parts().first().zje, Fixed4::fromString(QStringLiteral("33.6")));
    QCOMPARE(e.AdvEdit7->text(), QStringLiteral("33.60"));
    QCOMPARE(e.AdvEdit10->text(), QStringLiteral("93.60"));
    // F2 in a grid goes to the code field instead of opening a cell.
    e.show();
    QVERIFY(QTest::qWaitForWindowActive(&e));
    e.DBGridEh1->view()->setFocus();
    QTest::keyClick(e.DBGridEh1->view(), Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(e.AdvEdit25));
    e.AdvComboBox3->setCurrentIndex(1);
    e.save();
    QCOMPARE(db::scalar(db, QStringLiteral("select group_concat(WX_ZT||':'||dj||'/'||dzl||'/'||sl||'/'||zje||'/'||P_bz,';') from "
                                           "(select * from Quotations order by WX_ZT)"))
                 .toString(),
             QStringLiteral("0:28.0/1.2/1.0/33.6/原厂;1:40.0/1.0/1.5/60.0/"));
    e.hide();

    // Dispatch: the mechanic typed or chosen through "..."; without the price right the fee
    // and the rate cannot be typed.
    {
        TF_wx_pgd f;
        f.CheckBox2->setChecked(false);
        enterCode(f.AdvEdit11, QStringLiteral("R1"));
        QVERIFY(typable(f.DBGridEh1, QStringLiteral("每工时收费")));
        typeCell(f.DBGridEh1, 0, QStringLiteral("主修人"), QStringLiteral(" 赵六 "));
        QTRY_COMPARE(f.sheetLines().first().mechanic, QStringLiteral("赵六"));
        testing::onNextModal([](QWidget* w) {
            w->findChild<grid::DataGrid*>(QStringLiteral("DBGridEh1"))->setCurrentRow(0);
            w->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
        });
        clickEllipsis(f.DBGridEh1, 0, QStringLiteral("主修人"));
        QTRY_COMPARE(f.sheetLines().first().mechanic, QStringLiteral("李四"));
        typeCell(f.DBGridEh1, 0, QStringLiteral("标准工时"), QStringLiteral("2"));
        QTRY_COMPARE(f.totalEdit->text(), QStringLiteral("80.00"));
    }
    loginState().UserName = QStringLiteral("修理工");
    loginState().UserRights.fill(QString());
    loginState().UserRights[rights::U_Wx - 1] = QStringLiteral("11101111111111");
    {
        TF_wx_pgd f;
        enterCode(f.AdvEdit11, QStringLiteral("R1"));
        QVERIFY(!typable(f.DBGridEh1, QStringLiteral("每工时收费")));
        QVERIFY(!typable(f.DBGridEh1, QStringLiteral("折扣率")));
        QVERIFY(typable(f.DBGridEh1, QStringLiteral("标准工时")));
    }
    session();

    // Issue: quantity and price typed, the price's "..."; what is posted is what was typed.
    db::exec(db, QStringLiteral("delete from Quotations"));
    TF_wx_wxll f;
    f.CheckBox2->setChecked(false);
    f.AdvComboBox2->setCurrentIndex(0);
    f.handlerCombo->setCurrentIndex(0);
    f.customer->AdvEdit1->setText(QStringLiteral("张"));
    QTest::keyClick(f.customer->AdvEdit1, Qt::Key_Return);
    enterCode(f.AdvEdit11, QStringLiteral("P1"));
    typeCell(f.DBGridEh1, 0, QStringLiteral("数量"), QStringLiteral("0"));
    QTRY_COMPARE(s.messages.last(), QStringLiteral("数量必须大于0！"));
    typeCell(f.DBGridEh1, 0, QStringLiteral("数量"), QStringLiteral("2.5"));
    QTRY_COMPARE(f.totalEdit->text(), QStringLiteral("67.50")); // 30.00 × 2.5 × 0.9
    firstPrice();
    clickEllipsis(f.DBGridEh1, 0, QStringLiteral("单价"));
    QTRY_COMPARE(f.totalEdit->text(), QStringLiteral("63.00"));
    f.save();
    QCOMPARE(db::scalar(db, QStringLiteral("select dj||'/'||sl||'/'||dzl from Lld")).toString(), QStringLiteral("28.0/2.5/0.9"));
}

// Tab leaves a date-and-time box at once (the arrows walk its parts), forwards and back.
void TestRepairSheetForms::tabLeavesDateAndTimeBoxes()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_wx_Quotations estimate;
    TF_wx_pgd dispatch;
    const QList<std::pair<QWidget*, QDateTimeEdit*>> boxes{{&estimate, estimate.AdvDateTimePicker1},
                                                          {&estimate, estimate.AdvDateTimePicker2},
                                                          {&dispatch, dispatch.AdvDateTimePicker1}};
    for (const auto& [form, box] : boxes) {
        form->show();
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        for (const bool back : {false, true}) {
            box->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), box);
            QTest::keyClick(box, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            QVERIFY2(QApplication::focusWidget() != box, qPrintable(box->objectName()));
        }
        form->hide();
    }
}

// Enter in 车牌号码 after typing the end of a plate, the keys sent where the keyboard sends them
// (the focused widget), looks the plate up and moves on: the full plate, the vehicle and the
// customer; the dispatch and the parts issue take the estimate's lines (labour, parts) and go to
// the grid, the estimate goes to 维修类别. Enter again, the plate unchanged, keeps the lines.
void TestRepairSheetForms::plateEnterLooksUpAndMovesOn()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    db::exec(s.db(), QStringLiteral("insert into Quotations(id,C_ID,C_Name,CarNO,C_Type,fdjh,cjh,XS_ZT,WX_ZT,P_ID,P_Name,dj,sl,dzl,zje) values"
                                    "('E1','K1','张三','AB1234','轿车','E9','F9',0,1,'R1','换油',40,1.5,1,60),"
                                    "('E1','K1','张三','AB1234','轿车','E9','F9',0,0,'P1','刹车片',30,2,1,60)"));
    TF_wx_pgd dispatch;
    TF_wx_wxll issue;
    TF_wx_Quotations estimate;
    const struct {
        QWidget* form;
        CustomerSide* customer;
        QWidget* next;
        std::function<qsizetype()> lines;
        qsizetype taken; // the estimate's lines the plate brings
        QLineEdit* model;
    } cases[] = {
        {&dispatch, dispatch.customer, dispatch.DBGridEh1->view(), [&] { return qsizetype(dispatch.lineCount()); }, 1, dispatch.AdvEdit5},
        {&issue, issue.customer, issue.DBGridEh1->view(), [&] { return qsizetype(issue.lineCount()); }, 1, issue.AdvEdit5},
        {&estimate, estimate.customer, estimate.AdvComboBox3, [&] { return estimate.parts().size() + estimate.labour().size(); }, 0,
         estimate.AdvEdit5},
    };
    for (const auto& c : cases) {
        c.form->show();
        QApplication::setActiveWindow(c.form);
        QVERIFY(QTest::qWaitForWindowActive(c.form));
        c.customer->AdvComboBox1->setFocus(Qt::TabFocusReason);
        for (const QChar ch : QStringLiteral("b1234"))
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), c.next);
        QCOMPARE(c.customer->plate(), QStringLiteral("AB1234"));
        QCOMPARE(c.customer->CustomerId, QStringLiteral("K1"));
        QCOMPARE(c.model->text(), QStringLiteral("轿车"));
        QCOMPARE(c.lines(), c.taken);
        c.customer->AdvComboBox1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), c.next);
        QCOMPARE(c.lines(), c.taken);
        if (c.taken > 0)
            s.messages.answerNext(QMessageBox::Yes); // closing with lines asks
        c.form->close();
        QVERIFY(!c.form->isVisible());
    }
    QCOMPARE(dispatch.EstimateId, QStringLiteral("E1"));
    QCOMPARE(issue.EstimateId, QStringLiteral("E1"));
}

// A sheet shown on its own and deleted while its plate box has the focus and an edited plate:
// no lookup runs on what is left of the form (the focus leaving the box as the window goes).
void TestRepairSheetForms::formDeletedWhileItsPlateIsEdited()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const std::function<QWidget*()> makers[] = {[] { return new TF_wx_pgd; }, [] { return new TF_wx_wxll; },
                                               [] { return new TF_wx_Quotations; }};
    for (const auto& make : makers) {
        QPointer<QWidget> form = make();
        CustomerSide* customer = form->findChild<CustomerSide*>();
        QVERIFY(customer);
        form->show();
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        customer->AdvComboBox1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(customer->AdvComboBox1->isAncestorOf(QApplication::focusWidget())
                    || QApplication::focusWidget() == customer->AdvComboBox1);
        // "1234" ends two stored plates: a lookup would fill the vehicle and switch the customer.
        for (const QChar ch : QStringLiteral("1234"))
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QCOMPARE(customer->plate(), QStringLiteral("1234"));
        delete form.data();
        QVERIFY(form.isNull());
        QCoreApplication::processEvents();
    }
    QCOMPARE(s.messages.texts(), QStringList());
}

// Lines a panel lets through that the settlement would refuse, and lines whose total the books
// cannot hold, are refused by the save by name with the focus on the grid; a negative price, and a
// line whose own amount they cannot hold, are refused by the panel. Nothing is written.
void TestRepairSheetForms::sheetsRefuseWhatSettlingWould()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    const auto refusedOnSave = [&](RepairSheetForm& f, const QString& text) {
        s.messages.clear();
        f.save();
        QCOMPARE(s.messages.texts(), QStringList{text});
        QCOMPARE(s.messages.shown().last().caption, msg::kInfoCaption);
        QCOMPARE(QApplication::focusWidget(), f.DBGridEh1->view());
    };
    const auto panelRefuses = [&](RepairSheetForm& f, QLineEdit* amount, const QString& text) {
        QCOMPARE(amount->text(), QString());
        s.messages.clear();
        f.confirmPanel();
        QCOMPARE(s.messages.texts(), QStringList{text});
        QVERIFY(f.linePanel->isVisible());
    };

    TF_wx_pgd dispatch;
    dispatch.CheckBox2->setChecked(false);
    dispatch.show();
    QVERIFY(QTest::qWaitForWindowActive(&dispatch));
    dispatch.customer->setPlate(QStringLiteral("AB1234"));
    dispatch.plateLookup();
    dispatch.handlerCombo->setCurrentIndex(0);
    enterCode(dispatch.AdvEdit11, QStringLiteral("R1"));
    dispatch.modifyLine();
    dispatch.AdvEdit16->setValue(Fixed4());
    dispatch.confirmPanel();
    refusedOnSave(dispatch, QStringLiteral("维修项目“R1”的工时必须大于零，请调整后再保存！"));
    dispatch.modifyLine();
    dispatch.AdvEdit16->setText(QStringLiteral("9999999999"));
    dispatch.AdvEdit17->setText(QStringLiteral("9999999999"));
    panelRefuses(dispatch, dispatch.AdvEdit26, QStringLiteral("工时费超出范围，请重新输入！"));
    // 10 hours at 9,999,999,999 twice: each line fits, the total does not.
    for (int line = 0; line < 2; ++line) {
        if (line > 0) {
            enterCode(dispatch.AdvEdit11, QStringLiteral("R1"));
            dispatch.modifyLine();
        }
        dispatch.AdvEdit16->setText(QStringLiteral("10"));
        dispatch.AdvEdit17->setText(QStringLiteral("9999999999"));
        dispatch.confirmPanel();
        QVERIFY(!dispatch.linePanel->isVisible());
    }
    refusedOnSave(dispatch, QStringLiteral("工时费合计超出范围，请调整后再保存！"));
    s.messages.answerNext(QMessageBox::Yes);
    dispatch.close();

    TF_wx_wxll issue;
    issue.CheckBox2->setChecked(false);
    issue.show();
    QVERIFY(QTest::qWaitForWindowActive(&issue));
    issue.customer->setPlate(QStringLiteral("AB1234"));
    issue.plateLookup();
    issue.AdvComboBox2->setCurrentIndex(0);
    issue.handlerCombo->setCurrentIndex(0);
    enterCode(issue.AdvEdit11, QStringLiteral("P1"));
    issue.modifyLine();
    // A negative price is refused by the panel as the grid refuses it, its box focused.
    issue.AdvEdit13->setValue(Fixed4::fromInt(-10));
    s.messages.clear();
    issue.confirmPanel();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("单价不能小于0！")});
    QVERIFY(issue.linePanel->isVisible());
    QCOMPARE(QApplication::focusWidget(), issue.AdvEdit13);
    issue.AdvEdit13->setText(QStringLiteral("100"));
    issue.AdvEdit14->setText(QStringLiteral("9999999999"));
    panelRefuses(issue, issue.AdvEdit15, QStringLiteral("金额超出范围，请重新输入！"));
    for (int line = 0; line < 2; ++line) {
        if (line > 0) {
            enterCode(issue.AdvEdit11, QStringLiteral("P1"));
            issue.modifyLine();
        }
        issue.AdvEdit13->setText(QStringLiteral("9"));
        issue.AdvEdit14->setText(QStringLiteral("9999999999"));
        issue.confirmPanel();
        QVERIFY(!issue.linePanel->isVisible());
    }
    refusedOnSave(issue, QStringLiteral("金额合计超出范围，请调整后再保存！"));
    QCOMPARE(count(db, QStringLiteral("select (select count(*) from Pgd)+(select count(*) from Lld)")), 0);
    s.messages.answerNext(QMessageBox::Yes);
    issue.close();
}

QTEST_MAIN(TestRepairSheetForms)
#include "tst_repair_sheet_forms.moc"
