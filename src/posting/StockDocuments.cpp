#include "posting/StockDocuments.h"

#include "core/ledger/Numbering.h"

namespace posting {

const StockKindRule& stockKindRule(StockKind kind)
{
    using ledger::MoveKind;
    const auto rule = [](StockKind k, const char* prefix, MoveKind move) {
        return StockKindRule{k, Kind{Numbering{QString::fromLatin1(prefix), move}, DraftUse::None, true, std::nullopt}, move};
    };
    static const StockKindRule rules[] = {
        rule(StockKind::Transfer, "DB", MoveKind::TransferOut),
        rule(StockKind::Loss, "BS", MoveKind::Loss),
        rule(StockKind::Overflow, "BY", MoveKind::Overflow),
    };
    return rules[int(kind)];
}

Posted postStockDocument(const ledger::Context& ctx, const StockDocument& doc)
{
    const StockKindRule& rule = stockKindRule(doc.kind);
    if (doc.kind == StockKind::Transfer && doc.receiver.isEmpty())
        throw db::DbError(QStringLiteral("请选择收货仓库！"));
    if (doc.kind == StockKind::Transfer && doc.receiver.compare(doc.warehouse, Qt::CaseInsensitive) == 0)
        throw db::DbError(QStringLiteral("发货仓库与收货仓库不能相同！"));
    Document d;
    d.number = doc.number;
    d.date = doc.date;
    // The rows name no counterpart and no payment method: empty texts.
    d.counterpartId = QStringLiteral("");
    d.counterpartName = QStringLiteral("");
    d.settlement = QStringLiteral("");
    d.warehouse = doc.warehouse;
    d.handler = doc.handler;
    d.lines.reserve(doc.lines.size());
    for (const StockDocLine& l : doc.lines)
        if (l.qty <= Qty())
            throw db::DbError(QStringLiteral("配件“%1”的数量必须大于0！").arg(l.partId));
    for (const StockDocLine& l : doc.lines) {
        Line line;
        line.partId = l.partId;
        line.warehouse = doc.warehouse;
        if (doc.kind == StockKind::Transfer)
            line.receiver = doc.receiver;
        line.kind = rule.move;
        line.price = l.price;
        line.qty = l.qty;
        line.amount = l.price.mul(l.qty, money::Rounding::HalfAwayFromZero);
        line.remark = l.remark;
        d.lines << line;
    }
    return post(ctx, rule.shell, d, Steps{});
}

QString nextStockNumber(const ledger::Context& ctx, StockKind kind, const QDate& date)
{
    const Numbering& n = stockKindRule(kind).shell.numbering;
    return ledger::nextFreeNumber(ctx, n.prefix, *n.sequence, date);
}

} // namespace posting
