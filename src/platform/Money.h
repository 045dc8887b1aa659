#pragma once
// Exact fixed-point values with four decimals for money, prices, quantities and rates.
// Stored in the database as REAL rounded to four decimals (see docs/storage.md).
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace money {

// How a value with more decimals than kept is brought back to them.
enum class Rounding {
    HalfEven,         // a half goes to the even neighbour (the moving-average cost)
    HalfAwayFromZero, // a half goes away from zero (display, default arithmetic)
    TowardZero,       // extra decimals are cut off
};

// A value or a result outside what Fixed4 holds (about ±9.2e14): refused, never wrapped.
class OutOfRange : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
    // What the operator reads where no check named the figure first: the error handlers' last
    // resort (what() is for the developer).
    static QString text() { return QStringLiteral("数量或金额超出范围，请检查后重试！"); }
};

class Fixed4 {
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Fixed4() = default;
    static constexpr Fixed4 fromUnits(std::int64_t units) { Fixed4 f; f.m_units = units; return f; }
    // Throws OutOfRange when whole × 10000 does not fit.
    static constexpr Fixed4 fromInt(std::int64_t whole)
    {
        std::int64_t u = 0;
        if (__builtin_mul_overflow(whole, kScale, &u))
            throw OutOfRange("Fixed4: value out of range");
        return fromUnits(u);
    }
    // Rounds half away from zero to four decimals; NaN and infinities give 0, a finite value
    // out of range throws OutOfRange.
    static Fixed4 fromDouble(double v);
    // Parses "12", "-3.5", "1,234.56"; more than four decimals are rounded as asked.
    // ok=false (and 0) on junk and on a value out of range.
    static Fixed4 fromString(const QString& text, bool* ok = nullptr, Rounding rounding = Rounding::HalfAwayFromZero);
    // NULL and non-numbers read as 0, as the stored columns do; out of range throws OutOfRange.
    static Fixed4 fromVariant(const QVariant& v);

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(kScale); }
    // The value to store: a double with four decimals.
    QVariant toDb() const { return QVariant(toDouble()); }
    // Fixed number of decimals (0..4), rounded half away from zero.
    QString toString(int decimals) const;

    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }
    Fixed4 abs() const { return m_units < 0 ? -*this : *this; }

    // To the given number of decimals (0..4).
    Fixed4 rounded(int decimals, Rounding rounding) const;
    Fixed4 rounded(int decimals) const { return rounded(decimals, Rounding::HalfAwayFromZero); }
    Fixed4 roundHalfEven(int decimals) const { return rounded(decimals, Rounding::HalfEven); }
    Fixed4 roundHalfAwayFromZero(int decimals) const { return rounded(decimals, Rounding::HalfAwayFromZero); }
    Fixed4 roundTowardZero(int decimals) const { return rounded(decimals, Rounding::TowardZero); }
    // Truncates toward zero to a whole number.
    constexpr std::int64_t truncated() const { return m_units / kScale; }

    // Sums and differences throw OutOfRange instead of wrapping.
    Fixed4 operator-() const;
    Fixed4 operator+(Fixed4 o) const;
    Fixed4 operator-(Fixed4 o) const;
    Fixed4& operator+=(Fixed4 o) { return *this = *this + o; }
    Fixed4& operator-=(Fixed4 o) { return *this = *this - o; }
    // Product and quotient to four decimals through a 128-bit intermediate; a result out of
    // range throws OutOfRange. Division by zero gives zero.
    Fixed4 mul(Fixed4 o, Rounding rounding) const;
    Fixed4 div(Fixed4 o, Rounding rounding) const;
    Fixed4 operator*(Fixed4 o) const { return mul(o, Rounding::HalfAwayFromZero); }
    Fixed4 operator/(Fixed4 o) const { return div(o, Rounding::HalfAwayFromZero); }
    constexpr auto operator<=>(const Fixed4&) const = default;

private:
    std::int64_t m_units = 0;
};

using Money = Fixed4;
using Qty = Fixed4;

// A figure a window shows, read from the books or made from what was read (a sum, a product):
// exact while Fixed4 holds it; beyond that (a row of an older version or one written outside the
// program, or a product of such figures) the number as a double, shown as it is and never booked.
// Making one never throws, so that one stored figure never stops a window's read; a grid's sum
// over a figure beyond Fixed4 shows no total.
class Figure {
public:
    Figure() = default;
    Figure(Fixed4 v) : m_exact(v) {}
    static Figure fromDouble(double v);
    // As Fixed4::fromVariant reads it (NULL and non-numbers: 0).
    static Figure fromVariant(const QVariant& v);

    bool fits() const { return m_exact.has_value(); }
    const std::optional<Fixed4>& exact() const { return m_exact; }
    double toDouble() const { return m_exact ? m_exact->toDouble() : m_beyond; }
    // The value for a cell or a column: what toDouble gives.
    QVariant toDb() const { return QVariant(toDouble()); }
    // Fixed4's text while it fits; beyond, the double with as many decimals.
    QString toString(int decimals) const;

    // Exact while both are and the result fits; otherwise the double result.
    Figure operator+(const Figure& o) const;
    Figure operator-(const Figure& o) const;
    Figure operator-() const;
    Figure& operator+=(const Figure& o) { return *this = *this + o; }
    Figure mul(const Figure& o, Rounding rounding) const;
    Figure operator*(const Figure& o) const { return mul(o, Rounding::HalfAwayFromZero); }

    bool operator==(const Figure& o) const { return m_exact == o.m_exact && (m_exact || m_beyond == o.m_beyond); }
    friend bool operator==(const Figure& f, const Fixed4& v) { return f.m_exact == v; }

private:
    static Figure beyond(double v);
    std::optional<Fixed4> m_exact = Fixed4();
    double m_beyond = 0; // the value while m_exact is none
};

// "0.00" for amounts, "0.000" for quantities entered by the operator.
inline QString moneyText(Fixed4 v) { return v.toString(2); }
inline QString qtyText(Fixed4 v) { return v.toString(3); }

// Rounds a double that came from the database or arithmetic to four decimals.
double round4(double v);

} // namespace money
