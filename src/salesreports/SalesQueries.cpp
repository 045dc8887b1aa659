/*
 * Supplies the SQL of the sales and returns query and folds its category figures into rows.
 * salesMovements holds the select texts and column names of this kind; the page functions pass it,
 * with a converted filter where they take one, to the shared movement queries, which return the
 * SearchQuery. Only salesByCategory and categoryCodesNamed go to the database.
 */
#include "salesreports/SalesQueries.h"

#include "platform/Db.h"

namespace salesreports {

// Built on the first call and kept until the program ends, so a pointer to it, such as the one
// TF_S_XS_TH passes on, stays valid.
const reports::MovementKind& salesMovements()
{
    // documentsSelect names its table, while the other three selects stop before their from
    // clause, which has to bring in PartBasic and, for the summary, Part_Class. The detail shows a
    // return unsigned, the journal signed: Sl -2 at Dj 50, dzl 0.9 and Cb 30 gives zje 90 in the
    // detail, but zje -90 and lr -30 in the journal.
    static const reports::MovementKind kind{
        .documents = {QStringLiteral("PJ_CK.Date_Time"), QStringLiteral("PJ_CK.Dj_zt"), 1, 2, QStringLiteral("PJ_CK.C_Name"),
                      {QStringLiteral("PJ_CK.InvoiceNO"), QStringLiteral("PJ_CK.id")}, QString(),
                      QStringLiteral("PJ_CK.W_Name"), QStringLiteral("PJ_CK.Personnel_Name")},
        .forwardZt = 4,
        .returnZt = 5,
        .documentsSelect =
            QStringLiteral("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,XS_CB,YS_je,SS_je,YH_je,YFK_JE as yfk_je,"
                           "round(YS_je-SS_je-YH_je-YFK_JE,4) as qk,Personnel_Name,Settlement,bz,Dj_zt,"
                           "round(YS_je-XS_CB-YH_je,4) as lr from PJ_CK"),
        .linesSelect =
            QStringLiteral("select StockChange.Auto_ID,StockChange.id,StockChange.Zt,StockChange.Ztsm,StockChange.P_ID,"
                           "PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj as dj,abs(StockChange.Sl) as sl,"
                           "round(StockChange.Dj*abs(StockChange.Sl)*StockChange.dzl,4) as zje,StockChange.dzl,"
                           "StockChange.Date_Time,StockChange.U_Name,StockChange.W_Name,StockChange.DW_Name,"
                           "StockChange.Personnel_Name,StockChange.Compare_ZW,StockChange.bz"),
        .summarySelect =
            QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Type,"
                           "coalesce(Part_Class.NoteName,'') as NoteName,PartBasic.P_Unit,"
                           "round(sum(StockChange.Sl),4) as xssl,round(sum(StockChange.Sl*StockChange.Cb),4) as xscb,"
                           "round(sum(StockChange.Dj*StockChange.Sl*StockChange.dzl),4) as xsje,"
                           "round(sum((StockChange.Dj*StockChange.dzl-StockChange.Cb)*StockChange.Sl),4) as lr"),
        .journalSelect =
            QStringLiteral("select StockChange.id,StockChange.Zt,StockChange.Ztsm,StockChange.P_ID,PartBasic.P_Name,"
                           "PartBasic.P_Unit,StockChange.Dj as dj,StockChange.dzl,StockChange.Sl as sl,"
                           "round(StockChange.Dj*StockChange.Sl*StockChange.dzl,4) as zje,StockChange.Cb as cb,"
                           "round((StockChange.Dj*StockChange.dzl-StockChange.Cb)*StockChange.Sl,4) as lr,"
                           "StockChange.Date_Time,StockChange.U_Name,StockChange.W_Name,StockChange.DW_Name,"
                           "StockChange.Personnel_Name"),
    };
    return kind;
}

// Filled by position, so the order must follow the members of MovementFilter. The kind goes over
// as a number, All 0, Sales 1 and Returns 2, which makes the order of DocKind matter.
reports::MovementFilter movementFilter(const SalesQueryFilter& f)
{
    return {f.from, f.to, int(f.kind), f.customer, f.text, f.categories, f.warehouse, f.handler};
}

// The four pages' queries of the sales kind.
SearchQuery salesDocuments(const SalesQueryFilter& f) { return movementDocuments(salesMovements(), movementFilter(f)); }
SearchQuery salesDocumentLines(const QString& id) { return movementDocumentLines(salesMovements(), id); }
SearchQuery salesPartSummary(const SalesQueryFilter& f) { return movementPartSummary(salesMovements(), movementFilter(f)); }
SearchQuery salesJournal(const SalesQueryFilter& f) { return movementJournal(salesMovements(), movementFilter(f)); }
SearchQuery salesCategoryGroups(const SalesQueryFilter& f) { return movementCategoryGroups(salesMovements(), movementFilter(f)); }

// 4 and 5 are the Zt values of a sale and a return group. For one name, a sale group of 10 pieces
// for 500 and a return group of 2 for 100 give xssl 10, thsl 2, zsl 8 and zje 400.
QList<CategoryRow> foldCategories(const QList<CategoryGroup>& groups)
{
    return reports::foldCategories<CategoryRow>(groups, 4, 5, &CategoryRow::xssl, &CategoryRow::xsje);
}

QList<CategoryRow> salesByCategory(const QSqlDatabase& db, const SalesQueryFilter& f)
{
    return foldCategories(reports::categoryGroups(db, salesCategoryGroups(f)));
}

// The query can match several nodes of the same name, so the result is a list; it is empty when
// none matches, which jumpToCategory takes as its sign to stop.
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
