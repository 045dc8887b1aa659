// The transfer, loss and overflow entry forms and the inventory panel on a real account set:
// the save checks and their focus, a two-line transfer posted, the shortfall question, the line
// editor, the date change, closing with lines, the remembered choices, the panel's rights.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/OftenPanel.h"
#include "docservices/WorkLines.h"
#include "inventory/InventoryPanel.h"
#include "inventory/InventoryRegistration.h"
#include "docservices/GoodsPickers.h"
#include "inventory/StockForms.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "support/Books.h"
#include "support/EntryFormTests.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using money::Fixed4;

namespace {

// The inventory's forms in the registry of the process, once for every test.
void registerInventoryOnce()
{
    static bool registered = false;
    if (!registered)
        inventory::registerInventory(functions::Registry::instance());
    registered = true;
}

void session(bool fkc = false, bool ckts = false)
{
    testing::asAdmin();
    loginState().UserId = QStringLiteral("01");
    loginState().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("分库")};
    loginState().SysFkc = fkc;
    loginState().SysCKTS = ckts;
}

void seed(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1','总库'),('W2','分库')"));
    // Parts under a vehicle-model node, as the catalogue files them (the picker lists only those).
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_Specifications) select 'P1','刹车片','套',"
                                "min(Child_Num) from Part_Class union all select 'P2','机油滤清器','个',min(Child_Num) from Part_Class"));
    db::exec(db, QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张伟',0)"));
    for (const auto& [part, wh, qty, cost] : {std::tuple{"P1", "总库", 20, 8}, std::tuple{"P2", "总库", 2, 5},
                                              std::tuple{"P1", "分库", 10, 5}}) {
        db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)"),
                 {QString::fromUtf8(wh), QString::fromLatin1(part), qty, cost});
        db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) "
                                    "values('QC1',1,'期初建账',:v0,:v1,:v2,:v1,:v2,:v3,'2026-01-01 08:00:00')"),
                 {QString::fromLatin1(part), cost, qty, QString::fromUtf8(wh)});
    }
}

void addLine(inventory::StockEntry& f, const char* part, const char* qty, const char* price)
{
    docservices::WorkLine w;
    w.docNo = f.number();
    w.partId = QString::fromLatin1(part);
    w.qty = Fixed4::fromString(QString::fromLatin1(qty));
    w.price = Fixed4::fromString(QString::fromLatin1(price));
    w.operatorName = QStringLiteral("admin");
    docservices::addWorkLine(DM()->ADOConnection1(), w);
    f.LoadLines();
}

int count(const QString& sql) { return db::scalar(DM()->ADOConnection1(), sql).toInt(); }

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

} // namespace

class TestStockForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transferKeyedInAndPosted();
    void linesFromThePicker();
    void shortfallQuestion();
    void lineEditorAndDate();
    void shownNumberIsPosted();
    void quantityAndRemarkTypedInTheGrid();
    void doubleClickAndTheLineEditor();
    void overflowBeyondTheBooks();
    void closingWithLines();
    void lossAndOverflowRemember();
    void panelAndRights();
    void linksRecordAndReplayTheirNames();
    void entryFormsCentred();
};

void TestStockForms::transferKeyedInAndPosted()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KC_Change f;
    f.CheckBox2->setChecked(false);
    QCOMPARE(f.objectName(), QStringLiteral("F_KC_Change"));
    QCOMPARE(f.windowTitle(), QStringLiteral("库存调拔"));
    QCOMPARE(f.AdvEdit6->text(), QStringLiteral("DB") + today() + QStringLiteral("01-0001"));

    // F8 without a sender.
    QTest::keyClick(&f, Qt::Key_F8);
    QCOMPARE(s.messages.last(), QStringLiteral("请选择发货仓库！"));

    f.AdvComboBox1->setCurrentText(QStringLiteral("总库"));
    addLine(f, "P1", "5", "8");
    addLine(f, "P2", "1", "5");
    QCOMPARE(f.lineCount(), 2);
    QVERIFY(!f.AdvComboBox1->isEnabled());

    // The save checks, in order, with their focus.
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // Tab goes along the head's rows: the receiver between the sender and the handler.
    QCOMPARE(testing::tabWalk(f.DateTimePicker2).mid(0, 4),
             (QStringList{"DateTimePicker2", "AdvComboBox3", "AdvComboBox2", "AdvEdit12"}));
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(s.messages.last(), QStringLiteral("请选择收货仓库！"));
    QCOMPARE(QApplication::focusWidget(), f.AdvComboBox3);
    f.AdvComboBox3->setCurrentText(QStringLiteral("总库"));
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(s.messages.last(), QStringLiteral("发货仓库与收货仓库不能相同！"));
    f.AdvComboBox3->setCurrentText(QStringLiteral("分库"));
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(s.messages.last(), QStringLiteral("请选择经办人！"));
    QCOMPARE(QApplication::focusWidget(), f.AdvComboBox2);
    QCOMPARE(count(QStringLiteral("select count(*) from StockChange where Zt in (7,8)")), 0);

    f.AdvComboBox2->setCurrentText(QStringLiteral("张伟"));
    const QString number = f.number();
    s.messages.clear();
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(s.messages.texts(), QStringList());
    QCOMPARE(count(QStringLiteral("select count(*) from StockChange where Zt in (7,8) and id='") + number + u'\''), 4);
    QCOMPARE(testing::row(s.db(), QStringLiteral("select Part_SL,Part_CB from Stock where P_ID='P1' and W_Name='分库'")),
             QStringLiteral("15.0000|6.0000"));
    QCOMPARE(count(QStringLiteral("select count(*) from T_Table")), 0);
    // The next document: a new number, no lines; the warehouses and handler stay.
    QCOMPARE(f.lineCount(), 0);
    QCOMPARE(f.AdvEdit6->text(), QStringLiteral("DB") + today() + QStringLiteral("01-0002"));
    QVERIFY(f.AdvComboBox1->isEnabled());
    QCOMPARE(f.AdvComboBox3->currentText(), QStringLiteral("分库"));
    QCOMPARE(f.AdvComboBox2->currentText(), QStringLiteral("张伟"));
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

// F8 opens the stock picker on the sender: the lines take the sender's average cost and the
// quantity typed; the focus goes to the receiver.
void TestStockForms::linesFromThePicker()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KC_Change f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.AdvComboBox1->setCurrentText(QStringLiteral("总库"));
    QString seen;
    testing::onNextModal([&](QWidget* w) {
        auto* p = qobject_cast<TF_SelectSP1*>(w);
        QVERIFY(p);
        seen = p->windowTitle() + u'|' + p->Label3->text() + u'|' + (p->AdvEdit2->isEnabled() ? u'1' : u'0') + u'|'
               + QString::number(p->PageControl1->isTabVisible(p->PageControl1->indexOf(p->DBGridEh5)));
        grid::DataGrid* list = p->activeList();
        QTRY_COMPARE(list->rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            list->setCurrentRow(r);
            p->pick();
            p->AdvEdit3->setValue(Fixed4::fromInt(r + 2));
            p->confirmPanel();
        }
        p->save();
    });
    QTest::keyClick(&f, Qt::Key_F8);
    QCOMPARE(seen, QStringLiteral("选择配件 当前仓库(总库)|调出数量：|0|0"));
    QCOMPARE(f.lineCount(), 2);
    QCOMPARE(testing::row(s.db(), QStringLiteral("select group_concat(P_ID||'='||SL||'@'||DJ,';') from "
                                                 "(select * from T_Table order by Auto_ID)")),
             QStringLiteral("P1=2.0@8.0;P2=3.0@5.0"));
    QCOMPARE(f.focusWidget(), f.AdvComboBox3);
    s.messages.answerNext(QMessageBox::Yes);
    f.close();
}

// Fkc and CK_TS on: the question, No keeps the document, Yes posts. Fkc off: the refusal.
void TestStockForms::shortfallQuestion()
{
    testing::OpenSet s;
    session(true, true);
    seed(s.db());
    TF_Bsd f;
    f.CheckBox2->setChecked(false);
    f.AdvComboBox1->setCurrentText(QStringLiteral("总库"));
    f.AdvComboBox2->setCurrentText(QStringLiteral("张伟"));
    addLine(f, "P2", "3", "5");
    s.messages.answerNext(QMessageBox::No);
    f.save();
    QCOMPARE(s.messages.last(),
             QStringLiteral("下列配件库存数量小于报损数量，请确认是否继续过账？\r配件编码：P2  库存数量：2  报损数量：3\r"));
    QCOMPARE(count(QStringLiteral("select count(*) from StockChange where Zt=9")), 0);
    QCOMPARE(f.lineCount(), 1);
    s.messages.answerNext(QMessageBox::Yes);
    f.save();
    QCOMPARE(count(QStringLiteral("select count(*) from StockChange where Zt=9 and KC_sl=-1")), 1);
    QCOMPARE(f.lineCount(), 0);

    loginState().SysFkc = false;
    addLine(f, "P1", "30", "8");
    f.save();
    QCOMPARE(s.messages.last(), QStringLiteral("下列配件库存数量小于报损数量。\r配件编码：P1  库存数量：20  报损数量：30\r"));
    QCOMPARE(count(QStringLiteral("select count(*) from StockChange where Zt=9")), 1);
    QCOMPARE(f.lineCount(), 1);
    s.messages.answerNext(QMessageBox::Yes);
    f.close();
}

void TestStockForms::lineEditorAndDate()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_Byd f;
    f.AdvComboBox1->setCurrentText(QStringLiteral("总库"));
    addLine(f, "P1", "1", "8");
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_F9);
    QVERIFY(f.Panel3->isVisible());
    QCOMPARE(f.AdvEdit13->text(), QStringLiteral("8.00"));
    f.AdvEdit14->setValue(Fixed4());
    f.SpeedButton8->click();
    QCOMPARE(s.messages.last(), QStringLiteral("数量必须大于0！"));
    f.AdvEdit14->setValue(Fixed4::fromString(QStringLiteral("2.5")));
    QCOMPARE(f.AdvEdit15->text(), QStringLiteral("20.00"));
    f.AdvEdit21->setText(QStringLiteral("货架底层"));
    f.SpeedButton8->click();
    QCOMPARE(testing::row(s.db(), QStringLiteral("select SL,bz from T_Table")), QStringLiteral("2.5000|货架底层"));

    // A new date renumbers the document; its lines follow.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    f.DateTimePicker2->setDate(yesterday);
    QCOMPARE(f.number(), QStringLiteral("BY") + yesterday.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01-0001"));
    QCOMPARE(f.lineCount(), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from T_Table where id='") + f.number() + u'\''), 1);
    // Lines that cannot move keep the date and the number; the next change is taken again.
    const QString kept = f.number();
    db::exec(s.db(), QStringLiteral("create trigger t_stuck before update on T_Table begin select raise(abort,'stuck'); end"));
    f.DateTimePicker2->setDate(yesterday.addDays(-1));
    QVERIFY(s.messages.last().startsWith(QStringLiteral("更改日期失败：")));
    QCOMPARE(f.DateTimePicker2->date(), yesterday);
    QCOMPARE(f.number(), kept);
    db::exec(s.db(), QStringLiteral("drop trigger t_stuck"));
    f.DateTimePicker2->setDate(yesterday.addDays(-1));
    QCOMPARE(f.number(), QStringLiteral("BY") + yesterday.addDays(-1).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01-0001"));
    QCOMPARE(f.lineCount(), 1);
    s.messages.answerNext(QMessageBox::Yes);
    f.close();
}

// The number the form shows is the one it posts: a loss posted under it elsewhere while the form
// is in another tab, while it is on the screen with a line (the save), or before the print before
// saving, and the form shows the day's next free number, its lines following it.
void TestStockForms::shownNumberIsPosted()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QString day = QStringLiteral("BS") + today() + QStringLiteral("01-");
    const auto numbered = [&](int n) { return day + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); };
    // Another copy of the program posts a loss under number.
    const auto takenElsewhere = [&](const QString& number) {
        db::exec(s.db(), QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time,U_Name) "
                                        "values(:v0,9,'报损','P2',5,0,5,2,'总库',:v1,'admin')"),
                 {number, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 08:00:00"))});
    };
    const auto ready = [](inventory::StockEntry& f) {
        f.AdvComboBox1->setCurrentText(QStringLiteral("总库"));
        f.AdvComboBox2->setCurrentText(QStringLiteral("张伟"));
        addLine(f, "P1", "2", "8");
    };
    const auto posted = [&](const QString& number) {
        return count(QStringLiteral("select count(*) from StockChange where Zt=9 and P_ID='P1' and id='") + number + u'\'');
    };
    TF_Bsd f;
    QList<std::pair<docentry::PrintJob, QString>> printed; // the job and the number the form showed
    docentry::setPrintHook([&](QWidget* parent, const docentry::PrintJob& job) {
        if (parent == &f)
            printed.append({job, f.AdvEdit6->text()});
    });
    const auto unhook = qScopeGuard([] { docentry::setPrintHook({}); });
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.number(), numbered(1));
    f.hide(); // another tab chosen

    // Another loss form posts -0001: shown again, the form shows -0002.
    {
        TF_Bsd other;
        other.CheckBox2->setChecked(false);
        QCOMPARE(other.number(), numbered(1));
        ready(other);
        other.save();
        QCOMPARE(s.messages.texts(), QStringList());
    }
    QCOMPARE(posted(numbered(1)), 1);
    f.show();
    QCOMPARE(f.number(), numbered(2));
    QCOMPARE(f.AdvEdit6->text(), numbered(2));

    // -0002 taken while the form is on the screen with a line: the save posts the number shown,
    // the line with it.
    ready(f);
    f.CheckBox2->setChecked(true);
    takenElsewhere(numbered(2));
    f.save();
    QCOMPARE(s.messages.texts(), QStringList());
    QCOMPARE(posted(numbered(3)), 1);
    QCOMPARE(printed.size(), 1);
    QVERIFY(printed.last().first.direct);
    QCOMPARE(printed.last().first.number, numbered(3));
    QCOMPARE(printed.last().second, numbered(3));
    QCOMPARE(f.number(), numbered(4));

    // -0004 taken before the print before saving.
    addLine(f, "P1", "1", "8");
    takenElsewhere(numbered(4));
    f.printSheet();
    QCOMPARE(printed.size(), 2);
    QVERIFY(!printed.last().first.direct);
    QCOMPARE(printed.last().first.number, numbered(5));
    QCOMPARE(f.number(), numbered(5));
    QCOMPARE(f.lineCount(), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from T_Table where id='") + numbered(5) + u'\''), 1);
    s.messages.answerNext(QMessageBox::Yes);
    f.close();
}

// "数量" and "备注" are typed over in the grid: each is written at once, the lines reloaded with the
// cursor on the cell typed; a quantity the line editor refuses is refused here too.
void TestStockForms::quantityAndRemarkTypedInTheGrid()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_Bsd f;
    f.AdvComboBox1->setCurrentText(QStringLiteral("总库"));
    addLine(f, "P1", "1", "8");
    addLine(f, "P2", "1", "5");
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    const auto typed = [&](int r, const char* field, const QString& text) {
        testing::typeOverCell(f.DBGridEh1, r, QString::fromLatin1(field), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The view closes its editor by a queued call; the grid hands the edit over after that.
        QTRY_VERIFY(f.DBGridEh1->view()->viewport()->findChildren<QLineEdit*>().isEmpty());
        QCoreApplication::processEvents();
    };
    const auto lines = [&] {
        return testing::row(s.db(), QStringLiteral("select group_concat(P_ID||'='||SL||'/'||coalesce(bz,''),';') from "
                                                   "(select * from T_Table order by Auto_ID)"));
    };
    typed(1, "sl", QStringLiteral("2.5"));
    QCOMPARE(lines(), QStringLiteral("P1=1.0/;P2=2.5/"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("sl")), QStringLiteral("3.500"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("zje")), QStringLiteral("20.50"));
    QCOMPARE(f.DBGridEh1->currentRow(), 1);
    QCOMPARE(f.DBGridEh1->view()->model()->headerData(f.DBGridEh1->view()->currentIndex().column(), Qt::Horizontal).toString(),
             QStringLiteral("数量"));
    typed(0, "bz", QStringLiteral("货架底层"));
    QCOMPARE(lines(), QStringLiteral("P1=1.0/货架底层;P2=2.5/"));
    typed(1, "sl", QStringLiteral("abc"));
    QCOMPARE(s.messages.last(), QStringLiteral("数量不是数字：abc"));
    typed(1, "sl", QStringLiteral("0"));
    QCOMPARE(s.messages.last(), QStringLiteral("数量必须大于0！"));
    QCOMPARE(lines(), QStringLiteral("P1=1.0/货架底层;P2=2.5/"));
    QCOMPARE(f.DBGridEh1->value(1, QStringLiteral("sl")).toDouble(), 2.5);
    s.messages.answerNext(QMessageBox::Yes);
    f.close();
}

// A double-click on the empty grid opens the picker, on a line the line editor (no cell opens
// for typing); the line editor hides when the focus leaves it.
void TestStockForms::doubleClickAndTheLineEditor()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KC_Change f;
    f.AdvComboBox1->setCurrentText(QStringLiteral("总库"));
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QWidget* rows = f.DBGridEh1->view()->viewport();
    int pickers = 0;
    testing::onNextModal([&](QWidget* w) {
        pickers += qobject_cast<TF_SelectSP1*>(w) != nullptr;
        static_cast<QDialog*>(w)->reject();
    });
    QTest::mouseDClick(rows, Qt::LeftButton, {}, rows->rect().center());
    QCOMPARE(pickers, 1);
    QVERIFY(!f.Panel3->isVisible());
    f.activateWindow(); // the offscreen platform gives no window back its activation after a dialog
    QVERIFY(QTest::qWaitForWindowActive(&f));

    addLine(f, "P1", "1", "8");
    const QTableView* v = f.DBGridEh1->view();
    QTest::mouseDClick(rows, Qt::LeftButton, {}, v->visualRect(v->model()->index(0, f.DBGridEh1->columnIndex(QStringLiteral("sl")))).center());
    QVERIFY(f.Panel3->isVisible());
    QCOMPARE(QApplication::focusWidget(), f.AdvEdit14);
    QVERIFY(rows->findChildren<QLineEdit*>().isEmpty());
    // Within the editor the focus moves freely; out of it, the editor hides without a change.
    f.AdvEdit14->setValue(Fixed4::fromInt(6));
    f.AdvEdit21->setFocus();
    QVERIFY(f.Panel3->isVisible());
    f.AdvEdit12->setFocus();
    QVERIFY(!f.Panel3->isVisible());
    QCOMPARE(testing::row(s.db(), QStringLiteral("select SL||'' from T_Table")), QStringLiteral("1.0"));
    s.messages.answerNext(QMessageBox::Yes);
    f.close();
}

// 9,999,999,999 picked at an average cost of 100,000: the picker and the line editor show no
// amount, and saving refuses the line by name (no exception text); nothing is written.
void TestStockForms::overflowBeyondTheBooks()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    db::exec(s.db(), QStringLiteral("update Stock set Part_CB=100000 where P_ID='P1' and W_Name='总库'"));
    TF_Byd f;
    f.CheckBox2->setChecked(false);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.AdvComboBox1->setCurrentText(QStringLiteral("总库"));
    f.AdvComboBox2->setCurrentText(QStringLiteral("张伟"));
    QString pickerTotal = QStringLiteral("unseen");
    testing::onNextModal([&](QWidget* w) {
        auto* p = qobject_cast<TF_SelectSP1*>(w);
        QVERIFY(p);
        grid::DataGrid* list = p->activeList();
        QTRY_COMPARE(list->rowCount(), 2);
        list->setCurrentRow(0);
        p->pick();
        p->AdvEdit3->setText(QStringLiteral("9999999999"));
        pickerTotal = p->AdvEdit4->text();
        p->confirmPanel();
        p->save();
    });
    QTest::keyClick(&f, Qt::Key_F8);
    QCOMPARE(pickerTotal, QString());
    QCOMPARE(testing::row(s.db(), QStringLiteral("select P_ID||'='||SL||'@'||DJ from T_Table")), QStringLiteral("P1=9999999999.0@100000.0"));
    QTest::keyClick(&f, Qt::Key_F9);
    QVERIFY(f.Panel3->isVisible());
    QCOMPARE(f.AdvEdit15->text(), QString());
    f.hidePanel();

    const QStringList before = testing::dumpTables(s.db());
    s.messages.clear();
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("配件“P1”的金额超出范围，请调整后再保存！")});
    QCOMPARE(s.messages.shown().last().caption, msg::kInfoCaption);
    QCOMPARE(f.focusWidget(), f.DBGridEh1->view());
    QCOMPARE(testing::dumpTables(s.db()), before);
    QCOMPARE(f.lineCount(), 1);
    s.messages.answerNext(QMessageBox::Yes);
    f.close();
}

void TestStockForms::closingWithLines()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KC_Change f;
    f.AdvComboBox1->setCurrentText(QStringLiteral("总库"));
    addLine(f, "P1", "1", "8");
    f.show();
    s.messages.answerNext(QMessageBox::No);
    QVERIFY(!f.close());
    QCOMPARE(s.messages.last(), QStringLiteral("有配件正在进行调拔是否确认要退出?"));
    QCOMPARE(count(QStringLiteral("select count(*) from T_Table")), 1);
    s.messages.answerNext(QMessageBox::Yes);
    QVERIFY(f.close());
    QCOMPARE(count(QStringLiteral("select count(*) from T_Table")), 0);
}

// The loss and overflow forms remember their warehouse and handler; the transfer its handler.
void TestStockForms::lossAndOverflowRemember()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    {
        TF_Bsd loss;
        QCOMPARE(loss.windowTitle(), QStringLiteral("报损单"));
        loss.AdvComboBox1->setCurrentText(QStringLiteral("分库"));
        loss.AdvComboBox2->setCurrentText(QStringLiteral("张伟"));
        loss.CheckBox2->click();
        TF_Byd overflow;
        QCOMPARE(overflow.windowTitle(), QStringLiteral("报溢单"));
        QCOMPARE(overflow.AdvComboBox1->currentIndex(), -1);
        QVERIFY(overflow.number().startsWith(QStringLiteral("BY")));
    }
    TF_Bsd again;
    QCOMPARE(again.AdvComboBox1->currentText(), QStringLiteral("分库"));
    QCOMPARE(again.AdvComboBox2->currentText(), QStringLiteral("张伟"));
    QVERIFY(!again.CheckBox2->isChecked());
    TF_KC_Change transfer;
    QCOMPARE(transfer.AdvComboBox1->currentIndex(), -1);
}

void TestStockForms::panelAndRights()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    registerInventoryOnce();
    TF_KC panel;
    QCOMPARE(panel.objectName(), QStringLiteral("F_KC1"));
    testing::PanelCheck c;
    c.buttons = {"AdvShapeButton1", "AdvShapeButton2", "AdvShapeButton3", "AdvShapeButton4", "AdvShapeButton7"};
    c.labels = {"Label1", "Label2", "Label5", "Label6", "Label7", "Label8"};
    c.firstHint = QStringLiteral("库存调拨");
    c.firstCaption = QStringLiteral("库存调拔");
    c.rightsSlot = rights::U_Kc;
    c.isFirst = [](QWidget* w) { return qobject_cast<TF_KC_Change*>(w) != nullptr; };
    c.isSecond = [](QWidget* w) { return qobject_cast<TF_Bsd*>(w) != nullptr; };
    testing::checkPanel(panel, s.db(), c);

    // U_Kc position 8 refused: the alarm link and the menu's item both show the rights dialog
    // and record nothing.
    session();
    loginState().UserName = QStringLiteral("clerk");
    loginState().UserRights[rights::U_Kc - 1][7] = u'0';
    const int recorded = count(QStringLiteral("select count(*) from Often"));
    testing::DockedForms docked;
    functions::setDockHost(&docked);
    int refusals = 0;
    const auto expectRefusal = [&] {
        testing::onNextModal([&](QWidget* w) {
            refusals += qobject_cast<TF_Popedom*>(w) != nullptr;
            static_cast<QDialog*>(w)->reject();
        });
    };
    auto* alarm = panel.findChild<QLabel*>(QStringLiteral("Label8"));
    expectRefusal();
    QTest::mouseClick(alarm, Qt::LeftButton);
    expectRefusal();
    functions::run(QStringLiteral("KC"), QStringLiteral("Label8"));
    // The link is a Tab stop and Enter follows it, as the click does.
    QVERIFY(alarm->focusPolicy() & Qt::TabFocus);
    expectRefusal();
    QTest::keyClick(alarm, Qt::Key_Return);
    QTest::keyClick(alarm, Qt::Key_A); // other keys do nothing
    functions::setDockHost(nullptr);
    QCOMPARE(refusals, 3);
    QCOMPARE(docked.forms.size(), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from Often")), recorded);
}

// The three text links record their own names with the function's caption, and a recent
// operation naming a link opens what the link opens; so does one stored under the name of the
// button that once stood for the link (as the shortcut catalogue names them).
void TestStockForms::linksRecordAndReplayTheirNames()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    registerInventoryOnce();
    TF_KC panel;
    for (const char* name : {"AdvShapeButton8", "AdvShapeButton9", "AdvShapeButton10", "Label1", "Label2", "Label8"})
        QVERIFY2(!panel.findChild<QToolButton*>(QString::fromLatin1(name)), name);
    testing::DockedForms docked;
    functions::setDockHost(&docked);
    const auto cleanup = qScopeGuard([] { functions::setDockHost(nullptr); });
    const struct {
        const char* link;
        const char* former;
        const char* caption;
        const char* form;
    } links[] = {{"Label1", "AdvShapeButton8", "调拔查询", "TF_KC_ChangeCX"},
                 {"Label2", "AdvShapeButton9", "报损报溢查询", "TF_BsByCX"},
                 {"Label8", "AdvShapeButton10", "库存报警", "TF_KC_BJ"}};
    const auto opened = [&] { return QString::fromLatin1(docked.forms.last()->metaObject()->className()); };
    for (const auto& l : links) {
        const QString link = QString::fromLatin1(l.link);
        db::exec(s.db(), QStringLiteral("delete from Often"));
        QTest::mouseClick(panel.findChild<QLabel*>(link), Qt::LeftButton);
        QCOMPARE(opened(), QString::fromLatin1(l.form));
        QSqlQuery q = db::exec(s.db(), QStringLiteral("select Form,Sender,Caption from Often where zt=2"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("KC"));
        QCOMPARE(q.value(1).toString(), link);
        QCOMPARE(q.value(2).toString(), QString::fromUtf8(l.caption));
        QVERIFY(!q.next());
        q = QSqlQuery();

        for (const QString& sender : {link, QString::fromLatin1(l.former)}) {
            db::exec(s.db(), QStringLiteral("delete from Often"));
            db::exec(s.db(), QStringLiteral("insert into Often(Form,Sender,zt,Caption) values('KC',:v0,2,:v1)"),
                     {sender, QString::fromUtf8(l.caption)});
            TF_Often recent;
            recent.LoadRecentButtons();
            auto* entry = recent.findChild<QToolButton*>(QStringLiteral("Sp_Z_1"));
            QVERIFY(entry);
            const qsizetype before = docked.forms.size();
            entry->click();
            QCOMPARE(docked.forms.size(), before + 1);
            QVERIFY2(opened() == QString::fromLatin1(l.form), qPrintable(sender));
        }
    }
}

// The three entry forms sit at their designed size in the middle of their tab, and take the
// whole tab when it is smaller.
void TestStockForms::entryFormsCentred()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSize design = inventory::StockEntry::designSize();
    const std::vector<std::function<inventory::StockEntry*()>> makers{[] { return new TF_KC_Change; },
                                                                      [] { return new TF_Bsd; }, [] { return new TF_Byd; }};
    for (const auto& make : makers) {
        QTabWidget tabs;
        inventory::StockEntry* f = make();
        tabs.addTab(f, f->windowTitle());
        tabs.resize(design.width() + 301, design.height() + 203);
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        QVERIFY(f->width() > design.width() && f->height() > design.height());
        QCOMPARE(f->body()->geometry(), QRect(QPoint((f->width() - design.width()) / 2, (f->height() - design.height()) / 2), design));
        tabs.resize(design.width() - 200, design.height() - 150);
        QTRY_COMPARE(f->body()->geometry(), f->rect());
        QVERIFY(f->body()->isAncestorOf(f->DBGridEh1));
    }
}

QTEST_MAIN(TestStockForms)
#include "tst_stock_forms.moc"
