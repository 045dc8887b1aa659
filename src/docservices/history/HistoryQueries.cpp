#include "docservices/history/HistoryQueries.h"

#include "core/ledger/Outstanding.h"

namespace history {

namespace {

// The movement kinds the history lists: goods documents with a header (2 to 6) and stock
// documents (7 to 10). Named one by one so that the index on (Zt, Date_Time) serves a range.
const QString kListed = QStringLiteral("2,3,4,5,6,7,8,9,10");

// The conditions every part of both lists applies to the movement rows.
void lineConditions(reports::Where& w, const Filter& f)
{
    w.dateRange(QStringLiteral("Date_Time"), f.from, f.to);
    const QList<int> kinds = kindsOfType(f.type);
    QStringList listed;
    for (int k : kinds)
        listed << QString::number(k);
    w.add(QStringLiteral("Zt in (%1)").arg(kinds.isEmpty() ? kListed : listed.join(u',')));
    if (!reports::filterText(f.counterpart).isNull())
        w.equals(QStringLiteral("DW_Name"), f.counterpart);
    w.contains({QStringLiteral("id"), QStringLiteral("InvoiceNO")}, f.number);
    if (!reports::filterText(f.warehouse).isNull())
        w.equals(QStringLiteral("W_Name"), f.warehouse);
    if (!reports::filterText(f.handler).isNull())
        w.equals(QStringLiteral("Personnel_Name"), f.handler);
    if (!reports::filterText(f.settlement).isNull())
        w.equals(QStringLiteral("Settlement"), f.settlement);
}

// One row per document, a stock document one per kind; the bare columns are the first line's
// (SQLite takes them from the row of min(Auto_ID)).
QString groupedLines(const QString& table, const QString& conditions)
{
    return QStringLiteral("select id,Zt,Ztsm,Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,bz,"
                          "round(total(Dj*abs(Sl)),4) as goods,min(Auto_ID) as first from %1 where %2 "
                          "group by id,case when Zt between 7 and 10 then Zt else 0 end")
        .arg(table, conditions);
}

} // namespace

const QStringList& typeNames()
{
    static const QStringList names{QStringLiteral("所有单据"), QStringLiteral("进货单"),   QStringLiteral("进货退货单"),
                                   QStringLiteral("销售单"),   QStringLiteral("销售退货单"), QStringLiteral("维修单"),
                                   QStringLiteral("调拔单"),   QStringLiteral("报损单"),   QStringLiteral("报溢单")};
    return names;
}

QList<int> kindsOfType(int type)
{
    switch (type) {
    case 1: return {2};
    case 2: return {3};
    case 3: return {4};
    case 4: return {5};
    case 5: return {6};
    case 6: return {7, 8};
    case 7: return {9};
    case 8: return {10};
    default: return {};
    }
}

QString typeOfKind(int zt)
{
    for (int type = 1; type < typeNames().size(); ++type)
        if (kindsOfType(type).contains(zt))
            return typeNames().at(type);
    return {};
}

SearchQuery allDocuments(const Filter& f)
{
    SearchQuery q;
    reports::Where w(q);
    lineConditions(w, f);
    const QString c = ledger::outstandingSql(ledger::DocSide::Customer, QStringLiteral("c."));
    const QString r = ledger::outstandingSql(ledger::DocSide::Supplier, QStringLiteral("r."));
    q.sql = QStringLiteral(
                "select l.id,l.Zt as zt,l.Date_Time,l.U_Name,coalesce(c.W_Name,r.W_Name,l.W_Name) as W_Name,"
                "coalesce(c.C_Name,r.Provide_Name,l.DW_Name) as DW_Name,"
                "coalesce(c.Personnel_Name,r.Personnel_Name,l.Personnel_Name) as Personnel_Name,"
                "coalesce(c.Settlement,r.Settlement,l.Settlement) as Settlement,"
                "case when l.Zt between 7 and 10 then l.bz else '' end as BZ,"
                "case when c.id is not null then c.YS_je when r.id is not null then r.YF_je else l.goods end as ys,"
                "case when c.id is not null then c.SS_je when r.id is not null then r.SF_je else l.goods end as ss,"
                "coalesce(c.YH_je,r.YH_je,0) as yh_je,coalesce(c.YFK_JE,r.YFK_JE,0) as yfk_je,"
                "round(coalesce(%1,%2,0),4) as qkje "
                "from (%3) l "
                "left join PJ_CK c on l.Zt between 4 and 6 and c.id=l.id "
                "left join PJ_RK r on l.Zt between 2 and 3 and r.id=l.id "
                "where l.Zt between 7 and 10 or c.id is not null or r.id is not null "
                "order by l.Date_Time,l.id,l.Zt")
                .arg(c, r, groupedLines(QStringLiteral("StockChange"), w.text()));
    return q;
}

SearchQuery reversedDocuments(const Filter& f)
{
    SearchQuery q;
    reports::Where w(q);
    lineConditions(w, f);
    q.sql = QStringLiteral(
                "select l.id,l.Zt as zt,l.Ztsm as ztsm,l.Date_Time,l.U_Name,coalesce(h.W_Name,l.W_Name) as W_Name,"
                "coalesce(h.dw_Name,l.DW_Name) as DW_Name,coalesce(h.Personnel_Name,l.Personnel_Name) as Personnel_Name,"
                "coalesce(h.Settlement,l.Settlement) as Settlement,"
                "case when l.Zt between 7 and 10 then l.bz else '' end as BZ,"
                "case when h.id is not null then h.YS_je else l.goods end as ys,"
                "case when h.id is not null then h.SS_je else l.goods end as ss,"
                "coalesce(h.YH_je,0) as yh_je,round(coalesce(h.YS_je-h.SS_je-h.YH_je,0),4) as qkje "
                "from (%1) l "
                "left join Del_pj h on l.Zt between 2 and 6 and h.id=l.id "
                "where l.Zt between 7 and 10 or h.id is not null "
                "order by l.Date_Time,l.id,l.Zt")
                .arg(groupedLines(QStringLiteral("Del_StockChange"), w.text()));
    return q;
}

QString counterpartList()
{
    return QStringLiteral(
        "select id,mc,lx,dh,dz from ("
        "select 0 as side,Provide_id as id,Provide_Name as mc,'供货商' as lx,Provide_Tel as dh,Provide_Address as dz,"
        "Provide_NameShort as jm from ProvideBasic where coalesce(Provide_Stop,0)=0 "
        "union all "
        "select 1,C_ID,C_Name,'客户',C_Tel,C_Address,C_NameShort from CustomerBasic where coalesce(C_Stop,0)=0"
        ") where 1=1");
}

QStringList counterpartSearchColumns()
{
    return {QStringLiteral("id"), QStringLiteral("mc"), QStringLiteral("jm"), QStringLiteral("dh")};
}

QString counterpartOrder() { return QStringLiteral(" order by side"); }

SearchQuery counterparts(const QString& text)
{
    SearchQuery q{counterpartList(), {}};
    reports::Where w(q);
    w.contains(counterpartSearchColumns(), text.trimmed());
    q.sql += w.andClause() + counterpartOrder();
    return q;
}

} // namespace history
