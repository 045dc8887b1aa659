#pragma once
// "供货商事件跟踪", "商品进价分析" and "商品进货月分析": the supplier analyses on the report-window
// kit. The price and month windows draw their trend in the modal chart window TF_p_jjfx_tb.
#include "docservices/reports/MonthAnalysisWindow.h" // the query frame, the lookups' and grids' names
#include "purchasing/analysis/AnalysisQueries.h"

namespace reports {
class SupplierLookup;
}

// Supplier events: receipts, returns and payments of a date range, newest first.
class TF_p_ghssjgz : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_p_ghssjgz(QWidget* parent = nullptr);

    reportkit::DateRangeBar* dates;     // DateTimePicker1, DateTimePicker2, SpeedButton1
    reports::SupplierLookup* suppliers; // AdvEditBtn2 "供货商名称："
    QComboBox* AdvComboBox1;            // "事件类型："
    QPushButton* BitBtn1;               // "查询"
    QToolButton* SpeedButton10;         // "导出"
    QToolButton* SpeedButton12;         // "打印"
    QToolButton* SpeedButton3;          // "查看单据"
    QToolButton* SpeedButton13;         // "退出"
    grid::DataGrid* DBGridEh1;

    purchasing::SupplierEventFilter filter() const;
};

// Purchase prices: the receipt lines of a date range, and the price trend of a part.
class TF_p_jjfx : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_p_jjfx(QWidget* parent = nullptr);

    reportkit::DateRangeBar* dates;  // DateTimePicker1, DateTimePicker2, SpeedButton1
    QLineEdit* AdvEdit1;             // "查询条件："
    reports::PartTypeFilter* types;  // AdvEditBtn1 "商品类型："
    QPushButton* BitBtn1;            // "查询"
    QToolButton* SpeedButton10;      // "导出"
    QToolButton* SpeedButton12;      // "打印"
    QToolButton* SpeedButton2;       // "价格走势"
    QToolButton* SpeedButton13;      // "退出"
    grid::DataGrid* DBGridEh3;

    purchasing::PriceFilter filter() const;
    // The filled chart of the current row's part, the rows walked as shown; null on an empty
    // list.
    std::unique_ptr<TF_p_jjfx_tb> priceTrend() const;
    // "价格走势" and the double click: the chart, shown modally.
    void showPriceTrend();

private:
    void queryLines();
    grid::RowsModel* m_lines;
};

// This year's incoming goods per part over twelve months, and a part's months as a chart.
class TF_p_jhyfx : public reports::MonthAnalysisWindow {
    Q_OBJECT
public:
    explicit TF_p_jhyfx(QWidget* parent = nullptr);

    reports::SupplierLookup* ghsmc; // "供货商名称："

    purchasing::MonthlyFilter filter() const;

protected:
    QList<QVariantList> monthRows() const override;
};
