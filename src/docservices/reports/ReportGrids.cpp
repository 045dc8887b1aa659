#include "docservices/reports/ReportGrids.h"

#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

namespace reports {

namespace {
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
    grid->setQuery(db, query.sql, query.args);
}

void setDocumentPrinter(DocumentPrinter p)
{
    printer() = std::move(p);
}

bool viewDocument(const QString& method, const QString& id, QWidget* parent)
{
    if (!printer() || id.isEmpty())
        return false;
    printer()(method, id, parent);
    return true;
}

} // namespace reports
