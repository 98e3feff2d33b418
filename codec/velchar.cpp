// Conversion between the character sets through 16-bit Unicode, and the
// choice of the 8-bit set that fits a text best.
#include "codec/velchar.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "codec/charset_cjk.h"

namespace quendrix {

const std::array<std::uint16_t, 1> Replace_None = {0};

const std::array<std::uint16_t, 60> Replace_Czech = {
    0x00E1, 'a', 0x010D, 'c', 0x010F, 'd', 0x010E, 'D', 0x00E9, 'e',  //
    0x011B, 'e', 0x00ED, 'i', 0x0148, 'n', 0x00F3, 'o', 0x0159, 'r',  //
    0x0161, 's', 0x0165, 't', 0x00FA, 'u', 0x016F, 'u', 0x00FD, 'y',  //
    0x017E, 'z', 0x00C1, 'A', 0x010C, 'C', 0x00C9, 'E', 0x011A, 'E',  //
    0x00CD, 'I', 0x0147, 'N', 0x00D3, 'O', 0x0158, 'R', 0x0160, 'S',  //
    0x0164, 'T', 0x00DA, 'U', 0x016E, 'U', 0x00DD, 'Y', 0x017D, 'Z',
};

namespace {

constexpr std::uint16_t kUnderscore = '_';
constexpr int kEightBitCount = CP852 + 1;

bool IsKnown(TMimeChar value) {
  return value >= 0 && value < kMimeCharCount;
}
bool IsEightBit(TMimeChar value) {
  return value >= 0 && value < kEightBitCount;
}

// Bytes per unit while converting: UTF-7 travels as UCS-2 and UTF-8 as UCS-4.
std::size_t UnitSize(TMimeChar value) {
  if (value == UCS_2 || value == UTF_7) return 2;
  if (value == UCS_4 || value == UTF_8) return 4;
  return 1;
}

// Unicode -> byte for one code page: the 128 (value, byte) pairs sorted by
// value, then byte, so a binary search finds the lowest byte of a value that
// appears more than once (U+FFFD lands on the first undefined position).
struct ReverseEntry {
  std::uint16_t unicode;
  std::uint8_t byte;
};
using ReverseTable = std::array<ReverseEntry, 128>;

ReverseTable BuildReverse(const TCodePageTable& table) {
  ReverseTable reverse{};
  for (std::size_t i = 0; i < table.size(); ++i)
    reverse[i] = {table[i], static_cast<std::uint8_t>(128 + i)};
  std::sort(reverse.begin(), reverse.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
    return a.unicode != b.unicode ? a.unicode < b.unicode : a.byte < b.byte;
  });
  return reverse;
}

// Built once, on first use; function-local statics are initialised safely.
const ReverseTable& ReverseOf(TMimeChar value) {
  static const std::array<ReverseTable, kEightBitCount> reverse = [] {
    std::array<ReverseTable, kEightBitCount> all{};
    for (int n = 0; n < kEightBitCount; ++n)
      all[n] = BuildReverse(*CodePageTable(static_cast<TMimeChar>(n)));
    return all;
  }();
  return reverse[value];
}

// The byte of an 8-bit set for a character, or "_" when the set lacks it.
char EncodeByte(const ReverseTable& reverse, std::uint16_t c) {
  if (c < 128) return static_cast<char>(c);
  const auto found = std::lower_bound(
      reverse.begin(), reverse.end(), c,
      [](const ReverseEntry& entry, std::uint16_t key) { return entry.unicode < key; });
  if (found == reverse.end() || found->unicode != c) return static_cast<char>(kUnderscore);
  return static_cast<char>(found->byte);
}

// The first pair of transform_table whose "from" is c gives its "to".
std::uint16_t Transform(std::uint16_t c, std::span<const std::uint16_t> transform_table) {
  for (std::size_t i = 0; i + 1 < transform_table.size(); i += 2) {
    if (transform_table[i] == c) return transform_table[i + 1];
  }
  return c;
}

// The Unicode values of the bytes 128..255 of an 8-bit source, replacement
// already applied, so each character costs one look-up.
TCodePageTable SourceValues(TMimeChar from, std::span<const std::uint16_t> transform_table) {
  TCodePageTable values = *CodePageTable(from);
  if (transform_table.size() > 1) {
    for (std::uint16_t& c : values) c = Transform(c, transform_table);
  }
  return values;
}

std::uint8_t ByteAt(std::string_view text, std::size_t index) {
  return static_cast<std::uint8_t>(text[index]);
}

// The character of the unit at offset; a character above U+FFFF is "_".
std::uint16_t ReadUnit(std::string_view source, std::size_t offset, std::size_t unit,
                       const TCodePageTable* source_values) {
  const std::uint8_t b1 = ByteAt(source, offset);
  if (unit == 1) return (b1 >= 128 && source_values) ? (*source_values)[b1 - 128] : b1;
  const std::uint16_t c = static_cast<std::uint16_t>(b1 | (ByteAt(source, offset + 1) << 8));
  if (unit == 4 && (ByteAt(source, offset + 2) != 0 || ByteAt(source, offset + 3) != 0))
    return kUnderscore;
  return c;
}

// Writes c as one unit of the target at out[offset], low byte first.
void WriteUnit(std::string& out, std::size_t offset, std::size_t unit, std::uint16_t c,
               const ReverseTable* target_reverse) {
  if (unit == 1) {
    out[offset] = target_reverse ? EncodeByte(*target_reverse, c) : static_cast<char>(c);
    return;
  }
  out[offset] = static_cast<char>(c & 0xFF);
  out[offset + 1] = static_cast<char>(c >> 8);
  // Bytes 3 and 4 of a 4-byte unit stay 0: every character here is <= U+FFFF.
}

// The characters of a source that is not East Asian, read as the converter
// reads its units; a character above U+FFFF is "_".
std::u16string ReadCharacters(std::string_view value, TMimeChar from,
                              std::span<const std::uint16_t> transform_table) {
  std::string decoded;
  std::string_view source = value;
  if (from == UTF_8 || from == UTF_7) {
    decoded = from == UTF_8 ? UTF8toUCS4(value) : UTF7toUCS2(value);
    source = decoded;
  }
  TCodePageTable source_values{};
  if (IsEightBit(from)) source_values = SourceValues(from, transform_table);
  const TCodePageTable* source_map = IsEightBit(from) ? &source_values : nullptr;
  const std::size_t unit = UnitSize(from);
  std::u16string chars(source.size() / unit, u'\0');
  for (std::size_t i = 0; i < chars.size(); ++i)
    chars[i] = ReadUnit(source, i * unit, unit, source_map);
  return chars;
}

// Characters written in a target that is not East Asian, unit by unit.
std::string WriteCharacters(std::u16string_view chars, TMimeChar to) {
  const ReverseTable* target_reverse = IsEightBit(to) ? &ReverseOf(to) : nullptr;
  const std::size_t unit = UnitSize(to);
  std::string out(chars.size() * unit, '\0');
  for (std::size_t i = 0; i < chars.size(); ++i)
    WriteUnit(out, i * unit, unit, chars[i], target_reverse);
  if (to == UTF_7) return UCS2toUTF7(out);
  if (to == UTF_8) return UCS4toUTF8(out);
  return out;
}

// A conversion from or to an East Asian set goes through 16-bit characters.
std::string ConvertMultiByte(std::string_view value, TMimeChar from, TMimeChar to,
                             std::span<const std::uint16_t> transform_table) {
  std::u16string chars;
  if (IsMultiByteCharset(from)) {
    chars = cjk::DecodeText(value, from);
    if (transform_table.size() > 1) {
      for (char16_t& c : chars)
        if (c >= 128) c = Transform(c, transform_table);
    }
  } else {
    chars = ReadCharacters(value, from, transform_table);
  }
  return IsMultiByteCharset(to) ? cjk::EncodeText(chars, to) : WriteCharacters(chars, to);
}

}  // namespace

const TCodePageTable* CodePageTable(TMimeChar value) {
  static const std::array<const TCodePageTable*, kEightBitCount> tables = {
      &CharISO_8859_1,  &CharISO_8859_2,  &CharISO_8859_3,  &CharISO_8859_4, &CharISO_8859_5,
      &CharISO_8859_6,  &CharISO_8859_7,  &CharISO_8859_8,  &CharISO_8859_9, &CharISO_8859_10,
      &CharISO_8859_13, &CharISO_8859_14, &CharISO_8859_15, &CharCP_1250,    &CharCP_1251,
      &CharCP_1252,     &CharCP_1253,     &CharCP_1254,     &CharCP_1255,    &CharCP_1256,
      &CharCP_1257,     &CharCP_1258,     &CharKOI8_R,      &CharCP_895,     &CharCP_852,
  };
  return IsEightBit(value) ? tables[value] : nullptr;
}

std::string CharsetConversion(std::string_view value, TMimeChar char_from, TMimeChar char_to) {
  return CharsetConversionEx(value, char_from, char_to, Replace_None);
}

std::string CharsetConversionEx(std::string_view value, TMimeChar char_from, TMimeChar char_to,
                                std::span<const std::uint16_t> transform_table) {
  const TMimeChar from = IsKnown(char_from) ? char_from : ISO_8859_1;
  const TMimeChar to = IsKnown(char_to) ? char_to : ISO_8859_1;
  if (IsMultiByteCharset(from) || IsMultiByteCharset(to))
    return ConvertMultiByte(value, from, to, transform_table);

  std::string decoded;
  std::string_view source = value;
  if (from == UTF_8 || from == UTF_7) {
    decoded = from == UTF_8 ? UTF8toUCS4(value) : UTF7toUCS2(value);
    source = decoded;
  }

  TCodePageTable source_values{};
  if (IsEightBit(from)) source_values = SourceValues(from, transform_table);
  const TCodePageTable* source_map = IsEightBit(from) ? &source_values : nullptr;
  const ReverseTable* target_reverse = IsEightBit(to) ? &ReverseOf(to) : nullptr;

  // A trailing incomplete unit of a wide source is dropped.
  const std::size_t in_unit = UnitSize(from);
  const std::size_t out_unit = UnitSize(to);
  const std::size_t units = source.size() / in_unit;
  std::string out(units * out_unit, '\0');
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint16_t c = ReadUnit(source, i * in_unit, in_unit, source_map);
    WriteUnit(out, i * out_unit, out_unit, c, target_reverse);
  }

  if (to == UTF_7) return UCS2toUTF7(out);
  if (to == UTF_8) return UCS4toUTF8(out);
  return out;
}

namespace {

// The member of char_to that loses the fewest characters of text (all of
// them above ASCII) to "_".
TMimeChar FewestLost(std::string_view text, TMimeChar from, TMimeSetChar char_to) {
  TMimeChar best = ISO_8859_1;
  std::size_t lowest = 128;
  for (int n = 0; n < kMimeCharCount; ++n) {
    const TMimeChar candidate = static_cast<TMimeChar>(n);
    if (!char_to.Contains(candidate)) continue;
    const std::string converted = CharsetConversion(text, from, candidate);
    const auto lost = static_cast<std::size_t>(std::count(converted.begin(), converted.end(), '_'));
    if (lost < lowest) {
      lowest = lost;
      best = candidate;
      if (lost == 0) break;
    }
  }
  return best;
}

}  // namespace

TMimeChar IdealCharsetCoding(std::string_view value, TMimeChar char_from, TMimeSetChar char_to) {
  // East Asian text is weighed by its characters, as UCS-2: its bytes
  // below 128 may be halves of characters.
  if (IsMultiByteCharset(char_from)) {
    std::string wide;
    for (const char16_t c : cjk::DecodeText(value, char_from)) {
      if (c < 128) continue;
      wide.push_back(static_cast<char>(c & 0xFF));
      wide.push_back(static_cast<char>(c >> 8));
    }
    return FewestLost(wide, UCS_2, char_to);
  }
  // Only the 8-bit bytes can be lost; ASCII passes every 8-bit set.
  const auto is_high = [](char c) { return static_cast<unsigned char>(c) >= 128; };
  std::string high;
  high.reserve(static_cast<std::size_t>(std::count_if(value.begin(), value.end(), is_high)));
  std::copy_if(value.begin(), value.end(), std::back_inserter(high), is_high);
  return FewestLost(high, char_from, char_to);
}

}  // namespace quendrix
