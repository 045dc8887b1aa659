#pragma once
// Exact fixed-point values with four decimals for money, prices, quantities and rates.
// Stored in the database as REAL rounded to four decimals (see docs/storage.md).
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

namespace money {

class Fixed4 {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Fixed4() = default;
    static constexpr Fixed4 fromUnits(std::int64_t units) { Fixed4 f; f.m_units = units; return f; }
    static constexpr Fixed4 fromInt(std::int64_t whole) { return fromUnits(whole * kScale); }
    // Rounds half away from zero to four decimals.
    static Fixed4 fromDouble(double v);
    // Parses "12", "-3.5", "1,234.56"; more than four decimals are rounded. ok=false on junk.
    static Fixed4 fromString(const QString& text, bool* ok = nullptr);
    // NULL and non-numbers read as 0, as the stored columns do.
    static Fixed4 fromVariant(const QVariant& v);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(kScale); }
    // The value to store: a double with four decimals.
    QVariant toDb() const { return QVariant(toDouble()); }
    // Fixed number of decimals (0..4), rounded half away from zero.
    QString toString(int decimals) const;

    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }
    constexpr Fixed4 abs() const { return fromUnits(m_units < 0 ? -m_units : m_units); }
    // Rounds to the given number of decimals (0..4), half away from zero.
    Fixed4 rounded(int decimals) const;
    // Truncates toward zero to a whole number.
    constexpr std::int64_t truncated() const { return m_units / kScale; }

    constexpr Fixed4 operator-() const { return fromUnits(-m_units); }
    constexpr Fixed4 operator+(Fixed4 o) const { return fromUnits(m_units + o.m_units); }
    constexpr Fixed4 operator-(Fixed4 o) const { return fromUnits(m_units - o.m_units); }
    Fixed4& operator+=(Fixed4 o) { m_units += o.m_units; return *this; }
    Fixed4& operator-=(Fixed4 o) { m_units -= o.m_units; return *this; }
    // Product and quotient rounded half away from zero to four decimals.
    Fixed4 operator*(Fixed4 o) const;
    // Division by zero gives zero.
    Fixed4 operator/(Fixed4 o) const;
    constexpr auto operator<=>(const Fixed4&) const = default;

private:
    std::int64_t m_units = 0;
};

using Money = Fixed4;
using Qty = Fixed4;

// "0.00" for amounts, "0.000" for quantities entered by the operator.
inline QString moneyText(Fixed4 v) { return v.toString(2); }
inline QString qtyText(Fixed4 v) { return v.toString(3); }

// Rounds a double that came from the database or arithmetic to four decimals.
double round4(double v);

} // namespace money
