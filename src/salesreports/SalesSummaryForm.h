#pragma once
// "销售汇总报表": the part lines of sales, returns and repair orders of a date range totalled per
// part, per part category, per customer and per employee on four tabs, each as a grid with the
// lines behind the clicked row, or as a bar chart. "查询" reads the shown tab only.
#include "docservices/reports/FilterWindow.h"
#include "docservices/reports/SummaryTabs.h"
#include "salesreports/SalesAnalyses.h"

class QRadioButton;
class QTabWidget;

class TF_s_xshz : public reports::FilterWindow {
    Q_OBJECT
public:
    explicit TF_s_xshz(QWidget* parent = nullptr);

    // AdvEdit1 is "单据号/商品：" and types "商品类型：" here.
    reports::CounterpartLookup* customers; // "客户/会员："
    QRadioButton* RadioButton1;         // "表格显示"
    QRadioButton* RadioButton2;         // "图表显示"
    QTabWidget* PageControl1;

    // One tab: its summary grid, the caption and lines of its clicked row, and its chart;
    // keyField spid, lxid, khid, ygmc; labelField spmc, splx, khmc, ygmc; captionField spid,
    // splx, khmc, ygmc.
    struct Tab : reports::SummaryTab {
        salesreports::SummaryPage page{};
    };
    Tab byPart;     // DBGridEh2, DBGridEh5, Chart1
    Tab byType;     // DBGridEh7, DBGridEh1, Chart2
    Tab byCustomer; // DBGridEh3, DBGridEh4, Chart3
    Tab byEmployee; // DBGridEh8, DBGridEh9, Chart4

    // The filter of the shown tab's last query.
    salesreports::SummaryFilter filter() const;
    void queryTab(Tab& tab);
    // A click in a summary cell: the lines behind the tab's current row.
    void showDetail(Tab& tab);
};
