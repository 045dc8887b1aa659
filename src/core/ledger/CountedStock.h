#pragma once
// The stocktake's path through the stock ledger: a counted quantity booked over the stock as it
// stands inside the posting's transaction.
#include "core/ledger/StockLedger.h"

namespace ledger {

// A counted quantity booked over the Stock row of (line.warehouse, line.partId) as it stands
// now, as StockWriter::postCounted books it (the loss under lossNo, the overflow under
// overflowNo), its monthly totals added. A stocktake books its parts through the posting shell.
// Throws db::DbError outside a transaction or on any database error.
struct CountResult {
    Qty before;            // on hand before the count (0 without a row)
    Qty moved;             // count − before
    qint64 movementId = 0; // 0 when nothing moved
};
CountResult postCountedStock(const Context& ctx, const StockLine& line, Qty count, const QString& lossNo,
                             const QString& overflowNo);

} // namespace ledger
