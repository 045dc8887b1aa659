#include "inventory/PeriodMovement.h"

#include "platform/Db.h"

#include <QHash>
#include <QSqlQuery>

#include <array>
#include <cmath>

namespace inventory {

using money::Fixed4;

namespace {

// The sums a movement group carries: Sl, |Sl|, each times Dj, Dj × dzl and Cb.
struct Sums {
    double sl = 0, asl = 0, djsl = 0, djasl = 0, dzlsl = 0, dzlasl = 0, cbsl = 0, cbasl = 0;
};
using KindSums = std::array<Sums, 16>; // by kind; kinds beyond 14 are not read

struct Figures {
    QHash<QString, KindSums> later, period;
};

QString partKey(const QString& id) { return id.toLower(); }

QString containsPattern(const QString& text)
{
    QString t = text;
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + t + u'%';
}

// Statement text and bound values, :v0, :v1, ... in order.
class Args {
public:
    QString bind(const QVariant& v)
    {
        m_values << v;
        return QStringLiteral(":v%1").arg(m_values.size() - 1);
    }
    const QVariantList& values() const { return m_values; }

private:
    QVariantList m_values;
};

enum class Search { Summary, Report };

// " and P_ID in (...)" for the search text, "" without one.
QString partFilter(Args& a, const QString& column, const QString& search, Search kind)
{
    const QString s = search.trimmed();
    if (s.isEmpty())
        return {};
    const QString v = a.bind(containsPattern(s));
    QStringList cols{QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_NameShort")};
    if (kind == Search::Summary)
        cols << QStringLiteral("P_Type") << QStringLiteral("P_Brand");
    QStringList likes;
    for (const QString& c : cols)
        likes << c + QStringLiteral(" like ") + v + QStringLiteral(" escape '\\'");
    return QStringLiteral(" and %1 in (select P_ID from PartBasic where %2)").arg(column, likes.join(QStringLiteral(" or ")));
}

void gather(const QSqlDatabase& db, const QString& sql, const QVariantList& args, QHash<QString, KindSums>& into)
{
    QSqlQuery q = db::exec(db, sql, args);
    while (q.next()) {
        const int kind = q.value(1).toInt();
        if (kind < 0 || kind >= 16)
            continue;
        Sums& s = into[partKey(q.value(0).toString())][kind];
        s.sl += q.value(2).toDouble(), s.asl += q.value(3).toDouble(), s.djsl += q.value(4).toDouble();
        s.djasl += q.value(5).toDouble(), s.dzlsl += q.value(6).toDouble(), s.dzlasl += q.value(7).toDouble();
        s.cbsl += q.value(8).toDouble(), s.cbasl += q.value(9).toDouble();
    }
}

// Whole months from the totals, where holds the month condition on Ym.
void fromTotals(const QSqlDatabase& db, const TStockBD& p, Search kind, const QString& where, const QVariantList& monthArgs,
                QHash<QString, KindSums>& into)
{
    Args a;
    for (const QVariant& v : monthArgs)
        a.bind(v);
    QString sql = QStringLiteral("select P_ID,Zt,total(sl),total(asl),total(djsl),total(djasl),total(dzlsl),total(dzlasl),"
                                 "total(cbsl),total(cbasl) from StockMonth where ")
        + where;
    if (!p.warehouse.isEmpty())
        sql += QStringLiteral(" and W_Name=") + a.bind(p.warehouse);
    sql += partFilter(a, QStringLiteral("P_ID"), p.search, kind) + QStringLiteral(" group by P_ID,Zt");
    gather(db, sql, a.values(), into);
}

// Movement rows of a date range (from <= Date_Time < to), labour lines left out.
void fromRows(const QSqlDatabase& db, const TStockBD& p, Search kind, const QString& from, const QString& to,
              QHash<QString, KindSums>& into)
{
    if (!(from < to))
        return;
    Args a;
    QString sql = QStringLiteral("select P_ID,Zt,total(Sl),total(abs(Sl)),total(Dj*Sl),total(Dj*abs(Sl)),total(Dj*Sl*dzl),"
                                 "total(Dj*abs(Sl)*dzl),total(Cb*Sl),total(Cb*abs(Sl)) from StockChange where Date_Time>=%1 "
                                 "and Date_Time<%2 and ifnull(wx_zt,0)<>1")
                      .arg(a.bind(from), a.bind(to));
    if (!p.warehouse.isEmpty())
        sql += QStringLiteral(" and W_Name=") + a.bind(p.warehouse);
    sql += partFilter(a, QStringLiteral("P_ID"), p.search, kind) + QStringLiteral(" group by P_ID,Zt");
    gather(db, sql, a.values(), into);
}

// A day's rows are those whose Date_Time starts with it; "~" sorts after every character of a
// time stamp, so day + "~" bounds the day from above.
QString after(const QString& dayOrMonth) { return dayOrMonth + u'~'; }

Figures figures(const QSqlDatabase& db, const TStockBD& p, Search kind)
{
    Figures f;
    const QString s = p.start, e = p.end;
    const QString sm = s.left(7), em = e.left(7);
    // Later: the months after the end month, and the rest of the end month.
    fromTotals(db, p, kind, QStringLiteral("Ym>:v0"), {em}, f.later);
    fromRows(db, p, kind, after(e), after(em), f.later);
    // The period: whole months between its edges, and the edge months' days inside it.
    if (s <= e) {
        if (sm == em) {
            fromRows(db, p, kind, s, after(e), f.period);
        } else {
            const bool startWhole = s.size() == 10 && s.endsWith(QStringLiteral("-01"));
            fromTotals(db, p, kind, startWhole ? QStringLiteral("Ym>=:v0 and Ym<:v1") : QStringLiteral("Ym>:v0 and Ym<:v1"),
                       {sm, em}, f.period);
            if (!startWhole)
                fromRows(db, p, kind, s, after(sm), f.period);
            fromRows(db, p, kind, em, after(e), f.period);
        }
    }
    return f;
}

Fixed4 f4(double v) { return Fixed4::fromDouble(v); }

const Sums& kindOf(const KindSums* k, int kind)
{
    static const Sums none;
    return k ? (*k)[kind] : none;
}

struct Stock {
    double qty = 0, amount = 0; // Σ Part_SL, Σ Part_SL × Part_CB
};

} // namespace

QList<StockBDRow> FillStockBD(const QSqlDatabase& db, const TStockBD& p)
{
    QList<StockBDRow> rows;
    {
        Args a;
        QString sql = QStringLiteral("select P_ID,P_Name,P_Unit from PartBasic where 1=1");
        const QString s = p.search.trimmed();
        if (!s.isEmpty()) {
            const QString v = a.bind(containsPattern(s));
            sql += QStringLiteral(" and (P_ID like %1 escape '\\' or P_Name like %1 escape '\\' or P_NameShort like %1 escape '\\'"
                                  " or P_Type like %1 escape '\\' or P_Brand like %1 escape '\\')")
                       .arg(v);
        }
        QSqlQuery q = db::exec(db, sql + QStringLiteral(" order by rowid"), a.values());
        while (q.next()) {
            StockBDRow r;
            r.spid = q.value(0).toString(), r.spmc = q.value(1).toString(), r.dw = q.value(2).toString();
            rows << r;
        }
    }
    QHash<QString, Stock> stock;
    {
        Args a;
        QString sql = QStringLiteral("select P_ID,total(Part_SL),total(Part_SL*Part_CB) from Stock where ifnull(P_ID,'')<>''");
        if (!p.warehouse.isEmpty())
            sql += QStringLiteral(" and W_Name=") + a.bind(p.warehouse);
        sql += partFilter(a, QStringLiteral("P_ID"), p.search, Search::Summary) + QStringLiteral(" group by P_ID");
        QSqlQuery q = db::exec(db, sql, a.values());
        while (q.next())
            stock.insert(partKey(q.value(0).toString()), Stock{q.value(1).toDouble(), q.value(2).toDouble()});
    }
    const Figures f = figures(db, p, Search::Summary);
    for (StockBDRow& r : rows) {
        const QString key = partKey(r.spid);
        double qmsl = 0, qmje = 0;
        if (const auto st = stock.constFind(key); st != stock.constEnd()) {
            // kccb × kcsl, kccb being 0 when the quantity is 0
            const double held = f4(st->qty).isZero() ? 0 : st->amount;
            qmsl = st->qty, qmje = held;
            if (const auto l = f.later.constFind(key); l != f.later.constEnd()) {
                for (int k : {1, 2, 5, 8, 10, 12, 13})
                    qmsl -= (*l)[k].asl, qmje -= (*l)[k].djasl;
                for (int k : {3, 4, 6, 7, 9, 11, 14})
                    qmsl += (*l)[k].asl, qmje += (*l)[k].cbasl;
            }
        }
        const auto pit = f.period.constFind(key);
        const KindSums* in = pit == f.period.constEnd() ? nullptr : &*pit;
        const double cgsl = kindOf(in, 2).sl, cgje = kindOf(in, 2).djsl;
        const double xtsl = kindOf(in, 5).asl, xtje = kindOf(in, 5).djasl;
        const double bysl = kindOf(in, 10).sl, byje = kindOf(in, 10).djsl;
        const double drsl = kindOf(in, 8).sl, drje = kindOf(in, 8).djsl;
        const double xssl = kindOf(in, 4).sl + kindOf(in, 6).sl, xsje = kindOf(in, 4).dzlsl + kindOf(in, 6).dzlsl;
        const double ctsl = kindOf(in, 3).asl, ctje = kindOf(in, 3).dzlasl;
        const double bssl = kindOf(in, 9).asl, bsje = kindOf(in, 9).dzlasl;
        const double dcsl = kindOf(in, 7).asl, dcje = kindOf(in, 7).dzlasl;
        const double rkzsl = cgsl + xtsl + bysl + drsl, rkzje = cgje + xtje + byje + drje;
        const double ckzsl = xssl + ctsl + bssl + dcsl, ckzje = xsje + ctje + bsje + dcje;
        r.cgsl = f4(cgsl), r.cgje = f4(cgje), r.xtsl = f4(xtsl), r.xtje = f4(xtje), r.bysl = f4(bysl), r.byje = f4(byje);
        r.drsl = f4(drsl), r.drje = f4(drje), r.rkzsl = f4(rkzsl), r.rkzje = f4(rkzje);
        r.xssl = f4(xssl), r.xsje = f4(xsje), r.ctsl = f4(ctsl), r.ctje = f4(ctje), r.bssl = f4(bssl), r.bsje = f4(bsje);
        r.dcsl = f4(dcsl), r.dcje = f4(dcje), r.ckzsl = f4(ckzsl), r.ckzje = f4(ckzje);
        r.qmsl = f4(qmsl), r.qmje = f4(qmje);
        r.qcsl = f4(qmsl + ckzsl - rkzsl), r.qcje = f4(qmje + ckzje - rkzje);
    }
    return rows;
}

QList<StockBDRow> movementReport(const QSqlDatabase& db, const TStockBD& p)
{
    QList<StockBDRow> rows;
    QList<Stock> stock;
    {
        Args a;
        QString sql = QStringLiteral("select s.P_ID,b.P_Name,b.P_Unit,b.P_Type,total(s.Part_SL),total(s.Part_SL*s.Part_CB) "
                                     "from Stock s join PartBasic b on b.P_ID=s.P_ID where 1=1");
        if (!p.warehouse.isEmpty())
            sql += QStringLiteral(" and s.W_Name=") + a.bind(p.warehouse);
        sql += partFilter(a, QStringLiteral("s.P_ID"), p.search, Search::Report) + QStringLiteral(" group by s.P_ID order by s.P_ID");
        QSqlQuery q = db::exec(db, sql, a.values());
        while (q.next()) {
            StockBDRow r;
            r.spid = q.value(0).toString(), r.spmc = q.value(1).toString(), r.dw = q.value(2).toString();
            r.pType = q.value(3).toString();
            rows << r;
            stock << Stock{q.value(4).toDouble(), q.value(5).toDouble()};
        }
    }
    const Figures f = figures(db, p, Search::Report);
    for (int i = 0; i < rows.size(); ++i) {
        StockBDRow& r = rows[i];
        const QString key = partKey(r.spid);
        double qmsl = stock[i].qty, qmje = stock[i].amount;
        if (const auto l = f.later.constFind(key); l != f.later.constEnd()) {
            for (int k : {1, 2, 5, 8, 10})
                qmsl -= (*l)[k].asl, qmje -= (*l)[k].cbasl;
            for (int k : {3, 4, 6, 7, 9, 11})
                qmsl += (*l)[k].asl, qmje += (*l)[k].cbasl;
        }
        const auto pit = f.period.constFind(key);
        const KindSums* in = pit == f.period.constEnd() ? nullptr : &*pit;
        const double cgsl = kindOf(in, 2).sl, cgje = kindOf(in, 2).djsl;
        const double ctsl = kindOf(in, 3).asl, ctje = kindOf(in, 3).djasl;
        const double xssl = kindOf(in, 4).sl + kindOf(in, 6).sl + kindOf(in, 11).sl;
        const double xsje = kindOf(in, 4).djsl + kindOf(in, 6).djsl;
        const double xtsl = kindOf(in, 5).asl, xtje = kindOf(in, 5).djasl;
        const double dcsl = kindOf(in, 7).asl, dcje = kindOf(in, 7).djasl;
        const double drsl = kindOf(in, 8).sl, drje = kindOf(in, 8).djsl;
        const double bssl = kindOf(in, 9).asl, bsje = kindOf(in, 9).djasl;
        const double bysl = kindOf(in, 10).sl, byje = kindOf(in, 10).djsl;
        const double xscb = kindOf(in, 4).cbsl + kindOf(in, 6).cbsl, xtcb = kindOf(in, 5).cbasl;
        r.cgsl = f4(cgsl), r.cgje = f4(cgje), r.xtsl = f4(xtsl), r.xtje = f4(xtje), r.bysl = f4(bysl), r.byje = f4(byje);
        r.drsl = f4(drsl), r.drje = f4(drje), r.rkzsl = f4(cgsl + xtsl + drsl + bysl), r.rkzje = f4(cgje + xtje + drje + byje);
        r.xssl = f4(xssl), r.xsje = f4(xsje), r.ctsl = f4(ctsl), r.ctje = f4(ctje), r.bssl = f4(bssl), r.bsje = f4(bsje);
        r.dcsl = f4(dcsl), r.dcje = f4(dcje), r.ckzsl = f4(ctsl + xssl + dcsl + bssl), r.ckzje = f4(ctje + xsje + dcje + bsje);
        r.qmsl = f4(qmsl), r.qmje = f4(qmje);
        r.qcsl = f4(qmsl - cgsl + ctsl + xssl - xtsl + dcsl - drsl + bssl - bysl);
        r.qcje = f4(qmje - cgje + ctje + xscb - xtcb + dcje - drje + bsje - byje);
    }
    return rows;
}

} // namespace inventory
