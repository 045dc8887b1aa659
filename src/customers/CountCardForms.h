#pragma once
// The window "计次卡消费": uses of a customer's count cards booked, and the uses booked listed.
#include <QDialog>

class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
namespace grid {
class DataGrid;
}
namespace reportkit {
class DateRangeBar;
}

class TF_jcxf : public QDialog {
    Q_OBJECT
public:
    explicit TF_jcxf(QWidget* parent = nullptr);

    // Items grid columns.
    enum ItemColumn { ColName, ColDate, ColCount, ColAmount, ColLeft, ColUsed, ColRemark, ColumnCount };

    QTabWidget* PageControl1;
    // "客户计次消费"
    QLineEdit* AdvEdit1;         // "客户名称：" — each change searches
    QToolButton* SpeedButton1;   // "查找客户": every customer
    QLabel* Label2;              // the customer's type
    QLabel* Label4;              // the customer's plate
    QFrame* Panel1;              // the customers found
    grid::DataGrid* DBGridEh3;   // in Panel1
    QPushButton* Button3;        // "选中"
    QPushButton* Button4;        // "退出" of the panel
    QTableWidget* DBGridEh1;     // the cards; only 消费次数 is editable
    QLabel* Footer1;             // count of rows and the sums of the cards
    QLineEdit* AdvEdit2;         // "备注信息："
    QPushButton* Button1;        // "保存"
    QPushButton* Button2;        // "退出"
    // "计次消费记录"
    reportkit::DateRangeBar* dates; // the date bar holding the next three
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QToolButton* SpeedButton11;  // "更多查询": the quick periods
    QLineEdit* AdvEdit3;         // "客户名称、电话、车牌查询："
    QPushButton* BitBtn1;        // "查询"
    QToolButton* SpeedButton2;   // "导出"
    QToolButton* SpeedButton3;   // "打印"
    QToolButton* SpeedButton4;   // "退出"
    grid::DataGrid* DBGridEh2;

    // The customers whose code, name, short name or plate contains text (all for an empty one).
    void searchCustomers(const QString& text);
    // Takes the panel's current customer and loads its cards.
    void chooseCustomer();
    QString customerId() const { return m_customer; }
    void Button1Click();
    void BitBtn1Click();
    // A quick period by its menu text ("今天", "昨天", "本周", "本月", "本年", "所有"): the dates
    // and the query.
    void quickPeriod(const QString& which);

private:
    void loadItems();
    void usedChanged(int row, int column);
    void updateFooter();
    void clearCustomer();
    QString m_customer;
    bool m_quiet = false; // edits made by the window itself
};
