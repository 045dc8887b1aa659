#pragma once
// "客户销售跟踪分析": every customer with its last parts sale, total billed and debt, narrowed by
// one condition (days without buying or never bought, total billed, debt or none). The first
// "查询" reads the database; later ones only narrow the rows read then.
#include "docservices/reports/QueryWindow.h"
#include "salesreports/CustomerTracking.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
namespace grid {
class DataGrid;
class RowsModel;
}

class TF_s_khxsfx : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_s_khxsfx(QWidget* parent = nullptr);

    QComboBox* ComboBox1;        // "查询条件："
    QStackedWidget* Notebook1;   // the condition's page
    QRadioButton* RadioButton1;  // "显示最后一次消费后" N "天内未再消费的客户"
    QLineEdit* Edit1;            // days
    QRadioButton* RadioButton2;  // "从未消费过的客户"
    QComboBox* ComboBox2;        // billed: "=", ">", "<", "<>"
    QLineEdit* Edit2;            // billed amount
    QRadioButton* RadioButton3;  // "累计欠款金额"
    QComboBox* ComboBox3;        // debt comparison
    QLineEdit* Edit3;            // debt amount
    QRadioButton* RadioButton4;  // "无欠款的客户"
    QPushButton* BitBtn1;        // "查询"
    QToolButton* SpeedButton10;  // "导出"
    QToolButton* SpeedButton12;  // "打印"
    QToolButton* SpeedButton13;  // "退出"
    grid::DataGrid* DBGridEh1;

    // The condition as the controls stand; none when its amount is no number, refusal then
    // saying why ("累计消费金额不是数字：-").
    std::optional<salesreports::TrackingCondition> condition(QString* refusal = nullptr) const;
    // Whether the customers have been read (by the first query).
    bool loaded() const { return m_loaded; }

private:
    void query();
    grid::RowsModel* m_rows;
    QList<salesreports::TrackedCustomer> m_all;
    bool m_loaded = false;
};
