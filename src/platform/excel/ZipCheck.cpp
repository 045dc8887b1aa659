/*
 * Judges a zip by its headers alone, without inflating anything. The end record is found from the
 * back of the file and gives the directory's place, then each directory entry is checked against
 * its own local header and the limits. The first failed check returns its message, so the order of
 * checks decides which one the user sees. Each bounds check must stay ahead of the reads it
 * covers, since the byte readers check nothing.
 */
#include "platform/excel/ZipCheck.h"

namespace excel::detail {

namespace {

// Little-endian: bytes 50 4B give 0x4B50. The unsigned cast keeps bytes from 0x80 up from being
// sign-extended. The caller ensures that at + 2 is within the content.
quint32 u16(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8;
}

quint32 u32(const QByteArray& b, qsizetype at) { return u16(b, at) | u16(b, at + 2) << 16; }

} // namespace

QString zipProblem(const QByteArray& content, const ZipLimits& limits)
{
    const qsizetype size = content.size();
    if (size < 22)
        return QStringLiteral("压缩包不完整");
    // The end record sits in the last 22 + 65535 bytes.
    qsizetype eocd = -1;
    for (qsizetype at = size - 22; at >= 0 && at >= size - 22 - 65535; --at) {
        // The comment length must reach exactly to the end of the file, so a chance signature
        // inside the comment is normally passed over. In a 100-byte file, a record at 70 needs a
        // comment of 8.
        if (u32(content, at) == 0x06054b50 && at + 22 + qsizetype(u16(content, at + 20)) == size) {
            eocd = at;
            break;
        }
    }
    if (eocd < 0)
        return QStringLiteral("压缩包的目录缺失");
    const quint32 count = u16(content, eocd + 10);
    const quint64 dirSize = u32(content, eocd + 12);
    const quint64 dirStart = u32(content, eocd + 16);
    if (count == 0xFFFF || dirSize == 0xFFFFFFFFu || dirStart == 0xFFFFFFFFu)
        return QStringLiteral("不支持ZIP64压缩包");
    // Both values are below 2^32, so the 64-bit sum cannot wrap.
    if (dirStart + dirSize > quint64(eocd))
        return QStringLiteral("压缩包的目录超出文件");
    if (count > quint32(limits.entries))
        return QStringLiteral("压缩包中的文件太多");
    quint64 total = 0;
    qsizetype at = qsizetype(dirStart);
    const qsizetype end = qsizetype(dirStart + dirSize);
    for (quint32 i = 0; i < count; ++i) {
        if (at + 46 > end || u32(content, at) != 0x02014b50)
            return QStringLiteral("压缩包的目录已损坏");
        const quint32 method = u16(content, at + 10);
        const quint64 stored = u32(content, at + 20);
        const quint64 inflated = u32(content, at + 24);
        const qsizetype nameLen = u16(content, at + 28);
        const qsizetype extraLen = u16(content, at + 30);
        const qsizetype commentLen = u16(content, at + 32);
        const quint64 local = u32(content, at + 42);
        if (stored == 0xFFFFFFFFu || inflated == 0xFFFFFFFFu || local == 0xFFFFFFFFu)
            return QStringLiteral("不支持ZIP64压缩包");
        // The local header and the stored bytes lie inside the file, before the directory.
        if (local + 30 > dirStart)
            return QStringLiteral("压缩包的目录已损坏");
        // The local header has its own name and extra lengths, which may differ from the
        // directory's.
        const quint64 localEnd = local + 30 + u16(content, qsizetype(local) + 26) + u16(content, qsizetype(local) + 28) + stored;
        if (u32(content, qsizetype(local)) != 0x04034b50 || localEnd > dirStart)
            return QStringLiteral("压缩包中的文件超出文件范围");
        if (inflated > limits.entryBytes)
            return QStringLiteral("压缩包中的文件太大（%1 MB）").arg(inflated / (1024 * 1024));
        // At ratio 1000, 2,000 stored bytes may declare at most 2,000,000 inflated; 3,000,000 is
        // refused.
        if (inflated > 1024 * 1024 && inflated > stored * limits.ratio)
            return QStringLiteral("压缩包的压缩比不可信（可能是压缩炸弹）");
        if (method != 0 && method != 8)
            return QStringLiteral("压缩包使用了不支持的压缩方法");
        if (method == 0 && stored != inflated)
            return QStringLiteral("压缩包的目录已损坏");
        total += inflated;
        if (total > limits.totalBytes)
            return QStringLiteral("压缩包解压后太大（超过%1 MB）").arg(limits.totalBytes / (1024 * 1024));
        at += 46 + nameLen + extraLen + commentLen;
    }
    return QString();
}

} // namespace excel::detail
