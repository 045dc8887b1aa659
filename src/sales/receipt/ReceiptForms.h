#pragma once
// "收款单" (TF_SK_SKD): one receipt from a customer, spread over the sales and repair orders the
// operator ticks; "收款过程" (TF_SK_Procedure): the receipts one document received. The customer
// side of the shared dialogs.
#include "docservices/print/PrintData.h"
#include "docservices/settle/Dialogs.h"

#include <functional>

namespace receipt {
// Where the windows send a document to print: the print family unless replaced (tests record).
// direct: the print dialog without a preview (the print after saving).
using DocumentPrinter = std::function<void(docprint::Method method, const QString& docNo, bool direct, QWidget* parent)>;
void setDocumentPrinter(DocumentPrinter printer); // empty: the print family again
// A customer-side document with the print of its own kind (sale, return, receipt or repair
// order); nothing for an unknown number.
void printDocument(const QString& docNo, QWidget* parent, bool direct = false);
}

class TF_SK_SKD : public settle::SettleDialog {
    Q_OBJECT
    // Set by callers before the form is shown (the customer list's "预付款").
    Q_PROPERTY(QString CustomerId READ customerId WRITE setCustomer)
public:
    explicit TF_SK_SKD(QWidget* parent = nullptr);

    // The customer as the callers preset it: its data, totals and open documents.
    void setCustomer(const QString& customerId) { setCounterpart(customerId); }
    const QString& customerId() const { return counterpartId(); }
};

class TF_SK_Procedure : public settle::HistoryDialog {
    Q_OBJECT
public:
    explicit TF_SK_Procedure(QWidget* parent = nullptr);
};
