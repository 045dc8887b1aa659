// Fuzz target of the zip directory guard that looks at an .xlsx/.ods container before orcus
// trusts its sizes: any bytes, with the default limits and with small ones. Checks: no crash
// or sanitizer report; a container accepted under small limits is accepted under the larger
// default ones.
#include "platform/excel/ZipCheck.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    excel::detail::ZipLimits small;
    small.entryBytes = 4096;
    small.totalBytes = 8192;
    small.ratio = 4;
    small.entries = 4;
    const bool smallOk = excel::detail::zipProblem(content, small).isEmpty();
    const bool defaultOk = excel::detail::zipProblem(content).isEmpty();
    if (smallOk && !defaultOk)
        std::abort();
    return 0;
}
