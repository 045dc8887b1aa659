/*
 * Loads a plate's open parts-issue and dispatch rows as sheet lines and posts them as a repair
 * order. checkSettlement and postSettlement give the shared repair posting the same variant, so
 * both work by the same options. The variant's closeSources hook then marks the source rows
 * settled and throws when a charged row is no longer open, which makes the posting fail; it
 * therefore has to run inside the posting's transaction. The overloads taking a bare order derive
 * the loaded rows from its lines.
 */
#include "repair/posting/SettlementPosting.h"

#include "core/ledger/Numbering.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "repair/intake/JobLines.h"

#include <QSet>

namespace repair {

OpenLines loadOpenLines(const QSqlDatabase& db, const QString& plate)
{
    OpenLines out;
    db::Statement& p = db::cached(
        db, QStringLiteral("select l.Auto_ID,l.P_ID,coalesce(b.P_Name,''),coalesce(b.P_Unit,''),coalesce(b.P_Type,''),"
                           "coalesce(b.P_Import,0),l.dj,l.sl,l.dzl,coalesce(l.bz,''),l.cb from Lld l left join PartBasic b on "
                           "b.P_ID=l.P_ID where l.Car_NO=:v0 and l.wx_zt=0 order by l.Auto_ID"));
    p.bindArgs({plate});
    while (p.next()) {
        OpenPart o;
        o.line.sourceRow = p.value(0).toLongLong();
        o.line.partId = p.value(1).toString();
        o.name = p.value(2).toString();
        o.unit = p.value(3).toString();
        o.spec = p.value(4).toString();
        o.imported = p.value(5).toInt() != 0;
        o.line.price = Money::fromVariant(p.value(6));
        o.line.qty = Qty::fromVariant(p.value(7));
        o.line.rate = Money::fromVariant(p.value(8));
        // No amount is read from the row. It comes from price, quantity and rate through the same
        // helper the form uses after a price change, so both arrive at the same figure.
        o.line.amount = repairintake::lineAmount(o.line.price, o.line.qty, o.line.rate);
        o.line.remark = p.value(9).toString();
        o.issuedCost = Money::fromVariant(p.value(10));
        out.parts << o;
    }
    // The statement belongs to a cache and outlives this function, so its read is ended here and
    // not by a destructor.
    p.reset();
    db::Statement& l = db::cached(
        db, QStringLiteral("select g.Auto_ID,g.P_ID,coalesce(r.R_Name,g.P_Name,''),g.dj,g.sl,g.dzl,coalesce(g.bz,''),"
                           "coalesce(g.Personnel_Name_wx,''),coalesce(r.R_FetchMoney,0) from Pgd g left join RepairBasic r on "
                           "r.R_ID=g.P_ID where g.CarNO=:v0 and g.WX_ZT=0 order by g.Auto_ID"));
    l.bindArgs({plate});
    while (l.next()) {
        OpenLabour o;
        o.line.sourceRow = l.value(0).toLongLong();
        o.line.itemId = l.value(1).toString();
        o.name = l.value(2).toString();
        o.line.price = Money::fromVariant(l.value(3));
        o.line.hours = Qty::fromVariant(l.value(4));
        o.line.rate = Money::fromVariant(l.value(5));
        o.line.amount = repairintake::lineAmount(o.line.price, o.line.hours, o.line.rate);
        o.line.remark = l.value(6).toString();
        o.line.mechanic = l.value(7).toString();
        o.line.commission = Money::fromVariant(l.value(8));
        out.labour << o;
    }
    l.reset();
    return out;
}

namespace {

// Settles an open row the sheet was loaded with. A row whose line is still charged and that was
// settled or deleted since refuses the posting rather than charge the work twice; a row whose
// line was removed is settled uncharged when still open.
void closeRows(const ledger::Context& ctx, const QString& sql, const QList<qint64>& loaded, const QSet<qint64>& charged,
               const QString& refusal)
{
    // The union holds each row once; a second update of the same row would change nothing and look
    // like a refusal. With loaded rows 11 and 12 and charged rows 12 and 0, row 11 is closed if
    // still open, row 12 must still be open, and 0 names no row and is skipped.
    QSet<qint64> rows(loaded.cbegin(), loaded.cend());
    rows.unite(charged);
    for (const qint64 row : rows)
        if (row > 0 && db::writeCached(ctx.db, sql, {row}).rowsAffected == 0 && charged.contains(row))
            throw db::DbError(refusal);
}

// Works on its own copy, so the caller's order keeps its references. The estimate and
// reverse-settled ids stay in place because closeSources needs them.
Settlement withoutReferences(Settlement s)
{
    s.order.dispatchSheetId.clear();
    s.order.issueSheetId.clear();
    s.order.draftId.clear();
    return s;
}

} // namespace

Variant settlementVariant(const Settlement& s)
{
    Variant v;
    v.warehouseAlways = true;
    v.askShortfalls = false;
    v.carriedCommission = true;
    v.emptyDispatchId = true;
    v.nameAsShown = false; // the form puts the name on record back before its prompt
    // The row lists are copied into the hook, which may run after the settlement passed in here is
    // gone.
    v.closeSources = [dispatch = s.dispatchRows, issue = s.issueRows](const ledger::Context& ctx, const RepairOrder& o,
                                                                      const posting::Stamp& st) {
        if (!o.estimateId.isEmpty())
            db::writeCached(ctx.db, QStringLiteral("update Quotations set XS_ZT=3 where id=:v0"), {o.estimateId});
        if (!o.reverseEntryId.isEmpty())
            db::writeCached(ctx.db, QStringLiteral("delete from wx_fjz where id=:v0"), {o.reverseEntryId});
        // The charged rows are read from the order being posted. A loaded row missing from these
        // sets belongs to a line taken off the sheet.
        QSet<qint64> labour, parts;
        for (const LabourLine& l : o.labour)
            labour.insert(l.sourceRow);
        for (const PartLine& l : o.parts)
            parts.insert(l.sourceRow);
        // The open flag in the condition makes the update its own test: no row changed means it
        // was settled or deleted meanwhile, with no gap between looking and writing.
        closeRows(ctx, QStringLiteral("update Pgd set WX_ZT=1 where Auto_ID=:v0 and WX_ZT=0"), dispatch, labour,
                  QStringLiteral("派工单已被结算或删除，请重新打开结算单！"));
        closeRows(ctx, QStringLiteral("update Lld set wx_zt=1 where Auto_ID=:v0 and wx_zt=0"), issue, parts,
                  QStringLiteral("领料单已被结算或删除，请重新打开结算单！"));
        // Drafts and work rows under the number stored, and under the one shown should it differ.
        for (const QString& number : QSet<QString>{st.number, o.number}) {
            // Equal numbers collapse to one entry in the set. The affected rows are not counted,
            // so a number without a draft or work rows is no error.
            db::writeCached(ctx.db, QStringLiteral("update TempSheet set SaveZT=1 where id=:v0"), {number});
            db::writeCached(ctx.db, QStringLiteral("delete from T_Table where id=:v0"), {number});
        }
    };
    return v;
}

Check checkSettlement(const ledger::Context& ctx, const Settlement& s)
{
    const Settlement plain = withoutReferences(s);
    return check(ctx, plain.order, true, settlementVariant(plain));
}

PostResult postSettlement(const ledger::Context& ctx, const Settlement& s)
{
    const Settlement plain = withoutReferences(s);
    return post(ctx, plain.order, settlementVariant(plain));
}

namespace {

// Here the loaded and the charged rows are the same, so closeRows finds no row to settle
// uncharged.
Settlement asLoaded(const RepairOrder& o)
{
    Settlement s{o, {}, {}};
    for (const LabourLine& l : o.labour)
        s.dispatchRows << l.sourceRow;
    for (const PartLine& l : o.parts)
        s.issueRows << l.sourceRow;
    return s;
}

} // namespace

Check checkSettlement(const ledger::Context& ctx, const RepairOrder& s) { return checkSettlement(ctx, asLoaded(s)); }

PostResult postSettlement(const ledger::Context& ctx, const RepairOrder& s) { return postSettlement(ctx, asLoaded(s)); }

QString nextSettlementNumber(const ledger::Context& ctx, const QDate& date)
{
    const QString day = datetext::toText(date);
    // The range takes in the day's start and leaves out its end, so a draft counts for one day
    // only.
    const QString drafts = db::scalarCached(ctx.db,
                                            QStringLiteral("select max(substr(id,-4)) from TempSheet where Date_Time>=:v0 "
                                                           "and Date_Time<:v1 and Zt=6"),
                                            {day, datetext::rangeEnd(day)})
                               .toString();
    int seq = ledger::nextSequence(ctx, ledger::MoveKind::Repair, date);
    // The larger of the two tails, compared as the texts they are.
    const QString posted = seq > 1 ? QStringLiteral("%1").arg(seq - 1, 4, 10, QLatin1Char('0')) : QString();
    // Both tails are four characters wide, so digits compare as text just as they would as
    // numbers. With 8 as the next sequence, posted is "0007": a draft tail "0012" raises the
    // sequence to 13, while "0005" leaves it at 8. With nothing posted the text is empty and a
    // draft tail is the larger.
    if (drafts > posted) {
        bool ok = false;
        const int n = drafts.toInt(&ok);
        // A tail that is not a number is ignored and the ledger's sequence stands.
        if (ok)
            seq = n + 1;
    }
    // Counts upward until a number is free. The number is offered, not reserved, which is why
    // closeSources allows for a stored number that differs from the one shown.
    for (;; ++seq) {
        const QString number = ledger::documentNumber(QStringLiteral("WX"), date, ctx.operatorCode, seq);
        if (!ledger::numberTaken(ctx.db, number))
            return number;
    }
}

} // namespace repair
