#include "salesreports/PartAnalyses.h"

#include "platform/Db.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <vector>

namespace salesreports {

using reports::Where;

namespace {

struct StockedPart {
    QString name, spec, unit, remark;
    Fixed4 qty;
};

} // namespace

namespace {

// A stored stamp "yyyy-mm-dd hh:mm:ss" as the number yyyymmddhhmmss (digits only), for ordering.
qint64 stampKey(const QString& stamp)
{
    qint64 key = 0;
    for (const QChar c : stamp)
        if (c.isDigit())
            key = key * 10 + c.digitValue();
    return key;
}

// A part's sales and repair sales: their stamps in order, and the newest of each kind.
struct PartSales {
    std::vector<qint64> stamps;
    QString lastSale, lastRepairOrSale;
};

} // namespace

QList<UnsoldRow> unsoldParts(const QSqlDatabase& db, UnsoldRule rule, int days)
{
    QHash<QString, StockedPart> stock; // part code, case folded
    {
        QSqlQuery r = db::exec(db, QStringLiteral("select Stock.P_ID,PartBasic.P_Name,PartBasic.P_Type,PartBasic.P_Unit,"
                                                  "PartBasic.P_BZ,round(sum(Stock.Part_SL),4) from Stock "
                                                  "join PartBasic on PartBasic.P_ID=Stock.P_ID group by Stock.P_ID"));
        while (r.next())
            stock.insert(r.value(0).toString().toCaseFolded(),
                         StockedPart{r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                                     r.value(4).toString(), Fixed4::fromVariant(r.value(5))});
    }
    // One pass over the sales lines of stocked parts; a probe per purchase would read a part's
    // whole history again for each supplier.
    QHash<QString, PartSales> sales;
    {
        QSqlQuery r = db::exec(db, QStringLiteral("select P_ID,Zt,Date_Time from StockChange where Zt in (4,6)"));
        while (r.next()) {
            const QString key = r.value(0).toString().toCaseFolded();
            if (!stock.contains(key))
                continue;
            PartSales& p = sales[key];
            const QString at = r.value(2).toString();
            if (at > p.lastRepairOrSale)
                p.lastRepairOrSale = at;
            if (r.value(1).toInt() == 4 && at > p.lastSale)
                p.lastSale = at;
            p.stamps.push_back(stampKey(at));
        }
        for (PartSales& p : sales)
            std::sort(p.stamps.begin(), p.stamps.end());
    }
    // Per part and supplier the newest purchase.
    QSqlQuery r = db::exec(db, QStringLiteral("select P_ID,DW_Name,max(Date_Time) from StockChange where Zt=2 "
                                              "group by P_ID,DW_Name order by P_ID,DW_Name"));
    QList<UnsoldRow> rows;
    while (r.next()) {
        const QString id = r.value(0).toString();
        const QString key = id.toCaseFolded();
        const auto part = stock.constFind(key);
        if (part == stock.constEnd())
            continue; // not stocked anywhere
        const QString bought = r.value(2).toString();
        static const PartSales none;
        const auto found = sales.constFind(key);
        const PartSales& s = found == sales.constEnd() ? none : *found;
        QString shown;
        if (rule == UnsoldRule::NeverSold) {
            if (!s.lastSale.isEmpty())
                continue;
        } else {
            // Listed unless a sale or repair sale falls from the purchase to days later.
            const qint64 from = stampKey(bought);
            const QDateTime at = QDateTime::fromString(bought, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const qint64 until = at.isValid() ? stampKey(at.addDays(days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                                              : from;
            const auto first = std::lower_bound(s.stamps.begin(), s.stamps.end(), from);
            if (first != s.stamps.end() && *first <= until)
                continue;
            shown = s.lastRepairOrSale;
        }
        rows << UnsoldRow{id, part->name, part->unit, part->spec, part->qty, bought, shown, r.value(1).toString(),
                          part->remark};
    }
    return rows;
}

SearchQuery slowMovingQuery(const QString& warehouse, const QString& text)
{
    SearchQuery q;
    // Each partial sum has its own warehouse condition (and parameter).
    auto inWarehouse = [&](const QString& lead) {
        if (warehouse.isNull())
            return QString();
        Where w(q.args);
        w.equals(QStringLiteral("W_Name"), warehouse);
        return lead + w.text();
    };
    q.sql = QStringLiteral("select t.P_ID as p_id,PartBasic.P_Name as p_name,PartBasic.P_Unit,round(sum(t.jh),4) as jhsl,"
                           "round(sum(t.xs),4) as xssl,round(sum(t.kc),4) as kcsl from ("
                           "select P_ID,sum(Sl) as jh,0 as xs,0 as kc from StockChange where Zt in (1,2,3)%1 group by P_ID "
                           "union all select P_ID,0,sum(Sl),0 from StockChange where Zt in (4,5,6) and wx_zt=0%2 group by P_ID "
                           "union all select P_ID,0,0,sum(Part_SL) from Stock%3 group by P_ID) t "
                           "join PartBasic on PartBasic.P_ID=t.P_ID")
                .arg(inWarehouse(QStringLiteral(" and ")), inWarehouse(QStringLiteral(" and ")),
                     inWarehouse(QStringLiteral(" where ")));
    Where w(q);
    w.contains({QStringLiteral("t.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")}, text);
    q.sql += w.whereClause() + QStringLiteral(" group by t.P_ID");
    return q;
}

Fixed4 turnoverRatio(const Fixed4& sold, const Fixed4& in)
{
    return in.isZero() ? Fixed4() : (sold * Fixed4::fromInt(100)) / in;
}

QList<SlowRow> slowMovingParts(const QSqlDatabase& db, const QString& warehouse, const QString& text)
{
    const SearchQuery q = slowMovingQuery(warehouse, text);
    QSqlQuery r = db::exec(db, q.sql, q.args);
    QList<SlowRow> rows;
    while (r.next()) {
        SlowRow s{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), Fixed4::fromVariant(r.value(3)),
                  Fixed4::fromVariant(r.value(4)), Fixed4::fromVariant(r.value(5)), {}};
        s.bl = turnoverRatio(s.xssl, s.jhsl);
        rows << s;
    }
    return rows;
}

} // namespace salesreports
