#include "docservices/history/HistoryQueries.h"

#include "core/ledger/Outstanding.h"

namespace history {

namespace {

// The movement kinds of each part of the lists: documents with a supplier, with a customer (a
// repair order too), and stock documents.
const QList<int> kSupplierKinds{2, 3};
const QList<int> kCustomerKinds{4, 5, 6};
const QList<int> kStockKinds{7, 8, 9, 10};

// Of the part's kinds, those the chosen type lists ("所有单据": all of them).
QStringList listedKinds(const QList<int>& part, int type)
{
    const QList<int> chosen = kindsOfType(type);
    QStringList out;
    for (int k : part)
        if (chosen.isEmpty() || chosen.contains(k))
            out << QString::number(k);
    return out;
}

// The conditions every part of both lists applies to the movement rows, each part with its own
// parameters; empty when the chosen type lists none of the part's kinds.
QString lineConditions(SearchQuery& q, const Filter& f, const QList<int>& part)
{
    const QStringList kinds = listedKinds(part, f.type);
    if (kinds.isEmpty())
        return {};
    reports::Where w(q);
    // Named one by one so that the index on (Zt, Date_Time) serves each kind's range.
    w.add(QStringLiteral("Zt in (%1)").arg(kinds.join(u',')));
    w.dateRange(QStringLiteral("Date_Time"), f.from, f.to);
    if (!reports::filterText(f.counterpart).isNull())
        w.equals(QStringLiteral("DW_Name"), f.counterpart);
    w.contains({QStringLiteral("id"), QStringLiteral("InvoiceNO")}, f.number);
    if (!reports::filterText(f.warehouse).isNull())
        w.equals(QStringLiteral("W_Name"), f.warehouse);
    if (!reports::filterText(f.handler).isNull())
        w.equals(QStringLiteral("Personnel_Name"), f.handler);
    if (!reports::filterText(f.settlement).isNull())
        w.equals(QStringLiteral("Settlement"), f.settlement);
    return w.text();
}

// The kind of amount a row carries, for sums of like amounts only (sumkind): receivables
// (sales, their returns, repair orders), payables (receipts and their returns), and the goods
// value of each kind of stock document, a transfer counted by its sending half alone.
QString sumKind(const QString& zt)
{
    return QStringLiteral("case when %1 in (4,5,6) then 'receivable' when %1 in (2,3) then 'payable' when %1=8 then null "
                          "else 'goods'||%1 end as sumkind")
        .arg(zt);
}

// A document with a header: its lines grouped to one row (the bare columns are the first
// line's: SQLite takes them from the row of min(Auto_ID)), joined with the header.
QString headerPart(const QString& lines, const QString& conditions, const QString& select, const QString& header)
{
    return QStringLiteral("select ") + select + u',' + sumKind(QStringLiteral("l.Zt"))
           + QStringLiteral(" from (select id,Zt,Ztsm,Date_Time,U_Name,min(Auto_ID) from ") + lines + QStringLiteral(" where ")
           + conditions + QStringLiteral(" group by id) l join ") + header + QStringLiteral(" h on h.id=l.id");
}

// A stock document: one row per kind (a transfer's two halves), its goods value, its first
// line's warehouse and remark.
QString stockPart(const QString& lines, const QString& conditions, bool withText)
{
    return QStringLiteral("select id,Zt as zt,") + (withText ? QStringLiteral("Ztsm as ztsm,") : QString())
           + QStringLiteral("Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,bz as BZ,"
                            "round(total(Dj*abs(Sl)),4) as ys,round(total(Dj*abs(Sl)),4) as ss,0 as yh_je,")
           + (withText ? QString() : QStringLiteral("0 as yfk_je,")) + QStringLiteral("0 as qkje,") + sumKind(QStringLiteral("Zt"))
           + QStringLiteral(" from ") + lines + QStringLiteral(" where ") + conditions + QStringLiteral(" group by id,Zt");
}

SearchQuery ordered(QStringList parts, SearchQuery q, const QString& emptySelect)
{
    if (parts.isEmpty())
        parts << emptySelect;
    q.sql = QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all ")) +
            QStringLiteral(") order by Date_Time,id,zt");
    return q;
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
    QStringList parts;
    const QString lines = QStringLiteral("StockChange");
    if (const QString c = lineConditions(q, f, kSupplierKinds); !c.isEmpty())
        parts << headerPart(lines, c,
                            QStringLiteral("l.id,l.Zt as zt,l.Date_Time,l.U_Name,h.W_Name,h.Provide_Name as DW_Name,"
                                           "h.Personnel_Name,h.Settlement,'' as BZ,h.YF_je as ys,h.SF_je as ss,h.YH_je as yh_je,"
                                           "h.YFK_JE as yfk_je,round(%1,4) as qkje")
                                .arg(ledger::outstandingSql(ledger::DocSide::Supplier, QStringLiteral("h."))),
                            QStringLiteral("PJ_RK"));
    if (const QString c = lineConditions(q, f, kCustomerKinds); !c.isEmpty())
        parts << headerPart(lines, c,
                            QStringLiteral("l.id,l.Zt as zt,l.Date_Time,l.U_Name,h.W_Name,h.C_Name as DW_Name,"
                                           "h.Personnel_Name,h.Settlement,'' as BZ,h.YS_je as ys,h.SS_je as ss,h.YH_je as yh_je,"
                                           "h.YFK_JE as yfk_je,round(%1,4) as qkje")
                                .arg(ledger::outstandingSql(ledger::DocSide::Customer, QStringLiteral("h."))),
                            QStringLiteral("PJ_CK"));
    if (const QString c = lineConditions(q, f, kStockKinds); !c.isEmpty())
        parts << stockPart(lines, c, false);
    return ordered(parts, q, stockPart(lines, QStringLiteral("0"), false));
}

SearchQuery reversedDocuments(const Filter& f)
{
    SearchQuery q;
    QStringList parts;
    const QString lines = QStringLiteral("Del_StockChange");
    if (const QString c = lineConditions(q, f, kSupplierKinds + kCustomerKinds); !c.isEmpty())
        parts << headerPart(lines, c,
                            QStringLiteral("l.id,l.Zt as zt,l.Ztsm as ztsm,l.Date_Time,l.U_Name,h.W_Name,h.dw_Name as DW_Name,"
                                           "h.Personnel_Name,h.Settlement,'' as BZ,h.YS_je as ys,h.SS_je as ss,h.YH_je as yh_je,"
                                           "round(h.YS_je-h.SS_je-h.YH_je,4) as qkje"),
                            QStringLiteral("Del_pj"));
    if (const QString c = lineConditions(q, f, kStockKinds); !c.isEmpty())
        parts << stockPart(lines, c, true);
    return ordered(parts, q, stockPart(lines, QStringLiteral("0"), true));
}

reports::LookupQuery counterpartLookup()
{
    return {QStringLiteral(
                "select id,mc,lx,dh,dz from ("
                "select 0 as side,Provide_id as id,Provide_Name as mc,'供货商' as lx,Provide_Tel as dh,Provide_Address as dz,"
                "Provide_NameShort as jm from ProvideBasic where coalesce(Provide_Stop,0)=0 "
                "union all "
                "select 1,C_ID,C_Name,'客户',C_Tel,C_Address,C_NameShort from CustomerBasic where coalesce(C_Stop,0)=0"
                ") where 1=1"),
            {QStringLiteral("id"), QStringLiteral("mc"), QStringLiteral("jm"), QStringLiteral("dh")},
            QStringLiteral(" order by side")};
}

SearchQuery counterparts(const QString& text) { return counterpartLookup().search(text); }

} // namespace history
