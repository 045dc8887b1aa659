#pragma once
// The reminders window "提醒查询": repayments, sales, vehicle deliveries, maintenance and other
// vehicle dates, each on its tab, with export, print, the document behind a row and a mass SMS
// to the listed numbers.
#include "customers/RemindService.h"
#include "docservices/print/PrintMethods.h"

#include <QDate>
#include <QDialog>
#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
namespace grid {
class DataGrid;
}

class TF_Remind : public QDialog {
    Q_OBJECT
public:
    // today is the day the date choices count from.
    explicit TF_Remind(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
    ~TF_Remind() override;

    enum Tab { Repayment, Sales, Delivery, Maintenance, Other };

    // One tab with the four date choices.
    struct DueTab {
        std::array<QRadioButton*, 4> choices{}; // Due::Today, Overdue, All, Within
        QLineEdit* days = nullptr;              // the day box of "显示近 N 天"
        QPushButton* query = nullptr;           // "查询"
        grid::DataGrid* grid = nullptr;
    };

    QTabWidget* PageControl1;
    QToolButton* SpeedButton1; // "导出"
    QToolButton* SpeedButton2; // "打印"
    QToolButton* SpeedButton3; // "查看单据"
    QToolButton* SpeedButton4; // "设置显示列"
    QToolButton* SpeedButton5; // "群发短信"
    QToolButton* SpeedButton6; // "退出"
    QCheckBox* CheckBox1;      // "系统启动时显示该窗口"

    DueTab repayment;   // RadioButton1-4, AdvEdit1, BitBtn1, DBGridEh1
    DueTab delivery;    // RadioButton5-8, AdvEdit2, BitBtn2, DBGridEh2
    DueTab other;       // RadioButton9-12, AdvEdit3, BitBtn3, DBGridEh3
    DueTab maintenance; // RadioButton13-16, AdvEdit4, BitBtn4, DBGridEh4
    // "客户销售提醒"
    QCheckBox* CheckBox2;  // "显示超过"
    QLineEdit* AdvEdit7;   // days without a sale
    QCheckBox* CheckBox3;  // "显示消费总额少于"
    QLineEdit* AdvEdit8;   // total
    QPushButton* BitBtn6;  // "查询"
    grid::DataGrid* DBGridEh6;

    // Runs the query of a tab with its current choice.
    void runQuery(Tab tab);
    grid::DataGrid* gridOf(Tab tab) const;
    Tab currentTab() const;

    // The phones of the current tab's list in list order, trimmed, empty ones left out (the
    // document's Tel on tabs 1, 3 and 4, the customer's C_Tel on tab 2; none on tab 5).
    QStringList smsNumbers() const;
    // "群发短信": the SMS window with the numbers of the current list.
    void sendSms();
    // "查看单据": the sale or repair order behind the current row.
    void viewDocument();

    // Previews a posted document (a sale, a repair order) by its print method. The print family
    // installs it when it registers; viewing a document without one throws std::logic_error.
    using DocumentPrinter = std::function<void(docprint::Method method, const QString& id, QWidget* parent)>;
    static DocumentPrinter& documentPrinter();

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    DueTab makeDueTab(QWidget* page, int firstRadio, int number, const QStringList& captions);
    const DueTab* dueTab(Tab tab) const;
    void saveLayouts();

    QDate m_today;
    bool m_layoutsSaved = false;
};
