// Prints the packed lunar tables (month-length words and leap-month bytes) for the lunar years
// 1901 to 2050, read from ICU's Chinese calendar. Run by hand; the output is pasted into
// LunarCalendar.cpp.
//   g++ -std=c++20 -O2 make_lunar_table.cpp $(pkg-config --cflags --libs icu-i18n) -o /tmp/mklt
#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

// These years have to equal kFirstYear and kLastYear in LunarCalendar.h, whose table sizes are
// checked against them.
constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2050;
constexpr int kYears = kLastYear - kFirstYear + 1;
// ICU counts Chinese years from 2637 BCE.
constexpr int kExtendedYearOffset = 2637;

struct Month {
    int number = 0;   // 1..12
    bool leap = false;
    // Holds the last day number seen, which is the month's length once the walk has passed its
    // end.
    int days = 0;
};

// ICU functions do nothing when handed a status that has already failed, so one check after
// several calls is enough.
void check(UErrorCode status, const char* what)
{
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "%s: %s\n", what, u_errorName(status));
        std::exit(1);
    }
}

} // namespace

// Walks day by day from 1901-01-01, collects the months of each lunar year, checks their number
// and lengths, then packs and prints them. Any irregularity ends the run with code 1 before a
// table is printed.
int main()
{
    UErrorCode status = U_ZERO_ERROR;
    // Both calendars use GMT, so one instant falls on the same day in both. createInstance takes
    // ownership of the zone, hence the clone.
    std::unique_ptr<icu::Calendar> greg(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("en_US@calendar=gregorian"), status));
    check(status, "gregorian");
    std::unique_ptr<icu::Calendar> chinese(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
    check(status, "chinese");

    std::map<int, std::vector<Month>> years;
    greg->clear();
    // Noon keeps each step well away from a change of day; clear() first removes the current
    // time's leftover fields.
    greg->set(1901, UCAL_JANUARY, 1, 12, 0, 0);
    for (;;) {
        const UDate t = greg->getTime(status);
        chinese->setTime(t, status);
        // Extended year 4660, for example, becomes 4660 - 2637 = 2023.
        const int year = chinese->get(UCAL_EXTENDED_YEAR, status) - kExtendedYearOffset;
        const int month = chinese->get(UCAL_MONTH, status) + 1;
        const bool leap = chinese->get(UCAL_IS_LEAP_MONTH, status) != 0;
        const int day = chinese->get(UCAL_DATE, status);
        check(status, "convert");
        if (year > kLastYear)
            break;
        // The first 49 days belong to lunar 1900 and are skipped, so the first day recorded opens
        // month 1 of 1901.
        if (year >= kFirstYear) {
            auto& months = years[year];
            if (day == 1)
                months.push_back({month, leap, 0});
            // Catches a month that starts without a day 1, including a year entered in mid-month.
            if (months.empty() || months.back().number != month || months.back().leap != leap) {
                std::fprintf(stderr, "month sequence broken at %d-%d-%d\n", year, month, day);
                return 1;
            }
            months.back().days = day;
        }
        greg->add(UCAL_DATE, 1, status);
        check(status, "add");
    }

    unsigned words[kYears] = {};
    unsigned leaps[kYears] = {};
    for (int y = kFirstYear; y <= kLastYear; ++y) {
        // A year that was never reached gets an empty list here and fails the count below.
        const auto& months = years[y];
        int leapMonth = 0;
        for (const Month& m : months)
            if (m.leap)
                leapMonth = m.number;
        if (months.size() != (leapMonth ? 13u : 12u)) {
            std::fprintf(stderr, "year %d has %zu months\n", y, months.size());
            return 1;
        }
        unsigned word = 0;
        for (const Month& m : months) {
            if (m.days != 29 && m.days != 30) {
                std::fprintf(stderr, "year %d month %d has %d days\n", y, m.number, m.days);
                return 1;
            }
            // The same bit layout that LunarMonthDays reads; change both together. In 2023 month 2
            // takes bit 14, the leap month bit 13 and month 3 bit 12.
            int bit = 0;
            if (m.leap)
                bit = 15 - m.number;
            else if (leapMonth > 0 && leapMonth < m.number)
                bit = 15 - m.number;
            else
                bit = 16 - m.number;
            if (m.days == 30)
                word |= 1u << bit;
        }
        words[y - kFirstYear] = word;
        leaps[y - kFirstYear] = static_cast<unsigned>(leapMonth);
    }

    std::printf("constexpr quint16 kMonthBits[%d] = {\n", kYears);
    for (int row = 0; row < kYears; row += 10) {
        std::printf("    ");
        for (int i = row; i < row + 10 && i < kYears; ++i)
            std::printf("0x%04X,%s", words[i], i + 1 < row + 10 && i + 1 < kYears ? " " : "");
        std::printf("  // %d\n", kFirstYear + row);
    }
    std::printf("};\n\nconstexpr quint8 kLeapMonths[%d] = {\n", kYears / 2);
    for (int row = 0; row < kYears; row += 20) {
        std::printf("    ");
        // Packs two years into a byte, the earlier one in the high digit: 2 for 2023 and 0 for
        // 2024 print 0x20. Reading i + 1 stays in range because kYears is even.
        for (int i = row; i < row + 20 && i < kYears; i += 2)
            std::printf("0x%X%X,%s", leaps[i], leaps[i + 1], i + 2 < row + 20 && i + 2 < kYears ? " " : "");
        std::printf("  // %d\n", kFirstYear + row);
    }
    std::printf("};\n");
    return 0;
}
