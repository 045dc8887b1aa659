/*
 * Moves a document's header and its movement rows into archive tables, by an insert from a select
 * followed by a delete. Fixed column maps tell archiveHeader which live column fills which Del_pj
 * column, since PJ_RK and PJ_CK name some of theirs differently; archiveLines uses one list of
 * names for both sides. Both demand the caller's transaction, which holds copy and delete
 * together. Neither calls the other, so a full reversal needs both calls.
 */
#include "core/ledger/Archive.h"
#include "core/ledger/MovementTotals.h"

#include "platform/Db.h"

namespace ledger {

namespace {

using Pairs = QList<QPair<QString, QString>>;

// Builds the pairs for columns that have one name on both sides, so that only renamed ones need
// spelling out.
Pairs same(std::initializer_list<const char*> names)
{
    Pairs out;
    for (const char* n : names)
        out << qMakePair(QString::fromLatin1(n), QString::fromLatin1(n));
    return out;
}

// Left is the Del_pj column, right the live one. The common part for sales and repair orders, as
// both are read from PJ_CK; a column added here is therefore copied for both and has to exist in
// both tables.
Pairs customerColumns()
{
    return Pairs{{QStringLiteral("id"), QStringLiteral("id")},
                 {QStringLiteral("Date_Time"), QStringLiteral("Date_Time")},
                 {QStringLiteral("dw_id"), QStringLiteral("C_id")},
                 {QStringLiteral("dw_Name"), QStringLiteral("C_Name")}}
           + same({"W_Name", "InvoiceNO", "YS_je", "SS_je", "YH_je", "Personnel_Name", "bz"})
           + Pairs{{QStringLiteral("dj_zt"), QStringLiteral("Dj_zt")}}
           + same({"Settlement", "SS", "sm", "HK_Date_Time", "YH", "YFK_JE"});
}

} // namespace

const HeaderArchive& supplierHeaderArchive()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and callers may hold it.
    static const HeaderArchive h{QStringLiteral("PJ_RK"),
                                 Pairs{{QStringLiteral("id"), QStringLiteral("id")},
                                       {QStringLiteral("Date_Time"), QStringLiteral("Date_Time")},
                                       {QStringLiteral("dw_id"), QStringLiteral("Provide_id")},
                                       {QStringLiteral("dw_Name"), QStringLiteral("Provide_Name")},
                                       {QStringLiteral("W_Name"), QStringLiteral("W_Name")},
                                       {QStringLiteral("InvoiceNO"), QStringLiteral("InvoiceNO")},
                                       {QStringLiteral("YS_je"), QStringLiteral("YF_je")},
                                       {QStringLiteral("SS_je"), QStringLiteral("SF_je")},
                                       {QStringLiteral("YH_je"), QStringLiteral("YH_je")},
                                       {QStringLiteral("Personnel_Name"), QStringLiteral("Personnel_Name")},
                                       {QStringLiteral("bz"), QStringLiteral("bz")},
                                       {QStringLiteral("dj_zt"), QStringLiteral("dj_zt")},
                                       {QStringLiteral("Settlement"), QStringLiteral("Settlement")},
                                       {QStringLiteral("SS"), QStringLiteral("SF")},
                                       {QStringLiteral("sm"), QStringLiteral("Sm")},
                                       {QStringLiteral("YH"), QStringLiteral("YH")}}};
    return h;
}

const HeaderArchive& customerHeaderArchive()
{
    static const HeaderArchive h{QStringLiteral("PJ_CK"), customerColumns()};
    return h;
}

const HeaderArchive& repairHeaderArchive()
{
    // Extends the shared pairs instead of repeating them; the vehicle and fee columns have the
    // same names in PJ_CK and Del_pj.
    static const HeaderArchive h{QStringLiteral("PJ_CK"),
                                 customerColumns()
                                     + same({"CarNO", "Other_je", "Linkman", "Tel", "CType", "JC_Date_Time", "pj_je", "wx_je"})};
    return h;
}

const QStringList& sharedLineColumns()
{
    // These names serve unmapped on both sides of the copy, so each must exist in StockChange and
    // Del_StockChange alike. Auto_ID is not among them; archiveLines uses it only for sorting.
    static const QStringList c{QStringLiteral("id"),        QStringLiteral("Zt"),      QStringLiteral("Ztsm"),
                               QStringLiteral("P_ID"),      QStringLiteral("Dj"),      QStringLiteral("Sl"),
                               QStringLiteral("Cb"),        QStringLiteral("Date_Time"), QStringLiteral("U_Name"),
                               QStringLiteral("W_Name"),    QStringLiteral("DW_Name"), QStringLiteral("bz"),
                               QStringLiteral("Settlement"), QStringLiteral("DW_ID"),  QStringLiteral("Personnel_Name"),
                               QStringLiteral("KC_sl")};
    return c;
}

bool archiveHeader(const Context& ctx, const HeaderArchive& header, const QString& id)
{
    db::requireTransaction(ctx.db, "archiveHeader");
    QStringList to, from;
    // Both lists grow in the same pass, so position n of one matches position n of the other: for
    // a supplier document dw_id in the insert list lines up with Provide_id in the select. The
    // order of the pairs themselves does not matter.
    for (const auto& [archived, live] : header.columns) {
        to << archived;
        from << live;
    }
    // The statements are built from the fixed column lists above, never from input.
    const db::WriteResult copied = db::writeCached(
        ctx.db, QStringLiteral("insert into Del_pj(%1) select %2 from %3 where id=:v0").arg(to.join(u','), from.join(u','), header.table),
        {id});
    // Stopping here means no delete is run when nothing was copied. A second call for the same id
    // also ends here, since the first removed the live row.
    if (copied.rowsAffected == 0)
        return false;
    // Has to follow the copy, which reads the row deleted here.
    db::writeCached(ctx.db, QStringLiteral("delete from %1 where id=:v0").arg(header.table), {id});
    return true;
}

int archiveLines(const Context& ctx, const QString& id, const QList<MoveKind>& kinds, const QStringList& extraColumns)
{
    db::requireTransaction(ctx.db, "archiveLines");
    const QString columns = (sharedLineColumns() + extraColumns).join(u',');
    // One condition drives the copy, the totals and the delete, so all three address the same
    // rows. Kinds 2 and 3 give "id=:v0 and Zt in (2,3)"; rows of the document with other kinds
    // stay live. An empty list gives "Zt in ()", which SQLite accepts and which matches nothing,
    // so 0 is returned.
    const QString condition = QStringLiteral("id=:v0 and Zt in (%1)").arg(kindList(kinds));
    // The column list is used for insert and select alike, so an extra column needs the same name
    // in both tables.
    const db::WriteResult copied = db::writeCached(
        ctx.db, QStringLiteral("insert into Del_StockChange(%1) select %1 from StockChange where %2 order by Auto_ID").arg(columns, condition),
        {id});
    // Called before the delete, while the rows that the condition selects are still in
    // StockChange.
    removeMovementTotals(ctx.db, condition, {id});
    db::writeCached(ctx.db, QStringLiteral("delete from StockChange where ") + condition, {id});
    return copied.rowsAffected;
}

// Only enum values turned into numbers enter the text, which is why it can be placed in a
// statement without binding.
QString kindList(const QList<MoveKind>& kinds)
{
    QStringList out;
    for (MoveKind k : kinds)
        out << QString::number(int(k));
    return out.join(u',');
}

} // namespace ledger
