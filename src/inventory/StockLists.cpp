/*
 * Builds the grouped StockChange query behind both stock list windows. The two public lists differ
 * only in the movement kinds they pass to stockList, which adds the day range and, when they are
 * not null, the warehouse and handler.
 */
#include "inventory/StockLists.h"

namespace inventory {

namespace {

SearchQuery stockList(const StockListFilter& f, const QString& kinds)
{
    SearchQuery q{QString(), {}};
    reports::Where w(q);
    w.add(QStringLiteral("Zt in (%1)").arg(kinds)).dateRange(QStringLiteral("Date_Time"), f.from, f.to);
    if (!f.warehouse.isNull())
        w.equals(QStringLiteral("W_Name"), f.warehouse);
    if (!f.handler.isNull())
        w.equals(QStringLiteral("Personnel_Name"), f.handler);
    q.sql = QStringLiteral("select id,Zt as zt,max(Ztsm) as ztsm,round(sum(abs(Sl)),4) as zsl,round(sum(abs(Sl)*Dj),4) as zje,"
                           "Date_Time,W_Name,Personnel_Name from StockChange")
            + w.whereClause() + QStringLiteral(" group by id,Zt,Date_Time,W_Name,Personnel_Name");
    return q;
}

} // namespace

SearchQuery transferList(const StockListFilter& f) { return stockList(f, QStringLiteral("7,8")); }

SearchQuery lossOverflowList(const StockListFilter& f)
{
    // A kind other than 9 or 10, such as the default 0, gives both kinds instead of an empty list.
    return stockList(f, f.kind == 9 || f.kind == 10 ? QString::number(f.kind) : QStringLiteral("9,10"));
}

void lossOverflowList(db::RowSink& into, const QSqlDatabase& db, const StockListFilter& f)
{
    masterdata::fill(into, db, lossOverflowList(f));
}

} // namespace inventory
