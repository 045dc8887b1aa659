#include "platform/reportkit/QuickRange.h"

namespace reportkit {

namespace {
QDate g_fixedToday; // null: the system date
}

QStringList quickRangeCaptions()
{
    return {QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("本周"),
            QStringLiteral("本月"), QStringLiteral("本年"), QStringLiteral("所有")};
}

QuickRange quickRangeOf(const QString& caption, bool* ok)
{
    const int i = int(quickRangeCaptions().indexOf(caption));
    if (ok)
        *ok = i >= 0;
    return i >= 0 ? QuickRange(i) : QuickRange::All;
}

QPair<QDate, QDate> quickRange(QuickRange range, const QDate& today)
{
    switch (range) {
    case QuickRange::Today:
        return {today, today};
    case QuickRange::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case QuickRange::Week:
        return {today.addDays(1 - today.dayOfWeek()), today};
    case QuickRange::Month:
        return {QDate(today.year(), today.month(), 1), today};
    case QuickRange::Year:
        return {QDate(today.year(), 1, 1), today};
    case QuickRange::All:
        break;
    }
    return {QDate(2000, 1, 1), today};
}

QDate today()
{
    return g_fixedToday.isValid() ? g_fixedToday : QDate::currentDate();
}

TodayOverride::TodayOverride(const QDate& day) : m_previous(g_fixedToday)
{
    g_fixedToday = day;
}

TodayOverride::~TodayOverride()
{
    g_fixedToday = m_previous;
}

} // namespace reportkit
