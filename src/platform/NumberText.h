#pragma once
// The one reader of amounts and quantities typed by the operator or imported from a file
// (Fixed4::fromString is this reader with the entry limit), the limits of such values, and the
// refusal that names the field.
#include "platform/Money.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace money {

// Typed and imported amounts and quantities stay below 10^10 in magnitude (ten whole digits):
// stock, balances and totals add them up in REAL columns, which hold four decimals exactly
// only below 10^11.
inline constexpr std::int64_t kEntryLimit = 10000000000;
// What the books can hold of a computed amount (a line's amount, a document's total).
inline constexpr std::int64_t kStoredLimit = 100000000000;
inline bool storable(Fixed4 v) { return v.abs() < Fixed4::fromInt(kStoredLimit); }
// A figure beyond what Fixed4 holds is not.
inline bool storable(const Figure& f) { return f.exact() && storable(*f.exact()); }
// A product shown while its factors are typed (a line's amount): the product, rounded half away
// from zero at each step, when the books can hold it; none otherwise (nothing throws).
std::optional<Fixed4> storableProduct(std::initializer_list<Fixed4> factors);
// The same as an amount box shows it ("0.00"), or an empty text.
QString productText(std::initializer_list<Fixed4> factors);
// A quantity or amount in its shortest decimal form ("3", "2.5", never "-0").
QString plainText(Fixed4 v);

// Why a text is not taken as a number.
enum class NumberProblem {
    None,
    Empty,      // nothing but blanks
    NotANumber, // "1,5", "--1", "abc"
    OutOfRange, // "1e300", "99999999999.9999": not below the limit
    RoundsToZero, // "0.00001", "-0.00001", "1E-300": not 0, but 0 at the decimals kept
};

struct NumberReading {
    Fixed4 value; // 0 unless problem is None
    NumberProblem problem = NumberProblem::None;
    bool ok() const { return problem == NumberProblem::None; }
};

// Takes an optional sign, digits with at most one point, and an exponent ("1.5e-4"); a comma
// only as a thousands separator between groups of three whole digits ("1,500.00"), every other
// comma refuses the text; full-width digits, point, comma, signs and e (typed with a Chinese
// input method in full-width mode) read as their ASCII forms; digits of other scripts refuse
// it. More than four decimals are rounded as asked, exactly from the text. limit: the magnitude
// the value must stay below (kEntryLimit for what an operator or a file gives; 0: whatever
// Fixed4 holds, for texts of computed values). decimals: the places the figure is kept to (4 as
// the books keep it, fewer for a box or column that holds fewer); the value is then rounded
// again to them as asked. A figure that is not 0 never reads as 0: a text whose value rounds to
// 0 at those places is refused (RoundsToZero).
NumberReading readNumber(const QString& text, Rounding rounding = Rounding::HalfAwayFromZero,
                         std::int64_t limit = kEntryLimit, int decimals = 4);

// The refusal of a field's text, naming the field: "<field>不是数字：<text>",
// "<field>超出范围：<text>", "<field>不能为空", "<field>太小，会舍入为0：<text>". Empty when the
// reading is a number.
QString numberProblemText(NumberProblem problem, const QString& field, const QString& text);

} // namespace money
