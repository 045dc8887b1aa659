// The goods pickers and the price picker on a real account set, offscreen, driven by the keyboard:
// search, pick, the quantity panel, staging, saving and leaving.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/GoodsPickers.h"
#include "docservices/PricePicker.h"
#include "masterdata/PartService.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

using money::Fixed4;
using testing::asAdmin;
using testing::typeInto;

namespace {

// Parses a decimal literal into fixed point, so expected figures such as 0.9 or 9.456 are exact
// and QCOMPARE can compare them without a tolerance.
Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }

// Models 捷达 (M1) and 桑塔纳 (M2); in 总库: P1 刹车片 (5 at 9.50, M1), P3 机油滤清器 (4, M2);
// P2 刹车盘 (M1) in 一号库 only.
void fill(const QSqlDatabase& db)
{
    ledger::Context ctx = DM()->ledgerContext();
    db::exec(db, QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName) values"
                                "('00000001','M1','捷达'),('00000001','M2','桑塔纳')"));
    // The parts differ in code, name, model, warehouse and quantity but share their prices: 10.5
    // purchase, 20 trade, 30 retail, 9.5 opening cost. The amounts expected in the tests below are
    // worked from these, so a change here moves them too.
    const auto add = [&](const char* id, const char* name, const char* model, const char* ware, int qty) {
        masterdata::PartInput p;
        p.id = QString::fromUtf8(id);
        p.name = QString::fromUtf8(name);
        p.model = QString::fromUtf8(model);
        p.unit = QStringLiteral("个");
        p.purchase1 = dec("10.5");
        p.trade1 = dec("20");
        p.retail = dec("30");
        masterdata::PartOpening o{Fixed4::fromInt(qty), dec("9.5"), QString::fromUtf8(ware)};
        QVERIFY(masterdata::addPart(ctx, p, o).ok());
    };
    add("P1", "刹车片", "M1", "总库", 5);
    add("P2", "刹车盘", "M1", "一号库", 3);
    add("P3", "机油滤清器", "M2", "总库", 4);
}

// Takes the first column of the first row as a number. The tests put the expected column values
// into the where clause, so a count of 1 proves that one row holds them together.
int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }

// Selects the old text first, so that the typing replaces it as an operator's would. typeInto
// alone adds to what is there: 刹 and then 车盘 leave 刹车盘 in the box.
void replaceText(QLineEdit* box, const QString& text)
{
    box->selectAll();
    typeInto(box, text);
}

} // namespace

// QtTest runs the private slots in the order declared here and calls init before each one. A test
// that needs data opens its own set and fills it, so none depends on rows left by another;
// pricePicker works on a plain list of options and opens no set.
class TestPickers : public QObject {
    Q_OBJECT
private slots:
    // Logs in before each test. The staged and saved rows carry this operator's name, which is why
    // the queries below look for U_Name='admin'.
    void init() { asAdmin(); }
    void outboundSearchEnterQuantityRate();
    void outboundRefusesZeroAndAsksOnExit();
    void selectionKeepsTheOperatorsPlace();
    void selectionFooterCountsAndSums();
    void typingSearchesOnItsOwn();
    void opensWithTheFocusInTheSearchBox();
    void modelTreeNarrows();
    void stockPickerStagesEditsAndSaves();
    void stockPickerExitDropsStagedOnly();
    void stocktakeProposesStockAndTakesZero();
    void purchasePickerListsCatalogueAtOnce();
    void pricePicker();
};

// Whichever picker a document opens, what is typed at once goes into its search box.
void TestPickers::opensWithTheFocusInTheSearchBox()
{
    // Declared before the pickers so that it is destroyed after them: their database must still be
    // open while they go.
    testing::OpenSet set;
    fill(set.db());
    TF_SelectSPck outbound;
    TF_SelectSP1 stock;
    TF_SelectSP purchase;
    // The list's type is spelled out because the three addresses have different pointer types,
    // from which a braced list cannot deduce a common one.
    for (GoodsPicker* p : std::initializer_list<GoodsPicker*>{&outbound, &stock, &purchase}) {
        p->WareName = QStringLiteral("总库");
        p->SpeedButton6Click();
        p->show();
        // QApplication::focusWidget() is null until a window of the program is active, so the
        // focus can be checked only after this wait.
        QVERIFY(QTest::qWaitForWindowActive(p));
        QCOMPARE(QApplication::focusWidget(), p->AdvEdit1);
        // The keys go to whatever holds the focus, not to AdvEdit1 by name; otherwise the text
        // would arrive even with the focus elsewhere.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("P3"));
        QCOMPARE(p->AdvEdit1->text(), QStringLiteral("P3"));
        p->hide();
    }
}

// Walks the keyboard path of one sale line: search, Enter, price, Enter, rate, Enter, quantity,
// Enter, and back to the search box, then F5 to save. This picker keeps its chosen lines in
// memory, in ClientDataSet1, where they can still be read after it closes.
void TestPickers::outboundSearchEnterQuantityRate()
{
    testing::OpenSet set;
    fill(set.db());
    TF_SelectSPck p;
    p.WareName = QStringLiteral("总库");
    p.DiscountRate = dec("1");
    p.SpeedButton6Click();
    // P1 and P3 are in 总库; P2 is in 一号库 and is left out.
    QCOMPARE(p.DBGridEh1->rowCount(), 2);
    p.show();
    QVERIFY(QTest::qWaitForWindowActive(&p));
    p.AdvEdit1->setFocus();
    // The word is in the names of both P1 and P2, but the warehouse leaves P1 alone, and a single
    // hit is what makes Enter open the panel.
    typeInto(p.AdvEdit1, QStringLiteral("刹车"));
    QTest::keyClick(p.AdvEdit1, Qt::Key_Return);
    // One hit: the quantity panel opens on it, the retail price proposed.
    QVERIFY(p.Panel3->isVisible());
    QCOMPARE(p.DBGridEh1->rowCount(), 1);
    QCOMPARE(QApplication::focusWidget(), p.AdvEdit2);
    QCOMPARE(p.AdvEdit2->value(), dec("30"));
    QTest::keyClick(p.AdvEdit2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), p.AdvEdit5);
    replaceText(p.AdvEdit5, QStringLiteral("0.9"));
    QTest::keyClick(p.AdvEdit5, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), p.AdvEdit3);
    replaceText(p.AdvEdit3, QStringLiteral("2"));
    // The amount follows the typing, before Enter confirms it: 30 × 0.9 × 2 = 54.00.
    QCOMPARE(p.AdvEdit4->text(), QStringLiteral("54.00"));
    QTest::keyClick(p.AdvEdit3, Qt::Key_Return);
    QVERIFY(!p.Panel3->isVisible());
    QCOMPARE(QApplication::focusWidget(), p.AdvEdit1);
    QCOMPARE(p.AdvEdit1->text(), QStringLiteral("刹车"));
    QTest::keyClick(&p, Qt::Key_F5);
    QCOMPARE(p.result(), int(QDialog::Accepted));
    QCOMPARE(p.ClientDataSet1.size(), 1);
    // dj stays the price before the rate, 30; the rate is kept apart in dzl, and only zje has it
    // worked in.
    const PickedLine& l = p.ClientDataSet1.first();
    QCOMPARE(l.p_id, QStringLiteral("P1"));
    QCOMPARE(l.p_name, QStringLiteral("刹车片"));
    QCOMPARE(l.P_Unit, QStringLiteral("个"));
    QCOMPARE(l.dj, dec("30"));
    QCOMPARE(l.sl, dec("2"));
    QCOMPARE(l.dzl, dec("0.9"));
    QCOMPARE(l.zje, dec("54"));
}

// Covers the refusals: saving an empty selection, a quantity of 0 in the panel and a quantity of 0
// in the selection grid. A refusal leaves the picker open and the lines as they were. Leaving with
// lines chosen has to be confirmed.
void TestPickers::outboundRefusesZeroAndAsksOnExit()
{
    testing::OpenSet set;
    fill(set.db());
    TF_SelectSPck p;
    p.SpeedButton6Click(); // no warehouse: the whole catalogue
    QCOMPARE(p.DBGridEh1->rowCount(), 3);
    p.show();
    QVERIFY(QTest::qWaitForWindowActive(&p));
    // Saving nothing is refused.
    p.save();
    QCOMPARE(set.messages.last(), QStringLiteral("还没有选择配件，请先选择配件再保存！"));
    QVERIFY(p.isVisible());
    p.pick();
    replaceText(p.AdvEdit3, QStringLiteral("0"));
    QTest::keyClick(p.AdvEdit3, Qt::Key_Return);
    QCOMPARE(set.messages.last(), QStringLiteral("数量必须大于0！"));
    QVERIFY(p.ClientDataSet1.isEmpty());
    QVERIFY(p.Panel3->isVisible());
    replaceText(p.AdvEdit3, QStringLiteral("1"));
    p.confirmPanel();
    p.pick();
    p.confirmPanel(); // the same part twice gives two lines
    QCOMPARE(p.ClientDataSet1.size(), 2);
    QCOMPARE(p.DBGridEh3->rowCount(), 2);
    // A quantity of 0 typed into the selection is refused too.
    testing::typeCell(p.DBGridEh3, 0, QStringLiteral("数量"), QStringLiteral("0"));
    // The refused 0 does not stay in the line; it goes back to the 1 confirmed in the panel.
    QCOMPARE(p.ClientDataSet1.first().sl, dec("1"));
    testing::typeCell(p.DBGridEh3, 0, QStringLiteral("数量"), QStringLiteral("3"));
    QCOMPARE(p.ClientDataSet1.first().zje, dec("90"));
    // Esc asks; No keeps the picker, Yes drops the selection.
    set.messages.answerNext(QMessageBox::No);
    QTest::keyClick(&p, Qt::Key_Escape);
    QCOMPARE(set.messages.last(), QStringLiteral("已经选择了配件，是否要退出?"));
    QVERIFY(p.isVisible());
    // The answer is queued before the key press because the question is put and answered while
    // keyClick is still running.
    set.messages.answerNext(QMessageBox::Yes);
    QTest::keyClick(&p, Qt::Key_Escape);
    QVERIFY(!p.isVisible());
    QCOMPARE(p.result(), int(QDialog::Rejected));
    QVERIFY(p.ClientDataSet1.isEmpty());
}

// A price typed in the selection, then Tab: the cursor goes to the next cell (the rate), where
// the next figure is typed; then Down takes it to the next line. After Enter the price leads
// to the rate.
void TestPickers::selectionKeepsTheOperatorsPlace()
{
    testing::OpenSet set;
    fill(set.db());
    TF_SelectSPck p;
    p.SpeedButton6Click();
    p.show();
    QVERIFY(QTest::qWaitForWindowActive(&p));
    // Picking the same part twice gives two lines, so that Down has a second row to go to.
    for (int i = 0; i < 2; ++i) {
        p.pick();
        p.confirmPanel();
    }
    QCOMPARE(p.ClientDataSet1.size(), 2);
    grid::DataGrid* g = p.DBGridEh3;
    p.PageControl1->setCurrentWidget(g);
    // Looks up the focused widget again for each character, so the text lands in whichever cell
    // editor is open at that moment, without the test having to find it.
    const auto type = [](const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    // The place is the row and the column's title, whereas typeOverCell is given the field name;
    // 折扣率 is the title of the rate column.
    const auto place = [g] { return std::pair(g->currentRow(), testing::currentTitle(g)); };
    testing::typeOverCell(g, 0, QStringLiteral("dj"), QStringLiteral("25"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Lets events still queued by the key run before the value and the cursor's place are read.
    QCoreApplication::processEvents();
    QCOMPARE(p.ClientDataSet1.at(0).dj, dec("25"));
    QCOMPARE(place(), std::pair(0, QStringLiteral("折扣率")));
    type(QStringLiteral("0.8")); // over the rate the editor shows, selected
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCoreApplication::processEvents();
    // Down did two things: it stored the rate being edited and moved one row down in the same
    // column.
    QCOMPARE(p.ClientDataSet1.at(0).dzl, dec("0.8"));
    QCOMPARE(place(), std::pair(1, QStringLiteral("折扣率")));
    testing::typeOverCell(g, 1, QStringLiteral("dj"), QStringLiteral("26"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Polled instead of read at once, since storing the price and moving to the rate after Enter
    // may need further turns of the event loop.
    QTRY_COMPARE(p.ClientDataSet1.at(1).dj, dec("26"));
    QTRY_COMPARE(place(), std::pair(1, QStringLiteral("折扣率")));
    QCOMPARE(p.ClientDataSet1.at(0).dj, dec("25"));
    // Lines are still chosen here, and leaving with a selection asks a question, so a Yes stands
    // ready for it.
    set.messages.answerNext(QMessageBox::Yes);
}

// The chosen lines' footer: "记录数：" with their count, and the sums of quantity and amount,
// following every line chosen, given another price, typed over and removed.
void TestPickers::selectionFooterCountsAndSums()
{
    testing::OpenSet set;
    fill(set.db());
    TF_SelectSPck p;
    p.WareName = QStringLiteral("总库");
    p.SpeedButton6Click();
    p.show();
    QVERIFY(QTest::qWaitForWindowActive(&p));
    grid::DataGrid* g = p.DBGridEh3;
    // Joins the four footer cells into one string, so that a single comparison covers label,
    // count, quantity to three decimals and amount to two.
    const auto footer = [g] {
        QStringList out;
        for (const char* f : {"p_id", "p_name", "sl", "zje"})
            out << g->footerText(QString::fromLatin1(f));
        return out.join(u'|');
    };
    // With nothing chosen the footer shows zeros, not blanks.
    QCOMPARE(footer(), QStringLiteral("记录数：|0|0.000|0.00"));
    // Two parts at 30.00: 2 at 0.9 make 54.00, 1.5 at 1 make 45.00.
    const auto choose = [&p](int row, const char* qty, const char* rate) {
        p.DBGridEh1->setCurrentRow(row);
        p.pick();
        p.AdvEdit5->setValue(dec(rate));
        p.AdvEdit3->setValue(dec(qty));
        p.confirmPanel();
    };
    choose(0, "2", "0.9");
    QCOMPARE(footer(), QStringLiteral("记录数：|1|2.000|54.00"));
    choose(1, "1.5", "1");
    QCOMPARE(footer(), QStringLiteral("记录数：|2|3.500|99.00"));
    // The other prices, from the price cell's "..." (the menu offers them too): 批发价格1, 20.00,
    // for the second line makes it 30.00.
    QAction* otherPrice = g->popupMenu()->actions().value(g->popupMenu()->actions().size() - 2);
    // The action was taken by its place, second from the end of the menu; its text is checked so
    // that a reordered menu fails here and not further on.
    QCOMPARE(otherPrice->text(), QStringLiteral("选择其它价格"));
    // The menu is not opened in this test, so the signal that precedes its opening is sent by hand
    // before the action's state is read.
    emit g->popupMenu()->aboutToShow();
    QVERIFY(otherPrice->isEnabled());
    // Has to be set up before the click on "...": the price list is modal and holds that call
    // until something closes it. SpeedButton1 accepts the first row.
    testing::onNextModal([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click(); });
    testing::clickEllipsis(g, 1, QStringLiteral("单价"));
    QCOMPARE(p.ClientDataSet1.at(1).dj, dec("20"));
    QCOMPARE(footer(), QStringLiteral("记录数：|2|3.500|84.00"));
    // A quantity typed over: 3 at 20.00 make 60.00.
    testing::typeCell(g, 1, QStringLiteral("数量"), QStringLiteral("3"));
    QCOMPARE(footer(), QStringLiteral("记录数：|2|5.000|114.00"));
    // The first line removed (Delete, then Yes): the footer is the other line's.
    p.PageControl1->setCurrentWidget(g);
    p.activateWindow(); // back from the price list
    QVERIFY(QTest::qWaitForWindowActive(&p));
    // Delete must reach the grid's inner view, which holds the rows, hence the focus there and the
    // current row set before the key.
    g->view()->setFocus();
    g->setCurrentRow(0);
    set.messages.answerNext(QMessageBox::Yes);
    QTest::keyClick(g->view(), Qt::Key_Delete);
    QCOMPARE(set.messages.last(), QStringLiteral("是否要删除该配件信息?"));
    QCOMPARE(p.ClientDataSet1.size(), 1);
    QCOMPARE(footer(), QStringLiteral("记录数：|1|3.000|60.00"));
    set.messages.answerNext(QMessageBox::Yes);
}

// Covers the search box without the mouse: a search that starts by itself after typing, the arrows
// that steer the list from the box, and what Enter does with several hits and with none.
void TestPickers::typingSearchesOnItsOwn()
{
    testing::OpenSet set;
    fill(set.db());
    TF_SelectSPck p;
    p.SpeedButton6Click();
    p.show();
    QVERIFY(QTest::qWaitForWindowActive(&p));
    typeInto(p.AdvEdit1, QStringLiteral("刹"));
    typeInto(p.AdvEdit1, QStringLiteral("车盘"));
    // No Enter was pressed, so the search comes some time after the typing and the result is
    // waited for. 刹 alone would match P1 and P2; the whole 刹车盘 leaves P2.
    QTRY_COMPARE(p.DBGridEh1->rowCount(), 1);
    QCOMPARE(p.DBGridEh1->value(0, QStringLiteral("P_ID")).toString(), QStringLiteral("P2"));
    // Up and Down move the list while the focus stays in the box.
    p.AdvEdit1->clear();
    // Searches at once with the emptied box, so that the full list is back before the arrow key is
    // tried.
    p.SpeedButton6Click();
    p.AdvEdit1->setFocus();
    QTest::keyClick(p.AdvEdit1, Qt::Key_Down);
    QCOMPARE(p.DBGridEh1->currentRow(), 1);
    QCOMPARE(QApplication::focusWidget(), p.AdvEdit1);
    // Enter with several hits goes to the list; with none it keeps the box.
    QTest::keyClick(p.AdvEdit1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), p.DBGridEh1->view());
    p.AdvEdit1->setFocus();
    typeInto(p.AdvEdit1, QStringLiteral("无此件"));
    QTest::keyClick(p.AdvEdit1, Qt::Key_Return);
    QCOMPARE(p.DBGridEh1->rowCount(), 0);
    QVERIFY(!p.Panel3->isVisible());
    // The failed word stays selected, so the next typing replaces it.
    QCOMPARE(p.AdvEdit1->selectedText(), QStringLiteral("无此件"));
}

void TestPickers::modelTreeNarrows()
{
    testing::OpenSet set;
    fill(set.db());
    TF_SelectSPck p;
    p.SpeedButton6Click();
    QTreeWidgetItem* m2 = nullptr;
    for (QTreeWidgetItemIterator it(p.RzTreeView1); *it; ++it)
        if ((*it)->text(0) == QStringLiteral("桑塔纳"))
            m2 = *it;
    // m2 is still null if the tree lacks the model; stopping here keeps the null from being handed
    // to the tree.
    QVERIFY(m2);
    p.showTree();
    p.RzTreeView1->setCurrentItem(m2);
    // Takes the tree's current item as the filter: its model code goes into CategoryList, its name
    // into the box, and the list is searched again. M2 leaves P3 alone.
    p.takeModel();
    QCOMPARE(p.CategoryList, QStringList{"M2"});
    QCOMPARE(p.AdvEditBtn1->text(), QStringLiteral("桑塔纳"));
    QCOMPARE(p.DBGridEh1->rowCount(), 1);
    p.RzTreeView1->setCurrentItem(p.RzTreeView1->topLevelItem(0)); // 所有车型
    p.takeModel();
    // The tree's top item stands for no filter, an empty list of codes, and not for a list naming
    // each model.
    QVERIFY(p.CategoryList.isEmpty());
    QCOMPARE(p.DBGridEh1->rowCount(), 3);
}

// Unlike the outbound picker, this one writes each confirmed line to T_Table1 at once, under the
// document number and the operator. Edits in the grid update that staged row, and saving moves it
// to T_Table, leaving T_Table1 empty.
void TestPickers::stockPickerStagesEditsAndSaves()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    TF_SelectSP1 p;
    p.WareName = QStringLiteral("总库");
    p.DocNo = QStringLiteral("TH01");
    p.SpeedButton6Click();
    p.reloadSelection();
    p.show();
    QVERIFY(QTest::qWaitForWindowActive(&p));
    p.AdvEdit1->setFocus();
    typeInto(p.AdvEdit1, QStringLiteral("刹车"));
    QTest::keyClick(p.AdvEdit1, Qt::Key_Return);
    QVERIFY(p.Panel3->isVisible());
    QCOMPARE(p.AdvEdit2->value(), dec("10.5")); // the planned purchase price
    QTest::keyClick(p.AdvEdit2, Qt::Key_Return);
    // There is no stop at a rate here: Enter in the price goes straight to the quantity.
    QCOMPARE(QApplication::focusWidget(), p.AdvEdit3);
    replaceText(p.AdvEdit3, QStringLiteral("2"));
    QTest::keyClick(p.AdvEdit3, Qt::Key_Return);
    // Part_SL records the part's stock, 5, beside the quantity chosen, 2.
    QCOMPARE(count(db, "select count(*) from T_Table1 where id='TH01' and P_ID='P1' and sl=2 and Part_SL=5 and U_Name='admin'"), 1);
    QCOMPARE(p.DBGridEh3->rowCount(), 1);
    // Edits in the selection go to the staged row.
    testing::typeCell(p.DBGridEh3, 0, QStringLiteral("数量"), QStringLiteral("3"));
    testing::typeCell(p.DBGridEh3, 0, QStringLiteral("单价"), QStringLiteral("11.255"));
    testing::typeCell(p.DBGridEh3, 0, QStringLiteral("备注"), QStringLiteral("急"));
    QCOMPARE(count(db, "select count(*) from T_Table1 where sl=3 and dj=11.26 and bz='急'"), 1);
    // The price is rounded before it is multiplied: 11.255 becomes 11.26, and 3 × 11.26 = 33.78.
    // Multiplying first would give 33.765, shown as 33.77.
    QCOMPARE(p.DBGridEh3->displayText(0, p.DBGridEh3->columnIndex(QStringLiteral("zje"))), QStringLiteral("33.78"));
    QCOMPARE(p.DBGridEh3->footerText(QStringLiteral("p_name")), QStringLiteral("1"));
    QCOMPARE(p.DBGridEh3->footerText(QStringLiteral("sl")), QStringLiteral("3.000"));
    QCOMPARE(p.DBGridEh3->footerText(QStringLiteral("zje")), QStringLiteral("33.78"));
    QTest::keyClick(&p, Qt::Key_F5);
    QCOMPARE(p.result(), int(QDialog::Accepted));
    QCOMPARE(count(db, "select count(*) from T_Table1"), 0);
    QCOMPARE(count(db, "select count(*) from T_Table where id='TH01' and P_ID='P1' and SL=3 and DJ=11.26 and Part_SL=5 "
                       "and bz='急' and U_Name='admin'"), 1);
}

void TestPickers::stockPickerExitDropsStagedOnly()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    // A line the document already has, saved earlier. Leaving the picker must drop the staged line
    // and keep this one.
    db::exec(db, QStringLiteral("insert into T_Table(id,P_ID,SL,U_Name) values('TH01','P3',1,'admin')"));
    TF_SelectSP1 p;
    p.WareName = QStringLiteral("总库");
    p.DocNo = QStringLiteral("TH01");
    p.SpeedButton6Click();
    p.show();
    p.pick();
    p.confirmPanel();
    QCOMPARE(count(db, "select count(*) from T_Table1 where id='TH01'"), 1);
    set.messages.answerNext(QMessageBox::Yes);
    p.exitPicker();
    QCOMPARE(set.messages.last(), QStringLiteral("已经选择了配件，是否要退出?"));
    QCOMPARE(p.result(), int(QDialog::Rejected));
    QCOMPARE(count(db, "select count(*) from T_Table1"), 0);
    QCOMPARE(count(db, "select count(*) from T_Table where id='TH01'"), 1);
    // Leaving keeps the list's layout under the form's name.
    QVERIFY(!IniFile(apphome::gridIni()).readString(QStringLiteral("F_SelectSP1"), QStringLiteral("DBGridEh1.P_ID")).isEmpty());
}

// A stocktake enters what was counted, so the panel starts from the stock on the books, 0 is a
// valid count, and only a negative figure is refused. The price is the stock's cost and cannot be
// edited.
void TestPickers::stocktakeProposesStockAndTakesZero()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    // Sets figures that differ from the opening ones, 5 and 9.5, and a cost with three decimals,
    // so the test shows where the proposals come from and how the cost is rounded: 9.456 to 9.46,
    // both in the box and in the staged row.
    db::exec(db, QStringLiteral("update Stock set Part_SL=5.75,Part_CB=9.456 where P_ID='P1'"));
    TF_SelectSP1 p;
    p.setUp(QStringLiteral("总库"), QStringLiteral("PD01"), QStringLiteral("盘点数量："), TF_SelectSP1::Quantity::Counted);
    QCOMPARE(p.windowTitle(), QStringLiteral("选择配件 当前仓库(总库)"));
    QVERIFY(!p.AdvEdit2->isEnabled());
    p.show();
    p.AdvEdit1->setText(QStringLiteral("刹车"));
    p.SpeedButton6Click();
    p.pick();
    QCOMPARE(p.AdvEdit3->value(), dec("5.75"));
    QCOMPARE(p.AdvEdit2->text(), QStringLiteral("9.46"));
    replaceText(p.AdvEdit3, QStringLiteral("0"));
    p.confirmPanel();
    QCOMPARE(count(db, "select count(*) from T_Table1 where id='PD01' and sl=0 and dj=9.46"), 1);
    p.pick();
    replaceText(p.AdvEdit3, QStringLiteral("-1"));
    p.confirmPanel();
    QCOMPARE(set.messages.last(), QStringLiteral("数量不能小于0！"));
    // The refused -1 added no row; the one found is the count of 0 staged before.
    QCOMPARE(count(db, "select count(*) from T_Table1 where id='PD01'"), 1);
}

void TestPickers::purchasePickerListsCatalogueAtOnce()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    // Done before the picker is built, because its constructor already loads the list.
    db::exec(db, QStringLiteral("update PartBasic set Lately_PurchasePrice=8.8 where P_ID='P2'"));
    TF_SelectSP p;
    // No search was run: this picker has the whole catalogue as soon as it is constructed.
    QCOMPARE(p.DBGridEh1->rowCount(), 3);
    QVERIFY(p.PageControl2->isTabVisible(1));
    p.DocNo = QStringLiteral("RK01");
    p.DBGridEh1->setCurrentRow(1);
    QCOMPARE(p.DBGridEh1->currentValue(QStringLiteral("P_ID")).toString(), QStringLiteral("P2"));
    QCOMPARE(p.DBGridEh7->rowCount(), 1); // the part's stock per warehouse
    p.pick();
    // The last purchase price, 8.8, is proposed ahead of the planned 10.5 that the part also has.
    QCOMPARE(p.AdvEdit2->value(), dec("8.8")); // the last purchase price
    p.confirmPanel();
    p.save();
    // The quantity was not typed, so SL=1 is the panel's own proposal. No warehouse was named, and
    // the row records a stock of 0 although P2 has 3 in 一号库.
    QCOMPARE(count(db, "select count(*) from T_Table where id='RK01' and P_ID='P2' and DJ=8.8 and SL=1 and Part_SL=0"), 1);
    QCOMPARE(count(db, "select count(*) from T_Table1"), 0);
}

// Checks the price list by itself: what it shows, which row it starts on, and the three ways out
// of it, by the button, by a double click and by Esc.
void TestPickers::pricePicker()
{
    const QList<docservices::PriceOption> options{{QStringLiteral("批发价格1"), dec("20.125")},
                                                  {QStringLiteral("零售价格"), dec("0")}};
    {
        TF_SelectPrice d;
        d.setOptions(options);
        QCOMPARE(d.AdvStringGrid1->item(0, 1)->text(), QStringLiteral("20.13"));
        QCOMPARE(d.AdvStringGrid1->item(1, 1)->text(), QStringLiteral("0.00"));
        // selectedRow counts from 1, while the grid's own rows count from 0.
        QCOMPARE(d.selectedRow(), 1);
    }
    // OK without moving takes the first row, at its stored precision.
    testing::onNextModal([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click(); });
    // The cell shows 20.13, but the caller gets 20.125: rounding is for display and must not reach
    // the document.
    QCOMPARE(TF_SelectPrice::choose(nullptr, options), std::optional<money::Money>(dec("20.125")));
    testing::onNextModal([](QWidget* w) {
        auto* g = w->findChild<QTableWidget*>(QStringLiteral("AdvStringGrid1"));
        // The signal is emitted by hand and moves no cursor, so the row is made current first.
        g->setCurrentCell(1, 0);
        emit g->cellDoubleClicked(1, 0);
    });
    // A price of 0 is a real choice and comes back as a value; an empty optional means that the
    // list was left without choosing, as with Esc below.
    QCOMPARE(TF_SelectPrice::choose(nullptr, options), std::optional<money::Money>(dec("0")));
    testing::onNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(TF_SelectPrice::choose(nullptr, options), std::nullopt);
}

// Supplies main with the application object that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
