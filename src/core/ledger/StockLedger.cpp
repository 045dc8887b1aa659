#include "core/ledger/StockLedger.h"
#include "core/ledger/CountedStock.h"
#include "core/ledger/MovementTotals.h"

#include "platform/Db.h"
#include "platform/DbStatement.h"

#include <algorithm>

namespace ledger {

using money::Rounding;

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

Money movingAverage(Qty onHand, Money average, Qty qty, Money amount)
{
    const Qty units = onHand.abs() + qty.abs();
    if (units.isZero())
        return {};
    const Money held = onHand.abs().mul(average.abs(), Rounding::HalfEven);
    return (held + amount.abs()).div(units, Rounding::HalfEven);
}

namespace {

Money signedQty(Qty qty, int sign) { return sign < 0 ? -qty : qty; }

} // namespace

StockResult postStockLine(const Context& ctx, const StockLine& line)
{
    db::requireTransaction(ctx.db, "postStockLine");
    StockResult out;
    if (!line.labour) {
        const Qty moved = line.stockQty.value_or(line.qty);
        const Qty change = signedQty(moved, stockDirection(line.kind));
        const Money unitIn = line.costIn.value_or(line.price);
        db::Statement& row = db::cached(ctx.db, QStringLiteral("select Part_SL,Part_CB from Stock where W_Name=?1 and P_ID=?2"));
        if (!row.bind(1, line.warehouse).bind(2, line.partId).next()) {
            row.reset();
            out.cost = unitIn;
            out.stockAfter = change;
            db::writeCached(ctx.db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)"),
                     {line.warehouse, line.partId, out.stockAfter.toDb(), out.cost.toDb()});
        } else {
            const Qty onHand = Qty::fromVariant(row.value(0));
            const Money average = Money::fromVariant(row.value(1));
            row.reset();
            out.stockAfter = onHand + change;
            switch (line.kind) {
            case MoveKind::Purchase:
            case MoveKind::TransferIn:
                out.cost = movingAverage(onHand, average, moved,
                                         line.amount.value_or(unitIn.mul(moved, Rounding::HalfEven)));
                break;
            case MoveKind::Opening: {
                const Money amount = line.amount.value_or(unitIn.mul(moved, Rounding::HalfEven));
                out.cost = moved.isZero() ? unitIn : amount.div(moved, Rounding::HalfEven);
                break;
            }
            default:
                out.cost = average;
                break;
            }
            db::writeCached(ctx.db, QStringLiteral("update Stock set Part_SL=:v0,Part_CB=:v1 where W_Name=:v2 and P_ID=:v3"),
                     {out.stockAfter.toDb(), out.cost.toDb(), line.warehouse, line.partId});
        }
    }
    const auto textOrNull = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    const db::WriteResult ins = db::writeCached(
        ctx.db,
        QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,dzl,wx_zt,Date_Time,U_Name,W_Name,"
                       "DW_ID,DW_Name,Personnel_Name,Settlement,bz,InvoiceNO,Personnel_Name_wx,tc,ze,Car_NO) "
                       "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18,"
                       ":v19,:v20,:v21,:v22)"),
        {line.docNo, int(line.kind), line.kindText.isEmpty() ? kindText(line.kind) : line.kindText, line.partId,
         line.price.toDb(), signedQty(line.qty, quantitySign(line.kind)).toDb(), out.cost.toDb(),
         out.stockAfter.toDb(), line.discountRate.toDb(), line.labour ? 1 : 0, line.dateTime, ctx.operatorName,
         line.warehouse, line.counterpartId, line.counterpartName, line.handler, line.settlement, line.remark,
         line.invoiceNo, textOrNull(line.mechanic), line.commission.toDb(), line.lineTotal.toDb(), textOrNull(line.carNo)});
    out.movementId = ins.insertId;
    addMovementTotals(ctx.db, QStringLiteral("Auto_ID=:v0"), {out.movementId});
    return out;
}

TransferResult postTransferLine(const Context& ctx, const StockLine& line, const QString& receiver)
{
    StockLine out = line;
    out.kind = MoveKind::TransferOut;
    out.kindText.clear();
    out.labour = false;
    out.costIn.reset();
    out.amount.reset();
    TransferResult r;
    r.sent = postStockLine(ctx, out);
    // The receiver's average takes the line amount (dj × qty, dj being the sender's average when
    // the line was picked); a receiver without a Stock row gets one at the sender's cost now.
    StockLine in = out;
    in.kind = MoveKind::TransferIn;
    in.warehouse = receiver;
    in.amount = line.amount.value_or(line.price.mul(line.stockQty.value_or(line.qty), Rounding::HalfEven));
    in.costIn = r.sent.cost;
    r.received = postStockLine(ctx, in);
    return r;
}

} // namespace ledger

namespace ledger {

StockResult setOpeningStock(const Context& ctx, const StockLine& line)
{
    db::requireTransaction(ctx.db, "setOpeningStock");
    StockLine opening = line;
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
        removeMovementTotals(ctx.db, openingRows, {line.partId, line.warehouse});
        const QSqlQuery upd = db::exec(
            ctx.db, QStringLiteral("update StockChange set Dj=:v0,Sl=:v1,Cb=:v0,KC_sl=:v1 where P_ID=:v2 and W_Name=:v3 and Zt=1"),
            {line.price.toDb(), line.qty.toDb(), line.partId, line.warehouse});
        addMovementTotals(ctx.db, openingRows, {line.partId, line.warehouse});
        out.cost = line.price;
        out.stockAfter = line.qty;
        if (upd.numRowsAffected() > 0)
            return out;
        // A stock row without its opening movement: book the movement from zero on hand.
        db::exec(ctx.db, QStringLiteral("update Stock set Part_SL=0 where id=:v0"), {stockId});
    }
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
    const StockRow out{Qty::fromVariant(q.value(0)), Money::fromVariant(q.value(1))};
    q.reset();
    return out;
}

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

QList<Shortfall> shortfalls(const QSqlDatabase& db, const QString& warehouse, const QList<QPair<QString, Qty>>& lines,
                            ShortRule rule)
{
    QList<Shortfall> summed;
    for (const auto& [partId, qty] : lines) {
        auto it = std::find_if(summed.begin(), summed.end(),
                               [&](const Shortfall& s) { return s.partId.compare(partId, Qt::CaseInsensitive) == 0; });
        if (it == summed.end())
            summed << Shortfall{partId, Qty(), qty};
        else
            it->qty += qty;
    }
    QList<Shortfall> out;
    for (Shortfall& s : summed) {
        const std::optional<StockRow> row = stockRow(db, warehouse, s.partId);
        s.onHand = row ? row->onHand : Qty();
        const bool isShort = rule == ShortRule::LessThanQty ? s.onHand < s.qty : s.onHand <= Qty();
        if (isShort)
            out << s;
    }
    return out;
}

} // namespace ledger

namespace ledger {

StockRow restoreStock(const Context& ctx, const QString& warehouse, const QString& partId, Qty change, Money costIfNew)
{
    db::requireTransaction(ctx.db, "restoreStock");
    db::Statement& row = db::cached(ctx.db, QStringLiteral("select Part_SL,Part_CB from Stock where W_Name=?1 and P_ID=?2"));
    if (!row.bind(1, warehouse).bind(2, partId).next()) {
        row.reset();
        db::writeCached(ctx.db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)"),
                        {warehouse, partId, change.toDb(), costIfNew.toDb()});
        return StockRow{change, costIfNew};
    }
    const StockRow after{Qty::fromVariant(row.value(0)) + change, Money::fromVariant(row.value(1))};
    row.reset();
    db::writeCached(ctx.db, QStringLiteral("update Stock set Part_SL=:v0 where W_Name=:v1 and P_ID=:v2"),
                    {after.onHand.toDb(), warehouse, partId});
    return after;
}

} // namespace ledger

namespace ledger {

namespace {

// The statements of a count, prepared once and bound with what every part shares: per part the
// Stock row is read, set to the count (made at the part's price when missing) and the difference
// written as one movement row.
class CountWriter {
public:
    CountWriter(const Context& ctx, const StockLine& common, const QString& lossNo, const QString& overflowNo)
        : m_read(ctx.db, "select Part_SL from Stock where W_Name=?1 and P_ID=?2"),
          m_add(ctx.db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(?1,?2,?3,?4)"),
          m_set(ctx.db, "update Stock set Part_SL=?3 where W_Name=?1 and P_ID=?2"),
          m_move(ctx.db, "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
                         "Personnel_Name,Settlement,bz) values(?1,?2,?3,?4,?5,?6,?5,?7,?8,?9,?10,'','',?11,'',?12)"),
          m_lossNo(lossNo), m_overflowNo(overflowNo),
          m_lossText(common.kindText.isEmpty() ? QStringLiteral("盘点报损") : common.kindText),
          m_overflowText(common.kindText.isEmpty() ? QStringLiteral("盘点报溢") : common.kindText)
    {
        m_read.bind(1, common.warehouse);
        m_add.bind(1, common.warehouse);
        m_set.bind(1, common.warehouse);
        m_move.bind(8, common.dateTime).bind(9, ctx.operatorName).bind(10, common.warehouse).bind(11, common.handler)
            .bind(12, common.remark);
    }

    CountResult post(const QString& partId, Qty count, Money price)
    {
        CountResult out;
        m_read.bind(2, partId);
        const bool exists = m_read.next();
        if (exists)
            out.before = Qty::fromDouble(m_read.real(0));
        m_read.reset();
        out.moved = count - out.before;
        if (!exists)
            m_add.bind(2, partId).bind(3, count.toDouble()).bind(4, price.toDouble()).run();
        else if (!out.moved.isZero())
            m_set.bind(2, partId).bind(3, count.toDouble()).run();
        if (out.moved.isZero())
            return out;
        const bool loss = out.moved < Qty();
        m_move.bind(1, loss ? m_lossNo : m_overflowNo)
            .bind(2, qint64(loss ? MoveKind::Loss : MoveKind::Overflow))
            .bind(3, loss ? m_lossText : m_overflowText)
            .bind(4, partId)
            .bind(5, price.toDouble())
            .bind(6, out.moved.toDouble())
            .bind(7, count.toDouble())
            .run();
        out.movementId = m_move.lastInsertId();
        return out;
    }

private:
    db::Statement m_read, m_add, m_set, m_move;
    const QString m_lossNo, m_overflowNo, m_lossText, m_overflowText;
};

} // namespace

CountResult postCountedStock(const Context& ctx, const StockLine& line, Qty count, const QString& lossNo,
                             const QString& overflowNo)
{
    db::requireTransaction(ctx.db, "postCountedStock");
    const CountResult out = CountWriter(ctx, line, lossNo, overflowNo).post(line.partId, count, line.price);
    if (out.movementId)
        addMovementTotals(ctx.db, QStringLiteral("Auto_ID=:v0"), {out.movementId});
    return out;
}

CountTotals postCountedParts(const Context& ctx, const StockLine& common, const QList<CountedPart>& parts,
                             const QString& lossNo, const QString& overflowNo)
{
    db::requireTransaction(ctx.db, "postCountedParts");
    CountTotals out;
    qint64 first = 0, last = 0;
    {
        CountWriter writer(ctx, common, lossNo, overflowNo);
        for (const CountedPart& p : parts) {
            const CountResult r = writer.post(p.partId, p.count, p.price);
            if (!r.movementId)
                continue;
            ++out.movements;
            (r.moved < Qty() ? out.anyLoss : out.anyOverflow) = true;
            if (!first)
                first = r.movementId;
            last = r.movementId;
        }
    }
    // The movement rows just written are the only ones in that range of row ids.
    if (first)
        addMovementTotals(ctx.db, QStringLiteral("Auto_ID between :v0 and :v1"), {first, last});
    return out;
}

} // namespace ledger
