#pragma once
// Running balances of suppliers (ProvideBasic.Provide_Money, positive: the shop owes) and
// customers (CustomerBasic.C_Money, positive: the customer owes), and member points.
#include "core/ledger/Context.h"
#include "platform/Money.h"

namespace ledger {

// Adds delta to the balance; nothing when delta is 0. Throws db::DbError outside a
// transaction or when the supplier or customer does not exist.
void changeSupplierBalance(const Context& ctx, const QString& supplierId, money::Money delta);
void changeCustomerBalance(const Context& ctx, const QString& customerId, money::Money delta);

// Member points for a posted document: (amount div jfje) × jfjf, added to C_jf (taken off
// when deduct) with its jfjl row; nothing when the rule is off or the points are 0.
// Returns the points booked (0 when none).
std::int64_t bookPoints(const Context& ctx, const QString& customerId, const QString& docNo, bool deduct,
                        std::int64_t amount);

// Points changed by hand (a credit, a debit, a new customer's starting points): delta added to
// C_jf with its jfjl row (jf_zj the points added, jf_js those taken off, dqjf the balance read
// back); nothing when delta is 0. Throws db::DbError outside a transaction or when the customer
// does not exist. Returns the balance after.
money::Money changePoints(const Context& ctx, const QString& customerId, money::Money delta, const QString& remark);

// CustomerBasic.c_jf, 0 for an unknown customer.
int customerPoints(const QSqlDatabase& db, const QString& customerId);

// One operation-log line (UseLog) stamped with the context's clock and operator.
void writeLog(const Context& ctx, const QString& text);

} // namespace ledger
