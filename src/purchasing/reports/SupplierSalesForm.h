#pragma once
// "供货商商品销售查询": per supplier and part, the purchases of a date range beside the part's
// sales in the range and its present stock, with the part's lines below.
#include "docservices/reports/QueryWindow.h"
#include "purchasing/reports/SupplierSales.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
namespace grid {
class DataGrid;
class RowsModel;
}
namespace reports {
class SupplierLookup;
}

class TF_p_ghsspxs : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_p_ghsspxs(QWidget* parent = nullptr);

    reportkit::DateRangeBar* dates;     // DateTimePicker1, DateTimePicker2, SpeedButton1
    QLineEdit* AdvEdit1;                // "查询条件："
    reports::SupplierLookup* suppliers; // AdvEditBtn2 "供货商名称：", Panel8
    QPushButton* BitBtn1;               // "查询"
    QToolButton* SpeedButton10;         // "导出"
    QToolButton* SpeedButton12;         // "打印"
    QToolButton* SpeedButton13;         // "退出"
    grid::DataGrid* DBGridEh2;          // the result
    QLabel* Label9;                     // the detail's part code
    QRadioButton* RadioButton1;         // "所有记录"
    QRadioButton* RadioButton2;         // "进货记录"
    QRadioButton* RadioButton3;         // "销售记录"
    grid::DataGrid* DBGridEh5;          // the part's lines

    purchasing::SupplierSalesFilter filter() const;
    // A result cell click or a radio button: the lines of the current row's part.
    void showDetail();

private:
    void queryResult();
    purchasing::SupplierSalesFilter m_last;
    grid::RowsModel* m_rows;
};
