#pragma once
// The only writer of Stock and StockChange: one call per document line (a transfer line: one
// call for its two rows), inside the posting's transaction. Each call reads the Stock row
// afresh, so lines of one part in one document chain.
#include "core/ledger/Context.h"
#include "platform/Money.h"

#include <QList>
#include <cstdint>
#include <optional>

namespace db {
class Statement;
}

namespace ledger {

using money::Money;
using money::Qty;

// StockChange.Zt.
enum class MoveKind : int {
    Opening = 1,        // 期初建账
    Purchase = 2,       // 配件进货
    PurchaseReturn = 3, // 配件退货
    Sale = 4,           // 配件销售
    SaleReturn = 5,     // 销售退货
    Repair = 6,         // 维修销售 / 维修项目
    TransferOut = 7,    // 调拔出库
    TransferIn = 8,     // 调拔入库
    Loss = 9,           // 配件报损 / 盘点报损
    Overflow = 10,      // 配件报溢 / 盘点报溢
};

// The kind's usual Ztsm text.
QString kindText(MoveKind kind);
// +1 when the kind brings goods in, -1 when it takes them out.
int stockDirection(MoveKind kind);
// The sign StockChange.Sl carries for the kind (it follows the document, not the stock).
int quantitySign(MoveKind kind);

struct StockLine {
    QString docNo;
    MoveKind kind = MoveKind::Purchase;
    QString kindText; // empty: kindText(kind)
    QString partId;
    QString warehouse;
    Money price;  // Dj
    Qty qty;      // the line's quantity as entered (Sl); signs come from the kind
    // The quantity that moves Stock (and counts in the average) when it is not qty.
    std::optional<Qty> stockQty;
    std::optional<Money> amount; // line amount for the average; default price × qty
    // Unit cost of goods coming in when it is not the line's price (a transfer in: the
    // sending warehouse's average); the default amount is then this × qty.
    std::optional<Money> costIn;
    Money discountRate = Money::fromInt(1); // dzl
    bool labour = false; // wx_zt 1: a repair item; writes the movement row only
    // Repair lines: the mechanic (Personnel_Name_wx), the item's commission (tc), the line amount
    // (ze) and the vehicle's plate (Car_NO); left at their defaults elsewhere.
    QString mechanic;
    Money commission;
    Money lineTotal;
    QString carNo;
    QString dateTime;    // the document's time stamp, shared by all its rows
    QString counterpartId;
    QString counterpartName;
    QString remark;
    QString settlement;
    QString handler;
    QString invoiceNo;
};

struct StockResult {
    Money cost;     // StockChange.Cb
    Qty stockAfter; // StockChange.KC_sl
    qint64 movementId = 0; // StockChange.Auto_ID; 0 when no row was written (a count that moved nothing)
    Qty change;     // the signed change of Part_SL
};

// New moving-average cost of an incoming line: (|q| × c + |a|) / (|q| + |n|), both steps
// rounded half to even to four decimals; 0 when |q| + |n| is 0.
Money movingAverage(Qty onHand, Money average, Qty qty, Money amount);

// Books one line: upserts the Stock row of (warehouse, part) and writes its StockChange row.
// Throws db::DbError outside a transaction or on any database error.
StockResult postStockLine(const Context& ctx, const StockLine& line);

struct TransferResult {
    StockResult sent;     // the sender's kind-7 row
    StockResult received; // the receiver's kind-8 row
};

// Books one transfer line from line.warehouse to receiver (line.kind and line.kindText are not
// read): the sender's row (stock out, its cost unchanged; no Stock row there: one at the line's
// price) and then the receiver's, whose average takes the line amount (line.amount, else dj ×
// qty); a receiver without a Stock row gets one at the sender's average. Throws db::DbError
// outside a transaction or on any database error.
TransferResult postTransferLine(const Context& ctx, const StockLine& line, const QString& receiver);

// The lines of one document booked in turn, as postStockLine and postTransferLine book them,
// with the statements looked up once and the values its rows share bound once. The monthly
// totals of the rows written are added in one statement by flush() (earlier when a row of
// another writer falls between two of them). Call flush() after the last line and before
// anything changes or removes the rows written; a writer dropped without it (a posting that
// throws) leaves its rows' totals out, so its transaction must not commit.
class StockWriter {
public:
    // Throws db::DbError outside a transaction.
    explicit StockWriter(const Context& ctx);
    StockWriter(const StockWriter&) = delete;
    StockWriter& operator=(const StockWriter&) = delete;

    StockResult post(const StockLine& line);
    TransferResult postTransfer(const StockLine& line, const QString& receiver);
    // A counted line (a stocktake's): Part_SL of (line.warehouse, line.partId) becomes count and
    // its average cost stays (no row: one at line.price); count − on hand is one movement row, a
    // loss (kind 9) under line.docNo or an overflow (kind 10) under overflowNo, Dj and Cb
    // line.price, KC_sl count; none when nothing moves. line.kind and line.qty are not read.
    StockResult postCounted(const StockLine& line, Qty count, const QString& overflowNo);
    void flush();

private:
    void addRow(qint64 id);
    // The connection's kept statement, looked up on the writer's first use and reset on each.
    db::Statement& statement(db::Statement*& kept, const QString& sql);

    const Context& m_ctx;
    db::Statement* m_row = nullptr;
    db::Statement* m_set = nullptr;
    db::Statement* m_add = nullptr;
    db::Statement* m_move = nullptr;
    db::Statement* m_countSet = nullptr;
    db::Statement* m_countMove = nullptr;
    std::uint64_t m_serial;
    QString m_shared[24]; // the texts bound last, by parameter
    qint64 m_first = 0;   // rows written since the last flush: m_first to m_last
    qint64 m_last = 0;
};

} // namespace ledger

namespace ledger {

// Sets the opening stock of (line.warehouse, line.partId) to line.qty at unit cost line.price:
// the Stock row gets Part_SL = Begin_SL = qty and Part_CB = cost; the part's kind-1 movements
// there get Dj = Cb = cost and Sl = KC_sl = qty, and one is written (line.docNo, dateTime,
// kindText) when there is none. The caller makes sure no other movement exists there.
// Throws db::DbError outside a transaction or on any database error.
StockResult setOpeningStock(const Context& ctx, const StockLine& line);

} // namespace ledger

namespace ledger {

// The Stock row of (warehouse, part) as it stands: on hand and moving-average cost.
struct StockRow {
    Qty onHand;
    Money cost;
};
// Nothing when the part has no Stock row in the warehouse.
std::optional<StockRow> stockRow(const QSqlDatabase& db, const QString& warehouse, const QString& partId);

// Sets the moving-average cost of the Stock row of (warehouse, part) and writes its CB_Change
// history row (old and new cost, the quantity on hand, the operator, the context's clock).
// Returns the row as it was. Throws db::DbError outside a transaction, when the row is missing
// or on any database error.
StockRow setAverageCost(const Context& ctx, const QString& warehouse, const QString& partId, Money cost);

} // namespace ledger

namespace ledger {

// Stock put back by a reversal: Part_SL of (warehouse, part) changes by change and the
// moving-average cost stays; a part without a Stock row there gets one at unit cost costIfNew.
// Writes no movement row. Throws db::DbError outside a transaction.
void putStockBack(const Context& ctx, const QString& warehouse, const QString& partId, Qty change, Money costIfNew);
// putStockBack, then the row after.
StockRow restoreStock(const Context& ctx, const QString& warehouse, const QString& partId, Qty change, Money costIfNew);

} // namespace ledger
