/*
 * Converts Gregorian dates to lunar ones by counting days from 1901-01-01 and walking through
 * packed tables of year and month lengths. SolarToLunar makes the day count, LunarFromDays
 * subtracts whole years and then months, and FormatDateKind turns the result into text. The
 * lengths come from LunarMonthDays, which needs LunarLeapMonth to know which bit belongs to which
 * month. The tables are constant, so calls share no changing state.
 */
#include "core/lunar/LunarCalendar.h"

namespace lunar {
namespace {

// One word per lunar year from 1901. Bit (16 - m) is month m, set for 30 days, clear for 29;
// after a leap month L, month m > L moves to bit (15 - m) and the leap month takes bit (15 - L).
// Generated from ICU's Chinese calendar by tools/make_lunar_table.cpp.
constexpr quint16 kMonthBits[150] = {
    0x4AE0, 0xA570, 0x5268, 0xD260, 0xD950, 0x6AA8, 0x56A0, 0x9AD0, 0x4AE8, 0x4AE0,  // 1901
    0xA4D8, 0xA4D0, 0xD250, 0xD528, 0xB540, 0xD6A0, 0x96D0, 0x95B0, 0x49B8, 0x4970,  // 1911
    0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA8, 0x2B60, 0x9570, 0x4978, 0x4970, 0x64B0,  // 1921
    0xD4A0, 0xEA50, 0x6D48, 0x5AD0, 0x2B60, 0x9370, 0x92E0, 0xC968, 0xC950, 0xD4A0,  // 1931
    0xDA50, 0xB550, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950, 0xB4A8, 0x6CA0,  // 1941
    0xB550, 0x55A8, 0x4DB0, 0x25B0, 0x92B8, 0x52B0, 0xA950, 0xE950, 0x6AA0, 0xAD50,  // 1951
    0xAB50, 0x4B60, 0xA570, 0xA570, 0x5260, 0xE930, 0xD950, 0x5AA8, 0x56A0, 0x96D0,  // 1961
    0x4AE8, 0x4AD0, 0xA4D0, 0xD268, 0xD250, 0xD528, 0xB540, 0xB6A0, 0x96D0, 0x95B0,  // 1971
    0x49B0, 0xA4B8, 0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA0, 0xAB60, 0x9570, 0x4978,  // 1981
    0x4970, 0x64B0, 0x6A50, 0xEA50, 0x6B28, 0x5AC0, 0xAB60, 0x9370, 0x92E0, 0xC960,  // 1991
    0xD4A8, 0xD4A0, 0xDA50, 0x5AA8, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950,  // 2001
    0xB4A0, 0xB650, 0xAD50, 0x55A8, 0x4BA0, 0xA5B0, 0x52B8, 0x5270, 0xA930, 0x74A8,  // 2011
    0x6AA0, 0xAD50, 0x4DA8, 0x4B60, 0xA570, 0xA4F0, 0x5260, 0xE930, 0xD520, 0xDAA0,  // 2021
    0x6B50, 0x96D0, 0x4AE8, 0x4AD0, 0xA4D0, 0xD258, 0xD250, 0xD520, 0xDAA0, 0xB5A0,  // 2031
    0x56D0, 0x4AD8, 0x49B0, 0xA4B8, 0xA4B0, 0xAA50, 0xB528, 0x6D20, 0xADA0, 0x55B0,  // 2041
};

// One byte per two years from 1901: high nibble for 1901, 1903, …, low nibble for 1902, 1904, …;
// the month the leap month follows, 0 for none.
constexpr quint8 kLeapMonths[75] = {
    0x00, 0x50, 0x04, 0x00, 0x20, 0x60, 0x05, 0x00, 0x30, 0x70,  // 1901
    0x06, 0x00, 0x40, 0x02, 0x06, 0x00, 0x50, 0x03, 0x07, 0x00,  // 1921
    0x60, 0x04, 0x00, 0x20, 0x70, 0x05, 0x00, 0x30, 0x80, 0x06,  // 1941
    0x00, 0x40, 0x03, 0x07, 0x00, 0x50, 0x04, 0x08, 0x00, 0x60,  // 1961
    0x04, 0x0A, 0x00, 0x70, 0x05, 0x00, 0x30, 0x80, 0x05, 0x00,  // 1981
    0x40, 0x02, 0x07, 0x00, 0x50, 0x04, 0x09, 0x00, 0x60, 0x04,  // 2001
    0x00, 0x20, 0x60, 0x05, 0x00, 0x30, 0xB0, 0x06, 0x00, 0x50,  // 2021
    0x02, 0x07, 0x00, 0x50, 0x03,                                // 2041
};

// The tables are indexed by year - kFirstYear, so a change to the year range has to come with new
// tables.
static_assert(std::size(kMonthBits) == kLastYear - kFirstYear + 1);
// Two years share a byte, which also requires an even number of years.
static_assert(std::size(kLeapMonths) * 2 == std::size(kMonthBits));

// 1901-02-19 is lunar 1901-01-01; the 49 days before it are the end of lunar 1900.
constexpr qint64 kDaysOfLunar1900 = 49;

// Guards the table lookups; a year outside would index past the arrays.
bool inTable(int year)
{
    return year >= kFirstYear && year <= kLastYear;
}

} // namespace

int LunarLeapMonth(int year)
{
    if (!inTable(year))
        return 0;
    const int offset = year - kFirstYear;
    const quint8 pair = kLeapMonths[offset / 2];
    // An even offset uses the high nibble: 2023 has offset 122, byte 61 is 0x20, so the leap month
    // follows month 2. 2024 reads the low nibble, 0.
    return offset % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

MonthDays LunarMonthDays(int year, int month)
{
    if (month < 1 || month > 12)
        return {};
    if (!inTable(year))
        return {30, 0};
    const quint16 word = kMonthBits[year - kFirstYear];
    const int leap = LunarLeapMonth(year);
    // For 2023 the word is 0x4DA8 and the leap month follows month 2. Month 2 reads bit 14, set,
    // 30 days; month 3 comes after the leap month and reads bit 12, clear, 29 days.
    const int bit = (leap > 0 && leap < month) ? 15 - month : 16 - month;
    MonthDays result;
    result.days = (word >> bit) & 1 ? 30 : 29;
    // Here bit is 16 - month, so the leap month is the next lower bit: bit 13 in 2023, clear, 29
    // days.
    if (month == leap)
        result.leapDays = (word >> (bit - 1)) & 1 ? 30 : 29;
    return result;
}

// Sums the twelve months and the leap month, which gives 384 for 2023. A year outside the table
// gives 12 * 30 = 360.
int LunarYearDays(int year)
{
    int days = 0;
    for (int m = 1; m <= 12; ++m) {
        const MonthDays md = LunarMonthDays(year, m);
        days += md.days + md.leapDays;
    }
    return days;
}

qint64 DayDiff(const QDate& from, const QDate& to)
{
    return from.daysTo(to);
}

std::optional<LunarDate> LunarFromDays(qint64 days)
{
    if (days < 0)
        return std::nullopt;
    // The table starts at lunar 1901, so the tail of 1900 is spelled out. Day 0 is 11-11, day 18
    // is 11-29, day 19 is 12-01 and day 48 is 12-30.
    if (days < kDaysOfLunar1900) {
        if (days > 18)
            return LunarDate{1900, 12, int(days - 18)};
        return LunarDate{1900, 11, int(days + 11)};
    }
    qint64 n = days - kDaysOfLunar1900;
    int year = kFirstYear;
    // Leaves n as the zero-based day within the year. As n is then below the sum of the month
    // lengths, the month loop below breaks before month 13.
    while (n >= LunarYearDays(year)) {
        n -= LunarYearDays(year);
        if (++year > kLastYear)
            return std::nullopt;
    }
    int month = 1;
    for (; month <= 12; ++month) {
        const MonthDays md = LunarMonthDays(year, month);
        if (n < md.days)
            break;
        n -= md.days;
        // Breaks without advancing month, so a leap day keeps the number of the month before it.
        // For 2023-03-22, n is 59: 30 after month 1, 0 after month 2, giving 02-01.
        if (n < md.leapDays)
            break;
        n -= md.leapDays;
    }
    return LunarDate{year, month, int(n) + 1};
}

std::optional<LunarDate> SolarToLunar(const QDate& date)
{
    // daysTo returns 0 for an invalid date, which would otherwise be taken for 1901-01-01.
    if (!date.isValid())
        return std::nullopt;
    return LunarFromDays(DayDiff(QDate(kFirstYear, 1, 1), date));
}

QString FormatDateKind(int kind, const QDate& date)
{
    if (kind != 1)
        return {};
    const std::optional<LunarDate> lunar = SolarToLunar(date);
    if (!lunar)
        return {};
    // The zero padding matters: HolidayPicture compares this text with entries such as "05-05". A
    // day in a leap month gives the same text as that day in the month before it.
    return QStringLiteral("%1-%2").arg(lunar->month, 2, 10, QLatin1Char('0')).arg(lunar->day, 2, 10, QLatin1Char('0'));
}

} // namespace lunar
