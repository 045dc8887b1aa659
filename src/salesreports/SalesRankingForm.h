#pragma once
// "销售排行": sales, returns and repair sales of a date range totalled per part (with the gross
// margin), per customer and per employee on three pages, all three read by one query; the lists
// wait for "查询". "查看明细" opens the sales and returns query modal on the lines behind the row.
#include "docservices/reports/FilterWindow.h"
#include "salesreports/SalesRanking.h"

#include <memory>

class QTabWidget;
class QToolButton;
class TF_S_XS_TH;
namespace grid {
class DataGrid;
class RowsModel;
}

class TF_S_XSPH : public reports::FilterWindow {
    Q_OBJECT
public:
    explicit TF_S_XSPH(QWidget* parent = nullptr);

    // AdvEdit1 is "配件编码：" and types "适用车型：" here.
    reports::CounterpartLookup* customers; // "客户名称：", searching the plate
    QToolButton* SpeedButton3;             // "查看明细"
    QTabWidget* PageControl1;
    grid::DataGrid* DBGridEh1;          // per part
    grid::DataGrid* DBGridEh2;          // per customer
    grid::DataGrid* DBGridEh3;          // per employee

    salesreports::RankingFilter filter() const;
    // The sales and returns query preset from the shown page's current row, on its journal page
    // and queried; null when the page shows no row.
    std::unique_ptr<TF_S_XS_TH> detailWindow();
    // "查看明细": that window, modal.
    void showDetail();

private:
    void fill();
    grid::RowsModel* m_parts;
    grid::RowsModel* m_customers;
    grid::RowsModel* m_handlers;
    salesreports::RankingFilter m_shown; // the query behind the three pages' rows
};
