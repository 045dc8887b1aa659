#!/usr/bin/env python3
"""Writes PinyinTable.cpp: the reading of every GBK ideograph, by code position, and the words
in which a character reads otherwise.

Run by hand when the readings change:
    python3 src/masterdata/tools/gen_pinyin_table.py > src/masterdata/PinyinTable.cpp
Needs Debian's unicode-data (Unihan_Readings.txt.bz2, field kMandarin). Each ideograph gets
the first kMandarin reading (the customary one, 刹 shā not chà), without tones, with v for
u-umlaut; OVERRIDES only fill in what Unihan leaves without a reading or confirm its reading.
SHOP_READINGS take the reading a character has in the names a shop keeps where kMandarin gives
another (长城 cháng, 调节阀 tiáo, 电器行 háng).

The words come from the phrase dataset of pinyin-pro, the npm package @pinyin-pro/data 1.3.1
(ISC licence, github.com/chinese-data/pinyin-pro-data), file json/complete.json: a word and
its reading with tones. It is fetched with `npm pack` unless --phrases names the file. Kept
are the words of GBK ideographs which the conversion would not already read as the phrases do
from their characters' own readings and shorter kept words: those whose reading differs
(重庆 chóng qìng, 行李 xíng li, 音乐 yīn yuè; 行李架 is read through 行李), and those read as
their characters are that a shorter word would misread (各行各业 through 各行 xíng). The
conversion takes the longest kept word at each character, left to right. A trade followed
by 行 reads háng (TRADES), whatever the phrases say.
"""
import argparse
import bz2
import json
import os
import subprocess
import sys
import tarfile
import tempfile
import unicodedata

UNIHAN = "/usr/share/unicode/Unihan_Readings.txt.bz2"

# Readings the shop's names need; each is Unihan's first reading (checked below), so a
# character with several readings keeps the customary one.
OVERRIDES = {
    "汽": "qi", "车": "che", "配": "pei", "件": "jian", "刹": "sha", "滤": "lv", "吕": "lv",
    "女": "nv", "重": "zhong", "乐": "le", "朝": "chao",
    "咯": "ge", "堃": "kun", "昇": "sheng",
    "机": "ji", "油": "you", "清": "qing", "器": "qi", "片": "pian", "号": "hao", "阀": "fa",
}

# Readings of parts, brands and shops' names that kMandarin does not give first.
SHOP_READINGS = {"长": "chang", "長": "chang", "调": "tiao", "調": "tiao", "行": "hang"}
# A trade followed by 行 names a shop or a firm (北方五金行, 汽车器材行): that 行 reads háng. The
# phrases read some such names xíng (器材行, 货运行, 乐器行), and some read the end of one as a
# word of its own (金行 of the five elements in 五金行, 发行 in 批发行, 品行 in 汽车用品行, 修行 in
# 汽修行, 销行 in 经销行, 易行 in 贸易行, 纸行), so each trade with 行 is a word read with the
# trade's reading and háng, in place of what the phrases say. Words ending in 行 read xíng (进行,
# 运行, 步行, 品行, 修行) are kept as the phrases read them.
TRADES = (
    "五金", "黄金", "金", "电器", "器材", "汽配", "配件", "轮胎", "汽车", "车", "摩托", "机电",
    "电料", "油漆", "玻璃", "建材", "家具", "文具", "木材", "木料", "乐器", "瓦斯", "打字",
    "奖券", "报关", "货运", "批发", "纸", "银", "用品", "精品", "饰品", "礼品", "汽修", "维修",
    "经销", "代销", "分销", "贸易",
)
TRADE_SUFFIX = ("行", "hang")

FIRST_LEAD, LAST_LEAD = 0x81, 0xFE
FIRST_TRAIL, LAST_TRAIL = 0x40, 0xFE
TRAILS = LAST_TRAIL - FIRST_TRAIL + 1
# Rows of symbols and the user-defined last row carry no readings.
NO_READING_LEADS = set(range(0xA1, 0xAA)) | {0xFE}


def plain(reading):
    """yī -> yi, lǘ -> lv, ê -> e, ń -> n."""
    s = unicodedata.normalize("NFD", reading.lower()).replace("u\u0308", "v")
    s = "".join(c for c in s if not unicodedata.combining(c))
    if not s.isascii() or not s.isalpha():
        raise ValueError(reading)
    return s


def load_unihan():
    readings = {}
    with bz2.open(UNIHAN, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "\tkMandarin\t" not in line:
                continue
            code, _, value = line.rstrip("\n").split("\t")
            readings[chr(int(code[2:], 16))] = plain(value.split()[0])
    return readings


def is_ideograph(ch):
    name = unicodedata.name(ch, "")
    return name.startswith("CJK UNIFIED IDEOGRAPH") or name.startswith("CJK COMPATIBILITY IDEOGRAPH")


PHRASES_PACKAGE = "@pinyin-pro/data@1.3.1"
PHRASES_FILE = "package/json/complete.json"


def load_phrases(path):
    """{word: reading with tones, syllables split by spaces} of the phrase dataset."""
    if path is None:
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run(["npm", "pack", "--silent", PHRASES_PACKAGE], cwd=tmp, check=True,
                           stdout=subprocess.DEVNULL)
            (tgz,) = [f for f in os.listdir(tmp) if f.endswith(".tgz")]
            with tarfile.open(os.path.join(tmp, tgz)) as t:
                data = json.load(t.extractfile(PHRASES_FILE))
    else:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
    return {w: v[0] for w, v in data.items()}


def position(ch):
    pos = ch.encode("gbk")
    return (pos[0] - FIRST_LEAD) * TRAILS + pos[1] - FIRST_TRAIL if len(pos) == 2 else None


def word_table(phrases, index):
    """The kept words: {word: [syllable of each character]}."""
    def own(ch):
        try:
            p = position(ch)
        except UnicodeEncodeError:
            return None
        return index[p] if p is not None else None

    def syllables_of(word):
        """The phrases' reading of a word of GBK ideographs, or None."""
        syllables = phrases.get(word, "").split()
        if len(syllables) != len(word) or None in (own(ch) for ch in word):
            return None
        try:
            return [plain(s) for s in syllables]
        except ValueError:
            return None

    wanted = {}
    for word in phrases:
        if len(word) < 2:
            continue
        syllables = syllables_of(word)
        if syllables is None:
            continue
        readings = [own(ch) for ch in word]
        if syllables == readings:
            wanted[word] = syllables  # kept only where shorter words misread it (各行各业, 隆重庆祝)
            continue
        differs = [i for i, (a, b) in enumerate(zip(syllables, readings)) if a != b]
        if len(word) > 2 and differs == [len(word) - 1]:
            continue  # a piece cut across a word (信号传 of 信号传感器): the last word reads it
        wanted[word] = syllables
    suffix, suffix_reading = TRADE_SUFFIX
    for trade in TRADES:
        reading = syllables_of(trade) or [own(ch) for ch in trade]
        wanted[trade + suffix] = reading + [suffix_reading]

    kept = {}
    longest = 0

    def convert(word):
        out, i = [], 0
        while i < len(word):
            for n in range(min(longest, len(word) - i), 1, -1):
                if word[i:i + n] in kept:
                    out += kept[word[i:i + n]]
                    i += n
                    break
            else:
                out.append(own(word[i]))
                i += 1
        return out

    # A word is read through shorter words only, so those are settled first. A trade's name is
    # kept only where shorter words would misread it (五金行 through 金行 no more: 金 is a trade).
    for word in sorted(wanted, key=lambda w: (len(w), w)):
        if convert(word) != wanted[word]:
            kept[word] = wanted[word]
            longest = max(longest, len(word))
    return kept


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--phrases", help="json/complete.json of " + PHRASES_PACKAGE + " (fetched when not given)")
    args = parser.parse_args()
    unihan = load_unihan()
    for ch, reading in OVERRIDES.items():
        assert unihan.get(ch) in (None, reading), (ch, reading, unihan.get(ch))
    index = [None] * ((LAST_LEAD - FIRST_LEAD + 1) * TRAILS)
    ideographs = with_reading = 0
    missing = []
    for lead in range(FIRST_LEAD, LAST_LEAD + 1):
        for trail in range(FIRST_TRAIL, LAST_TRAIL + 1):
            if trail == 0x7F:
                continue
            try:
                ch = bytes([lead, trail]).decode("gbk")
            except UnicodeDecodeError:
                continue
            if len(ch) != 1 or not is_ideograph(ch):
                continue
            ideographs += 1
            if lead in NO_READING_LEADS:
                continue
            reading = SHOP_READINGS.get(ch) or OVERRIDES.get(ch) or unihan.get(ch) or unihan.get(unicodedata.normalize("NFC", ch))
            if reading is None:
                missing.append(ch)
                continue
            index[(lead - FIRST_LEAD) * TRAILS + trail - FIRST_TRAIL] = reading
            with_reading += 1
    for ch, reading in list(OVERRIDES.items()) + list(SHOP_READINGS.items()):
        pos = ch.encode("gbk")
        assert index[(pos[0] - FIRST_LEAD) * TRAILS + pos[1] - FIRST_TRAIL] == reading, ch

    words = word_table(load_phrases(args.phrases), index)
    for word, reading in {"重庆": "chong qing", "行李": "xing li", "行车": "xing che", "音乐": "yin yue"}.items():
        assert words.get(word) == reading.split(), word
    for word in ("长城", "银行", "电器行", "金行", "器材行", "信号传", "五金行"):
        assert word not in words, word
    for word, reading in {"进行": "jin xing", "运行": "yun xing", "批发行": "pi fa hang", "货运行": "huo yun hang",
                          "各行各业": "ge hang ge ye", "用品行": "yong pin hang", "品行": "pin xing",
                          "修行": "xiu xing"}.items():
        assert words.get(word) == reading.split(), word

    syllables = sorted({r for r in index if r} | {s for r in words.values() for s in r})
    number = {s: i + 1 for i, s in enumerate(syllables)}
    out = sys.stdout
    out.write("// Generated by src/masterdata/tools/gen_pinyin_table.py from Unihan kMandarin, the shop's readings\n"
              "// and the phrases of @pinyin-pro/data 1.3.1 (ISC); do not edit.\n")
    out.write(f"// {with_reading} of {ideographs} GBK ideographs have a reading; {len(words)} words read otherwise.\n")
    out.write('#include "masterdata/PinyinTable.h"\n\nnamespace pinyin::table {\n\n')
    out.write(f"const int kSyllableCount = {len(syllables)};\n\n")
    out.write("// Syllable n is kSyllables[n - 1]; 0 in the index means no reading.\n")
    out.write("const char* const kSyllables[] = {\n")
    for i in range(0, len(syllables), 10):
        out.write("    " + " ".join(f'"{s}",' for s in syllables[i:i + 10]) + "\n")
    out.write("};\n\n")
    out.write(f"// Entry (lead - 0x81) * {TRAILS} + (trail - 0x40).\n")
    out.write(f"const std::uint16_t kCharIndex[{len(index)}] = {{\n")
    values = [number[r] if r else 0 for r in index]
    for i in range(0, len(values), 24):
        out.write("    " + ",".join(str(v) for v in values[i:i + 24]) + ",\n")
    out.write("};\n\n")

    ordered = sorted(words, key=lambda w: w.encode("gbk"))
    starts = [0]
    for w in ordered:
        starts.append(starts[-1] + 2 * len(w))
    out.write(f"const int kWordCount = {len(ordered)};\n\n")
    out.write("// Word i is kWordText[kWordStart[i]] up to kWordStart[i + 1], GBK bytes; the words are sorted\n"
              "// by their bytes.\n")
    out.write(f"const std::uint32_t kWordStart[{len(starts)}] = {{\n")
    for i in range(0, len(starts), 16):
        out.write("    " + ",".join(str(v) for v in starts[i:i + 16]) + ",\n")
    out.write("};\n\n")
    out.write(f"const char kWordText[{starts[-1] + 1}] =\n")
    for i in range(0, len(ordered), 12):
        out.write("    \"" + "".join("\\x%02X" % b for w in ordered[i:i + 12] for b in w.encode("gbk")) + "\"\n")
    out.write(";\n\n")
    out.write("// The syllable of character j of word i is kWordReadings[kWordStart[i] / 2 + j].\n")
    readings = [number[s] for w in ordered for s in words[w]]
    out.write(f"const std::uint16_t kWordReadings[{len(readings)}] = {{\n")
    for i in range(0, len(readings), 24):
        out.write("    " + ",".join(str(v) for v in readings[i:i + 24]) + ",\n")
    out.write("};\n\n} // namespace pinyin::table\n")
    print(f"{with_reading} of {ideographs} ideographs, {len(syllables)} syllables, {len(words)} words; no reading: "
          + "".join(missing[:40]) + (" ..." if len(missing) > 40 else ""), file=sys.stderr)


if __name__ == "__main__":
    main()
