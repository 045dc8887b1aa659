#include "salesreports/SalesQueries.h"

#include "platform/Db.h"

#include <QHash>

namespace salesreports {

using reports::Where;

namespace {

// Where the filter's conditions are written: on the headers, or on the lines with the text
// looked for in the part fields and the document number, or in the part fields only.
enum class FilterOn { Documents, LinesPartOrNumber, LinesPart };

void addConditions(Where& w, const SalesQueryFilter& f, FilterOn on)
{
    const bool docs = on == FilterOn::Documents;
    const QString kind = docs ? QStringLiteral("PJ_CK.Dj_zt") : QStringLiteral("StockChange.Zt");
    const int sale = docs ? 1 : 4, ret = docs ? 2 : 5;
    w.dateRange(docs ? QStringLiteral("PJ_CK.Date_Time") : QStringLiteral("StockChange.Date_Time"), f.from, f.to);
    switch (f.kind) {
    case DocKind::All:
        w.add(QStringLiteral("%1 in (%2,%3)").arg(kind).arg(sale).arg(ret));
        break;
    case DocKind::Sales:
        w.add(QStringLiteral("%1=%2").arg(kind).arg(sale));
        break;
    case DocKind::Returns:
        w.add(QStringLiteral("%1=%2").arg(kind).arg(ret));
        break;
    }
    if (!f.customer.isNull())
        w.equals(docs ? QStringLiteral("PJ_CK.C_Name") : QStringLiteral("StockChange.DW_Name"), f.customer);
    QStringList text;
    if (docs) {
        text = {QStringLiteral("PJ_CK.InvoiceNO"), QStringLiteral("PJ_CK.id")};
    } else {
        text = {QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")};
        if (on == FilterOn::LinesPartOrNumber)
            text << QStringLiteral("StockChange.id");
        w.contains(text, f.text);
        w.in(QStringLiteral("PartBasic.P_Specifications"), f.categories);
        text.clear();
    }
    w.contains(text, f.text);
    const QString table = docs ? QStringLiteral("PJ_CK") : QStringLiteral("StockChange");
    if (!f.warehouse.isNull())
        w.equals(table + QStringLiteral(".W_Name"), f.warehouse);
    if (!f.handler.isNull())
        w.equals(table + QStringLiteral(".Personnel_Name"), f.handler);
}

QString linesFrom(bool withCategory)
{
    static const QString lines = QStringLiteral(" from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID");
    static const QString categorized =
        lines + QStringLiteral(" left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications");
    return withCategory ? categorized : lines;
}

} // namespace

SearchQuery salesDocuments(const SalesQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,XS_CB,YS_je,SS_je,YH_je,YFK_JE as yfk_je,"
                                 "round(YS_je-SS_je-YH_je-YFK_JE,4) as qk,Personnel_Name,Settlement,bz,Dj_zt,"
                                 "round(YS_je-XS_CB-YH_je,4) as lr from PJ_CK"),
                  {}};
    Where w(q);
    addConditions(w, f, FilterOn::Documents);
    q.sql += w.whereClause() + QStringLiteral(" order by Date_Time desc");
    return q;
}

SearchQuery salesDocumentLines(const QString& id)
{
    return {QStringLiteral("select StockChange.Auto_ID,StockChange.id,StockChange.Zt,StockChange.Ztsm,StockChange.P_ID,"
                           "PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj as dj,abs(StockChange.Sl) as sl,"
                           "round(StockChange.Dj*abs(StockChange.Sl)*StockChange.dzl,4) as zje,StockChange.dzl,"
                           "StockChange.Date_Time,StockChange.U_Name,StockChange.W_Name,StockChange.DW_Name,"
                           "StockChange.Personnel_Name,StockChange.Compare_ZW,StockChange.bz")
                + linesFrom(false) + QStringLiteral(" where StockChange.id=:v0 order by StockChange.Auto_ID"),
            {id}};
}

SearchQuery salesPartSummary(const SalesQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Type,"
                                 "coalesce(Part_Class.NoteName,'') as NoteName,PartBasic.P_Unit,"
                                 "round(sum(StockChange.Sl),4) as xssl,round(sum(StockChange.Sl*StockChange.Cb),4) as xscb,"
                                 "round(sum(StockChange.Dj*StockChange.Sl*StockChange.dzl),4) as xsje,"
                                 "round(sum((StockChange.Dj*StockChange.dzl-StockChange.Cb)*StockChange.Sl),4) as lr")
                      + linesFrom(true),
                  {}};
    Where w(q);
    addConditions(w, f, FilterOn::LinesPartOrNumber);
    q.sql += w.whereClause()
             + QStringLiteral(" group by StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Type,Part_Class.NoteName,PartBasic.P_Unit");
    return q;
}

SearchQuery salesJournal(const SalesQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select StockChange.id,StockChange.Zt,StockChange.Ztsm,StockChange.P_ID,PartBasic.P_Name,"
                                 "PartBasic.P_Unit,StockChange.Dj as dj,StockChange.dzl,StockChange.Sl as sl,"
                                 "round(StockChange.Dj*StockChange.Sl*StockChange.dzl,4) as zje,StockChange.Cb as cb,"
                                 "round((StockChange.Dj*StockChange.dzl-StockChange.Cb)*StockChange.Sl,4) as lr,"
                                 "StockChange.Date_Time,StockChange.U_Name,StockChange.W_Name,StockChange.DW_Name,"
                                 "StockChange.Personnel_Name")
                      + linesFrom(false),
                  {}};
    Where w(q);
    addConditions(w, f, FilterOn::LinesPartOrNumber);
    q.sql += w.whereClause() + QStringLiteral(" order by StockChange.Date_Time desc");
    return q;
}

SearchQuery salesCategoryGroups(const SalesQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select coalesce(Part_Class.NoteName,'') as NoteName,StockChange.Zt,"
                                 "round(sum(abs(StockChange.Sl)),4) as sl,"
                                 "round(sum(abs(StockChange.Sl)*StockChange.dzl*StockChange.Dj),4) as je")
                      + linesFrom(true),
                  {}};
    Where w(q);
    addConditions(w, f, FilterOn::LinesPart);
    q.sql += w.whereClause() + QStringLiteral(" group by coalesce(Part_Class.NoteName,''),StockChange.Zt");
    return q;
}

QList<CategoryRow> foldCategories(const QList<CategoryGroup>& groups)
{
    QList<CategoryRow> rows;
    QHash<QString, int> at; // name -> row; names compare ignoring case, as the grouping does
    for (const CategoryGroup& g : groups) {
        const QString key = g.noteName.toCaseFolded();
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            it = at.insert(key, int(rows.size()));
            rows.append(CategoryRow{g.noteName, {}, {}, {}, {}, {}, {}});
        }
        CategoryRow& r = rows[*it];
        if (g.zt == 4) {
            r.xssl += g.qty;
            r.xsje += g.amount;
            r.zsl += g.qty;
            r.zje += g.amount;
        } else if (g.zt == 5) {
            r.thsl += g.qty;
            r.thje += g.amount;
            r.zsl -= g.qty;
            r.zje -= g.amount;
        }
    }
    return rows;
}

QList<CategoryRow> salesByCategory(const QSqlDatabase& db, const SalesQueryFilter& f)
{
    const SearchQuery q = salesCategoryGroups(f);
    QSqlQuery r = db::exec(db, q.sql, q.args);
    QList<CategoryGroup> groups;
    while (r.next())
        groups << CategoryGroup{r.value(0).toString(), r.value(1).toInt(), Fixed4::fromVariant(r.value(2)),
                                Fixed4::fromVariant(r.value(3))};
    return foldCategories(groups);
}

QStringList categoryCodesNamed(const QSqlDatabase& db, const QString& name)
{
    QStringList codes;
    QSqlQuery r = db::exec(db, QStringLiteral("select distinct Child_Num from Part_Class where NoteName=:v0 order by Child_Num"),
                           {name});
    while (r.next())
        codes << r.value(0).toString();
    return codes;
}

} // namespace salesreports
