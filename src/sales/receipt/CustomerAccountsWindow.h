#pragma once
// "收款账务" (TF_SK): what customers owe per customer, the document ledger, the list of
// customer-side documents, and the sale, return and repair lines with their reconciliation mark.
// Opens the receipt dialog for the customer of the current row.
#include "docservices/settle/AccountsWindow.h"
#include "sales/receipt/CustomerAccounts.h"

class QTreeWidget;

class TF_SK : public settle::AccountsWindow {
    Q_OBJECT
public:
    explicit TF_SK(QWidget* parent = nullptr);

    QLineEdit* AdvEditBtn2;     // customer type
    QToolButton* AdvEditBtn2Button; // "…"
    QLineEdit* AdvEditBtn1;     // customer name
    QToolButton* AdvEditBtn1Button; // ">"
    QCheckBox* CheckBox2;       // "显示所有欠款账务"
    QCheckBox* CheckBox3;       // "显示所有欠款单据"
    QFrame* Panel9;             // customer-type drop-down
    QTreeWidget* RzTreeView1;
    QPushButton* Button3;       // "确定"
    QPushButton* Button4;       // "取消"

    // The type panel's "确定": the node and its descendants, or every type for "所有客户".
    void chooseType();

    receipt::AccountsFilter filter() const override;

protected:
    void viewDocument(grid::DataGrid* g) override;

private:
    QStringList m_types; // chosen customer-type codes, empty: all
};
