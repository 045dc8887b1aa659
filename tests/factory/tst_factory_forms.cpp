// The factory repair window and its edit dialog with real widgets: registration by keyboard
// through the customer picker and the part chooser, the refusals, the record list, editing to
// "维修完成" and back, and opening from the menu.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "docservices/CustomerPicker.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/QuickRange.h"
#include "sales/factory/FactoryRepairForms.h"
#include "sales/factory/FactoryRepairs.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Dates are pinned so that nothing depends on the real clock. 10 and 20 March 2026 both fall
// inside the "本月" range used in listAndEdit.
const QDate kToday(2026, 3, 20);

// Row counts in the tests rest on this data: two parts in all, one customer, and one stock row
// that makes P1 the only part that customer has bought.
void fill(const QSqlDatabase& db)
{
    db::exec(db, "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Unit,P_Type,P_Brand,P_Address) values"
                 "('P1','刹车片','SCP','套','T1','B1','上海'),('P2','机油','JY','桶','T2','B2','广州')");
    db::exec(db, "insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_Stop) values('K1','张三汽修','张三','13900000000',0)");
    // The movement is tied to the customer by name, so DW_Name must equal C_Name exactly or the
    // bought page would come up empty.
    db::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,Date_Time,DW_Name) values"
                 "('XS1',4,'P1',-1,'2026-03-01 10:00:00','张三汽修')");
}

// Takes the highest id as the newest record. On an empty table the map stays empty, so a
// comparison with expected text fails rather than reading past the result.
QVariantMap lastRecord(const QSqlDatabase& db)
{
    QSqlQuery q = db::exec(db, "select * from FcWx order by id desc limit 1");
    QVariantMap m;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            m[q.record().fieldName(i)] = q.value(i);
    return m;
}

} // namespace

class TestFactoryForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before every test slot. The login is also what registersByKeyboard later
    // finds in U_Name.
    void init() { testing::asAdmin(); }
    void registersByKeyboard();
    void refusalsAndUnknownCustomer();
    void listAndEdit();
    void opensFromMenu();
};

void TestFactoryForms::registersByKeyboard()
{
    testing::OpenSet set;
    fill(set.db());
    // Must precede the window, whose date box already shows kToday when first checked. Being
    // declared earlier, it also outlives the window.
    reportkit::TodayOverride fixed(kToday);
    TF_fcwx w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.PageControl1->currentIndex(), 0);
    QCOMPARE(w.DateTimePicker1->date(), kToday);
    QCOMPARE(w.AdvEdit8->text(), QStringLiteral("30"));
    QCOMPARE(w.DBGridEh3->rowCount(), 0);

    // "查找客户" with the typed text preset; the picker's choice fills the customer boxes.
    w.AdvEdit1->setFocus();
    testing::typeInto(w.AdvEdit1, QStringLiteral("张三"));
    // The handler has to be in place before the click: the picker is modal, so the click returns
    // only once the handler has closed it.
    testing::onNextModal([](QWidget* d) {
        auto* picker = qobject_cast<TF_SelectKh*>(d);
        QVERIFY(picker);
        QCOMPARE(picker->AdvEdit1->text(), QStringLiteral("张三"));
        QCOMPARE(picker->DBGridEh1->rowCount(), 1);
        picker->SpeedButton1Click();
    });
    w.BitBtn3->click();
    QCOMPARE(w.AdvEdit1->text(), QStringLiteral("张三汽修"));
    QCOMPARE(w.AdvEdit2->text(), QStringLiteral("张三"));
    QCOMPARE(w.AdvEdit3->text(), QStringLiteral("13900000000"));
    // Asks the window for its own focus child, since the window may not be active again right
    // after the dialog. Activating it and waiting makes the later QApplication::focusWidget()
    // checks meaningful.
    QCOMPARE(w.focusWidget(), w.AdvEdit4);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));

    // Enter in the part code opens the chooser on the customer's bought parts, focus in its grid.
    QVERIFY(!w.Panel1->isVisible());
    QTest::keyClick(w.AdvEdit4, Qt::Key_Return);
    QVERIFY(w.Panel1->isVisible());
    QCOMPARE(w.PageControl2->currentIndex(), 0);
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    QCOMPARE(w.DBGridEh2->rowCount(), 2);
    QCOMPARE(QApplication::focusWidget(), w.DBGridEh1->view());
    // Typing in the code while it is open reruns both lists.
    w.AdvEdit4->setFocus();
    // "机" occurs only in the name 机油 (P2), so the code box also searches names: the bought list
    // drops from 1 to 0 and the full list from 2 to 1.
    testing::typeInto(w.AdvEdit4, QStringLiteral("机"));
    QCOMPARE(w.DBGridEh1->rowCount(), 0);
    QCOMPARE(w.DBGridEh2->rowCount(), 1);
    // Nothing to take on an empty page.
    w.takePart();
    // The other page still holds one row, but takePart does not fall back to it; the chooser stays
    // open and the part name stays empty.
    QVERIFY(w.Panel1->isVisible());
    QVERIFY(w.AdvEdit9->text().isEmpty());
    w.AdvEdit4->clear();
    w.runChooser();
    w.DBGridEh1->view()->setFocus();
    // Enter takes the current row, so one is selected first.
    w.DBGridEh1->setCurrentRow(0);
    QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Return);
    QVERIFY(!w.Panel1->isVisible());
    QCOMPARE(w.AdvEdit4->text(), QStringLiteral("P1"));
    QCOMPARE(w.AdvEdit9->text(), QStringLiteral("刹车片"));
    QCOMPARE(w.AdvEdit10->text(), QStringLiteral("套"));
    QCOMPARE(w.AdvEdit11->text(), QStringLiteral("T1"));
    QCOMPARE(w.AdvEdit12->text(), QStringLiteral("B1"));
    QCOMPARE(w.AdvEdit13->text(), QStringLiteral("上海"));
    QCOMPARE(QApplication::focusWidget(), w.Memo1);
    testing::typeInto(w.Memo1, QStringLiteral("刹车异响"));
    // Differs from the default 30, so the saved WX_Date of 15 proves the box was read.
    w.AdvEdit8->setText(QStringLiteral("15"));

    // F5 saves, clears the entry and moves to the customer name.
    QTest::keyClick(w.Memo1, Qt::Key_F5);
    QCOMPARE(set.messages.last(), QStringLiteral("保存完成！"));
    QCOMPARE(set.messages.shown().last().caption, QStringLiteral("系统信息"));
    const QVariantMap m = lastRecord(set.db());
    QCOMPARE(m.value("DW_Name").toString(), QStringLiteral("张三汽修"));
    QCOMPARE(m.value("Linkman").toString(), QStringLiteral("张三"));
    QCOMPARE(m.value("Tel").toString(), QStringLiteral("13900000000"));
    QCOMPARE(m.value("P_ID").toString(), QStringLiteral("P1"));
    QCOMPARE(m.value("Date_Time").toString(), QStringLiteral("2026-03-20"));
    QCOMPARE(m.value("WX_Date").toInt(), 15);
    QCOMPARE(m.value("WX_BZ").toString(), QStringLiteral("刹车异响"));
    // Nobody entered a status: a new record starts as "正在维修".
    QCOMPARE(m.value("WX_ZT").toString(), QStringLiteral("正在维修"));
    QCOMPARE(m.value("U_Name").toString(), QStringLiteral("admin"));
    for (QLineEdit* e : {w.AdvEdit1, w.AdvEdit2, w.AdvEdit3, w.AdvEdit4, w.AdvEdit9, w.AdvEdit13})
        QVERIFY(e->text().isEmpty());
    QVERIFY(w.Memo1->toPlainText().isEmpty());
    // Unlike the text boxes, this one returns to its default instead of becoming empty.
    QCOMPARE(w.AdvEdit8->text(), QStringLiteral("30"));
    QCOMPARE(QApplication::focusWidget(), w.AdvEdit1);
    // The record list is not reloaded.
    QCOMPARE(w.DBGridEh3->rowCount(), 0);
}

void TestFactoryForms::refusalsAndUnknownCustomer()
{
    testing::OpenSet set;
    fill(set.db());
    TF_fcwx w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Taken before the first refusal and compared after the second, so it covers both: neither may
    // write anything.
    const QStringList before = testing::dumpTables(set.db());
    // Blanks alone count as an empty customer name.
    w.AdvEdit1->setText(QStringLiteral("   "));
    QVERIFY(!w.save());
    QCOMPARE(set.messages.last(), QStringLiteral("客户名称不能为空！"));
    QCOMPARE(QApplication::focusWidget(), w.AdvEdit1);
    // A customer not in the list: the bought page is empty; the part comes from all parts.
    w.AdvEdit1->setText(QStringLiteral("路人甲"));
    // Setting the code by hand leaves the part name box empty, and the save is refused even though
    // P1 exists. The same entry passes once the chooser has filled in the part.
    w.AdvEdit4->setText(QStringLiteral("P1"));
    QVERIFY(!w.save());
    QCOMPARE(set.messages.last(), QStringLiteral("配件不能为空！"));
    QCOMPARE(QApplication::focusWidget(), w.AdvEdit4);
    QCOMPARE(testing::dumpTables(set.db()), before);
    w.SpeedButton2->click();
    // 路人甲 has no stock rows, hence 0. The typed P1 narrows the full list from 2 parts to 1.
    QCOMPARE(w.DBGridEh1->rowCount(), 0);
    QCOMPARE(w.DBGridEh2->rowCount(), 1);
    // The part is taken from the page on display, so the switch must come before the button.
    w.PageControl2->setCurrentIndex(1);
    w.DBGridEh2->setCurrentRow(0);
    w.BitBtn4->click();
    QCOMPARE(w.AdvEdit9->text(), QStringLiteral("刹车片"));
    QVERIFY(w.save());
    QCOMPARE(lastRecord(set.db()).value("DW_Name").toString(), QStringLiteral("路人甲"));
}

void TestFactoryForms::listAndEdit()
{
    testing::OpenSet set;
    fill(set.db());
    reportkit::TodayOverride fixed(kToday);
    factory::Registration r;
    r.customer = QStringLiteral("张三汽修");
    r.partId = QStringLiteral("P1");
    r.partName = QStringLiteral("刹车片");
    r.date = QDate(2026, 3, 10);
    // The line break is \r\n on purpose: the list and the dialog show it as \n, while the stored
    // text must keep it.
    r.remark = QStringLiteral("一\r\n二");
    const qint64 first = factory::registerRepair(set.db(), r, QStringLiteral("admin"));
    // Only the id, date and remark change; partName stays 刹车片. The search for "scp" below still
    // finds one row, so the short name is looked up through the part id.
    r.partId = QStringLiteral("P2");
    r.date = kToday;
    r.remark.clear();
    factory::registerRepair(set.db(), r, QStringLiteral("admin"));

    TF_fcwx w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.AdvComboBox10->count(), 1);
    // Nothing is listed until a query; "修改" on an empty list does nothing.
    w.SpeedButton14->click();
    // "本月" sets the range and lists both, newest first; Enter in the part name queries.
    w.PageControl1->setCurrentIndex(1);
    w.dates->choose(QStringLiteral("本月"));
    QCOMPARE(w.DBGridEh3->rowCount(), 2);
    // Both rows carry the same customer, so the footer counts rows, not distinct names.
    QCOMPARE(w.DBGridEh3->footerText(QStringLiteral("DW_Name")), QStringLiteral("2"));
    w.AdvEdit5->setFocus();
    // Lower case on purpose: it must match the short name SCP.
    testing::typeInto(w.AdvEdit5, QStringLiteral("scp"));
    QTest::keyClick(w.AdvEdit5, Qt::Key_Return);
    QCOMPARE(w.DBGridEh3->rowCount(), 1);
    QCOMPARE(w.DBGridEh3->value(0, QStringLiteral("WX_BZ")).toString(), QStringLiteral("一\n二"));
    w.AdvEdit5->clear();
    w.BitBtn6->click();
    QCOMPARE(w.DBGridEh3->rowCount(), 2);

    // The dialog on the older record: filled from the row, focus in the remark; repaired.
    w.DBGridEh3->setCurrentRow(1);
    testing::onNextModal([&](QWidget* d) {
        auto* x = qobject_cast<TF_fcwx_xg*>(d);
        QVERIFY(x);
        QCOMPARE(x->RecordId, first);
        QCOMPARE(x->AdvEdit1->text(), QStringLiteral("张三汽修"));
        QVERIFY(x->AdvEdit1->isReadOnly());
        QVERIFY(x->AdvEdit4->isReadOnly());
        QCOMPARE(x->AdvEdit4->text(), QStringLiteral("P1"));
        QCOMPARE(x->AdvEdit9->text(), QStringLiteral("刹车片"));
        QCOMPARE(x->DateTimePicker1->date(), QDate(2026, 3, 10));
        QCOMPARE(x->AdvEdit8->text(), QStringLiteral("30"));
        QCOMPARE(x->Memo1->toPlainText(), QStringLiteral("一\n二"));
        QVERIFY(x->RadioButton1->isChecked());
        // Polls, because focus may reach the remark only after the dialog has processed further
        // events.
        QTRY_COMPARE(QApplication::focusWidget(), x->Memo1);
        x->RadioButton2->setChecked(true);
        QTest::keyClick(x->Memo1, Qt::Key_F5);
    });
    w.SpeedButton14->click();
    // Completing a repair appends a line with the date and status to the stored remark. The
    // separator is \n\r in that order, and the list shows it as a single \n.
    QCOMPARE(db::scalar(set.db(), "select WX_BZ from FcWx where id=:v0", {first}).toString(),
             QStringLiteral("一\r\n二\n\r2026-03-20; 维修完成"));
    // The list is reopened on the same record.
    QCOMPARE(w.DBGridEh3->currentValue(QStringLiteral("id")).toLongLong(), first);
    QCOMPARE(w.DBGridEh3->currentValue(QStringLiteral("WX_ZT")).toString(), QStringLiteral("维修完成"));
    QCOMPARE(w.DBGridEh3->currentValue(QStringLiteral("WX_BZ")).toString(), QStringLiteral("一\n二\n2026-03-20; 维修完成"));

    // Back to "正在维修" by double click; Esc in a second opening writes nothing.
    testing::onNextModal([](QWidget* d) {
        auto* x = qobject_cast<TF_fcwx_xg*>(d);
        QVERIFY(x);
        QVERIFY(x->RadioButton2->isChecked());
        x->RadioButton1->setChecked(true);
        x->BitBtn1->click();
    });
    w.modify();
    QCOMPARE(db::scalar(set.db(), "select WX_ZT from FcWx where id=:v0", {first}).toString(), QStringLiteral("正在维修"));
    // Going back to "正在维修" changes the status only: no line is added, and the earlier completion
    // line stays.
    QCOMPARE(db::scalar(set.db(), "select WX_BZ from FcWx where id=:v0", {first}).toString(),
             QStringLiteral("一\r\n二\n\r2026-03-20; 维修完成"));
    // Taken after the second edit, so the comparison covers just the opening that ends with Esc.
    const QStringList before = testing::dumpTables(set.db());
    testing::onNextModal([](QWidget* d) {
        auto* x = qobject_cast<TF_fcwx_xg*>(d);
        QVERIFY(x);
        // Changes the choice before Esc, so that there is something to discard.
        x->RadioButton2->setChecked(true);
        QTest::keyClick(x->Memo1, Qt::Key_Escape);
    });
    w.modify();
    QCOMPARE(testing::dumpTables(set.db()), before);
}

void TestFactoryForms::opensFromMenu()
{
    testing::OpenSet set;
    testing::asAdmin();
    // Must come before functions::run, which finds the window by its "Menu" and "N65" pair.
    factory::registerFactoryRepairs(functions::Registry::instance());
    bool opened = false;
    testing::onNextModal([&](QWidget* d) {
        opened = qobject_cast<TF_fcwx*>(d) != nullptr;
        QCOMPARE(d->windowTitle(), QStringLiteral("配件返厂维修"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(functions::run(QStringLiteral("Menu"), QStringLiteral("N65")));
    // Shows that the handler really ran and met the right window type; its own checks would prove
    // nothing if no dialog had opened.
    QVERIFY(opened);
}

// Supplies main() with the QApplication that widgets need. The moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFactoryForms)
#include "tst_factory_forms.moc"
