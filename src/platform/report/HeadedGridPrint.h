#pragma once
// A list printed with a page header: a text centred at the top of every page, in the body's
// size, over the job's title lines (none, usually) and the grid.
#include "platform/report/GridPrint.h"

namespace report {

Template headedGridTemplate(const GridPrintJob& job, const QString& pageHeader);
bool headedGridToPdf(const GridPrintJob& job, const QString& pageHeader, const QString& pdfPath, QString* error = nullptr);
void previewHeadedGrid(const GridPrintJob& job, const QString& pageHeader, QWidget* parent = nullptr);

} // namespace report
