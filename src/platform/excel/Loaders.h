#pragma once
// The loaders behind excel::Workbook. Each fills the first worksheet's texts or gives the
// reason why it cannot.
#include "platform/excel/ExcelReader.h"

#include <QByteArray>

namespace excel::detail {

// .xlsx (ods false) or .ods content.
bool loadOrcus(const QByteArray& content, bool ods, Workbook::Sheet& out, QString& error);
// A legacy .xls file (compound document with a BIFF5/BIFF8 workbook stream).
bool loadXls(const QString& path, Workbook::Sheet& out, QString& error);

// Stored results of the formula cells of the first worksheet in a BIFF workbook stream,
// read from the compound document; freexl does not return them. Empty when the stream
// cannot be walked.
struct FormulaResult {
    int row = 0; // 1-based
    int col = 0;
    QString text;
};
QList<FormulaResult> biffFormulaResults(const QByteArray& compoundFile);

} // namespace excel::detail
