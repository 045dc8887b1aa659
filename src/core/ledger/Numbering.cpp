/*
 * Builds document numbers and looks for one that no document carries. The sequence kinds start
 * from the highest number of the day, movement kind and operator, then step upward past taken
 * ones; the stamped kinds step the clock instead. The claim functions demand a transaction, so
 * that the check and the caller's insert belong together, while nextFreeNumber and numberToPost
 * can also run without one.
 */
#include "core/ledger/Numbering.h"

#include "core/ledger/InputRefusals.h"
#include "platform/DateText.h"
#include "platform/Db.h"

namespace ledger {

QDate documentDay(const Context& ctx, const QDate& date)
{
    if (!date.isValid())
        return ctx.now().date();
    if (const QString refusal = dateRefusal(date); !refusal.isEmpty())
        throw db::DbError(refusal);
    return date;
}

QString documentNumber(const QString& prefix, const QDate& date, const QString& operatorCode, int sequence)
{
    return prefix + date.toString(QStringLiteral("yyyyMMdd")) + operatorCode + u'-'
           + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
}

int nextSequence(const Context& ctx, MoveKind kind, const QDate& date)
{
    const QString day = datetext::toText(date);
    // max() compares text here, which orders correctly because the sequence is zero-padded: "0010"
    // sorts after "0009".
    const QVariant last = db::scalarCached(
        ctx.db,
        QStringLiteral("select max(substr(id,-4)) from StockChange where Date_Time>=:v0 and Date_Time<:v1 and Zt=:v2 "
                       "and U_Name=:v3"),
        {day, datetext::rangeEnd(day), int(kind), ctx.operatorName});
    bool ok = false;
    // With no row that day the text is empty, the conversion fails and the sequence starts at 1.
    const int n = last.toString().toInt(&ok);
    return ok ? n + 1 : 1;
}

bool numberTaken(const QSqlDatabase& db, const QString& number)
{
    // The two Del_ tables are searched as well, so the number of a reversed document stays taken.
    return db::scalarCached(db,
                      QStringLiteral("select exists(select 1 from StockChange where id=:v0) or exists(select 1 from PJ_RK where id=:v0) "
                                     "or exists(select 1 from PJ_CK where id=:v0) or exists(select 1 from Del_pj where id=:v0) "
                                     "or exists(select 1 from Del_StockChange where id=:v0)"),
                      {number})
               .toInt()
           != 0;
}

QString nextFreeNumber(const Context& ctx, const QString& prefix, MoveKind kind, const QDate& date)
{
    // The sequence is only a starting point, as it reads StockChange alone: if 0007 is proposed
    // but a header already has it, 0008 is tried next.
    for (int seq = nextSequence(ctx, kind, date);; ++seq) {
        const QString number = documentNumber(prefix, date, ctx.operatorCode, seq);
        if (!numberTaken(ctx.db, number))
            return number;
    }
}

QString numberToPost(const Context& ctx, const QString& prefix, MoveKind kind, const QDate& date, const QString& proposed)
{
    if (!proposed.isEmpty() && !numberTaken(ctx.db, proposed))
        return proposed;
    return nextFreeNumber(ctx, prefix, kind, date);
}

QString claimNumber(const Context& ctx, const QString& prefix, MoveKind kind, const QDate& date, const QString& proposed)
{
    db::requireTransaction(ctx.db, "claimNumber");
    return numberToPost(ctx, prefix, kind, date, proposed);
}

QString claimStampNumber(const Context& ctx, const QString& prefix)
{
    db::requireTransaction(ctx.db, "claimStampNumber");
    // Seconds are added to the full date and time, so a taken 23:59:59 moves on to 00:00:00 of the
    // next day.
    for (QDateTime t = ctx.now();; t = t.addSecs(1)) {
        const QString number = prefix + t.toString(QStringLiteral("yyyyMMddhhmmss"));
        if (!numberTaken(ctx.db, number))
            return number;
    }
}

QString timeOfDayId(const QTime& time) { return time.toString(QStringLiteral("hhmmss")); }

} // namespace ledger
