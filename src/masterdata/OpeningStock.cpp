/*
 * Lists parts with their stock in one warehouse and books an opening quantity and cost for one of
 * them. An entry passes through the figure checks, then the movement and catalogue checks, and
 * reaches the stock ledger as one line built by openingLine(). Refusals come back as an Outcome or
 * a text to show, while database errors are left to the caller.
 */
#include "masterdata/OpeningStock.h"

#include "core/ledger/StockLedger.h"
#include "platform/Db.h"
#include "platform/NumberText.h"

namespace masterdata {

namespace {

const QString kNoWarehouse = QStringLiteral("请先选择期初建账的仓库！");
const QString kHasBusiness = QStringLiteral("该配件已经发生过业务，不能期初建账！");
const QString kUnknownPart = QStringLiteral("配件编码不存在！");

} // namespace

SearchQuery openingList(const QString& warehouse, const QString& text)
{
    // The warehouse is tested in the join, not in the where clause, so parts without a stock row
    // there stay in the list with empty amounts and can be given their first opening stock.
    SearchQuery q{QStringLiteral("select PartBasic.P_ID,P_Name,P_Unit,P_Type,Part_Class.NoteName as cx,Part_SL,Part_CB,"
                                 "Part_SL*Part_CB as Part_ZJE from PartBasic "
                                 "left join Stock on Stock.P_ID=PartBasic.P_ID and Stock.W_Name=:v0 "
                                 "left join Part_Class on PartBasic.P_Specifications=Part_Class.Child_Num "
                                 "where P_StopUse=0"),
                  {warehouse}};
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        const QString pattern = containsPattern(t);
        // The numbering goes on from :v0, the warehouse, so the three patterns must be appended to
        // args after it.
        q.sql += QStringLiteral(" and (PartBasic.P_ID like :v1 escape '\\' or P_Name like :v2 escape '\\'"
                                " or P_NameShort like :v3 escape '\\')");
        q.args << pattern << pattern << pattern;
    }
    return q;
}

Outcome checkOpeningEntry(const QSqlDatabase& db, const QString& warehouse, const QString& partId)
{
    if (warehouse.isEmpty())
        return refuse(Problem::NoWarehouse, kNoWarehouse);
    // Movements with Zt 1 do not lock the part, so an opening stock can be entered again until
    // another kind of movement exists in this warehouse.
    if (db::scalar(db, QStringLiteral("select 1 from StockChange where P_ID=:v0 and W_Name=:v1 and Zt<>1 limit 1"),
                   {partId, warehouse})
            .isValid())
        return refuse(Problem::AmountLocked, kHasBusiness, QStringLiteral("StockChange.P_ID"));
    return {};
}

money::Money openingCost(money::Qty qty, money::Money total)
{
    if (qty.isZero())
        return {};
    // A total of 10 over a quantity of 3 gives 3.3333 and then 3.33, so quantity times cost can
    // differ from the total typed.
    return total.div(qty, money::Rounding::HalfEven).roundHalfAwayFromZero(2);
}

QString openingValueRefusal(money::Qty qty, money::Money cost)
{
    try {
        // Two cases end in the same refusal: a product that cannot be stored, and a multiplication
        // that already throws OutOfRange.
        if (money::storable(qty * cost))
            return {};
    } catch (const money::OutOfRange&) {
    }
    return QStringLiteral("期初库存金额超出范围，请调整后再保存！");
}

QString openingFiguresRefusal(money::Qty qty, money::Money cost, const QString& qtyField, const QString& costField)
{
    if (qty.isNegative())
        return qtyField + QStringLiteral("不能为负数：") + money::plainText(qty);
    if (cost.isNegative())
        return costField + QStringLiteral("不能为负数：") + money::plainText(cost);
    return openingValueRefusal(qty, cost);
}

ledger::StockLine openingLine(const ledger::Context& ctx, const QString& partId, const QString& warehouse, money::Qty qty,
                              money::Money cost, const QString& kindText)
{
    // The clock is read once, so the document number and the time stamp name the same second.
    const QDateTime now = ctx.now();
    ledger::StockLine line;
    line.docNo = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    line.dateTime = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    line.kind = ledger::MoveKind::Opening;
    line.kindText = kindText;
    line.partId = partId;
    line.warehouse = warehouse;
    line.qty = qty;
    line.price = cost;
    return line;
}

Outcome saveOpeningStock(const ledger::Context& ctx, const OpeningEntry& entry)
{
    if (const QString refusal = openingFiguresRefusal(entry.qty, entry.cost); !refusal.isEmpty())
        return refuse(Problem::BadNumber, refusal);
    // The checks share the transaction with the write, and each refusal returns before anything is
    // written.
    db::Transaction tx(ctx.db);
    if (Outcome o = checkOpeningEntry(ctx.db, entry.warehouse, entry.partId); !o.ok())
        return o;
    if (!db::scalar(ctx.db, QStringLiteral("select 1 from PartBasic where P_ID=:v0"), {entry.partId}).isValid())
        return refuse(Problem::NotFound, kUnknownPart);
    // Opening costs are kept to the cent.
    ledger::setOpeningStock(ctx, openingLine(ctx, entry.partId, entry.warehouse, entry.qty,
                                             entry.cost.roundHalfAwayFromZero(2), entry.kindText));
    tx.commit();
    return {};
}

void openingList(db::RowSink& into, const QSqlDatabase& db, const QString& warehouse, const QString& text)
{
    fill(into, db, openingList(warehouse, text));
}

} // namespace masterdata
