#include "posting/GoodsPosting.h"

#include "core/ledger/Accounts.h"
#include "core/ledger/Numbering.h"

namespace posting {

namespace {

void deleteWorkRows(const QSqlDatabase& db, const QString& number)
{
    db::writeCached(db, QStringLiteral("delete from T_Table where id=:v0"), {number});
}

} // namespace

Posted post(const ledger::Context& ctx, const Document& doc, const Words& words, const Steps& steps)
{
    db::Transaction tx(ctx.db);
    const Checked checked = steps.check();
    if (!checked.refusal.isEmpty())
        throw db::DbError(checked.refusal);
    Posted out;
    out.due = doc.due();
    out.paid = doc.paid;
    out.discount = doc.discount;
    out.debt = doc.debt;
    const QDate date = doc.date.isValid() ? doc.date : ctx.now().date();
    Stamp stamp;
    stamp.number = ledger::claimNumber(ctx, doc.prefix, doc.kind, date, doc.number);
    stamp.timeStamp = date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + ctx.now().toString(QStringLiteral("hh:mm:ss"));
    stamp.counterpartName = doc.counterpartName.isEmpty() ? checked.counterpartName : doc.counterpartName;
    stamp.note = QStringLiteral("%1:[%2]%3[%4]%5元")
                     .arg(words.noteHead, doc.settlement, words.noteWay, stamp.counterpartName, money::moneyText(doc.paid));
    steps.header(stamp);

    QList<docservices::PostedLine> posted;
    posted.reserve(doc.lines.size());
    for (const Line& l : doc.lines) {
        if (steps.beforeLine)
            steps.beforeLine(stamp, l);
        ledger::StockLine s;
        s.docNo = stamp.number;
        s.kind = doc.kind;
        s.partId = l.partId;
        s.warehouse = doc.warehouse;
        s.price = l.price;
        s.qty = l.qty;
        s.amount = l.amount;
        s.discountRate = l.rate;
        s.dateTime = stamp.timeStamp;
        s.counterpartId = doc.counterpartId;
        s.counterpartName = stamp.counterpartName;
        s.remark = l.remark;
        s.settlement = doc.settlement;
        s.handler = doc.handler;
        s.invoiceNo = doc.invoiceNo;
        const ledger::StockResult r = ledger::postStockLine(ctx, s);
        if (steps.afterLine)
            steps.afterLine(stamp, l, r);
        posted << docservices::PostedLine{l.partId, l.qty, false};
    }
    if (steps.afterLines)
        steps.afterLines(stamp);
    if (!doc.draftId.isEmpty())
        out.draftUsedUp = docservices::consumeDraft(ctx.db, doc.draftId, posted);
    deleteWorkRows(ctx.db, doc.number);
    ledger::writeLog(ctx, QStringLiteral("操作员:") + ctx.operatorName + u';' + words.action + QStringLiteral(";单据号:")
                              + stamp.number + QStringLiteral(";商品数:") + QString::number(doc.lines.size()) + words.qty
                              + plainNumber(doc.totalQty()) + words.due + money::moneyText(out.due) + words.paid
                              + money::moneyText(doc.paid) + QStringLiteral("优惠金额:") + money::moneyText(doc.discount));
    tx.commit();
    out.number = stamp.number;
    out.timeStamp = stamp.timeStamp;
    return out;
}

QString saveDraft(const ledger::Context& ctx, const Document& doc, docservices::DraftKind kind, bool withAmounts)
{
    db::Transaction tx(ctx.db);
    docservices::Draft d;
    d.header.id = doc.draftId;
    d.header.kind = kind;
    d.header.date = doc.date;
    d.header.warehouse = doc.warehouse;
    d.header.counterpartId = doc.counterpartId;
    d.header.counterpartName = doc.counterpartName;
    d.header.invoiceNo = doc.invoiceNo;
    d.header.remark = doc.remark;
    d.header.handler = doc.handler;
    for (const Line& l : doc.lines) {
        docservices::DraftLine dl;
        dl.partId = l.partId;
        dl.qty = l.qty;
        dl.price = l.price;
        dl.discountRate = l.rate;
        if (withAmounts)
            dl.amount = l.amount;
        dl.remark = l.remark;
        d.lines << dl;
    }
    const QString id = docservices::saveDraft(ctx, d);
    deleteWorkRows(ctx.db, doc.number);
    tx.commit();
    return id;
}

QString plainNumber(Money v)
{
    QString text = v.toString(4);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

} // namespace posting
