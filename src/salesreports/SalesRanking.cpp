#include "salesreports/SalesRanking.h"

#include "platform/Db.h"

#include <QSqlQuery>

namespace salesreports {

using reports::Where;

namespace {

// The conditions every page shares, after the query's own text; their values in args.
QString rankingConditions(const RankingFilter& f, QVariantList& args)
{
    Where w(args);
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
    return w.whereClause();
}

const QString kSums = QStringLiteral("round(sum(StockChange.Sl),4),round(sum(StockChange.Dj*StockChange.Sl*StockChange.dzl),4),"
                                     "round(sum(StockChange.Sl*StockChange.Cb),4)");
const QString kLines = QStringLiteral(" from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID");

RankTotals totals(const QSqlQuery& r, int at)
{
    RankTotals t{Fixed4::fromVariant(r.value(at)), Fixed4::fromVariant(r.value(at + 1)), Fixed4::fromVariant(r.value(at + 2)),
                 {}};
    t.lr = t.xsje - t.xscb;
    return t;
}

} // namespace

RankingQueries rankingQueries(const RankingFilter& f)
{
    RankingQueries q;
    const QString where = rankingConditions(f, q.args);
    q.parts = QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                             "coalesce(Part_Class.NoteName,''),")
              + kSums + kLines
              + QStringLiteral(" left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications") + where
              + QStringLiteral(" group by StockChange.P_ID"); // the code names one part, its name and category
    // A code and a name make a customer: the same code under two names is two rows. Keys compare
    // ignoring case, as the columns do; a missing code, name or employee is an empty one.
    q.customers = QStringLiteral("select coalesce(StockChange.DW_ID,'') collate nocase,"
                                 "coalesce(StockChange.DW_Name,'') collate nocase,") + kSums + kLines
                  + where + QStringLiteral(" group by 1,2");
    q.handlers = QStringLiteral("select coalesce(StockChange.Personnel_Name,'') collate nocase,") + kSums + kLines + where
                 + QStringLiteral(" group by 1");
    return q;
}

Ranking salesRanking(const QSqlDatabase& db, const RankingFilter& f)
{
    // The statements are kept prepared: a window runs them again on every query.
    const RankingQueries q = rankingQueries(f);
    Ranking out;
    QSqlQuery& parts = db::execCached(db, q.parts, q.args);
    while (parts.next()) {
        PartRank p{parts.value(0).toString(), parts.value(1).toString(), parts.value(2).toString(),
                   parts.value(3).toString(), parts.value(4).toString(), totals(parts, 5), {}};
        p.ll = p.t.xsje.isZero() ? Fixed4() : (p.t.lr * Fixed4::fromInt(100)) / p.t.xsje;
        out.parts << p;
    }
    parts.finish();
    QSqlQuery& customers = db::execCached(db, q.customers, q.args);
    while (customers.next())
        out.customers << CustomerRank{customers.value(0).toString(), customers.value(1).toString(), totals(customers, 2)};
    customers.finish();
    QSqlQuery& handlers = db::execCached(db, q.handlers, q.args);
    while (handlers.next())
        out.handlers << HandlerRank{handlers.value(0).toString(), totals(handlers, 1)};
    handlers.finish();
    return out;
}

} // namespace salesreports
