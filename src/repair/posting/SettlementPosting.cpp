#include "repair/posting/SettlementPosting.h"

#include "platform/Db.h"
#include "platform/DbStatement.h"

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
        o.line.amount = o.line.price * o.line.qty * o.line.rate;
        o.line.remark = p.value(9).toString();
        o.issuedCost = Money::fromVariant(p.value(10));
        out.parts << o;
    }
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
        o.line.amount = o.line.price * o.line.hours * o.line.rate;
        o.line.remark = l.value(6).toString();
        o.line.mechanic = l.value(7).toString();
        o.line.commission = Money::fromVariant(l.value(8));
        out.labour << o;
    }
    l.reset();
    return out;
}

namespace {

// Settles the open row the line came from; a row settled or deleted since the sheet was loaded
// refuses the posting rather than charge the work twice.
void closeRow(const ledger::Context& ctx, const QString& sql, qint64 row, const QString& refusal)
{
    if (row <= 0)
        return;
    if (db::writeCached(ctx.db, sql, {row}).rowsAffected == 0)
        throw db::DbError(refusal);
}

RepairOrder withoutReferences(RepairOrder o)
{
    o.dispatchSheetId.clear();
    o.issueSheetId.clear();
    o.draftId.clear();
    return o;
}

} // namespace

const Variant& settlementVariant()
{
    static const Variant v{true, false, true, true, [](const ledger::Context& ctx, const RepairOrder& o, const posting::Stamp& st) {
        if (!o.estimateId.isEmpty())
            db::writeCached(ctx.db, QStringLiteral("update Quotations set XS_ZT=3 where id=:v0"), {o.estimateId});
        if (!o.reverseEntryId.isEmpty())
            db::writeCached(ctx.db, QStringLiteral("delete from wx_fjz where id=:v0"), {o.reverseEntryId});
        for (const LabourLine& l : o.labour)
            closeRow(ctx, QStringLiteral("update Pgd set WX_ZT=1 where Auto_ID=:v0 and WX_ZT=0"), l.sourceRow,
                     QStringLiteral("派工单已被结算或删除，请重新打开结算单！"));
        for (const PartLine& l : o.parts)
            closeRow(ctx, QStringLiteral("update Lld set wx_zt=1 where Auto_ID=:v0 and wx_zt=0"), l.sourceRow,
                     QStringLiteral("领料单已被结算或删除，请重新打开结算单！"));
        db::writeCached(ctx.db, QStringLiteral("update TempSheet set SaveZT=1 where id=:v0"), {st.number});
    }};
    return v;
}

Check checkSettlement(const ledger::Context& ctx, const RepairOrder& s)
{
    return check(ctx, withoutReferences(s), true, settlementVariant());
}

PostResult postSettlement(const ledger::Context& ctx, const RepairOrder& s)
{
    return post(ctx, withoutReferences(s), settlementVariant());
}

} // namespace repair
