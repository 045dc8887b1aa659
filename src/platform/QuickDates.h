#pragma once
// The date ranges of the "更多查询" menus: the one place that turns a menu item into a pair of
// dates. No widgets, so that services count their periods with it too.
#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>

namespace datetext {

enum class QuickRange { Today, Yesterday, Week, Month, Year, All, MonthDay, LastMonthDay };

// Which items a window's menu offers.
enum class QuickMenu {
    Days,          // "今天", "昨天", "本周", "本月", "本年", "所有"
    DaysWithinYear, // the same without "所有"
    Months,        // month pickers: "本月", "上月", "本年"
    MonthsAndAll,  // the same and "所有"
};

// The menu's captions, in its order.
QStringList quickRangeCaptions(QuickMenu menu = QuickMenu::Days);
// The range a caption of the menu stands for; ok is false (and All returned) for a caption the
// menu does not hold.
QuickRange quickRangeOf(const QString& caption, bool* ok = nullptr, QuickMenu menu = QuickMenu::Days);
// (from, to): the week starts on Monday; "昨天" is yesterday twice, the month menu's "本月" today
// twice and its "上月" the same day a month back twice (the month's last day when it is
// shorter); every other range ends today; "所有" starts on 2000-01-01.
QPair<QDate, QDate> quickRange(QuickRange range, const QDate& today);
// The same by caption; a caption the menu does not hold gives an invalid pair.
QPair<QDate, QDate> quickRange(const QString& caption, const QDate& today, QuickMenu menu = QuickMenu::Days);

} // namespace datetext
