/*
 * Serves a part's drill-downs and a stock summary by warehouse. The movement list is only built
 * here, as query text with its bound values, for the caller to run; the other functions run their
 * queries on the connection passed in and return finished figures. Stock is read from Stock, and
 * sales are summed from StockChange by date range. The warehouse summary first loads retail
 * prices, then adds up stock rows in doubles and converts to Figure at the end.
 */
#include "inventory/PartMovements.h"

#include "inventory/PartIndex.h"
#include "platform/DbStatement.h"
#include "platform/Db.h"

#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace inventory {

using money::Figure;

// The position in this list is the docType that movementKinds takes, so both lists must keep the
// same order and length.
const QStringList& movementDocTypes()
{
    static const QStringList types{QStringLiteral("所有单据"), QStringLiteral("期初建账"), QStringLiteral("进货单"),
                                   QStringLiteral("进货退货单"), QStringLiteral("销售单"), QStringLiteral("销售退货单"),
                                   QStringLiteral("调拔单"), QStringLiteral("报损单"), QStringLiteral("报溢单"),
                                   QStringLiteral("领料单")};
    return types;
}

QList<int> movementKinds(int docType)
{
    // One entry can cover several kinds: index 4 selects 4 and 6, index 6 selects 7 and 8. An
    // index outside the list gives an empty list, which filters nothing, just like index 0.
    static const QList<QList<int>> kinds{{}, {1}, {2}, {3}, {4, 6}, {5}, {7, 8}, {9}, {10}, {11}};
    return kinds.value(docType);
}

SearchQuery partMovements(const PartMovementFilter& f)
{
    SearchQuery q;
    // The kind, not the sign of Sl, decides the column: kind 5 with Sl -3 gives rsl 3 and csl 0.
    // The inner join drops movements whose part is not in PartBasic.
    q.sql = QStringLiteral(
        "select s.id,s.Zt zt,s.Ztsm ztsm,s.P_ID,p.P_Name,s.Dj dj,s.KC_sl kc_sl,s.Cb,s.Date_Time,s.U_Name,s.W_Name,s.DW_Name,"
        "s.Personnel_Name,s.Settlement,s.bz,s.dzl,round(s.Dj*abs(s.Sl)*s.dzl,4) zje,"
        "case when s.Zt in (1,2,5,8,10) then abs(s.Sl) else 0 end rsl,"
        "case when s.Zt in (3,4,6,7,9,11) then abs(s.Sl) else 0 end csl "
        "from StockChange s join PartBasic p on p.P_ID=s.P_ID");
    reports::Where w(q);
    w.equals(QStringLiteral("s.P_ID"), f.partId).dateRange(QStringLiteral("s.Date_Time"), f.from, f.to);
    // A null wx_zt counts as 0; a bare comparison with null would drop those rows.
    w.add(QStringLiteral("ifnull(s.wx_zt,0)<>1"));
    if (!f.warehouse.isEmpty())
        w.equals(QStringLiteral("s.W_Name"), f.warehouse);
    const QList<int> kinds = movementKinds(f.docType);
    if (!kinds.isEmpty()) {
        QStringList k;
        for (int kind : kinds)
            k << QString::number(kind);
        // The numbers come from the fixed table above, so they go into the text unbound, as in
        // "s.Zt in (4,6)".
        w.add(QStringLiteral("s.Zt in (%1)").arg(k.join(u',')));
    }
    q.sql += w.whereClause() + QStringLiteral(" order by s.Auto_ID");
    return q;
}

Figure partStock(const QSqlDatabase& db, const QString& partId, const QString& warehouse)
{
    // total() yields 0.0 when no row matches, where sum() would yield null.
    const QVariant v = warehouse.isEmpty()
        ? db::scalar(db, QStringLiteral("select total(Part_SL) from Stock where P_ID=:v0"), {partId})
        : db::scalar(db, QStringLiteral("select total(Part_SL) from Stock where P_ID=:v0 and W_Name=:v1"), {partId, warehouse});
    return Figure::fromVariant(v);
}

QList<PartWarehouseRow> partWarehouses(const QSqlDatabase& db, const QString& partId)
{
    QList<PartWarehouseRow> out;
    QSqlQuery q = db::exec(db, QStringLiteral("select W_Name,Part_SL,Part_CB from Stock where P_ID=:v0 order by rowid"), {partId});
    while (q.next()) {
        PartWarehouseRow r{q.value(0).toString(), Figure::fromVariant(q.value(1)), Figure::fromVariant(q.value(2)), {}};
        r.zje = r.Part_CB * r.Part_SL;
        out << r;
    }
    return out;
}

PartSales partSales(const QSqlDatabase& db, const QString& partId, const QDate& today)
{
    // Sums from the start of a day through the end of today: "~" sorts after any time that follows
    // the date. With Dj 10 and Cb 7, a sale of 2 adds 6 to profit and a return with Sl -1 takes 3
    // off.
    const auto figures = [&](const QDate& from) {
        QSqlQuery q = db::exec(db,
                               QStringLiteral("select total(Sl),total(Dj*Sl),total((Dj-Cb)*Sl) from StockChange where P_ID=:v0 "
                                              "and Zt in (4,5,6) and ifnull(wx_zt,0)<>1 and Date_Time>=:v1 and Date_Time<:v2"),
                               {partId, from.toString(Qt::ISODate), today.toString(Qt::ISODate) + u'~'});
        // An aggregate without group by gives one row even when nothing matches.
        q.next();
        return SalesFigures{Figure::fromVariant(q.value(0)), Figure::fromVariant(q.value(1)), Figure::fromVariant(q.value(2))};
    };
    return {figures(today), figures(QDate(today.year(), today.month(), 1)), figures(QDate(today.year(), 1, 1))};
}

QList<WarehouseTotal> warehouseTotals(const QSqlDatabase& db, const QString& warehouse, const QStringList& warehouses)
{
    SearchQuery q;
    q.sql = QStringLiteral("select s.P_ID,s.W_Name,s.Part_SL,s.Part_CB,s.rowid from Stock s");
    reports::Where w(q);
    // A named warehouse wins over the list. With neither, the function returns before querying, as
    // no condition would mean every warehouse.
    if (!warehouse.isEmpty())
        w.equals(QStringLiteral("s.W_Name"), warehouse);
    else if (warehouses.isEmpty())
        return {};
    else
        w.in(QStringLiteral("s.W_Name"), warehouses);
    // In part order: one part's rows come together and find their price with one lookup, which
    // measured faster than reading them as stored.
    q.sql += w.whereClause() + QStringLiteral(" order by s.P_ID");
    // Retail prices by part; stock rows of a part not in the catalogue do not count.
    detail::PartIndex parts;
    std::vector<double> prices;
    {
        // A price is appended only when the code takes the new number, so a repeated code cannot
        // shift later prices away from their index.
        db::Statement p(db, QStringLiteral("select P_ID,P_RetailPrice from PartBasic"));
        while (p.next())
            if (parts.add(p.view(0), int(prices.size())) == int(prices.size()))
                prices.push_back(p.real(1));
    }
    struct Sum {
        QString name, key;
        double zsl = 0, zcb = 0, zje = 0;
        qint64 first = 0;
    };
    std::vector<Sum> sums; // a handful of warehouses
    // Spares decoding and folding the name on every row. Spellings that differ in bytes but fold
    // to the same key share one sum.
    std::vector<std::pair<QByteArray, std::size_t>> seen; // names as read, and their sum
    db::Statement r(db, q.sql, q.args);
    while (r.next()) {
        const int at = parts.find(r.view(0));
        if (at < 0)
            continue;
        const QByteArrayView raw = r.view(1);
        auto s = std::find_if(seen.begin(), seen.end(), [&](const auto& x) { return x.first == raw; });
        if (s == seen.end()) {
            const QString name = QString::fromUtf8(raw), key = detail::foldCode(name);
            auto it = std::find_if(sums.begin(), sums.end(), [&](const Sum& x) { return x.key == key; });
            if (it == sums.end())
                it = sums.insert(sums.end(), Sum{name, key, 0, 0, 0, r.integer(4)});
            // Kept as an index, since a later insert into sums may move its elements.
            s = seen.insert(seen.end(), {raw.toByteArray(), std::size_t(it - sums.begin())});
        }
        Sum& sum = sums[s->second];
        const double sl = r.real(2);
        // A row of 3 at cost 2 and retail price 5 adds 3, 6 and 15.
        sum.zsl += sl, sum.zcb += sl * r.real(3), sum.zje += sl * prices[std::size_t(at)];
        // Rows arrive by part, so the first one met need not have the warehouse's lowest rowid;
        // the sort below relies on this minimum.
        sum.first = std::min(sum.first, r.integer(4));
    }
    // In the order the warehouses first appear in the stock table.
    std::sort(sums.begin(), sums.end(), [](const Sum& a, const Sum& b) { return a.first < b.first; });
    QList<WarehouseTotal> out;
    for (const Sum& x : sums)
        out << WarehouseTotal{x.name, Figure::fromDouble(x.zsl), Figure::fromDouble(x.zcb), Figure::fromDouble(x.zje)};
    return out;
}

} // namespace inventory
