/*
 * Books document lines into Stock and StockChange and keeps the movement totals in step.
 * StockWriter reads a line's Stock row, works out and writes the new quantity and cost, then
 * inserts the movement row that records those results, so the stock step has to come first; labour
 * lines skip it. The ids of inserted rows gather in a range that flush passes to
 * addMovementTotals, and until then the totals lag behind. Free functions wrap a writer around a
 * single line, while opening stock, cost changes and reversals also run SQL of their own. Writers
 * on a thread can share prepared statements, so the texts bound to them are tracked by writer.
 */
#include "core/ledger/StockLedger.h"
#include "core/ledger/CountedStock.h"
#include "core/ledger/MovementTotals.h"

#include "platform/Db.h"
#include "platform/DbStatement.h"

namespace ledger {

using money::Rounding;

// With no default label, a compiler that checks enum switches can warn about a kind added without
// a text. A value outside the enum gives an empty string.
QString kindText(MoveKind kind)
{
    switch (kind) {
    case MoveKind::Opening:
        return QStringLiteral("期初建账");
    case MoveKind::Purchase:
        return QStringLiteral("配件进货");
    case MoveKind::PurchaseReturn:
        return QStringLiteral("配件退货");
    case MoveKind::Sale:
        return QStringLiteral("配件销售");
    case MoveKind::SaleReturn:
        return QStringLiteral("销售退货");
    case MoveKind::Repair:
        return QStringLiteral("维修销售");
    case MoveKind::TransferOut:
        return QStringLiteral("调拔出库");
    case MoveKind::TransferIn:
        return QStringLiteral("调拔入库");
    case MoveKind::Loss:
        return QStringLiteral("配件报损");
    case MoveKind::Overflow:
        return QStringLiteral("配件报溢");
    }
    return {};
}

// A kind added to the enum counts as outgoing until it is listed here.
int stockDirection(MoveKind kind)
{
    switch (kind) {
    case MoveKind::Opening:
    case MoveKind::Purchase:
    case MoveKind::SaleReturn:
    case MoveKind::TransferIn:
    case MoveKind::Overflow:
        return 1;
    default:
        return -1;
    }
}

// Differs from stockDirection on purpose of the record: a sale return of 3 raises the stock by 3
// but is stored as -3, and a sale of 3 lowers the stock but is stored as 3.
int quantitySign(MoveKind kind)
{
    switch (kind) {
    case MoveKind::PurchaseReturn:
    case MoveKind::SaleReturn:
    case MoveKind::TransferOut:
    case MoveKind::Loss:
        return -1;
    default:
        return 1;
    }
}

// 10 on hand at 2.00 plus 5 bought for 16.00 give (20 + 16) / 15 = 2.40. Absolute values are used
// throughout, so a stock of -10 weighs as much as one of 10 and the result is not negative.
Money movingAverage(Qty onHand, Money average, Qty qty, Money amount)
{
    const Qty units = onHand.abs() + qty.abs();
    // Nothing on hand and nothing coming in would divide by zero.
    if (units.isZero())
        return {};
    const Money held = onHand.abs().mul(average.abs(), Rounding::HalfEven);
    return (held + amount.abs()).div(units, Rounding::HalfEven);
}

namespace {

Money signedQty(Qty qty, int sign) { return sign < 0 ? -qty : qty; }

} // namespace

namespace {

// The writer that bound the shared statements last: another one in between leaves other values.
thread_local std::uint64_t t_lastWriter = 0;
// Counted up before use, so serials start at 1 and the initial 0 of t_lastWriter matches no
// writer. Both counters are per thread, so serials are unique only within one.
thread_local std::uint64_t t_writers = 0;

// The id is selected along with the values so that the update which follows can address the row by
// its key.
const QString kStockRow = QStringLiteral("select Part_SL,Part_CB,id from Stock where W_Name=?1 and P_ID=?2");
const QString kStockSet = QStringLiteral("update Stock set Part_SL=?1,Part_CB=?2 where id=?3");
const QString kStockAdd = QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(?1,?2,?3,?4)");
// The parameter numbers are repeated in Shared and in the bind calls of post, so a change of order
// has to be made in all three. They count from 1 up to 23, which is why m_shared has 24 slots.
const QString kMovement = QStringLiteral(
    "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,dzl,wx_zt,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Personnel_Name,"
    "Settlement,bz,InvoiceNO,Personnel_Name_wx,tc,ze,Car_NO) "
    "values(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23)");

// The parameters of kMovement that hold texts most rows of a document share.
enum Shared { DocNo = 1, KindText = 3, DateTime = 11, Operator = 12, Warehouse = 13, CounterpartId = 14, CounterpartName = 15,
              Handler = 16, Settlement = 17, Remark = 18, InvoiceNo = 19 };

} // namespace

// Keeps a reference to the context, which must therefore outlive the writer. The transaction check
// is made once here and not repeated for each line.
StockWriter::StockWriter(const Context& ctx) : m_ctx(ctx), m_serial(++t_writers)
{
    db::requireTransaction(ctx.db, "StockWriter");
}

// The pointer is passed by reference so that the first call fills in the writer's member and later
// calls skip the lookup. Resetting has to leave bound values in place, because post binds shared
// texts again only when they change.
db::Statement& StockWriter::statement(db::Statement*& kept, const QString& sql)
{
    if (!kept) {
        kept = &db::cached(m_ctx.db, sql);
        return *kept;
    }
    kept->reset();
    return *kept;
}

void StockWriter::addRow(qint64 id)
{
    // Ids only grow: a gap means a row of another writer, whose totals are its own.
    if (m_first && id != m_last + 1)
        flush();
    // Zero marks an empty range. Ids 5, 6 and 9 lead to a flush of 5 to 6, after which 9 starts a
    // new range.
    if (!m_first)
        m_first = id;
    m_last = id;
}

// A second call in a row does nothing, since the range is cleared once its totals are added. If
// adding them throws, the range stays as it was.
void StockWriter::flush()
{
    if (!m_first)
        return;
    addMovementTotals(m_ctx.db, QStringLiteral("Auto_ID between :v0 and :v1"), {m_first, m_last});
    m_first = m_last = 0;
}

// For a labour line no Stock row is read or written, and the movement row carries zero as its cost
// and stock after.
StockResult StockWriter::post(const StockLine& line)
{
    StockResult out;
    if (!line.labour) {
        // From here on moved drives the stock and the average, while the movement row further down
        // still records line.qty.
        const Qty moved = line.stockQty.value_or(line.qty);
        const Qty change = signedQty(moved, stockDirection(line.kind));
        const Money unitIn = line.costIn.value_or(line.price);
        db::Statement& row = statement(m_row, kStockRow);
        if (!row.bind(1, line.warehouse).bind(2, line.partId).next()) {
            // The read is ended before the same table is written to.
            row.reset();
            out.cost = unitIn;
            // The stock counts as zero before this line, so an outgoing line of 3 creates a row
            // holding -3 at the line's unit cost.
            out.stockAfter = change;
            statement(m_add, kStockAdd)
                .bind(1, line.warehouse)
                .bind(2, line.partId)
                .bind(3, out.stockAfter.toDouble())
                .bind(4, out.cost.toDouble())
                .run();
        } else {
            const Qty onHand = Qty::fromVariant(row.value(0));
            const Money average = Money::fromVariant(row.value(1));
            const qint64 id = row.integer(2);
            // The values have to be taken out before the reset, which gives up the current row.
            row.reset();
            out.stockAfter = onHand + change;
            // Only purchases and transfers in blend their cost into the average. A sale return or
            // an overflow also adds stock but comes in at the average already there.
            switch (line.kind) {
            case MoveKind::Purchase:
            case MoveKind::TransferIn:
                // A given line amount wins over unit cost × quantity, so an amount that was
                // rounded or adjusted on the document enters the average as it stands.
                out.cost = movingAverage(onHand, average, moved, line.amount.value_or(unitIn.mul(moved, Rounding::HalfEven)));
                break;
            // The average already held plays no part here: 4 units for 10.00 set the cost to 2.50
            // whatever it was. A quantity of zero takes the unit cost directly to avoid the
            // division.
            case MoveKind::Opening: {
                const Money amount = line.amount.value_or(unitIn.mul(moved, Rounding::HalfEven));
                out.cost = moved.isZero() ? unitIn : amount.div(moved, Rounding::HalfEven);
                break;
            }
            default:
                out.cost = average;
                break;
            }
            // The row just read, by its key: no second search of the warehouse and part.
            statement(m_set, kStockSet).bind(1, out.stockAfter.toDouble()).bind(2, out.cost.toDouble()).bind(3, id).run();
        }
    }
    db::Statement& ins = statement(m_move, kMovement);
    // Binding is skipped only if this writer was the last to use the statement and the text is
    // unchanged. After another writer has been in between, the first condition fails for the whole
    // row and each shared text is bound again.
    const auto shared = [&](int i, const QString& text) {
        if (t_lastWriter != m_serial || m_shared[i] != text) {
            ins.bind(i, text);
            m_shared[i] = text;
        }
    };
    // Mechanic and plate are stored as NULL, not as empty text, on lines that have none. They are
    // bound for each row, as the previous line's value would otherwise remain.
    const auto textOrNull = [&](int i, const QString& t) {
        if (t.isEmpty())
            ins.bindNull(i);
        else
            ins.bind(i, t);
    };
    shared(DocNo, line.docNo);
    shared(KindText, line.kindText.isEmpty() ? kindText(line.kind) : line.kindText);
    shared(DateTime, line.dateTime);
    shared(Operator, m_ctx.operatorName);
    shared(Warehouse, line.warehouse);
    shared(CounterpartId, line.counterpartId);
    shared(CounterpartName, line.counterpartName);
    shared(Handler, line.handler);
    shared(Settlement, line.settlement);
    shared(Remark, line.remark);
    shared(InvoiceNo, line.invoiceNo);
    // Has to follow the last shared call. Set earlier, it would let the remaining parameters keep
    // texts bound by another writer.
    t_lastWriter = m_serial;
    ins.bind(2, qint64(line.kind))
        .bind(4, line.partId)
        .bind(5, line.price.toDouble())
        .bind(6, signedQty(line.qty, quantitySign(line.kind)).toDouble())
        .bind(7, out.cost.toDouble())
        .bind(8, out.stockAfter.toDouble())
        .bind(9, line.discountRate.toDouble())
        .bind(10, qint64(line.labour ? 1 : 0))
        .bind(21, line.commission.toDouble())
        .bind(22, line.lineTotal.toDouble());
    textOrNull(20, line.mechanic);
    textOrNull(23, line.carNo);
    ins.run();
    // Taken right after the insert, before another insert on the connection can replace it.
    out.movementId = ins.lastInsertId();
    addRow(out.movementId);
    return out;
}

// The sender is booked first because its resulting cost is the receiver's unit cost. Clearing
// kindText gives each of the two rows the usual text of its own kind, and clearing costIn and
// amount keeps the receiver's figures out of the sender's row.
TransferResult StockWriter::postTransfer(const StockLine& line, const QString& receiver)
{
    StockLine out = line;
    out.kind = MoveKind::TransferOut;
    out.kindText.clear();
    out.labour = false;
    out.costIn.reset();
    out.amount.reset();
    TransferResult r;
    r.sent = post(out);
    // The receiver's average takes the line amount (dj × qty, dj being the sender's average when
    // the line was picked); a receiver without a Stock row gets one at the sender's cost now.
    StockLine in = out;
    in.kind = MoveKind::TransferIn;
    in.warehouse = receiver;
    // Set explicitly because post would otherwise default to costIn × quantity. For 3 units at a
    // price of 4 the amount is 12, even if the sender's average is now 5; a receiver holding 3 at
    // 2 ends up at (6 + 12) / 6 = 3.
    in.amount = line.amount.value_or(line.price.mul(line.stockQty.value_or(line.qty), Rounding::HalfEven));
    in.costIn = r.sent.cost;
    r.received = post(in);
    return r;
}

namespace {

const QString kCountSet = QStringLiteral("update Stock set Part_SL=?1 where id=?2");
// ?5 stands in two places, so the price given once fills both Dj and Cb.
const QString kCountMove = QStringLiteral(
    "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Personnel_Name,Settlement,bz) "
    "values(?1,?2,?3,?4,?5,?6,?5,?7,?8,?9,?10,'','',?11,'',?12)");

} // namespace

// Sets the stock to an absolute count, where post applies a change. The difference found decides
// whether a movement is written, of which kind and under which number.
StockResult StockWriter::postCounted(const StockLine& line, Qty count, const QString& overflowNo)
{
    StockResult out;
    out.cost = line.price;
    out.stockAfter = count;
    db::Statement& row = statement(m_row, kStockRow);
    if (!row.bind(1, line.warehouse).bind(2, line.partId).next()) {
        row.reset();
        out.change = count;
        statement(m_add, kStockAdd).bind(1, line.warehouse).bind(2, line.partId).bind(3, count.toDouble()).bind(4, line.price.toDouble()).run();
    } else {
        const Qty onHand = Qty::fromDouble(row.real(0));
        const qint64 id = row.integer(2);
        row.reset();
        // 10 on hand and a count of 8 give -2, a loss; a count of 12 gives 2, an overflow. The
        // sign is already the one Sl needs, so quantitySign is not applied.
        out.change = count - onHand;
        if (!out.change.isZero())
            statement(m_countSet, kCountSet).bind(1, count.toDouble()).bind(2, id).run();
    }
    // Returns with movementId 0. A part without a Stock row that is counted as 0 also ends here,
    // but its row has been created by then.
    if (out.change.isZero())
        return out;
    const bool loss = out.change < Qty();
    const MoveKind kind = loss ? MoveKind::Loss : MoveKind::Overflow;
    const QString text = !line.kindText.isEmpty() ? line.kindText : loss ? QStringLiteral("盘点报损") : QStringLiteral("盘点报溢");
    db::Statement& ins = statement(m_countMove, kCountMove);
    ins.bind(1, loss ? line.docNo : overflowNo)
        .bind(2, qint64(kind))
        .bind(3, text)
        .bind(4, line.partId)
        .bind(5, line.price.toDouble())
        .bind(6, out.change.toDouble())
        .bind(7, count.toDouble())
        .bind(8, line.dateTime)
        .bind(9, m_ctx.operatorName)
        .bind(10, line.warehouse)
        .bind(11, line.handler)
        .bind(12, line.remark)
        .run();
    out.movementId = ins.lastInsertId();
    addRow(out.movementId);
    return out;
}

// A throw from post skips the flush, so the caller must roll back and not commit the rows without
// their totals.
StockResult postStockLine(const Context& ctx, const StockLine& line)
{
    StockWriter writer(ctx);
    const StockResult out = writer.post(line);
    writer.flush();
    return out;
}

TransferResult postTransferLine(const Context& ctx, const StockLine& line, const QString& receiver)
{
    StockWriter writer(ctx);
    const TransferResult r = writer.postTransfer(line, receiver);
    writer.flush();
    return r;
}

} // namespace ledger

namespace ledger {

// An existing Stock row and its opening movements are overwritten in place. If there is no Stock
// row, or no opening movement, a movement is posted and its cost then corrected.
StockResult setOpeningStock(const Context& ctx, const StockLine& line)
{
    db::requireTransaction(ctx.db, "setOpeningStock");
    StockLine opening = line;
    // The caller's kind, labour flag, unit cost and amount are overridden, so that only quantity
    // and price determine the opening value.
    opening.kind = MoveKind::Opening;
    opening.labour = false;
    opening.costIn.reset();
    opening.amount.reset();
    const QVariant stockId = db::scalar(ctx.db, QStringLiteral("select id from Stock where W_Name=:v0 and P_ID=:v1"),
                                        {line.warehouse, line.partId});
    StockResult out;
    if (stockId.isValid()) {
        db::exec(ctx.db, QStringLiteral("update Stock set Part_SL=:v0,Part_CB=:v1,Begin_SL=:v0 where id=:v2"),
                 {line.qty.toDb(), line.price.toDb(), stockId});
        const QString openingRows = QStringLiteral("P_ID=:v0 and W_Name=:v1 and Zt=1");
        // The old figures must leave the totals while the rows still hold them, and the new ones
        // are added after the update. In any other order the totals would keep a difference
        // between old and new.
        removeMovementTotals(ctx.db, openingRows, {line.partId, line.warehouse});
        const QSqlQuery upd = db::exec(
            ctx.db, QStringLiteral("update StockChange set Dj=:v0,Sl=:v1,Cb=:v0,KC_sl=:v1 where P_ID=:v2 and W_Name=:v3 and Zt=1"),
            {line.price.toDb(), line.qty.toDb(), line.partId, line.warehouse});
        addMovementTotals(ctx.db, openingRows, {line.partId, line.warehouse});
        out.cost = line.price;
        out.stockAfter = line.qty;
        // Some opening movement was updated, so nothing is left to post.
        if (upd.numRowsAffected() > 0)
            return out;
        // A stock row without its opening movement: book the movement from zero on hand.
        db::exec(ctx.db, QStringLiteral("update Stock set Part_SL=0 where id=:v0"), {stockId});
    }
    // Posting adds the quantity to what is on hand, which is zero here on both ways in. The totals
    // are flushed before it returns, so the removal below finds this row already counted.
    out = postStockLine(ctx, opening);
    // The movement's own cost rule may round differently for fractional quantities: the
    // opening cost is the one given.
    db::exec(ctx.db, QStringLiteral("update Stock set Part_CB=:v0,Begin_SL=:v1 where W_Name=:v2 and P_ID=:v3"),
             {line.price.toDb(), line.qty.toDb(), line.warehouse, line.partId});
    removeMovementTotals(ctx.db, QStringLiteral("Auto_ID=:v0"), {out.movementId});
    db::exec(ctx.db, QStringLiteral("update StockChange set Cb=:v0 where Auto_ID=:v1"), {line.price.toDb(), out.movementId});
    addMovementTotals(ctx.db, QStringLiteral("Auto_ID=:v0"), {out.movementId});
    out.cost = line.price;
    return out;
}

} // namespace ledger

namespace ledger {

std::optional<StockRow> stockRow(const QSqlDatabase& db, const QString& warehouse, const QString& partId)
{
    db::Statement& q = db::cached(db, QStringLiteral("select Part_SL,Part_CB from Stock where W_Name=?1 and P_ID=?2"));
    if (!q.bind(1, warehouse).bind(2, partId).next())
        return std::nullopt;
    // Copied out before the reset, after which the statement no longer has a current row.
    const StockRow out{Qty::fromVariant(q.value(0)), Money::fromVariant(q.value(1))};
    q.reset();
    return out;
}

// The old row is read before the update because the history row needs the previous cost. A missing
// row throws before anything is written.
StockRow setAverageCost(const Context& ctx, const QString& warehouse, const QString& partId, Money cost)
{
    db::requireTransaction(ctx.db, "setAverageCost");
    const std::optional<StockRow> before = stockRow(ctx.db, warehouse, partId);
    if (!before)
        throw db::DbError(QStringLiteral("仓库“%1”中没有配件“%2”的库存记录").arg(warehouse, partId));
    db::exec(ctx.db, QStringLiteral("update Stock set Part_CB=:v0 where W_Name=:v1 and P_ID=:v2"),
             {cost.toDb(), warehouse, partId});
    db::exec(ctx.db,
             QStringLiteral("insert into CB_Change(Date_Time,P_ID,Y_CB,H_CB,SL,U_Name,W_Name) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
             {ctx.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), partId, before->cost.toDb(), cost.toDb(),
              before->onHand.toDb(), ctx.operatorName, warehouse});
    return *before;
}

} // namespace ledger

namespace ledger {

void putStockBack(const Context& ctx, const QString& warehouse, const QString& partId, Qty change, Money costIfNew)
{
    db::requireTransaction(ctx.db, "putStockBack");
    // One statement by the row's key, the quantity moved in whole units of 0.0001; a part without
    // a row there gets one.
    const int changed =
        db::cached(ctx.db, QStringLiteral("update Stock set Part_SL=(cast(round(ifnull(Part_SL,0)*10000) as integer)+?1)/10000.0 "
                                          "where W_Name=?2 and P_ID=?3"))
            .bind(1, qint64(change.units()))
            .bind(2, warehouse)
            .bind(3, partId)
            .run();
    // The count covers rows matched, even where the value stays the same, so a change of zero on
    // an existing row does not lead to an insert. A new row holds just the change, which may be
    // negative.
    if (changed == 0)
        db::cached(ctx.db, kStockAdd).bind(1, warehouse).bind(2, partId).bind(3, change.toDouble()).bind(4, costIfNew.toDouble()).run();
}

StockRow restoreStock(const Context& ctx, const QString& warehouse, const QString& partId, Qty change, Money costIfNew)
{
    db::requireTransaction(ctx.db, "restoreStock");
    putStockBack(ctx, warehouse, partId, change, costIfNew);
    const std::optional<StockRow> after = stockRow(ctx.db, warehouse, partId);
    // The fallback describes the row putStockBack inserts when it finds none.
    return after ? *after : StockRow{change, costIfNew};
}

} // namespace ledger

namespace ledger {

// The loss number goes in as docNo because postCounted books a loss under the line's own number.
// The stock before the count is worked back from the result: a count of 8 with a change of -2
// gives 10, and a part that had no row gives 0.
CountResult postCountedStock(const Context& ctx, const StockLine& line, Qty count, const QString& lossNo,
                             const QString& overflowNo)
{
    StockWriter writer(ctx);
    StockLine counted = line;
    counted.docNo = lossNo;
    const StockResult r = writer.postCounted(counted, count, overflowNo);
    writer.flush();
    return CountResult{count - r.change, r.change, r.movementId};
}

} // namespace ledger
