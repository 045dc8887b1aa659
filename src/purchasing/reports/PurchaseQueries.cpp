/*
 * Describes purchases once, as a MovementKind holding the tables' fields, kind numbers and select
 * lists, and leaves building the statements to the shared movement queries. The page functions
 * pass that description on, with the filter converted by movementFilter() where they take one. The
 * category page needs a second step, in which foldCategories() turns the groups read into rows.
 */
#include "purchasing/reports/PurchaseQueries.h"

namespace purchasing {

const reports::MovementKind& purchaseMovements()
{
    // Built on the first call and kept until the program ends, so callers may hold its address.
    // The summary's average weighs returns like receipts: 5 bought at 10 and 5 returned at 20 give
    // rksl 0, rkje 150/10 = 15 and zje 50-100 = -50. The case avoids dividing by a zero quantity.
    static const reports::MovementKind kind{
        .documents = {QStringLiteral("Date_Time"), QStringLiteral("dj_zt"), 1, 2, QStringLiteral("Provide_Name"),
                      {QStringLiteral("InvoiceNO"), QStringLiteral("id")}, QString(), QStringLiteral("W_Name"),
                      QStringLiteral("Personnel_Name")},
        .forwardZt = 2,
        .returnZt = 3,
        .documentsSelect =
            QStringLiteral("select id,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,YF_je,SF_je,YH_je,"
                           "round(YF_je-SF_je-YH_je,4) as qk,Settlement,InvoiceNO,bz,dj_zt as Dj_zt from PJ_RK"),
        .linesSelect =
            QStringLiteral("select StockChange.id,StockChange.Date_Time,StockChange.DW_Name,StockChange.W_Name,"
                           "StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj as dj,abs(StockChange.Sl) as sl,"
                           "round(StockChange.Dj*abs(StockChange.Sl),4) as zje,StockChange.bz"),
        .summarySelect =
            QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                           "coalesce(Part_Class.NoteName,'') as NoteName,round(sum(StockChange.Sl),4) as rksl,"
                           "case when round(sum(abs(StockChange.Sl)),4)=0 then 0 else "
                           "round(sum(StockChange.Dj*abs(StockChange.Sl))/sum(abs(StockChange.Sl)),4) end as rkje,"
                           "round(sum(StockChange.Dj*StockChange.Sl),4) as zje"),
        .journalSelect =
            QStringLiteral("select StockChange.id,StockChange.Date_Time,StockChange.DW_Name,StockChange.W_Name,"
                           "StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj as dj,StockChange.Sl as sl,"
                           "round(StockChange.Dj*StockChange.Sl,4) as zje,StockChange.Zt,StockChange.Ztsm,"
                           "StockChange.Auto_ID,StockChange.U_Name,StockChange.Personnel_Name,StockChange.Compare_ZW,"
                           "StockChange.bz"),
    };
    return kind;
}

reports::MovementFilter movementFilter(const PurchaseQueryFilter& f)
{
    // Filled by position. The cast relies on the order of DocKind: All is 0, Receipts 1, Returns
    // 2.
    return {f.from, f.to, int(f.kind), f.supplier, f.text, f.categories, f.warehouse, f.handler};
}

void addFilterConditions(reports::Where& w, const PurchaseQueryFilter& f, FilterOn on)
{
    // Adds to the caller's w, which may already hold conditions, as the key test in
    // summaryDetail() does.
    reports::addMovementConditions(w, reports::movementColumns(purchaseMovements(), on), movementFilter(f));
}

QString purchaseLinesFrom(bool withCategory) { return reports::movementLinesFrom(withCategory); }

// The four pages' queries of the purchase kind.
SearchQuery purchaseDocuments(const PurchaseQueryFilter& f) { return movementDocuments(purchaseMovements(), movementFilter(f)); }
// Takes no filter, so a document found by one part still lists its other lines.
SearchQuery purchaseDocumentLines(const QString& id) { return movementDocumentLines(purchaseMovements(), id); }
SearchQuery purchasePartSummary(const PurchaseQueryFilter& f) { return movementPartSummary(purchaseMovements(), movementFilter(f)); }
SearchQuery purchaseJournal(const PurchaseQueryFilter& f) { return movementJournal(purchaseMovements(), movementFilter(f)); }
SearchQuery purchaseCategoryGroups(const PurchaseQueryFilter& f) { return movementCategoryGroups(purchaseMovements(), movementFilter(f)); }

QList<CategoryRow> foldCategories(const QList<CategoryGroup>& groups)
{
    // 2 and 3 repeat forwardZt and returnZt above and must change with them. A receipt group of 8
    // and a return group of 3 under one name give jhsl 8, thsl 3 and zsl 5.
    return reports::foldCategories<CategoryRow>(groups, 2, 3, &CategoryRow::jhsl, &CategoryRow::jhje);
}

QList<CategoryRow> purchaseByCategory(const QSqlDatabase& db, const PurchaseQueryFilter& f)
{
    return foldCategories(reports::categoryGroups(db, purchaseCategoryGroups(f)));
}

} // namespace purchasing
