#pragma once
// The customer receipt document: the customer side of the shared settlement (PJ_CK, KhFk,
// "SK" numbers, the customer's balance, sales and repair orders) and the calls the windows and
// the sample maker use.
#include "docservices/settle/Posting.h"

namespace receipt {

using money::Money;
using settle::Allocation;
using settle::AllocationRow;
using settle::Field;
using settle::JournalLine;
using settle::OpenDocument;
using settle::Posted;
using settle::Problem;
using settle::Refused;
using ReceiptDoc = settle::Document;
using Customer = settle::Counterpart;
using CustomerTotals = settle::Totals;

const settle::Side& customerSide();

inline std::optional<Customer> findCustomer(const QSqlDatabase& db, const QString& customerId)
{
    return settle::findCounterpart(db, customerSide(), customerId);
}
inline CustomerTotals customerTotals(const QSqlDatabase& db, const QString& customerId)
{
    return settle::counterpartTotals(db, customerSide(), customerId);
}
// What the customer owes (negative: prepaid): receivable − received − discount.
Money balance(const CustomerTotals& t);
// The customer's sales and repair orders that still owe something, by date then number.
inline QList<OpenDocument> openDocuments(const QSqlDatabase& db, const QString& customerId)
{
    return settle::openDocuments(db, customerSide(), customerId);
}
inline Problem check(const QSqlDatabase& db, const ReceiptDoc& doc) { return settle::check(db, customerSide(), doc); }
inline Posted post(const ledger::Context& ctx, const ReceiptDoc& doc) { return settle::post(ctx, customerSide(), doc); }

} // namespace receipt
