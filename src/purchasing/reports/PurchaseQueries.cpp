#include "purchasing/reports/PurchaseQueries.h"

#include "platform/Db.h"

namespace purchasing {

using reports::Where;

namespace {

reports::MovementColumns columnsFor(FilterOn on)
{
    if (on == FilterOn::Documents)
        return {QStringLiteral("Date_Time"), QStringLiteral("dj_zt"), 1, 2, QStringLiteral("Provide_Name"),
                {QStringLiteral("InvoiceNO"), QStringLiteral("id")}, QString(), QStringLiteral("W_Name"),
                QStringLiteral("Personnel_Name")};
    reports::MovementColumns c{QStringLiteral("StockChange.Date_Time"), QStringLiteral("StockChange.Zt"), 2, 3,
                               QStringLiteral("StockChange.DW_Name"), {}, QStringLiteral("PartBasic.P_Specifications"),
                               QStringLiteral("StockChange.W_Name"), QStringLiteral("StockChange.Personnel_Name")};
    if (on == FilterOn::LinesKeyed) {
        c.categories.clear();
        return c;
    }
    c.text = QStringList{QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"),
                         QStringLiteral("PartBasic.P_NameShort")};
    if (on == FilterOn::LinesPartOrNumber)
        c.text << QStringLiteral("StockChange.id");
    return c;
}

} // namespace

void addFilterConditions(Where& w, const PurchaseQueryFilter& f, FilterOn on)
{
    reports::addMovementConditions(
        w, columnsFor(on),
        {f.from, f.to, int(f.kind), f.supplier, f.text, f.categories, f.warehouse, f.handler});
}

QString purchaseLinesFrom(bool withCategory)
{
    return reports::movementLinesFrom(withCategory);
}

SearchQuery purchaseDocuments(const PurchaseQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select id,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,YF_je,SF_je,YH_je,"
                                 "round(YF_je-SF_je-YH_je,4) as qk,Settlement,InvoiceNO,bz,dj_zt as Dj_zt from PJ_RK"),
                  {}};
    Where w(q);
    addFilterConditions(w, f, FilterOn::Documents);
    q.sql += w.whereClause() + QStringLiteral(" order by Date_Time desc");
    return q;
}

SearchQuery purchaseDocumentLines(const QString& id)
{
    return {QStringLiteral("select StockChange.id,StockChange.Date_Time,StockChange.DW_Name,StockChange.W_Name,"
                           "StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj as dj,abs(StockChange.Sl) as sl,"
                           "round(StockChange.Dj*abs(StockChange.Sl),4) as zje,StockChange.bz")
                + purchaseLinesFrom(false) + QStringLiteral(" where StockChange.id=:v0 order by StockChange.Auto_ID"),
            {id}};
}

SearchQuery purchasePartSummary(const PurchaseQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                                 "coalesce(Part_Class.NoteName,'') as NoteName,round(sum(StockChange.Sl),4) as rksl,"
                                 "case when round(sum(abs(StockChange.Sl)),4)=0 then 0 else "
                                 "round(sum(StockChange.Dj*abs(StockChange.Sl))/sum(abs(StockChange.Sl)),4) end as rkje,"
                                 "round(sum(StockChange.Dj*StockChange.Sl),4) as zje")
                      + purchaseLinesFrom(true),
                  {}};
    Where w(q);
    addFilterConditions(w, f, FilterOn::LinesPartOrNumber);
    q.sql += w.whereClause()
             + QStringLiteral(" group by StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Type,Part_Class.NoteName,PartBasic.P_Unit");
    return q;
}

SearchQuery purchaseJournal(const PurchaseQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select StockChange.id,StockChange.Date_Time,StockChange.DW_Name,StockChange.W_Name,"
                                 "StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj as dj,StockChange.Sl as sl,"
                                 "round(StockChange.Dj*StockChange.Sl,4) as zje,StockChange.Zt,StockChange.Ztsm,"
                                 "StockChange.Auto_ID,StockChange.U_Name,StockChange.Personnel_Name,StockChange.Compare_ZW,"
                                 "StockChange.bz")
                      + purchaseLinesFrom(false),
                  {}};
    Where w(q);
    addFilterConditions(w, f, FilterOn::LinesPartOrNumber);
    q.sql += w.whereClause() + QStringLiteral(" order by StockChange.Date_Time desc");
    return q;
}

SearchQuery purchaseCategoryGroups(const PurchaseQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select coalesce(Part_Class.NoteName,'') as NoteName,StockChange.Zt,"
                                 "round(sum(abs(StockChange.Sl)),4) as sl,"
                                 "round(sum(abs(StockChange.Sl)*StockChange.dzl*StockChange.Dj),4) as je")
                      + purchaseLinesFrom(true),
                  {}};
    Where w(q);
    addFilterConditions(w, f, FilterOn::LinesPart);
    q.sql += w.whereClause() + QStringLiteral(" group by coalesce(Part_Class.NoteName,''),StockChange.Zt");
    return q;
}

QList<CategoryRow> foldCategories(const QList<CategoryGroup>& groups)
{
    return reports::foldCategories<CategoryRow>(groups, 2, 3, &CategoryRow::jhsl, &CategoryRow::jhje);
}

QList<CategoryRow> purchaseByCategory(const QSqlDatabase& db, const PurchaseQueryFilter& f)
{
    return foldCategories(reports::categoryGroups(db, purchaseCategoryGroups(f)));
}

} // namespace purchasing
