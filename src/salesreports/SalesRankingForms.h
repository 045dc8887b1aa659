#pragma once
// "客户消费能力排行" (customers and customer types ranked by what they bought, each as a grid or a
// bar chart, and the lines) and "员工销售能力分析" (the same per handler, and the lines). "查询"
// reads the shown tab only.
#include "docservices/reports/QueryWindow.h"
#include "docservices/reports/SummaryTabs.h"
#include "salesreports/SalesAnalyses.h"

class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
namespace grid {
class DataGrid;
class RowsModel;
}
namespace reports {
class CounterpartLookup;
class PartTypeFilter;
}

class TF_s_khxfnl : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_s_khxfnl(QWidget* parent = nullptr);

    reportkit::DateRangeBar* dates;     // DateTimePicker1, DateTimePicker2, SpeedButton1
    reports::PartTypeFilter* types;     // "客户类型："
    reports::CounterpartLookup* customers; // "客户信息："
    QPushButton* BitBtn1;               // "查询"
    QToolButton* SpeedButton10;         // "导出"
    QToolButton* SpeedButton12;         // "打印"
    QToolButton* SpeedButton13;         // "退出"
    QRadioButton* RadioButton1;         // "表格显示"
    QRadioButton* RadioButton2;         // "图表显示"
    QTabWidget* PageControl1;

    // A ranking tab: its grid, and its chart with the two radios (labelField khmc, khlx).
    struct Ranking : reports::ChartTab {
        grid::DataGrid* grid = nullptr;
    };
    Ranking byCustomer; // DBGridEh1, Chart1
    Ranking byType;     // DBGridEh2, Chart2
    grid::DataGrid* DBGridEh3; // lines

    // The filter of the shown tab's last query; the filter as the controls stand.
    salesreports::SpendingFilter filter() const;
    salesreports::SpendingFilter filterShown() const;

private:
    void buildRanking(Ranking& r, const QString& sheet, const QString& title, const QString& gridName,
                      const QString& chartName, const QString& nameField, const QString& nameTitle);
    void queryRanking(Ranking& r);
};

class TF_s_ygxsfx : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_s_ygxsfx(QWidget* parent = nullptr);

    reportkit::DateRangeBar* dates; // DateTimePicker1, DateTimePicker2, SpeedButton1
    reports::PartTypeFilter* types; // "商品类型："
    QComboBox* AdvComboBox1;        // "员工名称："
    QPushButton* BitBtn1;           // "查询"
    QToolButton* SpeedButton10;     // "导出"
    QToolButton* SpeedButton12;     // "打印"
    QToolButton* SpeedButton13;     // "退出"
    QTabWidget* PageControl1;
    grid::DataGrid* DBGridEh1;      // summary
    grid::DataGrid* DBGridEh2;      // lines

    // The filter of the shown tab's last query; the filter as the controls stand.
    salesreports::StaffFilter filter() const;
    salesreports::StaffFilter filterShown() const;

private:
    void querySummary();
    grid::RowsModel* m_rows;
};
