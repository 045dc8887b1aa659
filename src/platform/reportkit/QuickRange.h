#pragma once
// The quick dates of the report windows (platform/QuickDates.h) and the clock they are counted
// from.
#include "platform/QuickDates.h"

namespace reportkit {

using datetext::QuickMenu;
using datetext::QuickRange;
using datetext::quickRange;
using datetext::quickRangeCaptions;
using datetext::quickRangeOf;

// Today as the report windows count it: the system date unless a TodayOverride is alive.
QDate today();

// Fixes today() for the override's life (tests of "本周", "上月", the months of a year).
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
