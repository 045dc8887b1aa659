#pragma once
// Gregorian to Chinese lunar dates from the packed table of the lunar years 1901 to 2050.
// Dates the table does not cover (before 1901-01-01, or after the last day of lunar 2050,
// 2051-02-10) have no lunar date.
#include <QDate>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace lunar {

inline constexpr int kFirstYear = 1901;
inline constexpr int kLastYear = 2050;

// A day of a leap month carries the number of the month the leap month follows; there is no
// leap flag.
struct LunarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const LunarDate&, const LunarDate&) = default;
};

struct MonthDays {
    int days = 0;      // the month itself, 29 or 30
    int leapDays = 0;  // the leap month that follows it, 0 when there is none
};

// The month the year's leap month follows, 0 when the year has none (or lies outside the table).
int LunarLeapMonth(int year);
// Years outside the table answer 30 days and no leap month; a month outside 1..12 answers 0.
MonthDays LunarMonthDays(int year, int month);
int LunarYearDays(int year);
// Whole days from `from` to `to`.
qint64 DayDiff(const QDate& from, const QDate& to);
// The lunar date `days` days after 1901-01-01.
std::optional<LunarDate> LunarFromDays(qint64 days);
std::optional<LunarDate> SolarToLunar(const QDate& date);
// Kind 1: the lunar month and day as "mm-dd". Empty for other kinds and for dates without a
// lunar date.
QString FormatDateKind(int kind, const QDate& date);

} // namespace lunar
