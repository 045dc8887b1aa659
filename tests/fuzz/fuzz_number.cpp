// Fuzz target of the one reader of typed and imported amounts and quantities
// (money::readNumber): any bytes as UTF-8 text, with each rounding and both limits. Checks: no
// crash or sanitizer report; an accepted value lies below its limit, agrees with the text read
// as a double (commas and full-width forms aside) to half a unit (0 only for a text of 0), and
// reads back from its own text; the roundings differ by at most one unit; the entry limit accepts nothing the wider
// one refuses.
#include "platform/Money.h"
#include "platform/NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace money;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const NumberReading away = readNumber(text);
    const NumberReading even = readNumber(text, Rounding::HalfEven);
    const NumberReading toward = readNumber(text, Rounding::TowardZero);
    const NumberReading wide = readNumber(text, Rounding::HalfAwayFromZero, 0);
    require(away.ok() == (away.problem == NumberProblem::None));
    if (!away.ok())
        require(away.value.isZero());
    if (away.ok()) {
        require(wide.ok() && wide.value == away.value);
        require(away.value.abs() < Fixed4::fromInt(kEntryLimit));
        require(readNumber(away.value.toString(4)).value == away.value);
    }
    if (toward.ok())
        require(toward.value.abs() < Fixed4::fromInt(kEntryLimit));
    for (const NumberReading& r : {even, toward})
        if (r.ok() && away.ok())
            require(std::llabs(r.value.units() - away.value.units()) <= 1);
    if (wide.ok()) {
        // The same text as a double: full-width forms folded, thousands separators dropped.
        QString plain = text.trimmed();
        for (QChar& c : plain)
            if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
                c = QChar(char16_t(c.unicode() - 0xFEE0));
        plain.remove(u',');
        bool ok = false;
        const double d = plain.toDouble(&ok);
        if (ok && std::isfinite(d))
            require(std::fabs(wide.value.toDouble() - d) <= 0.00005 + std::fabs(d) * 1e-12);
        // A figure that is not 0 never reads as 0.
        if (ok && wide.value.isZero())
            require(d == 0);
    }
    return 0;
}
