#pragma once
// "销售汇总报表": the part lines of sales, returns and repair orders of a date range totalled per
// part, per part category, per customer and per employee on four tabs, each as a grid with the
// lines behind the clicked row, or as a bar chart. "查询" reads the shown tab only.
#include "docservices/reports/QueryWindow.h"
#include "salesreports/SalesAnalyses.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
namespace charts {
class BarChart;
}
namespace grid {
class DataGrid;
class RowsModel;
}
namespace reports {
class CounterpartLookup;
class PartTypeFilter;
}

class TF_s_xshz : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_s_xshz(QWidget* parent = nullptr);

    reportkit::DateRangeBar* dates;     // DateTimePicker1, DateTimePicker2, SpeedButton1
    QLineEdit* AdvEdit1;                // "单据号/商品："
    QComboBox* AdvComboBox1;            // "单据类型："
    QComboBox* AdvComboBox2;            // "仓库名称："
    QComboBox* AdvComboBox4;            // "经办人："
    reports::PartTypeFilter* types;     // "商品类型："
    reports::CounterpartLookup* customers; // "客户/会员："
    QPushButton* BitBtn1;               // "查询"
    QToolButton* SpeedButton10;         // "导出"
    QToolButton* SpeedButton12;         // "打印"
    QToolButton* SpeedButton13;         // "退出"
    QRadioButton* RadioButton1;         // "表格显示"
    QRadioButton* RadioButton2;         // "图表显示"
    QTabWidget* PageControl1;

    // One tab: its summary grid, the caption and lines of its clicked row, and its chart.
    struct Tab {
        salesreports::SummaryPage page{};
        grid::DataGrid* summary = nullptr;
        grid::RowsModel* rows = nullptr;
        QLabel* caption = nullptr;
        grid::DataGrid* detail = nullptr;
        QStackedWidget* pages = nullptr;
        charts::BarChart* chart = nullptr;
        QRadioButton* byAmount = nullptr;   // "按总金额显示"
        QRadioButton* byQuantity = nullptr; // "按总数量显示"
        QString keyField;                   // spid, lxid, khid, ygmc
        QString nameField;                  // spmc, splx, khmc, ygmc: the bars' labels
        QString captionField;               // spid, splx, khmc, ygmc
        salesreports::SummaryFilter filter; // of the tab's last query
    };
    Tab byPart;     // DBGridEh2, DBGridEh5, Chart1
    Tab byType;     // DBGridEh7, DBGridEh1, Chart2
    Tab byCustomer; // DBGridEh3, DBGridEh4, Chart3
    Tab byEmployee; // DBGridEh8, DBGridEh9, Chart4

    salesreports::SummaryFilter filter() const;
    void queryTab(Tab& tab);
    // A click in a summary cell: the lines behind the tab's current row.
    void showDetail(Tab& tab);
    // The tab's chart from its rows in their current order.
    void rebuildChart(Tab& tab);

private:
    void buildTab(Tab& tab, const QString& sheet, const QString& title, const QString& gridName, const QString& detailName,
                  const QString& chartName, const QString& chartTitle, const QString& captionText);
};
