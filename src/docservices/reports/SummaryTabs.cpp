/*
 * Builds and wires tabs that show the same rows either as a totals grid with detail lines or as a
 * bar chart. Each tab holds a stack whose page 0 is the grids and page 1 the chart, and the table
 * and chart radios pick the index. buildSummaryTab must run before wireSummaryTabs or chartPage,
 * since these use the widgets it stores in the tab. The tab structures hold plain pointers and are
 * captured by address in the connections, so they must stay in place as long as the window can
 * send signals.
 */
#include "docservices/reports/SummaryTabs.h"

#include "docservices/reports/QueryWindow.h"
#include "platform/charts/BarChart.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using formkit::label;
using formkit::row;

namespace reports {

void buildSummaryTab(SummaryTab& tab, QTabWidget* tabs, const SummaryTabNames& names)
{
    auto* page = new QWidget(tabs);
    page->setObjectName(names.sheet);
    tabs->addTab(page, names.title);
    tab.pages = new QStackedWidget(page);
    (new QVBoxLayout(page))->addWidget(tab.pages);

    auto* gridPage = new QWidget(tab.pages);
    tab.summary = new grid::DataGrid(names.grid, gridPage);
    // The model gets the tab control's parent at this moment as its parent, not the page, and is
    // attached to the summary grid only in wireSummaryTabs.
    tab.rows = new grid::RowsModel(tabs->parent());
    tab.detail = new grid::DataGrid(names.detail, gridPage);
    tab.caption = label(gridPage, names.grid + QStringLiteral("Key"), QString());
    auto* lower = new QWidget(gridPage);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addLayout(row({label(lower, QString(), names.captionText), tab.caption},
                      {label(lower, QString(), QStringLiteral("该商品进退明细"))}));
    lv->addWidget(tab.detail, 1);
    auto* split = new QSplitter(Qt::Vertical, gridPage);
    split->addWidget(tab.summary);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    (new QVBoxLayout(gridPage))->addWidget(split);
    // Added before the chart page because the switch relies on the grids being index 0.
    tab.pages->addWidget(gridPage);

    addChartPage(tab, names.chart, names.chartTitle);
}

// tab.pages must already exist. A caller that builds its own tab adds its grid page first, so that
// the chart lands on index 1.
void addChartPage(ChartTab& tab, const QString& name, const QString& title)
{
    auto* chartPage = new QWidget(tab.pages);
    tab.chart = new charts::BarChart(name, chartPage);
    tab.chart->setTitle(title);
    // Both radios have chartPage as parent, which makes them exclude each other without affecting
    // the radios of other tabs or the table and chart switch.
    tab.byAmount = new QRadioButton(QStringLiteral("按总金额显示"), chartPage);
    tab.byAmount->setChecked(true);
    tab.byQuantity = new QRadioButton(QStringLiteral("按总数量显示"), chartPage);
    auto* cv = new QVBoxLayout(chartPage);
    cv->addLayout(row({tab.byAmount, tab.byQuantity}, {}));
    cv->addWidget(tab.chart, 1);
    tab.pages->addWidget(chartPage);
}

void addTableChartSwitch(QWidget* window, QRadioButton*& table, QRadioButton*& chart)
{
    table = new QRadioButton(QStringLiteral("表格显示"), window);
    table->setObjectName(QStringLiteral("RadioButton1"));
    table->setChecked(true);
    chart = new QRadioButton(QStringLiteral("图表显示"), window);
    chart->setObjectName(QStringLiteral("RadioButton2"));
}

void wireSummaryTabs(QueryWindow* window, const QList<SummaryTab*>& tabs, QToolButton* exportButton,
                     QToolButton* printButton, QRadioButton* table, QRadioButton* chart,
                     const std::function<void(SummaryTab*)>& showDetail, const std::function<void(SummaryTab*)>& rebuild)
{
    for (SummaryTab* t : tabs) {
        t->summary->setModel(t->rows);
        QueryWindow::addExportPrint(t->summary, exportButton, printButton);
        t->detail->view()->setContextMenuPolicy(Qt::NoContextMenu);
        // The signal comes from a mouse click, so moving through the rows by keyboard does not
        // load the lines. With window as context, the connection ends when the window is
        // destroyed.
        QObject::connect(t->summary->view(), &QTableView::clicked, window, [showDetail, t] { showDetail(t); });
        if (!rebuild)
            continue;
        // clicked is sent for a user's action and not by setChecked, so presetting a radio in code
        // does not call rebuild.
        QObject::connect(t->byAmount, &QRadioButton::clicked, window, [rebuild, t] { rebuild(t); });
        QObject::connect(t->byQuantity, &QRadioButton::clicked, window, [rebuild, t] { rebuild(t); });
    }
    // Without rebuild, neither table nor chart is used here, and the stacks keep their page.
    if (!rebuild)
        return;
    // One radio is enough to watch: table toggles both when it is checked and when chart takes
    // over. The handler then reads chart, which is already up to date in either case, and moves
    // every tab together.
    QObject::connect(table, &QRadioButton::toggled, window, [tabs, chart] {
        for (SummaryTab* t : tabs)
            t->pages->setCurrentIndex(chart->isChecked() ? 1 : 0);
    });
}

// The tab's pointers and labelField are read now, so the chart page must be built and labelField
// set before this call.
ChartPage chartPage(const ChartTab& tab, grid::DataGrid* grid, const QString& amountField, const QString& quantityField)
{
    ChartPage p;
    p.stack = tab.pages;
    p.chart = tab.chart;
    p.grid = grid;
    p.labelField = tab.labelField;
    p.values = {{tab.byAmount, amountField, 2}, {tab.byQuantity, quantityField, 3}};
    return p;
}

} // namespace reports
