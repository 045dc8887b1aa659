// Fuzz target of report templates: any bytes as a template; parsing gives a template or an
// error (every bound checked), and a parsed template survives saving.
#include "platform/report/Template.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto t = report::Template::parse(json, &error);
    if (!t) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    QString again;
    if (!report::Template::parse(t->toJson(), &again))
        std::abort();
    return 0;
}
