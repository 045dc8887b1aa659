#pragma once
// "客户事件跟踪": the customer-side documents of a date range as events, newest first, for one
// customer and one kind of event; "查看单据" prints the event's document again by its kind.
#include "docservices/reports/QueryWindow.h"
#include "salesreports/CustomerEvents.h"

class QComboBox;
class QPushButton;
class QToolButton;
namespace grid {
class DataGrid;
}
namespace reports {
class CounterpartLookup;
}

class TF_s_khsjgz : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_s_khsjgz(QWidget* parent = nullptr);

    reportkit::DateRangeBar* dates;        // DateTimePicker1, DateTimePicker2, SpeedButton1
    reports::CounterpartLookup* customers; // "客户名称："
    QComboBox* ComboBox1;                  // "事件类型："
    QPushButton* BitBtn1;                  // "查询"
    QToolButton* SpeedButton10;            // "导出"
    QToolButton* SpeedButton12;            // "打印"
    QToolButton* SpeedButton3;             // "查看单据"
    QToolButton* SpeedButton13;            // "退出"
    grid::DataGrid* DBGridEh1;

    salesreports::EventFilter filter() const;
};
