#include "customers/PointsService.h"

#include "core/ledger/Accounts.h"
#include "platform/Db.h"

namespace customers {

using money::Money;

namespace {

Outcome changeByHand(const ledger::Context& ctx, const QString& customerId, qint64 points, bool debit, const QString& remark)
{
    if (points < 0)
        return {Problem::BadAmount, QStringLiteral("积分数量不正确，请重新输入！"), {}};
    db::Transaction tx(ctx.db);
    const QVariant balance = db::scalar(ctx.db, QStringLiteral("select C_jf from CustomerBasic where C_ID=:v0"), {customerId});
    if (!balance.isValid())
        return {Problem::NotFound, QStringLiteral("该客户不存在！"), {}};
    const Money n = Money::fromInt(points);
    if (debit && n > Money::fromVariant(balance))
        return {Problem::NotEnoughPoints, QStringLiteral("客户积分小于要减少的积分，请重新输入！"), {}};
    ledger::changePoints(ctx, customerId, debit ? -n : n, remark);
    tx.commit();
    return {};
}

} // namespace

Outcome creditPoints(const ledger::Context& ctx, const QString& customerId, qint64 points, const QString& remark)
{
    return changeByHand(ctx, customerId, points, false, remark);
}

Outcome debitPoints(const ledger::Context& ctx, const QString& customerId, qint64 points, const QString& remark)
{
    return changeByHand(ctx, customerId, points, true, remark);
}

} // namespace customers
