// Frozen leading columns of the data grid: they stay in place while the rest scrolls sideways,
// row for row with the rest, through sorting, filtering, the footer, hidden and moved columns,
// saved layouts and keyboard moves.
#include "platform/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/TextCells.h"
#include "support/TestSupport.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using grid::Column;
using grid::DataGrid;

namespace {

// 200 rows: a code, a name and eight number columns, 120 pixels each.
const char* kSql = "with recursive n(i) as (select 1 union all select i + 1 from n where i < 200) "
                   "select printf('K%03d', i) as code, 'name ' || i as name, (i * 37) % 101 as c1, i * 2 as c2, "
                   "i * 3 as c3, i * 4 as c4, i * 5 as c5, i * 6 as c6, i * 7 as c7, i * 8 as c8 from n";

QList<Column> wideColumns()
{
    QList<Column> cols{Column("code", "编码").withWidth(120).footerLabel("记录数："),
                       Column("name", "名称").withWidth(120).footerCount()};
    for (int i = 1; i <= 8; ++i)
        cols << Column(QStringLiteral("c%1").arg(i), QStringLiteral("数%1").arg(i), 2).withWidth(120).footerSum();
    return cols;
}

struct Fixture {
    testing::OpenSet set;
    DataGrid grid{QStringLiteral("DBGridEh1")};

    explicit Fixture(int width = 600, const QList<Column>& columns = wideColumns())
    {
        grid.setColumns(columns);
        grid.setFilterRowVisible(true);
        grid.loadRows(set.db(), db::RowsQuery(QString::fromLatin1(kSql)));
        grid.setFrozenColumns(2);
        grid.resize(width, 320);
        grid.show();
    }
    QTableView* view() const { return grid.view(); }
    QTableView* frozen() const { return grid.frozenView(); }
    int logical(const QString& field) const
    {
        for (int i = 0; i < view()->model()->columnCount(); ++i)
            if (view()->model()->headerData(i, Qt::Horizontal).toString() == grid.columns()[grid.columnIndex(field)].title)
                return i;
        return -1;
    }
    void scrollFarRight() const { view()->horizontalScrollBar()->setValue(view()->horizontalScrollBar()->maximum()); }
};

// The frozen view's rows stand level with the grid's, and each shows the same row's cells.
void checkRowsAligned(const Fixture& f)
{
    QTableView* view = f.view();
    QTableView* frozen = f.frozen();
    QVERIFY(frozen->isVisible());
    QCOMPARE(frozen->viewport()->mapTo(&f.grid, QPoint(0, 0)).y(), view->viewport()->mapTo(&f.grid, QPoint(0, 0)).y());
    QCOMPARE(frozen->viewport()->height(), view->viewport()->height());
    const QString first = f.grid.columns()[f.grid.visibleColumns().first()].field;
    for (int y : {2, view->viewport()->height() / 2, view->viewport()->height() - 3}) {
        const int row = view->rowAt(y);
        QCOMPARE(frozen->rowAt(y), row);
        if (row < 0)
            continue;
        const QModelIndex cell = frozen->indexAt(QPoint(3, y));
        QCOMPARE(cell.column(), f.logical(first));
        QCOMPARE(cell.data().toString(), f.grid.value(row, first).toString());
    }
}

// The open cell editor of a view's rows; null when none is open.
QLineEdit* openEditor(const QTableView* view)
{
    for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

} // namespace

class TestFrozenColumns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frozenColumnsStayLevelThroughScrollSortAndFilter();
    void footerCellsOfFrozenColumnsStayWithThem();
    void hiddenMovedAndRestoredColumnsChangeWhatIsFrozen();
    void keyboardMovesKeepTheCurrentCellInSight();
    void clicksOnFrozenCellsComeOutOfTheGridView();
    void nothingFrozenShowsWhileEveryColumnFits();
    void tabVisitsEachFilterBoxOnceInOrder();
    void upperTitleShowsOverItsScrollingPart();
    void typedCellsCommitInTheirOwnView();
};

void TestFrozenColumns::frozenColumnsStayLevelThroughScrollSortAndFilter()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QVERIFY(f.frozen());
    f.scrollFarRight();
    QTableView* frozen = f.frozen();
    const int code = f.logical("code"), name = f.logical("name");
    QCOMPARE(frozen->columnViewportPosition(code), 0);
    QCOMPARE(frozen->columnViewportPosition(name), 120);
    QCOMPARE(frozen->width(), 240);
    QVERIFY(frozen->isColumnHidden(f.logical("c1")));
    // Under the frozen part the grid itself has scrolled on.
    QVERIFY(f.view()->columnAt(5) != code);
    checkRowsAligned(f);

    QScrollBar* rows = f.view()->verticalScrollBar();
    rows->setValue(rows->maximum() / 2);
    QVERIFY(rows->value() > 0);
    checkRowsAligned(f);

    // A title of the frozen part sorts the grid.
    QHeaderView* frozenTitles = frozen->horizontalHeader();
    QTest::mouseClick(frozenTitles->viewport(), Qt::LeftButton, {},
                      QPoint(frozenTitles->sectionViewportPosition(name) + 5, 5));
    QCOMPARE(f.grid.sortKeys().size(), 1);
    QCOMPARE(f.grid.sortKeys().first().field, QStringLiteral("name"));
    QCOMPARE(f.grid.value(1, "name").toString(), QStringLiteral("name 10"));
    checkRowsAligned(f);
    f.grid.titleClick(f.grid.columnIndex("c1"));
    checkRowsAligned(f);

    // The filter row of the frozen part filters, and its twin in the grid's titles follows.
    auto* codeFilter = frozenTitles->findChild<QLineEdit*>(QStringLiteral("filter_code"));
    QVERIFY(codeFilter && codeFilter->isVisible());
    QCOMPARE(codeFilter->geometry().bottom(), frozenTitles->height() - 1);
    QTest::keyClicks(codeFilter, QStringLiteral("K1"));
    QCOMPARE(f.grid.rowCount(), 100);
    QCOMPARE(f.grid.filterText("code"), QStringLiteral("K1"));
    QCOMPARE(f.view()->horizontalHeader()->findChild<QLineEdit*>(QStringLiteral("filter_code"))->text(), QStringLiteral("K1"));
    checkRowsAligned(f);
    f.grid.setFilterText("code", QString());
    QCOMPARE(codeFilter->text(), QString());
    QCOMPARE(f.grid.rowCount(), 200);
    QCOMPARE(frozen->verticalHeader()->count(), 200);
    rows->setValue(rows->maximum());
    checkRowsAligned(f);
    QVERIFY(frozen->viewport()->rect().contains(frozen->visualRect(frozen->model()->index(199, code))));
    f.grid.setFilterText("name", QStringLiteral("name 7"));
    QCOMPARE(frozenTitles->findChild<QLineEdit*>(QStringLiteral("filter_name"))->text(), QStringLiteral("name 7"));
    checkRowsAligned(f);

    // Resizing a frozen column in either title row moves the frozen edge with it.
    f.view()->horizontalHeader()->resizeSection(code, 150);
    QCOMPARE(frozen->columnWidth(code), 150);
    QCOMPARE(frozen->width(), 270);
    frozenTitles->resizeSection(name, 100);
    QCOMPARE(f.view()->horizontalHeader()->sectionSize(name), 100);
    QCOMPARE(f.grid.columns()[f.grid.columnIndex("name")].width, 100);
    QCOMPARE(frozen->width(), 250);
}

void TestFrozenColumns::footerCellsOfFrozenColumnsStayWithThem()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    const int codeCol = f.grid.columnIndex("code"), nameCol = f.grid.columnIndex("name");
    const int c1Col = f.grid.columnIndex("c1"), c8Col = f.grid.columnIndex("c8");
    const QRect codeBefore = f.grid.footerCellRect(codeCol);
    const QRect nameBefore = f.grid.footerCellRect(nameCol);
    QCOMPARE(nameBefore.left() - codeBefore.left(), 120);
    f.scrollFarRight();

    QRect shown;
    QCOMPARE(f.grid.footerCellRect(codeCol, &shown), codeBefore);
    QCOMPARE(shown, codeBefore);
    QCOMPARE(f.grid.footerCellRect(nameCol, &shown), nameBefore);
    QCOMPARE(shown, nameBefore);
    // A scrolling cell lies under the grid's column and is never drawn over the frozen ones.
    const QRect last = f.grid.footerCellRect(c8Col, &shown);
    QCOMPARE(last.left() - codeBefore.left(), f.view()->columnViewportPosition(f.logical("c8")));
    QCOMPARE(shown, last);
    const QRect c1 = f.grid.footerCellRect(c1Col, &shown);
    QVERIFY(c1.left() < nameBefore.right());
    QVERIFY(shown.isEmpty() || shown.left() > nameBefore.right());
    QCOMPARE(f.grid.footerText(nameCol), QStringLiteral("200"));
    QCOMPARE(f.grid.footerText("c2"), QStringLiteral("40200.00"));
}

void TestFrozenColumns::hiddenMovedAndRestoredColumnsChangeWhatIsFrozen()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.scrollFarRight();
    QTableView* frozen = f.frozen();
    auto frozenFields = [&] {
        QStringList out;
        QHeaderView* h = frozen->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int l = h->logicalIndex(v);
            if (!h->isSectionHidden(l))
                out << f.view()->model()->headerData(l, Qt::Horizontal).toString();
        }
        return out;
    };
    QCOMPARE(frozenFields(), (QStringList{"编码", "名称"}));

    // The chooser hides the first column: the next shown column becomes frozen.
    testing::onNextModal([](QWidget* dialog) {
        dialog->findChild<QListWidget*>(QStringLiteral("CheckListBox1"))->item(0)->setCheckState(Qt::Unchecked);
        dialog->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
    });
    QVERIFY(f.grid.chooseColumns());
    QCOMPARE(frozenFields(), (QStringList{"名称", "数1"}));
    checkRowsAligned(f);

    // A column moved to the front is frozen in its place; a layout saved and restored does the same.
    f.grid.setColumnVisible(f.grid.columnIndex("code"), true);
    f.grid.moveColumn(f.grid.columnIndex("c8"), 0);
    QCOMPARE(frozenFields(), (QStringList{"数8", "编码"}));
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Grid.ini")));
    f.grid.saveLayout(ini, QStringLiteral("F_X"));

    DataGrid other(QStringLiteral("DBGridEh1"));
    other.setColumns(wideColumns());
    other.loadRows(f.set.db(), db::RowsQuery(QString::fromLatin1(kSql)));
    other.setFrozenColumns(2);
    other.resize(600, 320);
    other.show();
    other.restoreLayout(ini, QStringLiteral("F_X"));
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QHeaderView* h = other.frozenView()->horizontalHeader();
    QStringList restored;
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v)))
            restored << other.view()->model()->headerData(h->logicalIndex(v), Qt::Horizontal).toString();
    QCOMPARE(restored, (QStringList{"数8", "编码"}));
    // Export and print still list every shown column.
    QCOMPARE(other.printJob({}).columns.size(), 10);
}

void TestFrozenColumns::keyboardMovesKeepTheCurrentCellInSight()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QTableView* view = f.view();
    f.grid.setCurrentRow(3);
    QTest::keyClick(view, Qt::Key_Right); // onto "name", frozen
    QCOMPARE(view->currentIndex().column(), f.logical("name"));
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->currentIndex().column(), f.logical("c8"));
    QVERIFY(view->horizontalScrollBar()->value() > 0);
    const int frozenEdge = f.frozen()->width();
    auto inSight = [&] {
        const QRect cell = view->visualRect(view->currentIndex());
        return cell.left() >= frozenEdge && cell.right() < view->viewport()->width();
    };
    QVERIFY(inSight());
    // Back left across the columns: each comes out from under the frozen part.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(view, Qt::Key_Left);
        QVERIFY2(inSight(), qPrintable(QString::number(view->currentIndex().column())));
    }
    QCOMPARE(view->currentIndex().column(), f.logical("c1"));
    // Onto a frozen column: the rest stays where it is.
    const int scrolled = view->horizontalScrollBar()->value();
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(view->currentIndex().column(), f.logical("name"));
    QCOMPARE(view->horizontalScrollBar()->value(), scrolled);
    // Down past the last row shown: both parts scroll together.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(view->currentIndex().row(), 43);
    QVERIFY(view->verticalScrollBar()->value() > 0);
    checkRowsAligned(f);
}

void TestFrozenColumns::clicksOnFrozenCellsComeOutOfTheGridView()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    f.scrollFarRight();
    QTableView* frozen = f.frozen();
    QSignalSpy clicks(f.view(), &QAbstractItemView::clicked);
    QSignalSpy doubleClicks(f.view(), &QAbstractItemView::doubleClicked);
    const int y = frozen->rowViewportPosition(4) + 3;
    // A double click as the mouse gives it: a click, then the second press.
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, QPoint(130, y));
    QTest::mouseDClick(frozen->viewport(), Qt::LeftButton, {}, QPoint(130, y));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(doubleClicks.size(), 1);
    QCOMPARE(doubleClicks.first().first().value<QModelIndex>().row(), 4);
    // The whole row is selected, in both parts.
    QCOMPARE(f.grid.currentRow(), 4);
    QVERIFY(f.view()->selectionModel()->isRowSelected(4, {}));
    QCOMPARE(frozen->selectionModel(), f.view()->selectionModel());
}

void TestFrozenColumns::nothingFrozenShowsWhileEveryColumnFits()
{
    Fixture f(1400);
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QCOMPARE(f.view()->horizontalScrollBar()->maximum(), 0);
    QVERIFY(!f.frozen()->isVisible());
    QRect shown;
    QCOMPARE(f.grid.footerCellRect(f.grid.columnIndex("c1"), &shown).left() - f.grid.footerCellRect(0).left(), 240);
    QVERIFY(!shown.isEmpty());
    f.grid.resize(600, 320);
    QTRY_VERIFY(f.frozen()->isVisible());
    f.grid.resize(1400, 320);
    QTRY_VERIFY(!f.frozen()->isVisible());
    f.grid.resize(600, 320);
    QTRY_VERIFY(f.frozen()->isVisible());
    f.grid.setFrozenColumns(0);
    QVERIFY(!f.frozen()->isVisible());
}

// Tab from the first filter box walks the filter row column by column as shown, each column once:
// the frozen columns through the frozen view's own boxes while it covers the grid's.
void TestFrozenColumns::tabVisitsEachFilterBoxOnceInOrder()
{
    Fixture f;
    f.grid.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.grid));
    // The fields visited, a frozen view's box marked with "*".
    auto walk = [&](int steps) {
        QStringList out;
        QWidget* first = nullptr;
        const QString field = f.grid.columns()[f.grid.visibleColumns().first()].field;
        for (QLineEdit* e : f.grid.findChildren<QLineEdit*>(QStringLiteral("filter_") + field))
            if (e->isVisible() && e->focusPolicy() != Qt::NoFocus)
                first = e;
        if (!first)
            return out;
        first->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < steps; ++i) {
            QWidget* w = QApplication::focusWidget();
            auto* e = qobject_cast<QLineEdit*>(w);
            if (!e) {
                out << QStringLiteral("?");
                break;
            }
            const bool inFrozen = f.frozen()->isAncestorOf(e);
            out << e->property("field").toString() + (inFrozen ? QStringLiteral("*") : QString());
            QTest::keyClick(w, Qt::Key_Tab);
        }
        return out;
    };
    struct Case {
        const char* what;
        std::function<void()> setUp;
        QStringList visited;
    };
    const QList<Case> cases{
        {"frozen part shown", [] {}, {"code*", "name*", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"}},
        {"scrolled far right", [&] { f.scrollFarRight(); }, {"code*", "name*", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"}},
        {"a column moved to the front", [&] { f.grid.moveColumn(f.grid.columnIndex("c8"), 0); },
         {"c8*", "code*", "name", "c1", "c2", "c3", "c4", "c5", "c6", "c7"}},
        {"a column hidden", [&] { f.grid.setColumnVisible(f.grid.columnIndex("code"), false); },
         {"c8*", "name*", "c1", "c2", "c3", "c4", "c5", "c6", "c7"}},
        {"every column fits", [&] { f.grid.resize(1400, 320); }, {"c8", "name", "c1", "c2", "c3", "c4", "c5", "c6", "c7"}},
    };
    for (const Case& c : cases) {
        c.setUp();
        QTRY_COMPARE_WITH_TIMEOUT(f.frozen()->isVisible(), c.visited.first().endsWith('*'), 5000);
        QCOMPARE(walk(int(c.visited.size())), c.visited);
    }
}

// An upper title over the frozen code and name that runs on over c1 and c2: the operator sees
// its caption over the frozen part and over the part that scrolls, however far it is scrolled
// while any of it shows.
void TestFrozenColumns::upperTitleShowsOverItsScrollingPart()
{
    QList<Column> columns = wideColumns();
    for (int i = 0; i < 4; ++i)
        columns[i].under(QStringLiteral("配件信息"));
    Fixture f(600, columns);
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QTRY_VERIFY(f.frozen()->isVisible());
    QHeaderView* titles = f.view()->horizontalHeader();
    const int edge = f.frozen()->width();
    QCOMPARE(edge, 240);
    // Dark (text) pixels in the upper title row between two x positions of the title row, as
    // the grid shows it (the frozen part drawn over the grid's left).
    auto inkBetween = [&](int left, int right) {
        const QImage shot = f.grid.grab().toImage();
        const QPoint origin = titles->viewport()->mapTo(&f.grid, QPoint(0, 0));
        const int bandHeight = titles->findChild<QLineEdit*>(QStringLiteral("filter_c3"))->geometry().top() / 2;
        int ink = 0;
        for (int x = left + 3; x < right - 3; ++x)
            for (int y = 3; y < bandHeight - 3; ++y)
                ink += qGray(shot.pixel(origin + QPoint(x, y))) < 110;
        return ink;
    };
    const int c2End = titles->sectionViewportPosition(f.logical("c2")) + titles->sectionSize(f.logical("c2"));
    QCOMPARE(c2End, 480);
    QVERIFY2(inkBetween(0, edge) > 0, "caption over the frozen part");
    QVERIFY2(inkBetween(edge, c2End) > 0, "caption over the scrolling part");
    // Scrolled by 150: 90 pixels of the band show right of the frozen part, the caption in them.
    f.view()->horizontalScrollBar()->setValue(150);
    QTRY_COMPARE(titles->offset(), 150);
    QVERIFY(inkBetween(edge, c2End - 150) > 0);
}

// Each view has a cell delegate of its own: a cell typed over in the grid's view or in the frozen
// view commits there, and neither view is handed the other's editor (Qt warns when one is); the
// frozen view's editor offers its column's "..." choice too.
void TestFrozenColumns::typedCellsCommitInTheirOwnView()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
    QList<Column> columns = wideColumns();
    columns[1].asEditable(); // name, frozen
    columns[2].asEditable(); // c1, scrolling
    Fixture f(600, columns);
    QStringList typed;
    QStringList chosen;
    QObject::connect(&f.grid, &DataGrid::cellEdited, &f.grid, [&](int row, const QString& field, const QVariant& value) {
        typed << QStringLiteral("%1:%2=%3").arg(row).arg(field, value.toString());
    });
    grid::typeAsText(&f.grid, {QStringLiteral("name")},
                     [&](int row, const QString& field) { chosen << QStringLiteral("%1:%2").arg(row).arg(field); });
    f.grid.loadRows(f.set.db(), db::RowsQuery(QString::fromLatin1(kSql))); // read again, as a window does
    QVERIFY(QTest::qWaitForWindowExposed(&f.grid));
    QTableView* view = f.view();
    QTableView* frozen = f.frozen();
    QVERIFY(frozen->isVisible());

    // Typed in the grid's view.
    view->setFocus();
    view->setCurrentIndex(view->model()->index(1, f.logical("c1")));
    QTest::keyClicks(view, QStringLiteral("7"));
    QLineEdit* editor = openEditor(view);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(typed, QStringList{QStringLiteral("1:c1=7")});

    // Typed in the frozen view (a double click as the mouse gives it: a click, then the second
    // press).
    const auto doubleClick = [frozen](const QModelIndex& cell) {
        QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(cell).center());
        QTest::mouseDClick(frozen->viewport(), Qt::LeftButton, {}, frozen->visualRect(cell).center());
    };
    const QModelIndex name = frozen->model()->index(2, f.logical("name"));
    doubleClick(name);
    editor = openEditor(frozen);
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("name 3"));
    editor->setText(QStringLiteral("甲"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(typed, (QStringList{QStringLiteral("1:c1=7"), QStringLiteral("2:name=甲")}));
    QVERIFY(!openEditor(frozen));

    // The frozen view's "..." gives the column's choice and closes its editor.
    doubleClick(name.siblingAtRow(4));
    QVERIFY(openEditor(frozen));
    auto* ellipsis = frozen->viewport()->findChild<QToolButton*>(QStringLiteral("EllipsisButton"));
    QVERIFY(ellipsis && ellipsis->isVisible());
    QTest::mouseClick(ellipsis, Qt::LeftButton);
    QCOMPARE(chosen, QStringList{QStringLiteral("4:name")});
    QTRY_VERIFY(!openEditor(frozen));
    QCOMPARE(typed.size(), 2);
}

QTEST_MAIN(TestFrozenColumns)
#include "tst_frozen_columns.moc"
