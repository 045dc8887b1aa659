#pragma once
// What the two documents-and-lines query windows share (purchase receipts and returns, sales and
// sales returns): their filter, the conditions it writes on the headers or on the lines, the
// lines' joins and the per-category fold of page 4. No widgets.
#include "docservices/reports/ReportSql.h"
#include "platform/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

namespace reports {

using money::Fixed4;

// The filter as every such window has it; kind 0 is both kinds, 1 the forward one (receipts,
// sales), 2 the returns.
struct MovementFilter {
    QDate from;
    QDate to;
    int kind = 0;
    QString counterpart;    // null: any; else the stored name must equal it
    QString text;           // blanks: none
    QStringList categories; // empty: any
    QString warehouse;      // null: any
    QString handler;        // null: any
};

// The columns each condition is written on.
struct MovementColumns {
    QString date, kind;
    int forward = 0, ret = 0; // the kind column's values
    QString counterpart;
    QStringList text;   // empty: the text does not apply
    QString categories; // empty: the categories do not apply
    QString warehouse, handler;
};

// Date range, kind, counterpart, text, categories, warehouse and handler, in that order.
void addMovementConditions(Where& w, const MovementColumns& c, const MovementFilter& f);

// " from StockChange join PartBasic ...", with the part's category left-joined when asked.
QString movementLinesFrom(bool withCategory);

// One documents-and-lines kind as its four pages query it: the header columns its conditions
// are written on, the lines' kinds, and what each page selects.
struct MovementKind {
    MovementColumns documents;  // on the headers; categories do not apply
    int forwardZt = 0;          // the lines' kind of the forward documents
    int returnZt = 0;           // of the returns
    QString documentsSelect;    // "select ... from <headers>"
    QString linesSelect;        // a document's lines, before movementLinesFrom(false)
    QString summarySelect;      // per part, before movementLinesFrom(true)
    QString journalSelect;      // the lines, before movementLinesFrom(false)
};

// Where the conditions are written: on the headers, or on the lines (joined to PartBasic) with
// the text looked for in the part fields and the document number, in the part fields only, or,
// behind one summary row whose key stands in for them, with neither the text nor the categories.
enum class MovementOn { Documents, LinesPartOrNumber, LinesPart, LinesKeyed };
MovementColumns movementColumns(const MovementKind& k, MovementOn on);

// Page 1: the headers, newest first.
SearchQuery movementDocuments(const MovementKind& k, const MovementFilter& f);
// Page 1's detail: the lines of one document in their order.
SearchQuery movementDocumentLines(const MovementKind& k, const QString& id);
// Page 2: one row per part; parts of no known category kept with an empty NoteName.
SearchQuery movementPartSummary(const MovementKind& k, const MovementFilter& f);
// Page 3: the lines, newest first.
SearchQuery movementJournal(const MovementKind& k, const MovementFilter& f);
// Page 4's groups: NoteName ('' for parts of no known category), Zt, sl = sum |Sl| and
// je = sum |Sl| x dzl x Dj. The text looks at the part fields only.
SearchQuery movementCategoryGroups(const MovementKind& k, const MovementFilter& f);

// A page-4 group: NoteName, the line kind (Zt), and its quantity and amount.
struct CategoryGroup {
    QString noteName;
    int zt = 0;
    Fixed4 qty;
    Fixed4 amount;
};
// The groups of a statement giving NoteName, Zt, quantity and amount. Throws db::DbError.
QList<CategoryGroup> categoryGroups(const QSqlDatabase& db, const SearchQuery& q);

// Folds the groups in the order given into rows with splx, thsl, thje, zsl and zje: a group of
// the forward kind adds to the row's forward quantity and amount (the members named) and to
// zsl/zje, a return group to thsl/thje and takes off zsl/zje; a name met first starts a row
// (names compare ignoring case, as the grouping does).
template <class Row>
QList<Row> foldCategories(const QList<CategoryGroup>& groups, int forwardZt, int returnZt, Fixed4 Row::*forwardQty,
                          Fixed4 Row::*forwardAmount)
{
    QList<Row> rows;
    QHash<QString, int> at;
    for (const CategoryGroup& g : groups) {
        const QString key = g.noteName.toCaseFolded();
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            it = at.insert(key, int(rows.size()));
            Row r{};
            r.splx = g.noteName;
            rows.append(r);
        }
        Row& r = rows[*it];
        if (g.zt == forwardZt) {
            r.*forwardQty += g.qty;
            r.*forwardAmount += g.amount;
            r.zsl += g.qty;
            r.zje += g.amount;
        } else if (g.zt == returnZt) {
            r.thsl += g.qty;
            r.thje += g.amount;
            r.zsl -= g.qty;
            r.zje -= g.amount;
        }
    }
    return rows;
}

// A page-4 row whatever the kind: sl and je are the forward documents' quantity and amount.
struct CategoryTotals {
    QString splx;
    Fixed4 sl, je, thsl, thje, zsl, zje;
};
// Page 4's rows: the groups' query and fold. Throws db::DbError.
QList<CategoryTotals> movementByCategory(const QSqlDatabase& db, const MovementKind& k, const MovementFilter& f);

} // namespace reports
