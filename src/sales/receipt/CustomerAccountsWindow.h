#pragma once
// "收款账务" (TF_SK): what customers owe per customer, the document ledger, the list of
// customer-side documents, and the sale, return and repair lines with their reconciliation mark.
// Opens the receipt dialog for the customer of the current row.
#include "sales/receipt/CustomerAccounts.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
namespace grid {
class DataGrid;
}

class TF_SK : public QWidget {
    Q_OBJECT
public:
    explicit TF_SK(QWidget* parent = nullptr);

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QToolButton* SpeedButton1;  // "更多查询"
    QComboBox* AdvComboBox4;    // handler
    QLineEdit* AdvEditBtn2;     // customer type
    QToolButton* AdvEditBtn2Button; // "…"
    QLineEdit* AdvEditBtn1;     // customer name
    QToolButton* AdvEditBtn1Button; // ">"
    QPushButton* BitBtn1;       // "查询"
    QToolButton* SpeedButton10; // "导出"
    QToolButton* SpeedButton12; // "打印"
    QToolButton* SpeedButton13; // "退出"
    QToolButton* SpeedButton3;  // "查看单据"
    QToolButton* SpeedButton2;  // "收款"
    QTabWidget* PageControl1;
    QCheckBox* CheckBox1;       // "显示所有账务"
    QCheckBox* CheckBox2;       // "显示所有欠款账务"
    QCheckBox* CheckBox3;       // "显示所有欠款单据"
    grid::DataGrid* DBGridEh1;  // per customer
    QLabel* Label5;             // customer of the detail
    grid::DataGrid* DBGridEh5;  // its documents
    grid::DataGrid* DBGridEh2;  // document ledger
    QLabel* Label6;             // number of the detail
    grid::DataGrid* DBGridEh6;  // its lines
    grid::DataGrid* DBGridEh4;  // customer-side documents
    grid::DataGrid* DBGridEh3;  // reconciliation
    QFrame* Panel8;             // customer drop-down
    grid::DataGrid* DBGridEh7;
    QPushButton* Button1;       // "选中"
    QPushButton* Button2;       // "取消"
    QFrame* Panel9;             // customer-type drop-down
    QTreeWidget* RzTreeView1;
    QPushButton* Button3;       // "确定"
    QPushButton* Button4;       // "取消"

    // Re-reads the four pages.
    void BitBtn1Click();
    // Quick periods by their menu text ("今天", "昨天", "本周", "本月", "本年", "所有").
    void quickPeriod(const QString& which);
    // "单据过滤": 1 sales, 2 returns, 3 receipts, 4 repair orders; 0 ("所有单据") reruns the query.
    void filterLedger(int kind);
    // "查看应收实收明细" (page 2) and "查看应收单明细" (page 3) for the current customer.
    void jumpToPage(int page);
    void SpeedButton3Click(); // view the current document
    void SpeedButton2Click(); // receipt for the current row's customer
    void receiptHistory();    // "收款过程"
    void toggleReconciled();
    void exportPage();
    void printPage();
    // The customer box's Enter and the drop-down's "选中".
    void customerEnter();
    void chooseCustomer();
    // The type panel's "确定": the node and its descendants, or every type for "所有客户".
    void chooseType();

    receipt::AccountsFilter filter() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    grid::DataGrid* activeGrid() const;
    void showCustomerDetail();
    void showDocumentDetail();
    void listCustomers(const QString& text);
    void readReconciliation(qint64 keepId = -1);
    QList<grid::DataGrid*> layoutGrids() const;
    QMenu* m_ledgerMenu = nullptr;
    QStringList m_types; // chosen customer-type codes, empty: all
};
