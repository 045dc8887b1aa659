#pragma once
// What "进退货查询" and "采购汇总报表" share: the date range, the text box, the document kind,
// warehouse and handler lists, the part-type filter, the supplier lookup, "查询" and the standard
// tools, stated once as the frame both windows start from.
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/QueryWindow.h"
#include "purchasing/reports/PurchaseQueries.h"

#include <initializer_list>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
namespace reports {
class SupplierLookup;
}

class PurchaseFilterWindow : public reports::QueryWindow {
    Q_OBJECT
public:
    reportkit::DateRangeBar* dates;     // DateTimePicker1, DateTimePicker2, SpeedButton1
    QLineEdit* AdvEdit1;                // Label3's text box
    QComboBox* AdvComboBox1;            // "单据类型："
    QComboBox* AdvComboBox2;            // "仓库名称："
    QComboBox* AdvComboBox4;            // "经办人："
    reports::PartTypeFilter* types;     // AdvEditBtn1, Panel2
    reports::SupplierLookup* suppliers; // AdvEditBtn2 "供货商名称：", Panel8
    QPushButton* BitBtn1;               // "查询"
    QToolButton* SpeedButton10;         // "导出"
    QToolButton* SpeedButton12;         // "打印"
    QToolButton* SpeedButton13;         // "退出"

    // The filter as the controls stand.
    purchasing::PurchaseQueryFilter filter() const;

protected:
    struct Texts {
        QString hint;      // AdvEdit1's tool tip
        QString textLabel; // Label3
        reports::PartTypeFilter::Names types;
    };
    PurchaseFilterWindow(const QString& objectName, const QString& caption, QWidget* parent, const Texts& texts);
    // The frame of the shared filters and tools; the window adds its pages.
    reports::QueryFrame filterFrame() const;
    // The window's layout with the two filter rows on top: tools at the right of the first,
    // extra at the right of the second. The caller adds its pages below.
    QVBoxLayout* layOutFilters(std::initializer_list<QWidget*> tools, std::initializer_list<QWidget*> extra);

private:
    QString m_textLabel;
};
