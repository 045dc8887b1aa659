#pragma once
// Filling the report grids, and opening a listed document's print.
#include "docservices/print/PrintMethods.h"
#include "docservices/reports/ReportSql.h"

#include <QSqlDatabase>
#include <functional>

class QLabel;
class QWidget;
namespace grid {
class DataGrid;
}

namespace reports {

// Runs the query under the wait cursor and shows its rows; the grid's filter row is cleared
// first. A failed query throws db::DbError and the grid keeps what it showed.
// The first row becomes current, so that the window's row actions work without a click.
void showRows(grid::DataGrid* grid, const QSqlDatabase& db, const SearchQuery& query);
// Makes the first row current when rows are shown and none is.
void selectFirstRow(grid::DataGrid* grid);

// Whether the grid shows rows and one of them is current.
bool hasCurrentRow(const grid::DataGrid* grid);
// The lines behind master's current row: caption shows the row's captionField and detail the
// rows of query() with the first current, under the wait cursor. With no current row both are emptied and query is not
// called.
void showCurrentDetail(grid::DataGrid* master, const QString& captionField, QLabel* caption, grid::DataGrid* detail,
                       const QSqlDatabase& db, const std::function<SearchQuery()>& query);

// How a listed document is previewed: the print family's method and the document number. The
// print family installs its preview here when it registers (docprint::registerPrintFamily); a
// test may put a printer of its own in place.
using DocumentPrinter = std::function<void(docprint::Method method, const QString& id, QWidget* parent)>;
void setDocumentPrinter(DocumentPrinter printer);
// Previews the document through the printer installed; false when id is empty. Without a printer
// it throws std::logic_error: a document asked for is never dropped without a word.
bool viewDocument(docprint::Method method, const QString& id, QWidget* parent);

} // namespace reports
