#pragma once
// A new moving-average cost for one part in one warehouse ("调整均价"): the Stock row, its
// CB_Change history row and the operation-log line, in one transaction.
#include "core/ledger/Context.h"
#include "platform/Money.h"

#include <QString>

namespace docservices {

// The refusal of a cost typed for a part; empty when it may be stored.
QString averageCostRefusal(money::Money cost);

struct CostAdjustment {
    QString partId;
    QString warehouse;
    money::Money cost;   // the new cost
    QString shownOld;    // the old cost as the dialog showed it, with "元"
    QString typedNew;    // the new cost as the dialog's box showed it
};

enum class CostResult { Stored, Unchanged, Refused };

struct CostOutcome {
    CostResult result = CostResult::Stored;
    QString message; // Refused: the text to show under "系统信息"
};

// Refuses a negative cost; leaves everything as it is when the cost equals the stored one;
// otherwise stores it through the stock ledger with the log line
// "[调整均价]配件编码：<code> 由<shownOld>调整至<typedNew>元". Throws db::DbError after rolling
// back (also when the part has no Stock row there).
CostOutcome adjustAverageCost(const ledger::Context& ctx, const CostAdjustment& adjustment);

} // namespace docservices
