/*
 * Checks the fixed-point money arithmetic, which counts in units of 1/10000, together with the
 * reader that turns text into it and the figure type that carries on in floating point beyond its
 * range. Table functions fill typed columns, and the test of the same name fetches one row at a
 * time and compares results by raw units, by formatted text or by the reported problem. Refusal
 * takes two forms here: reading text reports a problem and leaves zero units, while arithmetic and
 * conversion that overflow throw `OutOfRange`. The cases share no state, so they can run in any
 * order.
 */
#include "platform/Money.h"
#include "platform/NumberText.h"
#include "platform/forms/FormKit.h"

#include <QtTest>

#include <limits>

// QTest keeps table cells by metatype, so a type of the code under test must be declared here
// before `addColumn` and `QFETCH` can use it. The declaration has to stay at namespace scope,
// ahead of the class.
Q_DECLARE_METATYPE(money::NumberProblem)
Q_DECLARE_METATYPE(money::Figure)

using money::Fixed4;

// QTest runs the private slots as test functions and pairs a slot with its table purely by name:
// `parsing_data` runs first, then `parsing` once for each row. Renaming one of a pair without the
// other separates the test from its rows, and its `QFETCH` calls would then find no data.
class TestMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsing_data();
    void parsing();
    void arithmeticStaysExact();
    void roundingHalfAwayFromZero_data();
    void roundingHalfAwayFromZero();
    void fromDoubleSurvivesBinaryNoise();
    void namedRounding_data();
    void namedRounding();
    void placesKept_data();
    void placesKept();
    void outOfRangeIsRefused();
    void figuresBeyondFixed4_data();
    void figuresBeyondFixed4();
};

void TestMoney::parsing_data()
{
    // The texts an operator types or a workbook cell holds, and what the one reader makes of
    // them: the value in units of 1/10000, or the refusal.
    using P = money::NumberProblem;
    // Column names and types must match the `QFETCH` calls in `parsing` exactly, because they are
    // looked up at run time. A refused row expects 0 units, which is also what a genuine zero
    // gives, so the problem column is what tells the two apart.
    QTest::addColumn<QString>("text");
    QTest::addColumn<P>("problem");
    QTest::addColumn<qint64>("units");
    QTest::newRow("whole") << "12" << P::None << qint64(120000);
    QTest::newRow("negative") << "-3.5" << P::None << qint64(-35000);
    // A comma only separates thousands: one to three digits before the first comma and exactly
    // three after each. "1,500.00" is 1500, or 15000000 units, while "1,5" is refused rather than
    // guessed to be 1.5 or 15.
    QTest::newRow("1,500.00: thousands") << "1,500.00" << P::None << qint64(15000000);
    QTest::newRow("groups of three") << "-12,345,678.9" << P::None << qint64(-123456789000);
    QTest::newRow("1,5: decimal comma") << "1,5" << P::NotANumber << qint64(0);
    QTest::newRow("group of two") << "1,50" << P::NotANumber << qint64(0);
    QTest::newRow("group of four") << "1,5000" << P::NotANumber << qint64(0);
    QTest::newRow("four before a comma") << "1500,000" << P::NotANumber << qint64(0);
    QTest::newRow("leading comma") << ",500" << P::NotANumber << qint64(0);
    QTest::newRow("trailing comma") << "1," << P::NotANumber << qint64(0);
    QTest::newRow("comma in decimals") << "1.500,5" << P::NotANumber << qint64(0);
    // The exponent is applied before rounding to units: 1.5e-4 is 0.00015, or 1.5 units, and the
    // half goes away from zero to 2.
    QTest::newRow("1.5e-4: exponent, rounded") << "1.5e-4" << P::None << qint64(2);
    QTest::newRow("exponent up") << "2.5E3" << P::None << qint64(25000000);
    // Full-width digits, signs, points and commas read like their ASCII forms, as an East Asian
    // input method may produce them. That does not extend to digits of other scripts, as the last
    // row of the table shows.
    QTest::newRow("１２: full-width") << "１２" << P::None << qint64(120000);
    QTest::newRow("full-width sign, point, comma") << "－１，２００．５" << P::None << qint64(-12005000);
    QTest::newRow("1e300") << "1e300" << P::OutOfRange << qint64(0);
    // This value would fit in 64-bit units; it is refused by the default reading limit, which is
    // far narrower than the type's own range.
    QTest::newRow("99999999999.9999") << "99999999999.9999" << P::OutOfRange << qint64(0);
    QTest::newRow("just below the limit") << "-9,999,999,999.9999" << P::None << qint64(-99999999999999);
    // The limit has to hold for the rounded value. 9999999999.99995 is below 10000000000 as
    // written, but its half unit rounds up to exactly that, and the limit itself is already out of
    // range.
    QTest::newRow("rounds up to the limit") << "9999999999.99995" << P::OutOfRange << qint64(0);
    // A figure that is not 0 never reads as 0.
    QTest::newRow("tiny exponent") << "1E-300" << P::RoundsToZero << qint64(0);
    QTest::newRow("fifth decimal") << "0.00001" << P::RoundsToZero << qint64(0);
    QTest::newRow("negative fifth decimal") << "-0.00001" << P::RoundsToZero << qint64(0);
    // A written zero is a valid figure, even with a sign and decimals. Only text with a nonzero
    // digit that would end up as 0 units is reported as `RoundsToZero`.
    QTest::newRow("zero with decimals") << "-0.0000" << P::None << qint64(0);
    QTest::newRow("--1") << "--1" << P::NotANumber << qint64(0);
    QTest::newRow("empty") << "" << P::Empty << qint64(0);
    // The text mixes ordinary spaces with U+3000, the ideographic space. Both count as blank, so
    // the answer is `Empty` and not `NotANumber`.
    QTest::newRow("blanks") << " \u3000 " << P::Empty << qint64(0);
    QTest::newRow("fifth decimal rounds up") << "0.00005" << P::None << qint64(1);
    QTest::newRow("fifth decimal rounds down") << "0.00004" << P::RoundsToZero << qint64(0);
    QTest::newRow("negative rounds away") << "-0.00005" << P::None << qint64(-1);
    QTest::newRow("leading point") << ".5" << P::None << qint64(5000);
    QTest::newRow("junk") << "12a" << P::NotANumber << qint64(0);
    QTest::newRow("two points") << "1.2.3" << P::NotANumber << qint64(0);
    QTest::newRow("sign only") << "-" << P::NotANumber << qint64(0);
    QTest::newRow("exponent without digits") << "1e" << P::NotANumber << qint64(0);
    QTest::newRow("infinity") << "inf" << P::NotANumber << qint64(0);
    QTest::newRow("other script's digits") << "\u0661\u0662" << P::NotANumber << qint64(0);
}

void TestMoney::parsing()
{
    QFETCH(QString, text);
    QFETCH(money::NumberProblem, problem);
    QFETCH(qint64, units);
    const money::NumberReading r = money::readNumber(text);
    QCOMPARE(r.problem, problem);
    QCOMPARE(r.value.units(), units);
    // The flag starts as the opposite of the expected answer, so a `fromString` that forgot to set
    // it would fail the comparison below.
    bool parsed = !r.ok();
    QCOMPARE(Fixed4::fromString(text, &parsed).units(), units);
    QCOMPARE(parsed, r.ok());
    // The refusal names the field and quotes the text.
    if (!r.ok())
        QVERIFY(money::numberProblemText(r.problem, QStringLiteral("单价"), text).startsWith(QStringLiteral("单价")));
}

// A box or column of fewer places: the figure rounded to them, refused when that makes 0 of it.
void TestMoney::placesKept_data()
{
    using P = money::NumberProblem;
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<P>("problem");
    QTest::addColumn<qint64>("units");
    // Half of the last kept place decides. With two decimals, 0.004 is 40 units out of 100 and
    // would vanish, so it is refused; 0.005 is 50 units and becomes 100. 1.2345 kept to three
    // decimals goes from 12345 to 12350 units.
    QTest::newRow("0.004 of an amount") << "0.004" << 2 << P::RoundsToZero << qint64(0);
    QTest::newRow("-0.004 of an amount") << "-0.004" << 2 << P::RoundsToZero << qint64(0);
    QTest::newRow("0.005 of an amount") << "0.005" << 2 << P::None << qint64(100);
    QTest::newRow("0.0004 of a quantity") << "0.0004" << 3 << P::RoundsToZero << qint64(0);
    QTest::newRow("0.0005 of a quantity") << "0.0005" << 3 << P::None << qint64(10);
    QTest::newRow("1.2345 of a quantity") << "1.2345" << 3 << P::None << qint64(12350);
    QTest::newRow("0.00 of an amount") << "0.00" << 2 << P::None << qint64(0);
    QTest::newRow("0.4 of whole numbers") << "0.4" << 0 << P::RoundsToZero << qint64(0);
}

void TestMoney::placesKept()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(money::NumberProblem, problem);
    QFETCH(qint64, units);
    const money::NumberReading r = money::readNumber(text, money::Rounding::HalfAwayFromZero, money::kEntryLimit, decimals);
    QCOMPARE(r.problem, problem);
    QCOMPARE(r.value.units(), units);
    // The refusals in this table are all `RoundsToZero`, so the whole message can be compared:
    // field name, reason, then the text as typed. A row refused for another reason would need its
    // own wording here.
    if (!r.ok())
        QCOMPARE(money::numberProblemText(r.problem, QStringLiteral("单价"), text), QStringLiteral("单价太小，会舍入为0：") + text);
}

void TestMoney::arithmeticStaysExact()
{
    // Ten thousand additions of 0.1 are exactly 1000 (doubles drift).
    Fixed4 sum;
    // 0.1 is 1000 units, so the sum is 10000 × 1000 = 10000000 units, which is 1000 with nothing
    // lost on the way.
    for (int i = 0; i < 10000; ++i)
        sum += Fixed4::fromString(QStringLiteral("0.1"));
    QCOMPARE(sum, Fixed4::fromInt(1000));
    QCOMPARE(sum.toString(2), QStringLiteral("1000.00"));

    // Price × quantity rounds to four decimals; division by zero gives zero.
    QCOMPARE((Fixed4::fromString(QStringLiteral("3.3333")) * Fixed4::fromString(QStringLiteral("3"))).toString(4),
             QStringLiteral("9.9999"));
    // The quotient is 33333.33… units and is cut to the nearest one, 33333.
    QCOMPARE((Fixed4::fromInt(10) / Fixed4::fromInt(3)).toString(4), QStringLiteral("3.3333"));
    QCOMPARE((Fixed4::fromInt(10) / Fixed4()).units(), qint64(0));
    QVERIFY((Fixed4::fromInt(2) - Fixed4::fromInt(2)).isZero());
    // Truncation drops the fraction toward zero; a floor would give -8.
    QCOMPARE(Fixed4::fromString(QStringLiteral("-7.9")).truncated(), qint64(-7));
}

void TestMoney::roundingHalfAwayFromZero_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    QTest::newRow("money up") << "2.345" << 2 << "2.35";
    QTest::newRow("money negative") << "-2.345" << 2 << "-2.35";
    QTest::newRow("money down") << "2.3449" << 2 << "2.34";
    QTest::newRow("quantity") << "1.0005" << 3 << "1.001";
    // A negative value that rounds to nothing must lose its sign as well, so "-0.00" never shows.
    QTest::newRow("small negative to zero") << "-0.004" << 2 << "0.00";
    QTest::newRow("whole") << "7" << 0 << "7";
}

void TestMoney::roundingHalfAwayFromZero()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    const Fixed4 v = Fixed4::fromString(value);
    QCOMPARE(v.toString(decimals), shown);
    // `toString` rounds by itself, so formatting directly and rounding first must show the same
    // text.
    QCOMPARE(v.rounded(decimals).toString(decimals), shown);
    // The widest values keep every digit.
    QCOMPARE(Fixed4::fromUnits(std::numeric_limits<std::int64_t>::max()).toString(4), QStringLiteral("922337203685477.5807"));
    // The minimum has no positive counterpart in 64 bits, so its digits cannot be obtained by
    // simply negating the signed value.
    QCOMPARE(Fixed4::fromUnits(std::numeric_limits<std::int64_t>::min()).toString(4), QStringLiteral("-922337203685477.5808"));
}

void TestMoney::fromDoubleSurvivesBinaryNoise()
{
    // 1.005 is 1.00499999999999989... as a double; stored values must read back as written.
    QCOMPARE(Fixed4::fromDouble(1.005).toString(4), QStringLiteral("1.0050"));
    // The sum is 0.30000000000000004 as a double; the excess lies far below half a unit.
    QCOMPARE(Fixed4::fromDouble(0.1 + 0.2).toString(4), QStringLiteral("0.3000"));
    QCOMPARE(Fixed4::fromVariant(QVariant()).units(), qint64(0));
    QCOMPARE(Fixed4::fromVariant(QVariant(QStringLiteral("12.5"))).toString(2), QStringLiteral("12.50"));
    QCOMPARE(money::round4(2.00004999), 2.0);

    // Every double reads as its 15-digit decimal text does: amounts with up to six decimals,
    // half units with binary noise either side, sums of doubles, large and negative values.
    QList<double> values;
    // Odd multiples of 0.00005 fall exactly on half a unit, where a tiny error changes the result;
    // the 1e-12 shifts put values just to either side. The largest products stay near 1e9, inside
    // the default reading limit, so the text side is not refused for size.
    for (int i = -200000; i <= 200000; i += 7)
        values << i / 1000.0 << i / 100000.0 << i * 0.00005 << i * 0.00005 + 1e-12 << i * 0.00005 - 1e-12
               << i * 1.1 + 0.1 + 0.2 << i * 4999.99995 << i / 3.0;
    values << 999999.99995 << -999999.99995 << 1e10 / 3 << 123456789.00005 << 1.00005 << 2.00015 << 0.00005;
    for (double v : values) {
        // Fifteen significant digits drop the binary noise, so 1.005 prints as "1.005". Near zero
        // the text may be refused: -0.00003 rounds to nothing, `fromString` then returns zero
        // units, and `fromDouble` has to give zero too.
        const Fixed4 byText = Fixed4::fromString(QString::number(v, 'g', 15));
        if (Fixed4::fromDouble(v) != byText)
            QFAIL(qPrintable(QStringLiteral("%1: %2, text %3").arg(v, 0, 'g', 17).arg(Fixed4::fromDouble(v).toString(4), byText.toString(4))));
    }
}

void TestMoney::namedRounding_data()
{
    // value as text (parsed exactly, extra decimals kept for the rounding), decimals, and the
    // result of half to even, half away from zero and toward zero ("refused": a figure that is not
    // 0 is never read as 0).
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("even");
    QTest::addColumn<QString>("away");
    QTest::addColumn<QString>("toward");
    // Rows with more than four decimals ask for four, so only parsing rounds them. Asking for
    // fewer would round twice: 0.12495 becomes 0.1250 and then 0.13 away from zero, although 0.12
    // is nearer.
    QTest::newRow("0.00005") << "0.00005" << 4 << "refused" << "0.0001" << "refused";
    QTest::newRow("0.00015") << "0.00015" << 4 << "0.0002" << "0.0002" << "0.0001";
    QTest::newRow("0.000051 is past half") << "0.000051" << 4 << "0.0001" << "0.0001" << "refused";
    QTest::newRow("-0.00015") << "-0.00015" << 4 << "-0.0002" << "-0.0002" << "-0.0001";
    QTest::newRow("-0.00025") << "-0.00025" << 4 << "-0.0002" << "-0.0003" << "-0.0002";
    // The tie rows show where the methods part: 2.5 goes to 2 under half to even and 3.5 to 4,
    // while half away from zero gives 3 and 4. 2.6 is no tie, so both give 3.
    QTest::newRow("2.5 whole") << "2.5" << 0 << "2" << "3" << "2";
    QTest::newRow("3.5 whole") << "3.5" << 0 << "4" << "4" << "3";
    QTest::newRow("-2.5 whole") << "-2.5" << 0 << "-2" << "-3" << "-2";
    QTest::newRow("2.6 whole") << "2.6" << 0 << "3" << "3" << "2";
    QTest::newRow("0.125 money") << "0.125" << 2 << "0.12" << "0.13" << "0.12";
    QTest::newRow("0.135 money") << "0.135" << 2 << "0.14" << "0.14" << "0.13";
}

void TestMoney::namedRounding()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, even);
    QFETCH(QString, away);
    QFETCH(QString, toward);
    const auto round = [&](money::Rounding r) {
        bool ok = false;
        // Parsing rounds the fifth decimal with the same method; rounding again to fewer
        // decimals must not round twice (2.5 has no fifth decimal).
        const Fixed4 v = Fixed4::fromString(value, &ok, r);
        return ok ? v.rounded(decimals, r).toString(decimals) : QStringLiteral("refused");
    };
    QCOMPARE(round(money::Rounding::HalfEven), even);
    QCOMPARE(round(money::Rounding::HalfAwayFromZero), away);
    QCOMPARE(round(money::Rounding::TowardZero), toward);
    // Up to four decimals are parsed exactly whatever the method, so the default parse can feed
    // the three named functions. With a fifth decimal, parsing would already have rounded half
    // away from zero.
    if (value.size() - value.indexOf(u'.') - 1 <= 4) {
        const Fixed4 v = Fixed4::fromString(value);
        QCOMPARE(v.roundHalfEven(decimals).toString(decimals), even);
        QCOMPARE(v.roundHalfAwayFromZero(decimals).toString(decimals), away);
        QCOMPARE(v.roundTowardZero(decimals).toString(decimals), toward);
    }

    // The same halves reached by arithmetic: 0.0001 / 2 and 0.0003 / 2.
    const Fixed4 tenThousandth = Fixed4::fromUnits(1);
    // Half a unit goes to the even neighbour 0, and 1.5 units on the next line go to 2. Unlike
    // parsing, arithmetic may turn a nonzero value into 0 without refusing.
    QCOMPARE(tenThousandth.div(Fixed4::fromInt(2), money::Rounding::HalfEven).toString(4), QStringLiteral("0.0000"));
    QCOMPARE(Fixed4::fromUnits(3).div(Fixed4::fromInt(2), money::Rounding::HalfEven).toString(4), QStringLiteral("0.0002"));
    QCOMPARE(tenThousandth.div(Fixed4::fromInt(2), money::Rounding::HalfAwayFromZero).toString(4), QStringLiteral("0.0001"));
    QCOMPARE(Fixed4::fromString(QStringLiteral("0.0001")).mul(Fixed4::fromString(QStringLiteral("0.5")), money::Rounding::HalfEven).units(), qint64(0));
}

void TestMoney::outOfRangeIsRefused()
{
    const Fixed4 max = Fixed4::fromUnits(std::numeric_limits<std::int64_t>::max());
    const Fixed4 min = Fixed4::fromUnits(std::numeric_limits<std::int64_t>::min());
    const Fixed4 one = Fixed4::fromInt(1);
    QVERIFY_THROWS_EXCEPTION(money::OutOfRange, max + one);
    QVERIFY_THROWS_EXCEPTION(money::OutOfRange, min - one);
    // The minimum is -2^63 units, and 2^63 is one more than the maximum, so neither its negation
    // nor its absolute value exists.
    QVERIFY_THROWS_EXCEPTION(money::OutOfRange, -min);
    QVERIFY_THROWS_EXCEPTION(money::OutOfRange, min.abs());
    Fixed4 acc = max;
    QVERIFY_THROWS_EXCEPTION(money::OutOfRange, acc += one);
    QCOMPARE(acc, max); // unchanged after the refusal
    // Products and quotients go through 128 bits: a large product is refused, not wrapped, and a
    // product that fits is exact even though units × units overflows 64 bits.
    const Fixed4 big = Fixed4::fromInt(100000000000); // 1e11
    QVERIFY_THROWS_EXCEPTION(money::OutOfRange, big * big);
    // Dividing by one unit multiplies by 10000: 1e11 becomes 1e15, above the largest value of
    // about 9.22e14.
    QVERIFY_THROWS_EXCEPTION(money::OutOfRange, big / Fixed4::fromUnits(1));
    QCOMPARE((big * Fixed4::fromString(QStringLiteral("0.5"))).toString(0), QStringLiteral("50000000000"));
    // The operands are 3e10 units each, so the raw product is 9e20, beyond 64 bits; scaled back by
    // 10000 it is 9e16 units and fits.
    QCOMPARE((Fixed4::fromInt(3000000) * Fixed4::fromInt(3000000)).toString(0), QStringLiteral("9000000000000"));
    QVERIFY_THROWS_EXCEPTION(money::OutOfRange, Fixed4::fromInt(std::numeric_limits<std::int64_t>::max() / 1000));
    // Rounding can overflow too: the maximum ends in 477.5807, and going up to the whole number
    // 478 passes the largest unit count.
    QVERIFY_THROWS_EXCEPTION(money::OutOfRange, max.rounded(0));
    QVERIFY_THROWS_EXCEPTION(money::OutOfRange, Fixed4::fromDouble(1e20));
    QVERIFY_THROWS_EXCEPTION(money::OutOfRange, Fixed4::fromVariant(QVariant(1e300)));
    QVERIFY_THROWS_EXCEPTION(money::OutOfRange, Fixed4::fromVariant(QVariant(QStringLiteral("99999999999999999999"))));

    // Parsing refuses what does not fit, in every spelling.
    for (const char* text : {"922337203685478", "-922337203685478", "99999999999999999999999999999999999999999",
                             "1e300", "922337203685477.5808"}) {
        // Starts true so that the refusal must actively clear it.
        bool ok = true;
        const Fixed4 v = Fixed4::fromString(QString::fromLatin1(text), &ok);
        QVERIFY2(!ok, text);
        QCOMPARE(v.units(), qint64(0));
    }
    // Texts of computed values read up to what Fixed4 holds.
    QCOMPARE(money::readNumber(QStringLiteral("922337203685477.5807"), money::Rounding::HalfAwayFromZero, 0).value, max);
    // A limit of 0 leaves only the range of `Fixed4` itself. The negative end reaches one unit
    // further than the positive one, so ….5808 is accepted with a minus sign and refused without
    // it.
    QCOMPARE(money::readNumber(QStringLiteral("-922337203685477.5808"), money::Rounding::HalfAwayFromZero, 0).value, min);
    // `fromVariant` also accepts grouped text, and reads values above the default limit for typed
    // entries.
    QCOMPARE(Fixed4::fromVariant(QVariant(QStringLiteral("123,456,789,012.5"))).toString(1), QStringLiteral("123456789012.5"));
}

// A figure read from the books never throws: exact while Fixed4 holds it, the number as read
// beyond; sums and products made from such figures follow, and none of them counts as storable.
void TestMoney::figuresBeyondFixed4_data()
{
    QTest::addColumn<money::Figure>("figure");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QString>("shown"); // toString(2)
    QTest::addColumn<bool>("storable");
    using money::Figure;
    // The figures are computed while the table is being built, so an operator that threw would
    // stop the test before its first row. The product is 999999999900000, just above the 9.22e14
    // that `Fixed4` holds.
    const Figure count = Figure::fromDouble(9999999999), cost = Figure::fromDouble(100000);
    QTest::newRow("stored, noise") << Figure::fromDouble(1.005) << true << "1.01" << true;
    // Fitting and being storable are separate questions: 2e11 is held exactly but is too large to
    // store.
    QTest::newRow("stored, beyond the books") << Figure::fromDouble(2e11) << true << "200000000000.00" << false;
    QTest::newRow("stored double beyond Fixed4") << Figure::fromDouble(1e16) << false << "10000000000000000.00" << false;
    QTest::newRow("stored integer beyond Fixed4") << Figure::fromVariant(QVariant(qlonglong(2000000000000000))) << false
                                                  << "2000000000000000.00" << false;
    QTest::newRow("stored text beyond Fixed4") << Figure::fromVariant(QVariant(QStringLiteral("1e16"))) << false
                                               << "10000000000000000.00" << false;
    QTest::newRow("NULL") << Figure::fromVariant(QVariant()) << true << "0.00" << true;
    QTest::newRow("none yet") << Figure() << true << "0.00" << true;
    QTest::newRow("count × cost") << count * cost << false << "999999999900000.00" << false;
    // Once a figure has left the exact range it stays inexact. The difference is 0, yet it neither
    // fits nor counts as storable.
    QTest::newRow("the product less itself") << count * cost - count * cost << false << "0.00" << false;
    // 10000099999 is above the limit for typed entries but still storable, so the two bounds
    // differ.
    QTest::newRow("exact sum") << count + cost << true << "10000099999.00" << true;
    // Beyond the range, the sum is made in doubles, which are 0.125 apart at this size. 477.5807
    // becomes 477.625, adding 1 gives 478.625, and two decimals show 478.63.
    QTest::newRow("sum past Fixed4") << Figure(Fixed4::fromUnits(std::numeric_limits<std::int64_t>::max())) + Figure(Fixed4::fromInt(1))
                                     << false << "922337203685478.63" << false;
    QTest::newRow("negated minimum") << -Figure(Fixed4::fromUnits(std::numeric_limits<std::int64_t>::min())) << false
                                     << "922337203685477.63" << false;
    QTest::newRow("half-even product") << Figure(Fixed4::fromUnits(1)).mul(Fixed4::fromString(QStringLiteral("0.5")), money::Rounding::HalfEven)
                                       << true << "0.00" << true;
}

void TestMoney::figuresBeyondFixed4()
{
    QFETCH(money::Figure, figure);
    QFETCH(bool, fits);
    QFETCH(QString, shown);
    QFETCH(bool, storable);
    QCOMPARE(figure.fits(), fits);
    QCOMPARE(figure.toString(2), shown);
    QCOMPARE(money::storable(figure), storable);
    // `toDb` hands over the value even when the figure is not storable, so callers must ask
    // `storable` before writing.
    QCOMPARE(figure.toDb().toDouble(), figure.toDouble());
    if (fits)
        QCOMPARE(figure.toDouble(), figure.exact()->toDouble());
    // What an operator reads of a figure no check named is in the program's language.
    QCOMPARE(formkit::errorText(money::OutOfRange("Fixed4: value out of range")), money::OutOfRange::text());
}

// Runs the tests without creating an application object, so a test that needs an event loop would
// need a different main macro. The moc output is included after it because a class with `Q_OBJECT`
// defined in a source file needs its generated code compiled in the same unit.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
