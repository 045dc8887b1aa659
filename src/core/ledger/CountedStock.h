#pragma once
// The stocktake's path through the stock ledger: a counted quantity booked over the stock as it
// stands inside the posting's transaction.
#include "core/ledger/StockLedger.h"

namespace ledger {

// A counted quantity booked over the Stock row of (line.warehouse, line.partId) as it stands
// now: Part_SL becomes count exactly and its average cost stays (no row: one at line.price);
// the difference count − on hand is one movement row (kind 9 below, 10 above; Sl signed, Dj
// and Cb line.price, KC_sl count), none when nothing moves. line.kind and line.qty are not read.
// Throws db::DbError outside a transaction or on any database error.
struct CountResult {
    Qty before;            // on hand before the count (0 without a row)
    Qty moved;             // count − before
    qint64 movementId = 0; // 0 when nothing moved
};
CountResult postCountedStock(const Context& ctx, const StockLine& line, Qty count, const QString& lossNo,
                             const QString& overflowNo);

// The counted parts of one stocktake, each booked as postCountedStock books it (price: the new
// row's cost and the movement's Dj and Cb) with the statements prepared once; the monthly
// totals of the movements are added once, after the last. common gives the warehouse, time
// stamp, handler, remark and kind text every row shares; its partId, price and quantities are
// not read.
struct CountedPart {
    QString partId;
    Qty count;
    Money price;
};
struct CountTotals {
    int movements = 0;
    bool anyLoss = false, anyOverflow = false;
};
CountTotals postCountedParts(const Context& ctx, const StockLine& common, const QList<CountedPart>& parts,
                             const QString& lossNo, const QString& overflowNo);

} // namespace ledger
