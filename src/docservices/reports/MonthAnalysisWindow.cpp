/*
 * Shows a year of quantities and amounts for each part, one pair of columns a month, and charts a
 * single row across the twelve months. The constructor builds the controls, the grid and its
 * model, then hands them to the base window in a QueryFrame whose one page runs queryMonths().
 * That puts the rows from monthRows() into the model. The charts read the grid, not the database,
 * so they show the result of the last query and need at least one row.
 */
#include "docservices/reports/MonthAnalysisWindow.h"

#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/FilterLists.h"
#include "platform/charts/ChartColors.h"
#include "platform/charts/TrendChart.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/QuickRange.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;

namespace reports {

namespace {

// Group headings of the month columns, indexed by month - 1.
const QStringList kMonthTitles{
    QStringLiteral("一月份"), QStringLiteral("二月份"), QStringLiteral("三月份"),   QStringLiteral("四月份"),
    QStringLiteral("五月份"), QStringLiteral("六月份"), QStringLiteral("七月份"),   QStringLiteral("八月份"),
    QStringLiteral("九月份"), QStringLiteral("十月份"), QStringLiteral("十一月份"), QStringLiteral("十二月份")};
// Shorter names for the chart's points, in the same order and also indexed by month - 1.
const QStringList kMonthLabels{QStringLiteral("一月"), QStringLiteral("二月"),   QStringLiteral("三月"),
                               QStringLiteral("四月"), QStringLiteral("五月"),   QStringLiteral("六月"),
                               QStringLiteral("七月"), QStringLiteral("八月"),   QStringLiteral("九月"),
                               QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};

} // namespace

MonthAnalysisWindow::MonthAnalysisWindow(const Options& options, QWidget* parent)
    : QueryWindow(options.name, options.title, parent)
{
    splx = new PartTypeFilter(this, options.types);
    // Without a text of its own from the options, the box keeps what PartTypeFilter gave it.
    if (!options.typesText.isEmpty())
        splx->box()->setText(options.typesText);
    AdvComboBox2 = combo(this, QStringLiteral("AdvComboBox2"));
    fillWarehouses(AdvComboBox2);
    // The options supply a function that makes the lookup, so the caller decides between a
    // supplier and a customer side while this window becomes its host.
    m_lookup = options.lookup(this);
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("也可以输入相关信息进行查询"));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton2 = tool(this, QStringLiteral("SpeedButton2"), QStringLiteral("图表分析"));
    auto* chartMenu = new QMenu(SpeedButton2);
    chartMenu->addAction(QStringLiteral("按金额显示"), this, [this] { showMonthChart(ChartBy::Amount); });
    chartMenu->addAction(QStringLiteral("按数量显示"), this, [this] { showMonthChart(ChartBy::Quantity); });
    SpeedButton2->setMenu(chartMenu);
    // InstantPopup opens the menu on a plain click, since the button has no action of its own.
    SpeedButton2->setPopupMode(QToolButton::InstantPopup);

    // The part and the year's totals, then each month's quantity and amount; the months after
    // this one stay hidden while the window is open.
    const QString info = QStringLiteral("商品信息");
    QList<Column> columns{
        Column(QStringLiteral("spid"), QStringLiteral("商品编码")).under(info).footerLabel(QStringLiteral("记录数：")),
        Column(QStringLiteral("spmc"), QStringLiteral("商品名称")).under(info).withWidth(120).footerCount(),
        Column(QStringLiteral("dw"), QStringLiteral("单位")).under(info).withWidth(50),
        Column(QStringLiteral("gg"), QStringLiteral("规格")).under(info),
        Column(QStringLiteral("zsl"), QStringLiteral("数量"), 3).under(QStringLiteral("本年总额")).footerSum(),
        Column(QStringLiteral("zje"), QStringLiteral("金额"), 2).under(QStringLiteral("本年总额")).footerSum()};
    // The model's field names, in the same order as the columns. Six come first, so month m has
    // its quantity at index 4 + 2m and its amount at 5 + 2m: sl3 is at 10 and je3 at 11.
    QStringList fields{QStringLiteral("spid"), QStringLiteral("spmc"), QStringLiteral("dw"),
                       QStringLiteral("gg"),   QStringLiteral("zsl"),  QStringLiteral("zje")};
    // Taken once, at construction: a window opened in May shows months 1 to 5 and keeps that
    // choice even if it stays open into June.
    const int shown = reportkit::today().month();
    for (int m = 1; m <= 12; ++m) {
        Column sl(QStringLiteral("sl%1").arg(m), QStringLiteral("数量"), 3);
        Column je(QStringLiteral("je%1").arg(m), QStringLiteral("金额"), 2);
        sl.under(kMonthTitles[m - 1]).footerSum();
        je.under(kMonthTitles[m - 1]).footerSum();
        // Later months are hidden, not left out: their fields stay in the model, so a row has the
        // same 30 values in each month of the year and monthChart() can read all twelve.
        if (m > shown) {
            sl.hidden();
            je.hidden();
        }
        columns << sl << je;
        fields << sl.field << je.field;
    }
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), this);
    DBGridEh2->setColumns(columns);
    // The model is created once and kept; a query replaces its rows, while the grid stays attached
    // to it.
    m_rows = new grid::RowsModel(this);
    m_rows->setFields(fields);
    DBGridEh2->setModel(m_rows);

    QMenu* menu = DBGridEh2->popupMenu();
    // The grid's own entries are dropped, and the new export and print entries click the toolbar
    // buttons. Both ways therefore run the same code, and a disabled button disables its menu
    // entry's effect too.
    menu->clear();
    menu->addAction(QStringLiteral("导出"), SpeedButton10, &QToolButton::click);
    menu->addAction(QStringLiteral("打印"), SpeedButton12, &QToolButton::click);
    menu->addSeparator();
    QMenu* chartItems = menu->addMenu(QStringLiteral("图表分析"));
    chartItems->addAction(QStringLiteral("按金额"), this, [this] { showMonthChart(ChartBy::Amount); });
    chartItems->addAction(QStringLiteral("按数量"), this, [this] { showMonthChart(ChartBy::Quantity); });

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({splx, label(this, QStringLiteral("Label2"), QStringLiteral("仓库名称：")), AdvComboBox2, m_lookup,
                      label(this, QStringLiteral("Label3"), QStringLiteral("商品信息：")), AdvEdit1, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton2, SpeedButton13}));
    v->addWidget(DBGridEh2, 1);

    // A counterpart taken moves the focus on to the part text, as a category does.
    connect(m_lookup, &CounterpartLookup::queryRequested, this, [this] { AdvEdit1->setFocus(Qt::OtherFocusReason); });
    // The double click also makes its row the current one, which is the row monthChart() reads.
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, [this] { showMonthChart(ChartBy::Amount); });

    QueryFrame frame;
    frame.text = AdvEdit1;
    frame.types = splx;
    frame.lookups = {m_lookup};
    frame.requery = {AdvComboBox2};
    frame.queryButton = BitBtn1;
    frame.exportButton = SpeedButton10;
    frame.printButton = SpeedButton12;
    // The page keeps a callback, not data, so queryMonths() runs when the frame asks for the page.
    // Its title is the window title as it stands now.
    frame.pages = {{DBGridEh2, windowTitle(), [this] { queryMonths(); }}};
    frame.frozenColumns = options.frozenColumns;
    frame.titleInPageHeader = options.titleInPageHeader;
    // Handed over last, because the frame refers to controls that must all exist by then; it is
    // moved and not used afterwards.
    setFrame(std::move(frame));
}

MonthAnalysisWindow::~MonthAnalysisWindow() = default;

void MonthAnalysisWindow::queryMonths()
{
    // The wait cursor lasts until the function returns and so covers the read as well as the
    // filling of the grid.
    formkit::WaitCursor wait;
    DBGridEh2->clearSort(); // a new table drops the old one's sort
    fillMonths(*m_rows);
    // An empty result has no row to select, and monthChart() then returns null.
    if (DBGridEh2->rowCount() > 0)
        DBGridEh2->setCurrentRow(0);
}

// The target table is a parameter, so the same rows can be put into a model other than the one on
// screen.
void MonthAnalysisWindow::fillMonths(grid::RowsModel& table) const { table.setRows(monthRows()); }

std::unique_ptr<TF_p_jjfx_tb> MonthAnalysisWindow::monthChart(ChartBy by) const
{
    if (DBGridEh2->rowCount() == 0)
        return nullptr;
    // With no current row the index is -1, and the chart falls back to the first row.
    const int current = std::max(0, DBGridEh2->currentRow());
    // The dialog needs a non-const parent, hence the cast in this const method. The parent does
    // not compete with the unique_ptr: a QObject deleted first takes itself off its parent's list
    // of children.
    auto chart = std::make_unique<TF_p_jjfx_tb>(const_cast<MonthAnalysisWindow*>(this));
    chart->setTitle(QStringLiteral("商品月分析图(商品名称：") + DBGridEh2->value(current, QStringLiteral("spmc")).toString() +
                    QStringLiteral(")"));
    const QList<QColor> colors = charts::standardColors();
    // The prefix and the month number make the field name, so by quantity March reads "sl3" and by
    // amount "je3"; its label and color use index 2.
    const QString prefix = by == ChartBy::Quantity ? QStringLiteral("sl") : QStringLiteral("je");
    for (int m = 1; m <= 12; ++m)
        chart->addPoint(DBGridEh2->value(current, prefix + QString::number(m)).toDouble(), kMonthLabels[m - 1],
                        charts::colorAt(colors, m - 1));
    return chart;
}

void MonthAnalysisWindow::showMonthChart(ChartBy by)
{
    // An empty grid gives no chart and nothing opens. Otherwise exec() blocks until the dialog is
    // closed, and the chart is deleted right after.
    if (std::unique_ptr<TF_p_jjfx_tb> chart = monthChart(by))
        chart->exec();
}

} // namespace reports
