/*
 * Turns dates into fixed-width text and back. Because the fields run from year to second and are
 * zero-padded, comparing two such texts compares the times, which rangeEnd builds on.
 */
#include "platform/DateText.h"

#include <QRegularExpression>

namespace datetext {

namespace {

// Writes n as width digits, zero-padded, at out.
void digits(char16_t* out, int n, int width)
{
    // Fills from the right: n = 7 with width 2 writes '7', then '0'.
    for (int i = width - 1; i >= 0; --i, n /= 10)
        out[i] = char16_t(u'0' + n % 10);
}

// Years of four digits are written by hand: the locale's formatter costs more than the posting's
// other text work together.
bool plainYear(const QDate& d) { return d.isValid() && d.year() >= 1 && d.year() <= 9999; }

} // namespace

QDate firstDocumentDate() { return QDate(1752, 9, 14); }

QDate lastDocumentDate() { return QDate(9999, 12, 31); }

QString toText(const QDateTime& dt)
{
    const QDate d = dt.date();
    // Invalid dates and years outside 1 to 9999 do not fit the template below and go to Qt, which
    // gives an empty text for an invalid one.
    if (!dt.isValid() || !plainYear(d))
        return dt.toString(QString::fromLatin1(kDateTimeFormat));
    const QTime t = dt.time();
    // The separators are already in place; the offsets below hit only the zeros.
    char16_t text[] = u"0000-00-00 00:00:00";
    digits(text, d.year(), 4);
    digits(text + 5, d.month(), 2);
    digits(text + 8, d.day(), 2);
    digits(text + 11, t.hour(), 2);
    digits(text + 14, t.minute(), 2);
    digits(text + 17, t.second(), 2);
    return QString::fromUtf16(text, 19);
}

QString toText(const QDate& d)
{
    if (!plainYear(d))
        return d.toString(QString::fromLatin1(kDateFormat));
    char16_t text[] = u"0000-00-00";
    digits(text, d.year(), 4);
    digits(text + 5, d.month(), 2);
    digits(text + 8, d.day(), 2);
    return QString::fromUtf16(text, 10);
}
QString nowText() { return toText(QDateTime::currentDateTime()); }
QString todayText() { return toText(QDate::currentDate()); }

QDateTime parse(const QString& input)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = re.match(input);
    if (!m.hasMatch())
        return {};
    // The pattern checks only digit counts: "2024-02-30" matches and is refused here.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return {};
    // A date without a time means midnight.
    QTime t(0, 0, 0);
    if (!m.captured(4).isEmpty()) {
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                  m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (!t.isValid())
            return {};
    }
    return QDateTime(d, t);
}

// '~' sorts after digits, blank and '-'. So "2024-05-01 23:59:59" is below "2024-05-01~", while
// "2024-05-02" is above it; a month such as "2024-05" works the same way.
QString rangeEnd(const QString& dayOrMonth) { return dayOrMonth + u'~'; }

QString dayStamp(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }
QString timeStamp(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyyMMddhhmmss")); }

} // namespace datetext
