#include "masterdata/Pinyin.h"

#include "masterdata/PinyinTable.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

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

// The longest word of the word table that the bytes from p on (available bytes) begin with, or
// -1. The words are sorted by their bytes, so the ones beginning with the first n characters
// of the text form one run, narrowed character by character; a word of exactly n characters
// comes first in its run.
int longestWord(const char* p, qsizetype available)
{
    using namespace table;
    const auto bytes = [](int w) { return qsizetype(kWordStart[w + 1] - kWordStart[w]); };
    // The word against the text's first n bytes: its first n bytes, a shorter word before.
    const auto order = [&](int w, qsizetype n) {
        const qsizetype len = bytes(w);
        const int c = std::memcmp(kWordText + kWordStart[w], p, size_t(std::min(len, n)));
        return c != 0 ? c : (len < n ? -1 : 0);
    };
    // The first word in [a, b) for which before(word) is false.
    const auto firstNot = [](int a, int b, const auto& before) {
        while (a < b) {
            const int m = a + (b - a) / 2;
            if (before(m))
                a = m + 1;
            else
                b = m;
        }
        return a;
    };
    int lo = 0;
    int hi = kWordCount;
    int best = -1;
    for (qsizetype n = 2; n <= available && lo < hi; n += 2) {
        lo = firstNot(lo, hi, [&](int w) { return order(w, n) < 0; });
        hi = firstNot(lo, hi, [&](int w) { return order(w, n) <= 0; });
        if (lo < hi && bytes(lo) == n)
            best = lo;
    }
    return best;
}

QByteArray syllableText(int syllable, bool whole)
{
    const QByteArray s = QByteArray(table::kSyllables[syllable - 1]).toUpper();
    return whole ? s : s.left(1);
}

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
        } else if (const int word = longestWord(gbk.constData() + i - 2, n - i + 2); word >= 0) {
            // A word gives each of its characters the reading it has there.
            const int first = int(table::kWordStart[word]);
            const int chars = int(table::kWordStart[word + 1]) / 2 - first / 2;
            for (int c = 0; c < chars; ++c)
                out += syllableText(table::kWordReadings[first / 2 + c], whole);
            i += 2 * (chars - 1);
        } else {
            int syllable = 0;
            if (lead <= table::kLastLead && trail <= table::kLastTrail)
                syllable = table::kCharIndex[(lead - table::kFirstLead) * table::kTrails + trail - table::kFirstTrail];
            out += syllable == 0 ? noReading : syllableText(syllable, whole);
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
