#include "salesreports/PartAnalyses.h"

#include "platform/Db.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <vector>

namespace salesreports {

using reports::Where;

namespace {

// A stored stamp "yyyy-mm-dd hh:mm:ss" as the number yyyymmddhhmmss (digits only), for ordering.
qint64 stampKey(QStringView stamp)
{
    qint64 key = 0;
    for (const QChar c : stamp) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            key = key * 10 + (u - u'0');
    }
    return key;
}

// The stamp key days later (the time of day kept); from itself when it holds no valid date.
qint64 daysLater(qint64 key, int days)
{
    const qint64 day = key / 1000000;
    const QDate d(int(day / 10000), int(day / 100 % 100), int(day % 100));
    if (!d.isValid())
        return key;
    const QDate later = d.addDays(days);
    return (qint64(later.year()) * 10000 + later.month() * 100 + later.day()) * 1000000 + key % 1000000;
}

// A part code as the database compares it: ASCII letters ignoring case.
QString codeKey(QString code)
{
    for (QChar& c : code)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
    return code;
}

// A stocked part: its figures, the stamps of its sales and repair sales in order, and the newest
// of each kind.
struct StockedPart {
    QString name, spec, unit, remark;
    Fixed4 qty;
    std::vector<qint64> stamps;
    QString lastSale, lastRepairOrSale;
};

} // namespace

QList<UnsoldRow> unsoldParts(const QSqlDatabase& db, UnsoldRule rule, int days)
{
    // Part codes compare as the database does: ASCII letters ignoring case.
    std::vector<StockedPart> parts;
    QHash<QString, qsizetype> at;
    {
        QSqlQuery r = db::exec(db, QStringLiteral("select lower(Stock.P_ID),PartBasic.P_Name,PartBasic.P_Type,PartBasic.P_Unit,"
                                                  "PartBasic.P_BZ,round(sum(Stock.Part_SL),4) from Stock "
                                                  "join PartBasic on PartBasic.P_ID=Stock.P_ID group by Stock.P_ID"));
        while (r.next()) {
            at.insert(r.value(0).toString(), qsizetype(parts.size()));
            parts.push_back(StockedPart{r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                                        r.value(4).toString(), Fixed4::fromVariant(r.value(5)), {}, {}, {}});
        }
    }
    // One pass over the sales lines of stocked parts; a probe per purchase would read a part's
    // history again for each supplier.
    {
        QSqlQuery r = db::exec(db, QStringLiteral("select lower(P_ID),Zt,Date_Time from StockChange where Zt in (4,6)"));
        while (r.next()) {
            const auto found = at.constFind(r.value(0).toString());
            if (found == at.constEnd())
                continue;
            StockedPart& p = parts[std::size_t(*found)];
            const QString stamp = r.value(2).toString();
            p.stamps.push_back(stampKey(stamp));
            if (stamp > p.lastRepairOrSale)
                p.lastRepairOrSale = stamp;
            if (r.value(1).toInt() == 4 && stamp > p.lastSale)
                p.lastSale = stamp;
        }
        for (StockedPart& p : parts)
            std::sort(p.stamps.begin(), p.stamps.end());
    }
    // Per part and supplier the newest purchase.
    QSqlQuery r = db::exec(db, QStringLiteral("select P_ID,DW_Name,max(Date_Time) from StockChange where Zt=2 "
                                              "group by P_ID,DW_Name order by P_ID,DW_Name"));
    QList<UnsoldRow> rows;
    rows.reserve(qsizetype(parts.size()));
    while (r.next()) {
        const QString id = r.value(0).toString();
        const auto found = at.constFind(codeKey(id));
        if (found == at.constEnd())
            continue; // not stocked anywhere
        const StockedPart& p = parts[std::size_t(*found)];
        const QString bought = r.value(2).toString();
        QString shown;
        if (rule == UnsoldRule::NeverSold) {
            if (!p.lastSale.isEmpty())
                continue;
        } else {
            // Listed unless a sale or repair sale falls from the purchase to days later.
            const qint64 from = stampKey(bought);
            const qint64 until = daysLater(from, days);
            const auto first = std::lower_bound(p.stamps.begin(), p.stamps.end(), from);
            if (first != p.stamps.end() && *first <= until)
                continue;
            shown = p.lastRepairOrSale;
        }
        rows << UnsoldRow{id, p.name, p.unit, p.spec, p.qty, bought, shown, r.value(1).toString(), p.remark};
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
