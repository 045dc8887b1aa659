// Legacy .xls: the compound document and the BIFF5/BIFF8 records of its workbook stream, read
// here. The records are checked first (soundWorkbook): a file that declares more than it holds
// is refused before any cell is read.
#include "platform/excel/Loaders.h"

#include "platform/excel/CellText.h"

#include <QFile>
#include <QStringDecoder>
#include <map>

namespace excel::detail {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSect = 0xFFFFFFFF;

quint16 u16(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

quint8 u8(const QByteArray& b, qsizetype at)
{
    return at >= 0 && at < b.size() ? quint8(b[at]) : 0;
}

quint32 u32(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

double f64(const QByteArray& b, qsizetype at)
{
    double v = 0;
    if (at >= 0 && at + 8 <= b.size())
        memcpy(&v, b.constData() + at, 8);
    return v;
}

// The streams of a compound document (the container of .xls files), read defensively:
// chains that loop or leave the file end the read.
class Compound {
public:
    explicit Compound(const QByteArray& file) : m_file(file) {}

    bool parse()
    {
        if (m_file.size() < 512 || !m_file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
            return false;
        const int shift = u16(m_file, 30);
        if (shift != 9 && shift != 12)
            return false;
        m_sector = 1 << shift;
        m_miniSector = 1 << std::clamp(int(u16(m_file, 32)), 6, 12);
        m_miniCutoff = u32(m_file, 56);

        QList<quint32> fatSectors;
        for (int i = 0; i < 109; ++i) {
            const quint32 s = u32(m_file, 76 + 4 * i);
            if (s == kFreeSect || s == kEndOfChain)
                break;
            fatSectors.append(s);
        }
        // No chain is longer than the file has sectors; a loop would otherwise repeat sectors
        // until memory runs out.
        const qsizetype sectors = m_file.size() / m_sector;
        quint32 difat = u32(m_file, 68);
        const int perDifat = m_sector / 4 - 1;
        for (qsizetype guard = 0; difat != kEndOfChain && difat != kFreeSect && guard < sectors && fatSectors.size() <= sectors;
             ++guard) {
            const qsizetype at = offset(difat);
            if (at < 0)
                break;
            for (int i = 0; i < perDifat; ++i) {
                const quint32 s = u32(m_file, at + 4 * i);
                if (s != kFreeSect && s != kEndOfChain)
                    fatSectors.append(s);
            }
            difat = u32(m_file, at + 4 * perDifat);
        }
        if (fatSectors.size() > sectors)
            return false;
        for (quint32 s : fatSectors) {
            const qsizetype at = offset(s);
            if (at < 0)
                return false;
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat.append(u32(m_file, at + 4 * i));
        }
        const QByteArray dir = chain(u32(m_file, 48), -1);
        for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
            Entry e;
            const int declared = u16(dir, at + 64);
            const int kind = quint8(dir[at + 66]);
            if (kind != 0 && kind != 1 && kind != 2 && kind != 5)
                m_sound = false;
            if (kind != 0 && (declared < 2 || declared > 64 || declared % 2 != 0
                              || u16(dir, at + declared - 2) != 0))
                m_sound = false;
            const int nameBytes = std::clamp(declared, 0, 64);
            e.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + at),
                                        std::max(0, nameBytes / 2 - 1));
            e.type = quint8(dir[at + 66]);
            e.start = u32(dir, at + 116);
            e.size = u32(dir, at + 120);
            m_entries.append(e);
        }
        if (m_entries.isEmpty() || m_entries[0].type != 5)
            return false;
        if (u16(m_file, 28) != 0xFFFE || (shift == 9) != (u16(m_file, 26) == 3) || u16(m_file, 32) != 6
            || m_miniCutoff != 4096)
            m_sound = false;
        m_miniStream = chain(m_entries[0].start, m_entries[0].size);
        const QByteArray miniFat = chain(u32(m_file, 60), -1);
        for (qsizetype at = 0; at + 4 <= miniFat.size(); at += 4)
            m_miniFat.append(u32(miniFat, at));
        return true;
    }

    // False when the directory or the header is malformed in a way that readers trip over.
    bool sound() const { return m_sound; }

    // The stream's bytes; incomplete (shorter than declared) when its chain is broken.
    QByteArray stream(const QStringList& names, bool* complete = nullptr) const
    {
        for (const Entry& e : m_entries) {
            if (e.type != 2 || !names.contains(e.name, Qt::CaseInsensitive))
                continue;
            const QByteArray data = e.size < m_miniCutoff ? miniChain(e.start, e.size) : chain(e.start, e.size);
            if (complete)
                *complete = data.size() == qsizetype(e.size);
            return data;
        }
        if (complete)
            *complete = false;
        return QByteArray();
    }

private:
    struct Entry {
        QString name;
        int type = 0;
        quint32 start = kEndOfChain;
        quint32 size = 0;
    };

    qsizetype offset(quint32 sector) const
    {
        const qint64 at = (qint64(sector) + 1) * m_sector;
        return at + m_sector <= m_file.size() ? qsizetype(at) : -1;
    }

    QByteArray chain(quint32 start, qint64 size) const
    {
        QByteArray out;
        quint32 s = start;
        const qsizetype limit = std::min<qsizetype>(m_fat.size(), m_file.size() / m_sector);
        for (qsizetype guard = 0; s < quint32(m_fat.size()) && guard <= limit; ++guard) {
            const qsizetype at = offset(s);
            if (at < 0)
                break;
            out.append(m_file.constData() + at, m_sector);
            if (size >= 0 && out.size() >= size)
                break;
            s = m_fat[s];
        }
        if (size >= 0 && out.size() > size)
            out.truncate(qsizetype(size));
        return out;
    }

    QByteArray miniChain(quint32 start, qint64 size) const
    {
        QByteArray out;
        quint32 s = start;
        const qsizetype limit = std::min<qsizetype>(m_miniFat.size(), m_miniStream.size() / m_miniSector);
        for (qsizetype guard = 0; s < quint32(m_miniFat.size()) && guard <= limit; ++guard) {
            const qint64 at = qint64(s) * m_miniSector;
            if (at + m_miniSector > m_miniStream.size())
                break;
            out.append(m_miniStream.constData() + at, m_miniSector);
            if (out.size() >= size)
                break;
            s = m_miniFat[s];
        }
        if (out.size() > size)
            out.truncate(qsizetype(size));
        return out;
    }

    const QByteArray& m_file;
    int m_sector = 512;
    int m_miniSector = 64;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QList<Entry> m_entries;
    QByteArray m_miniStream;
    bool m_sound = true;
};

struct Record {
    quint16 type = 0;
    QByteArray data;
};

// BIFF8 XLUnicodeString (16-bit count) or ShortXLUnicodeString (8-bit count) at `at`.
QString biff8String(const QByteArray& d, qsizetype at, bool shortCount)
{
    const int count = shortCount ? u8(d, at) : u16(d, at);
    at += shortCount ? 1 : 2;
    const quint8 flags = u8(d, at);
    at += 1;
    if (flags & 0x08)
        at += 2; // rich-text run count
    if (flags & 0x04)
        at += 4; // phonetic block size
    if (flags & 0x01) {
        const qsizetype n = std::min<qsizetype>(count, (d.size() - at) / 2);
        return n > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(d.constData() + at), n)
                     : QString();
    }
    const qsizetype n = std::min<qsizetype>(count, d.size() - at);
    return n > 0 ? QString::fromLatin1(d.constData() + at, n) : QString();
}


// 8-bit texts of BIFF5 workbooks, in the workbook's code page (GBK on Chinese systems).
QString codepageString(const QByteArray& bytes, int codepage)
{
    QByteArray name;
    switch (codepage) {
    case 936:
        name = "GBK";
        break;
    case 950:
        name = "Big5";
        break;
    case 932:
        name = "Shift_JIS";
        break;
    case 874:
    case 949:
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258:
        name = "windows-" + QByteArray::number(codepage);
        break;
    default:
        break;
    }
    if (!name.isEmpty()) {
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromLatin1(bytes);
}

// The shared-string table, read across its CONTINUE records the way readers walk it: false
// unless every string is there in full. Each string is appended to strings when given.
bool walkStringTable(const QList<QByteArray>& parts, QStringList* strings)
{
    int part = 0;
    qsizetype at = 8;
    auto available = [&] { return parts[part].size() - at; };
    auto nextPart = [&] {
        if (part + 1 >= parts.size())
            return false;
        ++part;
        at = 0;
        return true;
    };
    // Plain bytes that may run on into the next part.
    auto take = [&](qsizetype n, QByteArray* into) {
        while (n > 0) {
            if (available() <= 0 && !nextPart())
                return false;
            const qsizetype k = std::min(n, available());
            if (into)
                into->append(parts[part].mid(at, k));
            at += k;
            n -= k;
        }
        return true;
    };
    const quint32 count = u32(parts[0], 4);
    for (quint32 i = 0; i < count; ++i) {
        QByteArray head;
        if (!take(3, &head))
            return false;
        const int chars = u16(head, 0);
        const quint8 flags = quint8(head[2]);
        QByteArray extra;
        if ((flags & 0x08) && !take(2, &extra))
            return false;
        const quint32 runs = (flags & 0x08) ? u16(extra, 0) : 0;
        extra.clear();
        if ((flags & 0x04) && !take(4, &extra))
            return false;
        const quint32 ext = (flags & 0x04) ? u32(extra, 0) : 0;
        bool wide = flags & 0x01;
        int left = chars;
        QString text;
        while (left > 0) {
            if (available() <= 0) {
                // A string split over records starts the next one with its own width flag.
                if (!nextPart() || available() < 1)
                    return false;
                wide = quint8(parts[part][at]) & 0x01;
                ++at;
                continue;
            }
            const qsizetype width = wide ? 2 : 1;
            const qsizetype n = std::min<qsizetype>(left, available() / width);
            if (n == 0)
                return false;
            if (strings) {
                const char* p = parts[part].constData() + at;
                text += wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(p), n) : QString::fromLatin1(p, n);
            }
            at += n * width;
            left -= int(n);
        }
        if (!take(qsizetype(runs) * 4 + qsizetype(ext), nullptr))
            return false;
        if (strings)
            strings->append(text);
    }
    return true;
}

// The SST record at `at` (its data) and the CONTINUE records after it; at moves past them.
QList<QByteArray> stringTableParts(const QByteArray& s, const QByteArray& sst, qsizetype& at)
{
    QList<QByteArray> parts{sst};
    while (at + 4 <= s.size() && u16(s, at) == 0x003C) {
        parts << s.mid(at + 4, u16(s, at + 2));
        at += 4 + u16(s, at + 2);
    }
    return parts;
}

// An RK number: a 30-bit integer or the high 30 bits of a double, perhaps divided by 100.
double rkValue(quint32 rk)
{
    double v = 0;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100 : v;
}

} // namespace

bool readWorkbookStream(const QByteArray& compoundFile, Workbook::Sheet& out, QString& error)
{
    Compound cf(compoundFile);
    const QByteArray s = cf.parse() ? cf.stream({QStringLiteral("Workbook"), QStringLiteral("Book")}) : QByteArray();
    auto readRecord = [&s](qsizetype& at, Record& r) {
        if (at + 4 > s.size())
            return false;
        r.type = u16(s, at);
        const quint16 len = u16(s, at + 2);
        r.data = s.mid(at + 4, len);
        at += 4 + len;
        return true;
    };

    // Workbook globals: version, codepage, date system, number formats, cell formats, sheets,
    // shared strings.
    qsizetype at = 0;
    Record r;
    if (!readRecord(at, r) || r.type != 0x0809) {
        error = QStringLiteral("文件已损坏或不是Excel 97-2003工作簿");
        return false;
    }
    const bool biff8 = u16(r.data, 0) == 0x0600;
    int codepage = 1252;
    bool epoch1904 = false;
    std::map<int, QString> codes;
    QList<int> xfFormats;
    qint64 firstSheet = -1;
    QStringList strings;
    // A sheet's name: BIFF8 ShortXLUnicodeString, BIFF5 a counted 8-bit text.
    auto sheetName = [&](const QByteArray& d) {
        return biff8 ? biff8String(d, 6, true) : codepageString(d.mid(7, u8(d, 6)), codepage);
    };
    while (readRecord(at, r) && r.type != 0x000A) {
        switch (r.type) {
        case 0x002F:
            error = QStringLiteral("工作簿设有密码保护");
            return false;
        case 0x0042:
            codepage = u16(r.data, 0);
            break;
        case 0x0022:
            epoch1904 = u16(r.data, 0) == 1;
            break;
        case 0x041E:
            codes[u16(r.data, 0)] = biff8 ? biff8String(r.data, 2, false)
                                          : codepageString(r.data.mid(3, u8(r.data, 2)), codepage);
            break;
        case 0x00E0:
            xfFormats.append(u16(r.data, 2));
            break;
        case 0x0085:
            ++out.sheetCount;
            if (firstSheet < 0 && u8(r.data, 5) == 0) {
                firstSheet = u32(r.data, 0);
                out.name = sheetName(r.data);
            }
            break;
        case 0x00FC:
            if (biff8 && strings.isEmpty())
                walkStringTable(stringTableParts(s, r.data, at), &strings);
            break;
        default:
            break;
        }
    }
    if (firstSheet < 0 || firstSheet >= s.size()) {
        error = QStringLiteral("工作簿中没有工作表");
        return false;
    }

    auto isDate = [&](int xf) {
        if (xf < 0 || xf >= xfFormats.size())
            return false;
        const int id = xfFormats[xf];
        auto it = codes.find(id);
        return it != codes.end() ? isDateFormatCode(it->second) : isBuiltinDateFormat(id);
    };
    auto number = [&](int row, int col, int xf, double v) {
        out.set(row + 1, col + 1, isDate(xf) ? serialDateText(v, epoch1904) : numberText(v));
    };
    // A cell's own text: BIFF8 XLUnicodeString, BIFF5 a counted 8-bit text.
    auto text = [&](const QByteArray& d, qsizetype at16) {
        return biff8 ? biff8String(d, at16, false) : codepageString(d.mid(at16 + 2, u16(d, at16)), codepage);
    };

    at = qsizetype(firstSheet);
    int depth = 0;
    // A formula whose text result is in the STRING record after it (an ARRAY, SHRFMLA or TABLE
    // record may come between); without that record it has no result.
    int pendingRow = -1;
    int pendingCol = -1;
    const auto noResult = [&] {
        if (pendingRow >= 0)
            out.set(pendingRow + 1, pendingCol + 1, kNoResult);
        pendingRow = -1;
    };
    while (readRecord(at, r)) {
        if (r.type != 0x0207 && r.type != 0x0221 && r.type != 0x04BC && r.type != 0x0236)
            noResult();
        if (r.type == 0x0809) {
            ++depth;
            continue;
        }
        if (r.type == 0x000A) {
            if (--depth <= 0)
                break;
            continue;
        }
        if (depth != 1)
            continue;
        const QByteArray& d = r.data;
        const int row = u16(d, 0);
        const int col = u16(d, 2);
        const int xf = u16(d, 4);
        switch (r.type) {
        case 0x0203: // NUMBER
            number(row, col, xf, f64(d, 6));
            break;
        case 0x027E: // RK
            number(row, col, xf, rkValue(u32(d, 6)));
            break;
        case 0x00BD: // MULRK: (xf, rk) for each column from the first to the last
            for (qsizetype i = 4, c = col; i + 6 <= d.size() - 2; i += 6, ++c)
                number(row, int(c), u16(d, i), rkValue(u32(d, i + 2)));
            break;
        case 0x00FD: // LABELSST
            out.set(row + 1, col + 1, strings.value(qsizetype(u32(d, 6))));
            break;
        case 0x0204: // LABEL
        case 0x00D6: // RSTRING
            out.set(row + 1, col + 1, text(d, 6));
            break;
        case 0x0205: // BOOLERR
            out.set(row + 1, col + 1,
                    u8(d, 7) ? biffErrorText(u8(d, 6)) : (u8(d, 6) ? QStringLiteral("True") : QStringLiteral("False")));
            break;
        case 0x0006: // FORMULA and its stored result
            // Marked to be calculated on opening (bit 1 of its options): what it stores is no
            // result. Writers that calculate nothing mark it so, or store an empty text.
            if (u16(d, 14) & 0x0002) {
                out.set(row + 1, col + 1, kNoResult);
                break;
            }
            if (u16(d, 12) != 0xFFFF) {
                number(row, col, xf, f64(d, 6));
                break;
            }
            switch (u8(d, 6)) {
            case 0:
                pendingRow = row;
                pendingCol = col;
                break;
            case 1:
                out.set(row + 1, col + 1, u8(d, 8) ? QStringLiteral("True") : QStringLiteral("False"));
                break;
            case 2:
                out.set(row + 1, col + 1, biffErrorText(u8(d, 8)));
                break;
            case 3:
                // An empty text: what xlwt stores for every formula it writes, and nothing in
                // the record tells it from a formula whose result is an empty text.
                out.set(row + 1, col + 1, kNoResult);
                break;
            default: // no result of a kind BIFF knows
                out.set(row + 1, col + 1, kNoResult);
                break;
            }
            break;
        case 0x0207: // STRING: the text result of the formula before it
            if (pendingRow >= 0)
                out.set(pendingRow + 1, pendingCol + 1, text(d, 0));
            pendingRow = -1;
            break;
        default:
            break;
        }
    }
    noResult();
    return true;
}

bool soundWorkbook(const QByteArray& content, QString& error)
{
    Compound cf(content);
    bool complete = false;
    const QByteArray s = cf.parse() && cf.sound()
        ? cf.stream({QStringLiteral("Workbook"), QStringLiteral("Book")}, &complete)
        : QByteArray();
    if (s.isEmpty()) {
        error = QStringLiteral("文件已损坏或不是Excel 97-2003工作簿");
        return false;
    }
    const quint16 version = u16(s, 4);
    if (!complete || u16(s, 0) != 0x0809 || (version != 0x0600 && version != 0x0500)) {
        error = version != 0x0600 && version != 0x0500 && complete
            ? QStringLiteral("不支持这种版本的Excel工作簿")
            : QStringLiteral("文件已损坏：工作簿数据不完整");
        return false;
    }
    const bool biff8 = version == 0x0600;
    auto bad = [&error](const char* what) {
        error = QStringLiteral("文件已损坏：") + QString::fromUtf8(what);
        return false;
    };
    // A text of count characters with its flags byte at offset `flagsAt` ends within len.
    auto textFits = [](const QByteArray& d, qsizetype flagsAt, int count) {
        const quint8 flags = u8(d, flagsAt);
        qsizetype need = flagsAt + 1;
        if (flags & 0x08)
            need += 2;
        if (flags & 0x04)
            need += 4;
        return need + qsizetype(count) * ((flags & 0x01) ? 2 : 1) <= d.size();
    };

    qsizetype at = 0;
    int depth = 0;
    bool sawEnd = false;
    quint32 dimRows = 0;
    quint32 dimCols = 0;
    bool haveDims = false;
    while (at + 4 <= s.size()) {
        const quint16 type = u16(s, at);
        const quint16 len = u16(s, at + 2);
        if (type == 0 && len == 0 && sawEnd && depth == 0)
            break; // padding after the last sheet
        if (len > 8224 || at + 4 + len > s.size())
            return bad("记录超出范围");
        const QByteArray d = s.mid(at + 4, len);
        at += 4 + len;
        auto cellInside = [&](quint32 row, quint32 col) { return !haveDims || (row < dimRows && col < dimCols); };
        switch (type) {
        case 0x002F: // FILEPASS: the records after it are encrypted
            error = QStringLiteral("工作簿设有密码保护");
            return false;
        case 0x0809:
            if (++depth == 2 || len < 4)
                haveDims = false;
            break;
        case 0x000A:
            if (--depth == 0)
                sawEnd = true;
            haveDims = false;
            break;
        case 0x0085: // sheet name
            if (len < 7 || (biff8 ? !textFits(d, 7, u8(d, 6)) : 7 + u8(d, 6) > len))
                return bad("工作表名称");
            break;
        case 0x041E: // number format
            if (biff8 ? (len < 5 || !textFits(d, 4, u16(d, 2))) : (len < 3 || 3 + u8(d, 2) > len))
                return bad("数字格式");
            break;
        case 0x00E0:
            if (len < (biff8 ? 20 : 16))
                return bad("单元格格式");
            break;
        case 0x0042:
        case 0x0022:
            if (len < 2)
                return bad("工作簿设置");
            break;
        case 0x00FC: { // shared strings and their continuations
            QList<QByteArray> parts{d};
            while (at + 4 <= s.size() && u16(s, at) == 0x003C) {
                const quint16 clen = u16(s, at + 2);
                if (at + 4 + clen > s.size())
                    return bad("共享字符串");
                parts << s.mid(at + 4, clen);
                at += 4 + clen;
            }
            if (len < 8 || !walkStringTable(parts, nullptr))
                return bad("共享字符串");
            break;
        }
        case 0x0200: // dimensions
            if (biff8 ? len < 14 : len < 10)
                return bad("工作表范围");
            dimRows = biff8 ? u32(d, 4) : u16(d, 2);
            dimCols = biff8 ? u16(d, 10) : u16(d, 6);
            if (dimRows > 65536 || dimCols > 256 || (biff8 ? u32(d, 0) : u16(d, 0)) > dimRows)
                return bad("工作表范围");
            haveDims = true;
            break;
        case 0x00FD: // text from the shared strings
        case 0x0203: // number
        case 0x027E: // RK number
        case 0x0205: // boolean or error
        case 0x0006: // formula
        case 0x0201: // blank
            if (len < 6 || (type == 0x00FD && len < 10) || (type == 0x0203 && len < 14)
                || (type == 0x027E && len < 10) || (type == 0x0205 && len < 8) || (type == 0x0006 && len < 20))
                return bad("单元格");
            if (!cellInside(u16(d, 0), u16(d, 2)))
                return bad("单元格位置");
            break;
        case 0x0204: // text
        case 0x00D6: // text with runs
            if (biff8 ? (len < 9 || !textFits(d, 8, u16(d, 6))) : (len < 8 || 8 + u16(d, 6) > len))
                return bad("单元格文字");
            if (!cellInside(u16(d, 0), u16(d, 2)))
                return bad("单元格位置");
            break;
        case 0x00BD: // several RK numbers
        case 0x00BE: { // several blanks
            const int each = type == 0x00BD ? 6 : 2;
            if (len < 6 || (len - 6) % each != 0)
                return bad("单元格");
            const quint32 first = u16(d, 2);
            const quint32 last = u16(d, len - 2);
            if (last < first || last - first + 1 != quint32((len - 6) / each) || !cellInside(u16(d, 0), last))
                return bad("单元格位置");
            break;
        }
        default:
            break;
        }
    }
    return true;
}


bool loadXls(const QString& path, Workbook::Sheet& out, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法读取文件：") + file.errorString();
        return false;
    }
    const QByteArray content = file.readAll();
    file.close();
    return soundWorkbook(content, error) && readWorkbookStream(content, out, error);
}

} // namespace excel::detail
