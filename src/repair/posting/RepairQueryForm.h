#pragma once
// "维修查询": the posted repair work in five tabs, each with its own date range, filters and
// query: repair orders with the lines of the current one, labour lines, parts used (settled, or
// issued and not yet settled), mechanics' performance and the vehicles' state. Export, print and
// "查看单据" act on the shown tab; "反结账" reverse-settles the current row's order (tabs 1 to 3).
// A tab's result stays until its own query runs again.
#include "docservices/reports/QueryWindow.h"
#include "repair/posting/RepairQueries.h"

#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;
namespace grid {
class DataGrid;
}
namespace reports {
class CustomerLookup;
}

class TF_wx_cx : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_wx_cx(QWidget* parent = nullptr);

    QToolButton* SpeedButton10; // "导出"
    QToolButton* SpeedButton12; // "打印"
    QToolButton* SpeedButton13; // "退出"
    QToolButton* SpeedButton3;  // "查看单据"
    QToolButton* SpeedButton4;  // "反结账"
    QTabWidget* PageControl1;

    // Tab 1 "维修单查询".
    reportkit::DateRangeBar* dates1;
    QComboBox* ComboBox1;  // 经办人
    QLineEdit* Edit1;      // 车牌号码
    QLineEdit* Edit2;      // 单据号码
    QComboBox* ComboBox2;  // 品牌车型
    reports::CustomerLookup* customers1;
    QCheckBox* CheckBox1;  // "显示所有欠款单据"
    grid::DataGrid* DBGridEh1;
    QLabel* Label9;        // the current order's number
    grid::DataGrid* DBGridEh6; // its part lines
    grid::DataGrid* DBGridEh7; // its labour lines
    // Tab 2 "维修项目查询".
    reportkit::DateRangeBar* dates2;
    QComboBox* ComboBox3;  // 主修人
    QLineEdit* Edit3;      // 车牌号码
    QLineEdit* Edit4;      // 维修单号
    QComboBox* ComboBox4;  // 品牌车型
    QLineEdit* Edit5;      // 维修项目
    reports::CustomerLookup* customers2;
    grid::DataGrid* DBGridEh2;
    // Tab 3 "维修用料查询".
    reportkit::DateRangeBar* dates3;
    QComboBox* ComboBox5;  // 经办人
    QLineEdit* Edit6;      // 车牌号码
    QLineEdit* Edit7;      // 维修单号
    QComboBox* ComboBox6;  // 品牌车型
    QLineEdit* Edit8;      // 配件名称
    reports::CustomerLookup* customers3;
    QRadioButton* RadioButton1; // "显示已结账配件"
    QRadioButton* RadioButton2; // "显示已领料未结账配件"
    grid::DataGrid* DBGridEh3;
    // Tab 4 "维修员工业绩".
    reportkit::DateRangeBar* dates4;
    QComboBox* ComboBox7;  // 维修员工
    grid::DataGrid* DBGridEh4;
    // Tab 5 "维修车辆状态".
    reportkit::DateRangeBar* dates5;
    QComboBox* ComboBox8;  // 维修状态
    QLineEdit* Edit9;      // 车牌号码
    grid::DataGrid* DBGridEh5;

    // Each tab's filter as its controls stand.
    repair::OrderQueryFilter orderFilter() const;
    repair::LabourQueryFilter labourFilter() const;
    repair::PartsQueryFilter partsFilter() const;
    repair::MechanicQueryFilter mechanicFilter() const;
    repair::VehicleQueryFilter vehicleFilter() const;
    // What "查询" takes: every tab's filter; a tab reads its own of its last query.
    struct Filters {
        repair::OrderQueryFilter orders;
        repair::LabourQueryFilter labour;
        repair::PartsQueryFilter parts;
        repair::MechanicQueryFilter mechanics;
        repair::VehicleQueryFilter vehicles;
    };

    // "反结账": the right, a row, the confirmation, then the order reverse-settled and the tabs
    // read again with the filters of their last query.
    void reverseSettle();
    // The cross-tab jumps: the row's number into tab 2's or tab 3's number box with the range
    // of the source tab's last query (its rows', whatever its boxes hold now); tab 4's mechanic
    // into tab 2's combo with tab 4's range.
    void jumpToLabour(grid::DataGrid* from);
    void jumpToParts(grid::DataGrid* from);
    void jumpToMechanic();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDetail();
    // The combos' lists (employees, repair staff, models), read once, by the first query.
    void readLists();
    bool m_listsRead = false;
    bool m_loadingOrders = false; // the orders' rows are being taken
    void updateTools();
    // The range of the shown tab's last query.
    std::pair<QDate, QDate> shownRange() const;
    grid::DataGrid* tabGrid(int tab) const;
};
