/*
 * Checks a new average cost and stores it through the stock ledger.
 */
#include "docservices/AverageCost.h"

#include "core/ledger/Accounts.h"
#include "core/ledger/StockLedger.h"
#include "platform/Db.h"

namespace docservices {

QString averageCostRefusal(money::Money cost)
{
    // Zero is accepted.
    return cost.isNegative() ? QStringLiteral("成本均价不能小于0！") : QString();
}

CostOutcome adjustAverageCost(const ledger::Context& ctx, const CostAdjustment& a)
{
    if (const QString refusal = averageCostRefusal(a.cost); !refusal.isEmpty())
        return {CostResult::Refused, refusal};
    // Opened before the read, so that comparison and write share one transaction.
    db::Transaction tx(ctx.db);
    const std::optional<ledger::StockRow> row = ledger::stockRow(ctx.db, a.warehouse, a.partId);
    // Compares with the stored cost, not with shownOld. A missing row goes on to setAverageCost,
    // which makes it an error instead of "unchanged".
    if (row && row->cost == a.cost)
        return {CostResult::Unchanged, {}};
    ledger::setAverageCost(ctx, a.warehouse, a.partId, a.cost);
    ledger::writeLog(ctx, QStringLiteral("[调整均价]配件编码：") + a.partId + QStringLiteral(" 由") + a.shownOld
                              + QStringLiteral("调整至") + a.typedNew + QStringLiteral("元"));
    tx.commit();
    return {CostResult::Stored, {}};
}

} // namespace docservices
