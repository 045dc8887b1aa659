/*
 * Writes and deletes payment journal rows, with the side choosing between GhsFk and KhFk, and
 * reverses the points a document booked. All three functions require an open transaction, so these
 * changes stand or fall with the caller's other writes.
 */
#include "core/ledger/Journal.h"

#include "core/ledger/Accounts.h"
#include "platform/Db.h"

namespace ledger {

using money::Money;

void writePaymentRow(const Context& ctx, DocSide side, const PaymentRow& row)
{
    db::requireTransaction(ctx.db, "writePaymentRow");
    // Both statements take the same ten values in the same order; only the table and the
    // counterpart columns differ, so a new column must go into both.
    db::writeCached(ctx.db,
                    side == DocSide::Supplier
                        ? QStringLiteral("insert into GhsFk(Fk_ID,FkTo_ID,zt,Date_Time,Provide_id,Provide_Name,Personnel_Name,"
                                         "Settlement,Fk_je,Yh_je) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9)")
                        : QStringLiteral("insert into KhFk(Fk_ID,FkTo_ID,zt,Date_Time,C_id,C_Name,Personnel_Name,"
                                         "Settlement,Fk_je,Yh_je) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9)"),
                    {row.paymentId, row.paidId, int(row.kind), row.dateTime, row.counterpartId, row.counterpartName,
                     row.handler, row.settlement, row.amount.toDb(), row.discount.toDb()});
}

int removeOwnJournalRows(const Context& ctx, DocSide side, const QString& docNo)
{
    db::requireTransaction(ctx.db, "removeOwnJournalRows");
    return db::writeCached(ctx.db,
                           side == DocSide::Supplier ? QStringLiteral("delete from GhsFk where Fk_ID=:v0")
                                                     : QStringLiteral("delete from KhFk where Fk_ID=:v0"),
                           {docNo})
        .rowsAffected;
}

std::int64_t takeBackPoints(const Context& ctx, const QString& customerId, const QString& docNo)
{
    db::requireTransaction(ctx.db, "takeBackPoints");
    // total() gives 0 rather than null when no row matches, so a document without points takes the
    // early return.
    const Money booked = Money::fromVariant(db::scalarCached(
        ctx.db, QStringLiteral("select total(jf_zj)-total(jf_js) from jfjl where bz=:v0 and C_ID=:v1"), {docNo, customerId}));
    if (booked.isZero())
        return 0;
    // A net of 30 is booked as -30 under the same document number, so a repeated call finds a net
    // of 0 and books nothing.
    changePoints(ctx, customerId, -booked, docNo);
    return booked.truncated();
}

} // namespace ledger
