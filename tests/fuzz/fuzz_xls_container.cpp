// Fuzz target of the .xls container walk done before freexl sees a file: the compound
// document's header, FAT, DIFAT and mini-stream sector chains, the directory, and the BIFF
// records of the workbook stream (soundWorkbook), then the stored formula results read from
// the same chains (biffFormulaResults). Checks: no crash, hang or sanitizer report; a refusal
// gives its reason; every formula result of a workbook found sound lies inside a BIFF8
// worksheet.
#include "platform/excel/Loaders.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const bool sound = excel::detail::soundWorkbook(content, error);
    if (!sound && error.isEmpty())
        std::abort();
    for (const auto& f : excel::detail::biffFormulaResults(content)) {
        // The loader lays these over freexl's cells only for a workbook found sound.
        if (sound && (f.row < 1 || f.row > 65536 || f.col < 1 || f.col > 256)) {
            std::fprintf(stderr, "fuzz_xls_container: formula result at row %d, column %d\n", f.row, f.col);
            std::abort();
        }
    }
    return 0;
}
