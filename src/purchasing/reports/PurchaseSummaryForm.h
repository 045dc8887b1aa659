#pragma once
// "采购汇总报表": purchase receipts and returns of a date range totalled per part, per part type
// and per supplier on three tabs, each as a grid with the lines behind the clicked row, or as a
// bar chart.
#include "platform/reportkit/ReportWindow.h"
#include "purchasing/reports/PurchaseSummary.h"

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
namespace reportkit {
class DateRangeBar;
}
namespace reports {
class PartTypeFilter;
class SupplierLookup;
}

class TF_P_cghz : public reportkit::ReportWindow {
    Q_OBJECT
public:
    explicit TF_P_cghz(QWidget* parent = nullptr);

    reportkit::DateRangeBar* dates; // DateTimePicker1, DateTimePicker2, SpeedButton1
    QLineEdit* AdvEdit1;            // "查询条件："
    QComboBox* AdvComboBox1;        // "单据类型："
    QComboBox* AdvComboBox2;        // "仓库名称："
    QComboBox* AdvComboBox4;        // "经办人："
    reports::PartTypeFilter* types;      // AdvEditBtn1 "商品类型：", Panel2
    reports::SupplierLookup* suppliers;  // AdvEditBtn2 "供货商名称：", Panel8
    QPushButton* BitBtn1;           // "查询"
    QToolButton* SpeedButton10;     // "导出"
    QToolButton* SpeedButton12;     // "打印"
    QToolButton* SpeedButton13;     // "退出"
    QRadioButton* RadioButton1;     // "表格显示"
    QRadioButton* RadioButton2;     // "图表显示"
    QTabWidget* PageControl1;

    // One tab: its summary grid, detail list and caption, and its chart with the two radios.
    struct Tab {
        grid::DataGrid* summary = nullptr;
        grid::RowsModel* rows = nullptr;
        QLabel* caption = nullptr;
        grid::DataGrid* detail = nullptr;
        QStackedWidget* pages = nullptr;
        charts::BarChart* chart = nullptr;
        QRadioButton* byAmount = nullptr;   // "按总金额显示"
        QRadioButton* byQuantity = nullptr; // "按总数量显示"
        QString keyField;                   // spid, lxid, ghsid
        QString labelField;                 // spmc, splx, ghsmc
        QString captionField;               // spid, splx, ghsmc
        purchasing::SummaryKey key{};
    };
    Tab byPart;     // DBGridEh2, DBGridEh5, Chart1
    Tab byType;     // DBGridEh7, DBGridEh1, Chart2
    Tab bySupplier; // DBGridEh3, DBGridEh4, Chart3

    purchasing::PurchaseQueryFilter filter() const;
    // "查询": the active tab's summary, then its chart.
    void BitBtn1Click();
    // A click in a summary cell: the lines behind the tab's current row.
    void showDetail(Tab& tab);
    void rebuildChart(Tab& tab);
    Tab& activeTab();
    QString activeTitle() const;
    void exportActive();
    void printActive();

private:
    void buildTab(Tab& tab, const QString& sheet, const QString& title, const QString& gridName,
                  const QString& detailName, const QString& chartName, const QString& chartTitle,
                  const QString& captionText);
    // The rows the chart was last built from, in the summary's order.
    QList<QVariantList> m_chartRows[3];
    purchasing::PurchaseQueryFilter m_lastFilter[3];
};
