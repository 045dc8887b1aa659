#pragma once
// Monthly movement totals: per part, warehouse, month ("yyyy-mm" of Date_Time) and kind, the
// count and the sums the period movement prices with, over the StockChange rows that are not
// labour lines (wx_zt 1). Kept in StockMonth by every writer of StockChange in the same
// transaction: add the rows after they are written, take them away before they are changed or
// deleted (and add them again after a change). No widgets.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace ledger {

// Adds (sign 1) or takes away (sign -1) the StockChange rows matching where (a condition on
// StockChange's own columns, values bound as :v0, :v1, ... from args). Keys left without rows
// are deleted. Needs an open transaction; throws db::DbError on any database error.
void addMovementTotals(const QSqlDatabase& db, const QString& where, const QVariantList& args, int sign = 1);
inline void removeMovementTotals(const QSqlDatabase& db, const QString& where, const QVariantList& args)
{
    addMovementTotals(db, where, args, -1);
}

// Recounts every total from StockChange (in its own transaction when none is open).
void rebuildMovementTotals(const QSqlDatabase& db);

// The keys whose stored totals differ from a recount ("part/warehouse/month/kind: what"), at
// most limit of them; empty when they agree. Amounts agree when they differ by less than
// half of the fourth decimal.
QStringList checkMovementTotals(const QSqlDatabase& db, int limit = 20);

} // namespace ledger
