#pragma once
// The tabs of the summary report windows (purchase and sales summaries): each a grid of totals
// with the lines behind its clicked row under it, or a bar chart of its rows by amount or by
// quantity; "表格显示" and "图表显示" switch every tab at once.
#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QWidget;
namespace charts {
class BarChart;
}
namespace grid {
class DataGrid;
class RowsModel;
}

namespace reports {

class QueryWindow;
struct ChartPage;

// A tab of rows shown as a grid or as a bar chart.
struct ChartTab {
    grid::RowsModel* rows = nullptr;
    QStackedWidget* pages = nullptr;    // the grids, then the chart
    charts::BarChart* chart = nullptr;
    QRadioButton* byAmount = nullptr;   // "按总金额显示"
    QRadioButton* byQuantity = nullptr; // "按总数量显示"
    QString labelField;                 // the bars' labels
};

// A summary tab: the totals' grid over the lines of its clicked row.
struct SummaryTab : ChartTab {
    grid::DataGrid* summary = nullptr;
    QLabel* caption = nullptr;          // the clicked row's key
    grid::DataGrid* detail = nullptr;   // its lines
    QString keyField;                   // what the lines are read by
    QString captionField;               // shown in caption
};

// The component names and texts of one tab.
struct SummaryTabNames {
    QString sheet, title;         // the tab page and its caption
    QString grid, detail, chart;  // the summary grid, the lines grid, the chart
    QString chartTitle;
    QString captionText;          // before caption ("商品编号：")
};

// Adds tab's page to tabs: the summary over "captionText caption … 该商品进退明细" and the lines,
// split 3 to 2, and the chart page with its two radios (by amount checked).
void buildSummaryTab(SummaryTab& tab, QTabWidget* tabs, const SummaryTabNames& names);

// The chart page added to tab's pages: its chart named name under title over its two radios ("按总金额显示"
// checked, "按总数量显示").
void addChartPage(ChartTab& tab, const QString& name, const QString& title);

// "表格显示" (checked) and "图表显示", RadioButton1 and RadioButton2 of window.
void addTableChartSwitch(QWidget* window, QRadioButton*& table, QRadioButton*& chart);

// Wires the tabs into window: each summary on its rows with export and print, no menu on the
// lines, a click shows the row's lines. With rebuild, a radio redraws the chart and chart over
// table switches every tab's page; without, the frame's charts do both (chartPage).
void wireSummaryTabs(QueryWindow* window, const QList<SummaryTab*>& tabs, QToolButton* exportButton,
                     QToolButton* printButton, QRadioButton* table, QRadioButton* chart,
                     const std::function<void(SummaryTab*)>& showDetail,
                     const std::function<void(SummaryTab*)>& rebuild = {});

// The frame's chart page of a tab over grid: its rows' amount ("按总金额显示", 2 decimals) or
// quantity ("按总数量显示", 3 decimals).
ChartPage chartPage(const ChartTab& tab, grid::DataGrid* grid, const QString& amountField = QStringLiteral("zje"),
                    const QString& quantityField = QStringLiteral("zsl"));

} // namespace reports
