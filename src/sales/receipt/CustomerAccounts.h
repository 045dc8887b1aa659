#pragma once
// The lists of the customer accounts window and of a document's receipt history: statements
// with their bound values. No widgets.
#include "docservices/print/PrintData.h"
#include "docservices/settle/Accounts.h"

#include <optional>

namespace receipt {

using settle::AccountsFilter;
using settle::SearchQuery;
using settle::setReconciled;

// Per customer: C_id, C_Name, YS, SS, YH, yfk, qk, t_yf, je.
SearchQuery customerSummary(const AccountsFilter& f);
// The customer's documents: id, Date_Time, Sm, Personnel_Name, YS_je, SS_je, YH_je, yfk_je, qk,
// yf, HK_Date_Time, BZ, Dj_zt.
SearchQuery customerDocuments(const AccountsFilter& f, const QString& customerId);
// The document ledger, newest first; kind 1 to 4 keeps that kind only (dates, name and handler
// only), 0 every kind with every filter.
SearchQuery documentLedger(const AccountsFilter& f, int kind = 0);
// A document's part lines, then its labour lines.
SearchQuery documentLines(const QString& docNo);
// Every customer-side document of the range, newest first.
SearchQuery documentList(const AccountsFilter& f);
// Sale and return lines, then repair-order lines, with their reconciliation mark, newest first.
SearchQuery reconciliationLines(const AccountsFilter& f);
// Customers not stopped; a non-empty text must occur in the code, name, short name or plate.
SearchQuery customerSearch(const QString& text);
// The payment-journal rows booked against a document, with the kind (Dj_zt) of each paying
// document.
SearchQuery receiptHistory(const QString& docNo);
// The print of a customer-side document kind: 1 sale, 2 return, 3 receipt, 4 repair order.
std::optional<docprint::Method> printMethod(int kind);
// The kind (Dj_zt) of a customer-side document; 0 when there is none.
int documentKind(const QSqlDatabase& db, const QString& docNo);

} // namespace receipt
