// Fuzz target of the cell texts made from raw spreadsheet values (CellText): a number's plain
// text, a date serial's text in both epochs, a broken-down date and time as orcus hands it
// over, and the date test of a number format code. Checks: no crash or sanitizer report
// (signed overflow included); a finite number's text has no exponent and reads back to 15
// significant digits; NaN and the infinities read "#NUM!".
#include "platform/excel/CellText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 24)
        return 0;
    double value;
    std::memcpy(&value, data, 8);
    const QString text = excel::detail::numberText(value);
    if (std::isfinite(value)) {
        bool ok = false;
        const double back = text.toDouble(&ok);
        // To 15 digits the largest doubles round past the largest double: no double reads back.
        const bool beyond = std::fabs(value) >= 1.797693134862315e308;
        if ((!ok && !beyond) || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
            std::abort();
        if (ok && std::fabs(back - value) > std::fabs(value) * 1e-14 + 1e-300)
            std::abort();
    } else if (text != QStringLiteral("#NUM!")) {
        std::abort();
    }
    excel::detail::serialDateText(value, false);
    excel::detail::serialDateText(value, true);
    int parts[4];
    std::memcpy(parts, data + 8, 16);
    double second;
    std::memcpy(&second, data + 8, 8);
    excel::detail::dateTimeText(parts[0], parts[1] % 16, parts[2] % 40, parts[3], parts[0] ^ parts[3], second);
    const QString code = QString::fromUtf8(reinterpret_cast<const char*>(data + 24), qsizetype(size - 24));
    excel::detail::isDateFormatCode(code);
    return 0;
}
