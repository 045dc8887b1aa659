/*
 * Builds the statement that sums part sales from StockMonth for the whole months of a range and
 * from StockChange for the days left over at either end. salesTotals first rules out ranges the
 * totals cannot answer and returns nullopt for them, then joins both sources per part, or per part
 * and kind. Values go into args through bound(), which returns the placeholder to put in the text.
 * The refusals come before the first such call, so on nullopt args is unchanged and the caller can
 * build another statement with it.
 */
#include "salesreports/StoredTotals.h"

#include "platform/DateText.h"
#include "platform/Db.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace salesreports {

namespace {

QString monthOf(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM")); }

// Numbers months without a gap at the year's end, so that differences count months: "2023-12"
// gives 24287 and "2024-01" gives 24288.
int monthNo(const QString& ym) { return ym.left(4).toInt() * 12 + ym.mid(5, 2).toInt() - 1; }

// The number in the name is the value's place in args, so a list that already holds values is
// simply continued.
QString bound(QVariantList& args, const QVariant& v)
{
    args << v;
    return QStringLiteral(":v%1").arg(args.size() - 1);
}

// Whether rows of the kinds that the totals count differently fall from one stamp to another.
bool offTotals(const QSqlDatabase& db, const QString& from, const QString& to, const SalesTotals& t)
{
    QVariantList a;
    QString sql = QStringLiteral("select 1 from") + QLatin1String(kOffTotalsRows)
                  + QStringLiteral(" and Zt in (%1) and Date_Time>=%2 and Date_Time<%3").arg(t.kinds, bound(a, from), bound(a, to));
    if (!t.warehouse.isNull())
        sql += QStringLiteral(" and W_Name=") + bound(a, t.warehouse);
    return db::scalar(db, sql + QStringLiteral(" limit 1"), a).isValid();
}

// Whether the months first..last are a good part of those the totals hold: then they are read
// in part order from the part index, which needs no sorting; a short range by month.
bool manyMonths(const QSqlDatabase& db, const QString& first, const QString& last)
{
    // min and max over an empty table give one row of nulls, hence the null test besides next().
    QSqlQuery q = db::exec(db, QStringLiteral("select (select min(Ym) from StockMonth where Ym>''),(select max(Ym) from StockMonth)"));
    if (!q.next() || q.value(0).isNull())
        return false;
    const int lo = std::max(monthNo(first), monthNo(q.value(0).toString()));
    const int hi = std::min(monthNo(last), monthNo(q.value(1).toString()));
    // True when the range covers more than a quarter of the stored months: of 48 months, 12 give
    // 48 > 48, false, and 13 give 52 > 48, true. A range outside the stored months gives zero or
    // less on the left, so false.
    return (hi - lo + 1) * 4 > monthNo(q.value(1).toString()) - monthNo(q.value(0).toString()) + 1;
}

} // namespace

std::optional<QString> salesTotals(const QSqlDatabase& db, QVariantList& args, const QDate& from, const QDate& to,
                                   const SalesTotals& t)
{
    // Four-digit years keep the text comparison of dates and months in calendar order.
    if (!from.isValid() || !to.isValid() || from > to || from.year() < 1000 || to.year() > 9999)
        return std::nullopt;
    if (!t.warehouse.isNull() && t.warehouse.isEmpty())
        return std::nullopt; // the totals keep a missing warehouse as a blank one
    const QDate fromMonth(from.year(), from.month(), 1), toMonth(to.year(), to.month(), 1);
    // 2024-01-15 to 2024-03-31 gives February to March as whole months; 2024-01-15 to 2024-02-10
    // gives February to January, so none, and the totals are of no use.
    const QDate firstWhole = from.day() == 1 ? fromMonth : fromMonth.addMonths(1);
    const QDate lastWhole = to.day() == to.daysInMonth() ? toMonth : toMonth.addMonths(-1);
    if (firstWhole > lastWhole)
        return std::nullopt;
    const QString end = datetext::rangeEnd(datetext::toText(to));
    if (offTotals(db, datetext::toText(from), end, t))
        return std::nullopt;

    // The edge days: a day's rows are those whose stamp starts with it, a month's those that start
    // with "yyyy-MM", as the totals take them.
    QList<std::pair<QString, QString>> edges;
    if (from.day() != 1)
        edges.append({datetext::toText(from), datetext::rangeEnd(monthOf(from))});
    // "2024-03" sorts before any stamp of that month, so the bound takes in its first day. The two
    // edges cannot overlap, as at least one whole month lies between them.
    if (to.day() != to.daysInMonth())
        edges.append({monthOf(to), end});

    const QString key = t.byKind ? QStringLiteral("P_ID,Zt") : QStringLiteral("P_ID");
    QStringList summed, lineSums, added, edgeOnly;
    for (const auto& [total, line] : t.sums) {
        summed << QStringLiteral("sum(%1) as %1").arg(total);
        lineSums << QStringLiteral("%1 as %2").arg(line, total);
        // A part without edge rows has null in e after the left join; without ifnull the sum would
        // turn null and lose the months' figure.
        added << QStringLiteral("g.%1+ifnull(e.%1,0) as %1").arg(total);
        edgeOnly << QStringLiteral("e.") + total;
    }
    const QString first = monthOf(firstWhole), last = monthOf(lastWhole);
    // In SQLite the unary plus keeps the term from being served by an index on Ym, which leaves
    // the part index to be chosen.
    const QString ym = manyMonths(db, first, last) ? QStringLiteral("+Ym") : QStringLiteral("Ym");
    const auto months = [&](const QString& column, const QString& table) {
        QString c = QStringLiteral("%1Zt in (%2) and %3>=%4 and %3<=%5")
                        .arg(table, t.kinds, column, bound(args, first), bound(args, last));
        if (!t.warehouse.isNull())
            c += QStringLiteral(" and %1W_Name=%2").arg(table, bound(args, t.warehouse));
        return c;
    };
    const QString totals = QStringLiteral("select %1,%2 from StockMonth where %3 group by %1")
                               .arg(key, summed.join(u','), months(ym, QString()));
    if (edges.isEmpty())
        return totals;
    // Called once for each use, because every call binds its values anew under fresh placeholders.
    // The outer group by merges a part's rows from both edges.
    const auto edgeSums = [&] {
        QStringList rows;
        for (const auto& [a, b] : edges) {
            QString r = QStringLiteral("select %1,%2 from StockChange where wx_zt=0 and Zt in (%3) and Date_Time>=%4 and Date_Time<%5")
                            .arg(key, lineSums.join(u','), t.kinds, bound(args, a), bound(args, b));
            if (!t.warehouse.isNull())
                r += QStringLiteral(" and W_Name=") + bound(args, t.warehouse);
            rows << r;
        }
        return QStringLiteral("select %1,%2 from (%3) group by %1").arg(key, summed.join(u','), rows.join(QStringLiteral(" union all ")));
    };
    // Parts with whole months, their edge days added; then parts with edge days alone.
    const QString on = t.byKind ? QStringLiteral("e.P_ID=g.P_ID and e.Zt=g.Zt") : QStringLiteral("e.P_ID=g.P_ID");
    const QString keyOfG = t.byKind ? QStringLiteral("g.P_ID as P_ID,g.Zt as Zt") : QStringLiteral("g.P_ID as P_ID");
    const QString keyOfE = t.byKind ? QStringLiteral("e.P_ID,e.Zt") : QStringLiteral("e.P_ID");
    QString sql = QStringLiteral("select %1,%2 from (%3) g left join (%4) e on %5").arg(keyOfG, added.join(u','), totals, edgeSums(), on);
    const QString edgesAgain = edgeSums();
    const QString sameKind = t.byKind ? QStringLiteral(" and StockMonth.Zt=e.Zt") : QString();
    // Repeats the conditions of the totals, so a part lands in exactly one half of the union. By
    // kind, Zt must match too: a part with kind 4 in the months and kind 5 only on an edge day
    // would otherwise lose its kind 5 row.
    sql += QStringLiteral(" union all select %1,%2 from (%3) e where not exists(select 1 from StockMonth where StockMonth.P_ID=e.P_ID%4 and %5)")
               .arg(keyOfE, edgeOnly.join(u','), edgesAgain, sameKind, months(QStringLiteral("StockMonth.Ym"), QStringLiteral("StockMonth.")));
    return sql;
}

} // namespace salesreports
