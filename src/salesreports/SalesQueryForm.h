#pragma once
// "销售及退货查询": posted parts sales and sales returns of a date range on four pages
// (documents with the lines of the current one, summary per part, journal of lines, per
// vehicle-model category); export and print of each page, jumps to the lines, and the
// document's print. Pages 1 to 3 are queried when shown; page 4 only while the query runs with
// it shown. The category picker is open on pages 2 to 4.
#include "docservices/reports/QueryWindow.h"
#include "salesreports/SalesQueries.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace grid {
class DataGrid;
}
namespace reports {
class CustomerLookup;
class MovementPages;
class PartTypeFilter;
}

class TF_S_XS_TH : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_S_XS_TH(QWidget* parent = nullptr);

    reportkit::DateRangeBar* dates;     // DateTimePicker1, DateTimePicker2, SpeedButton1
    QLineEdit* AdvEdit1;                // "单据号/配件："
    QComboBox* AdvComboBox1;            // "单据类型："
    QComboBox* AdvComboBox2;            // "仓库名称："
    QComboBox* AdvComboBox4;            // "经办人："
    reports::PartTypeFilter* types;     // "适用车型：" AdvEditBtn1, Panel2
    reports::CustomerLookup* customers; // "客户名称：" AdvEditBtn2, Panel8
    QPushButton* BitBtn1;               // "查询"
    QToolButton* SpeedButton10;         // "导出"
    QToolButton* SpeedButton12;         // "打印"
    QToolButton* SpeedButton3;          // "查看单据"
    QToolButton* SpeedButton13;         // "退出"
    QTabWidget* PageControl1;
    grid::DataGrid* DBGridEh1;          // documents
    QLabel* Label9;                     // the current document's number
    grid::DataGrid* DBGridEh4;          // its lines
    grid::DataGrid* DBGridEh2;          // per part
    grid::DataGrid* DBGridEh3;          // journal
    grid::DataGrid* DBGridEh7;          // per category

    // The filter as the controls stand.
    salesreports::SalesQueryFilter filter() const;
    // The lines of page 1's current document.
    void showDetail();
    // "查看本单明细", "查看该配件明细": the row's value into the text box, page 3 queried.
    void jumpToLines(grid::DataGrid* from, const QString& field);
    // A page-4 row: its category taken as the filter, page 3 queried.
    void jumpToCategory();

private:
    reports::MovementPages* m_pages;
};
