#pragma once
// Dates and times are stored as text "yyyy-MM-dd hh:mm:ss", independent of the system locale.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace datetext {

inline constexpr const char* kDateTimeFormat = "yyyy-MM-dd hh:mm:ss";
inline constexpr const char* kDateFormat = "yyyy-MM-dd";

QString toText(const QDateTime& dt);
QString toText(const QDate& d);
QString nowText();
QString todayText();
// Reads "yyyy-MM-dd", "yyyy-MM-dd hh:mm", "yyyy-MM-dd hh:mm:ss" (also with '/' or one-digit
// month and day); an invalid QDateTime when the text is none of these.
QDateTime parse(const QString& text);
// Upper bound for a range filter over full date-time text: Date_Time < dayEnd("2024-05-01")
// takes every time of that day.
QString rangeEnd(const QString& dayOrMonth);
// The dates a document may carry: what the date boxes (widgets::DateEdit) offer, 1752-09-14 to
// 9999-12-31.
QDate firstDocumentDate();
QDate lastDocumentDate();
inline bool isDocumentDate(const QDate& d) { return d >= firstDocumentDate() && d <= lastDocumentDate(); }
// Document-number stamps.
QString dayStamp(const QDate& d);          // yyyyMMdd
QString timeStamp(const QDateTime& dt);    // yyyyMMddhhmmss

} // namespace datetext
