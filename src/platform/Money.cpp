#include "platform/Money.h"

#include <algorithm>
#include <cmath>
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
    bool ok = false;
    Fixed4 f = fromString(text, &ok);
    return ok ? f : fromUnits(std::llround(v * double(kScale)));
}

Fixed4 Fixed4::fromString(const QString& input, bool* ok, Rounding rounding)
{
    QString t = input.trimmed();
    t.remove(u',');
    if (ok)
        *ok = false;
    if (t.isEmpty())
        return {};
    // Exponent forms come from doubles; hand them to the double path.
    if (t.contains(u'e', Qt::CaseInsensitive)) {
        bool dok = false;
        const double d = t.toDouble(&dok);
        if (!dok || !std::isfinite(d) || std::fabs(d) * double(kScale) >= 9.2e18)
            return {};
        if (ok)
            *ok = true;
        return fromUnits(std::llround(d * double(kScale)));
    }
    bool neg = false;
    int i = 0;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        i = 1;
    }
    __int128 units = 0;
    int fracDigits = 0;
    int firstDropped = -1;    // the fifth decimal
    bool droppedRest = false; // any non-zero decimal after it
    bool seenDigit = false;
    bool seenPoint = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.') {
            if (seenPoint)
                return {};
            seenPoint = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > '9')
            return {};
        seenDigit = true;
        const int d = c.unicode() - '0';
        if (!seenPoint || fracDigits < 4) {
            units = units * 10 + d;
            if (seenPoint)
                ++fracDigits;
            if (units > kMaxUnits * 10) // far out of range; stop before __int128 could overflow
                return {};
        } else if (firstDropped < 0) {
            firstDropped = d;
        } else if (d != 0) {
            droppedRest = true;
        }
    }
    if (!seenDigit)
        return {};
    for (; fracDigits < 4; ++fracDigits)
        units *= 10;
    if (firstDropped >= 0) {
        // The dropped decimals as a remainder r of 10 (a non-zero tail makes an exact half more).
        const __int128 r = firstDropped * 2 + (droppedRest ? 1 : 0);
        if (roundsUp(units, r, 20, rounding))
            ++units;
    }
    if (neg)
        units = -units;
    if (units > kMaxUnits || units < kMinUnits)
        return {};
    if (ok)
        *ok = true;
    return fromUnits(std::int64_t(units));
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
        bool ok = false;
        const Fixed4 f = fromString(v.toString(), &ok);
        // Text that is a number but too large is refused rather than read as 0.
        if (!ok) {
            bool isNumber = false;
            const double d = v.toString().trimmed().remove(u',').toDouble(&isNumber);
            if (isNumber && std::isfinite(d) && std::fabs(d) * double(kScale) >= 9.2e18)
                outOfRange();
        }
        return f;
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
    const std::uint64_t p = std::uint64_t(pow10(decimals));
    QString s = QString::number(a / p);
    if (decimals > 0)
        s += u'.' + QString::number(a % p).rightJustified(decimals, u'0');
    return neg ? u'-' + s : s;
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

double round4(double v)
{
    return Fixed4::fromDouble(v).toDouble();
}

} // namespace money
