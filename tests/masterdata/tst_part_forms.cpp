// The parts catalogue windows on a real account set, offscreen: the part editor driven by the
// keyboard with its model tree and opening stock, refusals that keep the entry, the lookup
// lists kept in step with the editor, the catalogue's model tree, search, modify and delete, and
// the opening-stock entry.
#include "core/CategoryTree.h"
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "masterdata/MasterDataRegistration.h"
#include "masterdata/PartBeginForms.h"
#include "masterdata/PartForms.h"
#include "masterdata/PriceChangeForm.h"
#include "masterdata/UnitForm.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/grid/ColumnChooser.h"
#include "platform/grid/DataGrid.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QSpinBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using testing::asAdmin;
using testing::typeAndEnter;
using Tabs = testing::DockedForms;

namespace {

// QVariant::toInt turns a null or non-numeric result into 0, so a check for 0 would also pass on a
// query that returned no row. The statements given here use count(*), which yields exactly one
// row, so a 0 really means that nothing matched.
int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }

// Saves the editor's "go on adding" switch in the setup ini. With false, a successful save ends
// the editor with Accepted; with true, it stays open and clears itself for the next part. Tests
// that depend on the mode set it before they create the editor, so that the outcome does not hang
// on what an earlier test left in the ini.
void keepAdding(bool on) { IniFile(apphome::sysSetupIni()).writeBool(QStringLiteral("F_PartBasic"), QStringLiteral("CheckBox3"), on); }

// 所有车型 > 大众 > 捷达 > 捷达王, and 丰田 beside 大众.
void addModels(const QSqlDatabase& db)
{
    // Only the root 00000001 is kept. The rows below can then use fixed codes without meeting
    // models that the account set brought along.
    db::exec(db, QStringLiteral("delete from Part_Class where Child_Num<>'00000001'"));
    db::exec(db, QStringLiteral("delete from WareBasic"));
    // Father_Num points to the parent's Child_Num, so the chain is 00000001 > 00000002 > 00000003
    // > 00000004, with 00000005 directly under the root. The subtree of 大众 is therefore the codes
    // 2, 3 and 4, and that of 捷达 is 3 and 4; the filter tests count on these sets.
    db::exec(db, QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName) values"
                                "('00000001','00000002','大众'),('00000002','00000003','捷达'),"
                                "('00000003','00000004','捷达王'),('00000001','00000005','丰田')"));
    // 一号库 goes in first, so it is the first warehouse by rowid, which is the one the editor is
    // expected to preselect.
    db::exec(db, QStringLiteral("insert into WareBasic(W_Name,id) values('一号库','01'),('二号库','02')"));
}

// Finds a node by its exact text in depth-first order and gives the first match, or null when
// there is none. Names in the fixture are unique, so the first match is the right one. Several
// callers dereference the result or make it current unchecked, so a renamed node must be asked for
// by its new name.
QTreeWidgetItem* node(QTreeWidget* tree, const QString& text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

// Writes the row directly and so bypasses the editor's checks. The model goes into
// P_Specifications as a code, not a name, and P_NameShort is left empty, which lets a later test
// see the editor fill it. A nonzero stopped keeps the part out of the lists unless stopped parts
// are asked for.
void addPart(const QSqlDatabase& db, const QString& id, const QString& name, const QString& model, int stopped = 0)
{
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_NameShort,P_Specifications,P_StopUse) values(:v0,:v1,'',:v2,:v3)"),
             {id, name, model, stopped});
}

// Sorting makes the comparison independent of the grid's row order. Duplicates are not removed, so
// a part listed twice still fails the check.
QStringList listed(const grid::DataGrid* grid)
{
    QStringList ids = testing::gridColumn(grid, QStringLiteral("P_ID"));
    ids.sort();
    return ids;
}

} // namespace

// QtTest runs the private slots one after the other in the order of their declaration. Each one
// opens its own account set and logs in as admin before it builds a window, so no test needs the
// rows of another.
class TstPartForms : public QObject {
    Q_OBJECT
private slots:
    void partAddedWithTheKeyboard();
    void refusalsKeepTheEntry();
    void editorModelTreeAndTypedModel();
    void lookupListsFollowTheTables();
    void catalogueListsModelSubtrees();
    void catalogueModifiesAndDeletes();
    void emptyCatalogueShowsWhatWasSaved();
    void openingStockEntry();
    void batchPriceChangeWithTheKeyboard();
    void catalogueEditsTheModelTree();
    void catalogueShowsModelNamesAsTheyAre();
    void chosenColumnsAreKept();
    void openedFromTheRegistry();
};

// Goes through the editor as a user would, with Enter moving from field to field, and then
// compares the saved row column by column. The focus checks between the steps pin the tab order: a
// field added in the middle would send the typed texts into the wrong boxes.
void TstPartForms::partAddedWithTheKeyboard()
{
    testing::OpenSet s;
    asAdmin();
    keepAdding(false);
    const QSqlDatabase db = s.db();
    addModels(db);
    // SPid=1 makes the editor propose the next code. With 00012 as the stored code, the proposal
    // is 12 + 1 = 13, padded back to five digits: 00013.
    db::exec(db, QStringLiteral("update Sys_Setup set SPid=1"));
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Specifications) values('00012','旧件','00000002')"));
    const QString firstWarehouse = db::scalar(db, QStringLiteral("select W_Name from WareBasic order by rowid")).toString();
    QVERIFY(!firstWarehouse.isEmpty());

    TF_PartBasic editor;
    editor.show();
    // QApplication::focusWidget() gives null while no window of the application is active, so the
    // focus comparisons below mean something only after this wait.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QCOMPARE(editor.AdvEdit1->text(), QStringLiteral("00013"));
    // Shown here because a part is being added; the same box is hidden when an existing part is
    // modified.
    QVERIFY(editor.GroupBox1->isVisible());
    QCOMPARE(editor.AdvComboBox2->currentText(), firstWarehouse);
    editor.AdvEdit1->setFocus();
    // An empty text leaves just the Enter: the proposed code stays as it is and the focus moves on
    // to the name.
    typeAndEnter({});
    QCOMPARE(QApplication::focusWidget(), editor.AdvEdit2);
    typeAndEnter(QStringLiteral("机油滤芯"));
    typeAndEnter(QStringLiteral("套"));
    QCOMPARE(QApplication::focusWidget(), editor.AdvEditBtn1);

    // The model from the tree: the root is not a model; a node is taken with Enter.
    editor.AdvEditBtn1Button->trigger();
    QVERIFY(editor.Panel1->isVisible());
    QCOMPARE(QApplication::focusWidget(), editor.RzTreeView1);
    // With the root current, the panel's confirm button must neither close the panel nor set a
    // code. Otherwise a part could be filed under "all models" instead of a model.
    editor.RzTreeView1->setCurrentItem(editor.RzTreeView1->topLevelItem(0));
    editor.SpeedButton1->click();
    QVERIFY(editor.Panel1->isVisible());
    QVERIFY(editor.ModelCode.isEmpty());
    editor.RzTreeView1->setCurrentItem(node(editor.RzTreeView1, QStringLiteral("捷达")));
    QTest::keyClick(editor.RzTreeView1, Qt::Key_Return);
    QVERIFY(!editor.Panel1->isVisible());
    QCOMPARE(editor.AdvEditBtn1->text(), QStringLiteral("捷达"));
    // The field shows the name while ModelCode holds the code belonging to it. The two must agree,
    // because it is the code that goes into the part's row.
    QCOMPARE(editor.ModelCode, QStringLiteral("00000003"));
    // Reopened on the text in the field, that node is selected.
    editor.AdvEditBtn1Click();
    QCOMPARE(editor.RzTreeView1->currentItem()->text(0), QStringLiteral("捷达"));
    // Closes the panel without taking a node. The model chosen before must survive this, as the
    // 00000003 in the saved row shows further down.
    editor.SpeedButton2->click();
    QVERIFY(!editor.Panel1->isVisible());

    editor.AdvEditBtn1->setFocus();
    // As the text names a model, Enter moves on to the next field. With a text that names none,
    // the same key opens the tree instead.
    QTest::keyClick(editor.AdvEditBtn1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), editor.AdvComboBox4);
    // The four texts go in focus order into type, brand, shelf place and origin; the query after
    // saving finds them in P_Type, P_Brand, hjwz and P_Address.
    typeAndEnter(QStringLiteral("前轮"));
    typeAndEnter(QStringLiteral("博世"));
    typeAndEnter(QStringLiteral("A-3"));
    typeAndEnter(QStringLiteral("德国"));
    QCOMPARE(QApplication::focusWidget(), editor.AdvEdit4);
    // Number boxes are not empty at the start, so the old figure is selected first and the typed
    // one replaces it instead of being added to it.
    editor.AdvEdit4->selectAll();
    typeAndEnter(QStringLiteral("12.345x")); // the third decimal and the letter are dropped
    QCOMPARE(editor.AdvEdit4->text(), QStringLiteral("12.34"));
    // Set directly, and the focus is then put on the remark field, so the boxes lying between the
    // purchase price and the remark are not part of the Enter walk.
    editor.AdvEdit10->setText(QStringLiteral("20"));
    editor.AdvEdit21->setFocus();
    typeAndEnter(QStringLiteral("常用"));
    QCOMPARE(QApplication::focusWidget(), editor.AdvEdit19);
    editor.AdvEdit19->selectAll();
    typeAndEnter(QStringLiteral("3"));
    editor.AdvEdit20->selectAll();
    typeAndEnter(QStringLiteral("33.33"));
    QCOMPARE(QApplication::focusWidget(), editor.AdvComboBox2);
    QTest::keyClick(editor.AdvComboBox2, Qt::Key_Return); // saves
    // Accepted comes from keepAdding(false) above; in the other mode the editor would still be
    // open here.
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QVERIFY(s.messages.shown().isEmpty());

    QSqlQuery q = db::exec(db, QStringLiteral("select P_Name,P_NameShort,P_Unit,P_Type,P_Specifications,P_Brand,hjwz,P_Address,"
                                              "P_PurchasePrice1,P_RetailPrice,P_BZ from PartBasic where P_ID='00013'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("机油滤芯"));
    // Nobody typed this value: the editor derives it from the name as the pinyin initials, 机 J, 油
    // Y, 滤 L, 芯 X.
    QCOMPARE(q.value(1).toString(), QStringLiteral("JYLX"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("套"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("前轮"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("00000003"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("博世"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("A-3"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("德国"));
    QCOMPARE(q.value(8).toDouble(), 12.34);
    QCOMPARE(q.value(9).toDouble(), 20.0);
    QCOMPARE(q.value(10).toString(), QStringLiteral("常用"));
    // The opening quantity must arrive in two tables: as stock in the preselected warehouse, and
    // as one movement with Zt=1 under the logged-in user. Zt=1 marks opening stock, which other
    // tests here tell apart from real business by that number.
    QCOMPARE(count(db, QStringLiteral("select count(*) from Stock where P_ID='00013' and Part_SL=3 and W_Name='%1'").arg(firstWarehouse)), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange where P_ID='00013' and Zt=1 and U_Name='admin'")), 1);
    // The unit was typed, not picked, and saving the part added it to the unit list exactly once.
    QCOMPARE(count(db, QStringLiteral("select count(*) from P_Unit where P_Unit='套'")), 1);
}

// Sends faulty entries through the save key one at a time and checks four things together: the
// message, the field that gets the focus, the entry still standing, and the tables unchanged. One
// editor serves all rounds, so a refusal that cleared or closed it would show at once.
void TstPartForms::refusalsKeepTheEntry()
{
    testing::OpenSet s;
    asAdmin();
    keepAdding(true);
    const QSqlDatabase db = s.db();
    addModels(db);
    addPart(db, QStringLiteral("AB1"), QStringLiteral("甲"), QStringLiteral("00000002"));

    TF_PartBasic editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QVERIFY(editor.AdvEdit1->text().isEmpty()); // SPid off: no proposal
    // Each row has a single fault, so the message cannot come from another check. A lone blank
    // counts as empty for code and name. A quantity of 2 without a warehouse is refused, and "ab1"
    // clashes with the stored "AB1" because codes are compared without regard to letter case.
    const struct {
        const char* code;
        const char* name;
        const char* model;
        const char* qty;
        bool warehouse;
        const char* message;
        QWidget* focus;
    } cases[] = {
        {" ", "乙", "00000002", "0", true, "配件编码不能为空，请重新输入！", editor.AdvEdit1},
        {"AB2", " ", "00000002", "0", true, "配件名称不能为空，请重新输入！", editor.AdvEdit2},
        {"AB2", "乙", "", "0", true, "适用车型不能为空，请重新输入！", editor.AdvEditBtn1},
        {"AB2", "乙", "00000002", "2", false, "请选择期初建账的商品存放的仓库！", editor.AdvComboBox2},
        {"ab1", "乙", "00000002", "0", true, "该配件编码已经存在，请重新输入！", editor.AdvEdit1},
    };
    // All the fields concerned are set again in each round, so nothing left over from the previous
    // fault can cause or hide a refusal.
    for (const auto& c : cases) {
        editor.AdvEdit1->setText(QString::fromUtf8(c.code));
        editor.AdvEdit2->setText(QString::fromUtf8(c.name));
        editor.ModelCode = QString::fromUtf8(c.model);
        // Text and code are kept in step, since the editor checks the text against the code: 大众 is
        // the name of 00000002, and an empty code goes with an empty field.
        editor.AdvEditBtn1->setText(editor.ModelCode.isEmpty() ? QString() : QStringLiteral("大众"));
        editor.AdvEdit19->setText(QString::fromUtf8(c.qty));
        // Index -1 means that no warehouse is chosen, which matters only in the row with a
        // quantity above zero.
        editor.AdvComboBox2->setCurrentIndex(c.warehouse ? 0 : -1);
        editor.AdvComboBox3->setCurrentText(QStringLiteral("新品牌"));
        s.messages.clear();
        QTest::keyClick(&editor, Qt::Key_F5);
        QCOMPARE(s.messages.texts(), QStringList{QString::fromUtf8(c.message)});
        QCOMPARE(s.messages.shown().last().caption, QStringLiteral("系统信息"));
        QVERIFY(editor.isVisible());
        QCOMPARE(QApplication::focusWidget(), c.focus);
        QCOMPARE(editor.AdvEdit2->text(), QString::fromUtf8(c.name));
        // The one part is AB1 from the setup, so 1 here means that the refused entry added
        // nothing.
        QCOMPARE(count(db, QStringLiteral("select count(*) from PartBasic")), 1);
        QCOMPARE(count(db, QStringLiteral("select count(*) from Stock")), 0);
    }
    // The duplicate's brand was offered to its list before the refusal, and stays.
    QCOMPARE(count(db, QStringLiteral("select count(*) from P_Brand where P_Brand='新品牌'")), 1);

    // Figures of ten whole digits or more are refused by name, not read as 0; so is an opening
    // stock whose value the books cannot hold.
    const struct {
        QLineEdit* box;
        const char* text;
        const char* message;
        QWidget* focus;
    } numbers[] = {
        {editor.AdvEdit10, "12345678901.5", "零售价格超出范围：12345678901.5", editor.AdvEdit10},
        {editor.AdvEdit20, "10000000000", "成本单价超出范围：10000000000", editor.AdvEdit20},
        {editor.AdvEdit20, "9999999999.99", "期初库存金额超出范围，请调整后再保存！", editor.AdvEdit19},
    };
    editor.AdvEdit1->setText(QStringLiteral("AB2"));
    editor.AdvEdit2->setText(QStringLiteral("乙"));
    editor.AdvComboBox2->setCurrentIndex(0);
    // Puts all three boxes back to harmless figures before one of them gets the bad text, so the
    // message must name that box.
    for (const auto& n : numbers) {
        editor.AdvEdit10->setText(QStringLiteral("1.00"));
        editor.AdvEdit19->setText(QStringLiteral("999999999"));
        editor.AdvEdit20->setText(QStringLiteral("1.00"));
        n.box->setText(QString::fromLatin1(n.text));
        QCOMPARE(n.box->text(), QString::fromLatin1(n.text)); // the box lets it through
        s.messages.clear();
        QTest::keyClick(&editor, Qt::Key_F5);
        QCOMPARE(s.messages.texts(), QStringList{QString::fromUtf8(n.message)});
        QCOMPARE(QApplication::focusWidget(), n.focus);
        QCOMPARE(count(db, QStringLiteral("select count(*) from PartBasic")), 1);
    }
    // Zeroes the figures again; otherwise the range check would stop the next save before it
    // reached the database.
    editor.AdvEdit10->setText(QStringLiteral("0.00"));
    editor.AdvEdit19->setText(QStringLiteral("0"));
    editor.AdvEdit20->setText(QStringLiteral("0.00"));

    // A failing save shows "保存失败" and keeps the entry; nothing half-written.
    db::exec(db, QStringLiteral("create temp trigger fail before insert on main.StockChange begin select raise(abort,'disk full'); end"));
    editor.AdvEdit1->setText(QStringLiteral("AB2"));
    // The quantity must not be 0: the trigger sits on StockChange, and it is the opening stock
    // that makes the save write there.
    editor.AdvEdit19->setText(QStringLiteral("2"));
    editor.AdvComboBox2->setCurrentIndex(0);
    s.messages.clear();
    editor.Button1->click();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("保存失败"));
    QVERIFY(s.messages.last().contains(QStringLiteral("disk full")));
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.AdvEdit2->text(), QStringLiteral("乙"));
    // The trigger aborts the insert into StockChange. That neither a new part nor a stock row is
    // left shows that the three writes stand or fall together.
    QCOMPARE(count(db, QStringLiteral("select count(*) from PartBasic")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Stock")), 0);
    // A wait cursor set for the save must also be taken back on the failing path, or the whole
    // application would keep it.
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // Going on adding: the entry is cleared for the next part, unit and model kept.
    db::exec(db, QStringLiteral("drop trigger fail"));
    editor.AdvComboBox1->setCurrentText(QStringLiteral("个"));
    editor.AdvEdit10->setText(QStringLiteral("9.50"));
    // Saves the very entry that failed before, with only unit and price touched in between. That
    // it now goes through with quantity 2 shows that the failure left the entry usable.
    editor.Button1->click();
    QVERIFY(editor.isVisible());
    QCOMPARE(count(db, QStringLiteral("select count(*) from Stock where P_ID='AB2' and Part_SL=2")), 1);
    QVERIFY(editor.AdvEdit2->text().isEmpty());
    QCOMPARE(editor.AdvEdit10->text(), QStringLiteral("0.00"));
    QCOMPARE(editor.AdvEdit19->text(), QStringLiteral("0"));
    QCOMPARE(editor.AdvComboBox1->currentText(), QStringLiteral("个"));
    // The code still comes from the last row of the first table of cases. It is kept on purpose,
    // so that a run of parts for one model can be entered without choosing the model again.
    QCOMPARE(editor.ModelCode, QStringLiteral("00000002"));
    QCOMPARE(QApplication::focusWidget(), editor.AdvEdit1);
}

// Covers the model field in three parts: how a typed text is turned into a code on saving, how the
// panel takes and returns the focus, and how the tree is edited by keys. It ends with the signal
// that tells other windows to reload.
void TstPartForms::editorModelTreeAndTypedModel()
{
    testing::OpenSet s;
    asAdmin();
    keepAdding(true);
    const QSqlDatabase db = s.db();
    addModels(db);
    addPart(db, QStringLiteral("AB1"), QStringLiteral("甲"), QStringLiteral("00000004"));
    // Gives an empty string when no part has that code. This is why an empty "saved" in the table
    // below can stand for a refusal: the part must not exist at all.
    const auto savedModel = [&](const char* code) {
        return db::scalar(db, QStringLiteral("select P_Specifications from PartBasic where P_ID=:v0"), {QString::fromLatin1(code)})
            .toString();
    };

    TF_PartBasic editor;
    editor.show();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    // The whole editor, buttons included, fits a 1366x768 screen.
    QVERIFY2(editor.frameGeometry().height() <= 740, qPrintable(QString::number(editor.frameGeometry().height())));
    QVERIFY(editor.width() <= 1366);
    QVERIFY(editor.rect().contains(editor.Button1->geometry()));

    // What the model field shows is what is saved: a typed name of a model is that model (the
    // one chosen before while its name still stands); a text naming none is refused.
    const struct {
        const char* code;
        const char* chosen;
        const char* typed;
        const char* saved; // empty: refused
    } cases[] = {
        {"T1", "", "丰田", "00000005"},
        {"T2", "00000003", "捷达", "00000003"},
        {"T3", "00000003", "捷达王", "00000004"},
        {"T4", "00000003", "不存在的车型", ""},
        {"T5", "", "所有车型", ""},
        {"T6", "00000003", "", ""},
    };
    // The editor can serve all six cases only because it stays open after the three successful
    // saves.
    for (const auto& c : cases) {
        editor.AdvEdit1->setText(QString::fromLatin1(c.code));
        editor.AdvEdit2->setText(QStringLiteral("乙"));
        editor.ModelCode = QString::fromLatin1(c.chosen);
        editor.AdvEditBtn1->setText(QString::fromUtf8(c.typed));
        s.messages.clear();
        QTest::keyClick(&editor, Qt::Key_F5);
        QCOMPARE(savedModel(c.code), QString::fromLatin1(c.saved));
        QCOMPARE(s.messages.texts(), *c.saved ? QStringList() : QStringList{QStringLiteral("适用车型不能为空，请重新输入！")});
    }
    // Enter on a text that names no model opens the tree; Esc there closes only the panel.
    editor.AdvEditBtn1->setText(QStringLiteral("不存在的车型"));
    editor.AdvEditBtn1->setFocus();
    QTest::keyClick(editor.AdvEditBtn1, Qt::Key_Return);
    QVERIFY(editor.Panel1->isVisible());
    QCOMPARE(QApplication::focusWidget(), editor.RzTreeView1);
    // The panel is placed within the editor; a part reaching beyond its edge would be cut off and
    // could not be used.
    QVERIFY(editor.rect().contains(editor.Panel1->geometry()));
    QTest::keyClick(editor.RzTreeView1, Qt::Key_Escape);
    QVERIFY(!editor.Panel1->isVisible());
    QVERIFY(editor.isVisible());
    QCOMPARE(QApplication::focusWidget(), editor.AdvEditBtn1);

    // The tree's editing from the keyboard: Insert adds a named child, F2 renames (never the
    // root), Delete deletes after the question, refused while parts use the node.
    const auto rows = [&](const QString& where) { return count(db, QStringLiteral("select count(*) from Part_Class where ") + where); };
    editor.AdvEditBtn1Click();
    QTreeWidget* tree = editor.RzTreeView1;
    // 丰田 has no children at this point, so the nodes added and removed below are the only ones
    // under it.
    tree->setCurrentItem(node(tree, QStringLiteral("丰田")));
    QTest::keyClick(tree, Qt::Key_Insert);
    QVERIFY(editor.Panel1->isVisible());
    // The node already stands under its default name, and its in-place editor has the focus, which
    // is why the next text can be typed without another key.
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("新类型"));
    typeAndEnter(QStringLiteral("卡罗拉"));
    // Polled rather than compared at once: the in-place editor commits its text only when the
    // event loop runs. The focus must then be back on the tree, or the F2 below would not reach
    // it.
    QTRY_COMPARE(rows(QStringLiteral("Father_Num='00000005' and NoteName='卡罗拉'")), 1);
    QTRY_COMPARE(QApplication::focusWidget(), tree);
    QTest::keyClick(tree, Qt::Key_F2);
    typeAndEnter(QStringLiteral("卡罗拉双擎"));
    QTRY_COMPARE(rows(QStringLiteral("Father_Num='00000005' and NoteName='卡罗拉双擎'")), 1);
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClick(tree, Qt::Key_F2);
    // An in-place editor would have taken the focus, so the tree still having it shows that F2
    // opened none on the root.
    QCOMPARE(QApplication::focusWidget(), tree);
    QCOMPARE(editor.PopupMenu2->actions().size(), 3);
    QCOMPARE(editor.PopupMenu2->actions().at(0)->text(), QStringLiteral("增加子类型"));

    s.messages.clear();
    tree->setCurrentItem(node(tree, QStringLiteral("捷达王")));
    // The answer is queued before the key is pressed, because the question is asked and answered
    // within the keyClick call. The refusal comes after the Yes: 捷达王 carries AB1 and the part T3
    // saved above.
    s.messages.answerNext(QMessageBox::Yes);
    QTest::keyClick(tree, Qt::Key_Delete);
    QCOMPARE(s.messages.texts(), QStringList({QStringLiteral("是否要删除该类型?"), QStringLiteral("该类型下有商品，不能删除！")}));
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("系统信息"));
    tree->setCurrentItem(node(tree, QStringLiteral("卡罗拉双擎")));
    s.messages.answerNext(QMessageBox::Yes);
    QTest::keyClick(tree, Qt::Key_Delete);
    // This node has neither parts nor children, so the same key and answer now remove it from both
    // the table and the tree.
    QCOMPARE(rows(QStringLiteral("NoteName='卡罗拉双擎'")), 0);
    QVERIFY(!node(tree, QStringLiteral("卡罗拉双擎")));

    // A failed add is reported; the tree stays as it was.
    db::exec(db, QStringLiteral("create temp trigger no_add before insert on main.Part_Class begin select raise(abort,'坏'); end"));
    tree->setCurrentItem(node(tree, QStringLiteral("丰田")));
    QTest::keyClick(tree, Qt::Key_Insert);
    QCOMPARE(s.messages.last(), QStringLiteral("添加类型失败!"));
    // The only child was deleted above, so 0 means that no node without a row in the table was
    // left behind by the failed insert.
    QCOMPARE(node(tree, QStringLiteral("丰田"))->childCount(), 0);

    // Closing tells the windows holding the master tree to read it again.
    QSignalSpy reloaded(s.dm(), &TDM::categoriesChanged);
    // The editor remembers that its tree was changed and reports this once on closing, even when
    // it is left by reject: the tree edits are already in the table and do not depend on saving a
    // part.
    QVERIFY(editor.treeEdited());
    editor.reject();
    QCOMPARE(reloaded.count(), 1);
}

// Opens the lookup window from the editor and changes the brand list there while the editor stays
// underneath. After each step both the table's grid and the editor's combo box are checked, since
// the box must follow without being reopened.
void TstPartForms::lookupListsFollowTheTables()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addModels(db);
    db::exec(db, QStringLiteral("insert into P_Brand(P_Brand) values('博世')"));
    addPart(db, QStringLiteral("P1"), QStringLiteral("甲"), QStringLiteral("00000002"));
    // The part carries the brand as plain text. This lets the rename below show that the list
    // changes while the part keeps the old name.
    db::exec(db, QStringLiteral("update PartBasic set P_Brand='博世'"));
    TF_PartBasic editor;
    QCOMPARE(editor.AdvComboBox3->count(), 1);

    // Stays false if a check inside the handler fails, because a failing QVERIFY or QCOMPARE there
    // returns only from the lambda and not from the test. The test looks at it once the window has
    // closed.
    bool ran = false;
    // The handler must be set before the click at the end of the test, which does not return until
    // the modal window is closed.
    testing::onNextModal([&](QWidget* dlg) {
        // Closes the window on every way out of the lambda, including the early return of a failed
        // check. Without it the modal loop would go on and the test would hang.
        const auto closer = qScopeGuard([dlg] { if (dlg->isVisible()) static_cast<QDialog*>(dlg)->reject(); });
        auto* lists = qobject_cast<TF_Unit*>(dlg);
        QVERIFY(lists);
        // Page 2 holds the brands, so the editor's button opens the window on the list it belongs
        // to and not on the first page.
        QCOMPARE(lists->PageControl1->currentIndex(), 2);
        grid::DataGrid* brands = lists->DBGridEh[2];
        QCOMPARE(brands->rowCount(), 1);

        // Empty text is refused; a new brand goes to the table and to the editor's list.
        lists->BitBtn1Click();
        QCOMPARE(lists->Label1->text(), QStringLiteral("品牌信息："));
        QTest::keyClick(lists->AdvEdit1, Qt::Key_Return);
        QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("请输入要保存的内容！")});
        QVERIFY(lists->Panel1->isVisible());
        // The blanks around the name are kept: the editor's box shows them, and the later search
        // for this brand spells them the same way.
        testing::typeInto(lists->AdvEdit1, QStringLiteral(" 马牌 "));
        QTest::keyClick(lists->AdvEdit1, Qt::Key_Return);
        QVERIFY(!lists->Panel1->isVisible());
        QCOMPARE(brands->rowCount(), 2);
        QCOMPARE(brands->currentRow(), 1);
        QCOMPARE(editor.AdvComboBox3->count(), 2);
        QCOMPARE(editor.AdvComboBox3->currentText(), QStringLiteral(" 马牌 "));

        // A brand already listed is refused by the table: the editor's list stays as it was.
        lists->BitBtn1Click();
        lists->AdvEdit1->setText(QStringLiteral("博世"));
        lists->SpeedButton1Click();
        QCOMPARE(brands->rowCount(), 2);
        QCOMPARE(editor.AdvComboBox3->count(), 2);

        // Renaming changes the list, not the parts; renaming onto a listed brand changes nothing.
        brands->setCurrentRow(0);
        lists->BitBtn2Click();
        QCOMPARE(lists->AdvEdit1->text(), QStringLiteral("博世"));
        lists->AdvEdit1->setText(QStringLiteral("博世汽配"));
        lists->SpeedButton1Click();
        // findText gives -1 when no entry matches: the old name must be gone from the box, not
        // merely joined by the new one.
        QCOMPARE(editor.AdvComboBox3->findText(QStringLiteral("博世")), -1);
        QVERIFY(editor.AdvComboBox3->findText(QStringLiteral("博世汽配")) >= 0);
        QCOMPARE(db::scalar(db, QStringLiteral("select P_Brand from PartBasic")).toString(), QStringLiteral("博世"));
        // The order of the two brands after a reload is not assumed. The last row is taken,
        // whichever it is, and renamed to the other one, so the new name is sure to clash.
        brands->setCurrentRow(brands->rowCount() - 1);
        const QString last = brands->currentValue(QStringLiteral("P_Brand")).toString();
        lists->BitBtn2Click();
        lists->AdvEdit1->setText(last == QStringLiteral("博世汽配") ? QStringLiteral(" 马牌 ") : QStringLiteral("博世汽配"));
        lists->SpeedButton1Click();
        QCOMPARE(editor.AdvComboBox3->count(), 2);
        QVERIFY(editor.AdvComboBox3->findText(last) >= 0);

        // Deleting both, after the question: an empty page, where "修改" does nothing.
        for (int i = 0; i < 2; ++i) {
            // One answer is used up by one question, so it is queued again for the second
            // deletion.
            s.messages.answerNext(QMessageBox::Yes);
            lists->BitBtn3Click();
        }
        QCOMPARE(brands->rowCount(), 0);
        QCOMPARE(editor.AdvComboBox3->count(), 0);
        QCOMPARE(s.messages.texts().last(), QStringLiteral("是否要删除该品牌信息?"));
        // With no current row there is nothing to edit, so the input panel must stay closed
        // instead of opening on an empty brand.
        lists->BitBtn2Click();
        QVERIFY(!lists->Panel1->isVisible());
        ran = true;
    });
    editor.SpeedButton3->click();
    QVERIFY(ran);
}

// Checks which parts the list shows for a tree node, with and without stopped parts, and then for
// a search text. The six parts are spread so that each expected set differs from what a filter on
// the node's own code alone would give.
void TstPartForms::catalogueListsModelSubtrees()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addModels(db);
    addPart(db, QStringLiteral("P1"), QStringLiteral("大众件"), QStringLiteral("00000002"));
    addPart(db, QStringLiteral("P2"), QStringLiteral("捷达件"), QStringLiteral("00000003"));
    addPart(db, QStringLiteral("P3"), QStringLiteral("捷达王件"), QStringLiteral("00000004"));
    addPart(db, QStringLiteral("P4"), QStringLiteral("丰田件"), QStringLiteral("00000005"));
    addPart(db, QStringLiteral("P5"), QStringLiteral("停用件"), QStringLiteral("00000004"), 1);
    addPart(db, QStringLiteral("P6"), QStringLiteral("100%件"), QStringLiteral("00000005"));

    TF_Part w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // At first the whole range is listed except P5, which is stopped.
    QCOMPARE(listed(w.DBGridEh1), (QStringList{"P1", "P2", "P3", "P4", "P6"}));
    // The footer under the name is a count of the rows shown, 5 here, not a text.
    QCOMPARE(w.DBGridEh1->footerText(QStringLiteral("P_Name")), QStringLiteral("5"));
    QVERIFY(w.RzTreeView1->topLevelItem(0)->isExpanded());

    w.RzTreeView1->setCurrentItem(node(w.RzTreeView1, QStringLiteral("捷达")));
    // 捷达 is 00000003 and its child 捷达王 is 00000004, so P2 and P3 appear. P5 also belongs to
    // 00000004 but is held back as stopped.
    QCOMPARE(listed(w.DBGridEh1), (QStringList{"P2", "P3"}));
    w.RzTreeView1->setCurrentItem(node(w.RzTreeView1, QStringLiteral("大众")));
    QCOMPARE(listed(w.DBGridEh1), (QStringList{"P1", "P2", "P3"}));
    QCOMPARE(w.DBGridEh1->currentValue(QStringLiteral("cx")).toString().isEmpty(), false);
    // Adds the stopped parts to the others rather than showing them alone: P3 stays in the list
    // and P5 joins it.
    w.CheckBox1->setChecked(true);
    w.RzTreeView1->setCurrentItem(node(w.RzTreeView1, QStringLiteral("捷达王")));
    QCOMPARE(listed(w.DBGridEh1), (QStringList{"P3", "P5"}));
    w.CheckBox1->setChecked(false);
    w.RzTreeView1->setCurrentItem(w.RzTreeView1->topLevelItem(0));
    QCOMPARE(listed(w.DBGridEh1), (QStringList{"P1", "P2", "P3", "P4", "P6"}));

    // "查询" searches over every model again; % is taken as typed.
    w.RzTreeView1->setCurrentItem(node(w.RzTreeView1, QStringLiteral("丰田")));
    // 丰田 is selected but has no part with this text, so finding P2 and P3 shows that the search
    // does not stay within the node.
    w.AdvEdit1->setText(QStringLiteral("捷达"));
    w.BitBtn1->click();
    QCOMPARE(listed(w.DBGridEh1), (QStringList{"P2", "P3"}));
    w.AdvEdit1->setFocus();
    // Only the name 100%件 contains these two characters side by side.
    w.AdvEdit1->setText(QStringLiteral("0%"));
    QTest::keyClick(w.AdvEdit1, Qt::Key_Return);
    QCOMPARE(listed(w.DBGridEh1), (QStringList{"P6"}));

    // Hiding the tree; the stock of the current part on demand.
    w.SpeedButton4->click();
    // isHidden is used because it reports the panel's own state, whatever the state of the window
    // around it.
    QVERIFY(w.Panel2->isHidden());
    QCOMPARE(w.SpeedButton4->text(), QStringLiteral("显示车型"));
    w.SpeedButton4->click();
    QVERIFY(!w.Panel2->isHidden());
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('一号库','P6',4,2.5)"));
    // P6 is the only part left by the search and so the current one. The amount is worked out from
    // the row inserted above: 4 × 2.5 = 10.
    w.N18->trigger();
    QVERIFY(w.N18->isChecked());
    QCOMPARE(w.DBGridEh2->rowCount(), 1);
    QCOMPARE(w.DBGridEh2->value(0, QStringLiteral("Part_ZJE")).toDouble(), 10.0);
}

// Modifies a part through the editor, then tries both outcomes of deleting, and last the refusal
// for a user without the right to add.
void TstPartForms::catalogueModifiesAndDeletes()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addModels(db);
    addPart(db, QStringLiteral("P1"), QStringLiteral("机油"), QStringLiteral("00000003"));
    addPart(db, QStringLiteral("P2"), QStringLiteral("滤芯"), QStringLiteral("00000003"));
    // This difference decides the deletions below: P1 has only an opening entry, Zt=1, while P2
    // has a movement with Zt=2, which counts as business.
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,P_ID,sl) values('Q1',1,'P1',2),('RK1',2,'P2',1)"));
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL) values('一号库','P1',2)"));

    TF_Part w;
    // The list is already filled although the window was not shown: it is loaded on construction.
    QCOMPARE(w.DBGridEh1->rowCount(), 2);
    w.DBGridEh1->setCurrentRow(w.rowOf(QStringLiteral("P1")));
    testing::onNextModal([&](QWidget* dlg) {
        const auto closer = qScopeGuard([dlg] { if (dlg->isVisible()) static_cast<QDialog*>(dlg)->reject(); });
        auto* editor = qobject_cast<TF_PartBasic*>(dlg);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("修改配件信息"));
        // The code identifies the part in the stock and movement tables, so it is locked when
        // modifying. The opening stock and the "go on adding" box make sense only for a new part
        // and are hidden.
        QVERIFY(!editor->AdvEdit1->isEnabled());
        QVERIFY(!editor->GroupBox1->isVisible());
        QVERIFY(!editor->CheckBox3->isVisible());
        QCOMPARE(editor->AdvEditBtn1->text(), QStringLiteral("捷达"));
        editor->AdvEdit2->setText(QStringLiteral("空滤"));
        QVERIFY(QTest::qWaitForWindowActive(editor)); // keys reach only the active window
        QTest::keyClick(editor, Qt::Key_F5);
    });
    w.SpeedButton7->click();
    // The short name was empty before and is derived again from the changed name: 空 K, 滤 L.
    QCOMPARE(db::scalar(db, QStringLiteral("select P_NameShort from PartBasic where P_ID='P1'")).toString(), QStringLiteral("KL"));
    // The list was reloaded after saving and still stands on the modified part.
    QCOMPARE(w.DBGridEh1->currentValue(QStringLiteral("P_Name")).toString(), QStringLiteral("空滤"));

    // A part with business is refused; one with opening stock only goes with its rows.
    w.DBGridEh1->setCurrentRow(w.rowOf(QStringLiteral("P2")));
    w.SpeedButton8->click();
    // The refusal is the only message: business is checked before the question, so no answer needs
    // to be queued.
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("该配件已经发生过业务，不能删除！")});
    QCOMPARE(w.DBGridEh1->rowCount(), 2);
    w.DBGridEh1->setCurrentRow(w.rowOf(QStringLiteral("P1")));
    s.messages.clear();
    s.messages.answerNext(QMessageBox::Yes);
    w.SpeedButton8->click();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("是否要删除该配件信息?")});
    QCOMPARE(listed(w.DBGridEh1), QStringList{"P2"});
    // The opening movement and the stock row must go with the part, or they would be left pointing
    // to a code that no longer exists.
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange where P_ID='P1'")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Stock where P_ID='P1'")), 0);

    // Without the right to add, the refusal dialog and nothing else.
    loginState().UserRights[rights::U_Setup - 1][1] = u'0';
    bool refused = false;
    // Whatever dialog appears instead of the editor counts as the refusal. It is rejected here so
    // that the click can return.
    testing::onNextModal([&](QWidget* dlg) {
        refused = qobject_cast<TF_PartBasic*>(dlg) == nullptr;
        static_cast<QDialog*>(dlg)->reject();
    });
    w.SpeedButton5->click();
    QVERIFY(refused);
}

// With "保存后继续添加" the editor stays open and ends with Esc: the catalogue, empty at first,
// shows each part as it is saved, and stands on the last one afterwards.
void TstPartForms::emptyCatalogueShowsWhatWasSaved()
{
    testing::OpenSet s;
    asAdmin();
    // The mode in which one editor saves several parts before it closes; without it the loop below
    // would lose its editor after N1.
    keepAdding(true);
    addModels(s.db());
    TF_Part w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.DBGridEh1->rowCount(), 0);
    QStringList countsAfterEachSave;
    testing::onNextModal([&](QWidget* dlg) {
        const auto closer = qScopeGuard([dlg] { if (dlg->isVisible()) static_cast<QDialog*>(dlg)->reject(); });
        auto* editor = qobject_cast<TF_PartBasic*>(dlg);
        QVERIFY(editor);
        QTRY_COMPARE(QApplication::activeWindow(), editor); // F5 reaches only the active window
        for (const char* code : {"N1", "N2", "N3"}) {
            editor->AdvEdit1->setText(QString::fromLatin1(code));
            editor->AdvEdit2->setText(QStringLiteral("刹车片"));
            editor->ModelCode = QStringLiteral("00000002");
            editor->AdvEditBtn1->setText(QStringLiteral("大众"));
            QTest::keyClick(editor, Qt::Key_F5);
            // Read while the editor is still open, so the catalogue must reload at each save. A
            // reload only after closing would give 0, 0, 0 here.
            countsAfterEachSave << QString::number(w.DBGridEh1->rowCount());
        }
        // Escape ends a QDialog as rejected, so the catalogue must find the last saved part
        // without relying on an accepted result.
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    w.SpeedButton5->click();
    QCOMPARE(countsAfterEachSave, (QStringList{"1", "2", "3"}));
    QCOMPARE(w.DBGridEh1->rowCount(), 3);
    QCOMPARE(w.DBGridEh1->currentValue(QStringLiteral("P_ID")).toString(), QStringLiteral("N3"));
    QCOMPARE(w.DBGridEh1->footerText(QStringLiteral("P_Name")), QStringLiteral("3"));
}

// Enters opening stock from the list, first with figures the books can hold, then with figures
// they cannot, and finally after other business has happened. The warehouse chosen above the list
// belongs to the key throughout: the same part can be closed in one and open in another.
void TstPartForms::openingStockEntry()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addModels(db);
    // Set before the window is built, since the warehouse box is filled from the user's
    // warehouses; the first of them is preselected.
    loginState().UserWarehouses = {QStringLiteral("一号库"), QStringLiteral("二号库")};
    addPart(db, QStringLiteral("P1"), QStringLiteral("机油"), QStringLiteral("00000003"));
    addPart(db, QStringLiteral("P2"), QStringLiteral("停用"), QStringLiteral("00000003"), 1);
    TF_PartBegin w;
    QCOMPARE(w.AdvComboBox1->currentText(), QStringLiteral("一号库"));
    QCOMPARE(listed(w.DBGridEh1), QStringList{"P1"});

    // Quantity 3 and total 100.00 give the cost 33.33; a second entry replaces the first.
    for (const char* total : {"90", "100"}) {
        testing::onNextModal([&](QWidget* dlg) {
            const auto closer = qScopeGuard([dlg] { if (dlg->isVisible()) static_cast<QDialog*>(dlg)->reject(); });
            auto* e = qobject_cast<TF_PartBeginAdd*>(dlg);
            QVERIFY(e);
            e->AdvEdit1->setText(QStringLiteral("3"));
            e->AdvEdit3->setText(QString::fromLatin1(total));
            // Called directly because setText does not move the focus, and it is leaving the total
            // box that works out the cost.
            e->totalLeft();
            e->Button1->click();
        });
        w.SpeedButton1->click();
    }
    QCOMPARE(count(db, QStringLiteral("select count(*) from Stock where P_ID='P1' and W_Name='一号库' and Part_SL=3 and Part_CB=33.33")), 1);
    // The opening movement was replaced together with the stock row; a second one would make the
    // count wrong or leave the old cost standing.
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange where P_ID='P1' and Zt=1 and cb=33.33")), 1);
    QCOMPARE(w.DBGridEh1->currentValue(QStringLiteral("Part_SL")).toDouble(), 3.0);

    // A cost of ten whole digits is refused by name; a value the books cannot hold is left out of
    // the total box and refused on saving; the stock keeps what it had.
    const struct {
        const char* qty;
        const char* cost;
        const char* message;
    } refused[] = {{"3", "10000000000", "成本价格超出范围：10000000000"},
                   {"999999999", "9999999999.5", "期初库存金额超出范围，请调整后再保存！"}};
    for (const auto& r : refused) {
        s.messages.clear();
        testing::onNextModal([&](QWidget* dlg) {
            // No test for visibility is needed here, as both entries are refused and leave the
            // dialog open. Without the reject the click would not return.
            const auto closer = qScopeGuard([dlg] { static_cast<QDialog*>(dlg)->reject(); });
            auto* e = qobject_cast<TF_PartBeginAdd*>(dlg);
            QVERIFY(e);
            e->AdvEdit1->setText(QString::fromLatin1(r.qty));
            e->AdvEdit2->setText(QString::fromLatin1(r.cost));
            // A marker that shows whether costLeft writes into the box. Only the second row, whose
            // quantity begins with 9, has a product too large to write, so there the 7.00 must
            // remain.
            e->AdvEdit3->setText(QStringLiteral("7.00"));
            e->costLeft();
            if (r.qty[0] == '9')
                QCOMPARE(e->AdvEdit3->text(), QStringLiteral("7.00"));
            e->Button1->click();
            QVERIFY(e->isVisible());
        });
        w.SpeedButton1->click();
        QCOMPARE(s.messages.texts(), QStringList{QString::fromUtf8(r.message)});
    }
    QCOMPARE(count(db, QStringLiteral("select count(*) from Stock where P_ID='P1' and W_Name='一号库' and Part_SL=3 and Part_CB=33.33")), 1);
    s.messages.clear();

    // Frozen after another movement in that warehouse; the other warehouse stays open.
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,P_ID,W_Name,sl) values('RK1',2,'P1','一号库',1)"));
    w.SpeedButton1->click();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("该配件已经发生过业务，不能期初建账！")});
    // Row 1 is 二号库, where P1 has neither stock nor movements, so its quantity is null and not 0.
    w.AdvComboBox1->setCurrentIndex(1);
    QVERIFY(w.DBGridEh1->value(0, QStringLiteral("Part_SL")).isNull());
    bool opened = false;
    testing::onNextModal([&](QWidget* dlg) {
        opened = qobject_cast<TF_PartBeginAdd*>(dlg) != nullptr;
        static_cast<QDialog*>(dlg)->reject();
    });
    w.SpeedButton1->click();
    // The entry dialog itself opened, so the movement in 一号库 blocks only that warehouse.
    QVERIFY(opened);
}

// Runs one dialog through No, a failing Yes and a successful Yes, all by keyboard. The prices and
// the log are compared after each outcome, so a half-done change would show either in a part or in
// a log line.
void TstPartForms::batchPriceChangeWithTheKeyboard()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addModels(db);
    addPart(db, QStringLiteral("P1"), QStringLiteral("机油"), QStringLiteral("00000003"));
    addPart(db, QStringLiteral("P2"), QStringLiteral("滤芯"), QStringLiteral("00000003"));
    addPart(db, QStringLiteral("P3"), QStringLiteral("刹车片"), QStringLiteral("00000005"));
    db::exec(db, QStringLiteral("update PartBasic set P_PurchasePrice1=10,P_RetailPrice=11"));
    // P2 gets no purchase price, so the formula has an empty source for it.
    db::exec(db, QStringLiteral("update PartBasic set P_PurchasePrice1=null where P_ID='P2'"));
    // A failure on the last part of the list.
    db::exec(db, QStringLiteral("create trigger fail_p2 before update on PartBasic when new.P_ID='P2' "
                                "begin select raise(abort,'磁盘已满'); end"));

    TF_Part w;
    w.RzTreeView1->setCurrentItem(node(w.RzTreeView1, QStringLiteral("捷达")));
    // Sorts the list by code, because the dialog takes the parts in list order. P1 is then changed
    // before the trigger stops the run at P2, which makes the rollback of P1 visible.
    w.DBGridEh1->titleClick(w.DBGridEh1->columnIndex(QStringLiteral("P_ID")));
    QCOMPARE(w.DBGridEh1->rowCount(), 2);
    const auto logLines = [&] { return count(db, QStringLiteral("select count(*) from UseLog where Content like '批量调价%'")); };

    int runs = 0;
    testing::onNextModal([&](QWidget* dlg) {
        const auto closer = qScopeGuard([dlg] { if (dlg->isVisible()) static_cast<QDialog*>(dlg)->reject(); });
        auto* d = qobject_cast<TF_SetPrice*>(dlg);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("批量调价"));
        QCOMPARE(d->PartIds, (QStringList{"P1", "P2"}));
        QCOMPARE(d->AdvComboBox[6]->count(), 10);
        QVERIFY(QTest::qWaitForWindowActive(d));
        // Row 7 (retail) = entry 1 (purchase price 1) × 120, by the keyboard.
        d->AdvComboBox[6]->setFocus();
        // Down steps from the empty first entry to entry 1, which names the source price.
        QTest::keyClick(d->AdvComboBox[6], Qt::Key_Down);
        QCOMPARE(d->AdvComboBox[6]->currentText(), QStringLiteral("计划进价1"));
        QTest::keyClick(d->AdvComboBox[6], Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), d->AdvSpinEdit[6]);
        // Selects the old percentage so that 120 replaces it.
        QTest::keyClick(d->AdvSpinEdit[6], Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->AdvSpinEdit[6], QStringLiteral("120"));
        // Space presses the focused button. The call returns only after the question and the
        // change are done, so the results can be checked right after it, and runs counts completed
        // attempts.
        const auto confirm = [&] {
            d->SpeedButton1->setFocus();
            QTest::keyClick(d->SpeedButton1, Qt::Key_Space);
            ++runs;
        };

        // No at the question: nothing happens, the dialog stays.
        s.messages.answerNext(QMessageBox::No);
        confirm();
        QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("您确定要对当前选中的2个商品进行调价吗？")});
        QVERIFY(d->isVisible());

        // The failure on P2 keeps every part and the entry as they were.
        s.messages.clear();
        s.messages.answerNext(QMessageBox::Yes);
        confirm();
        // Two messages: the question and then the failure.
        QCOMPARE(s.messages.shown().size(), 2);
        QCOMPARE(s.messages.shown().at(1).caption, QStringLiteral("调价失败"));
        QVERIFY(s.messages.shown().at(1).text.contains(QStringLiteral("磁盘已满")));
        QVERIFY(d->isVisible());
        QCOMPARE(d->AdvComboBox[6]->currentIndex(), 1);
        QCOMPARE(d->AdvSpinEdit[6]->text(), QStringLiteral("120"));
        // P1 had already been changed when P2 failed, so the old 11 shows that the whole batch was
        // taken back, and the log lines with it.
        QCOMPARE(db::scalar(db, QStringLiteral("select P_RetailPrice from PartBasic where P_ID='P1'")).toDouble(), 11.0);
        QCOMPARE(logLines(), 0);

        db::exec(db, QStringLiteral("drop trigger fail_p2"));
        s.messages.answerNext(QMessageBox::Yes);
        confirm();
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
    });
    w.SpeedButton9->click();
    // Three confirmed attempts mean that the handler got through the No, the failure and the
    // success; an early return would leave the number lower.
    QCOMPARE(runs, 3);

    // Retail = purchase price 1 × 120%; an empty source gives an empty price; P3 is not listed.
    QCOMPARE(db::scalar(db, QStringLiteral("select P_RetailPrice from PartBasic where P_ID='P1'")).toDouble(), 12.0);
    // Null and not 0: a part without a purchase price must not end up with a retail price of zero.
    QVERIFY(db::scalar(db, QStringLiteral("select P_RetailPrice from PartBasic where P_ID='P2'")).isNull());
    QCOMPARE(db::scalar(db, QStringLiteral("select P_RetailPrice from PartBasic where P_ID='P3'")).toDouble(), 11.0);
    // One log line for each changed part, also for P2, whose price became empty.
    QCOMPARE(logLines(), 2);
    QCOMPARE(count(db, QStringLiteral("select count(*) from UseLog where U_Name='admin' and "
                                      "Content='批量调价：商品编码：[P1]零售价格=计划进价1X120%'")),
             1);
    // The list is reloaded.
    QCOMPARE(w.DBGridEh1->value(w.rowOf(QStringLiteral("P1")), QStringLiteral("P_RetailPrice")).toDouble(), 12.0);

    // An empty list opens nothing.
    w.AdvEdit1->setText(QStringLiteral("没有这个"));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 0);
    bool opened = false;
    {
        // The watch is kept to this block around the click. It closes a dialog that appears
        // against expectation, so the test fails on the flag instead of hanging.
        testing::ModalWatch watch([&](QWidget* dlg) {
            opened = true;
            dlg->close();
        });
        w.SpeedButton9->click();
    }
    QVERIFY(!opened);
}

// The list names each part's model whatever the letter case of its code, leaves it empty for a
// part with no model or with a code no model has, follows a model renamed in the tree at once
// (staying on its part), and keeps code and name in sight when scrolled sideways.
void TstPartForms::catalogueShowsModelNamesAsTheyAre()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addModels(db);
    // The code is stored with a capital X while P2 below uses a small one, so only a comparison
    // without regard to letter case finds the name.
    db::exec(db, QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','X0000009','皮卡')"));
    addPart(db, QStringLiteral("P1"), QStringLiteral("机油"), QStringLiteral("00000003"));
    addPart(db, QStringLiteral("P2"), QStringLiteral("雨刮"), QStringLiteral("x0000009"));
    addPart(db, QStringLiteral("P3"), QStringLiteral("灯泡"), {});
    addPart(db, QStringLiteral("P4"), QStringLiteral("火花塞"), QStringLiteral("00000099"));
    addPart(db, QStringLiteral("P5"), QStringLiteral("刹车片"), QStringLiteral("00000003"));

    TF_Part w;
    w.resize(900, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    grid::DataGrid* list = w.DBGridEh1;
    // One "code=name" text per row, sorted. A part without a model name ends in a bare "=", so an
    // empty name is compared like the others and not skipped.
    const auto models = [list] {
        QStringList out;
        for (int r = 0; r < list->rowCount(); ++r)
            out << list->value(r, QStringLiteral("P_ID")).toString() + u'=' + list->value(r, QStringLiteral("cx")).toString();
        out.sort();
        return out;
    };
    QCOMPARE(models(), (QStringList{"P1=捷达", "P2=皮卡", "P3=", "P4=", "P5=捷达"}));

    // Renamed in place in the tree: the list follows at once, still on the same part.
    const auto rename = [&](const QString& from, const QString& to) {
        // Selecting the node also filters the list to that model's parts. The current row is then
        // put on the last of them, so a reload that fell back to the first row would be noticed
        // where there are two.
        w.RzTreeView1->setCurrentItem(node(w.RzTreeView1, from));
        list->setCurrentRow(list->rowCount() - 1);
        w.PopupMenu2->actions().at(1)->trigger();
        // The in-place editor of the tree item has the focus once the menu action has run; if it
        // did not open, the cast gives null and the check fails.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        typeAndEnter(to);
    };
    rename(QStringLiteral("皮卡"), QStringLiteral("皮卡车"));
    QTRY_COMPARE(models(), QStringList{"P2=皮卡车"});
    rename(QStringLiteral("捷达"), QStringLiteral("北辰星悦2018款 3.0T"));
    // Read before the QTRY below lets the event loop commit the rename, so this is the part that
    // was current before the list reloaded.
    const QString current = list->currentValue(QStringLiteral("P_ID")).toString();
    QTRY_COMPARE(models(), (QStringList{"P1=北辰星悦2018款 3.0T", "P5=北辰星悦2018款 3.0T"}));
    QCOMPARE(list->currentValue(QStringLiteral("P_ID")).toString(), current);
    w.RzTreeView1->setCurrentItem(w.RzTreeView1->topLevelItem(0));
    QCOMPARE(models(), (QStringList{"P1=北辰星悦2018款 3.0T", "P2=皮卡车", "P3=", "P4=", "P5=北辰星悦2018款 3.0T"}));
    // The whole name shows.
    const QAbstractItemModel* shown = list->view()->model();
    // Looks the column up by its title in the model that the view shows. If the title were
    // missing, the index would run past the end, where the header gives size 0, and the width
    // check would fail.
    int model = 0;
    while (model < shown->columnCount() && shown->headerData(model, Qt::Horizontal).toString() != QStringLiteral("适用车型"))
        ++model;
    QVERIFY(list->view()->horizontalHeader()->sectionSize(model) - 8
            >= list->view()->fontMetrics().horizontalAdvance(QStringLiteral("北辰星悦2018款 3.0T")));

    // Code and name stay at the left while the rest scrolls.
    QCOMPARE(list->frozenColumns(), 2);
    // The frozen columns are drawn by a table view of their own, so scrolling the main view to its
    // far end does not move them. The columns not hidden in that view are the ones that stay in
    // sight.
    QTableView* frozen = list->frozenView();
    QVERIFY(frozen && frozen->isVisible());
    list->view()->horizontalScrollBar()->setValue(list->view()->horizontalScrollBar()->maximum());
    QStringList left;
    for (int c = 0; c < frozen->model()->columnCount(); ++c)
        if (!frozen->isColumnHidden(c))
            left << frozen->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(left, (QStringList{"配件编码", "配件名称"}));
}

// Adds, renames and deletes models in the catalogue's own tree, by buttons and by menu. Each step
// is checked in both the tree and Part_Class, first when the database accepts it and then when a
// trigger makes it fail.
void TstPartForms::catalogueEditsTheModelTree()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addModels(db);
    addPart(db, QStringLiteral("P1"), QStringLiteral("机油"), QStringLiteral("00000004"));
    const auto rows = [&](const QString& where) {
        return count(db, QStringLiteral("select count(*) from Part_Class where ") + where);
    };

    TF_Part w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Set up before the first edit, so it also shows that nothing is sent while the window is
    // still open.
    QSignalSpy reloaded(s.dm(), &TDM::categoriesChanged);

    // A child of 丰田, named in place at once.
    w.RzTreeView1->setCurrentItem(node(w.RzTreeView1, QStringLiteral("丰田")));
    w.SpeedButton1->click();
    QTreeWidgetItem* added = w.RzTreeView1->currentItem();
    QVERIFY(added);
    QCOMPARE(added->text(0), QStringLiteral("新类型"));
    QCOMPARE(added->parent()->text(0), QStringLiteral("丰田"));
    // The new row has the highest ID, and its code is that ID padded with zeros to eight digits:
    // ID 6 gives 00000006. The code is therefore known only after the row has been inserted.
    const int id = db::scalar(db, QStringLiteral("select max(ID) from Part_Class")).toInt();
    QCOMPARE(categorytree::nodeData(added).Child_Num, QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0')));
    QCOMPARE(rows(QStringLiteral("Father_Num='00000005' and NoteName='新类型'")), 1);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    typeAndEnter(QStringLiteral("卡罗拉")); // the edit is committed once the loop runs
    QTRY_COMPARE(rows(QStringLiteral("Father_Num='00000005' and NoteName='卡罗拉'")), 1);

    // Renaming through the tree's menu; the root is never renamed.
    w.RzTreeView1->setCurrentItem(node(w.RzTreeView1, QStringLiteral("大众")));
    w.PopupMenu2->actions().at(1)->trigger();
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    typeAndEnter(QStringLiteral("一汽大众"));
    QTRY_COMPARE(rows(QStringLiteral("Child_Num='00000002' and NoteName='一汽大众'")), 1);
    w.RzTreeView1->setCurrentItem(w.RzTreeView1->topLevelItem(0));
    // The focus is put on the tree first, so a line edit having it afterwards could only be an
    // in-place editor opened by the rename button.
    w.RzTreeView1->setFocus();
    w.SpeedButton2->click();
    QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    QVERIFY(!(w.RzTreeView1->topLevelItem(0)->flags() & Qt::ItemIsEditable));

    // Failures are reported and change nothing.
    db::exec(db, QStringLiteral("create trigger no_rename before update on Part_Class begin select raise(abort,'坏'); end"));
    db::exec(db, QStringLiteral("create trigger no_add before insert on Part_Class begin select raise(abort,'坏'); end"));
    QTreeWidgetItem* toyota = node(w.RzTreeView1, QStringLiteral("丰田"));
    w.RzTreeView1->setCurrentItem(toyota);
    w.SpeedButton1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("添加车型失败!"));
    QCOMPARE(s.messages.shown().last().icon, QMessageBox::Critical);
    // The one child is 卡罗拉 from above: the failed insert left no second node.
    QCOMPARE(toyota->childCount(), 1);
    w.SpeedButton2->click();
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    typeAndEnter(QStringLiteral("本田"));
    // Polled because the rename is written, and can fail, only when the event loop commits the
    // in-place edit.
    QTRY_COMPARE(s.messages.last(), QStringLiteral("修改车型失败!"));
    QCOMPARE(rows(QStringLiteral("Child_Num='00000005' and NoteName='丰田'")), 1);
    db::exec(db, QStringLiteral("drop trigger no_rename"));
    db::exec(db, QStringLiteral("drop trigger no_add"));

    // Deleting: refused with children, with parts on the node; No keeps it; Yes deletes.
    s.messages.clear();
    // 捷达 still has the child 捷达王, and 捷达王 has the part P1, so both are refused even after a Yes.
    // For 卡罗拉 the answer is No, and a null refusal means that the question is the only message.
    const struct {
        const char* model;
        QMessageBox::StandardButton answer;
        const char* refusal;
    } refusals[] = {{"捷达", QMessageBox::Yes, "该车型下有子车型不能删除!"},
                    {"捷达王", QMessageBox::Yes, "该车型下有配件，不能删除！"},
                    {"卡罗拉", QMessageBox::No, nullptr}};
    for (const auto& r : refusals) {
        s.messages.clear();
        w.RzTreeView1->setCurrentItem(node(w.RzTreeView1, QString::fromUtf8(r.model)));
        s.messages.answerNext(r.answer);
        w.SpeedButton3->click();
        QStringList expected{QStringLiteral("是否要删除该车型?")};
        if (r.refusal)
            expected << QString::fromUtf8(r.refusal);
        QCOMPARE(s.messages.texts(), expected);
        QVERIFY(node(w.RzTreeView1, QString::fromUtf8(r.model)));
        QCOMPARE(rows(QStringLiteral("NoteName='%1'").arg(QString::fromUtf8(r.model))), 1);
    }
    w.RzTreeView1->setCurrentItem(node(w.RzTreeView1, QStringLiteral("卡罗拉")));
    s.messages.answerNext(QMessageBox::Yes);
    w.PopupMenu2->actions().at(2)->trigger();
    QVERIFY(!node(w.RzTreeView1, QStringLiteral("卡罗拉")));
    QCOMPARE(rows(QStringLiteral("NoteName='卡罗拉'")), 0);

    // The main window's tree reloads once the window closes.
    QCOMPARE(reloaded.count(), 0);
    w.close();
    // One signal for the whole session, however many edits were made.
    QCOMPARE(reloaded.count(), 1);
}

// Hides one column in each of the two grids through the chooser and checks that a new window
// starts with the same choice.
void TstPartForms::chosenColumnsAreKept()
{
    testing::OpenSet s;
    asAdmin();
    {
        TF_Part w;
        w.show();
        QCOMPARE(w.N7->text(), QStringLiteral("设置显示列"));
        QCOMPARE(w.N19->text(), QStringLiteral("设置显示列"));
        QVERIFY(w.DBGridEh1->popupMenu()->actions().contains(w.N7));
        QVERIFY(w.DBGridEh2->popupMenu()->actions().contains(w.N19));
        // The chooser lists the columns in grid order, so the grid's index also picks the entry in
        // the list; the title check confirms this before the box is cleared.
        const int shortName = w.DBGridEh1->columnIndex(QStringLiteral("P_NameShort"));
        testing::onNextModal([&](QWidget* dlg) {
            auto* chooser = qobject_cast<grid::TF_SeTtitle*>(dlg);
            QVERIFY(chooser);
            QCOMPARE(chooser->CheckListBox1()->item(shortName)->text(), QStringLiteral("配件简拼"));
            chooser->CheckListBox1()->item(shortName)->setCheckState(Qt::Unchecked);
            chooser->accept();
        });
        w.N7->trigger();
        QVERIFY(!w.DBGridEh1->visibleColumns().contains(shortName));
        testing::onNextModal([&](QWidget* dlg) {
            auto* chooser = qobject_cast<grid::TF_SeTtitle*>(dlg);
            QVERIFY(chooser);
            chooser->CheckListBox1()->item(1)->setCheckState(Qt::Unchecked); // 所在仓库
            chooser->accept();
        });
        w.N19->trigger();
        w.close();
    }
    // The first window was closed and destroyed at the end of the block above, so this one can
    // know the choice only from what was stored.
    TF_Part again;
    QVERIFY(!again.DBGridEh1->visibleColumns().contains(again.DBGridEh1->columnIndex(QStringLiteral("P_NameShort"))));
    // A column left alone is still shown, so the stored choice hides just what was cleared.
    QVERIFY(again.DBGridEh1->visibleColumns().contains(again.DBGridEh1->columnIndex(QStringLiteral("P_Name"))));
    QVERIFY(!again.DBGridEh2->visibleColumns().contains(again.DBGridEh2->columnIndex(QStringLiteral("W_Name"))));
}

// Opens the catalogue the way the main window does, through its function entry, and creates the
// two dialogs by class name from the registry. A missing or misspelt registration would show here.
void TstPartForms::openedFromTheRegistry()
{
    testing::OpenSet s;
    asAdmin();
    masterdata::registerMasterData(functions::Registry::instance());
    Tabs tabs;
    functions::setDockHost(&tabs);
    QVERIFY(functions::run(QStringLiteral("Setup"), QStringLiteral("AdvShapeButton1")));
    // The host is a pointer to the local tabs object, so it is taken back before that object goes
    // out of scope.
    functions::setDockHost(nullptr);
    QCOMPARE(tabs.forms.size(), 1);
    QVERIFY(qobject_cast<TF_Part*>(tabs.forms[0]));
    QCOMPARE(tabs.forms[0]->objectName(), QStringLiteral("F_Part"));
    auto make = functions::Registry::instance().form(QStringLiteral("TF_PartBasic"));
    QVERIFY(make);
    // Created without a parent, so no other widget deletes it and the unique_ptr has to own it.
    std::unique_ptr<QWidget> editor(make(nullptr));
    QCOMPARE(editor->objectName(), QStringLiteral("F_PartBasic"));
    auto makePrices = functions::Registry::instance().form(QStringLiteral("TF_SetPrice"));
    QVERIFY(makePrices);
    std::unique_ptr<QWidget> prices(makePrices(nullptr));
    QVERIFY(qobject_cast<TF_SetPrice*>(prices.get()));
}

// Supplies main with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstPartForms)
#include "tst_part_forms.moc"
