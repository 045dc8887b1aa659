#pragma once
// "付款账务" (TF_FK): what the shop owes its suppliers per supplier, the document ledger, the
// documents that carried a payment or discount, and the purchase and return lines with their
// reconciliation mark. Opens the payment dialog for the supplier of the current row.
#include "purchasing/payment/SupplierAccounts.h"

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
namespace grid {
class DataGrid;
}

class TF_FK : public QWidget {
    Q_OBJECT
public:
    explicit TF_FK(QWidget* parent = nullptr);

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QToolButton* SpeedButton1;  // "更多查询"
    QComboBox* AdvComboBox4;    // handler
    QLineEdit* AdvEditBtn2;     // supplier name
    QToolButton* AdvEditBtn2Button; // ">"
    QPushButton* BitBtn1;       // "查询"
    QToolButton* SpeedButton10; // "导出"
    QToolButton* SpeedButton12; // "打印"
    QToolButton* SpeedButton13; // "退出"
    QToolButton* SpeedButton3;  // "查看单据"
    QToolButton* SpeedButton2;  // "付款"
    QTabWidget* PageControl1;
    QCheckBox* CheckBox1;       // "显示所有账务"
    grid::DataGrid* DBGridEh1;  // per supplier
    QLabel* Label5;             // supplier of the detail
    grid::DataGrid* DBGridEh5;  // its documents
    grid::DataGrid* DBGridEh2;  // document ledger
    QLabel* Label6;             // number of the detail
    grid::DataGrid* DBGridEh6;  // its lines
    grid::DataGrid* DBGridEh4;  // payments and discounts
    grid::DataGrid* DBGridEh3;  // reconciliation
    QFrame* Panel8;             // supplier drop-down
    grid::DataGrid* DBGridEh7;
    QPushButton* Button1;       // "选中"
    QPushButton* Button2;       // "取消"

    // Re-reads the four pages.
    void BitBtn1Click();
    // Quick periods by their menu text ("今天", "昨天", "本周", "本月", "本年", "所有").
    void quickPeriod(const QString& which);
    // "单据过滤": 1 receipts, 2 returns, 3 payments, 0 every kind.
    void filterLedger(int kind);
    // "查看应收账明细" (page 2) and "查看付款单明细" (page 3) for the current supplier.
    void jumpToPage(int page);
    void SpeedButton3Click(); // view the current document
    void SpeedButton2Click(); // payment for the current row's supplier
    void paymentHistory();    // "付款过程"
    void toggleReconciled();
    void exportPage();
    void printPage();
    // The supplier box's Enter and the drop-down's "选中".
    void supplierEnter();
    void chooseSupplier();

    payment::AccountsFilter filter() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    grid::DataGrid* activeGrid() const;
    void showSupplierDetail();
    void showDocumentDetail();
    void listSuppliers(const QString& text);
    void readReconciliation(qint64 keepId = -1);
    QList<grid::DataGrid*> layoutGrids() const;
    QMenu* m_ledgerMenu = nullptr;
};
