#pragma once
// The supplier payment document: the supplier side of the shared settlement (PJ_RK, GhsFk,
// "FK" numbers, the supplier's balance) and the calls the windows and the sample maker use.
#include "docservices/settle/Posting.h"

namespace payment {

using money::Money;
using settle::Allocation;
using settle::AllocationRow;
using settle::Field;
using settle::JournalLine;
using settle::Posted;
using settle::Problem;
using settle::Refused;
using OpenReceipt = settle::OpenDocument;
using PaymentDoc = settle::Document;
using Supplier = settle::Counterpart;
using SupplierTotals = settle::Totals;

const settle::Side& supplierSide();

inline std::optional<Supplier> findSupplier(const QSqlDatabase& db, const QString& supplierId)
{
    return settle::findCounterpart(db, supplierSide(), supplierId);
}
inline SupplierTotals supplierTotals(const QSqlDatabase& db, const QString& supplierId)
{
    return settle::counterpartTotals(db, supplierSide(), supplierId);
}
// What the shop owes the supplier (negative: paid ahead): payable − paid − discount − prepayment.
Money owed(const SupplierTotals& t);
// The supplier's receipts that still owe something, by date then number.
inline QList<OpenReceipt> openReceipts(const QSqlDatabase& db, const QString& supplierId)
{
    return settle::openDocuments(db, supplierSide(), supplierId);
}
inline Problem check(const QSqlDatabase& db, const PaymentDoc& doc) { return settle::check(db, supplierSide(), doc); }
inline Posted post(const ledger::Context& ctx, const PaymentDoc& doc) { return settle::post(ctx, supplierSide(), doc); }

} // namespace payment
