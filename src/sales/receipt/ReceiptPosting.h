#pragma once
// The customer receipt document: what the dialog reads (the customer, its totals, its open
// sales and repair orders), the checks, and the posting in one transaction. No widgets.
#include "core/ledger/Context.h"
#include "sales/receipt/ReceiptAllocation.h"

#include <QDate>
#include <optional>
#include <stdexcept>

namespace receipt {

struct Customer {
    QString id;
    QString name;
    QString tel;
    QString linkman;
};
std::optional<Customer> findCustomer(const QSqlDatabase& db, const QString& customerId);

// Sums over every customer-side document of the customer (every kind).
struct CustomerTotals {
    Money receivable, received, discount, prepayment;
    // What the customer owes (negative: prepaid): receivable − received − discount.
    Money balance() const { return receivable - received - discount; }
};
CustomerTotals customerTotals(const QSqlDatabase& db, const QString& customerId);

// The customer's sales and repair orders that still owe something, by date then number.
QList<OpenDocument> openDocuments(const QSqlDatabase& db, const QString& customerId);

struct ReceiptDoc {
    QString customerId;
    QDate date;
    Money amount;   // 收款金额
    Money discount; // 优惠金额
    QString settlement;
    QString handler;
    QString remark; // 附加内容
    QStringList ticked; // documents ticked, by number
};

enum class Field { None, Customer, Settlement, Handler, Amount, Discount };

struct Problem {
    Field field = Field::None;
    QString message;
    bool ok() const { return field == Field::None; }
};

// The checks before the confirmation, in the dialog's order.
Problem check(const QSqlDatabase& db, const ReceiptDoc& doc);

// A posting refused inside the transaction (the checks, a ticked document that owes nothing
// any more); nothing was written.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()) {}
};

struct Posted {
    QString number;   // "SK" + yyyyMMddhhmmss
    QString dateTime; // the header's Date_Time
    QString customerName;
    Allocation allocation; // as booked
};

// Posts the receipt in one BEGIN IMMEDIATE transaction: the open documents are read afresh and
// the allocation recomputed in list order over the ticked ones; the journal rows, the
// documents' received and discount amounts, the header, the customer's balance (lowered by
// amount + discount), the remainder row and the log line. Throws Refused or db::DbError;
// nothing is written then.
Posted post(const ledger::Context& ctx, const ReceiptDoc& doc);

} // namespace receipt
