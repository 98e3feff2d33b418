// The grouped 4-to-3 decoder and the line decoders of UU and XX blocks.
#include <cstdint>

#include "strutil.h"
#include "velcode.h"

namespace quendrix {

namespace {

// The value of every byte under an alphabet: its first index, 0 when absent.
// Only the low six bits and the pad marker 64 ever matter to the decoder, so
// an index beyond 64 is kept modulo 64.
using TByteMap = std::array<std::uint8_t, 256>;

constexpr TByteMap MapAlphabet(std::string_view table) {
  TByteMap map{};
  std::array<bool, 256> seen{};
  for (std::size_t k = 0; k < table.size(); ++k) {
    const auto byte = static_cast<unsigned char>(table[k]);
    if (seen[byte]) continue;
    seen[byte] = true;
    map[byte] = static_cast<std::uint8_t>(k == 64 ? 64 : k % 64);
  }
  return map;
}

constexpr TByteMap kUUMap = MapAlphabet(TableUU);
constexpr TByteMap kXXMap = MapAlphabet(TableXX);
constexpr std::uint32_t kPad = 64;

// Appends the decoded groups of value to out.
void AppendGroups(std::string_view value, const TByteMap& map, std::string& out) {
  const std::size_t start = out.size();
  out.resize(start + ((value.size() + 3) / 4) * 3);
  auto* const base = reinterpret_cast<unsigned char*>(out.data());
  auto* dest = base + start;
  const auto* in = reinterpret_cast<const unsigned char*>(value.data());
  const std::size_t n = value.size();
  std::size_t i = 0;
  // Whole groups without a pad in their last two places, nearly every group
  // of a block, take the short way; the rest go through the full rules.
  for (; i + 4 <= n; i += 4) {
    const std::uint32_t d0 = map[in[i]];
    const std::uint32_t d1 = map[in[i + 1]];
    const std::uint32_t d2 = map[in[i + 2]];
    const std::uint32_t d3 = map[in[i + 3]];
    if (((d2 | d3) & kPad) != 0) break;
    dest[0] = static_cast<unsigned char>((d0 % 64) * 4 + (d1 & 48) / 16);
    dest[1] = static_cast<unsigned char>((d1 & 15) * 16 + (d2 & 60) / 4);
    dest[2] = static_cast<unsigned char>((d2 & 3) * 64 + d3);
    dest += 3;
  }
  for (; i < n; i += 4) {
    const std::uint32_t d0 = map[in[i]];
    const std::uint32_t d1 = i + 1 < n ? map[in[i + 1]] : kPad;
    const std::uint32_t d2 = i + 2 < n ? map[in[i + 2]] : kPad;
    const std::uint32_t d3 = i + 3 < n ? map[in[i + 3]] : kPad;
    *dest++ = static_cast<unsigned char>((d0 % 64) * 4 + (d1 & 48) / 16);
    if (d2 == kPad) continue;
    *dest++ = static_cast<unsigned char>((d1 & 15) * 16 + (d2 & 60) / 4);
    if (d3 == kPad) continue;
    *dest++ = static_cast<unsigned char>((d2 & 3) * 64 + d3 % 64);
  }
  out.resize(static_cast<std::size_t>(dest - base));
}

std::string DecodeGroups(std::string_view value, const TByteMap& map) {
  std::string out;
  AppendGroups(value, map, out);
  return out;
}

// Appends the bytes of one line of a UU or XX block (a length character,
// then the data) to out.
void AppendLine(std::string_view line, std::string_view table, const TByteMap& map,
                bool has_table_line, std::string& out) {
  const std::string_view trimmed = TrimView(line);
  if (trimmed.empty() || StartsWithText(trimmed, "BEGIN") || StartsWithText(trimmed, "END") ||
      (has_table_line && StartsWithText(trimmed, "TABLE"))) {
    return;
  }
  const std::size_t length = table.find(line[0]);
  if (length == std::string_view::npos) return;
  static constexpr std::size_t kTail[3] = {0, 2, 3};
  const std::size_t count = 4 * (length / 3) + kTail[length % 3];
  const std::string_view data = line.substr(1, count);
  if (data.empty()) return;
  if (data.size() == count) return AppendGroups(data, map, out);
  std::string padded(data);
  padded.resize(count, ' ');  // missing characters count as 0
  AppendGroups(padded, map, out);
}

}  // namespace

std::string Decode4to3(std::string_view value, std::string_view table) {
  return DecodeGroups(value, MapAlphabet(table));
}

std::string DecodeUU(std::string_view value) {
  std::string out;
  AppendLine(value, TableUU, kUUMap, true, out);
  return out;
}

void AppendDecodedUU(std::string_view value, std::string& out) {
  AppendLine(value, TableUU, kUUMap, true, out);
}

std::string DecodeXX(std::string_view value) {
  std::string out;
  AppendLine(value, TableXX, kXXMap, false, out);
  return out;
}

}  // namespace quendrix
