#pragma once
// Compiled-in reading of every GBK ideograph, and the words in which a character reads
// otherwise (generated: tools/gen_pinyin_table.py).
#include <cstdint>

namespace pinyin::table {

constexpr int kFirstLead = 0x81;
constexpr int kLastLead = 0xFE;
constexpr int kFirstTrail = 0x40;
constexpr int kLastTrail = 0xFE;
constexpr int kTrails = kLastTrail - kFirstTrail + 1; // 191, 0x7F included
constexpr int kEntries = (kLastLead - kFirstLead + 1) * kTrails;

extern const int kSyllableCount;
extern const char* const kSyllables[];
extern const std::uint16_t kCharIndex[kEntries];

// Words of two or more ideographs whose reading is not the one their characters give on their
// own (重庆 chong qing), sorted by their GBK bytes: word i is the bytes kWordText[kWordStart[i]]
// up to kWordStart[i + 1]; the syllable of its character j is kWordReadings[kWordStart[i] / 2 + j].
extern const int kWordCount;
extern const std::uint32_t kWordStart[];
extern const char kWordText[];
extern const std::uint16_t kWordReadings[];

} // namespace pinyin::table
