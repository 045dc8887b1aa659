#include "platform/DateText.h"

#include <QRegularExpression>

namespace datetext {

QString toText(const QDateTime& dt) { return dt.toString(QString::fromLatin1(kDateTimeFormat)); }
QString toText(const QDate& d) { return d.toString(QString::fromLatin1(kDateFormat)); }
QString nowText() { return toText(QDateTime::currentDateTime()); }
QString todayText() { return toText(QDate::currentDate()); }

QDateTime parse(const QString& input)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = re.match(input);
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return {};
    QTime t(0, 0, 0);
    if (!m.captured(4).isEmpty()) {
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                  m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (!t.isValid())
            return {};
    }
    return QDateTime(d, t);
}

QString rangeEnd(const QString& dayOrMonth) { return dayOrMonth + u'~'; }

QString dayStamp(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }
QString timeStamp(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyyMMddhhmmss")); }

} // namespace datetext
