#include "platform/Money.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace money {

namespace {

// Divides rounding half away from zero.
std::int64_t divRound(__int128 num, __int128 den)
{
    if (den == 0)
        return 0;
    const bool neg = (num < 0) != (den < 0);
    __int128 n = num < 0 ? -num : num;
    const __int128 d = den < 0 ? -den : den;
    __int128 q = (n + d / 2) / d;
    return std::int64_t(neg ? -q : q);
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
    // Round through the shortest decimal text so that 0.145 stays 0.145 and not 0.14499999.
    const QString text = QString::number(v, 'g', 15);
    bool ok = false;
    Fixed4 f = fromString(text, &ok);
    return ok ? f : fromUnits(std::llround(v * double(kScale)));
}

Fixed4 Fixed4::fromString(const QString& input, bool* ok)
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
        if (!dok || !std::isfinite(d))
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
    __int128 whole = 0;
    __int128 frac = 0;
    int fracDigits = 0;
    bool seenDigit = false;
    bool seenPoint = false;
    int roundDigit = -1;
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
        if (!seenPoint) {
            whole = whole * 10 + d;
            if (whole > std::numeric_limits<std::int64_t>::max() / kScale)
                return {};
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (roundDigit < 0) {
            roundDigit = d;
        }
    }
    if (!seenDigit)
        return {};
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    __int128 units = whole * kScale + frac;
    if (roundDigit >= 5)
        ++units;
    if (ok)
        *ok = true;
    return fromUnits(std::int64_t(neg ? -units : units));
}

Fixed4 Fixed4::fromVariant(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromInt(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::Bool:
        return fromInt(v.toBool() ? 1 : 0);
    default:
        return fromString(v.toString());
    }
}

QString Fixed4::toString(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const std::int64_t step = pow10(4 - decimals);
    const std::int64_t r = divRound(m_units, step);
    const bool neg = r < 0;
    const std::uint64_t a = neg ? std::uint64_t(-r) : std::uint64_t(r);
    const std::uint64_t p = std::uint64_t(pow10(decimals));
    QString s = QString::number(a / p);
    if (decimals > 0)
        s += u'.' + QString::number(a % p).rightJustified(decimals, u'0');
    return neg ? u'-' + s : s;
}

Fixed4 Fixed4::rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    const std::int64_t step = pow10(4 - decimals);
    return fromUnits(divRound(m_units, step) * step);
}

Fixed4 Fixed4::operator*(Fixed4 o) const
{
    return fromUnits(divRound(__int128(m_units) * o.m_units, kScale));
}

Fixed4 Fixed4::operator/(Fixed4 o) const
{
    if (o.m_units == 0)
        return {};
    return fromUnits(divRound(__int128(m_units) * kScale, o.m_units));
}

double round4(double v)
{
    return Fixed4::fromDouble(v).toDouble();
}

} // namespace money
