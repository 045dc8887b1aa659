// Fuzz target of the ini reader: any bytes (UTF-8, GBK, binary) as a settings file; reading
// never fails, and a value written reads back from the rewritten file.
#include "platform/IniFile.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString path = [] {
        char templ[] = "/tmp/fuzz_ini.XXXXXX";
        const int fd = ::mkstemp(templ);
        if (fd < 0)
            std::abort();
        ::close(fd);
        return QString::fromLocal8Bit(templ);
    }();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    IniFile ini(path);
    // Sections and keys taken from the input itself reach the lookups too.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<std::size_t>(size, 64)));
    ini.readString(text, text);
    ini.readInt(QStringLiteral("Database"), QStringLiteral("AccountSetPassword"));
    ini.readBool(text.left(8), text.mid(8));
    ini.sectionExists(text);
    ini.writeString(QStringLiteral("F_Fuzz"), QStringLiteral("Edit1"), QStringLiteral("值=1"));
    IniFile again(path);
    if (again.readString(QStringLiteral("F_Fuzz"), QStringLiteral("Edit1")) != QStringLiteral("值=1"))
        std::abort();
    return 0;
}
