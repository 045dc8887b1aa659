#pragma once
// "付款账务" (TF_FK): what the shop owes its suppliers per supplier, the document ledger, the
// documents that carried a payment or discount, and the purchase and return lines with their
// reconciliation mark. Opens the payment dialog for the supplier of the current row.
#include "docservices/settle/AccountsWindow.h"
#include "purchasing/payment/SupplierAccounts.h"

class TF_FK : public settle::AccountsWindow {
    Q_OBJECT
public:
    explicit TF_FK(QWidget* parent = nullptr);

    QLineEdit* AdvEditBtn2;         // supplier name
    QToolButton* AdvEditBtn2Button; // ">"

    payment::AccountsFilter filter() const override;

protected:
    void viewDocument(grid::DataGrid* g) override;
};
