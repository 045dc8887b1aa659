/*
 * Checks the conversion of Gregorian dates to lunar ones over the table's range, 1901-01-01 to
 * 2051-02-10, in three ways: month lengths against raw table words, chosen dates against written
 * results, and every day against ICU. Dates, day counts, years and months outside the range must
 * give empty or fallback results. IcuChinese supplies the reference dates, and text turns an
 * optional date into a string for comparisons and failure messages.
 */
#include "core/lunar/LunarCalendar.h"

#include <QtTest>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

using lunar::LunarDate;

Q_DECLARE_METATYPE(LunarDate)

namespace {

// ICU's Chinese calendar as the oracle: the lunar date of a Gregorian day, read at noon UTC.
class IcuChinese {
public:
    IcuChinese()
    {
        UErrorCode status = U_ZERO_ERROR;
        // createInstance takes ownership of the zone, while getGMT returns a shared one, hence the
        // clone.
        m_gregorian.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(),
                                                        icu::Locale("en_US@calendar=gregorian"), status));
        m_chinese.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(),
                                                      icu::Locale("zh_CN@calendar=chinese"), status));
        m_ok = U_SUCCESS(status);
    }
    // Must be true before convert is called, as a failed creation can leave a calendar pointer
    // null.
    bool ok() const { return m_ok; }

    struct Day {
        LunarDate date;
        // Kept outside the date, so comparing dates alone ignores whether the month is a leap one.
        bool leap = false;
    };

    Day convert(const QDate& d)
    {
        UErrorCode status = U_ZERO_ERROR;
        // Also resets the milliseconds, which set leaves alone.
        m_gregorian->clear();
        m_gregorian->set(d.year(), d.month() - 1, d.day(), 12, 0, 0);
        m_chinese->setTime(m_gregorian->getTime(status), status);
        Day day;
        // ICU counts Chinese years from 2637 BCE.
        day.date.year = m_chinese->get(UCAL_EXTENDED_YEAR, status) - 2637;
        // ICU counts months from 0, and a leap month has the number of the month it follows: the
        // fifth month and a leap fifth both read 4 and become 5.
        day.date.month = m_chinese->get(UCAL_MONTH, status) + 1;
        day.date.day = m_chinese->get(UCAL_DATE, status);
        day.leap = m_chinese->get(UCAL_IS_LEAP_MONTH, status) != 0;
        // The calls share one status, and ICU functions do nothing once it holds an error, so a
        // single check at the end covers them all.
        if (U_FAILURE(status))
            day.date = {};
        return day;
    }

private:
    std::unique_ptr<icu::Calendar> m_gregorian;
    std::unique_ptr<icu::Calendar> m_chinese;
    bool m_ok = false;
};

QString text(const std::optional<LunarDate>& d)
{
    if (!d)
        return QStringLiteral("none");
    // Month and day are not padded, unlike the result of FormatDateKind: 1900-12-1 here, 12-01
    // there.
    return QStringLiteral("%1-%2-%3").arg(d->year).arg(d->month).arg(d->day);
}

} // namespace

class TestLunarCalendar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRowsOfTheTable();
    void conversion_data();
    void conversion();
    void outsideTheTableIsGuarded();
    void everyDayMatchesIcu();
};

// The words and leap months of 1901 to 1906 as published, decoded by the table's bit layout.
void TestLunarCalendar::firstRowsOfTheTable()
{
    const quint16 words[6] = {0x4AE0, 0xA570, 0x5268, 0xD260, 0xD950, 0x6AA8};
    const int leaps[6] = {0, 0, 5, 0, 0, 4};
    for (int i = 0; i < 6; ++i) {
        const int year = 1901 + i;
        QCOMPARE(lunar::LunarLeapMonth(year), leaps[i]);
        int total = 0;
        for (int m = 1; m <= 12; ++m) {
            // Bit 15 is month 1, and a set bit means 30 days. A leap month takes the bit after its
            // own month and pushes later months down by one. In 1903 (0x5268, leap 5) month 5
            // reads bit 11, its leap month bit 10, and month 6 bit 9, giving 29, 29 and 30 days.
            const int bit = (leaps[i] && leaps[i] < m) ? 15 - m : 16 - m;
            const lunar::MonthDays md = lunar::LunarMonthDays(year, m);
            QCOMPARE(md.days, (words[i] >> bit) & 1 ? 30 : 29);
            QCOMPARE(md.leapDays, m == leaps[i] ? ((words[i] >> (bit - 1)) & 1 ? 30 : 29) : 0);
            total += md.days + md.leapDays;
        }
        QCOMPARE(lunar::LunarYearDays(year), total);
    }
    // Thirteen months of at least 29 days make 377 or more; the six set bits of 1903 bring it to
    // 383. The twelve months of 1904 come to 354.
    QVERIFY(lunar::LunarYearDays(1903) > 380);  // 13 months
    QVERIFY(lunar::LunarYearDays(1904) < 360);
}

void TestLunarCalendar::conversion_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("lunar");
    QTest::addColumn<QString>("monthDay");
    // The range opens in the middle of lunar 1900, a year before the first table word, so its last
    // two months need rows of their own.
    QTest::newRow("first covered day") << QDate(1901, 1, 1) << "1900-11-11" << "11-11";
    QTest::newRow("last of lunar 11/1900") << QDate(1901, 1, 19) << "1900-11-29" << "11-29";
    QTest::newRow("first of lunar 12/1900") << QDate(1901, 1, 20) << "1900-12-1" << "12-01";
    QTest::newRow("lunar new year's eve 1900") << QDate(1901, 2, 18) << "1900-12-30" << "12-30";
    QTest::newRow("lunar new year 1901") << QDate(1901, 2, 19) << "1901-1-1" << "01-01";
    QTest::newRow("regular fifth month 1903") << QDate(1903, 5, 31) << "1903-5-5" << "05-05";
    // The leap month gives the same result as the regular one 29 days earlier, so the conversion
    // cannot be reversed without further information.
    QTest::newRow("leap fifth month 1903") << QDate(1903, 6, 29) << "1903-5-5" << "05-05";
    QTest::newRow("leap fifth month 2009") << QDate(2009, 6, 27) << "2009-5-5" << "05-05";
    QTest::newRow("leap eleventh month 2033") << QDate(2033, 12, 22) << "2033-11-1" << "11-01";
    QTest::newRow("lunar new year 2050") << QDate(2050, 1, 23) << "2050-1-1" << "01-01";
    QTest::newRow("last gregorian day of 2050") << QDate(2050, 12, 31) << "2050-11-18" << "11-18";
    QTest::newRow("last covered day") << QDate(2051, 2, 10) << "2050-12-29" << "12-29";
}

void TestLunarCalendar::conversion()
{
    QFETCH(QDate, date);
    QFETCH(QString, lunar);
    QFETCH(QString, monthDay);
    QCOMPARE(text(lunar::SolarToLunar(date)), lunar);
    QCOMPARE(lunar::FormatDateKind(1, date), monthDay);
    // LunarFromDays counts from 0 at 1901-01-01, so 1901-01-20 is day 19 and must give 1900-12-1.
    QCOMPARE(text(lunar::LunarFromDays(lunar::DayDiff(QDate(1901, 1, 1), date))), lunar);
}

void TestLunarCalendar::outsideTheTableIsGuarded()
{
    // The days next to both ends of the range, some far away, and an invalid date.
    const QDate outside[] = {QDate(1900, 12, 31), QDate(1, 1, 1),         QDate(2051, 2, 11),
                             QDate(2051, 6, 13),  QDate(9999, 12, 31),    QDate()};
    for (const QDate& d : outside) {
        QVERIFY2(!lunar::SolarToLunar(d), qPrintable(d.toString(Qt::ISODate)));
        QCOMPARE(lunar::FormatDateKind(1, d), QString());
    }
    QVERIFY(!lunar::LunarFromDays(-1));
    QVERIFY(!lunar::LunarFromDays(std::numeric_limits<qint64>::max()));

    // A year outside the table counts as having 30 days in month 1 and no leap month, whereas a
    // bad month in a known year has 0 days.
    for (int year : {1900, 2051, 100000}) {
        QCOMPARE(lunar::LunarLeapMonth(year), 0);
        QCOMPARE(lunar::LunarMonthDays(year, 1).days, 30);
        QCOMPARE(lunar::LunarMonthDays(year, 12).leapDays, 0);
    }
    for (int month : {0, 13, -5, 1000}) {
        QCOMPARE(lunar::LunarMonthDays(2020, month).days, 0);
        QCOMPARE(lunar::LunarMonthDays(2020, month).leapDays, 0);
    }
    QCOMPARE(lunar::FormatDateKind(0, QDate(2020, 1, 25)), QString());
    QCOMPARE(lunar::FormatDateKind(1, QDate(2020, 1, 25)), QStringLiteral("01-01"));
}

// Every day of the table against ICU; a day in a leap month carries the number of the month it
// follows. The first day after the table is lunar 2051 for ICU and has no lunar date here.
void TestLunarCalendar::everyDayMatchesIcu()
{
    IcuChinese icu;
    QVERIFY(icu.ok());
    int leapDays = 0;
    // Declared outside the loop because the checks after it use the day that follows the last one.
    QDate d(1901, 1, 1);
    const QDate last(2051, 2, 10);
    for (; d <= last; d = d.addDays(1)) {
        const IcuChinese::Day expected = icu.convert(d);
        const std::optional<LunarDate> got = lunar::SolarToLunar(d);
        if (!got || *got != expected.date)
            QFAIL(qPrintable(QStringLiteral("%1: got %2, ICU %3%4").arg(d.toString(Qt::ISODate), text(got),
                                                                         text(expected.date),
                                                                         expected.leap ? " (leap)" : "")));
        if (expected.leap)
            ++leapDays;
    }
    // Shows that ICU really reported leap months: 55 of at least 29 days make 1595 or more, well
    // above the limit of 1450.
    QVERIFY(leapDays > 50 * 29);  // 55 leap months in 150 years
    QCOMPARE(icu.convert(d).date, (LunarDate{2051, 1, 1}));
    QVERIFY(!lunar::SolarToLunar(d));
}

// Nothing here needs an application object or an event loop.
QTEST_APPLESS_MAIN(TestLunarCalendar)
#include "tst_lunar_calendar.moc"
