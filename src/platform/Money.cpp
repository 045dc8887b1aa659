#include "platform/Money.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace money {

namespace {

constexpr __int128 kMaxUnits = std::numeric_limits<std::int64_t>::max();
constexpr __int128 kMinUnits = std::numeric_limits<std::int64_t>::min();

[[noreturn]] void outOfRange() { throw OutOfRange("Fixed4: value out of range"); }

std::int64_t checked(__int128 units)
{
    if (units > kMaxUnits || units < kMinUnits)
        outOfRange();
    return std::int64_t(units);
}

// Whether a magnitude q with remainder r of divisor d goes up by one.
bool roundsUp(__int128 q, __int128 r, __int128 d, Rounding rounding)
{
    switch (rounding) {
    case Rounding::HalfEven:
        return 2 * r > d || (2 * r == d && (q & 1) != 0);
    case Rounding::HalfAwayFromZero:
        return 2 * r >= d;
    case Rounding::TowardZero:
        return false;
    }
    return false;
}

// num / den rounded as asked; den != 0.
__int128 divRound(__int128 num, __int128 den, Rounding rounding)
{
    const bool neg = (num < 0) != (den < 0);
    const __int128 n = num < 0 ? -num : num;
    const __int128 d = den < 0 ? -den : den;
    __int128 q = n / d;
    if (roundsUp(q, n % d, d, rounding))
        ++q;
    return neg ? -q : q;
}

std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

Fixed4 Fixed4::fromDouble(double v)
{
    if (v == 0) // most figures of a large report
        return {};
    if (!std::isfinite(v))
        return {};
    if (std::fabs(v) * double(kScale) >= 9.2e18)
        outOfRange();
    // Away from half a unit the scaled value rounds as its decimal text does; values of up to a
    // million are closer to their text than a hundredth of a unit.
    const double scaled = v * double(kScale);
    if (std::fabs(scaled) < 1e10) {
        const double fraction = std::fabs(scaled - std::trunc(scaled));
        if (std::fabs(fraction - 0.5) > 0.01)
            return fromUnits(std::llround(scaled));
    }
    // Round through the shortest decimal text so that 0.145 stays 0.145 and not 0.14499999.
    const QString text = QString::number(v, 'g', 15);
    const NumberReading r = readNumber(text, Rounding::HalfAwayFromZero, 0);
    return r.ok() ? r.value : fromUnits(std::llround(v * double(kScale)));
}

NumberReading readNumber(const QString& input, Rounding rounding, std::int64_t limit, int decimals)
{
    // Full-width forms to ASCII; blanks (the ideographic space too) trimmed.
    QString t = input.trimmed();
    for (QChar& c : t) {
        const char16_t u = c.unicode();
        if ((u >= 0xFF10 && u <= 0xFF19) || u == 0xFF0E || u == 0xFF0C || u == 0xFF0D || u == 0xFF0B || u == 0xFF45 || u == 0xFF25)
            c = QChar(char16_t(u - 0xFEE0));
    }
    if (t.isEmpty())
        return {{}, NumberProblem::Empty};
    const NumberReading junk{{}, NumberProblem::NotANumber};
    const auto digit = [&](qsizetype i) { return i < t.size() && t[i] >= u'0' && t[i] <= u'9'; };

    qsizetype i = 0;
    bool neg = false;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        i = 1;
    }
    // Whole digits, with commas only between groups of three.
    QString digits; // whole and decimal digits, without the point
    qsizetype whole = 0;
    qsizetype group = 0; // digits since the last comma
    bool comma = false;
    for (; i < t.size() && (digit(i) || t[i] == u','); ++i) {
        if (t[i] == u',') {
            if (whole == 0 || (comma ? group != 3 : group > 3))
                return junk;
            comma = true;
            group = 0;
            continue;
        }
        digits += t[i];
        ++whole;
        ++group;
    }
    if (comma && group != 3)
        return junk;
    if (i < t.size() && t[i] == u'.') {
        for (++i; digit(i); ++i)
            digits += t[i];
    }
    if (digits.isEmpty())
        return junk;
    // Exponent: where the point goes, counted in digits from the start of `digits`.
    qint64 point = whole;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool expNeg = false;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
            expNeg = t[i] == u'-';
            ++i;
        }
        if (!digit(i))
            return junk;
        qint64 exp = 0;
        for (; digit(i); ++i)
            exp = std::min<qint64>(exp * 10 + (t[i].unicode() - '0'), 1000000);
        point += expNeg ? -exp : exp;
    }
    if (i != t.size())
        return junk;

    // Leading zeros carry nothing.
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == u'0')
        ++lead;
    if (lead == digits.size())
        return {{}, NumberProblem::None};
    digits.remove(0, lead);
    point -= lead;
    // The first digit is not zero: the magnitude is at least 10^(point-1).
    const int limitDigits = limit > 0 ? int(QString::number(limit).size() - 1) : 15;
    if (point > limitDigits)
        return {{}, NumberProblem::OutOfRange};

    // The digits that make the units (four decimals), then the dropped rest for rounding.
    const qint64 kept = point + 4; // may be <= 0: every digit lies below the fourth decimal
    __int128 units = 0;
    for (qint64 k = 0; k < kept; ++k)
        units = units * 10 + (k < digits.size() ? digits[k].unicode() - '0' : 0);
    int firstDropped = 0;
    bool droppedRest = false;
    if (kept < 0) {
        droppedRest = true; // the digits lie past the fifth decimal and are not all zero
    } else {
        if (kept < digits.size())
            firstDropped = digits[kept].unicode() - '0';
        for (qint64 k = kept + 1; k < digits.size(); ++k)
            droppedRest = droppedRest || digits[k] != u'0';
    }
    if (roundsUp(units, firstDropped * 2 + (droppedRest ? 1 : 0), 20, rounding))
        ++units;
    if (neg)
        units = -units;
    const bool fits = limit > 0 ? units < __int128(limit) * Fixed4::kScale && units > -__int128(limit) * Fixed4::kScale
                                : units <= kMaxUnits && units >= kMinUnits;
    if (!fits)
        return {{}, NumberProblem::OutOfRange};
    Fixed4 value = Fixed4::fromUnits(std::int64_t(units));
    if (decimals < 4) {
        try {
            value = value.rounded(decimals, rounding);
        } catch (const OutOfRange&) {
            return {{}, NumberProblem::OutOfRange};
        }
    }
    // A digit that is not 0 was read: the figure is not 0.
    if (value.isZero())
        return {{}, NumberProblem::RoundsToZero};
    return {value, NumberProblem::None};
}

std::optional<Fixed4> storableProduct(std::initializer_list<Fixed4> factors)
{
    try {
        Fixed4 product = Fixed4::fromInt(1);
        for (const Fixed4 f : factors)
            product = product * f;
        if (storable(product))
            return product;
    } catch (const OutOfRange&) {
    }
    return std::nullopt;
}

QString productText(std::initializer_list<Fixed4> factors)
{
    const std::optional<Fixed4> product = storableProduct(factors);
    return product ? moneyText(*product) : QString();
}

QString numberProblemText(NumberProblem problem, const QString& field, const QString& text)
{
    switch (problem) {
    case NumberProblem::None:
        return {};
    case NumberProblem::Empty:
        return field + QStringLiteral("不能为空");
    case NumberProblem::NotANumber:
        return field + QStringLiteral("不是数字：") + text;
    case NumberProblem::OutOfRange:
        return field + QStringLiteral("超出范围：") + text;
    case NumberProblem::RoundsToZero:
        return field + QStringLiteral("太小，会舍入为0：") + text;
    }
    return {};
}

Fixed4 Fixed4::fromString(const QString& input, bool* ok, Rounding rounding)
{
    const NumberReading r = readNumber(input, rounding);
    if (ok)
        *ok = r.ok();
    return r.value;
}

Fixed4 Fixed4::fromVariant(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return fromInt(v.toLongLong());
    case QMetaType::ULongLong:
        if (v.toULongLong() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            outOfRange();
        return fromInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::Bool:
        return fromInt(v.toBool() ? 1 : 0);
    default: {
        // Texts of computed values (grid cells, report fields) may exceed what an operator
        // types: only Fixed4's own range applies. Too large is refused rather than read as 0.
        const NumberReading r = readNumber(v.toString(), Rounding::HalfAwayFromZero, 0);
        if (r.problem == NumberProblem::OutOfRange)
            outOfRange();
        return r.value;
    }
    }
}

QString Fixed4::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const std::int64_t step = pow10(4 - decimals);
    const __int128 r = divRound(m_units, step, Rounding::HalfAwayFromZero);
    const bool neg = r < 0;
    const std::uint64_t a = std::uint64_t(neg ? -r : r);
    // Written from the right into a buffer: the posting's notes and log line format several.
    char16_t text[48];
    char16_t* end = text + std::size(text);
    char16_t* at = end;
    std::uint64_t v = a;
    for (int i = 0; i < decimals; ++i, v /= 10)
        *--at = char16_t(u'0' + v % 10);
    if (decimals > 0)
        *--at = u'.';
    do {
        *--at = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (neg)
        *--at = u'-';
    return QString::fromUtf16(at, end - at);
}

Fixed4 Fixed4::rounded(int decimals, Rounding rounding) const
{
    decimals = std::clamp(decimals, 0, 4);
    const std::int64_t step = pow10(4 - decimals);
    return fromUnits(checked(divRound(m_units, step, rounding) * step));
}

Fixed4 Fixed4::operator-() const { return fromUnits(checked(-__int128(m_units))); }
Fixed4 Fixed4::operator+(Fixed4 o) const { return fromUnits(checked(__int128(m_units) + o.m_units)); }
Fixed4 Fixed4::operator-(Fixed4 o) const { return fromUnits(checked(__int128(m_units) - o.m_units)); }

Fixed4 Fixed4::mul(Fixed4 o, Rounding rounding) const
{
    return fromUnits(checked(divRound(__int128(m_units) * o.m_units, kScale, rounding)));
}

Fixed4 Fixed4::div(Fixed4 o, Rounding rounding) const
{
    if (o.m_units == 0)
        return {};
    return fromUnits(checked(divRound(__int128(m_units) * kScale, o.m_units, rounding)));
}

Figure Figure::beyond(double v)
{
    Figure f;
    f.m_exact.reset();
    f.m_beyond = v;
    return f;
}

Figure Figure::fromDouble(double v)
{
    try {
        return Fixed4::fromDouble(v);
    } catch (const OutOfRange&) {
        return beyond(v);
    }
}

Figure Figure::fromVariant(const QVariant& v)
{
    try {
        return Fixed4::fromVariant(v);
    } catch (const OutOfRange&) {
        return beyond(v.toDouble());
    }
}

QString Figure::toString(int decimals) const
{
    return m_exact ? m_exact->toString(decimals) : QString::number(m_beyond, 'f', std::clamp(decimals, 0, 4));
}

Figure Figure::operator+(const Figure& o) const
{
    if (m_exact && o.m_exact)
        if (const __int128 u = __int128(m_exact->units()) + o.m_exact->units(); u <= kMaxUnits && u >= kMinUnits)
            return Fixed4::fromUnits(std::int64_t(u));
    return beyond(toDouble() + o.toDouble());
}

Figure Figure::operator-() const
{
    if (m_exact && m_exact->units() != std::numeric_limits<std::int64_t>::min())
        return -*m_exact;
    return beyond(-toDouble());
}

Figure Figure::operator-(const Figure& o) const { return *this + -o; }

Figure Figure::mul(const Figure& o, Rounding rounding) const
{
    if (m_exact && o.m_exact) {
        try {
            return m_exact->mul(*o.m_exact, rounding);
        } catch (const OutOfRange&) {
        }
    }
    return beyond(toDouble() * o.toDouble());
}

double round4(double v)
{
    return Fixed4::fromDouble(v).toDouble();
}

QString plainText(Fixed4 v)
{
    QString text = v.toString(4);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

} // namespace money
