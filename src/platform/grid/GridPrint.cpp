// Printing a grid goes through the report engine.
#include "platform/grid/DataGrid.h"

namespace grid {

void DataGrid::printPreview(const QStringList& titleLines)
{
    report::previewGrid(printJob(titleLines), this);
}

bool DataGrid::printToPdf(const QStringList& titleLines, const QString& pdfPath, QString* error) const
{
    return report::gridToPdf(printJob(titleLines), pdfPath, error);
}

} // namespace grid
