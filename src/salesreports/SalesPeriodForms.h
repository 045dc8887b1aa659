#pragma once
// "销售日报" and "销售月报": the parts sold and the money of the sales-side documents per day or
// per month, every period of the range shown, the lines of the clicked period, and a line
// chart of the amount or profit per period. "商品销售月分析": this year's sales of each part
// month by month, and a part's twelve months in the modal chart window.
#include "docservices/reports/MonthAnalysisWindow.h" // the query frame, the lookups' and grids' names
#include "salesreports/SalesAnalyses.h"

class QLabel;
class QRadioButton;
class QStackedWidget;
namespace charts {
class LineChart;
}

// The daily and the monthly report differ only in their period.
class SalesPeriodWindow : public reports::QueryWindow {
    Q_OBJECT
public:
    reportkit::DateRangeBar* dates; // DateTimePicker1, DateTimePicker2, SpeedButton1
    QComboBox* AdvComboBox1;        // "操作员："
    QPushButton* BitBtn1;           // "查询"
    QToolButton* SpeedButton10;     // "导出"
    QToolButton* SpeedButton12;     // "打印"
    QToolButton* SpeedButton13;     // "退出"
    QRadioButton* RadioButton1;     // "表格显示"
    QRadioButton* RadioButton2;     // "图表显示"
    QRadioButton* RadioButton3;     // "按销售总额显示"
    QRadioButton* RadioButton4;     // "按销售利润显示"
    QStackedWidget* pages;          // the grids, the chart
    grid::DataGrid* DBGridEh1;      // periods
    QLabel* Label5;                 // the clicked period
    grid::DataGrid* DBGridEh2;      // its lines
    charts::LineChart* Chart1;

    bool monthly() const { return m_monthly; }
    // The filter of the last query; the filter as the controls stand.
    salesreports::PeriodFilter filter() const;
    salesreports::PeriodFilter filterShown() const;
    // "查询": refused with a message when the range ends before it starts (the old result stays).
    void queryPeriods();
    // The lines of the current period row.
    void showLines();

protected:
    SalesPeriodWindow(bool monthly, const QString& objectName, const QString& caption, QWidget* parent);

private:
    bool m_monthly;
    grid::RowsModel* m_rows;
    salesreports::PeriodFilter m_shown; // of the periods shown (a refused query leaves them)
};

class TF_s_xsrb : public SalesPeriodWindow {
    Q_OBJECT
public:
    explicit TF_s_xsrb(QWidget* parent = nullptr);
};

class TF_s_xsyb : public SalesPeriodWindow {
    Q_OBJECT
public:
    explicit TF_s_xsyb(QWidget* parent = nullptr);
};

class TF_s_xsyfx : public reports::MonthAnalysisWindow {
    Q_OBJECT
public:
    explicit TF_s_xsyfx(QWidget* parent = nullptr);

    reports::CounterpartLookup* customers; // "客户名称："

    salesreports::MonthlySalesFilter filter() const;

protected:
    QList<QVariantList> monthRows() const override;
    void fillMonths(grid::RowsModel& table) const override;
};
