#pragma once
// The date ranges of the "更多查询" menu and the clock they are counted from.
#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace reportkit {

enum class QuickRange { Today, Yesterday, Week, Month, Year, All };

// "今天", "昨天", "本周", "本月", "本年", "所有", in the menu's order.
QStringList quickRangeCaptions();
QuickRange quickRangeOf(const QString& caption, bool* ok = nullptr);
// (from, to): the week starts on Monday; every range but "昨天" ends today; "所有" starts on
// 2000-01-01.
QPair<QDate, QDate> quickRange(QuickRange range, const QDate& today);

// Today as the report windows count it: the system date unless a TodayOverride is alive.
QDate today();

// Fixes today() for the override's life (tests of "本月", "本年", the months of a year).
class TodayOverride {
public:
    explicit TodayOverride(const QDate& day);
    ~TodayOverride();
    TodayOverride(const TodayOverride&) = delete;
    TodayOverride& operator=(const TodayOverride&) = delete;

private:
    QDate m_previous;
};

} // namespace reportkit
