#include "salesreports/SalesQueries.h"

#include "platform/Db.h"

namespace salesreports {

using reports::Where;

namespace {

// Where the filter's conditions are written: on the headers, or on the lines with the text
// looked for in the part fields and the document number, or in the part fields only.
enum class FilterOn { Documents, LinesPartOrNumber, LinesPart };

void addConditions(Where& w, const SalesQueryFilter& f, FilterOn on)
{
    reports::MovementColumns c;
    if (on == FilterOn::Documents) {
        c = {QStringLiteral("PJ_CK.Date_Time"), QStringLiteral("PJ_CK.Dj_zt"), 1, 2, QStringLiteral("PJ_CK.C_Name"),
             {QStringLiteral("PJ_CK.InvoiceNO"), QStringLiteral("PJ_CK.id")}, QString(), QStringLiteral("PJ_CK.W_Name"),
             QStringLiteral("PJ_CK.Personnel_Name")};
    } else {
        c = {QStringLiteral("StockChange.Date_Time"), QStringLiteral("StockChange.Zt"), 4, 5,
             QStringLiteral("StockChange.DW_Name"),
             {QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")},
             QStringLiteral("PartBasic.P_Specifications"), QStringLiteral("StockChange.W_Name"),
             QStringLiteral("StockChange.Personnel_Name")};
        if (on == FilterOn::LinesPartOrNumber)
            c.text << QStringLiteral("StockChange.id");
    }
    reports::addMovementConditions(w, c, {f.from, f.to, int(f.kind), f.customer, f.text, f.categories, f.warehouse, f.handler});
}

QString linesFrom(bool withCategory)
{
    return reports::movementLinesFrom(withCategory);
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
    return reports::foldCategories<CategoryRow>(groups, 4, 5, &CategoryRow::xssl, &CategoryRow::xsje);
}

QList<CategoryRow> salesByCategory(const QSqlDatabase& db, const SalesQueryFilter& f)
{
    return foldCategories(reports::categoryGroups(db, salesCategoryGroups(f)));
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
