#pragma once
// Compiled-in reading of every GBK ideograph (generated: tools/gen_pinyin_table.py).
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

} // namespace pinyin::table
