#include "platform/excel/CellText.h"

#include <QDate>
#include <QTime>
#include <cmath>

namespace excel::detail {

QString numberText(double value)
{
    if (!std::isfinite(value))
        return notANumberText();
    if (value == 0.0)
        return QStringLiteral("0");
    if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0)
        return QString::number(value, 'f', 0);
    // From 10^15 on a number has no decimals to 15 significant digits; beyond 2^53 the digits
    // after the 15th are those of the binary value, not of what was written: "1e23" would show
    // as 99999999999999991611392.
    if (std::fabs(value) >= 1e15) {
        const QString e = QString::number(value, 'e', 14); // [-]d.dddddddddddddde+XX
        const qsizetype at = e.indexOf(QLatin1Char('e'));
        const int exponent = e.mid(at + 1).toInt();
        QString digits = e.left(at).remove(QLatin1Char('.')).remove(QLatin1Char('-'));
        digits = digits.leftJustified(exponent + 1, QLatin1Char('0'));
        return value < 0 ? QLatin1Char('-') + digits : digits;
    }
    // 15 significant digits: the decimals needed below the leading digit.
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(14 - exponent, 0, 340);
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString biffErrorText(int code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2B:
        return QStringLiteral("#GETTING_DATA");
    default:
        return QStringLiteral("#N/A");
    }
}

bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58);
}

bool isDateFormatCode(const QString& code)
{
    // Only the first section counts; quoted text, escaped characters, fill and padding
    // characters and bracketed parts (colours, locales, conditions) are not format letters,
    // except the elapsed-time brackets [h], [mm], [ss].
    bool inQuote = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (inQuote) {
            if (ch == QLatin1Char('"'))
                inQuote = false;
            continue;
        }
        switch (ch.unicode()) {
        case '"':
            inQuote = true;
            continue;
        case '\\':
        case '_':
        case '*':
            ++i;
            continue;
        case ';':
            return false;
        case '[': {
            const int end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                return false;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            if (!inner.isEmpty() && (inner.count(QLatin1Char('h')) == inner.size()
                                     || inner.count(QLatin1Char('m')) == inner.size()
                                     || inner.count(QLatin1Char('s')) == inner.size()))
                return true;
            i = end;
            continue;
        }
        default:
            break;
        }
        switch (ch.toLower().unicode()) {
        case 'y':
        case 'd':
        case 'h':
        case 's':
        case 'm':
            return true;
        default:
            break;
        }
    }
    return false;
}

QString dateTimeText(int year, int month, int day, int hour, int minute, double second)
{
    const QDate date(year, month, day);
    // The parts come from the file as written: any int and any double; the time of day they
    // add up to is taken modulo a day, in 64 bits.
    const qint64 secs = std::isfinite(second) && std::fabs(second) < 1e12 ? std::llround(second) : 0;
    const qint64 total = qint64(hour) * 3600 + qint64(minute) * 60 + secs;
    const QTime time = QTime(0, 0).addSecs(int(((total % 86400) + 86400) % 86400));
    const bool hasTime = hour != 0 || minute != 0 || secs != 0;
    if (!date.isValid())
        return hasTime ? time.toString(QStringLiteral("HH:mm:ss")) : QString();
    if (!hasTime)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + time.toString(QStringLiteral("HH:mm:ss"));
}

QString serialDateText(double serial, bool epoch1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0)
        return numberText(serial);
    double whole = std::floor(serial);
    qint64 seconds = std::llround((serial - whole) * 86400.0);
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    if (whole == 0 && !epoch1904)
        return time.toString(QStringLiteral("HH:mm:ss"));
    QDate date;
    if (epoch1904)
        date = QDate(1904, 1, 1).addDays(qint64(whole));
    else if (whole < 60)
        date = QDate(1899, 12, 31).addDays(qint64(whole));
    else if (whole == 60)
        date = QDate(1900, 2, 28); // the 1900 system's 29 February that never was
    else
        date = QDate(1899, 12, 30).addDays(qint64(whole));
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (seconds == 0)
        return day;
    return day + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace excel::detail
