#pragma once
// Member points: the rule that turns an amount spent into points, credits and debits by hand
// (each one transaction that reads the balance afresh and books through the ledger), the
// remarks offered for them, and the queries of the points window.
#include "customers/CustomerService.h"

#include <QDate>
#include <QStringList>

namespace customers {

// Adds points (a whole number, not negative) with remark; 0 writes nothing.
Outcome creditPoints(const ledger::Context& ctx, const QString& customerId, qint64 points, const QString& remark);

// Takes points off; refused when they exceed the balance read inside the transaction.
Outcome debitPoints(const ledger::Context& ctx, const QString& customerId, qint64 points, const QString& remark);

// Sys_Setup.jfje / jfjf: every jfje yuan spent earn jfjf points.
struct PointsRule {
    money::Money jfje;
    money::Money jfjf;
    // What postings apply: the whole parts, the decimals cut off (also at the next start).
    std::int64_t wholeJfje() const { return jfje.truncated(); }
    std::int64_t wholeJfjf() const { return jfjf.truncated(); }
};
PointsRule pointsRule(const QSqlDatabase& db);
// Stores both values with their decimals.
void savePointsRule(const QSqlDatabase& db, const PointsRule& rule);

// The remarks offered when crediting (Sys_Setup.jfbz_add) or debiting (jfbz_dec), one a line.
QStringList pointsRemarks(const QSqlDatabase& db, bool debit);
// Stores the list as typed, trimmed; returns the lines now offered.
QStringList savePointsRemarks(const QSqlDatabase& db, bool debit, const QString& text);

// The customers of the points window: active ones only, filtered like the customer list.
SearchQuery pointsCustomers(const QString& text);
void pointsCustomers(db::RowSink& into, const QSqlDatabase& db, const QString& text);

// The points ledger of the days from..to (both included) with the customer's data; a non-empty
// text must occur in the code, name, short name or plates.
SearchQuery pointsLedger(const QDate& from, const QDate& to, const QString& text);
void pointsLedger(db::RowSink& into, const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& text);

} // namespace customers
