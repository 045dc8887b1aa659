#pragma once
// "收款单" (TF_SK_SKD): one receipt from a customer, spread over the sales and repair orders the
// operator ticks; "收款过程" (TF_SK_Procedure): the receipts one document received.
#include "docservices/print/PrintData.h"
#include "sales/receipt/ReceiptAllocation.h"

#include <QDialog>
#include <functional>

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

namespace receipt {
// Where the windows send a document to print: the print family unless replaced (tests record).
// direct: the print dialog without a preview (the print after saving).
using DocumentPrinter = std::function<void(docprint::Method method, const QString& docNo, bool direct, QWidget* parent)>;
void setDocumentPrinter(DocumentPrinter printer); // empty: the print family again
// A customer-side document with the print of its own kind (sale, return, receipt or repair
// order); nothing for an unknown number.
void printDocument(const QString& docNo, QWidget* parent, bool direct = false);
}

class TF_SK_SKD : public QDialog {
    Q_OBJECT
    // Set by callers before the form is shown (the customer list's "预付款").
    Q_PROPERTY(QString CustomerId READ customerId WRITE setCustomer)
public:
    explicit TF_SK_SKD(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1;       // customer name
    QToolButton* SpeedButton1; // "查找客户"
    QLineEdit* AdvEdit2;       // phone
    QLineEdit* AdvEdit3;       // contact
    QLineEdit* AdvEdit4;       // receivable
    QLineEdit* AdvEdit5;       // received
    QLineEdit* AdvEdit6;       // discount
    QLabel* Label7;            // "客户欠款：" or "客户预付："
    QLineEdit* AdvEdit7;
    QLineEdit* AdvEdit13;      // prepayment deducted
    grid::DataGrid* DBGridEh2; // open documents
    QCheckBox* CheckBox3;      // "选择全部欠款单据"
    QLabel* Label2;            // "共选择了N个单据"
    QLabel* Label4;            // "0.00元"
    QDateEdit* DateTimePicker1;
    widgets::MoneyEdit* AdvEdit8; // amount received
    QComboBox* AdvComboBox3;      // payment method
    QComboBox* AdvComboBox2;      // handler
    widgets::MoneyEdit* AdvEdit9; // discount
    QLineEdit* AdvEdit10;         // "附加内容："
    QPushButton* Button1;         // "设计收款单"
    QPushButton* Button2;         // "保存(F5)"
    QPushButton* Button3;         // "取消(Esc)"
    QCheckBox* CheckBox1;         // "保存后打印付款单"

    QString CustomerId;
    const QString& customerId() const { return CustomerId; }

    // The customer as the callers preset it: its data, totals and open documents.
    void setCustomer(const QString& customerId);
    // The customer picker; nothing changes when it returns without a choice.
    void SpeedButton1Click();
    // Ticks or unticks the listed document.
    void SelectDocument(const QString& documentId, bool on);
    void CheckBox3Click();
    // Checks, the confirmation, the posting; closes with OK when it committed.
    void Button2Click();

    const receipt::Allocation& allocation() const { return m_allocation; }
    // The number of the receipt posted last.
    const QString& postedNumber() const { return m_posted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAllocation();
    void toggleCurrent();
    receipt::Allocation m_allocation;
    grid::RowsModel* m_rows;
    QString m_posted;
};

class TF_SK_Procedure : public QDialog {
    Q_OBJECT
public:
    explicit TF_SK_Procedure(QWidget* parent = nullptr);

    QLabel* Label2;  // customer
    QLabel* Label4;  // date
    QLabel* Label6;  // number
    QLabel* Label8;  // remark
    QLabel* Label10; // receivable
    QLabel* Label12; // received
    QLabel* Label14; // discount
    QLabel* Label16; // outstanding
    grid::DataGrid* DBGridEh2;
    QPushButton* Button1; // "查看单据"
    QPushButton* Button2; // "退出(Esc)"

    // The document's values from its PJ_CK row and the receipts it received.
    void setDocument(const QString& docNo);
    // Prints the receiving document of the current row with the print of its own kind.
    void Button1Click();
};
