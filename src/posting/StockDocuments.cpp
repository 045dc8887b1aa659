/*
 * Checks stock documents and turns them into the shell's general form for posting.
 * postStockDocument looks up the kind's rule, opens a Frame, runs the line and header checks
 * inside it unless the caller already has, copies the lines into a Document and hands that to post
 * with no steps of its own. The frame is committed last, so a refusal thrown on the way leaves
 * nothing written. The numbering in the rule table serves both posting and the preview of the next
 * number.
 */
#include "posting/StockDocuments.h"

#include "core/ledger/InputRefusals.h"
#include "core/ledger/Numbering.h"
#include "platform/Db.h"
#include "posting/AmountRange.h"
#include "posting/Frame.h"

#include <QSet>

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
    // The kind is used as the index, so the rows above must stand in the order of the StockKind
    // enumerators: Loss is 1 and finds the "BS" row. A new kind needs its row at the matching
    // place.
    return rules[int(kind)];
}

LineCheck checkStockLines(const QSqlDatabase& db, const StockDocument& doc)
{
    for (const StockDocLine& l : doc.lines) {
        if (l.qty <= Qty())
            return {LineProblem::BadQty, QStringLiteral("配件“%1”的数量必须大于0！").arg(l.partId)};
        if (l.price.isNegative())
            return {LineProblem::NegativePrice, QStringLiteral("配件“%1”的单价不能为负数，请调整后再保存！").arg(l.partId)};
    }
    AmountRange range;
    for (const StockDocLine& l : doc.lines) {
        range(partField(l.partId, QStringLiteral("单价")), l.price).entered(partField(l.partId, QStringLiteral("数量")), l.qty);
        // The amount goes in as a callable, so the multiplication is left for range to do and is
        // not made beforehand. A price of 2.50 and a quantity of 3 give 7.50 here, and the total
        // below adds up such amounts.
        range(partField(l.partId, QStringLiteral("金额")), [&] { return l.amount(); });
    }
    range(QStringLiteral("本单合计金额"), [&] { return sumOfAmounts(doc.lines); });
    if (!range.ok())
        return {LineProblem::OutOfRange, range.refusal()};
    QSet<QString> known; // each code asked once; P_ID=:v0 compares as the catalogue does
    for (const StockDocLine& l : doc.lines) {
        if (known.contains(l.partId))
            continue;
        if (QString unknown = ledger::unknownPartRefusal(db, l.partId); !unknown.isEmpty())
            return {LineProblem::UnknownPart, std::move(unknown)};
        known.insert(l.partId);
    }
    return {};
}

LineCheck checkStockHeader(const QSqlDatabase& db, const StockDocument& doc)
{
    if (QString unknown = ledger::unknownWarehouseRefusal(db, doc.warehouse); !unknown.isEmpty())
        return {LineProblem::UnknownWarehouse, std::move(unknown)};
    if (doc.kind == StockKind::Transfer)
        if (QString unknown = ledger::unknownWarehouseRefusal(db, doc.receiver); !unknown.isEmpty())
            return {LineProblem::UnknownWarehouse, std::move(unknown)};
    if (QString date = ledger::dateRefusal(doc.date); !date.isEmpty())
        return {LineProblem::BadDate, std::move(date)};
    return {};
}

Posted postStockDocument(const ledger::Context& ctx, const StockDocument& doc, StockChecks checks)
{
    const StockKindRule& rule = stockKindRule(doc.kind);
    if (doc.kind == StockKind::Transfer && doc.receiver.isEmpty())
        throw db::DbError(QStringLiteral("请选择收货仓库！"));
    // Letter case is ignored, so "a1" to "A1" counts as one warehouse. This test and the one
    // before it run even with AlreadyRun, and before the frame is opened.
    if (doc.kind == StockKind::Transfer && doc.receiver.compare(doc.warehouse, Qt::CaseInsensitive) == 0)
        throw db::DbError(QStringLiteral("发货仓库与收货仓库不能相同！"));
    // The checks read inside the transaction the shell joins: the document's reads share one
    // snapshot (no lock taken and let go per statement), and what they see is what is posted.
    Frame frame(ctx);
    if (checks == StockChecks::Run) {
        if (const LineCheck c = checkStockLines(ctx.db, doc); !c.ok())
            throw db::DbError(c.text);
        if (const LineCheck c = checkStockHeader(ctx.db, doc); !c.ok())
            throw db::DbError(c.text);
    }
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
    for (const StockDocLine& l : doc.lines) {
        Line line;
        line.partId = l.partId;
        line.warehouse = doc.warehouse;
        // With a receiver set, one line makes the shell book two stock rows, out of the sender and
        // into the receiver; loss and overflow lines leave it empty.
        if (doc.kind == StockKind::Transfer)
            line.receiver = doc.receiver;
        line.kind = rule.move;
        line.price = l.price;
        line.qty = l.qty;
        line.amount = l.amount();
        line.remark = l.remark;
        d.lines << line;
    }
    const Posted out = post(ctx, rule.shell, d, Steps{});
    frame.commit();
    return out;
}

QString nextStockNumber(const ledger::Context& ctx, StockKind kind, const QDate& date)
{
    const Numbering& n = stockKindRule(kind).shell.numbering;
    return ledger::nextFreeNumber(ctx, n.prefix, *n.sequence, date);
}

} // namespace posting
