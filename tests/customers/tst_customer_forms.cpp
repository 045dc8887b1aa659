// The customer windows on a real account set, offscreen: a repair customer with a vehicle
// added with the keyboard, refusals that keep the entry, modify keeping every vehicle, the list's
// search by plate and type filter, the list opened through the function registry, and customers
// imported from a workbook.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "customers/CustomerForms.h"
#include "customers/CustomerImport.h"
#include "customers/CustomerImportForm.h"
#include "customers/CustomerRegistration.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>

using testing::asAdmin;
using testing::typeAndEnter;
using Tabs = testing::DockedForms;

namespace {

int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }
QString text(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toString(); }

void keepAdding(bool on)
{
    IniFile(apphome::sysSetupIni()).writeBool(QStringLiteral("F_Set_CustomerAdd"), QStringLiteral("CheckBox3"), on);
}

// Two types under the root: 维修类 (00000002) and its child 大客户 (00000003); no customer.
void addTypes(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("delete from Customer_Type where Child_Num<>'00000001'"));
    db::exec(db, QStringLiteral("delete from CustomerBasic"));
    db::exec(db, QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values"
                                "('00000001','00000002','维修类',0,0),('00000002','00000003','大客户',0,0)"));
}

QTreeWidgetItem* node(QTreeWidget* tree, const QString& name)
{
    const auto hits = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return hits.isEmpty() ? nullptr : hits.first();
}

// The editor as a repair customer's, shown and active, the focus in its vehicle grid; null when
// the window did not become active.
QTableWidget* vehicleGridShown(TF_Set_CustomerAdd& editor)
{
    editor.RadioButton2Click();
    editor.show();
    if (!QTest::qWaitForWindowActive(&editor))
        return nullptr;
    editor.AdvStringGrid1->setFocus();
    return editor.AdvStringGrid1;
}

// The editor open on a cell of the grid, the focus in it; null when none is.
QWidget* cellEditor(const QAbstractItemView* grid)
{
    QWidget* w = QApplication::focusWidget();
    while (w && w->parentWidget() != grid->viewport())
        w = w->parentWidget();
    return w;
}

} // namespace

class TstCustomerForms : public QObject {
    Q_OBJECT
private slots:
    void repairCustomerAddedWithTheKeyboard();
    void refusalsKeepTheEntry();
    void kindSwitchSizesTheDialog();
    void modifyShowsAndKeepsEveryVehicle();
    void vehicleGridEditors();
    void typedDatesKeptOnEnterAndTab();
    void vehicleKeysWithTheEditorOpen();
    void listSearchTypeFilterAndDelete();
    void listKeepsItsTypeAfterAChange();
    void listOpensFromTheToolbarFunction();
    void countCardTopUpFromTheList();
    void importFromAWorkbook();
};

void TstCustomerForms::repairCustomerAddedWithTheKeyboard()
{
    testing::OpenSet s;
    asAdmin();
    keepAdding(false);
    const QSqlDatabase db = s.db();
    addTypes(db);
    db::exec(db, QStringLiteral("update Sys_Setup set CarID='浙'"));
    IniFile(apphome::sysSetupIni()).writeBool(QStringLiteral("F_Set_CustomerAdd"), QStringLiteral("RadioButton1"), false);

    TF_Set_Customer list;
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QCOMPARE(list.DBGridEh1->rowCount(), 0);

    bool edited = false;
    testing::onNextModal([&](QWidget* w) {
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
        auto* editor = qobject_cast<TF_Set_CustomerAdd*>(w);
        QVERIFY(editor);
        QVERIFY(editor->RadioButton2->isChecked()); // the kind chosen last
        QVERIFY(editor->GroupBox1->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), editor->AdvEdit1);
        QCOMPARE(editor->AdvEdit1->text(), QStringLiteral("00001"));
        typeAndEnter({});
        typeAndEnter(QStringLiteral("张三汽修"));
        QCOMPARE(QApplication::focusWidget(), editor->AdvEditBtn1);
        const QSize sizeBefore = editor->size();
        editor->AdvEditBtn1Button->click();
        QCOMPARE(QApplication::focusWidget(), editor->RzTreeView1);
        editor->RzTreeView1->setCurrentItem(node(editor->RzTreeView1, QStringLiteral("所有客户")));
        editor->SpeedButton2->click(); // the root is no type
        QVERIFY(editor->Panel1->isVisible());
        editor->RzTreeView1->setCurrentItem(node(editor->RzTreeView1, QStringLiteral("大客户")));
        // The panel floats over the boxes: the dialog keeps its size and fits a 768 px screen.
        QCOMPARE(editor->size(), sizeBefore);
        QVERIFY(editor->rect().contains(editor->Panel1->geometry()));
        QVERIFY2(editor->frameGeometry().height() <= 740, qPrintable(QString::number(editor->frameGeometry().height())));
        QTest::keyClick(editor->RzTreeView1, Qt::Key_Return); // Enter takes the type
        QVERIFY(!editor->Panel1->isVisible());
        QCOMPARE(editor->size(), sizeBefore);
        // ... and the focus goes on to the contact: what is typed next lands there.
        QCOMPARE(QApplication::focusWidget(), editor->AdvEdit3);
        QCOMPARE(editor->AdvEditBtn1->text(), QStringLiteral("大客户"));
        QCOMPARE(editor->CustomerTypeCode, QStringLiteral("00000003"));
        typeAndEnter(QStringLiteral("张三"));
        typeAndEnter(QStringLiteral("057100012345"));
        editor->AdvEdit8->setFocus();
        editor->AdvEdit8->selectAll();
        typeAndEnter(QStringLiteral("2"));
        editor->AdvEdit9->selectAll();
        typeAndEnter(QStringLiteral("29"));

        // The vehicle grid: the plate cell starts from the default plate text; Enter walks on.
        editor->AdvStringGrid1->setFocus();
        editor->AdvStringGrid1->setCurrentCell(0, 1);
        editor->AdvStringGrid1->setCurrentCell(0, 0);
        QCOMPARE(editor->vehicleCell(1, 0), QStringLiteral("浙"));
        QVERIFY(editor->AdvStringGrid1->isAncestorOf(QApplication::focusWidget())); // the cell editor
        typeAndEnter(QStringLiteral("A12345"));
        QTRY_COMPARE(editor->AdvStringGrid1->currentColumn(), 1);
        QCOMPARE(editor->vehicleCell(1, 0), QStringLiteral("浙A12345"));
        QTRY_VERIFY(editor->AdvStringGrid1->isAncestorOf(QApplication::focusWidget()));
        typeAndEnter(QStringLiteral("大众"));
        QTRY_COMPARE(editor->AdvStringGrid1->currentColumn(), 2);
        QCOMPARE(editor->vehicleCell(1, 1), QStringLiteral("大众"));
        // A second row holding only the default plate is no vehicle.
        editor->AdvStringGrid1->setCurrentCell(1, 0);
        QCOMPARE(editor->vehicleCell(2, 0), QStringLiteral("浙"));
        QVERIFY(QTest::qWaitForWindowActive(editor)); // keys reach only the active window
        QTest::keyClick(editor, Qt::Key_F5);
        edited = true;
    });
    QTest::keyClick(list.SpeedButton5, Qt::Key_Space);
    QVERIFY(edited);

    QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic")), 1);
    QCOMPARE(text(db, QStringLiteral("select C_Tel from CustomerBasic")), QStringLiteral("057100012345"));
    QCOMPARE(text(db, QStringLiteral("select C_Type from CustomerBasic")), QStringLiteral("00000003"));
    QCOMPARE(text(db, QStringLiteral("select C_ZT from CustomerBasic")), QStringLiteral("维修客户"));
    QCOMPARE(text(db, QStringLiteral("select C_Birthday from CustomerBasic")), QStringLiteral("02-29"));
    QCOMPARE(text(db, QStringLiteral("select CarNO from CustomerBasic")), QStringLiteral("浙A12345"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from C_CarBasic where C_ID='00001' and C_CarNO='浙A12345' and CarType='大众'")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from C_CarBasic")), 1);
    // The list was empty, so it stays as it was until the next search; the search finds the plate.
    QCOMPARE(list.DBGridEh1->rowCount(), 0);
    list.AdvEdit1->setFocus();
    QTest::keyClicks(list.AdvEdit1, QStringLiteral("A123"));
    QTest::keyClick(list.AdvEdit1, Qt::Key_Return);
    QCOMPARE(list.DBGridEh1->rowCount(), 1);
    QCOMPARE(list.DBGridEh1->currentValue(QStringLiteral("C_Name")).toString(), QStringLiteral("张三汽修"));
    QCOMPARE(list.DBGridEh1->currentValue(QStringLiteral("NoteName")).toString(), QStringLiteral("大客户"));
}

// A parts customer's dialog is as small as its boxes (about 305 high, its buttons under the radio
// row); a repair customer's shows the vehicles (about 555). Switched back and forth it takes each
// size again: no room is left where the vehicles were.
void TstCustomerForms::kindSwitchSizesTheDialog()
{
    testing::OpenSet s;
    asAdmin();
    TF_Set_CustomerAdd editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QVERIFY(editor.RadioButton1->isChecked());
    const auto gapOverButtons = [&] {
        // From the radio row's foot to the save button's top.
        return editor.Button1->mapTo(&editor, QPoint(0, 0)).y() - editor.RadioButton1->mapTo(&editor, QPoint(0, editor.RadioButton1->height())).y();
    };
    QVERIFY(!editor.GroupBox1->isVisible());
    const int parts = editor.height();
    const int partsGap = gapOverButtons();
    QVERIFY2(parts <= 305, qPrintable(QString::number(parts))); // the whole dialog's height, title bar included
    QVERIFY2(partsGap < 40, qPrintable(QString::number(partsGap)));

    QTest::mouseClick(editor.RadioButton2, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(editor.GroupBox1->isVisible());
    const int repair = editor.height();
    QVERIFY2(repair >= parts + 200 && repair <= 555, qPrintable(QString::number(repair)));

    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(editor.RadioButton1, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!editor.GroupBox1->isVisible());
        QCOMPARE(editor.height(), parts);
        QCOMPARE(gapOverButtons(), partsGap);
        QTest::mouseClick(editor.RadioButton2, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(editor.height(), repair);
    }
    // Centred on its screen in each size.
    const QRect screen = editor.screen()->availableGeometry();
    QVERIFY(qAbs(editor.frameGeometry().center().y() - screen.center().y()) <= 20);
}

void TstCustomerForms::refusalsKeepTheEntry()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addTypes(db);
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Type,mr,C_ZT) values('00001','甲','00000002',1,'维修客户')"));
    db::exec(db, QStringLiteral("insert into C_CarBasic(C_ID,C_CarNO) values('00001','浙B1')"));
    TF_Set_CustomerAdd editor;
    editor.RadioButton2Click();
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QCOMPARE(editor.AdvEdit1->text(), QStringLiteral("00002"));
    const struct {
        const char* code;
        const char* name;
        const char* type;
        const char* month;
        bool isDefault;
        const char* plate;
        const char* message;
        QWidget* focus;
    } cases[] = {
        {"", "乙", "维修类", "0", false, "", "客户编号不能为空，请重新输入！", editor.AdvEdit1},
        {"00002", " ", "维修类", "0", false, "", "客户名称不能为空，请重新输入！", editor.AdvEdit2},
        {"00002", "乙", "", "0", false, "", "客户类型不能为空，请重新输入！", editor.AdvEditBtn1},
        {"00002", "乙", "维修类", "2", false, "", "客户生日格式不正确，请重新输入！", editor.AdvEdit8},
        {"00001", "乙", "维修类", "0", false, "", "该客户编号已经存在，请重新输入！", editor.AdvEdit1},
        {"00002", "乙", "维修类", "0", true, "", "默认客户已经存在，请重新输入！", editor.CheckBox2},
        {"00002", "乙", "维修类", "0", false, "浙B1", "车牌号码：[浙B1]已经存在，请确认生再输入！", editor.AdvStringGrid1},
    };
    for (const auto& c : cases) {
        editor.AdvEdit1->setText(QString::fromUtf8(c.code));
        editor.AdvEdit2->setText(QString::fromUtf8(c.name));
        editor.AdvEditBtn1->setText(QString::fromUtf8(c.type));
        editor.CustomerTypeCode = QStringLiteral("00000002");
        editor.AdvEdit8->setText(QString::fromUtf8(c.month));
        editor.AdvEdit9->setText(QStringLiteral("30"));
        editor.AdvEdit6->setText(QStringLiteral("-300"));
        editor.CheckBox2->setChecked(c.isDefault);
        editor.setVehicleCell(1, 0, QStringLiteral("浙C9"));
        editor.setVehicleCell(2, 0, QString::fromUtf8(c.plate));
        s.messages.clear();
        QTest::keyClick(&editor, Qt::Key_F5);
        QCOMPARE(s.messages.texts(), QStringList{QString::fromUtf8(c.message)});
        QCOMPARE(s.messages.shown().last().caption, QStringLiteral("系统信息"));
        QVERIFY(editor.isVisible());
        QVERIFY(QApplication::focusWidget() == c.focus || c.focus->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(editor.AdvEdit2->text(), QString::fromUtf8(c.name));
        QCOMPARE(editor.AdvEdit6->text(), QStringLiteral("-300"));
        QCOMPARE(editor.vehicleCell(1, 0), QStringLiteral("浙C9"));
        QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic")), 1);
        QCOMPARE(count(db, QStringLiteral("select count(*) from C_CarBasic")), 1);
        QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK")), 0);
    }
}

void TstCustomerForms::modifyShowsAndKeepsEveryVehicle()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addTypes(db);
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Type,C_ZT,C_Birthday,C_Money,Customer_Qcje,c_jf,PJ_zk,WX_zk) "
                                "values('00007','老王','00000002','维修客户','02-29',100,0,50,0.9,1)"));
    for (int i = 1; i <= 12; ++i)
        db::exec(db, QStringLiteral("insert into C_CarBasic(C_ID,C_CarNO,c_yl,c_lcs) values('00007',:v0,'半箱','1000')"),
                 {QStringLiteral("浙K%1").arg(i)});
    TF_Set_CustomerAdd editor;
    editor.fillForModify(QStringLiteral("00007"));
    QVERIFY(!editor.AdvEdit1->isEnabled());
    QVERIFY(editor.CheckBox3->isHidden());
    QCOMPARE(editor.windowTitle(), QStringLiteral("修改客户"));
    QVERIFY(editor.RadioButton2->isChecked());
    QCOMPARE(editor.AdvEditBtn1->text(), QStringLiteral("维修类"));
    QCOMPARE(editor.AdvEdit8->text(), QStringLiteral("2"));
    QCOMPARE(editor.AdvEdit9->text(), QStringLiteral("29"));
    QVERIFY(!editor.AdvEdit12->isEnabled());
    QVERIFY(!editor.AdvEdit6->isEnabled()); // the balance has moved since the opening
    QCOMPARE(editor.vehicleCell(12, 0), QStringLiteral("浙K12"));
    QVERIFY(editor.vehicleRows() >= 13);
    editor.AdvEdit2->setText(QStringLiteral("老王汽修"));
    editor.setVehicleCell(3, 1, QStringLiteral("奥迪"));
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QTest::keyClick(&editor, Qt::Key_F5);
    QCOMPARE(s.messages.texts(), QStringList());
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(count(db, QStringLiteral("select count(*) from C_CarBasic where C_ID='00007' and c_yl='半箱'")), 12);
    QCOMPARE(text(db, QStringLiteral("select CarType from C_CarBasic where C_CarNO='浙K3'")), QStringLiteral("奥迪"));
    QCOMPARE(text(db, QStringLiteral("select C_Name from CustomerBasic")), QStringLiteral("老王汽修"));
    QCOMPARE(text(db, QStringLiteral("select c_jf from CustomerBasic")).toDouble(), 50.0);
}

void TstCustomerForms::vehicleGridEditors()
{
    testing::OpenSet s;
    asAdmin();
    TF_Set_CustomerAdd editor;
    QTableWidget* g = vehicleGridShown(editor);
    QVERIFY(g);
    // Date columns get a date picker; walking through leaves an empty date empty.
    for (int column : {4, 6, 7}) {
        g->setCurrentCell(0, column);
        QVERIFY2(qobject_cast<QDateEdit*>(cellEditor(g)), qPrintable(QString::number(column)));
    }
    g->setCurrentCell(0, 8);
    QCOMPARE(editor.vehicleCell(1, 4), QString());
    QCOMPARE(editor.vehicleCell(1, 7), QString());
    g->setCurrentCell(0, 6);
    auto* date = qobject_cast<QDateEdit*>(cellEditor(g));
    QVERIFY(date);
    date->setDate(QDate(2027, 1, 31));
    g->setCurrentCell(0, 8);
    QCOMPARE(editor.vehicleCell(1, 6), QStringLiteral("2027-01-31"));
    // A stored date opens on that date.
    editor.setVehicleCell(1, 4, QStringLiteral("2019-03-05"));
    g->setCurrentCell(0, 4);
    date = qobject_cast<QDateEdit*>(cellEditor(g));
    QVERIFY(date);
    QCOMPARE(date->date(), QDate(2019, 3, 5));
    // The mileage takes a number only.
    g->setCurrentCell(0, 5);
    auto* mileage = qobject_cast<QLineEdit*>(cellEditor(g));
    QVERIFY(mileage);
    QTest::keyClicks(mileage, QStringLiteral("12a3.5km"));
    g->setCurrentCell(0, 8);
    QCOMPARE(editor.vehicleCell(1, 5), QStringLiteral("123.5"));
    QCOMPARE(editor.vehicleCell(1, 4), QStringLiteral("2019-03-05"));
}

// A date typed into 生产年份 or 保险到期 and left with Enter or Tab is the cell's date, today's
// included, and so is a day picked in the calendar; a date cell passed through untouched keeps
// what it held, an empty one staying empty although its picker shows today. The cell editor is
// committed once, while it is the view's (no "commitData called with an editor that does not
// belong to this view").
void TstCustomerForms::typedDatesKeptOnEnterAndTab()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
    testing::OpenSet s;
    asAdmin();
    TF_Set_CustomerAdd editor;
    QTableWidget* g = vehicleGridShown(editor);
    QVERIFY(g);
    const QDate today = QDate::currentDate();
    const QString todayText = today.toString(QStringLiteral("yyyy-MM-dd"));
    const QByteArray todayTyped = today.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    editor.setVehicleCell(3, 7, QStringLiteral("2030-04-05"));
    const auto dateBox = [g] { return qobject_cast<QDateEdit*>(cellEditor(g)); };
    const struct {
        int row;
        int column;
        Qt::Key leave;
        const char* typed; // nothing typed: passed through
        QString stored;
    } cases[] = {{0, 4, Qt::Key_Return, "2020-05-01", QStringLiteral("2020-05-01")},
                 {0, 6, Qt::Key_Tab, "20281130", QStringLiteral("2028-11-30")},
                 {0, 4, Qt::Key_Tab, "2021/6/2", QStringLiteral("2021-06-02")},
                 {0, 6, Qt::Key_Enter, "2029.1.9", QStringLiteral("2029-01-09")},
                 {1, 4, Qt::Key_Return, "", QString()},
                 {1, 6, Qt::Key_Tab, "", QString()},
                 {1, 7, Qt::Key_Enter, "", QString()},
                 {2, 4, Qt::Key_Tab, "x ", QString()}, // a stray key types no date
                 {2, 7, Qt::Key_Tab, "", QStringLiteral("2030-04-05")},
                 {2, 6, Qt::Key_Return, todayTyped.constData(), todayText}};
    for (const auto& c : cases) {
        g->setCurrentCell(c.row, c.column);
        QTRY_VERIFY(dateBox());
        QWidget* box = QApplication::focusWidget();
        for (const QChar ch : QString::fromLatin1(c.typed))
            QTest::keyClick(box, ch.toLatin1());
        QTest::keyClick(box, c.leave);
        QTRY_COMPARE(g->currentColumn(), c.column + 1);
        QCoreApplication::processEvents(); // what the key left queued (the editor's own commit)
        QCOMPARE(editor.vehicleCell(c.row + 1, c.column), c.stored);
    }
    // Today picked in the calendar of an empty cell: the day shown already, taken as picked.
    g->setCurrentCell(1, 4);
    QTRY_VERIFY(dateBox());
    QDateEdit* picker = dateBox();
    QCOMPARE(picker->date(), today);
    auto* calendar = picker->calendarWidget();
    QVERIFY(calendar);
    auto* days = calendar->findChild<QAbstractItemView*>();
    QVERIFY(days);
    QTest::keyClick(days, Qt::Key_Return); // the calendar's current day chosen
    g->setCurrentCell(1, 8);
    QCoreApplication::processEvents();
    QCOMPARE(editor.vehicleCell(2, 4), todayText);
    // A date that does not exist is refused naming the column: the cell stays open, empty.
    g->setCurrentCell(3, 6);
    QTRY_VERIFY(qobject_cast<QDateEdit*>(QApplication::focusWidget()));
    QWidget* box = QApplication::focusWidget();
    for (const QChar ch : QStringLiteral("2026-02-31"))
        QTest::keyClick(box, ch.toLatin1());
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("保险到期[2026-02-31]不是有效的日期，请重新输入！")});
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(g->currentColumn(), 6);
    QTest::keyClick(box, Qt::Key_Escape);
    QCOMPARE(editor.vehicleCell(4, 6), QString());
    QVERIFY(editor.isVisible());
    s.messages.clear();

    // A row typed plate first and walked by Tab to its end: every date stays empty.
    g->setCurrentCell(4, 0);
    QTRY_VERIFY(g->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ZC3"));
    for (int column = 0; column < 10; ++column) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(g->currentColumn(), column + 1);
        QTRY_VERIFY(g->isAncestorOf(QApplication::focusWidget()));
    }
    g->setCurrentCell(5, 0);
    QCoreApplication::processEvents();
    QCOMPARE(editor.vehicleCell(5, 0), QStringLiteral("ZC3"));

    // Saved as shown.
    editor.AdvEdit2->setText(QStringLiteral("老李"));
    editor.AdvEditBtn1->setText(QStringLiteral("普通客户"));
    editor.CustomerTypeCode = QStringLiteral("00000002");
    editor.CheckBox3->setChecked(false);
    editor.setVehicleCell(2, 0, QStringLiteral("浙B2"));
    editor.setVehicleCell(3, 0, QStringLiteral("浙B3"));
    editor.Button1->click();
    QCOMPARE(s.messages.texts(), QStringList());
    const auto dates = [&](const QString& plate) {
        return db::scalar(s.db(), QStringLiteral("select ProduceDate||'/'||InsuranceDate||'/'||CensorDate from C_CarBasic "
                                                 "where C_CarNO=:v0"),
                          {plate})
            .toString();
    };
    QCOMPARE(dates(QStringLiteral("浙B2")), todayText + QStringLiteral("//"));
    QCOMPARE(dates(QStringLiteral("浙B3")), QStringLiteral("/") + todayText + QStringLiteral("/2030-04-05"));
    QCOMPARE(dates(QStringLiteral("ZC3")), QStringLiteral("//"));
}

// A cell's editor opens as the cell becomes current, and the grid's keys work through it: Delete
// clears a date cell (生产年份, 保险到期, 年审到期) and anywhere else asks before the row goes; in an
// empty date cell the arrows up and down, the page keys and the mouse wheel move as in a text cell
// and write no date, in a filled one they step its date.
void TstCustomerForms::vehicleKeysWithTheEditorOpen()
{
    testing::OpenSet s;
    asAdmin();
    TF_Set_CustomerAdd editor;
    QTableWidget* g = vehicleGridShown(editor);
    QVERIFY(g);
    const QString stored = QStringLiteral("2030-04-05");
    const QStringList vehicle{QStringLiteral("浙A1"), QStringLiteral("桑塔纳"), QStringLiteral("E1"), QStringLiteral("F1"), stored,
                              QStringLiteral("1200"), stored, stored, QStringLiteral("老张"), QStringLiteral("139"),
                              QStringLiteral("蓝色")};
    // Grid row 1 holds the vehicle whole or with the cell under test empty, row 2 another vehicle.
    const auto fill = [&](int emptyColumn) {
        g->setCurrentCell(-1, -1);
        g->clearContents();
        g->setRowCount(10);
        for (int c = 0; c < vehicle.size(); ++c)
            editor.setVehicleCell(2, c, c == emptyColumn ? QString() : vehicle[c]);
        editor.setVehicleCell(3, 0, QStringLiteral("浙A3"));
    };
    // The editor of the cell made current; null when none opened.
    const auto open = [&](int row, int column) {
        g->setCurrentCell(row, column);
        QTest::qWaitFor([&] { return cellEditor(g) != nullptr; });
        return cellEditor(g);
    };
    const QString question = QStringLiteral("是否要删除该行的车辆信息吗?");

    for (int column = 0; column < vehicle.size(); ++column) {
        const bool date = column == 4 || column == 6 || column == 7;
        for (const bool filled : {true, false}) {
            const QByteArray what = QByteArray::number(column) + (filled ? " filled" : " empty");
            fill(filled ? -1 : column);
            s.messages.clear();
            if (!date)
                s.messages.answerNext(QMessageBox::No);
            QWidget* cell = open(1, column);
            QVERIFY2(cell, what);
            QTest::keyClick(cell, Qt::Key_Delete);
            QCoreApplication::processEvents();
            if (date) {
                QVERIFY2(s.messages.texts().isEmpty(), what);
                QVERIFY2(editor.vehicleCell(2, column).isEmpty(), what);
                QCOMPARE(editor.vehicleCell(2, 0), vehicle[0]);
                continue;
            }
            QVERIFY2(s.messages.texts() == QStringList{question}, what);
            QCOMPARE(editor.vehicleCell(3, 0), QStringLiteral("浙A3"));
            s.messages.answerNext(QMessageBox::Yes);
            cell = open(1, column);
            QVERIFY2(cell, what);
            QTest::keyClick(cell, Qt::Key_Delete);
            QCoreApplication::processEvents();
            QVERIFY2(editor.vehicleCell(2, 0) == QStringLiteral("浙A3"), what);
            // The rows below move up and keep counting from 1 in the row header.
            QAbstractItemModel* m = g->model();
            for (int r = 0; r < g->rowCount(); ++r)
                QVERIFY2(m->headerData(r, Qt::Vertical).toString() == QString::number(r + 1), what + " header " + QByteArray::number(r));
        }
    }

    s.messages.clear();
    // Where each key moves from row 5 of a text cell, with the grid as it starts.
    const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown};
    // The row the key moves to from row 5 of column; -1 when no editor opened there.
    const auto moved = [&](int column, Qt::Key key) {
        QWidget* cell = open(5, column);
        if (!cell)
            return -1;
        QTest::keyClick(cell, key);
        QTest::qWaitFor([&] { return cellEditor(g) != nullptr; });
        QCoreApplication::processEvents();
        return g->currentRow();
    };
    for (const Qt::Key key : keys) {
        fill(-1);
        const int expected = moved(8, key);
        QVERIFY(expected >= 0 && expected != 5);
        for (int column : {4, 6, 7}) {
            for (const bool filled : {false, true}) {
                const QByteArray what = QByteArray::number(column) + ' ' + QKeySequence(key).toString().toLatin1()
                                        + (filled ? " filled" : " empty");
                fill(-1);
                editor.setVehicleCell(6, column, filled ? stored : QString());
                const int row = moved(column, key);
                g->setCurrentCell(5, 8);
                QCoreApplication::processEvents();
                if (!filled) {
                    QVERIFY2(row == expected, what);
                    for (int r = 3; r <= g->rowCount(); ++r)
                        QVERIFY2(editor.vehicleCell(r, column).isEmpty(), what + " row " + QByteArray::number(r));
                    continue;
                }
                QVERIFY2(row == 5, what);
                const QString stepped = editor.vehicleCell(6, column);
                QVERIFY2(stepped != stored && QDate::fromString(stepped, QStringLiteral("yyyy-MM-dd")).isValid(),
                         what + ' ' + stepped.toUtf8());
            }
        }
    }

    // The wheel turned one notch over row 1's open editor, as the mouse meets it: where the grid
    // has scrolled to then (the grid made long enough to scroll); -1 when no editor opened.
    const auto wheeled = [&](int column, const QString& held) {
        fill(-1);
        editor.setVehicleCell(2, column, held);
        g->setRowCount(60);
        QWidget* cell = open(1, column);
        if (!cell)
            return -1;
        g->verticalScrollBar()->setValue(0);
        QWidget* under = cell->childAt(cell->rect().center());
        if (!under)
            under = cell;
        const QPoint at = under->rect().center();
        QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::instance()->notify(under, &wheel);
        QCoreApplication::processEvents();
        const int scrolled = g->verticalScrollBar()->value();
        g->setCurrentCell(1, 8);
        QCoreApplication::processEvents();
        return scrolled;
    };
    // In an empty date cell it scrolls the grid as in a text cell and writes no date; in a filled
    // one it steps the date.
    const int textScrolled = wheeled(8, vehicle[8]);
    QVERIFY(textScrolled > 0);
    for (int column : {4, 6, 7}) {
        for (const bool filled : {false, true}) {
            const QByteArray what = QByteArray::number(column) + " wheel" + (filled ? " filled" : " empty");
            const int scrolled = wheeled(column, filled ? stored : QString());
            if (!filled) {
                QVERIFY2(scrolled == textScrolled, what + ' ' + QByteArray::number(scrolled));
                for (int r = 1; r <= g->rowCount(); ++r)
                    QVERIFY2(editor.vehicleCell(r, column).isEmpty(), what + " row " + QByteArray::number(r));
                continue;
            }
            QVERIFY2(scrolled == 0, what);
            const QString stepped = editor.vehicleCell(2, column);
            QVERIFY2(stepped != stored && QDate::fromString(stepped, QStringLiteral("yyyy-MM-dd")).isValid(),
                     what + ' ' + stepped.toUtf8());
        }
    }
    QCOMPARE(s.messages.texts(), QStringList());
}

void TstCustomerForms::listSearchTypeFilterAndDelete()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addTypes(db);
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Type,C_Stop,C_Money) values"
                                "('00001','甲','00000002',0,-20),('00002','乙','00000003',0,0),('00003','丙','99',0,0),"
                                "('00004','丁','00000003',1,0)"));
    db::exec(db, QStringLiteral("insert into jcxm(c_id,jcmc,cs,sycs,je,rq) values('00002','洗车',10,4,100,'2026-07-22 12:55:48')"));
    db::exec(db, QStringLiteral("insert into StockChange(DW_ID,Zt) values('00001',4)"));
    TF_Set_Customer list;
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QCOMPARE(list.DBGridEh1->rowCount(), 3);
    QCOMPARE(list.DBGridEh1->value(list.rowOf(QStringLiteral("00001")), QStringLiteral("C_Money")).toDouble(), 20.0);

    // The type filter covers the descendant types; the root lists everyone, typed or not.
    list.filterByType(node(list.RzTreeView1, QStringLiteral("维修类")));
    QCOMPARE(list.DBGridEh1->rowCount(), 2);
    list.CheckBox1->click();
    list.filterByType(node(list.RzTreeView1, QStringLiteral("维修类")));
    QCOMPARE(list.DBGridEh1->rowCount(), 3);
    list.CheckBox1->click();
    list.filterByType(node(list.RzTreeView1, QStringLiteral("所有客户")));
    QCOMPARE(list.DBGridEh1->rowCount(), 3);
    // Enter in the tree chooses the current type.
    list.RzTreeView1->setFocus();
    list.RzTreeView1->setCurrentItem(node(list.RzTreeView1, QStringLiteral("大客户")));
    QTest::keyClick(list.RzTreeView1, Qt::Key_Return);
    QCOMPARE(list.DBGridEh1->rowCount(), 1);
    QTest::keyClick(list.RzTreeView1, Qt::Key_Up);
    QTest::keyClick(list.RzTreeView1, Qt::Key_Up);
    QTest::keyClick(list.RzTreeView1, Qt::Key_Return);
    QCOMPARE(list.DBGridEh1->rowCount(), 3);

    // The count cards follow the current row, moved by the keyboard too.
    list.DBGridEh1->setCurrentRow(list.rowOf(QStringLiteral("00002")));
    QCOMPARE(list.DBGridEh2->rowCount(), 1);
    // Its payment time shows whole in a window of the main window's size.
    list.resize(1024, 560);
    QCoreApplication::processEvents();
    const int paid = list.DBGridEh2->columnIndex(QStringLiteral("rq"));
    const QString paidText = list.DBGridEh2->displayText(0, paid);
    QCOMPARE(paidText, QStringLiteral("2026-07-22 12:55:48"));
    QVERIFY(list.DBGridEh2->footerCellRect(paid).width() >= list.DBGridEh2->view()->fontMetrics().horizontalAdvance(paidText) + 8);
    list.DBGridEh1->view()->setFocus();
    QTest::keyClick(list.DBGridEh1->view(), Qt::Key_Up);
    QCOMPARE(list.DBGridEh2->rowCount(), 0);

    // A customer with business is kept; one without goes.
    list.DBGridEh1->setCurrentRow(list.rowOf(QStringLiteral("00001")));
    s.messages.answerNext(QMessageBox::Yes);
    list.SpeedButton8->click();
    QCOMPARE(s.messages.last(), QStringLiteral("该客户已经有往来账务，不能删除！"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic")), 4);
    list.DBGridEh1->setCurrentRow(list.rowOf(QStringLiteral("00003")));
    s.messages.answerNext(QMessageBox::Yes);
    list.SpeedButton8->click();
    QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic where C_ID='00003'")), 0);
    QCOMPARE(list.DBGridEh1->rowCount(), 2);

    // Types: the root and a used type stay.
    list.RzTreeView1->setCurrentItem(node(list.RzTreeView1, QStringLiteral("大客户")));
    s.messages.answerNext(QMessageBox::Yes);
    list.SpeedButton3->click();
    QCOMPARE(s.messages.last(), QStringLiteral("该类型下有客户，不能删除！"));
    list.RzTreeView1->setCurrentItem(node(list.RzTreeView1, QStringLiteral("维修类")));
    s.messages.answerNext(QMessageBox::Yes);
    list.SpeedButton3->click();
    QCOMPARE(s.messages.last(), QStringLiteral("该类型下有子类型不能删除!"));
    list.SpeedButton1->click(); // a child of 维修类
    QVERIFY(node(list.RzTreeView1, QStringLiteral("新类型")));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Customer_Type where NoteName='新类型' and Father_Num='00000002'")), 1);
    s.messages.answerNext(QMessageBox::Yes);
    list.SpeedButton3->click();
    QVERIFY(!node(list.RzTreeView1, QStringLiteral("新类型")));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Customer_Type where NoteName='新类型'")), 0);
}

// After 添加, 修改 and 删除 the list shows again what it showed, the type chosen in the tree with
// its filter row, the customer changed current; a customer added while the list is empty leaves
// it empty until the next search.
void TstCustomerForms::listKeepsItsTypeAfterAChange()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addTypes(db);
    db::exec(db, QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values"
                                "('00000001','00000004','零散',0,0),('00000001','00000005','新客',0,0)"));
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Type,C_Stop,C_Money) values"
                                "('00001','甲','00000002',0,0),('00002','乙','00000003',0,0),('00003','丙','99',0,0),"
                                "('00004','丁','00000002',0,0),('00005','戊','00000002',0,0)"));
    keepAdding(false);
    IniFile(apphome::sysSetupIni()).writeBool(QStringLiteral("F_Set_CustomerAdd"), QStringLiteral("RadioButton1"), true);
    TF_Set_Customer list;
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    list.filterByType(node(list.RzTreeView1, QStringLiteral("维修类")));
    const auto listed = [&] {
        QStringList codes;
        for (int r = 0; r < list.DBGridEh1->rowCount(); ++r)
            codes << list.DBGridEh1->value(r, QStringLiteral("C_ID")).toString();
        codes.sort();
        return codes;
    };
    const auto current = [&] { return list.DBGridEh1->currentValue(QStringLiteral("C_ID")).toString(); };
    // The editor saves what edit makes of it.
    const auto inEditor = [&](const std::function<void(TF_Set_CustomerAdd&)>& edit) {
        testing::onNextModal([&, edit](QWidget* w) {
            const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
            auto* editor = qobject_cast<TF_Set_CustomerAdd*>(w);
            QVERIFY(editor);
            edit(*editor);
            editor->Button1->click();
        });
    };
    QCOMPARE(listed(), (QStringList{"00001", "00002", "00004", "00005"}));

    // 修改: 乙 renamed.
    list.DBGridEh1->setCurrentRow(list.rowOf(QStringLiteral("00002")));
    inEditor([](TF_Set_CustomerAdd& e) { e.AdvEdit2->setText(QStringLiteral("乙修")); });
    list.SpeedButton7->click();
    QCOMPARE(s.messages.texts(), QStringList());
    QCOMPARE(listed(), (QStringList{"00001", "00002", "00004", "00005"}));
    QCOMPARE(current(), QStringLiteral("00002"));
    QCOMPARE(list.DBGridEh1->currentValue(QStringLiteral("C_Name")).toString(), QStringLiteral("乙修"));

    // 添加: a customer of 大客户 (under 维修类) listed and current; one of another type is not.
    const auto addOf = [&](const QString& name, const QString& type, const QString& typeName) {
        inEditor([=](TF_Set_CustomerAdd& e) {
            e.AdvEdit2->setText(name);
            e.AdvEditBtn1->setText(typeName);
            e.CustomerTypeCode = type;
        });
        list.SpeedButton5->click();
        QCOMPARE(s.messages.texts(), QStringList());
    };
    addOf(QStringLiteral("己"), QStringLiteral("00000003"), QStringLiteral("大客户"));
    QCOMPARE(listed(), (QStringList{"00001", "00002", "00004", "00005", "00006"}));
    QCOMPARE(current(), QStringLiteral("00006"));
    addOf(QStringLiteral("庚"), QStringLiteral("00000004"), QStringLiteral("零散"));
    QCOMPARE(listed(), (QStringList{"00001", "00002", "00004", "00005", "00006"}));

    // 删除: 丁 goes, the customer after it current.
    list.DBGridEh1->setCurrentRow(list.rowOf(QStringLiteral("00004")));
    const QString after = list.DBGridEh1->value(list.DBGridEh1->currentRow() + 1, QStringLiteral("C_ID")).toString();
    s.messages.answerNext(QMessageBox::Yes);
    list.SpeedButton8->click();
    QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic where C_ID='00004'")), 0);
    QCOMPARE(listed(), (QStringList{"00001", "00002", "00005", "00006"}));
    QCOMPARE(current(), after);
    s.messages.clear();

    // A filter row typed over the list stays.
    list.DBGridEh1->setFilterText(QStringLiteral("C_Name"), QStringLiteral("甲"));
    list.DBGridEh1->setCurrentRow(0);
    inEditor([](TF_Set_CustomerAdd& e) { e.AdvEdit5->setText(QStringLiteral("城东")); });
    list.SpeedButton7->click();
    QCOMPARE(listed(), QStringList{"00001"});
    QCOMPARE(list.DBGridEh1->filterText(QStringLiteral("C_Name")), QStringLiteral("甲"));
    list.DBGridEh1->setFilterText(QStringLiteral("C_Name"), {});

    // An empty list: a customer added to the type shown.
    list.filterByType(node(list.RzTreeView1, QStringLiteral("新客")));
    QCOMPARE(list.DBGridEh1->rowCount(), 0);
    addOf(QStringLiteral("辛"), QStringLiteral("00000005"), QStringLiteral("新客"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic where C_Name='辛'")), 1);
    QCOMPARE(list.DBGridEh1->rowCount(), 0);
}

void TstCustomerForms::listOpensFromTheToolbarFunction()
{
    testing::OpenSet s;
    asAdmin();
    db::exec(s.db(), QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Type) values('00001','甲','00000001')"));
    functions::Registry registry;
    customers::registerCustomers(registry);
    const functions::Function* f = registry.find(QStringLiteral("Setup"), QStringLiteral("AdvShapeButton4"));
    QVERIFY(f);
    QVERIFY(registry.form(f->formClass));
    std::unique_ptr<QWidget> w(registry.form(f->formClass)(nullptr));
    auto* list = qobject_cast<TF_Set_Customer*>(w.get());
    QVERIFY(list);
    QCOMPARE(list->objectName(), f->objectName);
    QVERIFY(registry.form(QStringLiteral("TF_Set_CustomerAdd")));

    // Prepayment: the placeholder until the receipt exists; nothing without the right.
    // The receipt is handed the current customer.
    bool opened = false;
    QString customerId;
    testing::onNextModal([&](QWidget* d) {
        opened = true;
        if (QWidget* receipt = d->objectName() == QStringLiteral("F_SK_SKD") ? d : d->findChild<QWidget*>(QStringLiteral("F_SK_SKD")))
            customerId = receipt->property("CustomerId").toString();
        static_cast<QDialog*>(d)->reject();
    });
    list->SpeedButton6->click();
    QVERIFY(opened);
    QCOMPARE(customerId, QStringLiteral("00001"));
    loginState().UserRights[rights::U_Sale - 1].fill(u'0');
    opened = false;
    testing::onNextModal([&](QWidget* d) {
        opened = qobject_cast<TF_Popedom*>(d) == nullptr;
        static_cast<QDialog*>(d)->reject();
    });
    list->SpeedButton6->click();
    QVERIFY(!opened);
}

void TstCustomerForms::countCardTopUpFromTheList()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addTypes(db);
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Type,C_Stop) values('00001','甲','00000002',0)"));
    TF_Set_Customer list;
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QCOMPARE(list.DBGridEh2->rowCount(), 0);

    bool sold = false;
    testing::onNextModal([&](QWidget* w) {
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
        auto* topUp = qobject_cast<TF_jcjf*>(w);
        QVERIFY(topUp);
        QCOMPARE(topUp->Label2->text(), QStringLiteral("00001"));
        QCOMPARE(topUp->Label6->text(), QStringLiteral("维修类"));
        // No name: refused, nothing written.
        topUp->Button1->click();
        QCOMPARE(s.messages.last(), QStringLiteral("请输入计次名称！"));
        QCOMPARE(count(db, QStringLiteral("select count(*) from jcxm")), 0);
        // The name list is kept, then a card of 2.5 uses books 2.
        topUp->SpeedButton4->click();
        topUp->Memo1->setPlainText(QStringLiteral("洗车\n保养"));
        topUp->Button3->click();
        QCOMPARE(topUp->AdvComboBox1->count(), 2);
        topUp->AdvComboBox1->setCurrentText(QStringLiteral("洗车"));
        topUp->AdvEdit2->setText(QStringLiteral("2.5"));
        topUp->AdvEdit3->setText(QStringLiteral("100"));
        topUp->Button1->click();
        sold = true;
    });
    list.SpeedButton4->click();
    QVERIFY(sold);
    QCOMPARE(text(db, QStringLiteral("select jcmc from jcmc")), QStringLiteral("洗车\n保养"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from jcxm where C_ID='00001' and jcmc='洗车' and cs=2 and sycs=2 and je=100")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK where C_id='00001' and dj_zt=1")), 1);
    QCOMPARE(list.DBGridEh2->rowCount(), 1);
}

void TstCustomerForms::importFromAWorkbook()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addTypes(db);
    // A workbook as the operator brings it: titles equal to the fields, a mobile number stored
    // as a number, a phone number as text with its leading zero, an amount that is no number.
    const QString path = s.home.path(QStringLiteral("customers.xlsx"));
    {
        grid::DataGrid g(QStringLiteral("Book"));
        g.setColumns({grid::Column(QStringLiteral("c"), QStringLiteral("客户编号")), grid::Column(QStringLiteral("n"), QStringLiteral("客户名称")),
                      grid::Column(QStringLiteral("t"), QStringLiteral("联系电话")), grid::Column(QStringLiteral("a"), QStringLiteral("期初金额")),
                      grid::Column(QStringLiteral("k"), QStringLiteral("客户类型"))});
        g.loadRows(db, db::RowsQuery(QStringLiteral("select '00201' as c,'甲' as n,13800138000 as t,-50 as a,'维修类' as k union all "
                                                    "select '00202','乙','05718812345','0','' union all "
                                                    "select '00203','丙','','abc',''")));
        QVERIFY(g.exportToXlsx(path));
    }
    TF_Set_Customer list;
    bool ran = false;
    testing::onNextModal([&](QWidget* w) {
        const auto closer = qScopeGuard([w] { if (w->isVisible()) static_cast<QDialog*>(w)->reject(); });
        auto* d = qobject_cast<TF_InputCustomer*>(w);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("导入客户信息"));
        auto* fileLabel = d->findChild<QLabel*>(QStringLiteral("Label5"));
        QVERIFY(fileLabel);
        QCOMPARE(fileLabel->text(), QStringLiteral("请选择文件："));
        d->SpeedButton2->click(); // nothing mapped yet
        QCOMPARE(s.messages.last(), QStringLiteral("请选客户编号对应字段！"));
        QVERIFY(d->openFile(path));
        QCOMPARE(d->columnMap().column(customers::FTel), 3);
        QCOMPARE(d->columnMap().column(customers::FAddress), 0);
        d->SpeedButton2->click();
        QCOMPARE(d->PageControl1->currentIndex(), 1);
        const QStringList log = d->Memo1->toPlainText().split(u'\n');
        QCOMPARE(log.first(), QStringLiteral("开始导入数据"));
        QVERIFY(log.contains(QStringLiteral("导入客户：甲成功")));
        QVERIFY(log.contains(QStringLiteral("导入客户：乙成功")));
        QVERIFY(log.contains(QStringLiteral("导入客户：丙失败，失败原因：期初金额[abc]不是数字")));
        QCOMPARE(log.last(), QStringLiteral("导入客户完成；导入成功2个，导入失败1个"));
        d->SpeedButton4->click();
        ran = true;
    });
    list.SpeedButton11->click();
    QVERIFY(ran);
    QCOMPARE(text(db, QStringLiteral("select C_Tel from CustomerBasic where C_ID='00201'")), QStringLiteral("13800138000"));
    QCOMPARE(text(db, QStringLiteral("select C_Type from CustomerBasic where C_ID='00201'")), QStringLiteral("00000002"));
    QCOMPARE(text(db, QStringLiteral("select C_Money from CustomerBasic where C_ID='00201'")).toDouble(), -50.0);
    QCOMPARE(text(db, QStringLiteral("select C_Tel from CustomerBasic where C_ID='00202'")), QStringLiteral("05718812345"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK where C_id='00202' and YS_je=0")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic where C_ID='00203'")), 0);
    QCOMPARE(text(db, QStringLiteral("select Content from UseLog order by rowid desc limit 1")),
             QStringLiteral("导入客户；导入成功2个，导入失败1个"));
}

QTEST_MAIN(TstCustomerForms)
#include "tst_customer_forms.moc"
