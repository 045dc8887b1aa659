#include "salesreports/PartAnalyses.h"

#include "platform/Db.h"

#include <QHash>

namespace salesreports {

using reports::Where;

namespace {

struct StockedPart {
    QString name, spec, unit, remark;
    Fixed4 qty;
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
    QHash<QString, QString> lastSale;
    {
        const QString kinds = rule == UnsoldRule::NeverSold ? QStringLiteral("Zt=4") : QStringLiteral("Zt in (4,6)");
        QSqlQuery r = db::exec(db, QStringLiteral("select P_ID,max(Date_Time) from StockChange where %1 group by P_ID").arg(kinds));
        while (r.next())
            lastSale.insert(r.value(0).toString().toCaseFolded(), r.value(1).toString());
    }
    // Per part and supplier the newest purchase, and whether a sale or repair sale of the part
    // falls from then to days later.
    QSqlQuery r = db::exec(
        db,
        QStringLiteral("select p.P_ID,p.DW_Name,p.rq,exists(select 1 from StockChange s where s.P_ID=p.P_ID and s.Zt in (4,6) "
                       "and s.Date_Time>=p.rq and s.Date_Time<=datetime(p.rq,:v0)) as sold "
                       "from (select P_ID,DW_Name,max(Date_Time) as rq from StockChange where Zt=2 group by P_ID,DW_Name) p "
                       "order by p.P_ID,p.DW_Name"),
        {QStringLiteral("+%1 days").arg(days)});
    QList<UnsoldRow> rows;
    while (r.next()) {
        const QString id = r.value(0).toString();
        const QString key = id.toCaseFolded();
        const auto part = stock.constFind(key);
        if (part == stock.constEnd())
            continue; // not stocked anywhere
        const QString sale = lastSale.value(key);
        if (rule == UnsoldRule::NeverSold ? !sale.isEmpty() : r.value(3).toInt() != 0)
            continue;
        rows << UnsoldRow{id, part->name, part->unit, part->spec, part->qty, r.value(2).toString(), sale,
                          r.value(1).toString(), part->remark};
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
