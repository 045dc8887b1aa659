/*
 * Reads and posts a settlement for one counterpart, with Side supplying the statements, captions
 * and callbacks that differ between suppliers and customers. post() runs check() under its posting
 * frame, claims a number, loads the open documents afresh and lets Allocation spread the cash and
 * discount over the ticked ones. The journal, documents, header, balance and log are then written
 * from that one allocation, and frame.commit() comes last, so an exception on the way leaves
 * without committing. historyHeader() takes no part in the posting and reads a single document
 * back.
 */
#include "docservices/settle/Posting.h"

#include "core/ledger/Accounts.h"
#include "core/ledger/InputRefusals.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "posting/AmountRange.h"
#include "posting/Frame.h"

#include <QHash>

namespace settle {

using money::moneyText;

std::optional<Counterpart> findCounterpart(const QSqlDatabase& db, const Side& side, const QString& id)
{
    // An empty id counts as no counterpart and costs no query.
    if (id.isEmpty())
        return std::nullopt;
    db::Statement& q = db::cached(db, side.findSql);
    q.bindArgs({id});
    std::optional<Counterpart> c;
    if (q.next())
        c = Counterpart{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    // The statement belongs to the cache and outlives this call, so it is reset once the row's
    // values are copied into c.
    q.reset();
    return c;
}

Totals counterpartTotals(const QSqlDatabase& db, const Side& side, const QString& id)
{
    QSqlQuery q = db::exec(db, side.totalsSql, {id});
    Totals t;
    if (q.next())
        t = {Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)),
             Money::fromVariant(q.value(3))};
    return t;
}

QList<OpenDocument> openDocuments(const QSqlDatabase& db, const Side& side, const QString& id)
{
    db::Statement& q = db::cached(db, side.openSql);
    q.bindArgs({id});
    QList<OpenDocument> out;
    // Columns are taken by position, so openSql must select its twelve in the order of
    // OpenDocument's members.
    while (q.next())
        out << OpenDocument{q.value(0).toString(),          q.value(1).toString(),          Money::fromVariant(q.value(2)),
                            Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4)), Money::fromVariant(q.value(5)),
                            q.value(6).toInt(),             q.value(7).toString(),          q.value(8).toString(),
                            q.value(9).toString(),          q.value(10).toString(),         q.value(11).toString()};
    q.reset();
    return out;
}

Problem check(const QSqlDatabase& db, const Side& side, const Document& doc)
{
    // The first failing check decides the answer, so the order here is the order in which the user
    // meets the messages.
    if (doc.counterpartId.isEmpty() || !findCounterpart(db, side, doc.counterpartId))
        return {Field::Counterpart, side.noCounterpart};
    if (doc.settlement.trimmed().isEmpty())
        return {Field::Settlement, QStringLiteral("请选择付款方式！")};
    if (doc.handler.trimmed().isEmpty())
        return {Field::Handler, QStringLiteral("请选择经办人！")};
    if (doc.amount.isNegative())
        return {Field::Amount, side.amountCaption + QStringLiteral("不能小于0！")};
    if (doc.discount.isNegative())
        return {Field::Discount, QStringLiteral("优惠金额不能小于0！")};
    // Negative values are already refused, so one of the two is above zero past this point. A
    // discount of 5 with an amount of 0 passes.
    if (doc.amount.isZero() && doc.discount.isZero())
        return {Field::Amount, QStringLiteral("付款金额与优惠金额不能同时为零！")};
    if (posting::AmountRange r; !r.entered(side.amountCaption, doc.amount).ok())
        return {Field::Amount, r.refusal()};
    if (posting::AmountRange r; !r.entered(QStringLiteral("优惠金额"), doc.discount).ok())
        return {Field::Discount, r.refusal()};
    // The date's caption is built from the first two characters of the amount's: 付款金额 gives 付款,
    // hence 付款日期.
    if (QString date = ledger::dateRefusal(doc.date, side.amountCaption.left(2) + QStringLiteral("日期")); !date.isEmpty())
        return {Field::Date, std::move(date)};
    return {};
}

Posted post(const ledger::Context& ctx, const Side& side, const Document& doc)
{
    const QSqlDatabase& db = ctx.db;
    posting::Frame frame(ctx);
    // The checks run again after the frame is opened, because the books may have changed since the
    // dialog made them.
    if (const Problem p = check(db, side, doc); !p.ok())
        throw Refused(p.message);

    Posted out;
    // The optional can be read without a test because check() has just found this counterpart
    // under the same frame.
    out.counterpartName = findCounterpart(db, side, doc.counterpartId)->name;
    out.number = frame.claimNumber(posting::Numbering{side.prefix, std::nullopt}, doc.date);
    out.dateTime = frame.timeStamp(doc.date);

    // The allocation as it stands in the books now, over the ticked documents in list order.
    Allocation& a = out.allocation;
    a.load(openDocuments(db, side, doc.counterpartId));
    // The rows by number, ignoring case, the first of equal numbers kept (as indexOf finds it).
    QHash<QString, int> rowOf;
    rowOf.reserve(a.rows().size());
    for (int i = 0; i < a.rows().size(); ++i) {
        const QString key = a.rows().at(i).doc.id.toCaseFolded();
        if (!rowOf.contains(key))
            rowOf.insert(key, i);
    }
    for (const QString& id : doc.ticked) {
        // -1 marks a ticked number that is not among the open documents just loaded, for instance
        // one settled elsewhere while the dialog was open. The whole posting is refused rather
        // than that document skipped.
        const int row = rowOf.value(id.toCaseFolded(), -1);
        if (row < 0)
            throw Refused(QStringLiteral("单据%1已没有欠款，请重新选择单据！").arg(id));
        a.tick(row, true);
    }
    a.setAmounts(doc.amount, doc.discount);

    const auto journalRow = [&](const QString& to, Money cash, Money discount) {
        side.writeJournal(ctx, {out.number, to, out.dateTime, doc.counterpartId, out.counterpartName, doc.handler,
                                doc.settlement, cash, discount});
    };

    QString allocatedTo;
    for (const AllocationRow& r : a.rows()) {
        if (!r.ticked)
            continue;
        // A ticked document that gets nothing from this posting has no journal row, yet its number
        // still goes into the allocatedTo text.
        if (r.changed())
            journalRow(r.doc.id, r.cashGiven(), r.discountGiven());
        allocatedTo += r.doc.id + u';';
    }
    // The documents take the row's tentative figures, while the journal rows above took only what
    // this posting gives.
    for (const AllocationRow& r : a.rows())
        if (r.ticked)
            db::writeCached(db, side.settleSql, {r.tentativeSettled.toDb(), r.tentativeDiscount.toDb(), r.doc.id});

    // With settlement 现金 and supplier 甲 the text begins 付款:[现金]付款给[甲], then come the amount,
    // 元.分配给： and the ticked numbers, each closed by a semicolon.
    const QString sm = side.smHead + doc.settlement + side.smTo + out.counterpartName + QStringLiteral("]")
                       + moneyText(doc.amount) + QStringLiteral("元.分配给：") + allocatedTo;
    // The header's settled and discount columns hold what is left unallocated, and the full
    // amounts are bound separately. When 20 of a payment of 100 is left, settled takes 20 and
    // amount takes 100.
    db::writeCached(db, side.headerSql,
                    {out.number, out.dateTime, doc.counterpartId, out.counterpartName, a.cashLeft().toDb(),
                     a.discountLeft().toDb(), doc.handler, doc.remark, doc.settlement, doc.amount.toDb(), sm,
                     doc.discount.toDb(), ctx.operatorName});

    // The balance falls by the whole payment, allocated or not: 100 with a discount of 5 changes
    // it by -105.
    side.changeBalance(ctx, doc.counterpartId, -(doc.amount + doc.discount));

    // The remainder's journal row names the payment itself as the document paid, so the cash and
    // discount in the journal include the unallocated part.
    if (!a.cashLeft().isZero() || !a.discountLeft().isZero())
        journalRow(out.number, a.cashLeft(), a.discountLeft());

    ledger::writeLog(ctx, QStringLiteral("操作员:") + ctx.operatorName + u';' + side.logKind + side.amountCaption + u':'
                              + moneyText(doc.amount) + QStringLiteral("优惠金额:") + moneyText(doc.discount));
    frame.commit();
    return out;
}

std::optional<HistoryHeader> historyHeader(const QSqlDatabase& db, ledger::DocSide side, const QString& docNo)
{
    // A payment or receipt shows as settled what it holds too, as the accounts windows show it.
    const bool supplier = side == ledger::DocSide::Supplier;
    // Only fixed column names, the table name and generated SQL are put into the text, and docNo
    // is bound. One arg() call replaces all four markers in a single pass, so a percent sign
    // inside an inserted piece is not taken for a marker.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select c.%1,c.Date_Time,c.id,c.bz,c.%2,%3,c.YH_je,c.YFK_JE from %4 c where c.id=:v0")
                               .arg(supplier ? QStringLiteral("Provide_Name") : QStringLiteral("C_Name"),
                                    supplier ? QStringLiteral("YF_je") : QStringLiteral("YS_je"),
                                    ledger::settledSql(side, QStringLiteral("c."), ledger::heldOfSql(side, QStringLiteral("c"))),
                                    supplier ? QStringLiteral("PJ_RK") : QStringLiteral("PJ_CK")),
                           {docNo});
    if (!q.next())
        return std::nullopt;
    // Only the four amounts are filled, as input for outstanding(), which does the sum.
    OpenDocument d;
    d.due = Money::fromVariant(q.value(4));
    d.settled = Money::fromVariant(q.value(5));
    d.discount = Money::fromVariant(q.value(6));
    d.prepayment = Money::fromVariant(q.value(7));
    return HistoryHeader{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         d.due, d.settled, d.discount, outstanding(d)};
}

} // namespace settle
