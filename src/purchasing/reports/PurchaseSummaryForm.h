#pragma once
// "采购汇总报表": purchase receipts and returns of a date range totalled per part, per part type
// and per supplier on three tabs, each as a grid with the lines behind the clicked row, or as a
// bar chart.
#include "purchasing/reports/PurchaseFilterWindow.h"
#include "purchasing/reports/PurchaseSummary.h"
#include "docservices/reports/SummaryTabs.h"

class QRadioButton;
class QTabWidget;

// Label3 reads "查询条件：" and types "商品类型：" here.
class TF_P_cghz : public PurchaseFilterWindow {
    Q_OBJECT
public:
    explicit TF_P_cghz(QWidget* parent = nullptr);

    QRadioButton* RadioButton1;     // "表格显示"
    QRadioButton* RadioButton2;     // "图表显示"
    QTabWidget* PageControl1;

    // One tab: its summary grid, detail list and caption, and its chart with the two radios;
    // keyField spid, lxid, ghsid; labelField spmc, splx, ghsmc; captionField spid, splx, ghsmc.
    struct Tab : reports::SummaryTab {
        purchasing::SummaryKey key{};
    };
    Tab byPart;     // DBGridEh2, DBGridEh5, Chart1
    Tab byType;     // DBGridEh7, DBGridEh1, Chart2
    Tab bySupplier; // DBGridEh3, DBGridEh4, Chart3

    // The tab's summary, then its chart: the query of the shown tab (switching tabs runs
    // nothing; a tab keeps its last summary).
    void queryTab(Tab& tab);
    // A click in a summary cell: the lines behind the tab's current row.
    void showDetail(Tab& tab);
    void rebuildChart(Tab& tab);

private:
    int tabIndex(const Tab& tab) const;
    // A summary row as its bar: the label (UTF-8, in the tab's labels), the total amount and the
    // total quantity.
    struct ChartRow {
        qsizetype at = 0, size = 0;
        double amount = 0;
        double quantity = 0;
    };
    // The rows the chart is built from, in the summary's order.
    struct ChartRows {
        QByteArray labels;
        QList<ChartRow> rows;
        void add(QByteArrayView label, double amount, double quantity)
        {
            rows << ChartRow{labels.size(), label.size(), amount, quantity};
            labels.append(label);
        }
    };
    ChartRows m_chartRows[3];
    purchasing::PurchaseQueryFilter m_lastFilter[3];
};
