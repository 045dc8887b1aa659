/*
 * Rewrites the .rels parts of a zip package so that their absolute targets become relative,
 * working on the raw bytes of the archive. withRelativeTargets lists the entries with entriesOf,
 * fetches each .rels part through zipEntry, passes it to relativeRels, and then writes a new
 * archive only if some part changed. Compressed data of the other entries is carried over without
 * being inflated. resolveTarget is separate from that path but shares normalised with
 * relativeRels, so both treat "." and ".." alike.
 */
#include "platform/excel/Package.h"

#include <QList>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <zlib.h>

#include <vector>

namespace excel::detail {

namespace {

// Little-endian, with no bounds check: callers make sure that both bytes exist. Going through
// unsigned char keeps bytes above 0x7F from being sign-extended.
quint32 u16(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8;
}

quint32 u32(const QByteArray& b, qsizetype at) { return u16(b, at) | u16(b, at + 2) << 16; }

void put16(QByteArray& b, quint32 v) { b.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF)); }

void put32(QByteArray& b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// The segments of a path, "." dropped and ".." taking one back; false when it climbs above
// the root.
bool normalised(const QStringList& in, QStringList& out)
{
    // Segments are added to whatever out already holds, so a ".." here can take back a segment
    // that an earlier call put there.
    for (const QString& s : in) {
        if (s.isEmpty() || s == QLatin1String("."))
            continue;
        if (s == QLatin1String("..")) {
            if (out.isEmpty())
                return false;
            out.removeLast();
            continue;
        }
        out << s;
    }
    return true;
}

// One central directory record. The name stays as raw bytes so that it can be written back
// unchanged.
struct Entry {
    QByteArray name;
    quint32 versionNeeded = 20;
    quint32 flags = 0;
    quint32 method = 0;
    quint32 time = 0;
    quint32 date = 0;
    quint32 crc = 0;
    quint32 stored = 0;
    quint32 inflated = 0;
    qsizetype data = 0; // where the stored bytes start
    QByteArray replaced; // new content, stored; null when the entry is copied
};

// The entries of the central directory, in its order; empty when it cannot be walked.
QList<Entry> entriesOf(const QByteArray& content)
{
    QList<Entry> out;
    const qsizetype size = content.size();
    qsizetype eocd = -1;
    // The end record is 22 bytes plus a comment of at most 65535, so the search runs backwards
    // from the last place it can start.
    for (qsizetype at = size - 22; at >= 0 && at >= size - 22 - 65535; --at) {
        // The signature could also occur inside a comment, so the comment length must reach
        // exactly to the end of the file: a record at size - 25 must declare 3 bytes.
        if (u32(content, at) == 0x06054b50 && at + 22 + qsizetype(u16(content, at + 20)) == size) {
            eocd = at;
            break;
        }
    }
    if (eocd < 0)
        return {};
    const quint32 count = u16(content, eocd + 10);
    qsizetype at = u32(content, eocd + 16);
    const qsizetype end = at + qsizetype(u32(content, eocd + 12));
    // The directory has to end before the end record. With this check the reads below stay inside
    // content.
    if (end > eocd)
        return {};
    for (quint32 i = 0; i < count; ++i) {
        // One bad record gives up the whole list; a partial one would lose entries when the
        // archive is rebuilt.
        if (at + 46 > end || u32(content, at) != 0x02014b50)
            return {};
        Entry e;
        e.versionNeeded = u16(content, at + 6);
        e.flags = u16(content, at + 8);
        e.method = u16(content, at + 10);
        e.time = u16(content, at + 12);
        e.date = u16(content, at + 14);
        e.crc = u32(content, at + 16);
        e.stored = u32(content, at + 20);
        e.inflated = u32(content, at + 24);
        const qsizetype nameLen = u16(content, at + 28);
        const qsizetype local = u32(content, at + 42);
        if (at + 46 + nameLen > end || local + 30 > size)
            return {};
        e.name = content.mid(at + 46, nameLen);
        // The local header has its own name and extra lengths, which may differ from the central
        // ones, so they are read from there. With local at 100, an 11-byte name and no extra
        // field, the data starts at 141.
        e.data = local + 30 + u16(content, local + 26) + u16(content, local + 28);
        if (e.data + qsizetype(e.stored) > size)
            return {};
        out << e;
        at += 46 + nameLen + u16(content, at + 30) + u16(content, at + 32);
    }
    return out;
}

// A .rels part with its absolute targets made relative to dir; null when none is absolute or
// the part is not well formed.
QByteArray relativeRels(const QByteArray& xml, const QString& dir)
{
    struct Rel {
        QXmlStreamAttributes attributes;
    };
    QList<Rel> rels;
    bool changed = false;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("Relationship"))
            continue;
        Rel rel;
        for (const QXmlStreamAttribute& a : reader.attributes()) {
            // Only attributes without a namespace are carried into the rewritten part.
            if (!a.namespaceUri().isEmpty())
                continue;
            QXmlStreamAttribute kept(a.name().toString(), a.value().toString());
            // External targets lie outside the package, so a leading slash there is not a package
            // path.
            if (a.name() == QLatin1String("Target") && a.value().startsWith(QLatin1Char('/'))
                && reader.attributes().value(QLatin1String("TargetMode")) != QLatin1String("External")) {
                QStringList from;
                QStringList to;
                if (normalised(dir.split(QLatin1Char('/')), from) && normalised(a.value().toString().split(QLatin1Char('/')), to)
                    && !to.isEmpty()) {
                    qsizetype common = 0;
                    // The last segment of the target is never counted as common, so the file name
                    // always remains. From "xl/worksheets/" to "/xl/drawings/d.xml" one segment is
                    // shared, which gives "../drawings/d.xml".
                    while (common < from.size() && common < to.size() - 1 && from[common] == to[common])
                        ++common;
                    QStringList path;
                    for (qsizetype i = common; i < from.size(); ++i)
                        path << QStringLiteral("..");
                    path << to.mid(common);
                    kept = QXmlStreamAttribute(QStringLiteral("Target"), path.join(QLatin1Char('/')));
                    changed = true;
                }
            }
            rel.attributes.append(kept);
        }
        rels << rel;
    }
    // Null tells withRelativeTargets to copy the original entry, so a part that failed to parse is
    // never replaced by a truncated one.
    if (reader.hasError() || !changed)
        return {};
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    // Declared before the root element is started, so that the writer uses it as the default
    // namespace instead of making up a prefix.
    writer.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"));
    writer.writeStartElement(QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"),
                             QStringLiteral("Relationships"));
    for (const Rel& rel : rels) {
        writer.writeEmptyElement(QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"),
                                 QStringLiteral("Relationship"));
        writer.writeAttributes(rel.attributes);
    }
    writer.writeEndDocument();
    return out;
}

} // namespace

QByteArray zipEntry(const QByteArray& content, const QString& name)
{
    std::vector<unsigned char> buf;
    // orcus reports a damaged archive by throwing; here that becomes the same empty result as a
    // missing entry.
    try {
        orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t*>(content.constData()), size_t(content.size()));
        orcus::zip_archive archive(&stream);
        archive.load();
        const QByteArray utf8 = name.toUtf8();
        if (!archive.read_file_entry(std::string_view(utf8.constData(), size_t(utf8.size())), buf))
            return QByteArray();
    } catch (...) {
        return QByteArray();
    }
    // orcus ends the bytes with a NUL of its own.
    if (!buf.empty() && buf.back() == 0)
        buf.pop_back();
    return QByteArray(reinterpret_cast<const char*>(buf.data()), qsizetype(buf.size()));
}

QString resolveTarget(const QString& dir, const QString& target)
{
    QStringList out;
    // An absolute target skips dir and starts from an empty list.
    if (!target.startsWith(QLatin1Char('/')) && !normalised(dir.split(QLatin1Char('/')), out))
        return {};
    // Continues in the same list, so "../styles.xml" seen from "xl/worksheets/" takes back
    // "worksheets" and gives "xl/styles.xml".
    if (!normalised(target.split(QLatin1Char('/')), out))
        return {};
    return out.join(QLatin1Char('/'));
}

QByteArray withRelativeTargets(const QByteArray& content)
{
    QList<Entry> entries = entriesOf(content);
    bool any = false;
    for (Entry& e : entries) {
        // dir/_rels/name.rels holds the relationships of dir/name.
        const QString path = QString::fromUtf8(e.name);
        // The 6 below is the length of "_rels/", and no further slash may follow it.
        // "xl/_rels/workbook.xml.rels" matches at 3, so its folder is "xl/"; "_rels/.rels" matches
        // at 0 and has the root, "".
        const qsizetype rels = path.lastIndexOf(QLatin1String("_rels/"));
        if (!path.endsWith(QLatin1String(".rels")) || rels < 0 || path.indexOf(QLatin1Char('/'), rels + 6) >= 0)
            continue;
        // An entry that cannot be read comes back empty, does not parse as XML, and so stays as it
        // was.
        e.replaced = relativeRels(zipEntry(content, path), path.left(rels));
        any = any || !e.replaced.isNull();
    }
    if (!any)
        return content;

    QByteArray out;
    QByteArray dir;
    for (Entry& e : entries) {
        // Taken before the local header is written, because the central record must point at that
        // header.
        const qsizetype offset = out.size();
        const bool replaced = !e.replaced.isNull();
        if (replaced) {
            // Method 0 means stored: both sizes are the length of the new bytes, and the checksum
            // is taken over them.
            e.method = 0;
            e.crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(e.replaced.constData()), uInt(e.replaced.size())));
            e.stored = e.inflated = quint32(e.replaced.size());
        }
        e.flags &= ~0x0008u; // the sizes are in the headers, no descriptor follows
        // The local header and the central record share a run of fields in the same order, so one
        // loop writes both and they cannot disagree. The order of the calls is the file layout.
        for (QByteArray* h : {&out, &dir}) {
            const bool central = h == &dir;
            put32(*h, central ? 0x02014b50 : 0x04034b50);
            if (central)
                put16(*h, 20);
            put16(*h, e.versionNeeded);
            put16(*h, e.flags);
            put16(*h, e.method);
            put16(*h, e.time);
            put16(*h, e.date);
            put32(*h, e.crc);
            put32(*h, e.stored);
            put32(*h, e.inflated);
            put16(*h, quint32(e.name.size()));
            // Extra fields are not carried over, and neither are the entry comments and attributes
            // zeroed below; entriesOf does not keep them.
            put16(*h, 0);
            if (central) {
                put16(*h, 0);
                put16(*h, 0);
                put16(*h, 0);
                put32(*h, 0);
                put32(*h, quint32(offset));
            }
            h->append(e.name);
        }
        // Copied bytes are still compressed, so their method, checksum and sizes from the old
        // directory remain right.
        out.append(replaced ? e.replaced : content.mid(e.data, e.stored));
    }
    // The directory follows the last entry's data; its start and length go into the end record,
    // which is written without a comment.
    const qsizetype dirStart = out.size();
    out.append(dir);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(dir.size()));
    put32(out, quint32(dirStart));
    put16(out, 0);
    return out;
}

} // namespace excel::detail
