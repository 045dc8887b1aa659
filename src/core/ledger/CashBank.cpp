/*
 * Inserts, rewrites and deletes rows of Xj_Yh_jl, with the values bound in placeholder order. Each
 * function first demands an open transaction on ctx.db, so a movement commits or rolls back with
 * whatever else the caller writes there. Update and delete select by T_ID alone, and a result of 0
 * means the id matched nothing.
 */
#include "core/ledger/CashBank.h"

#include "platform/Db.h"

namespace ledger {

void writeAccountMovement(const Context& ctx, const AccountMovement& row)
{
    db::requireTransaction(ctx.db, "writeAccountMovement");
    db::writeCached(ctx.db,
                    QStringLiteral("insert into Xj_Yh_jl(mc,je,rq,Personnel_Name,bz,U_Name,sm,T_ID) "
                                   "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7)"),
                    {row.account, row.amount.toDb(), row.dateTime, row.handler, row.remark, ctx.operatorName, row.description,
                     row.id});
}

int updateAccountMovement(const Context& ctx, const QString& id, const AccountMovement& row)
{
    db::requireTransaction(ctx.db, "updateAccountMovement");
    // The id argument selects the rows and row.id is not read. Rows sharing the id all receive the
    // same values.
    return db::writeCached(ctx.db,
                           QStringLiteral("update Xj_Yh_jl set mc=:v0,je=:v1,rq=:v2,Personnel_Name=:v3,bz=:v4,sm=:v5 where T_ID=:v6"),
                           {row.account, row.amount.toDb(), row.dateTime, row.handler, row.remark, row.description, id})
        .rowsAffected;
}

int removeAccountMovement(const Context& ctx, const QString& id)
{
    db::requireTransaction(ctx.db, "removeAccountMovement");
    return db::writeCached(ctx.db, QStringLiteral("delete from Xj_Yh_jl where T_ID=:v0"), {id}).rowsAffected;
}

} // namespace ledger
