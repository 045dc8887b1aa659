#pragma once
// The supplier payment document: what the dialog reads (the supplier, its totals, its open
// receipts), the checks, and the posting in one transaction. No widgets.
#include "core/ledger/Context.h"
#include "purchasing/payment/PaymentAllocation.h"

#include <QDate>
#include <optional>
#include <stdexcept>

namespace payment {

struct Supplier {
    QString id;
    QString name;
    QString tel;
    QString linkman;
};
std::optional<Supplier> findSupplier(const QSqlDatabase& db, const QString& supplierId);

// Sums over every supplier-side document of the supplier (every kind).
struct SupplierTotals {
    Money payable, paid, discount, prepayment;
    Money owed() const;
};
SupplierTotals supplierTotals(const QSqlDatabase& db, const QString& supplierId);

// The supplier's receipts that still owe something, by date then number.
QList<OpenReceipt> openReceipts(const QSqlDatabase& db, const QString& supplierId);

struct PaymentDoc {
    QString supplierId;
    QDate date;
    Money amount;   // 付款金额
    Money discount; // 优惠金额
    QString settlement;
    QString handler;
    QString remark; // 附加内容
    QStringList ticked; // receipts ticked, by number
};

enum class Field { None, Supplier, Settlement, Handler, Amount, Discount };

struct Problem {
    Field field = Field::None;
    QString message;
    bool ok() const { return field == Field::None; }
};

// The checks before the confirmation, in the dialog's order.
Problem check(const QSqlDatabase& db, const PaymentDoc& doc);

// A posting refused inside the transaction (the checks, a ticked receipt that owes nothing any
// more); nothing was written.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()) {}
};

struct Posted {
    QString number;   // "FK" + yyyyMMddhhmmss
    QString dateTime; // the header's Date_Time
    QString supplierName;
    Allocation allocation; // as booked
};

// Posts the payment in one BEGIN IMMEDIATE transaction: the open receipts are read afresh and
// the allocation recomputed in list order over the ticked ones; the journal rows, the receipts'
// paid and discount amounts, the header, the supplier's balance (lowered by amount +
// discount), the remainder row and the log line. Throws Refused or db::DbError; nothing is
// written then.
Posted post(const ledger::Context& ctx, const PaymentDoc& doc);

} // namespace payment
