#pragma once
// How raw spreadsheet values become the cell texts of the reading layer (shared by the
// .xlsx/.ods and the .xls loaders).
#include <QString>

namespace excel::detail {

// The text of a value that is no finite number (NaN, an infinity, a number cell whose value is
// no number): the sheet's error value for a number it cannot hold. No number reader takes it.
inline QString notANumberText() { return QStringLiteral("#NUM!"); }

// Plain decimal text, never an exponent: whole numbers below 2^53 in magnitude (where every
// whole number is exact) with every digit, others to 15 significant digits ("1e20" and "1e300"
// as a 1 and their zeros); notANumberText() for NaN and the infinities.
QString numberText(double value);

// The error value of a BIFF error code (0x07 "#DIV/0!", 0x2A "#N/A", ...); "#N/A" for a code
// that names none.
QString biffErrorText(int code);

// True when a number format code shows the value as a date or a time.
bool isDateFormatCode(const QString& code);
// True when a built-in format id (xlsx numFmtId, BIFF ifmt) is a date or time format.
bool isBuiltinDateFormat(int id);

// A date serial of the given epoch as "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or "HH:mm:ss".
// epoch1904 false: the 1900 system with its phantom 29 February 1900.
QString serialDateText(double serial, bool epoch1904 = false);
// The same texts for a broken-down date and time.
QString dateTimeText(int year, int month, int day, int hour, int minute, double second);

} // namespace excel::detail
