// The East Asian character sets as tables: for each double-byte code the
// Unicode value it stands for, and the few characters whose code is not the
// lowest one that decodes to them. The tables are generated from glibc's
// iconv by scripts/gen-cjk-tables.py; the look-ups live in charset_cjk.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quendrix::cjk {

// A character whose code is another than the lowest code that decodes to
// it: the encoder's choice among duplicates, or a one-way mapping. Code 0:
// the character is not written at all. Codes are the bytes read as a
// big-endian number (0x5C, 0x8191, 0x8FA2B7).
struct TEncodeOverride {
  std::uint16_t Unicode;
  std::uint32_t Code;
};

inline constexpr std::uint8_t kNotLead = 255;
inline constexpr std::uint8_t kEmptyRow = 254;  // a lead byte with no characters
inline constexpr std::uint8_t kNotTrail = 255;
inline constexpr char16_t kNoCharacter = 0xFFFD;

// A double-byte set: lead byte -> row, trail byte -> column, and the cells.
struct TDoubleByteTable {
  std::array<std::uint8_t, 256> LeadRow;      // a row, kEmptyRow or kNotLead
  std::array<std::uint8_t, 256> TrailColumn;  // a column or kNotTrail
  std::size_t Columns;
  std::u16string_view Cells;    // rows * Columns; kNoCharacter where none is
  std::u16string_view Singles;  // bytes 0x80-0xFF standing alone
  std::span<const TEncodeOverride> Overrides;

  bool IsLead(std::uint8_t b) const { return LeadRow[b] != kNotLead; }
  bool IsTrail(std::uint8_t b) const { return TrailColumn[b] != kNotTrail; }
  // The value of a lead and a trail byte.
  char16_t Pair(std::uint8_t lead, std::uint8_t trail) const {
    const std::uint8_t row = LeadRow[lead];
    if (row == kNotLead || row == kEmptyRow || TrailColumn[trail] == kNotTrail) return kNoCharacter;
    return Cells[row * Columns + TrailColumn[trail]];
  }
  char16_t Single(std::uint8_t b) const { return b < 0x80 ? b : Singles[b - 0x80]; }
};

extern const TDoubleByteTable kCp932;
extern const TDoubleByteTable kGbk;
extern const TDoubleByteTable kBig5;
extern const TDoubleByteTable kUhc;
// JIS X 0208 as EUC-JP writes it (0xA1A1-0xFEFE), the bytes of EUC-JP that
// stand alone, and the choices of the EUC-JP encoder.
extern const TDoubleByteTable kEucJp;
// JIS X 0212 as EUC-JP writes it after 0x8F.
extern const TDoubleByteTable kJis0212;

}  // namespace quendrix::cjk
