/*
 * Builds the statements behind the sheet opener's lists, runs them and deletes documents. A query
 * function picks the statement by tab, and sheetList, sheetLines or sheetLabour passes it to fill.
 * The list row then feeds the line queries, so columns such as Car_NO, pgd_id and lld_id must stay
 * in the list statements. Drafts differ: their list comes from draftRows, while their lines are
 * read from TempSheet here. Several tables repeat the document's head on each line, which is why
 * their lists use distinct or group by.
 */
#include "docservices/SheetLists.h"

#include "docservices/Drafts.h"
#include "docservices/reports/ReportSql.h"
#include "platform/Db.h"
#include "platform/DbColumn.h"

#include <QSqlQuery>

namespace docservices {

namespace {

// The typed filters of the group on a tab's number, counterpart, handler and date columns.
void applyFilter(reports::Where& w, const SheetFilter& f, const QString& counterpartColumn)
{
    w.contains({QStringLiteral("id")}, f.number);
    w.contains({counterpartColumn}, f.counterpart);
    w.contains({QStringLiteral("Personnel_Name")}, f.handler);
    // The date condition needs both ends; with just one of them set, the list isn't limited by
    // date.
    if (f.from.isValid() && f.to.isValid())
        w.dateRange(QStringLiteral("Date_Time"), f.from, f.to);
}

// Joins select, conditions and tail in the order SQL demands: tail carries any group by and the
// order by, and must begin with a space because it is appended directly.
SearchQuery listQuery(const QString& select, const QString& fixedCondition, const QString& counterpartColumn,
                      const SheetFilter& f, const QString& tail)
{
    SearchQuery q;
    reports::Where w(q);
    if (!fixedCondition.isEmpty())
        w.add(fixedCondition);
    applyFilter(w, f, counterpartColumn);
    q.sql = select + w.whereClause() + tail;
    return q;
}

} // namespace

QString sheetTable(SheetTab tab)
{
    switch (tab) {
    case SheetTab::Drafts: return QStringLiteral("TempSheet");
    case SheetTab::Receipts: return QStringLiteral("PJ_RK");
    case SheetTab::Sales: return QStringLiteral("PJ_CK");
    case SheetTab::Estimates: return QStringLiteral("Quotations");
    case SheetTab::Dispatch: return QStringLiteral("Pgd");
    case SheetTab::Issue: return QStringLiteral("Lld");
    case SheetTab::ReverseSettled: return QStringLiteral("wx_fjz");
    }
    // Reached only by a value outside the enum.
    return {};
}

bool sheetTableExists(const QSqlDatabase& db, SheetTab tab)
{
    // The name is compared without regard to case, as SQLite itself treats table names. No
    // matching row leaves the scalar invalid, which reads as false.
    return db::scalar(db, QStringLiteral("select 1 from sqlite_master where type='table' and name=:v0 collate nocase"),
                      {sheetTable(tab)})
        .isValid();
}

// These names label the values of draftRows by position, so the two lists must change together.
// SaveZT, for instance, is seventh here and holds the used-up flag, seventh there.
QStringList draftFields()
{
    return {QStringLiteral("id"),      QStringLiteral("Date_Time"), QStringLiteral("Provide_Name"), QStringLiteral("Personnel_Name"),
            QStringLiteral("zsl"),     QStringLiteral("zje"),       QStringLiteral("SaveZT"),       QStringLiteral("dj_bz"),
            QStringLiteral("Provide_id"), QStringLiteral("W_Name"), QStringLiteral("InvoiceNO"),    QStringLiteral("CarNO")};
}

// sheetKind is cast to DraftKind without a check, so the caller must pass a valid kind.
QList<QVariantList> draftRows(const QSqlDatabase& db, int sheetKind, const SheetFilter& f)
{
    DraftFilter df;
    df.number = f.number;
    df.counterpart = f.counterpart;
    df.handler = f.handler;
    df.from = f.from;
    df.to = f.to;
    df.showUsedUp = f.showUsedUp;
    QList<QVariantList> rows;
    for (const DraftSummary& s : listDrafts(db, DraftKind(sheetKind), df)) {
        const DraftHeader& h = s.header;
        // Same order as draftFields(). The date is handed over as text; an invalid one becomes an
        // empty string.
        rows << QVariantList{h.id,
                             h.date.toString(QStringLiteral("yyyy-MM-dd")),
                             h.counterpartName,
                             h.handler,
                             s.totalQty.toDb(),
                             s.total.toDb(),
                             h.usedUp ? 1 : 0,
                             h.remark,
                             h.counterpartId,
                             h.warehouse,
                             h.invoiceNo,
                             h.carNo};
    }
    return rows;
}

SearchQuery sheetListQuery(SheetTab tab, const SheetFilter& f)
{
    const QString newest = QStringLiteral(" order by Date_Time desc,id desc");
    switch (tab) {
    case SheetTab::Drafts:
        // Falls through to the empty query at the end; this tab's rows come from draftRows.
        break;
    case SheetTab::Receipts:
        // qk is what remains open: YF_je 100, SF_je 60 and YH_je 5 give 35. Rounding to four
        // places removes floating-point residue, so a settled document shows 0. This list and the
        // sales list run oldest first.
        return listQuery(QStringLiteral("select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,"
                                        "round(YF_je-SF_je-YH_je,4) as qk,Personnel_Name,Settlement,bz,Dj_zt from PJ_RK"),
                         QStringLiteral("Dj_zt=1"), QStringLiteral("Provide_Name"), f,
                         QStringLiteral(" order by Date_Time,id"));
    case SheetTab::Sales:
        return listQuery(QStringLiteral("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,"
                                        "round(YS_je-SS_je-YH_je,4) as qk,Personnel_Name,Settlement,bz,Dj_zt from PJ_CK"),
                         QStringLiteral("Dj_zt=1"), QStringLiteral("C_Name"), f, QStringLiteral(" order by Date_Time,id"));
    case SheetTab::Estimates:
        // Quotations holds one row per line, and distinct folds them into one row per document.
        // That works as long as the selected columns are equal on all its lines; adding a column
        // that varies by line would list the document several times. A null XS_ZT counts as 0 and
        // stays listed.
        return listQuery(QStringLiteral("select distinct id,Date_Time,C_ID,C_Name,CarNO,C_Type,Fault,Personnel_Name,pj_je,wx_je,"
                                        "Other_je,round(pj_je+wx_je+Other_je,4) as zje,C_Linkman,C_Tel,wxlb,Begin_Date_Time,"
                                        "End_Date_Time,yl,lcs,sxr_Tel,gzms,fdjh,cjh from Quotations"),
                         QStringLiteral("coalesce(XS_ZT,0)<>3"), QStringLiteral("C_Name"), f, newest);
    case SheetTab::Dispatch:
        // Pgd also has one row per labour line, so the rule about distinct columns holds here too.
        // A null WX_ZT counts as 0, so such a sheet is listed.
        return listQuery(QStringLiteral("select distinct id,Date_Time,C_ID,C_Name,CarNO,C_Type,Personnel_Name,wx_je,WG_Date_Time,"
                                        "yl,lcs,bz from Pgd"),
                         QStringLiteral("coalesce(WX_ZT,0)=0"), QStringLiteral("C_Name"), f, newest);
    case SheetTab::Issue:
        // The total is summed over the lines and rounded once: lines of 10*2*0.9 and 5*1*1 give
        // 23. The group by in the tail names each plain column, so one number with two Car_NO
        // values makes two rows; sheetLinesQuery matches on Car_NO for that reason.
        return listQuery(QStringLiteral("select id,Date_Time,DW_ID,DW_Name,Car_NO,Personnel_Name,W_Name,InvoiceNO,"
                                        "round(sum(dj*sl*dzl),4) as pj_je from Lld"),
                         QStringLiteral("coalesce(wx_zt,0)=0"), QStringLiteral("DW_Name"), f,
                         QStringLiteral(" group by id,Date_Time,DW_ID,DW_Name,Car_NO,Personnel_Name,W_Name,InvoiceNO") + newest);
    case SheetTab::ReverseSettled:
        // No status condition applies here, and rows keep the order of Auto_ID, not of the date.
        // pgd_id and lld_id lead to the order's labour and part lines.
        return listQuery(QStringLiteral("select id,Date_Time,C_ID as C_id,C_Name,CarNO,C_Linkman,C_Tel,C_Type,PJ_je,WX_je,Other_je,"
                                        "bz,Personnel_Name,pgd_id,lld_id,wxlb,gzms,fdjh,cjh,W_Name from wx_fjz"),
                         QString(), QStringLiteral("C_Name"), f, QStringLiteral(" order by Auto_ID"));
    }
    return {};
}

// row must come from the same tab's list, since the keys used differ by tab.
SearchQuery sheetLinesQuery(SheetTab tab, const QVariantMap& row)
{
    const QString id = row.value(QStringLiteral("id")).toString();
    // Part lines joined to the catalogue; a part no longer there keeps its line.
    const QString partCols = QStringLiteral("l.P_ID as p_id,p.P_Name,p.P_Unit,p.P_Type as p_type,l.dj as DJ,l.dzl,l.sl,"
                                            "round(l.sl*l.dj*l.dzl,4) as zje");
    switch (tab) {
    case SheetTab::Drafts:
        // TempSheet mixes parts and labour: wx_zt 0 or null marks a part line, 1 a labour line,
        // which sheetLabourQuery reads. Lines whose quantity rounds to zero at four places, such
        // as 0.00001, are left out.
        return {QStringLiteral("select ") + partCols
                    + QStringLiteral(" from TempSheet l left join PartBasic p on p.P_ID=l.P_ID "
                                     "where l.id=:v0 and coalesce(l.wx_zt,0)=0 and round(l.sl,4)<>0 order by l.Auto_ID"),
                {id}};
    case SheetTab::Receipts:
    case SheetTab::Sales:
        // Receipts and sales keep their lines in the same table, found by document number alone.
        return {QStringLiteral("select ") + partCols
                    + QStringLiteral(" from StockChange l left join PartBasic p on p.P_ID=l.P_ID where l.id=:v0 order by l.Auto_ID"),
                {id}};
    case SheetTab::Estimates:
        // The catalogue's name and unit come first; the copies on the line fill in when the part
        // isn't in the catalogue. The type has no such copy and is then null.
        return {QStringLiteral("select l.P_ID as p_id,coalesce(p.P_Name,l.P_Name) as P_Name,coalesce(p.P_Unit,l.P_Unit) as P_Unit,"
                               "p.P_Type as p_type,l.dj as DJ,l.dzl,l.sl,round(l.sl*l.dj*l.dzl,4) as zje from Quotations l "
                               "left join PartBasic p on p.P_ID=l.P_ID where l.id=:v0 and coalesce(l.wx_zt,0)=0 "
                               "order by l.Auto_ID"),
                {id}};
    case SheetTab::Dispatch:
        // The condition 0 yields no rows but still the full set of columns, so the result has the
        // same fields as on other tabs.
        return {QStringLiteral("select ") + partCols + QStringLiteral(" from Lld l left join PartBasic p on p.P_ID=l.P_ID where 0"), {}};
    case SheetTab::Issue:
        // "is" matches null with null, where "=" would find nothing for a sheet without a Car_NO.
        // The value is therefore bound as the variant it came as, not turned into text.
        return {QStringLiteral("select ") + partCols
                    + QStringLiteral(" from Lld l left join PartBasic p on p.P_ID=l.P_ID where l.id=:v0 and l.Car_NO is :v1 "
                                     "order by l.Auto_ID"),
                {id, row.value(QStringLiteral("Car_NO"))}};
    case SheetTab::ReverseSettled:
        // The lines belong to the issue sheet named by lld_id, so the order's own id isn't used.
        return {QStringLiteral("select ") + partCols
                    + QStringLiteral(" from Lld l left join PartBasic p on p.P_ID=l.P_ID where l.id=:v0 and coalesce(l.wx_zt,0)=0 "
                                     "order by l.Auto_ID"),
                {row.value(QStringLiteral("lld_id")).toString()}};
    }
    return {};
}

// Must agree with the cases of sheetLabourQuery that read a table.
bool tabHasLabour(SheetTab tab)
{
    return tab == SheetTab::Drafts || tab == SheetTab::Dispatch || tab == SheetTab::ReverseSettled;
}

SearchQuery sheetLabourQuery(SheetTab tab, const QVariantMap& row)
{
    const QString id = row.value(QStringLiteral("id")).toString();
    switch (tab) {
    case SheetTab::Drafts:
        // On labour lines P_ID holds a repair item's code, hence the join to RepairBasic. The fee
        // is the stored ze, not worked out from hours and rate.
        return {QStringLiteral("select l.P_ID as p_id,r.R_Name as P_Name,l.dj as DJ,l.sl,l.dzl,l.ze as zje from TempSheet l "
                               "left join RepairBasic r on r.R_ID=l.P_ID where l.id=:v0 and l.wx_zt=1 and round(l.sl,4)<>0 "
                               "order by l.Auto_ID"),
                {id}};
    case SheetTab::Dispatch:
        // CarNO is compared with "is" so that a sheet without one still finds its lines.
        return {QStringLiteral("select P_ID as p_id,P_Name,dj as DJ,sl,dzl,zje from Pgd where id=:v0 and CarNO is :v1 order by Auto_ID"),
                {id, row.value(QStringLiteral("CarNO"))}};
    case SheetTab::ReverseSettled:
        // Labour is found through pgd_id. The item's current name comes first, the name on the
        // line when the item is gone.
        return {QStringLiteral("select g.P_ID as p_id,coalesce(r.R_Name,g.P_Name) as P_Name,g.dj as DJ,g.sl,g.dzl,g.zje from Pgd g "
                               "left join RepairBasic r on r.R_ID=g.P_ID where g.id=:v0 order by g.Auto_ID"),
                {row.value(QStringLiteral("pgd_id")).toString()}};
    default:
        // No rows, but the same field names as the labour statements above.
        return {QStringLiteral("select '' as p_id,'' as P_Name,0 as DJ,0 as sl,1 as dzl,0 as zje where 0"), {}};
    }
}

QStringList activeCustomerNames(const QSqlDatabase& db)
{
    // A null C_Stop counts as not stopped.
    return db::textColumn(db, QStringLiteral("select C_Name from CustomerBasic where coalesce(C_Stop,0)=0 order by C_ID"));
}

QStringList activeCounterpartNames(const QSqlDatabase& db, bool customers)
{
    return db::textColumn(db, customers ? QStringLiteral("select C_Name from CustomerBasic where coalesce(C_Stop,0)=0")
                                        : QStringLiteral("select Provide_Name from ProvideBasic where coalesce(Provide_Stop,0)=0"));
}

// Returning 0 for receipts and sales leaves the database untouched. For the other tabs one
// document may span several rows, so the result can exceed 1.
int deleteSheet(const QSqlDatabase& db, SheetTab tab, const QString& id)
{
    switch (tab) {
    case SheetTab::Drafts:
        return deleteDraft(db, id);
    case SheetTab::Receipts:
    case SheetTab::Sales:
        return 0;
    case SheetTab::Estimates:
    case SheetTab::Dispatch:
    case SheetTab::Issue:
    case SheetTab::ReverseSettled:
        // The table name is one of ours, never typed.
        return db::exec(db, QStringLiteral("delete from %1 where id=:v0").arg(sheetTable(tab)), {id}).numRowsAffected();
    }
    return 0;
}

// T_OpenTempSP rows are picked by operator and document together, so one operator doesn't see
// lines another has open. The left join keeps a line whose P_ID isn't in the catalogue; its name,
// unit and type are then empty.
QList<ChooserLine> chooserLines(const QSqlDatabase& db, const QString& operatorName, const QString& id, bool partsOnly)
{
    using money::Figure;
    const QString sql = QStringLiteral("select o.Auto_ID,o.id,o.P_ID as p_id,p.P_Name,p.P_Unit,p.P_Type as p_type,o.SL,o.DJ,o.dzl,o.Select_zt,"
                                       "o.T_SL as t_sl,round(o.DJ*o.T_SL*o.dzl,4) as zje,o.WX_ZT,o.ZE as ze,o.Personnel_Name_wx "
                                       "from T_OpenTempSP o left join PartBasic p on p.P_ID=o.P_ID where o.U_Name=:v0 and o.id=:v1")
                        + (partsOnly ? QStringLiteral(" and coalesce(o.WX_ZT,0)=0") : QString())
                        + QStringLiteral(" order by o.Auto_ID");
    QSqlQuery q = db::exec(db, sql, {operatorName, id});
    QList<ChooserLine> out;
    while (q.next()) {
        ChooserLine l;
        l.autoId = q.value(QStringLiteral("Auto_ID")).toLongLong();
        l.partId = q.value(QStringLiteral("p_id")).toString();
        l.name = q.value(QStringLiteral("P_Name")).toString();
        l.unit = q.value(QStringLiteral("P_Unit")).toString();
        l.type = q.value(QStringLiteral("p_type")).toString();
        l.price = Figure::fromVariant(q.value(QStringLiteral("DJ")));
        l.rate = Figure::fromVariant(q.value(QStringLiteral("dzl")));
        l.qty = Figure::fromVariant(q.value(QStringLiteral("t_sl")));
        // A null Select_zt converts to 0 and so reads as not selected.
        l.selected = q.value(QStringLiteral("Select_zt")).toInt() != 0;
        out << l;
    }
    return out;
}

void sheetList(db::RowSink& into, const QSqlDatabase& db, SheetTab tab, const SheetFilter& filter)
{
    // Not for Drafts: sheetListQuery has no statement for that tab.
    fill(into, db, sheetListQuery(tab, filter));
}

void sheetLines(db::RowSink& into, const QSqlDatabase& db, SheetTab tab, const QVariantMap& row)
{
    fill(into, db, sheetLinesQuery(tab, row));
}

void sheetLabour(db::RowSink& into, const QSqlDatabase& db, SheetTab tab, const QVariantMap& row)
{
    // Any tab may be passed; one without labour yields an empty list with the usual fields.
    fill(into, db, sheetLabourQuery(tab, row));
}

} // namespace docservices
