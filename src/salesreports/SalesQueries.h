#pragma once
// The sales and returns query: posted parts sales (PJ_CK kind 1, StockChange Zt 4) and sales
// returns (kind 2, Zt 5, stored negative) of a date range, on four pages: the documents, a
// summary per part, the journal of lines, and sold and returned figures per vehicle-model
// category. Repair orders (kind 4, Zt 6) are left out. Every value is a bound parameter; the
// date range is a range on the full date text. No widgets.
#include "docservices/reports/MovementQuery.h"
#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

namespace salesreports {

using money::Fixed4;
using reports::SearchQuery;

// "所有单据", "销售单据", "退货单据".
enum class DocKind { All, Sales, Returns };

struct SalesQueryFilter {
    QDate from;
    QDate to;
    DocKind kind = DocKind::All;
    QString customer;       // null: any; else the stored customer name must equal it
    QString text;           // blanks: none; else contained in the number or part fields
    QStringList categories; // empty: any; else P_Specifications is one of them
    QString warehouse;      // null: any
    QString handler;        // null: any
};

// The sales kind of the documents-and-lines queries (PJ_CK, StockChange Zt 4 and 5).
const reports::MovementKind& salesMovements();
reports::MovementFilter movementFilter(const SalesQueryFilter& f);

// Page 1: the document headers, qk = YS_je - SS_je - YH_je - yfk_je, lr = YS_je - XS_CB - YH_je,
// newest first. The text looks at the invoice number and the document number; categories do
// not apply.
SearchQuery salesDocuments(const SalesQueryFilter& f);
// Page 1's detail: the lines of one document, sl unsigned, zje = dj × |sl| × dzl.
SearchQuery salesDocumentLines(const QString& id);
// Page 2: one row per part, net of returns: xssl = Σ sl, xscb = Σ sl × cb, xsje = Σ dj × sl × dzl,
// lr = Σ (dj × dzl - cb) × sl. Parts of no known category are kept with an empty NoteName.
SearchQuery salesPartSummary(const SalesQueryFilter& f);
// Page 3: the lines, quantities and amounts signed, newest first.
SearchQuery salesJournal(const SalesQueryFilter& f);
// Page 4's groups: NoteName ('' for parts of no known category), Zt, sl = Σ |sl| and
// je = Σ |sl| × dzl × dj. The text looks at the part fields only.
SearchQuery salesCategoryGroups(const SalesQueryFilter& f);

// One row of page 4.
struct CategoryRow {
    QString splx;
    Fixed4 xssl, xsje, thsl, thje, zsl, zje;
    bool operator==(const CategoryRow&) const = default;
};
using reports::CategoryGroup;
// Folds the groups in the order given: a sale group adds to xssl/xsje and zsl/zje, a return
// group to thsl/thje and takes off zsl/zje; a name met first starts a row.
QList<CategoryRow> foldCategories(const QList<CategoryGroup>& groups);
// The page-4 query and fold. Throws db::DbError.
QList<CategoryRow> salesByCategory(const QSqlDatabase& db, const SalesQueryFilter& f);

// The category codes whose node reads name ('' : none), for the jump from a page-4 row.
QStringList categoryCodesNamed(const QSqlDatabase& db, const QString& name);

} // namespace salesreports
