/*
 * Runs report queries into a master grid and, from its current row, into a detail grid, and passes
 * a document number on to a preview. Both fills end in selectFirstRow, so a following detail or
 * row action has a row to work on whenever rows arrived. The preview goes through one printer
 * shared by the whole process, which must be set before the first call.
 */
#include "docservices/reports/ReportGrids.h"

#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QLabel>
#include <stdexcept>

namespace reports {

namespace {
// Created on first use, so it can be set even during static initialization; until set it is an
// empty function, which tests false.
DocumentPrinter& printer()
{
    static DocumentPrinter p;
    return p;
}
} // namespace

void showRows(grid::DataGrid* grid, const QSqlDatabase& db, const SearchQuery& query)
{
    formkit::WaitCursor wait;
    grid->clearFilters();
    fill(*grid, db, query);
    selectFirstRow(grid);
}

void selectFirstRow(grid::DataGrid* grid)
{
    if (grid->rowCount() > 0 && grid->currentRow() < 0)
        grid->setCurrentRow(0);
}

bool hasCurrentRow(const grid::DataGrid* grid)
{
    return grid->rowCount() > 0 && grid->currentRow() >= 0;
}

void showCurrentDetail(grid::DataGrid* master, const QString& captionField, QLabel* caption, grid::DataGrid* detail,
                       const QSqlDatabase& db, const std::function<SearchQuery()>& query)
{
    if (!hasCurrentRow(master)) {
        caption->clear();
        if (auto* rows = qobject_cast<grid::RowsModel*>(detail->sourceModel()))
            rows->clear();
        return;
    }
    formkit::WaitCursor wait;
    caption->setText(master->currentValue(captionField).toString());
    // query is called only at this point, so it can read master's current row.
    fill(*detail, db, query());
    selectFirstRow(detail);
}

void setDocumentPrinter(DocumentPrinter p)
{
    printer() = std::move(p);
}

bool viewDocument(docprint::Method method, const QString& id, QWidget* parent)
{
    // Tested before the id, so a missing printer throws even when id is empty.
    if (!printer())
        throw std::logic_error("no document printer installed for " + docprint::methodName(method).toStdString());
    if (id.isEmpty())
        return false;
    printer()(method, id, parent);
    return true;
}

} // namespace reports
