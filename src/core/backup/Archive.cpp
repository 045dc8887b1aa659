#include "core/backup/Archive.h"

#include "core/backup/ArchiveCodec.h"
#include "core/backup/BackupError.h"

#include <QFile>
#include <QSaveFile>

namespace {

constexpr qint64 kReadChunk = 1024 * 1024;
const QString kSuffix = QStringLiteral(".zipx");

QString statusText(zipx::Status st)
{
    switch (st) {
    case zipx::Status::Ok:
        return {};
    case zipx::Status::TooShort:
        return QStringLiteral("备份压缩文件不完整：文件太短。");
    case zipx::Status::SizeImplausible:
        return QStringLiteral("备份压缩文件已损坏：记录的文件长度不可信。");
    case zipx::Status::Damaged:
        return QStringLiteral("备份压缩文件已损坏。");
    case zipx::Status::Truncated:
        return QStringLiteral("备份压缩文件不完整：数据被截断。");
    case zipx::Status::SizeMismatch:
        return QStringLiteral("备份压缩文件已损坏：解压后的长度与记录不符。");
    case zipx::Status::TrailingData:
        return QStringLiteral("备份压缩文件已损坏：数据之后有多余内容。");
    case zipx::Status::OutOfMemory:
        return QStringLiteral("内存不足，无法处理备份压缩文件。");
    case zipx::Status::SinkFailed:
        return QStringLiteral("无法写入文件。");
    }
    return QStringLiteral("备份压缩文件已损坏。");
}

// Archives and inflated sets hold the books: readable by their owner only, as the set is.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

QString CompressFile(const QString& fileName)
{
    QFile in(fileName);
    if (!in.open(QIODevice::ReadOnly))
        return fileName;
    const qint64 length = in.size();
    if (length < 0 || quint64(length) > zipx::kMaxLength)
        return fileName;
    const QString archiveName = fileName + kSuffix;
    QSaveFile out(archiveName);
    if (!out.open(QIODevice::WriteOnly))
        return fileName;
    out.setPermissions(kOwnerOnly);
    zipx::Writer writer(quint32(length), [&out](const unsigned char* d, std::size_t n) {
        return out.write(reinterpret_cast<const char*>(d), qint64(n)) == qint64(n);
    });
    QByteArray buf;
    for (;;) {
        buf = in.read(kReadChunk);
        if (buf.isEmpty())
            break;
        if (writer.feed(reinterpret_cast<const unsigned char*>(buf.constData()), std::size_t(buf.size())) != zipx::Status::Ok)
            break;
    }
    // A read error, or a file that changed its length while read, ends here too.
    if (in.error() != QFileDevice::NoError || writer.finish() != zipx::Status::Ok) {
        out.cancelWriting();
        return fileName;
    }
    if (!out.commit())
        return fileName;
    return archiveName;
}

QString DecompressFile(const QString& archiveName)
{
    if (!archiveName.endsWith(kSuffix, Qt::CaseInsensitive) || archiveName.size() == kSuffix.size())
        throw backup::Error(QStringLiteral("不是备份压缩文件：") + archiveName);
    const QString target = archiveName.left(archiveName.size() - kSuffix.size());
    QFile in(archiveName);
    if (!in.open(QIODevice::ReadOnly))
        throw backup::Error(QStringLiteral("无法打开文件：") + archiveName + QStringLiteral("（") + in.errorString() + QStringLiteral("）"));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw backup::Error(QStringLiteral("无法写入文件：") + target + QStringLiteral("（") + out.errorString() + QStringLiteral("）"));
    out.setPermissions(kOwnerOnly);
    zipx::Reader reader(quint64(in.size()), [&out](const unsigned char* d, std::size_t n) {
        return out.write(reinterpret_cast<const char*>(d), qint64(n)) == qint64(n);
    });
    zipx::Status st = zipx::Status::Ok;
    QByteArray buf;
    for (;;) {
        buf = in.read(kReadChunk);
        if (buf.isEmpty())
            break;
        st = reader.feed(reinterpret_cast<const unsigned char*>(buf.constData()), std::size_t(buf.size()));
        if (st != zipx::Status::Ok)
            break;
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        throw backup::Error(QStringLiteral("无法读取文件：") + archiveName + QStringLiteral("（") + in.errorString() + QStringLiteral("）"));
    }
    if (st == zipx::Status::Ok)
        st = reader.finish();
    if (st != zipx::Status::Ok) {
        out.cancelWriting();
        QString text = statusText(st);
        if (st == zipx::Status::SinkFailed)
            text = QStringLiteral("无法写入文件：") + target + QStringLiteral("（") + out.errorString() + QStringLiteral("）");
        throw backup::Error(text);
    }
    if (!out.commit())
        throw backup::Error(QStringLiteral("无法写入文件：") + target + QStringLiteral("（") + out.errorString() + QStringLiteral("）"));
    return target;
}
