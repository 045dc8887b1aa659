// The grid's own cell painter draws every cell exactly as the style's item painting does:
// each grid below is grabbed whole with the grid's painter and again with a plain styled delegate,
// and the two pictures must match pixel for pixel.
#include "platform/grid/DataGrid.h"
#include "platform/grid/PlainCells.h"
#include "support/TestSupport.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QtTest>

using grid::Column;
using grid::DataGrid;

namespace {

// Texts of every kind a list shows: plain, Chinese, mixed, too long for the column (elided),
// empty, with spaces at either end, numbers in several formats.
const char* kSql =
    "select 'K0001' code,'机油滤清器 W712/75' name,'admin' who,12.5 je,'2024-06-01 08:30:00' at,3 n "
    "union all select 'K0002','Brake pad set front axle, ceramic, with wear sensor and fitting kit','张伟',-0.75,'2024-06-02',1234567 "
    "union all select '','','',0,'',0 "
    "union all select '  lead','trail  ','李娜 Chen',1234567.891,'2024-06-03 23:59:59',-42 "
    "union all select 'K0005','火花塞火花塞火花塞火花塞火花塞火花塞火花塞火花塞火花塞','Wang Fang',99999999.99,null,null "
    "union all select 'K0006','gjpqy|()[]{}','刘洋',0.004,'x',7";

QList<Column> columns()
{
    return {Column("code", "编码").withWidth(70).footerLabel("记录数："),
            Column("name", "名称").withWidth(160).footerCount(),
            Column("who", "操作员").withWidth(60),
            Column("je", "金额", 2).withWidth(70).footerSum(),
            Column("at", "时间").withWidth(90),
            Column("n", "数量").withWidth(40)};
}

// The whole grid as on screen: titles, cells, footer.
QImage grabGrid(DataGrid& grid)
{
    grid.view()->viewport()->update();
    QApplication::processEvents();
    return grid.grab().toImage();
}

// The grid with its own cell painter, then with the style's item painting.
std::pair<QImage, QImage> bothWays(DataGrid& grid)
{
    QTableView* view = grid.view();
    const QImage lean = grabGrid(grid);
    QAbstractItemDelegate* own = view->itemDelegate();
    QStyledItemDelegate styled;
    view->setItemDelegate(&styled);
    const QImage plain = grabGrid(grid);
    view->setItemDelegate(own);
    return {lean, plain};
}

// Where two pictures differ first, for the failure message.
QString firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("first difference at %1,%2").arg(x).arg(y);
    return {};
}

} // namespace

class TestPlainCells : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queriedRowsLookAsStyled_data();
    void queriedRowsLookAsStyled();
    void rolesOfAWindowsModelLookAsStyled();
    void ordinaryCellsAreDrawnPlainly();
};

void TestPlainCells::queriedRowsLookAsStyled_data()
{
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no current row") << -1 << false << true;
    QTest::newRow("selected row, grid focused") << 1 << true << true;
    QTest::newRow("selected row, focus elsewhere") << 3 << false << true;
    QTest::newRow("disabled") << 0 << false << false;
}

void TestPlainCells::queriedRowsLookAsStyled()
{
    QFETCH(int, currentRow);
    QFETCH(bool, focused);
    QFETCH(bool, enabled);
    testing::OpenSet set;
    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setColumns(columns());
    grid.setFilterRowVisible(true);
    grid.loadRows(set.db(), db::RowsQuery(QString::fromUtf8(kSql)));
    grid.resize(560, 260);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView* view = grid.view();
    QVERIFY(qobject_cast<grid::PlainCellDelegate*>(view->itemDelegate()));
    if (currentRow >= 0)
        view->setCurrentIndex(view->model()->index(currentRow, 1));
    else
        view->selectionModel()->clear();
    if (focused) {
        grid.activateWindow();
        view->setFocus();
        QApplication::processEvents();
    }
    grid.setEnabled(enabled);

    const auto [lean, plain] = bothWays(grid);
    QVERIFY2(lean == plain, qPrintable(firstDifference(lean, plain)));
}

void TestPlainCells::rolesOfAWindowsModelLookAsStyled()
{
    testing::OpenSet set;
    QStandardItemModel model(4, 4);
    const QStringList texts{"普通", "Right aligned", "centred 居中", "a rather long text that will not fit at all"};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            auto* item = new QStandardItem(texts[(r + c) % 4]);
            model.setItem(r, c, item);
        }
    }
    model.item(0, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model.item(0, 2)->setTextAlignment(Qt::AlignCenter);
    model.item(1, 0)->setForeground(QColor(Qt::red));
    model.item(1, 1)->setBackground(QColor(255, 255, 180));
    model.item(1, 2)->setBackground(QBrush(Qt::green, Qt::Dense4Pattern));
    QFont bold;
    bold.setBold(true);
    model.item(2, 0)->setFont(bold);
    QFont big;
    big.setPointSize(22); // taller than the row: the style clips it
    model.item(2, 1)->setFont(big);
    QFont slanted;
    slanted.setItalic(true);
    model.item(0, 3)->setFont(slanted);
    model.item(2, 2)->setCheckable(true);
    model.item(2, 3)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter); // elided off the left: the style's
    model.item(3, 0)->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    model.item(3, 1)->setText(QStringLiteral("two\nlines"));
    model.item(3, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model.item(3, 2)->setText(QStringLiteral("spaces  "));
    model.item(3, 3)->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    model.item(3, 3)->setText(QStringLiteral("奇数 odd"));

    DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setModel(&model);
    grid.resize(520, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.view()->selectionModel()->clear();
    for (int c = 0; c < 4; ++c)
        grid.view()->setColumnWidth(c, 85 + 13 * c);

    const auto [lean, plain] = bothWays(grid);
    QVERIFY2(lean == plain, qPrintable(firstDifference(lean, plain)));

    // A style sheet on the view: its cells are the style's.
    grid.view()->setStyleSheet(QStringLiteral("QTableView { color: red; }"));
    const auto [sheetLean, sheetPlain] = bothWays(grid);
    QVERIFY2(sheetLean == sheetPlain, qPrintable(firstDifference(sheetLean, sheetPlain)));
}

// Ordinary cells take the plain road and print their text there; selected ones the style's.
void TestPlainCells::ordinaryCellsAreDrawnPlainly()
{
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem(QStringLiteral("机油 oil")));
    QTableView view;
    view.setModel(&model);
    grid::PlainCellDelegate delegate;
    view.setItemDelegate(&delegate);

    QImage image(120, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.rect = QRect(0, 0, 120, 30);
    option.showDecorationSelected = true;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.state |= QStyle::State_Enabled | QStyle::State_Active;
    delegate.paint(&painter, option, model.index(0, 0));
    QVERIFY(delegate.lastWasPlain());
    option.state |= QStyle::State_Selected;
    delegate.paint(&painter, option, model.index(0, 0));
    QVERIFY(!delegate.lastWasPlain());
}

QTEST_MAIN(TestPlainCells)
#include "tst_plain_cells.moc"
