#pragma once
// "付款单" (TF_FK_FKD): one payment to a supplier, spread over the receipts the operator ticks;
// "付款过程" (TF_FK_Procedure): the payments one document received.
#include "purchasing/payment/PaymentAllocation.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace grid {
class DataGrid;
class RowsModel;
}
namespace widgets {
class MoneyEdit;
}

class TF_FK_FKD : public QDialog {
    Q_OBJECT
public:
    explicit TF_FK_FKD(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1;       // supplier name
    QToolButton* SpeedButton1; // "查找供货商"
    QLineEdit* AdvEdit2;       // phone
    QLineEdit* AdvEdit3;       // contact
    QLineEdit* AdvEdit4;       // payable
    QLineEdit* AdvEdit5;       // paid
    QLineEdit* AdvEdit6;       // discount
    QLabel* Label7;            // "我方欠款：" or "我方预付："
    QLineEdit* AdvEdit7;
    QLineEdit* AdvEdit13;      // prepayment deducted
    grid::DataGrid* DBGridEh2; // open receipts
    QCheckBox* CheckBox3;      // "选择全部欠款单据"
    QLabel* Label2;            // "共选择了N个单据"
    QLabel* Label4;            // "0.00元"
    QDateEdit* DateTimePicker1;
    widgets::MoneyEdit* AdvEdit8; // payment amount
    QComboBox* AdvComboBox3;      // payment method
    QComboBox* AdvComboBox2;      // handler
    widgets::MoneyEdit* AdvEdit9; // discount
    QLineEdit* AdvEdit10;         // "附加内容："
    QPushButton* Button1;         // "设计付款单"
    QPushButton* Button2;         // "保存(F5)"
    QPushButton* Button3;         // "取消(Esc)"
    QCheckBox* CheckBox1;         // "保存后打印付款单"

    QString SupplierId;

    // The supplier as the accounts window presets it: its data, totals and open receipts.
    void setSupplier(const QString& supplierId);
    // The supplier picker; nothing changes when it returns without a choice.
    void SpeedButton1Click();
    // Ticks or unticks the listed receipt.
    void SelectDocument(const QString& receiptId, bool on);
    void CheckBox3Click();
    // Checks, the confirmation, the posting; closes with OK when it committed.
    void Button2Click();

    const payment::Allocation& allocation() const { return m_allocation; }
    // The number of the payment posted last.
    const QString& postedNumber() const { return m_posted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAllocation();
    void toggleCurrent();
    payment::Allocation m_allocation;
    grid::RowsModel* m_rows;
    QString m_posted;
};

class TF_FK_Procedure : public QDialog {
    Q_OBJECT
public:
    explicit TF_FK_Procedure(QWidget* parent = nullptr);

    QLabel* Label2;  // supplier
    QLabel* Label4;  // date
    QLabel* Label6;  // number
    QLabel* Label8;  // remark
    QLabel* Label10; // payable
    QLabel* Label12; // paid
    QLabel* Label14; // discount
    QLabel* Label16; // outstanding
    grid::DataGrid* DBGridEh2;
    QPushButton* Button1; // "查看单据"
    QPushButton* Button2; // "退出(Esc)"

    // The document's values from its PJ_RK row and the payments it received.
    void setDocument(const QString& docNo);
    // Prints the paying document of the current row.
    void Button1Click();
};
