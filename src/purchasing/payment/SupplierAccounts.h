#pragma once
// The lists of the supplier accounts window and of the payment history: statements with their
// bound values. No widgets.
#include "docservices/settle/Accounts.h"

namespace payment {

using settle::AccountsFilter; // the supplier name, the handler, the dates and allAccounts
using settle::SearchQuery;
using settle::setReconciled;

// Per supplier: Provide_id, Provide_Name, YF, SF, YH, qk.
SearchQuery supplierSummary(const AccountsFilter& f);
// The supplier's documents: id, Date_Time, Sm, Personnel_Name, YF_je, SF_je, YH_je, qk, BZ.
SearchQuery supplierDocuments(const AccountsFilter& f, const QString& supplierId);
// The document ledger, newest first; kind 1, 2 or 3 keeps that kind only, 0 every kind.
SearchQuery documentLedger(const AccountsFilter& f, int kind = 0);
// A receipt's or return's lines with positive quantities.
SearchQuery documentLines(const QString& docNo);
// Documents that carried a payment, refund or discount, newest first.
SearchQuery paymentDocuments(const AccountsFilter& f);
// Purchase and return lines with their reconciliation mark, newest first.
SearchQuery reconciliationLines(const AccountsFilter& f);
// Suppliers not stopped; a non-empty text must occur in the code, name, short name or phone.
SearchQuery supplierSearch(const QString& text);
// The payment-journal rows that paid a document.
SearchQuery paymentHistory(const QString& docNo);

} // namespace payment
