#pragma once
// What an entry form shows of its counterpart and of a line's part: the supplier or customer
// card (by code, or the one marked as default), the counterpart a posted document names, a part's
// name, unit, type and import mark.
#include "platform/Money.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace docservices {

struct SupplierCard {
    QString id, name, linkman, tel, address;
    money::Money balance;
};
// The supplier of that code; an empty code takes the first supplier marked as default.
std::optional<SupplierCard> supplierCard(const QSqlDatabase& db, const QString& code);

struct CustomerCard {
    QString id, name, linkman, address, remark, tel, salesman;
    std::optional<money::Money> partsRate; // PJ_zk; none when not set
    money::Money balance;
};
// The customer of that code; an empty code takes the first customer marked as default.
std::optional<CustomerCard> customerCard(const QSqlDatabase& db, const QString& code);

// The supplier of a posted receipt, the customer of a posted sale; empty when there is none.
QString receiptSupplier(const QSqlDatabase& db, const QString& receiptNo);
QString saleCustomer(const QSqlDatabase& db, const QString& saleNo);

struct PartCard {
    QString name, unit, type;
    bool imported = false;
};
std::optional<PartCard> partCard(const QSqlDatabase& db, const QString& partId);

} // namespace docservices
