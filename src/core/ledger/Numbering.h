#pragma once
// Document numbers, drawn and checked inside the posting transaction: a number already used
// by a posted or reversed document is bumped to the next free one, never reused.
#include "core/ledger/Context.h"
#include "core/ledger/StockLedger.h"

#include <QDate>

namespace ledger {

// The day a document is dated: date, or the clock's day when date is invalid. A date the date
// boxes do not offer (datetext::isDocumentDate) throws db::DbError
// "单据日期超出范围，请调整后再保存！": every posting and sheet save draws its number and stamps
// its rows with the day this gives.
QDate documentDay(const Context& ctx, const QDate& date);
// prefix + "yyyyMMdd" + operator code + "-" + sequence as "0000" ("RK20260214" "01" "-0001").
QString documentNumber(const QString& prefix, const QDate& date, const QString& operatorCode, int sequence);
// One more than the largest last four characters of StockChange.id among the rows of that day,
// movement kind and operator; 1 when there is none.
int nextSequence(const Context& ctx, MoveKind kind, const QDate& date);
// True when a posted document (header or movement) or a reversed one carries the number.
bool numberTaken(const QSqlDatabase& db, const QString& number);
// The first number of the kind's sequence for that day that no document carries (the number a
// new document is shown with); nothing is reserved.
QString nextFreeNumber(const Context& ctx, const QString& prefix, MoveKind kind, const QDate& date);
// The number a posting of that kind and day stores when it proposes proposed (the number its
// form shows): proposed while no document carries it, otherwise the next free number of the
// sequence; an empty proposal draws one. A form that shows this shows what it will post.
QString numberToPost(const Context& ctx, const QString& prefix, MoveKind kind, const QDate& date, const QString& proposed);
// numberToPost inside the posting's transaction (required).
QString claimNumber(const Context& ctx, const QString& prefix, MoveKind kind, const QDate& date,
                    const QString& proposed = {});
// prefix + "yyyyMMddhhmmss" of the context's clock, a second later while taken (payments,
// receipts and the other time-stamped kinds). Requires a transaction.
QString claimStampNumber(const Context& ctx, const QString& prefix);
// The time of day as "hhmmss" (new warehouse ids).
QString timeOfDayId(const QTime& time);

} // namespace ledger
