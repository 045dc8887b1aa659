#pragma once
// Member points changed by hand: a credit or a debit, each one transaction that reads the
// balance afresh and books through the ledger.
#include "customers/CustomerService.h"

namespace customers {

// Adds points (a whole number, not negative) with remark; 0 writes nothing.
Outcome creditPoints(const ledger::Context& ctx, const QString& customerId, qint64 points, const QString& remark);

// Takes points off; refused when they exceed the balance read inside the transaction.
Outcome debitPoints(const ledger::Context& ctx, const QString& customerId, qint64 points, const QString& remark);

} // namespace customers
