#pragma once
// "进退货查询": posted purchase receipts and returns of a date range on four pages (documents
// with the lines of the current one, summary per part, journal of lines, per vehicle-model
// category); export and print of each page, jumps to the lines, and the document's print.
#include "platform/reportkit/ReportWindow.h"
#include "purchasing/reports/PurchaseQueries.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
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

class TF_P_RKTH : public reportkit::ReportWindow {
    Q_OBJECT
public:
    explicit TF_P_RKTH(QWidget* parent = nullptr);

    reportkit::DateRangeBar* dates; // DateTimePicker1, DateTimePicker2, SpeedButton1
    QLineEdit* AdvEdit1;            // "单据号/配件："
    QComboBox* AdvComboBox1;        // "单据类型："
    QComboBox* AdvComboBox2;        // "仓库名称："
    QComboBox* AdvComboBox4;        // "经办人："
    reports::PartTypeFilter* categories; // AdvEditBtn1 "适用车型：", Panel2
    reports::SupplierLookup* suppliers;  // AdvEditBtn2 "供货商名称：", Panel8
    QPushButton* BitBtn1;           // "查询"
    QToolButton* SpeedButton10;     // "导出"
    QToolButton* SpeedButton12;     // "打印"
    QToolButton* SpeedButton3;      // "查看单据"
    QToolButton* SpeedButton13;     // "退出"
    QTabWidget* PageControl1;
    grid::DataGrid* DBGridEh1;      // documents
    QLabel* Label9;                 // the current document's number
    grid::DataGrid* DBGridEh4;      // its lines
    grid::DataGrid* DBGridEh2;      // per part
    grid::DataGrid* DBGridEh3;      // journal
    grid::DataGrid* DBGridEh7;      // per category

    // The filter as the controls stand.
    purchasing::PurchaseQueryFilter filter() const;
    // "查询": pages 1 to 3, and page 4 while it is the active page.
    void BitBtn1Click();
    // The lines of page 1's current document.
    void showDetail();
    // "查看本单明细", "查看该配件明细" and the double click on page 3.
    void jumpToLines(grid::DataGrid* from, const QString& field);
    // "查看单据": the print of the current document of page 1 or 3.
    void viewDocument();
    // The active page's grid.
    grid::DataGrid* activeGrid() const;
    QString activeTitle() const;
    void exportActive();
    void printActive();

private:
    void fillCategories();
    grid::RowsModel* m_categoryRows;
};
