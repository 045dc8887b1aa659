#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/excel/ExcelReader.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/KeptRows.h"
#include "platform/grid/TextCells.h"
#include "support/GridTests.h"
#include "support/ReadAlongside.h"
#include "support/TestSupport.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QFontDatabase>
#include <QListWidget>
#include <QPaintEvent>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlDriver>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QCollator>
#include <cmath>
#include <numeric>
#include <QTableView>
#include <QMenu>
#include <QKeyEvent>
#include <QToolButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtTest>
#include <sqlite3.h>

using grid::Column;
using grid::DataGrid;

namespace {

// Four parts; 1 + 0.005 is 1.005 exactly but 1.00499999999999989 in doubles.
void addParts(const QSqlDatabase& db)
{
    const QVariantList rows[] = {
        {"00012", "刹车片", "品牌A", 1.0, 2.0, 0},
        {"00007", "刹车油", "品牌B", 0.005, 1.5, 1},
        {"A-1", "机油滤芯", "品牌A", 2.5, 0.25, 0},
        {"B-2", "雨刮", QVariant(), 10.125, 3.0, 0},
    };
    for (const auto& r : rows) {
        db::exec(db,
                 "insert into PartBasic(P_ID,P_Name,P_Brand,P_RetailPrice,P_StockUp,P_StopUse) "
                 "values(:v0,:v1,:v2,:v3,:v4,:v5)",
                 r);
    }
}

QList<Column> partColumns()
{
    return {
        Column("P_ID", "配件编码").footerLabel("记录数："),
        Column("P_Name", "配件名称").withWidth(120).footerCount(),
        Column("P_Brand", "品牌"),
        Column("P_RetailPrice", "零售价格", 2).footerSum(),
        Column("P_StockUp", "库存上限", 3).footerSum(),
        Column("P_StopUse", "是否禁用").asCheckBox(),
    };
}

const char* kPartsSql = "select P_ID,P_Name,P_Brand,P_RetailPrice,P_StockUp,P_StopUse from PartBasic order by P_ID";

// The parts read by the grid (packed: its footer's sums worked out where the rows are read), or
// read into a model of the caller's that the grid then shows and sums itself.
void loadParts(DataGrid& grid, const QSqlDatabase& db, bool packed = false)
{
    const db::RowsQuery query(QString::fromLatin1(kPartsSql));
    if (packed) {
        grid.loadRows(db, query);
        return;
    }
    auto* rows = new grid::RowsModel(&grid);
    rows->loadRows(db, query);
    grid.setModel(rows);
}

QStringList columnTexts(const DataGrid& grid, const QString& field)
{
    QStringList out;
    const int c = grid.columnIndex(field);
    for (int r = 0; r < grid.rowCount(); ++r)
        out << grid.displayText(r, c);
    return out;
}

// A PDF's text as pdftotext lays it out (pages apart by form feeds); empty when it fails.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList visibleFields(const DataGrid& grid)
{
    QStringList out;
    for (int i : grid.visibleColumns())
        out << grid.columns()[i].field;
    return out;
}

void clickTitle(DataGrid& grid, const QString& field, Qt::KeyboardModifiers mods = {})
{
    QHeaderView* header = grid.view()->horizontalHeader();
    const int logical = [&] {
        for (int i = 0; i < header->count(); ++i)
            if (grid.view()->model()->headerData(i, Qt::Horizontal).toString()
                == grid.columns()[grid.columnIndex(field)].title)
                return i;
        return -1;
    }();
    QVERIFY(logical >= 0);
    const QPoint at(header->sectionViewportPosition(logical) + 5, 5);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, mods, at);
}

// A window whose grid takes typing in "sl", with the ways its actions start: a tool button
// (it takes no focus), a push button, the grid's menu, a shortcut and a function key.
class TypingWindow : public QWidget {
public:
    TypingWindow()
    {
        grid = new DataGrid(QStringLiteral("DBGridEh1"), this);
        rows = new grid::RowsModel(grid);
        rows->setFields({QStringLiteral("P_ID"), QStringLiteral("sl")});
        rows->setRows({{QStringLiteral("P1"), 1.0}, {QStringLiteral("P2"), 2.0}});
        grid->setColumns({Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")),
                          Column(QStringLiteral("sl"), QStringLiteral("数量"), 3).asEditable()});
        grid->setModel(rows);
        grid::typeAsText(grid);
        QObject::connect(grid, &DataGrid::cellEdited, this, [this](int r, const QString& field, const QVariant& v) {
            typed << QStringLiteral("%1:%2=%3").arg(r).arg(field, v.toString());
        });
        tool = new QToolButton(this);
        tool->setText(QStringLiteral("保存"));
        push = new QPushButton(QStringLiteral("确定"), this);
        const auto act = [this](const QString& name) { return [this, name] { acted << name + u'|' + typed.join(u';'); }; };
        QObject::connect(tool, &QToolButton::clicked, this, act(QStringLiteral("tool")));
        QObject::connect(push, &QPushButton::clicked, this, act(QStringLiteral("push")));
        menuAction = grid->popupMenu()->addAction(QStringLiteral("作废"), this, act(QStringLiteral("menu")));
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
        QObject::connect(shortcut, &QShortcut::activated, this, act(QStringLiteral("shortcut")));
        auto* v = new QVBoxLayout(this);
        v->addWidget(tool);
        v->addWidget(push);
        v->addWidget(grid);
        resize(400, 300);
    }
    DataGrid* grid;
    grid::RowsModel* rows;
    QToolButton* tool;
    QPushButton* push;
    QAction* menuAction;
    QStringList typed; // the edits handed over, in order
    QStringList acted; // each action with the edits handed over before it

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_F8)
            acted << QStringLiteral("key|") + typed.join(u';');
        else
            QWidget::keyPressEvent(e);
    }
};

// The text box of the grid's open cell editor; null when none is open.
QLineEdit* openEditor(const DataGrid& grid)
{
    for (QLineEdit* e : grid.view()->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// A window over lines of its own that stores each edit by the line's id and reads every line
// again (as the stock documents do); F8 acts on the current line, as a delete would.
class ReloadingWindow : public QWidget {
public:
    explicit ReloadingWindow(bool keyed)
    {
        grid = new DataGrid(QStringLiteral("DBGridEh1"), this);
        rows = new grid::RowsModel(grid);
        rows->setFields({QStringLiteral("id"), QStringLiteral("P_ID"), QStringLiteral("sl"), QStringLiteral("bz")});
        grid->setColumns({Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")),
                          Column(QStringLiteral("sl"), QStringLiteral("数量"), 3).asEditable(),
                          Column(QStringLiteral("bz"), QStringLiteral("备注")).asEditable()});
        if (keyed)
            grid->setKeyField(QStringLiteral("id"));
        for (const int id : {11, 12, 13})
            lines[id] = {};
        reload();
        grid->setModel(rows);
        grid::typeAsText(grid);
        QObject::connect(grid, &DataGrid::cellEdited, this, [this](int r, const QString& field, const QVariant& v) {
            const int id = grid->value(r, QStringLiteral("id")).toInt();
            (field == QStringLiteral("sl") ? lines[id].first : lines[id].second) = v.toString();
            reload();
        });
        auto* v = new QVBoxLayout(this);
        v->addWidget(grid);
        resize(400, 300);
    }
    void reload()
    {
        QList<QVariantList> all;
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            all << QVariantList{it.key(), QStringLiteral("P%1").arg(it.key() - 10), it->first.isEmpty() ? QVariant() : it->first.toDouble(),
                                it->second};
        rows->setRows(all);
    }
    // "id:sl/bz" of every line that holds something.
    QString stored() const
    {
        QStringList out;
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            if (!it->first.isEmpty() || !it->second.isEmpty())
                out << QStringLiteral("%1:%2/%3").arg(it.key()).arg(it->first, it->second);
        return out.join(u' ');
    }
    DataGrid* grid;
    grid::RowsModel* rows;
    QMap<int, std::pair<QString, QString>> lines; // id -> quantity typed, remark
    QStringList acted;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_F8)
            acted << grid->currentValue(QStringLiteral("id")).toString();
        else
            QWidget::keyPressEvent(e);
    }
};

} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // First, so that its connection is made before any result is kept.
    void keptRowsLetGoOfAConnectionClosedAtExit();
    void footerFollowsFilterRow();
    void footerWithoutASumBeyondFixed4_data();
    void footerWithoutASumBeyondFixed4();
    void columnsWidenToTheirFooters();
    void filterRepaintsRowsNotTitles();
    void titleClickSortsAndCtrlClickAddsColumns();
    void numberSortsPutNullsFirstAndTiesInRowOrder_data();
    void numberSortsPutNullsFirstAndTiesInRowOrder();
    void layoutSurvivesCloseAndReopen();
    void documentNumbersShowWhole();
    void filledRowsHaveACurrentRow();
    void twoGridsOfOneWindowKeepTheirOwnKeys();
    void exportOpensAgainWithSameTitlesAndRows();
    void exportCarriesTheFiguresShown();
    void exportFileName_data();
    void exportFileName();
    void exportOfEmptyGridOrCancelledDialogDoesNothing();
    void getDjIndex();
    void columnChooserGuardedAndApplied();
    void findNextAndFindDialog();
    void printOfHundredLogLines();
    void printedTicksFollowTheScreen();
    void queryModelIsReadToTheEnd();
    void filterKeepsExactlyTheSubstringMatches_data();
    void filterKeepsExactlyTheSubstringMatches();
    void clearedFilterShowsTheGridAsNeverFiltered();
    void filterDrawsRowsOnceAndScrollBarOnlyWhenItChanges();
    void clearedFilterFollowsWhatChangedMeanwhile();
    void filterLeavesACurrentRowWhileRowsShow();
    void focusedFilterBoxComesIntoSight_data();
    void focusedFilterBoxComesIntoSight();
    void shownRowsFollowEditsOfTheModel_data();
    void shownRowsFollowEditsOfTheModel();
    void footerSumsFollowEditsOfShownAndHiddenRows_data();
    void footerSumsFollowEditsOfShownAndHiddenRows();
    void packedRowsGiveWhatTheDriverGives();
    void writtenRowsReadBackAsLoadedOnes();
    void rowsWrittenApartAppend();
    void cellsKeepTheirValuesWhateverTheirSize();
    void keptRowsServeOnlyUnchangedData();
    void rowsGoBackWhenNoGridShowsThem();
    void lookupShowsNamesAsALeftJoinWould();
    void textSortFollowsTheChineseCollationIgnoringCase();
    void tabLeavesTheGridPastItsEnds();
    void typedCellHandedOverBeforeAnyAction_data();
    void typedCellHandedOverBeforeAnyAction();
    void doubleClickOnRowsOrBelowThem();
    void barredColumnHiddenWhateverTheLayout();
    void typedFigureStaysOnItsLine_data();
    void typedFigureStaysOnItsLine();
};

// A "单据号" column holds a whole document number whatever width its window asked for; other
// columns keep theirs.
void TestDataGrid::documentNumbersShowWhole()
{
    testing::OpenSet set;
    const QString number = QStringLiteral("XS2026121501-0001");
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns({Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(90), Column(QStringLiteral("n"), QStringLiteral("名称")).withWidth(90)});
    grid.loadRows(set.db(), db::RowsQuery(QStringLiteral("select :v0 as id,'甲' as n"), {number}));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView* header = grid.view()->horizontalHeader();
    QVERIFY(header->sectionSize(0) > grid.view()->fontMetrics().horizontalAdvance(number) + 8);
    QCOMPARE(header->sectionSize(1), 90);
}

// However the rows come (the grid's own read, a model of the caller's, written or read), the
// first becomes current; a grid left empty has none, and a refill puts the first current again.
void TestDataGrid::filledRowsHaveACurrentRow()
{
    testing::OpenSet set;
    addParts(set.db());
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    QCOMPARE(grid.currentRow(), -1);
    loadParts(grid, set.db(), true);
    QCOMPARE(grid.currentRow(), 0);
    QCOMPARE(grid.currentValue(QStringLiteral("P_ID")).toString(), QStringLiteral("00007"));
    grid.setCurrentRow(2);
    loadParts(grid, set.db());
    QCOMPARE(grid.currentRow(), 0);
    grid.loadRows(set.db(), db::RowsQuery(QStringLiteral("select P_ID from PartBasic where P_ID = 'none'")));
    QCOMPARE(grid.currentRow(), -1);

    grid::RowsModel rows;
    rows.setFields({QStringLiteral("P_ID"), QStringLiteral("P_Name")});
    DataGrid own(QStringLiteral("DBGridEh2"));
    own.setModel(&rows);
    QCOMPARE(own.currentRow(), -1);
    rows.setRows(QList<QVariantList>{{QStringLiteral("K1"), QStringLiteral("甲")}, {QStringLiteral("K2"), QStringLiteral("乙")}});
    QCOMPARE(own.currentRow(), 0);
    own.setModel(nullptr);

    QSqlQueryModel model;
    model.setQuery(QStringLiteral("select P_ID,P_Name from PartBasic order by P_ID"), set.db());
    DataGrid caller(QStringLiteral("DBGridEh3"));
    caller.setModel(&model);
    QCOMPARE(caller.currentRow(), 0);
    caller.setModel(nullptr);
}

// Counts the paint events a widget gets and gathers what they cover.
struct PaintCounter : QObject {
    int paints = 0;
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++paints;
            painted += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

void TestDataGrid::filterRepaintsRowsNotTitles()
{
    testing::OpenSet set;
    addParts(set.db());
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    grid.setFilterRowVisible(true);
    loadParts(grid, set.db());
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.view()->setCurrentIndex(grid.view()->model()->index(1, 1)); // "00012", kept through the filter
    QCoreApplication::processEvents();

    PaintCounter titles, rows;
    grid.view()->horizontalHeader()->viewport()->installEventFilter(&titles);
    grid.view()->viewport()->installEventFilter(&rows);
    grid.setFilterText("P_Name", QStringLiteral("刹车"));
    QCoreApplication::processEvents();
    QCOMPARE(grid.rowCount(), 2);
    grid.setFilterText("P_Name", QString());
    QCoreApplication::processEvents();
    QCOMPARE(columnTexts(grid, "P_ID"), QStringList({"00007", "00012", "A-1", "B-2"}));
    QVERIFY(rows.paints >= 2);
    // Only the filter box typed in is drawn again, not the titles above it.
    auto* nameFilter = grid.findChild<QLineEdit*>(QStringLiteral("filter_P_Name"));
    QVERIFY(nameFilter);
    QVERIFY(titles.painted.isEmpty() || nameFilter->geometry().contains(titles.painted.boundingRect()));

    QCOMPARE(grid.view()->currentIndex().row(), 1);

    // A column that changes width is drawn again.
    titles.painted = QRegion();
    titles.paints = 0;
    QList<Column> wider = partColumns();
    wider[0].width = 150;
    grid.setColumns(wider);
    QCoreApplication::processEvents();
    QVERIFY(titles.paints > 0);
}

void TestDataGrid::columnsWidenToTheirFooters()
{
    testing::OpenSet set;
    addParts(set.db());
    db::exec(set.db(), "update PartBasic set P_RetailPrice = 123456789.125 where P_ID = 'B-2'");
    QList<Column> columns = partColumns();
    columns[0].withWidth(20);  // "记录数："
    columns[3].withWidth(30);  // the sum, 123456792.63
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(columns);
    loadParts(grid, set.db());
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();

    // Every footer text shows whole inside its cell; a column wide enough keeps its width.
    const auto fits = [&grid](const char* field) {
        const int column = grid.columnIndex(QString::fromLatin1(field));
        const int text = grid.fontMetrics().horizontalAdvance(grid.footerText(column));
        return grid.footerCellRect(column).width() >= text + 6;
    };
    QCOMPARE(grid.footerText("P_RetailPrice"), QStringLiteral("123456792.63"));
    for (const char* field : {"P_ID", "P_Name", "P_RetailPrice", "P_StockUp"})
        QVERIFY2(fits(field), field);
    QCOMPARE(grid.footerCellRect(grid.columnIndex("P_Name")).width(), 120);

    // A layout saved narrower, and a larger sum after a new query, widen the column again.
    grid.setColumnWidth(grid.columnIndex("P_RetailPrice"), 30);
    db::exec(set.db(), "update PartBasic set P_RetailPrice = 98765432109.5 where P_ID = 'B-2'");
    loadParts(grid, set.db());
    QCoreApplication::processEvents();
    QCOMPARE(grid.footerText("P_RetailPrice"), QStringLiteral("98765432113.01"));
    QVERIFY(fits("P_RetailPrice"));
}

void TestDataGrid::footerWithoutASumBeyondFixed4_data()
{
    QTest::addColumn<bool>("statement");
    QTest::newRow("executed query") << false;
    QTest::newRow("statement, sums worked out by the loader") << true;
}

// A value beyond what Fixed4 holds (a line of 9,999,999,999 at 100,000) leaves its column's
// footer without a sum instead of throwing out of the paint; an edit back brings the sum again.
void TestDataGrid::footerWithoutASumBeyondFixed4()
{
    QFETCH(bool, statement);
    testing::OpenSet set;
    addParts(set.db());
    db::exec(set.db(), "update PartBasic set P_RetailPrice = 999999999900000 where P_ID = 'B-2'");
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    loadParts(grid, set.db(), statement);
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.footerText("P_RetailPrice"), QString());
    QCOMPARE(grid.footerText("P_StockUp"), QStringLiteral("6.750"));

    auto* rows = qobject_cast<grid::RowsModel*>(grid.sourceModel());
    QVERIFY(rows);
    const int priceColumn = int(rows->fields().indexOf("P_RetailPrice"));
    for (int r = 0; r < rows->rowCount(); ++r)
        if (rows->index(r, int(rows->fields().indexOf("P_ID"))).data().toString() == QStringLiteral("B-2"))
            QVERIFY(rows->setData(rows->index(r, priceColumn), 100.0));
    QCOMPARE(grid.footerText("P_RetailPrice"), QStringLiteral("103.51")); // 1 + 0.005 + 2.5 + 100
}

void TestDataGrid::footerFollowsFilterRow()
{
    testing::OpenSet set;
    addParts(set.db());
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    grid.setFilterRowVisible(true);
    loadParts(grid, set.db());
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QCOMPARE(grid.footerText("P_ID"), QStringLiteral("记录数："));
    QCOMPARE(grid.footerText("P_Name"), QStringLiteral("4"));
    QCOMPARE(grid.footerText("P_RetailPrice"), QStringLiteral("13.63"));
    QCOMPARE(grid.footerText("P_StockUp"), QStringLiteral("6.750"));
    QCOMPARE(grid.footerText("P_Brand"), QString());

    // Typing in the filter row: the shown rows and the footer follow at once.
    auto* nameFilter = grid.findChild<QLineEdit*>(QStringLiteral("filter_P_Name"));
    QVERIFY(nameFilter);
    QVERIFY(nameFilter->isVisible());
    nameFilter->setText(QStringLiteral("刹车"));
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.footerText("P_Name"), QStringLiteral("2"));
    QCOMPARE(grid.footerText("P_RetailPrice"), QStringLiteral("1.01")); // exact: 1.005
    QCOMPARE(grid.footerSum("P_RetailPrice"), money::Fixed4::fromUnits(10050));

    auto* brandFilter = grid.findChild<QLineEdit*>(QStringLiteral("filter_P_Brand"));
    QVERIFY(brandFilter);
    QTest::keyClicks(brandFilter, QStringLiteral("a")); // case is ignored
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.value(0, "P_ID").toString(), QStringLiteral("00012"));
    QCOMPARE(grid.footerText("P_Name"), QStringLiteral("1"));
    QCOMPARE(grid.footerText("P_RetailPrice"), QStringLiteral("1.00"));

    // A filter on a number column matches the text shown ("0.25" is shown "0.250").
    grid.clearFilters();
    grid.setFilterText("P_StockUp", QStringLiteral("0.250"));
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.footerText("P_StockUp"), QStringLiteral("0.250"));

    // Sorting leaves the sums alone; a new query keeps the filter in force.
    grid.setFilterText("P_StockUp", QString());
    grid.setFilterText("P_Name", QStringLiteral("刹车"));
    grid.titleClick(grid.columnIndex("P_RetailPrice"));
    QCOMPARE(grid.footerText("P_RetailPrice"), QStringLiteral("1.01"));
    db::exec(set.db(), "insert into PartBasic(P_ID,P_Name,P_RetailPrice) values('C-3','刹车灯',0.005)");
    loadParts(grid, set.db());
    QCOMPARE(grid.filterText("P_Name"), QStringLiteral("刹车"));
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.footerText("P_RetailPrice"), QStringLiteral("1.01")); // 1.0100 exactly
    QCOMPARE(grid.footerSum("P_RetailPrice"), money::Fixed4::fromUnits(10100));

    grid.clearFilters();
    QCOMPARE(grid.footerText("P_Name"), QStringLiteral("5"));
    QCOMPARE(nameFilter->text(), QString());

    // A window may filter a grid that shows no filter row; a new query keeps it.
    DataGrid plain(QStringLiteral("DBGridEh2"));
    plain.setColumns(partColumns());
    plain.setFilterText("P_Brand", QStringLiteral("品牌A"));
    loadParts(plain, set.db());
    QCOMPARE(plain.rowCount(), 2);
    QCOMPARE(plain.footerText("P_RetailPrice"), QStringLiteral("3.50"));
}

void TestDataGrid::titleClickSortsAndCtrlClickAddsColumns()
{
    testing::OpenSet set;
    addParts(set.db());
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    loadParts(grid, set.db());
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    clickTitle(grid, "P_RetailPrice");
    QCOMPARE(columnTexts(grid, "P_RetailPrice"), (QStringList{"0.01", "1.00", "2.50", "10.13"}));
    clickTitle(grid, "P_RetailPrice");
    QCOMPARE(columnTexts(grid, "P_RetailPrice"), (QStringList{"10.13", "2.50", "1.00", "0.01"}));
    QCOMPARE(grid.sortKeys().size(), 1);
    QCOMPARE(grid.sortKeys()[0].order, Qt::DescendingOrder);

    // Chinese names in pinyin order: ji, sha, sha, yu.
    clickTitle(grid, "P_Name");
    QCOMPARE(columnTexts(grid, "P_Name"), (QStringList{"机油滤芯", "刹车片", "刹车油", "雨刮"}));

    // Brand, then price within a brand; the empty brand comes first.
    clickTitle(grid, "P_Brand");
    clickTitle(grid, "P_RetailPrice", Qt::ControlModifier);
    QCOMPARE(grid.sortKeys().size(), 2);
    QCOMPARE(columnTexts(grid, "P_ID"), (QStringList{"B-2", "00012", "A-1", "00007"}));
    clickTitle(grid, "P_RetailPrice", Qt::ControlModifier);
    QCOMPARE(columnTexts(grid, "P_ID"), (QStringList{"B-2", "A-1", "00012", "00007"}));
    QCOMPARE(grid.sortKeys()[0].field, QStringLiteral("P_Brand"));
    QCOMPARE(grid.sortKeys()[1].order, Qt::DescendingOrder);

    // A plain click drops the other columns from the sort.
    clickTitle(grid, "P_ID");
    QCOMPARE(grid.sortKeys().size(), 1);
    QCOMPARE(columnTexts(grid, "P_ID"), (QStringList{"00007", "00012", "A-1", "B-2"}));

    // The sort holds over a new query, and can be switched off for a grid.
    db::exec(set.db(), "insert into PartBasic(P_ID,P_Name) values('0','零')");
    loadParts(grid, set.db());
    QCOMPARE(grid.value(0, "P_ID").toString(), QStringLiteral("0"));
    grid.setTitleSort(false);
    clickTitle(grid, "P_RetailPrice");
    QCOMPARE(grid.sortKeys()[0].field, QStringLiteral("P_ID"));
}

void TestDataGrid::numberSortsPutNullsFirstAndTiesInRowOrder_data()
{
    QTest::addColumn<QVariantList>("values");
    const QVariant null;
    QTest::newRow("integers") << QVariantList{3, null, -1, 3, 0, null, 2, -1};
    QTest::newRow("reals and integers") << QVariantList{1.5, 1, null, -0.0, 0, 2.25, 1, 0.0, -7.125};
    // Integers past 2^53 compare exactly among themselves, as doubles with reals.
    QTest::newRow("wide integers and reals")
        << QVariantList{Q_INT64_C(9007199254740993), Q_INT64_C(9007199254740992), 1.5, null, Q_INT64_C(9007199254740993), -2};
    QTest::newRow("wide integers") << QVariantList{Q_INT64_C(9007199254740993), Q_INT64_C(9007199254740992), null,
                                                   Q_INT64_C(-9007199254740993)};
}

// A title click sorts a number column going up with nulls first, again going down with nulls
// last; equal values keep their rows' order both ways.
void TestDataGrid::numberSortsPutNullsFirstAndTiesInRowOrder()
{
    QFETCH(QVariantList, values);
    testing::OpenSet set;
    db::exec(set.db(), "create table Numbers(id text, v)");
    for (int i = 0; i < values.size(); ++i)
        db::exec(set.db(), "insert into Numbers(id, v) values(:v0, :v1)", {QString::number(i), values[i]});
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns({Column("id", "行"), Column("v", "值")});
    grid.loadRows(set.db(), db::RowsQuery(QStringLiteral("select id, v from Numbers order by rowid")));

    // The order asked for: integers exactly against integers, any other pair as doubles.
    const auto less = [&](int a, int b, bool up) {
        const QVariant& x = values[a];
        const QVariant& y = values[b];
        if (x.isNull() || y.isNull())
            return !x.isNull() || !y.isNull() ? (up ? x.isNull() : y.isNull()) : a < b;
        const bool ints = x.typeId() != QMetaType::Double && y.typeId() != QMetaType::Double;
        const int c = ints ? (x.toLongLong() < y.toLongLong() ? -1 : x.toLongLong() > y.toLongLong())
                           : (x.toDouble() < y.toDouble() ? -1 : x.toDouble() > y.toDouble());
        return c != 0 ? (up ? c < 0 : c > 0) : a < b;
    };
    for (const bool up : {true, false}) {
        grid.titleClick(grid.columnIndex("v"));
        QList<int> rows(values.size());
        std::iota(rows.begin(), rows.end(), 0);
        std::sort(rows.begin(), rows.end(), [&](int a, int b) { return less(a, b, up); });
        QStringList expected;
        for (int r : rows)
            expected << QString::number(r);
        QCOMPARE(columnTexts(grid, "id"), expected);
    }
}

void TestDataGrid::layoutSurvivesCloseAndReopen()
{
    testing::OpenSet set;
    addParts(set.db());
    {
        DataGrid grid(QStringLiteral("DBGridEh1"));
        grid.setColumns(partColumns());
        loadParts(grid, set.db());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The operator drags "零售价格" to the front, widens "配件名称", hides "品牌" and the
        // rows get taller.
        QHeaderView* header = grid.view()->horizontalHeader();
        const int priceLogical = grid.view()->model()->columnCount() > 3 ? 3 : -1;
        QCOMPARE(grid.view()->model()->headerData(priceLogical, Qt::Horizontal).toString(), QStringLiteral("零售价格"));
        header->moveSection(header->visualIndex(priceLogical), 0);
        QCOMPARE(grid.columns()[0].field, QStringLiteral("P_RetailPrice"));
        header->resizeSection(1, 175); // P_Name's section
        grid.setColumnVisible(grid.columnIndex("P_Brand"), false);
        grid.setRowHeight(31);
        grid.titleClick(grid.columnIndex("P_ID"));
        // The layout is written once, as one replace of the file; saved again unchanged, not at all.
        const int writes = IniFile::writesSoFar();
        grid.saveLayout(QStringLiteral("F_Part"));
        QCOMPARE(IniFile::writesSoFar(), writes + 1);
        grid.saveLayout(QStringLiteral("F_Part"));
        QCOMPARE(IniFile::writesSoFar(), writes + 1);
    }

    const IniFile ini(apphome::gridIni());
    QCOMPARE(ini.readString("F_Part", "DBGridEh1.P_RetailPrice").split(' ').value(0), QStringLiteral("0"));
    QCOMPARE(ini.readString("F_Part", "DBGridEh1.P_Name").split(' ').value(1), QStringLiteral("175"));
    QCOMPARE(ini.readString("F_Part", "DBGridEh1.P_Brand").split(' ').value(3), QStringLiteral("0"));
    QCOMPARE(ini.readString("F_Part", "DBGridEh1.P_ID").split(' ').mid(2, 3), (QStringList{"1", "1", "0"}));
    QCOMPARE(ini.readString("F_Part", "(Default)").split(' ').value(0), QStringLiteral("31"));

    // Reopened: the layout is restored before the rows come, and stays when they come.
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    grid.restoreLayout(QStringLiteral("F_Part"));
    loadParts(grid, set.db());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(visibleFields(grid), (QStringList{"P_RetailPrice", "P_ID", "P_Name", "P_StockUp", "P_StopUse"}));
    QCOMPARE(grid.columns()[grid.columnIndex("P_Name")].width, 175);
    QCOMPARE(grid.view()->horizontalHeader()->sectionSize(1), 175);
    QVERIFY(grid.view()->horizontalHeader()->isSectionHidden(2));
    QCOMPARE(grid.rowHeight(), 31);
    QCOMPARE(grid.view()->rowHeight(0), 31);
    // Sort markers are not restored.
    QVERIFY(grid.sortKeys().isEmpty());
    // The visual order on screen is the restored one.
    QHeaderView* header = grid.view()->horizontalHeader();
    QCOMPARE(header->logicalIndex(0), 3);
    QCOMPARE(header->logicalIndex(1), 0);

    // A layout written with commas and "-1" for true, as older installations have it.
    IniFile older(apphome::gridIni());
    older.eraseSection("F_Part");
    older.writeString("F_Part", "DBGridEh1.P_Name", "0,90,0,-1,-1,7,0");
    older.writeString("F_Part", "DBGridEh1.P_ID", "1, 60, 0, 1, -1, 7, 0");
    older.writeString("F_Part", "DBGridEh1.P_RetailPrice", "2,70,0,0,-1,7,0");
    grid.restoreLayout(older, "F_Part");
    QCOMPARE(visibleFields(grid).mid(0, 2), (QStringList{"P_Name", "P_ID"}));
    QCOMPARE(grid.columns()[0].width, 90);
    QVERIFY(!grid.columns()[grid.columnIndex("P_RetailPrice")].visible);
}

void TestDataGrid::twoGridsOfOneWindowKeepTheirOwnKeys()
{
    testing::TestHome home;
    DataGrid first(QStringLiteral("DBGridEh1"));
    DataGrid second(QStringLiteral("DBGridEh2"));
    first.setColumns({Column("P_ID", "编码").withWidth(60), Column("P_Name", "名称")});
    second.setColumns({Column("P_ID", "编码").withWidth(140), Column("Sl", "数量")});
    second.setColumnVisible(0, false);
    const int writes = IniFile::writesSoFar();
    DataGrid::saveLayouts(QStringLiteral("F_S_XS_TH"), {&first, &second});
    QCOMPARE(IniFile::writesSoFar(), writes + 1); // both grids in one write

    DataGrid again1(QStringLiteral("DBGridEh1"));
    DataGrid again2(QStringLiteral("DBGridEh2"));
    again1.setColumns({Column("P_ID", "编码"), Column("P_Name", "名称")});
    again2.setColumns({Column("P_ID", "编码"), Column("Sl", "数量")});
    again1.restoreLayout(QStringLiteral("F_S_XS_TH"));
    again2.restoreLayout(QStringLiteral("F_S_XS_TH"));
    QCOMPARE(again1.columns()[0].width, 60);
    QVERIFY(again1.columns()[0].visible);
    QCOMPARE(again2.columns()[0].width, 140);
    QVERIFY(!again2.columns()[0].visible);
}

void TestDataGrid::exportOpensAgainWithSameTitlesAndRows()
{
    testing::OpenSet set;
    addParts(set.db());
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    grid.setFilterRowVisible(true);
    loadParts(grid, set.db());
    grid.setColumnVisible(grid.columnIndex("P_Brand"), false);
    grid.moveColumn(grid.columnIndex("P_StockUp"), 0);
    grid.setFilterText("P_ID", QStringLiteral("0"));
    grid.titleClick(grid.columnIndex("P_RetailPrice"));
    QCOMPARE(grid.rowCount(), 2);

    const QString chosen = set.home.path("零件 列表");
    set.files.answerNext(chosen);
    const QString written = grid.exportInteractive();
    QCOMPARE(set.files.asked().size(), 1);
    QCOMPARE(set.files.asked()[0].kind, files::Kind::Save);
    QCOMPARE(set.files.asked()[0].caption, QStringLiteral("导出"));
    QCOMPARE(written, chosen + ".xlsx");
    QVERIFY(QFile::exists(written));
    QCOMPARE(set.messages.last(), QStringLiteral("导出完成！"));
    QCOMPARE(set.messages.shown().last().caption, QStringLiteral("系统信息"));

    excel::Workbook book;
    QVERIFY2(book.open(written), qPrintable(book.errorText()));
    QCOMPARE(book.rowCount(), 4);
    QCOMPARE(book.columnCount(), 5);
    // The figures as the grid shows them (0.005 as 0.01), then the footer line.
    const QStringList expected[] = {
        {"库存上限", "配件编码", "配件名称", "零售价格", "是否禁用"},
        {"1.5", "00007", "刹车油", "0.01", "√"},
        {"2", "00012", "刹车片", "1", ""},
        {"3.5", "记录数：", "2", "1.01", ""},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            QCOMPARE(book.cell(r + 1, c + 1), expected[r][c]);
    // Every shown title and row of the grid is there, in the order shown.
    const QList<int> shown = grid.visibleColumns();
    for (int c = 0; c < shown.size(); ++c) {
        QCOMPARE(book.cell(1, c + 1), grid.columns()[shown[c]].title);
        QCOMPARE(book.cell(2, c + 1).isEmpty(), grid.displayText(0, shown[c]).isEmpty());
    }
}

// A figure is exported as shown, to the cent (never -0.0014 for a shown 0.00), with the decimals
// and suffix the grid shows in its cell's format; the footer line closes the rows. The print shows
// the same texts.
void TestDataGrid::exportCarriesTheFiguresShown()
{
    testing::OpenSet set;
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns({Column("name", "名称").footerLabel("记录数："), Column("n", "笔数").footerCount(),
                     Column("je", "金额", 2).footerSum(), Column("bl", "周转比率", 2).withSuffix(QStringLiteral("%"))});
    grid.loadRows(set.db(), db::RowsQuery(QStringLiteral("select 'a' as name, 1 as n, -0.0014 as je, 16.4179 as bl "
                                                         "union all select 'b', 2, 2.005, null")));
    QCOMPARE(grid.displayText(0, 2), QStringLiteral("0.00"));
    QCOMPARE(grid.displayText(0, 3), QStringLiteral("16.42%"));
    QCOMPARE(grid.displayText(1, 3), QString());
    const report::GridPrintJob job = grid.printJob({});
    QCOMPARE(job.rows[0][3], QStringLiteral("16.42%"));
    QCOMPARE(job.footer, (QStringList{"记录数：", "2", "2.00", ""}));

    const QString path = set.home.path("shown.xlsx");
    QString error;
    QVERIFY2(grid.exportToXlsx(path, &error), qPrintable(error));
    excel::Workbook book;
    QVERIFY2(book.open(path), qPrintable(book.errorText()));
    QCOMPARE(book.rowCount(), 4);
    const QStringList expected[] = {
        {"名称", "笔数", "金额", "周转比率"},
        {"a", "1", "0", "16.42"},
        {"b", "2", "2.01", ""},
        {"记录数：", "2", "2", ""},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            QCOMPARE(book.cell(r + 1, c + 1), expected[r][c]);
    // The cells' formats show them as the grid does.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/styles.xml")});
    QVERIFY(unzip.waitForFinished(30000));
    const QByteArray styles = unzip.readAllStandardOutput();
    QVERIFY2(styles.contains(R"(formatCode="0.00&quot;%&quot;")"), styles.constData());
    QVERIFY2(styles.contains(R"(formatCode="0.00")"), styles.constData());
}

void TestDataGrid::exportFileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("file");
    QTest::newRow("no extension") << "/tmp/a" << "/tmp/a.xlsx";
    QTest::newRow("already .xlsx") << "/tmp/a.xlsx" << "/tmp/a.xlsx";
    QTest::newRow("upper case") << "/tmp/a.XLSX" << "/tmp/a.XLSX";
    QTest::newRow("old .xls") << "/tmp/a.xls" << "/tmp/a.xls.xlsx";
    QTest::newRow("dot in the name") << "/tmp/2024.05" << "/tmp/2024.05.xlsx";
}

void TestDataGrid::exportFileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, file);
    QCOMPARE(DataGrid::exportFileName(chosen), file);
}

void TestDataGrid::exportOfEmptyGridOrCancelledDialogDoesNothing()
{
    testing::OpenSet set;
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    loadParts(grid, set.db());
    QCOMPARE(grid.exportInteractive(), QString());
    QCOMPARE(set.files.asked().size(), 0);

    addParts(set.db());
    loadParts(grid, set.db());
    QCOMPARE(grid.exportInteractive(), QString()); // no name given: cancelled
    QCOMPARE(set.files.asked().size(), 1);
    QVERIFY(set.messages.shown().isEmpty());

    // A file that cannot be written is reported, not announced as done.
    const QString blocked = set.home.path("no/such/folder/list");
    set.files.answerNext(blocked);
    QCOMPARE(grid.exportInteractive(), QString());
    QCOMPARE(set.messages.shown().size(), 1);
    QVERIFY(set.messages.last().startsWith(QStringLiteral("导出失败：")));
}

void TestDataGrid::getDjIndex()
{
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    QCOMPARE(grid.GetDjIndex("P_RetailPrice"), 3);
    QCOMPARE(grid.GetDjIndex("P_ID"), 0);
    QCOMPARE(grid.GetDjIndex("NoSuchField"), 0);
    QCOMPARE(grid.GetDjIndex("p_retailprice"), 0); // exact names only
    grid.moveColumn(3, 1);
    QCOMPARE(grid.GetDjIndex("P_RetailPrice"), 1);
}

void TestDataGrid::columnChooserGuardedAndApplied()
{
    testing::OpenSet set;
    addParts(set.db());
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    loadParts(grid, set.db());

    // Refused: no chooser, nothing changes.
    int asked = 0;
    DataGrid::setColumnChooserGuard([&](QWidget*) { ++asked; return false; });
    QVERIFY(!grid.SeTtitle());
    QCOMPARE(asked, 1);
    QCOMPARE(grid.visibleColumns().size(), 6);

    DataGrid::setColumnChooserGuard([&](QWidget*) { ++asked; return true; });
    QStringList listed;
    QList<bool> ticked;
    testing::onNextModal([&](QWidget* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("设置显示列"));
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
        for (int i = 0; i < list->count(); ++i) {
            listed << list->item(i)->text();
            ticked << (list->item(i)->checkState() == Qt::Checked);
        }
        list->item(2)->setCheckState(Qt::Unchecked);
        list->item(4)->setCheckState(Qt::Unchecked);
        dialog->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
    });
    QVERIFY(grid.SeTtitle());
    QCOMPARE(asked, 2);
    QCOMPARE(listed, (QStringList{"配件编码", "配件名称", "品牌", "零售价格", "库存上限", "是否禁用"}));
    QCOMPARE(ticked, QList<bool>(6, true));
    QCOMPARE(visibleFields(grid), (QStringList{"P_ID", "P_Name", "P_RetailPrice", "P_StopUse"}));

    // "退出" leaves the columns as they were; the pop-up menu's first item is the chooser.
    testing::onNextModal([](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
        QCOMPARE(list->item(2)->checkState(), Qt::Unchecked);
        list->item(0)->setCheckState(Qt::Unchecked);
        dialog->findChild<QPushButton*>(QStringLiteral("SpeedButton2"))->click();
    });
    QCOMPARE(grid.popupMenu()->actions().first()->text(), QStringLiteral("设置显示列"));
    grid.popupMenu()->actions().first()->trigger();
    QCOMPARE(visibleFields(grid), (QStringList{"P_ID", "P_Name", "P_RetailPrice", "P_StopUse"}));
    DataGrid::setColumnChooserGuard(nullptr);
}

void TestDataGrid::findNextAndFindDialog()
{
    testing::OpenSet set;
    addParts(set.db());
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    loadParts(grid, set.db());
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    grid::FindOptions o;
    o.text = QStringLiteral("刹车");
    QVERIFY(grid.findNext(o));
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("00007"));
    QVERIFY(grid.findNext(o));
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("00012"));
    QVERIFY(grid.findNext(o)); // wraps round
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("00007"));

    o.text = QStringLiteral("a-1");
    o.match = grid::FindOptions::WholeCell;
    QVERIFY(grid.findNext(o));
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("A-1"));
    o.caseSensitive = true;
    QVERIFY(!grid.findNext(o));
    o.caseSensitive = false;
    o.text = QStringLiteral("2.50");
    o.field = QStringLiteral("P_RetailPrice");
    QVERIFY(grid.findNext(o));
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("A-1"));
    o.field = QStringLiteral("P_Name");
    QVERIFY(!grid.findNext(o));

    // Ctrl+F opens the dialog; a miss says so.
    grid.view()->setFocus();
    QTest::keyClick(grid.view(), Qt::Key_F, Qt::ControlModifier);
    auto* dialog = grid.findChild<QDialog*>();
    QVERIFY(dialog && dialog->isVisible());
    auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("FindText"));
    auto* next = dialog->findChild<QPushButton*>(QStringLiteral("FindNext"));
    text->setText(QStringLiteral("雨刮"));
    next->click();
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("B-2"));
    text->setText(QStringLiteral("轮胎"));
    next->click();
    QCOMPARE(set.messages.last(), QStringLiteral("没有找到“轮胎”"));
}

void TestDataGrid::printOfHundredLogLines()
{
    // Without a Simplified Chinese font the PDF would hold boxes and no text to read back.
    QVERIFY(QFontDatabase::families(QFontDatabase::SimplifiedChinese).size() > 0);
    testing::OpenSet set;
    for (int i = 1; i <= 100; ++i) {
        db::exec(set.db(), "insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)",
                 {QStringLiteral("2024-05-01 08:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                  QStringLiteral("admin"), QStringLiteral("日志第%1行").arg(i)});
    }
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns({Column("Date_Time", "日期时间").withWidth(150).footerLabel("记录数："),
                     Column("U_Name", "操作员").footerCount(),
                     Column("Content", "操作内容").withWidth(200)});
    grid.loadRows(set.db(), db::RowsQuery(QStringLiteral("select Date_Time,U_Name,Content from UseLog order by rowid")));
    QCOMPARE(grid.rowCount(), 100);

    const report::GridPrintJob job = grid.printJob({QStringLiteral("操作日志")});
    QCOMPARE(job.columns.size(), 3);
    QCOMPARE(job.columns[2].title, QStringLiteral("操作内容"));
    QCOMPARE(job.rows.size(), 100);
    QCOMPARE(job.footer, (QStringList{"记录数：", "100", ""}));

    const QString pdf = set.home.path("log.pdf");
    QString error;
    QVERIFY2(grid.printToPdf({QStringLiteral("操作日志")}, pdf, &error), qPrintable(error));
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    const int n = int(pages.size());
    QVERIFY2(n >= 2, "100 lines take more than one page");
    QVERIFY(pages[0].contains(QStringLiteral("操作日志")));
    QVERIFY(pages[0].contains(QStringLiteral("第1页/共%1页").arg(n)));
    QVERIFY(pages[0].contains(QStringLiteral("打印时间：")));
    QVERIFY(pages[n - 1].contains(QStringLiteral("第%1页/共%1页").arg(n)));
    const QString all = pages.join(QString());
    QVERIFY(all.contains(QStringLiteral("日志第1行")));
    QVERIFY(all.contains(QStringLiteral("日志第100行")));
}

void TestDataGrid::printedTicksFollowTheScreen()
{
    testing::OpenSet set;
    addParts(set.db());
    db::exec(set.db(), "update PartBasic set P_StopUse=1 where P_ID='A-1'");
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    loadParts(grid, set.db());
    grid.titleClick(grid.columnIndex("P_Name")); // the ticked rows away from the load order

    const report::GridPrintJob job = grid.printJob({QStringLiteral("配件信息表")});
    const int tick = int(grid.visibleColumns().indexOf(grid.columnIndex("P_StopUse")));
    QCOMPARE(job.columns[tick].alignment, Qt::Alignment(Qt::AlignCenter));
    QStringList printed, shown;
    for (int r = 0; r < grid.rowCount(); ++r) {
        printed << job.rows[r][0] + job.rows[r][tick];
        const QModelIndex cell = grid.view()->model()->index(r, grid.view()->horizontalHeader()->logicalIndex(tick));
        shown << job.rows[r][0] + (cell.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("√") : QString());
    }
    QCOMPARE(printed, shown);

    const QString pdf = set.home.path("parts.pdf");
    QString error;
    QVERIFY2(grid.printToPdf({QStringLiteral("配件信息表")}, pdf, &error), qPrintable(error));
    QStringList ticked;
    for (const QString& line : pdfText(pdf).split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("√")))
            ticked << line.simplified().section(QLatin1Char(' '), 0, 0);
    QCOMPARE(ticked, (QStringList{"A-1", "00007"})); // in the order shown
}

void TestDataGrid::queryModelIsReadToTheEnd()
{
    // QSqlQueryModel hands its rows out 256 at a time; the count must cover all of them.
    testing::OpenSet set;
    {
        db::Transaction t(set.db());
        for (int i = 0; i < 600; ++i)
            db::exec(set.db(), "insert into UseLog(Date_Time,U_Name,Content) values('2024-05-01','admin',:v0)",
                     {QString::number(i)});
        t.commit();
    }
    QSqlQueryModel model;
    auto select = [&](const QString& sql) {
        QSqlQuery q(set.db());
        QVERIFY(q.exec(sql));
        model.setQuery(std::move(q));
    };
    select("select Date_Time,U_Name,Content from UseLog");
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns({Column("Date_Time", "日期").footerLabel("记录数："), Column("Content", "内容").footerCount()});
    grid.setModel(&model);
    QCOMPARE(grid.rowCount(), 600);
    QCOMPARE(grid.footerText("Content"), QStringLiteral("600"));
    select("select Date_Time,U_Name,Content from UseLog where Content like '1%'");
    QCOMPARE(grid.footerText("Content"), QStringLiteral("111"));
}

namespace {
// Names with Chinese, letters of both cases, letters whose case folds specially, and empty cells.
const QVariant kNames[] = {
    QStringLiteral("刹车片"), QStringLiteral("刹车油 BRAKE"), QStringLiteral("Brake Pad"), QStringLiteral("bRAKE disc"),
    QString(""), QVariant(), QStringLiteral("机油滤芯"), QStringLiteral("Straße ÄÖ"), QStringLiteral("ΣΊΣΥΦΟΣ"),
    QStringLiteral("σίσυφος"), QStringLiteral("STRASSE äö"), QStringLiteral("İstanbul"), QStringLiteral("ＡＢＳ泵，Ｋ型"),
    QStringLiteral("abs泵"),
};
} // namespace

void TestDataGrid::filterKeepsExactlyTheSubstringMatches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("brand");
    for (const char* name : {"刹车", "brake", "BRAKE", "Ke", "车油 b", "a", "x-none", "ß", "SS", "ä", "Ö", "σ", "Σ", "ς",
                             "i", "İ", " ", "ａｂｓ", "ＡＢＳ", "，ｋ", "Abs泵"})
        QTest::newRow(name) << QString::fromUtf8(name) << QString();
    QTest::newRow("two columns") << QStringLiteral("b") << QStringLiteral("品牌a");
    QTest::newRow("brand alone") << QString() << QStringLiteral("B");
}

void TestDataGrid::filterKeepsExactlyTheSubstringMatches()
{
    QFETCH(QString, name);
    QFETCH(QString, brand);
    testing::OpenSet set;
    int id = 0;
    for (const QVariant& n : kNames) {
        for (const QVariant& b : {QVariant(QStringLiteral("品牌A")), QVariant(QStringLiteral("品牌b")), QVariant()})
            db::exec(set.db(), "insert into PartBasic(P_ID,P_Name,P_Brand) values(:v0,:v1,:v2)",
                     {QString::number(++id), n, b});
    }
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    grid.setFilterRowVisible(true);
    loadParts(grid, set.db());
    grid.setFilterText("P_Name", name);
    grid.setFilterText("P_Brand", brand);

    // What a plain substring match, ignoring case, keeps of the same rows.
    QStringList expected;
    QSqlQuery q = db::exec(set.db(), kPartsSql);
    while (q.next()) {
        if (q.value(1).toString().contains(name, Qt::CaseInsensitive)
            && q.value(2).toString().contains(brand, Qt::CaseInsensitive))
            expected << q.value(0).toString();
    }
    q.finish();
    QStringList shown;
    for (int r = 0; r < grid.rowCount(); ++r)
        shown << grid.value(r, "P_ID").toString();
    QCOMPARE(shown, expected);
    QCOMPARE(grid.footerText("P_Name"), QString::number(expected.size()));
}

// Loosening and clearing a filter bring the rows back as they were before it: the rows in key
// order, the current row kept and selected, the footer, the view's row list as long as the rows
// (the last one reachable at the bottom) and the same picture at each scroll position.
void TestDataGrid::clearedFilterShowsTheGridAsNeverFiltered()
{
    testing::OpenSet set;
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns({Column("code", "编码").footerLabel("记录数："), Column("name", "名称").withWidth(120).footerCount(),
                     Column("je", "金额", 2).footerSum()});
    grid.setFilterRowVisible(true);
    grid.loadRows(set.db(), db::RowsQuery(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                                                         "select printf('K%03d', i) as code, "
                                                         "case i % 3 when 0 then '刹车片 ' || i else '机油 ' || i end as name, "
                                                         "(i * 37) % 101 / 4.0 as je from n")));
    grid.titleClick(grid.columnIndex("je"));
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView* view = grid.view();
    QScrollBar* bar = view->verticalScrollBar();

    const QStringList codes = columnTexts(grid, "code");
    const int currentRow = int(codes.indexOf(QStringLiteral("K120"))); // 刹车片 120
    grid.setCurrentRow(currentRow);
    const int scrollMax = bar->maximum();
    const QStringList footers{grid.footerText("code"), grid.footerText("name"), grid.footerText("je")};
    auto pictures = [&] {
        QList<QImage> shots;
        for (int at : {0, scrollMax / 2, scrollMax}) {
            bar->setValue(at);
            QCoreApplication::processEvents();
            shots << grid.grab().toImage();
        }
        return shots;
    };
    const QList<QImage> before = pictures();

    grid.setFilterText("name", QStringLiteral("刹车片 1"));
    QVERIFY(grid.rowCount() > 1 && grid.rowCount() < 100);
    QCOMPARE(grid.currentValue("code").toString(), QStringLiteral("K120"));
    QCoreApplication::processEvents();
    grid.setFilterText("name", QStringLiteral("刹车"));
    QCOMPARE(grid.rowCount(), 100);
    QCOMPARE(view->verticalHeader()->count(), 100);
    QCOMPARE(grid.currentValue("code").toString(), QStringLiteral("K120"));
    grid.setFilterText("name", QString());
    QCoreApplication::processEvents();

    QCOMPARE(columnTexts(grid, "code"), codes);
    QCOMPARE(grid.currentRow(), currentRow);
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), currentRow);
    QCOMPARE((QStringList{grid.footerText("code"), grid.footerText("name"), grid.footerText("je")}), footers);
    QCOMPARE(view->verticalHeader()->count(), 300);
    QCOMPARE(bar->maximum(), scrollMax);
    QCOMPARE(pictures(), before);
    // What the window shows is what a fresh drawing gives.
    const QPixmap shown = grid.screen()->grabWindow(grid.winId());
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_RGB32), grid.grab().toImage().convertToFormat(QImage::Format_RGB32));
    const QRect last = view->visualRect(view->model()->index(299, 0));
    QVERIFY(view->viewport()->rect().contains(last));
    QCOMPARE(view->indexAt(last.center()).row(), 299);
}

// What changed while a filter was on shows once it is cleared: a new row height, a new query
// with fewer rows; and filtering over and over leaves the grid as one filter does.
void TestDataGrid::clearedFilterFollowsWhatChangedMeanwhile()
{
    testing::OpenSet set;
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns({Column("code", "编码"), Column("name", "名称").withWidth(500)});
    grid.setFilterRowVisible(true);
    grid.setFrozenColumns(1);
    const auto load = [&](int rows) {
        grid.loadRows(set.db(), db::RowsQuery(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                                             "select printf('K%04d', i) as code, case when i % 3 = 0 then '甲' else '乙' end as name from n")
                                                  .arg(rows)));
    };
    load(3000);
    grid.resize(300, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView* view = grid.view();
    auto* frozen = grid.findChild<QTableView*>(QStringLiteral("frozen"));
    QVERIFY(frozen && frozen->isVisible());
    // Every row reachable at the bottom and drawn level in both views, each row h pixels high.
    auto rowsLaidOut = [&](int rows, int h) {
        QCoreApplication::processEvents();
        for (QTableView* v : {view, frozen}) {
            QCOMPARE(v->verticalHeader()->count(), rows);
            QCOMPARE(v->verticalHeader()->length(), rows * h);
            QCOMPARE(v->verticalHeader()->selectionModel(), view->selectionModel());
        }
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const QRect last = view->visualRect(view->model()->index(rows - 1, 0));
        QVERIFY(view->viewport()->rect().contains(last));
        QCOMPARE(view->indexAt(last.center()).row(), rows - 1);
        QCOMPARE(frozen->rowAt(last.center().y()), rows - 1);
        view->verticalScrollBar()->setValue(0);
    };

    const int h = grid.rowHeight();
    grid.setFilterText("name", QStringLiteral("甲"));
    grid.setRowHeight(h + 6);
    grid.setFilterText("name", QString());
    rowsLaidOut(3000, h + 6);

    grid.setFilterText("name", QStringLiteral("甲"));
    load(2400);
    QCOMPARE(grid.rowCount(), 800);
    grid.setFilterText("name", QString());
    rowsLaidOut(2400, h + 6);

    grid.setCurrentRow(10);
    const int models = int(view->findChildren<QItemSelectionModel*>().size());
    for (int i = 0; i < 5; ++i) {
        grid.setFilterText("name", QStringLiteral("乙"));
        grid.setFilterText("name", QString());
    }
    QCOMPARE(grid.currentRow(), 10);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(int(view->findChildren<QItemSelectionModel*>().size()), models);
    rowsLaidOut(2400, h + 6);
}

// A filter that changes the row count draws the rows once (not once more when their layout
// follows) and the row scroll bar only where the bar then looks different; what the window
// shows stays what a fresh drawing gives.
void TestDataGrid::filterDrawsRowsOnceAndScrollBarOnlyWhenItChanges()
{
    testing::OpenSet set;
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns({Column("code", "编码"), Column("name", "名称").withWidth(120)});
    grid.setFilterRowVisible(true);
    grid.loadRows(set.db(), db::RowsQuery(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                                                         "select printf('K%04d', i) as code, case when i % 3 = 0 then '甲' else '乙' end as name from n")));
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QScrollBar* bar = grid.view()->verticalScrollBar();
    PaintCounter paints, rowPaints;
    bar->installEventFilter(&paints);
    grid.view()->viewport()->installEventFilter(&rowPaints);
    // Paints on screen are counted before a fresh drawing (which paints everything too).
    int drawn = 0, rowsDrawn = 0;
    auto shownAsDrawn = [&] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        drawn = paints.paints;
        rowsDrawn = rowPaints.paints;
        const QImage shown = grid.screen()->grabWindow(grid.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = grid.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return shown == fresh;
    };
    QVERIFY(shownAsDrawn());

    struct Step {
        const char* field;
        const char* filter;
        int rows;
        int scrollTo; // -1: left where it is
        int drawn;    // -1: either (the bar may go)
    };
    // At the top the handle keeps its least length over 1,000 rows and over 3,000: the bar is
    // not drawn again. Lower down the handle moves with the range; with every row in sight the
    // bar has nowhere to go.
    const Step steps[] = {
        {"name", "甲", 1000, -1, 0}, {"name", "", 3000, -1, 0},    {"name", "甲", 1000, 1500, 1},
        {"name", "", 3000, -1, 1},   {"code", "K0001", 1, -1, -1}, {"code", "", 3000, -1, -1},
    };
    for (const Step& step : steps) {
        if (step.scrollTo >= 0) {
            bar->setValue(step.scrollTo);
            // The current row goes along: a filter brings the current row into sight.
            grid.setCurrentRow(grid.view()->rowAt(0));
            QVERIFY(shownAsDrawn());
        }
        paints.paints = rowPaints.paints = 0;
        grid.setFilterText(step.field, QString::fromUtf8(step.filter));
        QCOMPARE(grid.rowCount(), step.rows);
        QVERIFY2(shownAsDrawn(), step.filter);
        QCOMPARE(rowsDrawn, 1);
        if (step.drawn >= 0)
            QCOMPARE(drawn > 0, step.drawn > 0);
    }
}

// A filter that hides the current row makes the first row shown current: the window's actions
// on "the current row" keep a row to act on. Only a filter that shows nothing leaves none.
void TestDataGrid::filterLeavesACurrentRowWhileRowsShow()
{
    testing::OpenSet set;
    addParts(set.db());
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    grid.setFilterRowVisible(true);
    grid.loadRows(set.db(), db::RowsQuery(QStringLiteral("select * from PartBasic order by P_ID")));
    grid.setCurrentRow(3);
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("B-2"));

    grid.setFilterText("P_Name", QStringLiteral("刹车"));
    QCOMPARE(grid.rowCount(), 2);
    QCOMPARE(grid.currentRow(), 0);
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("00007"));
    grid.setCurrentRow(1);
    grid.setFilterText("P_Name", QStringLiteral("刹车片")); // the current row still shows: it stays
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("00012"));
    grid.setFilterText("P_Name", QStringLiteral("没有"));
    QCOMPARE(grid.rowCount(), 0);
    QCOMPARE(grid.currentRow(), -1);
    grid.setFilterText("P_Name", QString());
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.currentRow(), 0);
    QCOMPARE(grid.view()->selectionModel()->selectedRows().size(), 1);
}

void TestDataGrid::focusedFilterBoxComesIntoSight_data()
{
    QTest::addColumn<int>("frozen");
    QTest::addColumn<bool>("rows");
    QTest::newRow("scrolled by columns") << 0 << true;
    QTest::newRow("frozen columns") << 2 << true;
    QTest::newRow("frozen columns, nothing shown") << 2 << false;
}

// A filter box reached with Tab while its column is scrolled out of sight is scrolled into
// sight, clear of the frozen columns: the operator sees what is typed.
void TestDataGrid::focusedFilterBoxComesIntoSight()
{
    QFETCH(int, frozen);
    QFETCH(bool, rows);
    testing::OpenSet set;
    QList<Column> columns;
    QStringList fields;
    for (int c = 0; c < 16; ++c) {
        columns << Column(QStringLiteral("c%1").arg(c), QStringLiteral("列%1").arg(c)).withWidth(90);
        fields << QStringLiteral("'%1' as c%2").arg(c).arg(c);
    }
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(columns);
    grid.setFilterRowVisible(true);
    grid.setFrozenColumns(frozen);
    grid.loadRows(set.db(), db::RowsQuery(QStringLiteral("select %1 from (select 1 union all select 2)").arg(fields.join(u','))));
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    if (!rows)
        grid.setFilterText("c5", QStringLiteral("没有"));
    QCOMPARE(grid.rowCount(), rows ? 2 : 0);

    QTableView* view = grid.view();
    QHeaderView* titles = view->horizontalHeader();
    const int covered = frozen * 90;
    const auto inSight = [&](int logical) {
        const int left = titles->sectionViewportPosition(logical);
        return left >= covered && left + titles->sectionSize(logical) <= view->viewport()->width();
    };
    QScrollBar* bar = view->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Far right from the left end, then back to the first box that scrolls.
    for (const int logical : {15, frozen, 9}) {
        QLineEdit* box = titles->findChild<QLineEdit*>(QStringLiteral("filter_c%1").arg(logical));
        QVERIFY(box);
        bar->setValue(logical == 15 ? 0 : bar->maximum());
        QVERIFY(!inSight(logical));
        box->setFocus(Qt::TabFocusReason);
        QVERIFY(box->hasFocus());
        QVERIFY2(inSight(logical), qPrintable(QString::number(logical)));
        QCOMPARE(box->geometry().left(), titles->sectionViewportPosition(logical));
    }
}

void TestDataGrid::shownRowsFollowEditsOfTheModel_data()
{
    QTest::addColumn<bool>("packed");
    QTest::newRow("query") << false;
    QTest::newRow("packed") << true;
}

void TestDataGrid::shownRowsFollowEditsOfTheModel()
{
    QFETCH(bool, packed);
    testing::OpenSet set;
    addParts(set.db());
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    loadParts(grid, set.db(), packed);
    grid.resize(700, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFilterText("P_Name", QStringLiteral("刹车"));
    grid.titleClick(grid.columnIndex("P_RetailPrice"));
    QCOMPARE(columnTexts(grid, "P_ID"), (QStringList{"00007", "00012"}));
    grid.setCurrentRow(1);

    // An edit of a filtered or sorted column places the row afresh; the current row stays.
    auto* rows = qobject_cast<grid::RowsModel*>(grid.sourceModel());
    QVERIFY(rows);
    const int nameColumn = int(rows->fields().indexOf("P_Name"));
    const int priceColumn = int(rows->fields().indexOf("P_RetailPrice"));
    QVERIFY(rows->setData(rows->index(3, nameColumn), QStringLiteral("刹车盘"))); // was 雨刮 (B-2)
    QCOMPARE(columnTexts(grid, "P_ID"), (QStringList{"00007", "00012", "B-2"}));
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("00012"));
    QVERIFY(rows->setData(rows->index(0, priceColumn), 0.001)); // 00007 stays first
    QVERIFY(rows->setData(rows->index(1, priceColumn), 99.0)); // 00012 goes last
    QCOMPARE(columnTexts(grid, "P_ID"), (QStringList{"00007", "B-2", "00012"}));
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("00012"));
    QCOMPARE(grid.footerText("P_RetailPrice"), QStringLiteral("109.13"));

    // A new row joins in its place; clearing the filter shows every row in sort order.
    rows->appendRow({"C-3", "刹车灯", "品牌C", 5.0, 1.0, 0});
    QCOMPARE(columnTexts(grid, "P_ID"), (QStringList{"00007", "C-3", "B-2", "00012"}));
    grid.clearFilters();
    QCOMPARE(columnTexts(grid, "P_ID"), (QStringList{"00007", "A-1", "C-3", "B-2", "00012"}));
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("00012"));

    // Without a filter an edit sorts afresh; filtering and clearing again keep the current row.
    QVERIFY(rows->setData(rows->index(1, priceColumn), 0.0)); // 00012 goes first
    QCOMPARE(columnTexts(grid, "P_ID"), (QStringList{"00012", "00007", "A-1", "C-3", "B-2"}));
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("00012"));
    grid.setFilterText("P_Name", QStringLiteral("刹车"));
    QCOMPARE(columnTexts(grid, "P_ID"), (QStringList{"00012", "00007", "C-3", "B-2"}));
    grid.setCurrentRow(2);
    grid.clearFilters();
    QCOMPARE(grid.currentValue("P_ID").toString(), QStringLiteral("C-3"));
    QCOMPARE(grid.currentRow(), 3);
}

void TestDataGrid::footerSumsFollowEditsOfShownAndHiddenRows_data() { shownRowsFollowEditsOfTheModel_data(); }

// The footer's sums are kept and moved by each edit: an edit of a hidden row leaves them, an
// edit of a shown one moves them by its difference, and clearing the filter sums every row
// with the edits in. The rows keep their sort order through it all.
void TestDataGrid::footerSumsFollowEditsOfShownAndHiddenRows()
{
    QFETCH(bool, packed);
    testing::OpenSet set;
    addParts(set.db());
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(partColumns());
    loadParts(grid, set.db(), packed);
    grid.setFilterText("P_Name", QStringLiteral("刹车"));
    grid.titleClick(grid.columnIndex("P_ID"));
    QCOMPARE(grid.footerSum("P_RetailPrice"), money::Fixed4::fromUnits(10050)); // 1 + 0.005
    QCOMPARE(grid.footerSum("P_StockUp"), money::Fixed4::fromUnits(35000));

    auto* rows = qobject_cast<grid::RowsModel*>(grid.sourceModel());
    QVERIFY(rows);
    const int idColumn = int(rows->fields().indexOf("P_ID"));
    const int priceColumn = int(rows->fields().indexOf("P_RetailPrice"));
    const auto rowOf = [&](const QString& id) {
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->index(r, idColumn).data().toString() == id)
                return r;
        return -1;
    };
    QVERIFY(rows->setData(rows->index(rowOf("B-2"), priceColumn), 100.0)); // hidden
    QCOMPARE(grid.footerSum("P_RetailPrice"), money::Fixed4::fromUnits(10050));
    QVERIFY(rows->setData(rows->index(rowOf("00007"), priceColumn), 2.5)); // shown: 1 + 2.5
    QCOMPARE(grid.footerSum("P_RetailPrice"), money::Fixed4::fromUnits(35000));
    QCOMPARE(grid.footerText("P_RetailPrice"), QStringLiteral("3.50"));
    QVERIFY(rows->setData(rows->index(rowOf("00012"), priceColumn), QVariant())); // a NULL counts 0
    QCOMPARE(grid.footerSum("P_RetailPrice"), money::Fixed4::fromUnits(25000));
    QCOMPARE(grid.footerSum("P_StockUp"), money::Fixed4::fromUnits(35000)); // other columns stay

    grid.clearFilters(); // 2.5 + 0 + 2.5 + 100
    QCOMPARE(grid.footerSum("P_RetailPrice"), money::Fixed4::fromUnits(1050000));
    QCOMPARE(columnTexts(grid, "P_ID"), (QStringList{"00007", "00012", "A-1", "B-2"}));
    grid.setFilterText("P_Name", QStringLiteral("刹车"));
    QCOMPARE(columnTexts(grid, "P_ID"), (QStringList{"00007", "00012"}));
    QCOMPARE(grid.footerSum("P_RetailPrice"), money::Fixed4::fromUnits(25000));

    // The sum over every row, kept while a filter is set, follows the edits made under it.
    QVERIFY(rows->setData(rows->index(rowOf("A-1"), priceColumn), 7.0)); // hidden: 2.5 + 0 + 7 + 100
    QCOMPARE(grid.footerSum("P_RetailPrice"), money::Fixed4::fromUnits(25000));
    grid.clearFilters();
    QCOMPARE(grid.footerSum("P_RetailPrice"), money::Fixed4::fromUnits(1095000));
}

void TestDataGrid::packedRowsGiveWhatTheDriverGives()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    addParts(db);
    // Every storage class, a parameter named before its number, a null text bound as ''.
    const QString sql = QStringLiteral(
        "select P_ID,P_Name,P_Brand,P_RetailPrice,P_StopUse,case when P_ID='A-1' then x'00ff10' end as b,length(P_Name) as n,:v1 as t,:v2 as e from PartBasic "
        "where P_ID<>:v0 or P_Name like :v1 order by P_ID");
    const QVariantList args{QStringLiteral("00012"), QStringLiteral("%滤%"), QVariant(QString())};

    // The driver's own values, read row by row.
    QList<QVariantList> driver;
    {
        QSqlQuery d = db::exec(db, sql, args);
        while (d.next()) {
            QVariantList row;
            for (int c = 0; c < d.record().count(); ++c)
                row << d.value(c);
            driver << row;
        }
    }
    grid::RowsModel packed;
    packed.loadRows(db, db::RowsQuery(sql, args));
    QCOMPARE(packed.fields(), (QStringList{"P_ID", "P_Name", "P_Brand", "P_RetailPrice", "P_StopUse", "b", "n", "t", "e"}));
    QCOMPARE(packed.rowCount(), 3);
    QCOMPARE(driver.size(), 3);
    for (int r = 0; r < packed.rowCount(); ++r) {
        for (int c = 0; c < packed.columnCount(); ++c) {
            const QVariant a = driver[r][c];
            const QVariant b = packed.index(r, c).data();
            QCOMPARE(b.typeId(), a.typeId());
            QCOMPARE(b.isNull(), a.isNull());
            QCOMPARE(b, a);
        }
    }
    // A statement without rows gives its fields.
    {
        grid::RowsModel none;
        none.loadRows(db, db::RowsQuery(QStringLiteral("select P_ID from PartBasic where 0")));
        QCOMPARE(none.rowCount(), 0);
        QCOMPARE(none.fields(), QStringList{QStringLiteral("P_ID")});
    }
    QCOMPARE(packed.index(1, 5).data().toByteArray(), QByteArray("\x00\xff\x10", 3));
    QVERIFY(packed.index(2, 2).data().isNull()); // 雨刮 has no brand
    QCOMPARE(packed.index(0, 8).data(), QVariant(QString("")));

    // Many rows, texts of one to three length bytes: every row keeps its own values.
    const QString manySql = QStringLiteral(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<:v0) "
        "select i, 'part'||i as t, case when i%7000=0 then printf('%.*c', i, 'x') end as long from n");
    grid::RowsModel many;
    many.loadRows(db, db::RowsQuery(manySql, {140000}));
    QCOMPARE(many.rowCount(), 140000);
    for (int r : {0, 63, 64, 127, 1023, 1024, 1025, 2047, 2048, 2049, 6999, 13999, 67583, 67584, 100000, 139999}) {
        QCOMPARE(many.index(r, 0).data().toLongLong(), qlonglong(r + 1));
        QCOMPARE(many.index(r, 1).data().toString(), QStringLiteral("part%1").arg(r + 1));
        QCOMPARE(many.index(r, 2).data().toString(), (r + 1) % 7000 ? QString() : QString(r + 1, u'x'));
    }

    // A failing statement throws with the driver's text and keeps the rows.
    try {
        packed.loadRows(db, db::RowsQuery(QStringLiteral("select nothere from PartBasic")));
        QFAIL("no error");
    } catch (const db::DbError& e) {
        QVERIFY(e.text().contains(QStringLiteral("nothere")));
    }
    QCOMPARE(packed.rowCount(), 3);
    QCOMPARE(packed.index(0, 0).data().toString(), QStringLiteral("00007"));
}

// Cells are kept in four bytes while they fit and in eight once one of their chunk does not, with
// one type until one differs, and a short text met again kept once: every value comes back as the
// driver gives it, before and after the cell that widens its chunk (in the growing first chunk
// and in a later one), at the bounds of 32 bits, reals of four decimals or more (-0.0 keeps its
// sign), a column of every type, repeated texts, and texts past one larger than a text chunk.
void TestDataGrid::cellsKeepTheirValuesWhateverTheirSize()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const QString sql = QStringLiteral(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<3100) select "
        "case i when 700 then 1099511627776 when 2100 then 2147483647 when 2101 then -2147483648 "
        "  when 2102 then 2147483648 when 2103 then -2147483649 else i end as i, "
        "case i when 500 then 0.1+0.2 when 1100 then -0.0 when 1500 then 214748.3647 when 1501 then -214748.3648 "
        "  when 1502 then 214748.3648 when 2100 then -0.0 when 2101 then 1e-5 when 2500 then 1e300 when 3090 then -0.0 "
        "  else round(i*1.37, 2) end as r, "
        "case when i<=100 then 'u'||i when i=2600 then cast('00010' as blob) when i between 1025 and 2048 then null else "
        "  case i%5 when 0 then '配件'||i when 1 then i when 2 then null when 3 then i+0.25 else x'01ff' end end as m, "
        "case i when 1200 then printf('%.*c', 70000, 'y') when 1201 then printf('%.*c', 65530, 'z') "
        "  when 1202 then '' else printf('%05d', i%2900) end as t "
        "from n");
    QList<QVariantList> driver;
    QSqlQuery d = db::exec(db, sql);
    while (d.next())
        driver << QVariantList{d.value(0), d.value(1), d.value(2), d.value(3)};
    QCOMPARE(driver.size(), 3100);
    QCOMPARE(driver[1099][1].typeId(), QMetaType::Double);
    QVERIFY(std::signbit(driver[1099][1].toDouble()));

    grid::RowsModel m;
    m.loadRows(db, db::RowsQuery(sql));
    QCOMPARE(m.rowCount(), 3100);
    for (int r = 0; r < 3100; ++r) {
        for (int c = 0; c < 4; ++c) {
            const QVariant want = driver[r][c];
            const QVariant got = m.index(r, c).data();
            if (got.typeId() != want.typeId() || got.isNull() != want.isNull() || got != want
                || (want.typeId() == QMetaType::Double && std::signbit(got.toDouble()) != std::signbit(want.toDouble())))
                QFAIL(qPrintable(QStringLiteral("row %1 column %2: %3, the driver %4").arg(r).arg(c).arg(got.toString(), want.toString())));
        }
    }
}

// Rows written cell by cell read back as a loaded query's would: texts (UTF-8 of any length),
// reals, integers and NULL, past the chunk edges; a row left unfinished is dropped, and rows of
// the wrong width leave the model empty.
void TestDataGrid::writtenRowsReadBackAsLoadedOnes()
{
    grid::RowsModel m;
    m.setFields({QStringLiteral("t"), QStringLiteral("r"), QStringLiteral("i"), QStringLiteral("n")});
    grid::PackedRows w(4);
    const int n = 2100;
    for (int r = 0; r < n; ++r) {
        w.text(r % 500 ? QStringLiteral("火花塞%1").arg(r) : QString(r, u'配')).real(r + 0.25).integer(r);
        r % 3 ? w.null() : w.text(QString());
    }
    w.text(QStringLiteral("half")).real(1);
    QCOMPARE(w.rows(), n);
    m.setRows(std::move(w));
    QCOMPARE(m.rowCount(), n);
    for (int r : {0, 1, 63, 64, 1023, 1024, 2047, 2048, n - 1}) {
        QCOMPARE(m.index(r, 0).data(), QVariant(r % 500 ? QStringLiteral("火花塞%1").arg(r) : QString(r, u'配')));
        QCOMPARE(m.index(r, 1).data(), QVariant(r + 0.25));
        QCOMPARE(m.index(r, 2).data(), QVariant(qlonglong(r)));
        QCOMPARE(m.index(r, 3).data().isNull(), r % 3 != 0);
        QCOMPARE(m.index(r, 3).data().toString(), QString());
    }
    // A model shown in a grid sums and sorts them as any other rows.
    grid::DataGrid grid(QStringLiteral("G"));
    grid.setColumns({grid::Column(QStringLiteral("t"), QStringLiteral("T")),
                     grid::Column(QStringLiteral("r"), QStringLiteral("R"), 2).footerSum(2)});
    grid.setModel(&m);
    QCOMPARE(grid.footerText(1), QStringLiteral("2204475.00"));
    grid::PackedRows wrong(3);
    wrong.text(QStringLiteral("x")).real(1).integer(2);
    m.setRows(std::move(wrong));
    QCOMPARE(m.rowCount(), 0);
}

// Rows written in two parts and appended read back as the same rows written in one: split where
// the first part fills whole chunks (taken as they are, the later part's texts moved past the
// first's) or anywhere (copied), a row left unfinished on either side dropped, a column's cells
// of several kinds, narrow and wide; and packRows writes the same rows alongside on a reader.
void TestDataGrid::rowsWrittenApartAppend()
{
    const QStringList fields{QStringLiteral("t"), QStringLiteral("r"), QStringLiteral("i"), QStringLiteral("m")};
    const int n = 5000;
    const auto write = [](grid::PackedRows& w, int r) {
        if (r % 700 == 5)
            w.text(QString(20000 + r, u'长')); // a text chunk of its own
        else
            w.text(r % 3 ? QStringLiteral("配件%1").arg(r % 40) : QStringLiteral("件号-%1-%2").arg(r).arg(QString(r % 60, u'x')));
        w.real(r % 1000 == 999 ? 1.0 / 3 + r : r * 0.25);
        w.integer(r % 2000 == 1999 ? qint64(1) << 40 : r);
        switch (r % 4) {
        case 0: w.null(); break;
        case 1: w.text(QStringLiteral("m%1").arg(r)); break;
        case 2: w.real(r + 0.5); break;
        default: w.integer(-r); break;
        }
    };
    grid::RowsModel whole;
    whole.setFields(fields);
    {
        grid::PackedRows w(4);
        for (int r = 0; r < n; ++r)
            write(w, r);
        whole.setRows(std::move(w));
    }
    QCOMPARE(whole.rowCount(), n);
    // The first n rows of m are whole's.
    const auto same = [&](const grid::RowsModel& m, const QString& what) {
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < 4; ++c) {
                const QVariant want = whole.index(r, c).data(), got = m.index(r, c).data();
                if (got.typeId() != want.typeId() || got != want)
                    return QStringLiteral("%1: row %2 column %3: %4, wanted %5").arg(what).arg(r).arg(c).arg(got.toString(), want.toString());
            }
        }
        return QString();
    };
    for (const int cut : {0, 1024, 2048, 4096, 4608, 1000, 2500, n}) {
        for (const bool unfinished : {false, true}) {
            const QString what = QStringLiteral("cut at %1%2").arg(cut).arg(unfinished ? QStringLiteral(", unfinished rows") : QString());
            grid::PackedRows first(4), later(4);
            for (int r = 0; r < cut; ++r)
                write(first, r);
            for (int r = cut; r < n; ++r)
                write(later, r);
            if (unfinished) {
                first.text(QStringLiteral("unfinished")).real(1);
                later.integer(7);
            }
            first.append(std::move(later));
            QCOMPARE(first.rows(), n);
            QCOMPARE(later.rows(), 0);
            // Rows written after the append follow on.
            first.text(QStringLiteral("after")).real(2).integer(3).null();
            grid::RowsModel m;
            m.setFields(fields);
            m.setRows(std::move(first));
            QCOMPARE(m.rowCount(), n + 1);
            QCOMPARE(m.index(n, 0).data(), QVariant(QStringLiteral("after")));
            QCOMPARE(m.index(n, 2).data(), QVariant(qlonglong(3)));
            const QString wrong = same(m, what);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }
    // Written by packRows on a reader, the later half alongside (enough rows for halves).
    const int many = 20000;
    grid::RowsModel inOrder, packed;
    inOrder.setFields(fields);
    packed.setFields(fields);
    {
        grid::PackedRows w(4);
        for (int r = 0; r < many; ++r)
            write(w, r);
        inOrder.setRows(std::move(w));
    }
    testing::OpenSet set;
    packed.setRows(testing::readOnReader<grid::PackedRows>(set.db(), [&](const QSqlDatabase& reader) {
        return grid::packRows(reader, 4, std::size_t(many), [&](grid::PackedRows& out, std::size_t r) { write(out, int(r)); });
    }));
    QCOMPARE(packed.rowCount(), many);
    for (int r = 0; r < many; ++r) {
        for (int c = 0; c < 4; ++c) {
            const QVariant want = inOrder.index(r, c).data(), got = packed.index(r, c).data();
            if (got.typeId() != want.typeId() || got != want)
                QFAIL(qPrintable(QStringLiteral("packRows: row %1 column %2: %3, wanted %4").arg(r).arg(c).arg(got.toString(), want.toString())));
        }
    }
}

// A connection held by a static closes at exit, after the kept results' own statics would have
// gone: letting go of its entries then must not touch freed memory (the process ends cleanly).
void TestDataGrid::keptRowsLetGoOfAConnectionClosedAtExit()
{
    static QTemporaryDir dir;
    static QSqlDatabase db = [] {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("closedAtExit"));
        d.setDatabaseName(dir.path() + QStringLiteral("/atexit.db"));
        d.open();
        return d;
    }();
    QVERIFY(db.isOpen());
    db::exec(db, QStringLiteral("create table Big as with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                                "select i from n"));
    grid::RowsModel m;
    m.loadRows(db, db::RowsQuery(QStringLiteral("select i from Big")));
    QCOMPARE(m.rowCount(), 3000);
}

// A large result loaded again comes from the kept rows only while nothing changed: a write on
// the same connection, a commit by another, a new table under the name, and a statement that
// reads chance all load afresh.
void TestDataGrid::keptRowsServeOnlyUnchangedData()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    db::exec(db, QStringLiteral("create table Big(i integer, t text)"));
    db::exec(db, QStringLiteral("insert into Big with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                                "select i, 'row'||i from n"));
    const QString sql = QStringLiteral("select i, t from Big where i>:v0 order by i");
    const auto count = [&](const QString& statement = {}, const QVariantList& args = {0}) {
        grid::RowsModel m;
        m.loadRows(db, db::RowsQuery(statement.isEmpty() ? sql : statement, args));
        return m.rowCount();
    };
    QCOMPARE(count(), 3000);
    QCOMPARE(count(), 3000);
    QCOMPARE(count({}, {1000}), 2000);
    db::exec(db, QStringLiteral("delete from Big where i=5"));
    QCOMPARE(count(), 2999);
    {
        const QString other = QStringLiteral("keptOther");
        {
            const QString file = db::scalar(db, QStringLiteral("select file from pragma_database_list where name='main'")).toString();
            QSqlDatabase second = db::openSqlite(other, file);
            db::exec(second, QStringLiteral("insert into Big(i,t) values(4000,'late')"));
        }
        db::closeConnection(other);
    }
    QCOMPARE(count(), 3000);
    db::exec(db, QStringLiteral("drop table Big"));
    db::exec(db, QStringLiteral("create table Big(i integer, t text)"));
    QCOMPARE(count(), 0);
    db::exec(db, QStringLiteral("insert into Big with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                                "select i, 'row'||i from n"));
    const auto firstValue = [&](const QString& statement) {
        grid::RowsModel m;
        m.loadRows(db, db::RowsQuery(statement));
        return m.index(0, 0).data();
    };
    const QString chance = QStringLiteral("select random() from Big");
    QVERIFY(firstValue(chance) != firstValue(chance));

    // Rows held by a model stay when the kept ones are let go.
    grid::RowsModel held;
    held.loadRows(db, db::RowsQuery(sql, {0}));
    grid::forgetKeptRows();
    QCOMPARE(held.rowCount(), 3000);
    QCOMPARE(held.index(2999, 1).data().toString(), QStringLiteral("row3000"));

    // Another connection commits while the rows are being read, past the size that is kept: the
    // rows are the snapshot's, and loading again sees the commit.
    struct Late {
        QString file;
        bool done = false;
    } late{db::scalar(db, QStringLiteral("select file from pragma_database_list where name='main'")).toString()};
    const auto commitOnce = [](sqlite3_context* c, int, sqlite3_value** v) {
        auto* l = static_cast<Late*>(sqlite3_user_data(c));
        if (!l->done && sqlite3_value_int(v[0]) == 2500) {
            l->done = true;
            {
                QSqlDatabase second = db::openSqlite(QStringLiteral("keptLate"), l->file);
                db::exec(second, QStringLiteral("insert into Big(i,t) values(5000,'mid-read')"));
            }
            db::closeConnection(QStringLiteral("keptLate"));
        }
        sqlite3_result_int(c, sqlite3_value_int(v[0]));
    };
    sqlite3* h = *static_cast<sqlite3* const*>(db.driver()->handle().data());
    QCOMPARE(sqlite3_create_function_v2(h, "commit_at", 1, SQLITE_UTF8, &late, commitOnce, nullptr, nullptr, nullptr),
             SQLITE_OK);
    const QString hooked = QStringLiteral("select commit_at(i), t from Big where i>:v0 order by i");
    QCOMPARE(count(hooked), 3000);
    QVERIFY(late.done);
    QCOMPARE(count(hooked), 3001);
}

// A large result is taken again while a grid shows it; once no grid does, its memory goes.
void TestDataGrid::rowsGoBackWhenNoGridShowsThem()
{
    testing::OpenSet set;
    const QString sql = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                                       "select i, 'row'||i as t from n");
    const qint64 before = grid::heldRowBytes();
    {
        auto first = std::make_unique<DataGrid>(QStringLiteral("DBGridEh1"));
        first->loadRows(set.db(), db::RowsQuery(sql));
        QCOMPARE(first->rowCount(), 3000);
        const qint64 held = grid::heldRowBytes() - before;
        QVERIFY(held >= 3000 * 4);
        DataGrid second(QStringLiteral("DBGridEh2"));
        second.loadRows(set.db(), db::RowsQuery(sql));
        QCOMPARE(second.value(2999, "t").toString(), QStringLiteral("row3000"));
        QCOMPARE(grid::heldRowBytes() - before, held); // the same rows, shown twice
        first.reset();
        QCOMPARE(grid::heldRowBytes() - before, held);
    }
    QCOMPARE(grid::heldRowBytes(), before);
}

// A lookup column reads as a left join on the lookup's first row of each code would: codes
// match whatever the case of their ASCII letters, a code not found, a NULL name, a NULL code and
// a cell that is no text read NULL; kept rows follow a renamed code; a lookup that cannot be
// read leaves the model as it was.
void TestDataGrid::lookupShowsNamesAsALeftJoinWould()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    db::exec(db, QStringLiteral("create table Names(id integer primary key, code text collate nocase, name text)"));
    db::exec(db, QStringLiteral("insert into Names(code,name) values('ab','甲'),('AB','乙'),('cd',null),('ef','戊'),"
                                "('Ü','丙'),(null,'丁')"));
    db::exec(db, QStringLiteral("create table Rows(i integer primary key, code)"));
    // Each code and the name it shows; only ASCII letters match in either case, as with NOCASE.
    const QList<std::pair<QVariant, QString>> cases{
        {"Ab", "甲"}, {"ab", "甲"}, {"cd", "null"}, {"zz", "null"}, {QVariant(), "null"}, {7, "null"},
        {"ef", "戊"}, {"ü", "null"}, {"Ü", "丙"}, {"EF", "戊"}, {"", "null"}};
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        const auto& [code, name] = cases[i % cases.size()];
        db::exec(db, QStringLiteral("insert into Rows(i,code) values(:v0,:v1)"), {i, code});
        expected << name;
    }
    const db::Lookup lookup{QStringLiteral("code"), QStringLiteral("select code, name from Names order by id")};
    const QString sql = QStringLiteral("select i, code from Rows where i<:v0 order by i");
    const auto shown = [](const grid::RowsModel& m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) {
            const QVariant v = m.index(r, 1).data();
            out << (v.isNull() ? QStringLiteral("null") : v.toString());
        }
        return out;
    };
    for (const int rows : {11, 3000, 3000}) { // a small result, a large one, the large one kept
        grid::RowsModel m;
        m.loadRows(db, db::RowsQuery(sql, {rows}, lookup));
        QCOMPARE(m.fields(), (QStringList{"i", "code"}));
        QCOMPARE(shown(m), expected.mid(0, rows));
    }

    db::exec(db, QStringLiteral("update Names set name='己' where code='ef'"));
    grid::RowsModel m;
    m.loadRows(db, db::RowsQuery(sql, {3000}, lookup));
    QCOMPARE(m.index(6, 1).data().toString(), QStringLiteral("己"));
    QCOMPARE(m.index(2998, 1).data().toString(), QStringLiteral("己")); // 2998 % 11 == 6

    for (const db::Lookup& wrong : {db::Lookup{QStringLiteral("nope"), lookup.sql},
                                    db::Lookup{QStringLiteral("code"), QStringLiteral("select code from Names")},
                                    db::Lookup{QStringLiteral("code"), QStringLiteral("select code, name from Nowhere")}}) {
        QVERIFY_THROWS_EXCEPTION(db::DbError, m.loadRows(db, db::RowsQuery(sql, {3000}, wrong)));
        QCOMPARE(m.rowCount(), 3000);
        QCOMPARE(m.index(0, 1).data().toString(), QStringLiteral("甲"));
    }
}

// Texts sort as QCollator orders them for Chinese ignoring case; equal texts keep their order.
void TestDataGrid::textSortFollowsTheChineseCollationIgnoringCase()
{
    const QStringList texts{"雨刮", "刹车片", "abc", "ABD", "Abc", "张伟", "长城", "重庆", "10号", "1号", "2号",
                            "", "é", "e", "机油滤芯", "Zhang", "z", "刹车油", "abc "};
    grid::RowsModel model;
    model.setFields({"t", "n"});
    QList<QVariantList> rows;
    for (int i = 0; i < texts.size(); ++i)
        rows << QVariantList{texts[i], i};
    model.setRows(rows);
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setModel(&model);
    grid.titleClick(grid.columnIndex("t"));

    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<int> expected(texts.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](int a, int b) { return collator.compare(texts[a], texts[b]) < 0; });
    QList<int> shown;
    for (int r = 0; r < grid.rowCount(); ++r)
        shown << grid.value(r, "n").toInt();
    QCOMPARE(shown, expected);
}

// Tab walks the cells and leaves the grid past the last one, Shift+Tab past the first (a hidden
// column skipped), to the boxes before and after it; an empty grid is passed at once.
void TestDataGrid::tabLeavesTheGridPastItsEnds()
{
    testing::OpenSet set;
    addParts(set.db());
    QWidget host;
    auto* v = new QVBoxLayout(&host);
    auto* before = new QLineEdit(&host);
    auto* grid = new DataGrid(QStringLiteral("DBGridEh1"), &host);
    auto* after = new QLineEdit(&host);
    v->addWidget(before);
    v->addWidget(grid);
    v->addWidget(after);
    grid->setColumns(partColumns());
    grid->setColumnVisible(grid->columnIndex(QStringLiteral("P_StopUse")), false);
    loadParts(*grid, set.db());
    host.show();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    QTableView* view = grid->view();
    const auto key = [&](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k, k == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        return QApplication::focusWidget();
    };
    const int last = int(partColumns().size()) - 2; // the last shown column
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(view->model()->index(0, 1));
    QCOMPARE(key(Qt::Key_Tab), view); // within the grid: the next cell
    QCOMPARE(view->currentIndex().column(), 2);
    view->setCurrentIndex(view->model()->index(0, 0));
    QCOMPARE(key(Qt::Key_Backtab), before);
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(view->model()->index(3, last));
    QCOMPARE(key(Qt::Key_Tab), after);
    // Without rows the grid is one stop.
    grid->setFilterText(QStringLiteral("P_ID"), QStringLiteral("none"));
    QCOMPARE(grid->rowCount(), 0);
    view->setFocus(Qt::TabFocusReason);
    QCOMPARE(key(Qt::Key_Backtab), before);
}


// No action reads the rows while a cell is being typed over: whatever starts it, the grid hands
// over what was typed first. A figure the grid refuses (it rounds to 0 at the column's places)
// stops the button, shortcut or function key that closed the editor, as a box's refusal does.
void TestDataGrid::typedCellHandedOverBeforeAnyAction_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("typed");
    for (const char* a : {"tool", "push", "menu", "shortcut", "key"})
        QTest::newRow(a) << QString::fromLatin1(a) << QStringLiteral("7");
    for (const char* a : {"tool", "push", "shortcut", "key"})
        QTest::addRow("%s after a refused figure", a) << QString::fromLatin1(a) << QStringLiteral("0.0004");
}

void TestDataGrid::typedCellHandedOverBeforeAnyAction()
{
    QFETCH(QString, action);
    QFETCH(QString, typed);
    testing::MessageRecorder messages;
    TypingWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTableView* v = w.grid->view();
    v->setFocus();
    v->setCurrentIndex(v->model()->index(1, 1));
    // The first key opens the editor.
    QTest::keyClicks(v, typed.left(1));
    QLineEdit* editor = openEditor(*w.grid);
    QVERIFY(editor);
    QTest::keyClicks(editor, typed.mid(1));
    QCOMPARE(editor->text(), typed);
    QVERIFY(w.typed.isEmpty());
    if (action == QStringLiteral("tool")) {
        QTest::mouseClick(w.tool, Qt::LeftButton);
    } else if (action == QStringLiteral("push")) {
        QTest::mouseClick(w.push, Qt::LeftButton);
    } else if (action == QStringLiteral("menu")) {
        w.grid->popupMenu()->popup(w.mapToGlobal(QPoint(10, 10)));
        w.menuAction->trigger();
        w.grid->popupMenu()->hide();
    } else if (action == QStringLiteral("shortcut")) {
        QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
    } else {
        QTest::keyClick(editor, Qt::Key_F8);
    }
    if (typed != QStringLiteral("7")) {
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("数量太小，会舍入为0：") + typed});
        QCOMPARE(w.acted, QStringList());
        QVERIFY(!openEditor(*w.grid));
        QCoreApplication::processEvents();
        QCOMPARE(w.typed, QStringList());
        return;
    }
    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(w.acted, QStringList{action + QStringLiteral("|1:sl=7")});
    QVERIFY(!openEditor(*w.grid));
    // Nothing is handed over twice.
    QCoreApplication::processEvents();
    QCOMPARE(w.typed, QStringList{QStringLiteral("1:sl=7")});
}

// A double-click on a row or below the last one (an empty grid too) is the owner's action; it
// opens no cell for typing.
void TestDataGrid::doubleClickOnRowsOrBelowThem()
{
    TypingWindow w;
    int runs = 0;
    w.grid->setDoubleClickAction([&] { ++runs; });
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTableView* v = w.grid->view();
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(0, 1)).center());
    QCOMPARE(runs, 1);
    QVERIFY(!openEditor(*w.grid));
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, QPoint(10, v->viewport()->height() - 5));
    QCOMPARE(runs, 2);
    w.rows->clear();
    QCOMPARE(w.grid->rowCount(), 0);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->viewport()->rect().center());
    QCOMPARE(runs, 3);
}

// A column a right bars stays hidden whatever a layout says, is not offered by the chooser,
// and a layout saved meanwhile keeps the operator's own choice: granted later, it shows.
void TestDataGrid::barredColumnHiddenWhateverTheLayout()
{
    testing::OpenSet set;
    addParts(set.db());
    const auto columns = [](bool barred) {
        QList<Column> c = partColumns();
        c[2].barredIf(barred); // "品牌"
        return c;
    };
    {
        DataGrid shown(QStringLiteral("DBGridEh1"));
        shown.setColumns(columns(false));
        shown.saveLayout(QStringLiteral("F_Part"));
    }
    {
        DataGrid barred(QStringLiteral("DBGridEh1"));
        barred.setColumns(columns(true));
        barred.restoreLayout(QStringLiteral("F_Part"));
        loadParts(barred, set.db());
        QCOMPARE(visibleFields(barred), (QStringList{"P_ID", "P_Name", "P_RetailPrice", "P_StockUp", "P_StopUse"}));
        QStringList listed;
        testing::onNextModal([&](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            list->item(0)->setCheckState(Qt::Unchecked); // "配件编码"
            dialog->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
        });
        QVERIFY(barred.chooseColumns());
        QCOMPARE(listed, (QStringList{"配件编码", "配件名称", "零售价格", "库存上限", "是否禁用"}));
        QCOMPARE(visibleFields(barred), (QStringList{"P_Name", "P_RetailPrice", "P_StockUp", "P_StopUse"}));
        barred.saveLayout(QStringLiteral("F_Part"));
    }
    DataGrid granted(QStringLiteral("DBGridEh1"));
    granted.setColumns(columns(false));
    granted.restoreLayout(QStringLiteral("F_Part"));
    loadParts(granted, set.db());
    QCOMPARE(visibleFields(granted), (QStringList{"P_Name", "P_Brand", "P_RetailPrice", "P_StockUp", "P_StopUse"}));
}

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"

void TestDataGrid::typedFigureStaysOnItsLine_data()
{
    // Steps: "t<text>" types text where the focus is (the first key opens the cell's editor),
    // "k<key>" presses Down, Tab, Return or F8, "c<row>" clicks the quantity cell of a row,
    // "s" sorts by the code, descending. Paced: the events run between keys, as for an operator;
    // otherwise they run only at the end (keys come faster than the window takes them).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("paced");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("place");   // current line and field after the steps
    QTest::addColumn<QString>("acted");   // the lines F8 acted on
    const auto row = [](const char* name, const char* steps, bool paced, const char* stored, const char* place, const char* acted = "") {
        QTest::newRow(name) << QString::fromLatin1(steps).split(u' ') << paced << QString::fromLatin1(stored)
                            << QString::fromLatin1(place) << QString::fromLatin1(acted);
    };
    row("down", "t5 kDown t40 kReturn", true, "11:5/ 12:40/", "12:sl");
    row("down, fast keys", "t5 kDown t40 kReturn", false, "11:5/ 12:40/", "12:sl");
    row("down twice", "t5 kDown kDown t7 kReturn", true, "11:5/ 13:7/", "13:sl");
    row("tab to the remark", "t5 kTab tx kReturn", true, "11:5/x", "11:bz");
    row("tab, fast keys", "t5 kTab tx kReturn", false, "11:5/x", "11:bz");
    row("enter stays", "t5 kReturn", true, "11:5/", "11:sl");
    row("click another line", "t7 c2 t3 kReturn", true, "11:7/ 13:3/", "13:sl");
    row("click, fast", "t7 c2 t3 kReturn", false, "11:7/ 13:3/", "13:sl");
    row("click then F8", "t4 c1 kF8", true, "11:4/", "12:sl", "12");
    row("click then F8 at once", "t4 c1 kF8", false, "11:4/", "12:sl", "12");
    row("sorted", "s t5 kDown t40 kReturn", true, "12:40/ 13:5/", "12:sl");
}

// A figure typed on a line is stored on that line and the cursor ends where the operator moved
// it, though the owner reads every line again after each edit.
void TestDataGrid::typedFigureStaysOnItsLine()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, paced);
    QFETCH(QString, stored);
    QFETCH(QString, place);
    QFETCH(QString, acted);
    ReloadingWindow w(true);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTableView* v = w.grid->view();
    v->setFocus();
    w.grid->setCurrentCell(0, QStringLiteral("sl"));
    const auto settle = [] {
        for (int turn = 0; turn < 4; ++turn)
            QCoreApplication::processEvents();
    };
    const QHash<QString, Qt::Key> keys{{QStringLiteral("Down"), Qt::Key_Down}, {QStringLiteral("Tab"), Qt::Key_Tab},
                                       {QStringLiteral("Return"), Qt::Key_Return}, {QStringLiteral("F8"), Qt::Key_F8}};
    for (const QString& step : steps) {
        const QString arg = step.mid(1);
        if (step.startsWith(u't')) {
            for (const QChar c : arg)
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        } else if (step.startsWith(u'k')) {
            QTest::keyClick(QApplication::focusWidget(), keys.value(arg));
        } else if (step.startsWith(u'c')) {
            const QModelIndex at = v->model()->index(arg.toInt(), testing::titled(w.grid, QStringLiteral("数量")));
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(at).center());
        } else if (step == QStringLiteral("s")) {
            w.grid->setSortKeys({{0, QStringLiteral("P_ID"), Qt::DescendingOrder}});
            w.grid->setCurrentCell(0, QStringLiteral("sl"));
        }
        if (paced)
            settle();
    }
    settle();
    QCOMPARE(w.stored(), stored);
    QCOMPARE(w.grid->currentValue(QStringLiteral("id")).toString() + u':'
                 + w.rows->headerData(v->currentIndex().column(), Qt::Horizontal).toString(),
             place);
    QCOMPARE(w.acted.join(u' '), acted);
    QCOMPARE(QApplication::focusWidget() == v || v->isAncestorOf(QApplication::focusWidget()), true);
}
