// Fuzz target of the .xls reading in process: the compound document's header, FAT, DIFAT and
// mini-stream sector chains, the directory, the BIFF records of the workbook stream
// (soundWorkbook), and the cells read from the same chains (readWorkbookStream), which must
// hold up on any bytes, sound or not. Checks: no crash, hang or sanitizer report; a refusal
// gives its reason; a workbook found sound is read unless it has no worksheet or a password.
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
    excel::Workbook::Sheet sheet;
    error.clear();
    const bool read = excel::detail::readWorkbookStream(content, sheet, error);
    if (!read && error.isEmpty())
        std::abort();
    if (sound && !read && error != QStringLiteral("工作簿中没有工作表") && error != QStringLiteral("工作簿设有密码保护")) {
        std::fprintf(stderr, "fuzz_xls_container: a sound workbook refused: %s\n", qPrintable(error));
        std::abort();
    }
    return 0;
}
