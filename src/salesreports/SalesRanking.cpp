#include "salesreports/SalesRanking.h"

#include "platform/Db.h"

#include <QHash>

namespace salesreports {

using reports::Where;

SearchQuery rankingGroups(const RankingFilter& f)
{
    SearchQuery q{QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                                 "coalesce(Part_Class.NoteName,'') as NoteName,StockChange.DW_ID,StockChange.DW_Name,"
                                 "StockChange.Personnel_Name,round(sum(StockChange.Sl),4) as sl,"
                                 "round(sum(StockChange.Sl*StockChange.Cb),4) as cb,"
                                 "round(sum(StockChange.Dj*StockChange.Sl*StockChange.dzl),4) as je"
                                 " from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID"
                                 " left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications"),
                  {}};
    Where w(q);
    w.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to);
    w.add(QStringLiteral("StockChange.wx_zt=0"));
    if (!f.customer.isNull())
        w.equals(QStringLiteral("StockChange.DW_Name"), f.customer);
    w.contains({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")},
               f.text);
    w.in(QStringLiteral("PartBasic.P_Specifications"), f.categories);
    switch (f.kind) {
    case RankKind::All:
        w.add(QStringLiteral("StockChange.Zt in (4,5,6)"));
        break;
    case RankKind::Sales:
        w.add(QStringLiteral("StockChange.Zt=4"));
        break;
    case RankKind::Returns:
        w.add(QStringLiteral("StockChange.Zt=5"));
        break;
    case RankKind::Repair:
        w.add(QStringLiteral("StockChange.Zt=6"));
        break;
    }
    if (!f.warehouse.isNull())
        w.equals(QStringLiteral("StockChange.W_Name"), f.warehouse);
    if (!f.handler.isNull())
        w.equals(QStringLiteral("StockChange.Personnel_Name"), f.handler);
    q.sql += w.whereClause()
             + QStringLiteral(" group by StockChange.P_ID,StockChange.DW_ID,StockChange.DW_Name,StockChange.Personnel_Name");
    return q;
}

namespace {

void add(RankTotals& t, const RankingGroup& g)
{
    t.xssl += g.qty;
    t.xsje += g.amount;
    t.xscb += g.cost;
    t.lr = t.xsje - t.xscb;
}

// The row of key in rows, appended by make when the key is new.
template <class Row, class Make>
Row& rowFor(QList<Row>& rows, QHash<QString, int>& at, const QString& key, Make make)
{
    const QString folded = key.toCaseFolded();
    auto it = at.constFind(folded);
    if (it == at.constEnd()) {
        it = at.insert(folded, int(rows.size()));
        rows.append(make());
    }
    return rows[*it];
}

} // namespace

Ranking foldRanking(const QList<RankingGroup>& groups)
{
    Ranking r;
    QHash<QString, int> parts, customers, handlers;
    for (const RankingGroup& g : groups) {
        add(rowFor(r.parts, parts, g.partId,
                   [&] { return PartRank{g.partId, g.partName, g.unit, g.spec, g.category, {}, {}}; })
                .t,
            g);
        // A code and a name make a customer: the same code under two names is two rows.
        add(rowFor(r.customers, customers, g.customerId + QChar(0) + g.customerName,
                   [&] { return CustomerRank{g.customerId, g.customerName, {}}; })
                .t,
            g);
        add(rowFor(r.handlers, handlers, g.handler, [&] { return HandlerRank{g.handler, {}}; }).t, g);
    }
    for (PartRank& p : r.parts)
        p.ll = p.t.xsje.isZero() ? Fixed4() : (p.t.lr * Fixed4::fromInt(100)) / p.t.xsje;
    return r;
}

Ranking salesRanking(const QSqlDatabase& db, const RankingFilter& f)
{
    const SearchQuery q = rankingGroups(f);
    QSqlQuery r = db::exec(db, q.sql, q.args);
    QList<RankingGroup> groups;
    while (r.next())
        groups << RankingGroup{r.value(0).toString(),        r.value(1).toString(),        r.value(2).toString(),
                               r.value(3).toString(),        r.value(4).toString(),        r.value(5).toString(),
                               r.value(6).toString(),        r.value(7).toString(),        Fixed4::fromVariant(r.value(8)),
                               Fixed4::fromVariant(r.value(9)), Fixed4::fromVariant(r.value(10))};
    return foldRanking(groups);
}

} // namespace salesreports
