#pragma once
// The text the workbook reader gives a cell whose value the file does not hold, for the
// importers to recognise: like an error value, a text that no number reader takes.
#include <QString>

namespace excel {

// A formula cell without a stored result: openpyxl stores none; libxlsxwriter stores 0 and
// marks the workbook to be calculated when it is opened, which is no result either; xlwt stores
// an empty text in every .xls formula, odfpy no result type in an .ods. The
// program computes no formulas; an import refuses the row instead of reading it as empty or 0.
inline const QString kNoResult = QStringLiteral("#NO_RESULT!");
inline bool isNoResult(const QString& cell) { return cell == kNoResult; }

} // namespace excel
