/*
 * Turns the captions of the quick-date menus into pairs of dates. One private table per menu pairs
 * captions with ranges, and both the caption list and the caption lookup read it, so what a menu
 * offers and what it accepts stay the same. The dates are worked out from the day the caller
 * passes in, not from the clock.
 */
#include "platform/QuickDates.h"

#include <utility>

namespace datetext {

namespace {

QList<std::pair<QString, QuickRange>> items(QuickMenu menu)
{
    switch (menu) {
    case QuickMenu::Days:
    case QuickMenu::DaysWithinYear: {
        QList<std::pair<QString, QuickRange>> out{{QStringLiteral("今天"), QuickRange::Today},
                                                  {QStringLiteral("昨天"), QuickRange::Yesterday},
                                                  {QStringLiteral("本周"), QuickRange::Week},
                                                  {QStringLiteral("本月"), QuickRange::Month},
                                                  {QStringLiteral("本年"), QuickRange::Year}};
        if (menu == QuickMenu::Days)
            out.append({QStringLiteral("所有"), QuickRange::All});
        return out;
    }
    case QuickMenu::Months:
    case QuickMenu::MonthsAndAll: {
        // "本月" stands for MonthDay here but for Month in the day menus, so a caption can only be
        // looked up together with its menu: for 17 May the day menus give 1 to 17 May, this one 17
        // May twice.
        QList<std::pair<QString, QuickRange>> out{{QStringLiteral("本月"), QuickRange::MonthDay},
                                                  {QStringLiteral("上月"), QuickRange::LastMonthDay},
                                                  {QStringLiteral("本年"), QuickRange::Year}};
        if (menu == QuickMenu::MonthsAndAll)
            out.append({QStringLiteral("所有"), QuickRange::All});
        return out;
    }
    }
    return {};
}

} // namespace

QStringList quickRangeCaptions(QuickMenu menu)
{
    QStringList out;
    for (const auto& item : items(menu))
        out << item.first;
    return out;
}

QuickRange quickRangeOf(const QString& caption, bool* ok, QuickMenu menu)
{
    for (const auto& item : items(menu)) {
        if (item.first == caption) {
            if (ok)
                *ok = true;
            return item.second;
        }
    }
    if (ok)
        *ok = false;
    return QuickRange::All;
}

QPair<QDate, QDate> quickRange(QuickRange range, const QDate& today)
{
    switch (range) {
    case QuickRange::Today:
    case QuickRange::MonthDay:
        return {today, today};
    case QuickRange::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case QuickRange::Week:
        // dayOfWeek() runs from 1 (Monday) to 7 (Sunday): a Wednesday goes back 1 - 3 = -2 days, a
        // Monday stays where it is.
        return {today.addDays(1 - today.dayOfWeek()), today};
    case QuickRange::Month:
        return {QDate(today.year(), today.month(), 1), today};
    case QuickRange::Year:
        return {QDate(today.year(), 1, 1), today};
    case QuickRange::LastMonthDay: {
        const QDate day = today.addMonths(-1); // 31 March gives the last day of February
        return {day, day};
    }
    case QuickRange::All:
        break;
    }
    return {QDate(2000, 1, 1), today};
}

QPair<QDate, QDate> quickRange(const QString& caption, const QDate& today, QuickMenu menu)
{
    bool ok = false;
    const QuickRange range = quickRangeOf(caption, &ok, menu);
    // ok has to decide, since the All returned for an unknown caption would pass for a real range
    // from 2000 on.
    return ok ? quickRange(range, today) : QPair<QDate, QDate>{};
}

} // namespace datetext
