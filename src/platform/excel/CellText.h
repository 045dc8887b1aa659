#pragma once
// How raw spreadsheet values become the cell texts of the reading layer (shared by the
// .xlsx/.ods and the .xls loaders).
#include <QString>

namespace excel::detail {

// Plain decimal text: whole numbers with every digit, others to 15 significant digits,
// never an exponent.
QString numberText(double value);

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
