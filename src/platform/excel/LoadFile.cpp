/*
 * loadFile() reads the whole file into memory and picks the loader by its first bytes, not its
 * name: the compound document signature leads to loadXls, "PK" to the zip check and then to orcus,
 * and anything else is refused. A step that fails sets the error text and returns false, which
 * ends the read.
 */
#include "platform/excel/Loaders.h"
#include "platform/excel/ZipCheck.h"

#include <QFile>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>

// The whole read inside the reader process: the file's bytes, the format told by its content,
// the loader.
namespace excel {

namespace {

constexpr qint64 kMaxFileBytes = 1024ll * 1024 * 1024;

} // namespace

namespace detail {

bool readWhole(const QString& path, QByteArray& content, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法读取文件：") + file.errorString();
        return false;
    }
    // Checked before readAll(), so an oversized file is not pulled into memory; exactly 1 GiB
    // still passes.
    if (file.size() > kMaxFileBytes) {
        error = QStringLiteral("文件太大");
        return false;
    }
    content = file.readAll();
    // readAll() has no failure result of its own, so a broken read shows only here.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("无法读取文件：") + file.errorString();
        return false;
    }
    return true;
}

bool checkZip(const QByteArray& content, QString& error)
{
    error = zipProblem(content);
    if (error.isEmpty())
        return true;
    error = QStringLiteral("文件已损坏：") + error;
    return false;
}

bool loadFile(const QString& path, Workbook::Sheet& sheet, QString& error)
{
    QByteArray content;
    if (!readWhole(path, content, error))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(content.constData());
    static const QByteArray compoundMagic = QByteArray::fromHex("D0CF11E0A1B11AE1");
    if (content.startsWith(compoundMagic))
        return loadXls(path, sheet, error);
    if (content.startsWith("PK")) {
        if (!checkZip(content, error))
            return false;
        bool xlsx = false;
        bool ods = false;
        // A detector that throws leaves its flag false, so the file ends in the message below
        // instead of an exception. The .ods detector is asked only when the first says no.
        try {
            xlsx = orcus::orcus_xlsx::detect(bytes, size_t(content.size()));
            ods = !xlsx && orcus::orcus_ods::detect(bytes, size_t(content.size()));
        } catch (...) {
        }
        if (xlsx || ods)
            return loadOrcus(content, ods, sheet, error);
        error = QStringLiteral("文件已损坏，或不是Excel工作簿（.xls、.xlsx、.ods）");
        return false;
    }
    error = content.isEmpty() ? QStringLiteral("文件是空的") : QStringLiteral("不是Excel工作簿（.xls、.xlsx、.ods）");
    return false;
}

} // namespace detail

} // namespace excel
