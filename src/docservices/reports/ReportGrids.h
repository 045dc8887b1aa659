#pragma once
// Filling the report grids, and opening a listed document's print.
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

// How a listed document is previewed: the print method's name ("PrintRK", "PrintTH",
// "PrintFKD", ...) and the document number. The program sets it when the print family is
// there; until then viewing a document does nothing.
using DocumentPrinter = std::function<void(const QString& method, const QString& id, QWidget* parent)>;
void setDocumentPrinter(DocumentPrinter printer);
// Previews the document through the printer set; false when none is set or id is empty.
bool viewDocument(const QString& method, const QString& id, QWidget* parent);

} // namespace reports
