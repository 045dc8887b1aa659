#pragma once
// "销售排行": sales, returns and repair sales of a date range totalled per part (with the gross
// margin), per customer and per employee on three pages, all three read by one query; the lists
// wait for "查询". "查看明细" opens the sales and returns query modal on the lines behind the row.
#include "docservices/reports/QueryWindow.h"
#include "salesreports/SalesRanking.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TF_S_XS_TH;
namespace grid {
class DataGrid;
class RowsModel;
}
namespace reports {
class CounterpartLookup;
class PartTypeFilter;
}

class TF_S_XSPH : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_S_XSPH(QWidget* parent = nullptr);

    reportkit::DateRangeBar* dates;     // DateTimePicker1, DateTimePicker2, SpeedButton1
    QLineEdit* AdvEdit1;                // "配件编码："
    QComboBox* AdvComboBox1;            // "单据类型："
    QComboBox* AdvComboBox2;            // "仓库名称："
    QComboBox* AdvComboBox4;            // "经办人："
    reports::PartTypeFilter* types;     // "适用车型："
    reports::CounterpartLookup* customers; // "客户名称：", searching the plate
    QPushButton* BitBtn1;               // "查询"
    QToolButton* SpeedButton10;         // "导出"
    QToolButton* SpeedButton12;         // "打印"
    QToolButton* SpeedButton3;          // "查看明细"
    QToolButton* SpeedButton13;         // "退出"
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
};
