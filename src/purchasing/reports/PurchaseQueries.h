#pragma once
// The purchase receipt and return query: posted receipts (PJ_RK kind 1, StockChange Zt 2) and
// returns (kind 2, Zt 3, stored negative) of a date range, on four pages: the documents, a
// summary per part, the journal of lines, and purchased and returned figures per vehicle-model
// category. Every value is a bound parameter; the date range is a range on the full date text.
#include "docservices/reports/MovementQuery.h"
#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

namespace purchasing {

using reports::SearchQuery;
using money::Fixed4;

// "所有单据", "进货单据", "退货单据".
enum class DocKind { All, Receipts, Returns };

struct PurchaseQueryFilter {
    QDate from;
    QDate to;
    DocKind kind = DocKind::All;
    QString supplier;       // null: any; else the stored supplier name must equal it
    QString text;           // blanks: none; else contained in the number or part fields
    QStringList categories; // empty: any; else P_Specifications is one of them
    QString warehouse;      // null: any
    QString handler;        // null: any
};

// Page 1: the document headers, qk = YF_je - SF_je - YH_je, newest first. The text looks at the
// invoice number and the document number; categories do not apply.
SearchQuery purchaseDocuments(const PurchaseQueryFilter& f);
// Page 1's detail: the lines of one document, quantities and amounts unsigned.
SearchQuery purchaseDocumentLines(const QString& id);
// Page 2: one row per part, rksl = net quantity, rkje = average price over purchased and
// returned quantities alike (0 when they sum to 0), zje = net amount. Parts of no known
// category are kept with an empty NoteName.
SearchQuery purchasePartSummary(const PurchaseQueryFilter& f);
// Page 3: the lines, quantities and amounts signed, newest first.
SearchQuery purchaseJournal(const PurchaseQueryFilter& f);
// Page 4's groups: NoteName ('' for parts of no known category), Zt, sl = sum |Sl| and
// je = sum |Sl| × dzl × Dj. The text looks at the part fields only.
SearchQuery purchaseCategoryGroups(const PurchaseQueryFilter& f);

// The purchase kind of the documents-and-lines queries (PJ_RK, StockChange Zt 2 and 3).
const reports::MovementKind& purchaseMovements();
reports::MovementFilter movementFilter(const PurchaseQueryFilter& f);

// Where the filter's conditions are written: on the document headers (PJ_RK kinds 1 and 2), or
// on the lines (StockChange kinds 2 and 3 joined to PartBasic) with the text looked for in the
// part fields and the document number, in the part fields only, or, behind one summary row whose
// key stands in for them, with neither the text nor the categories.
using FilterOn = reports::MovementOn;
void addFilterConditions(reports::Where& w, const PurchaseQueryFilter& f, FilterOn on);
// " from StockChange join PartBasic ...", with the part's category left-joined when asked.
QString purchaseLinesFrom(bool withCategory);

// One row of page 4.
struct CategoryRow {
    QString splx;
    Fixed4 jhsl, jhje, thsl, thje, zsl, zje;
    bool operator==(const CategoryRow&) const = default;
};
using reports::CategoryGroup;
// Folds the groups in the order given: a receipt group adds to jhsl/jhje and zsl/zje, a return
// group to thsl/thje and takes off zsl/zje; a name met first starts a row.
QList<CategoryRow> foldCategories(const QList<CategoryGroup>& groups);
// The page-4 query and fold. Throws db::DbError.
QList<CategoryRow> purchaseByCategory(const QSqlDatabase& db, const PurchaseQueryFilter& f);

} // namespace purchasing
