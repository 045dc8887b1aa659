/*
 * Turns a goods document into a draft and clears the T_Table rows held under the document's number
 * in the same transaction, so neither change is committed without the other.
 */
#include "posting/GoodsPosting.h"

namespace posting {

namespace {

void deleteWorkRows(const QSqlDatabase& db, const QString& number)
{
    db::writeCached(db, QStringLiteral("delete from T_Table where id=:v0"), {number});
}

} // namespace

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
        // Otherwise the draft line keeps its initial amount and the document's figure is not
        // passed on.
        if (withAmounts)
            dl.amount = l.amount;
        dl.remark = l.remark;
        d.lines << dl;
    }
    const QString id = docservices::saveDraft(ctx, d);
    // Keyed by the document's number, not by the draft id just returned.
    deleteWorkRows(ctx.db, doc.number);
    tx.commit();
    return id;
}

} // namespace posting
