/*
 * Packs a file into an archive and unpacks it again, reading in pieces of at most 1 MiB so that
 * the whole file need not fit in memory. The codec's Writer or Reader takes each piece and hands
 * its output to a callback that writes to the destination. Compression signals failure by
 * returning the name it was given, while decompression throws backup::Error. Both ways of
 * unpacking share inflate() and differ in the destination: DecompressFile replaces its target only
 * at commit, whereas DecompressTo writes straight to the caller's descriptor, which can hold
 * partial output after a failure.
 */
#include "core/backup/Archive.h"

#include "core/backup/ArchiveCodec.h"
#include "core/backup/BackupError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

constexpr qint64 kReadChunk = 1024 * 1024;
const QString kSuffix = QStringLiteral(".zipx");

QString statusText(zipx::Status st)
{
    // Without a default label a compiler can warn about a new Status that has no text here; the
    // last return reports such a value as damage.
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
    // The length goes into the archive's header ahead of the data, so it is fixed here and the
    // Writer later refuses any other byte count. The header field has 32 bits: 4294967295 bytes
    // still pass, one more does not.
    const qint64 length = in.size();
    if (length < 0 || quint64(length) > zipx::kMaxLength)
        return fileName;
    const QString archiveName = fileName + kSuffix;
    // QSaveFile writes to a temporary file and renames it in commit(), so an older archive of that
    // name survives a failed run.
    QSaveFile out(archiveName);
    if (!out.open(QIODevice::WriteOnly))
        return fileName;
    // Set before the first byte is written, so the contents are not exposed under wider
    // permissions in the meantime.
    out.setPermissions(kOwnerOnly);
    zipx::Writer writer(quint32(length), [&out](const unsigned char* d, std::size_t n) {
        return out.write(reinterpret_cast<const char*>(d), qint64(n)) == qint64(n);
    });
    QByteArray buf;
    for (;;) {
        buf = in.read(kReadChunk);
        // read() returns empty data both at the end of the file and on an error; in.error() tells
        // the two apart after the loop.
        if (buf.isEmpty())
            break;
        // Leaving the loop is enough here, because the Writer remembers its failure and finish()
        // returns it again.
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

namespace {

// Inflates archiveName through write(); shown names the receiving file in messages and
// writeError() gives the reason of a refused write.
void inflate(const QString& archiveName, const QString& shown, const std::function<bool(const char*, qint64)>& write,
             const std::function<QString()>& writeError)
{
    QFile in(archiveName);
    if (!in.open(QIODevice::ReadOnly))
        throw backup::Error(QStringLiteral("无法打开文件：") + archiveName + QStringLiteral("（") + in.errorString() + QStringLiteral("）"));
    // The Reader needs the real archive size up front to judge the length claimed in the header.
    zipx::Reader reader(quint64(in.size()), [&write](const unsigned char* d, std::size_t n) {
        return write(reinterpret_cast<const char*>(d), qint64(n));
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
    // This check comes first because a failed read also ends the loop early, and finish() would
    // then blame the archive for being truncated.
    if (in.error() != QFileDevice::NoError)
        throw backup::Error(QStringLiteral("无法读取文件：") + archiveName + QStringLiteral("（") + in.errorString() + QStringLiteral("）"));
    // finish() finds what shows only at the end, such as a stream that stops early or yields too
    // few bytes.
    if (st == zipx::Status::Ok)
        st = reader.finish();
    // The cause lies with the destination, not the archive, so the message takes its reason from
    // writeError().
    if (st == zipx::Status::SinkFailed)
        throw backup::Error(QStringLiteral("无法写入文件：") + shown + QStringLiteral("（") + writeError() + QStringLiteral("）"));
    if (st != zipx::Status::Ok)
        throw backup::Error(statusText(st));
}

} // namespace

QString DecompressFile(const QString& archiveName)
{
    // The second test refuses a file named just ".zipx", which would leave an empty target name.
    if (!archiveName.endsWith(kSuffix, Qt::CaseInsensitive) || archiveName.size() == kSuffix.size())
        throw backup::Error(QStringLiteral("不是备份压缩文件：") + archiveName);
    // For "db.bak.zipx", 11 characters less 5 leave "db.bak".
    const QString target = archiveName.left(archiveName.size() - kSuffix.size());
    // Tested before the output is opened, so a missing archive does not touch the target's
    // directory.
    if (!QFileInfo::exists(archiveName))
        throw backup::Error(QStringLiteral("无法打开文件：") + archiveName);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw backup::Error(QStringLiteral("无法写入文件：") + target + QStringLiteral("（") + out.errorString() + QStringLiteral("）"));
    out.setPermissions(kOwnerOnly);
    QString writeError;
    try {
        inflate(
            archiveName, target,
            [&](const char* d, qint64 n) {
                if (out.write(d, n) == n)
                    return true;
                writeError = out.errorString(); // before cancelWriting() replaces it
                return false;
            },
            [&] { return writeError; });
    } catch (...) {
        // Whatever was thrown, the temporary file is given up before the exception travels on to
        // the caller.
        out.cancelWriting();
        throw;
    }
    if (!out.commit())
        throw backup::Error(QStringLiteral("无法写入文件：") + target + QStringLiteral("（") + out.errorString() + QStringLiteral("）"));
    return target;
}

void DecompressTo(const QString& archiveName, int fd, const QString& shown)
{
    int savedErrno = 0;
    inflate(
        archiveName, shown,
        [&](const char* d, qint64 n) {
            // write() may accept fewer bytes than asked: if 4096 of 65536 are taken, d moves on by
            // 4096 and 61440 remain. A call interrupted by a signal is simply repeated.
            while (n > 0) {
                const ssize_t w = ::write(fd, d, size_t(n));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    // A return of 0 sets no errno, so a full disk is reported for it. The value is
                    // kept at once because later calls may overwrite errno.
                    savedErrno = w < 0 ? errno : ENOSPC;
                    return false;
                }
                d += w;
                n -= w;
            }
            return true;
        },
        [&] { return QString::fromLocal8Bit(std::strerror(savedErrno)); });
    // Some write errors surface only when the data reaches the disk, so success is not reported
    // before the sync. The descriptor stays open for the caller.
    if (::fsync(fd) != 0)
        throw backup::Error(QStringLiteral("无法写入文件：") + shown + QStringLiteral("（") + QString::fromLocal8Bit(std::strerror(errno))
                            + QStringLiteral("）"));
}
