/*
 * Keeps the running balances and member points of suppliers and customers and writes the history
 * and log rows that go with them. A change is an update by key whose row count tells whether the
 * record exists; the points functions then read C_jf back and add a jfjl row holding the balance
 * reached. The writers insist on an open transaction and do not commit, so after a throw it is up
 * to the caller to roll back what was written before. customerPoints only reads and needs none.
 */
#include "core/ledger/Accounts.h"

#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"

namespace ledger {

using money::Money;

namespace {

// The stored REAL stays at four decimals: the sum is taken in whole units of 0.0001 inside the
// update, the stored value rounded to them as Money reads it.
void changeBalance(const Context& ctx, const char* writer, const QString& table, const QString& column,
                   const QString& key, const QString& id, Money delta)
{
    // Checked before the zero test, so a caller without a transaction is caught even when there is
    // nothing to add.
    db::requireTransaction(ctx.db, writer);
    if (delta.isZero())
        return;
    // A stored 12.3 plus a delta of 0.05 becomes (123000 + 500) / 10000.0 = 12.35. NULL counts as
    // 0, and the divisor is written 10000.0 because integer division would drop the decimals. Only
    // the fixed names from the two callers go into the text; the id is bound.
    const int changed =
        db::cached(ctx.db, QStringLiteral("update %1 set %2=(cast(round(ifnull(%2,0)*10000) as integer)+?1)/10000.0 where %3=?2")
                               .arg(table, column, key))
            .bind(1, qint64(delta.units()))
            .bind(2, id)
            .run();
    // SQLite counts matched rows even when the value stays the same, so 0 means that the key was
    // not found.
    if (changed < 1)
        throw db::DbError(QStringLiteral("%1 中没有编号为 %2 的记录").arg(table, id));
}

// C_jf of the customer, read after the update. No RETURNING: SQLite gathers its rows in an
// ephemeral table, a b-tree made afresh at every run.
QVariant pointsLeft(const QSqlDatabase& db, const QString& customerId)
{
    return db::scalarCached(db, QStringLiteral("select C_jf from CustomerBasic where C_id=:v0"), {customerId});
}

} // namespace

void changeSupplierBalance(const Context& ctx, const QString& supplierId, Money delta)
{
    changeBalance(ctx, "changeSupplierBalance", QStringLiteral("ProvideBasic"), QStringLiteral("Provide_Money"),
                  QStringLiteral("Provide_id"), supplierId, delta);
}

void changeCustomerBalance(const Context& ctx, const QString& customerId, Money delta)
{
    changeBalance(ctx, "changeCustomerBalance", QStringLiteral("CustomerBasic"), QStringLiteral("C_Money"),
                  QStringLiteral("C_ID"), customerId, delta);
}

std::int64_t bookPoints(const Context& ctx, const QString& customerId, const QString& docNo, bool deduct,
                        std::int64_t amount)
{
    db::requireTransaction(ctx.db, "bookPoints");
    // jfje is the divisor below and must not be 0; with jfjf at 0 the product would be 0 anyway.
    if (ctx.params.jfje == 0 || ctx.params.jfjf == 0)
        return 0;
    // Integer division drops the remainder before multiplying: amount 250 with jfje 100 and jfjf 2
    // gives 2 × 2 = 4 points, and the last 50 earn nothing. An amount below jfje returns early,
    // without checking that the customer exists.
    const std::int64_t points = (amount / ctx.params.jfje) * ctx.params.jfjf;
    if (points == 0)
        return 0;
    // The points it leaves are read back for the history row.
    if (db::cached(ctx.db, QStringLiteral("update CustomerBasic set C_jf=C_jf+?1 where C_id=?2"))
            .bind(1, qint64(deduct ? -points : points))
            .bind(2, customerId)
            .run()
        < 1)
        throw db::DbError(QStringLiteral("CustomerBasic 中没有编号为 %1 的记录").arg(customerId));
    // The history row gets whole points here, so a balance of 12.75 is recorded as 12 while C_jf
    // keeps its fraction.
    const int after = int(Money::fromVariant(pointsLeft(ctx.db, customerId)).truncated());
    db::writeCached(ctx.db,
                    QStringLiteral("insert into jfjl(rq,C_ID,jf_zj,jf_js,dqjf,bz,u_name) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
                    {ctx.now().toString(QStringLiteral("yyyy-MM-dd hh:mm")), customerId, qint64(deduct ? 0 : points),
                     qint64(deduct ? points : 0), after, docNo, ctx.operatorName});
    // The count as computed, not negated for a deduction; the direction shows only in which of
    // jf_zj and jf_js was filled.
    return points;
}

Money changePoints(const Context& ctx, const QString& customerId, Money delta, const QString& remark)
{
    db::requireTransaction(ctx.db, "changePoints");
    if (delta.isZero()) {
        // A zero delta writes no history row, yet the caller still gets the current balance, and
        // an unknown customer is still refused.
        const QVariant before = db::scalarCached(ctx.db, QStringLiteral("select C_jf from CustomerBasic where C_id=:v0"), {customerId});
        if (!before.isValid())
            throw db::DbError(QStringLiteral("CustomerBasic 中没有编号为 %1 的记录").arg(customerId));
        return Money::fromVariant(before);
    }
    // Summed in whole units of 0.0001 inside the update; the points it leaves are read back.
    if (db::cached(ctx.db, QStringLiteral("update CustomerBasic set C_jf=(cast(round(ifnull(C_jf,0)*10000) as integer)+?1)/10000.0 "
                                          "where C_id=?2"))
            .bind(1, qint64(delta.units()))
            .bind(2, customerId)
            .run()
        < 1)
        throw db::DbError(QStringLiteral("CustomerBasic 中没有编号为 %1 的记录").arg(customerId));
    const Money after = Money::fromVariant(pointsLeft(ctx.db, customerId));
    // The sign of delta picks the column, so neither goes negative: -3.5 writes jf_zj 0 and jf_js
    // 3.5. Unlike bookPoints, the balance keeps its decimals.
    db::writeCached(ctx.db,
                    QStringLiteral("insert into jfjl(rq,C_ID,jf_zj,jf_js,dqjf,bz,u_name) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
                    {ctx.now().toString(QStringLiteral("yyyy-MM-dd hh:mm")), customerId, (delta.isNegative() ? Money() : delta).toDb(),
                     (delta.isNegative() ? -delta : Money()).toDb(), after.toDb(), remark, ctx.operatorName});
    return after;
}

// Drops the fraction, so the result can be lower than the balance changePoints returns for the
// same customer.
int customerPoints(const QSqlDatabase& db, const QString& customerId)
{
    return int(Money::fromVariant(db::scalarCached(db, QStringLiteral("select c_jf from CustomerBasic where c_id=:v0"), {customerId}))
                   .truncated());
}

void writeLog(const Context& ctx, const QString& text)
{
    // The line belongs to the caller's transaction: if that is rolled back, the log entry
    // disappears with the work it describes.
    db::requireTransaction(ctx.db, "writeLog");
    db::writeCached(ctx.db, QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
             {datetext::toText(ctx.now()), ctx.operatorName, text});
}

} // namespace ledger
