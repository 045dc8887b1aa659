#include "masterdata/Pinyin.h"

#include "masterdata/PinyinTable.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace pinyin {

namespace {

// Lead byte 0xA2, trails 0xA1..0xFE: the numbered signs give their number.
QByteArray numberedSign(int trail)
{
    struct Run {
        int first;
        int last;
    };
    // ⅰ-ⅹ, ⒈-⒛, ⑴-⒇, ①-⑩, ㈠-㈩, Ⅰ-Ⅻ
    static constexpr Run runs[] = {{0xA1, 0xAA}, {0xB1, 0xC4}, {0xC5, 0xD8}, {0xD9, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}};
    for (const Run& r : runs)
        if (trail >= r.first && trail <= r.last)
            return QByteArray::number(trail - r.first + 1);
    return {};
}

// Lead byte 0xA6: capitals 0xA1..0xB8 and small letters 0xC1..0xD8, in alphabet order.
QByteArray greekLetter(int trail)
{
    static const char* const latin[24] = {"A", "B", "G", "D", "E", "Z", "E", "TH", "I", "K", "L", "M",
                                          "N", "X", "O", "P", "R", "S", "T", "U", "PH", "KH", "PS", "O"};
    if (trail >= 0xA1 && trail <= 0xB8)
        return latin[trail - 0xA1];
    if (trail >= 0xC1 && trail <= 0xD8)
        return latin[trail - 0xC1];
    return {};
}

bool isDigitOrLetter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

} // namespace

QByteArray ConvertToPinyin(const QByteArray& gbk, int flags, int maxLength)
{
    QByteArray out;
    if (flags < 0)
        return out;
    const bool whole = flags & WholeSyllable;
    const bool keepOthers = flags & KeepOthers;
    const QByteArray noReading = (flags & MarkUnknown) ? QByteArray("?") : QByteArray();
    const int n = int(gbk.size());
    for (int i = 0; i < n;) {
        const int lead = quint8(gbk[i]);
        const int trail = i + 1 < n ? quint8(gbk[i + 1]) : -1;
        if (lead < table::kFirstLead || trail < table::kFirstTrail) {
            const char c = char(lead);
            if (isDigitOrLetter(c) || keepOthers)
                out += upper(c);
            ++i;
            continue;
        }
        i += 2;
        if (lead == 0xA2) {
            out += trail > 0xA0 ? numberedSign(trail) : noReading;
        } else if (lead == 0xA3) {
            const char c = char(trail - 0x80);
            if (c != 0 && (keepOthers || isDigitOrLetter(c)))
                out += c;
        } else if (lead == 0xA6) {
            const QByteArray g = greekLetter(trail);
            out += g.isEmpty() ? noReading : g;
        } else {
            int syllable = 0;
            if (lead <= table::kLastLead && trail <= table::kLastTrail)
                syllable = table::kCharIndex[(lead - table::kFirstLead) * table::kTrails + trail - table::kFirstTrail];
            if (syllable == 0) {
                out += noReading;
            } else {
                const QByteArray s = QByteArray(table::kSyllables[syllable - 1]).toUpper();
                out += whole ? s : s.left(1);
            }
        }
    }
    return out.left(qMax(0, maxLength));
}

QString GetPinyinCode(const QString& text, int flags, int maxLength)
{
    QStringEncoder toGbk("GBK");
    QStringDecoder fromGbk("GBK");
    const QByteArray bytes = toGbk.encode(text);
    return fromGbk.decode(ConvertToPinyin(bytes, flags, maxLength));
}

} // namespace pinyin
