/*
 * Lists the parts whose summed stock crosses a limit and turns such a list into two drafts in
 * TempSheet. alarmRows builds the query, readAlarm runs it into AlarmRow values, and
 * generateDrafts takes those rows, asks nextDraftNumber for one number per draft and writes the
 * lines. Each row's type text decides its draft, so the lx literal in the query and the
 * comparisons in generateDrafts must stay the same constants. setLimit changes the limits the
 * query compares against.
 */
#include "inventory/StockAlarm.h"

#include "core/ledger/Numbering.h"
#include "docservices/Drafts.h"
#include "platform/Db.h"

namespace inventory {

SearchQuery alarmRows(AlarmType type, const QString& text)
{
    // The stock sums and their parts are joined once into the rows that cross either limit; the
    // two sides then read those few rows (joining per side doubled the work over every part).
    SearchQuery q{QString(), {}};
    const QString upper = QStringLiteral("s.sl>p.P_StockUp and p.P_StockUp<>0");
    const QString lower = QStringLiteral("s.sl<p.P_StockDown and p.P_StockDown<>0");
    reports::Where w(q);
    // For All, each side keeps its own parentheses and the pair gets an outer one, so the or can't
    // swallow the search condition joined to it.
    w.add(type == AlarmType::Upper   ? upper
          : type == AlarmType::Lower ? lower
                                     : QStringLiteral("((") + upper + QStringLiteral(") or (") + lower + QStringLiteral("))"));
    w.contains({QStringLiteral("p.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort")}, text);
    // The sum is rounded to four places so that floating-point residue doesn't push a stock equal
    // to its limit over it. "materialized" makes SQLite compute a once, though All reads it twice.
    QString sql = QStringLiteral("with s as (select P_ID,round(sum(Part_SL),4) as sl from Stock group by P_ID), "
                                 "a as materialized (select p.P_ID as p_id,p.P_Name as p_name,p.P_Unit,p.P_Type,s.sl,"
                                 "p.P_StockUp,p.P_StockDown,p.Lately_PurchasePrice from s join PartBasic p on p.P_ID=s.P_ID")
                  + w.whereClause() + QStringLiteral(") ");
    const auto side = [](bool above) {
        return QStringLiteral("select p_id,p_name,P_Unit,P_Type,sl,P_StockUp,P_StockDown,'") + (above ? kAboveUpper : kBelowLower)
               + QStringLiteral("' as lx,Lately_PurchasePrice from a where ")
               + (above ? QStringLiteral("sl>P_StockUp and P_StockUp<>0") : QStringLiteral("sl<P_StockDown and P_StockDown<>0"));
    };
    // A part with upper limit 5, lower limit 10 and stock 7 passes both sides and yields two rows;
    // union all keeps both.
    if (type == AlarmType::All)
        sql += side(true) + QStringLiteral(" union all ") + side(false);
    else
        sql += side(type == AlarmType::Upper);
    q.sql = sql;
    return q;
}

QList<AlarmRow> readAlarm(const QSqlDatabase& db, AlarmType type, const QString& text)
{
    const SearchQuery q = alarmRows(type, text);
    QSqlQuery r = db::exec(db, q.sql, q.args);
    QList<AlarmRow> out;
    // Columns are read by position, so the select list in alarmRows and the field order of
    // AlarmRow must change together.
    while (r.next())
        out << AlarmRow{r.value(0).toString(),        Qty::fromVariant(r.value(4)), Qty::fromVariant(r.value(5)),
                        Qty::fromVariant(r.value(6)), r.value(7).toString(),       Money::fromVariant(r.value(8))};
    return out;
}

void setLimit(const QSqlDatabase& db, const QString& partId, bool upper, int limit)
{
    // The column name can't be a bound parameter, hence two statements. Storing 0 switches that
    // alarm off, as alarmRows skips zero limits.
    db::exec(db,
             upper ? QStringLiteral("update PartBasic set P_StockUp=:v0 where P_ID=:v1")
                   : QStringLiteral("update PartBasic set P_StockDown=:v0 where P_ID=:v1"),
             {limit, partId});
}

namespace {

bool draftNumberTaken(const QSqlDatabase& db, const QString& number)
{
    // Looks beyond the day and states the sequence query is confined to, so a number carried by
    // any TempSheet row counts as taken.
    return ledger::numberTaken(db, number)
           || db::scalar(db, QStringLiteral("select count(*) from TempSheet where id=:v0"), {number}).toInt() > 0;
}

} // namespace

QString nextDraftNumber(const ledger::Context& ctx, bool purchase)
{
    const QString prefix = purchase ? QStringLiteral("RK") : QStringLiteral("CT");
    const QDateTime now = ctx.now();
    const QString day = now.toString(QStringLiteral("yyyy-MM-dd"));
    // Only ids of the drafts' own shape feed the sequence: not "T-" drafts, not posted numbers.
    // Both kinds feed one sequence: the number reported for a draft left empty is held by its
    // sibling's rows, so the next generation (in the same second too) goes past it.
    const QString digits = QStringLiteral("[0-9]").repeated(14) + u'-' + QStringLiteral("[0-9]").repeated(4);
    // Prefix, 14 digits and the dash fill 17 characters, so the sequence starts at character 18.
    // Being fixed-width digits, the text maximum is also the numeric one. The bound day + "~"
    // sorts after the day alone and after the day followed by a time, so both forms fall in the
    // range.
    const QString largest =
        db::scalar(ctx.db,
                   QStringLiteral("select max(substr(id,18,4)) from (select id from StockChange where Zt in (2,3) and "
                                  "Date_Time>=:v0 and Date_Time<:v1 and (id glob :v2 or id glob :v3) union all select id from "
                                  "TempSheet where Zt in (2,3) and Date_Time>=:v0 and Date_Time<:v1 and (id glob :v2 or id glob :v3))"),
                   {day, day + u'~', QStringLiteral("RK") + digits, QStringLiteral("CT") + digits})
            .toString();
    // A largest of "0007" gives 8, padded back to "0008"; a day without matching ids starts at 1.
    int sequence = largest.isEmpty() ? 1 : largest.toInt() + 1;
    const QString stamp = prefix + now.toString(QStringLiteral("yyyyMMddhhmmss")) + u'-';
    QString number = stamp + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
    while (draftNumberTaken(ctx.db, number) && sequence < 9999)
        number = stamp + QStringLiteral("%1").arg(++sequence, 4, 10, QLatin1Char('0'));
    return number;
}

Drafts generateDrafts(const ledger::Context& ctx, const QList<AlarmRow>& rows)
{
    if (rows.isEmpty())
        throw db::DbError(kNothingToGenerate);
    // Each draft's figures as its list and its posting take them, before anything is written.
    docservices::Draft purchase, ret;
    for (const AlarmRow& r : rows) {
        const bool below = r.type == kBelowLower;
        docservices::DraftLine l;
        l.partId = r.partId;
        // With lower limit 10 and stock 4 the purchase line is 6; with upper limit 50 and stock 62
        // the return line is 12. The insert loop below repeats this formula, and the two must
        // agree for the range check to cover what is written.
        l.qty = below ? r.lower - r.stock : r.stock - r.upper;
        l.price = r.lastPrice;
        (below ? purchase : ret).lines << l;
    }
    for (const docservices::Draft* d : {&purchase, &ret})
        if (const QString tooLarge = docservices::draftRangeRefusal(*d); !tooLarge.isEmpty())
            throw db::DbError(tooLarge);
    db::Transaction tx(ctx.db);
    Drafts out;
    // Both numbers are drawn inside the transaction and before any insert, so the drafts normally
    // share a sequence number, differing in prefix.
    out.purchaseNo = nextDraftNumber(ctx, true);
    out.returnNo = nextDraftNumber(ctx, false);
    const QString today = ctx.now().toString(QStringLiteral("yyyy-MM-dd"));
    for (const AlarmRow& r : rows) {
        const bool below = r.type == kBelowLower;
        const Qty qty = below ? r.lower - r.stock : r.stock - r.upper;
        // Zt 2 or 3 and today's date are what nextDraftNumber filters on; with other values these
        // rows would no longer advance the sequence.
        db::writeCached(ctx.db,
                        QStringLiteral("insert into TempSheet(id,P_ID,sl,dj,Zt,Date_Time,SaveZT,W_Name,Provide_id,Provide_Name,"
                                       "InvoiceNO,bz,Personnel_Name) values(:v0,:v1,:v2,:v3,:v4,:v5,0,'','','','','','')"),
                        {below ? out.purchaseNo : out.returnNo, r.partId, qty.toDb(), r.lastPrice.toDb(), below ? 2 : 3, today});
        ++(below ? out.purchaseLines : out.returnLines);
    }
    tx.commit();
    return out;
}

} // namespace inventory
