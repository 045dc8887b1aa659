/*
 * Books one document in a single transaction, with the kind's settings and the caller's optional
 * steps supplying what differs between documents. The document is reread if asked for and checked,
 * then a stamp with its numbers, time and counterpart name is built, which the later steps and the
 * stock rows share. The lines go through one stock writer in order. Draft use, work rows and the
 * log follow them, ahead of the commit.
 */
#include "posting/Shell.h"

#include "platform/NumberText.h"

#include "core/ledger/Accounts.h"
#include "core/ledger/DraftUse.h"

namespace posting {

namespace {

ledger::StockLine stockLine(const Document& doc, const Stamp& stamp, const Line& l)
{
    ledger::StockLine s;
    s.docNo = stamp.number;
    s.kind = l.kind;
    s.kindText = l.kindText;
    s.partId = l.partId;
    s.warehouse = l.warehouse;
    s.price = l.price;
    s.qty = l.qty;
    s.stockQty = l.stockQty;
    s.amount = l.amount;
    s.discountRate = l.rate;
    s.labour = l.repair.labour;
    s.mechanic = l.repair.mechanic;
    s.commission = l.repair.commission;
    s.lineTotal = l.repair.lineTotal;
    s.carNo = l.repair.carNo;
    s.dateTime = stamp.timeStamp;
    s.counterpartId = doc.counterpartId;
    // Taken from the stamp, not the document, whose name may be empty and filled in from the
    // check.
    s.counterpartName = stamp.counterpartName;
    s.remark = l.remark;
    s.settlement = doc.settlement;
    s.handler = doc.handler;
    s.invoiceNo = doc.invoiceNo;
    return s;
}

ledger::StockResult bookLine(ledger::StockWriter& writer, const ledger::StockLine& s, const Line& l, const Stamp& stamp)
{
    // A counted line is settled first, so its receiver, if set, is not looked at.
    if (l.counted)
        return writer.postCounted(s, *l.counted, stamp.overflowNumber);
    if (l.receiver.isEmpty())
        return writer.post(s);
    return writer.postTransfer(s, l.receiver).sent;
}

} // namespace

Posted post(const ledger::Context& ctx, const Kind& kind, const Document& shown, const Steps& steps)
{
    Frame frame(ctx);
    std::optional<Document> read;
    // The step fills a copy made inside the transaction; the caller's document stays as it was,
    // and doc refers to the copy from here on.
    if (steps.read)
        steps.read(read.emplace(shown));
    const Document& doc = read ? *read : shown;
    const Checked checked = steps.check ? steps.check() : Checked{};
    if (!checked.refusal.isEmpty())
        throw db::DbError(checked.refusal);
    Posted out;
    out.due = doc.due();
    out.paid = doc.paid;
    out.discount = doc.discount;
    out.debt = doc.debt;
    Stamp stamp;
    stamp.number = frame.claimNumber(kind.numbering, doc.date, doc.number);
    if (kind.overflowNumbering)
        stamp.overflowNumber = frame.claimNumber(*kind.overflowNumbering, doc.date);
    stamp.timeStamp = frame.timeStamp(doc.date);
    // The document's own name wins; the check's name is used only when that is empty.
    stamp.counterpartName = doc.counterpartName.isEmpty() && steps.check ? checked.counterpartName : doc.counterpartName;
    if (kind.words)
        stamp.note = QStringLiteral("%1:[%2]%3[%4]%5元")
                         .arg(kind.words->noteHead, doc.settlement, kind.words->noteWay, stamp.counterpartName,
                              money::moneyText(doc.paid));
    if (steps.header)
        steps.header(stamp);
    if (steps.payment)
        steps.payment(stamp);

    QList<ledger::PostedLine> posted;
    posted.reserve(doc.lines.size());
    ledger::StockWriter writer(ctx);
    for (const Line& l : doc.lines) {
        if (steps.beforeLine)
            steps.beforeLine(stamp, l);
        const ledger::StockResult r = bookLine(writer, stockLine(doc, stamp, l), l, stamp);
        if (steps.afterLine)
            steps.afterLine(stamp, l, r);
        posted << ledger::PostedLine{l.partId, l.qty, l.repair.labour};
    }
    // Flushed after the last line, before afterLines and the commit.
    writer.flush();
    if (steps.afterLines)
        steps.afterLines(stamp);
    if (!doc.draftId.isEmpty() && kind.draft == DraftUse::ByLine) {
        out.draftUsedUp = ledger::consumeDraft(ctx.db, doc.draftId, posted);
    } else if (!doc.draftId.isEmpty() && kind.draft == DraftUse::Whole) {
        ledger::markDraftUsedUp(ctx.db, doc.draftId);
        out.draftUsedUp = true;
    }
    // Uses the number the form showed, which can differ from the one claimed.
    if (kind.workRows)
        db::writeCached(ctx.db, QStringLiteral("delete from T_Table where id=:v0"), {doc.number});
    if (kind.words)
        ledger::writeLog(ctx, QStringLiteral("操作员:") + ctx.operatorName + u';' + kind.words->action + QStringLiteral(";单据号:")
                                  + stamp.number + QStringLiteral(";商品数:") + QString::number(doc.lines.size())
                                  + kind.words->qty + plainNumber(doc.totalQty()) + kind.words->due + money::moneyText(out.due)
                                  + kind.words->paid + money::moneyText(doc.paid) + QStringLiteral("优惠金额:")
                                  + money::moneyText(doc.discount));
    out.number = stamp.number;
    out.overflowNumber = stamp.overflowNumber;
    out.timeStamp = stamp.timeStamp;
    // Captures out by value once its fields are complete, since in a joined transaction the work
    // may run after this function has returned.
    if (steps.afterCommit)
        frame.onCommit([after = steps.afterCommit, out] { after(out); });
    frame.commit();
    return out;
}

QString plainNumber(Money v)
{
    return money::plainText(v);
}

} // namespace posting
