// The grouped 4-to-3 decoder and the line decoders of UU and XX blocks.
#include <cstdint>
#include <cstring>

#include "codec/velcode.h"
#include "util/strutil.h"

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

constexpr std::uint32_t kPad = 64;

// Where each byte first stands in an alphabet, for the length character of
// a line; kNotInAlphabet for a stranger.
constexpr std::uint8_t kNotInAlphabet = 0xFF;

// An alphabet ready for decoding: the value of every byte, its index, and
// the value once per place of a group, already shifted to its place in the
// group's 24 bits, with the pad marker in the last two places as one bit, so
// that a group without a pad there is four lookups and three ORs.
struct TAlphabet {
  static constexpr std::uint32_t kPadMark = 0x80000000u;
  TByteMap map{};
  TByteMap index{};
  std::array<std::uint32_t, 256> place[4]{};
};

constexpr TAlphabet MakeAlphabet(std::string_view table) {
  TAlphabet alphabet;
  alphabet.map = MapAlphabet(table);
  alphabet.index.fill(kNotInAlphabet);
  for (std::size_t k = table.size(); k-- > 0;) {
    alphabet.index[static_cast<unsigned char>(table[k])] = static_cast<std::uint8_t>(k);
  }
  for (std::size_t b = 0; b < 256; ++b) {
    const std::uint32_t value = alphabet.map[b];
    const bool pad = value == kPad;
    alphabet.place[0][b] = (value % 64) << 18;
    alphabet.place[1][b] = (value % 64) << 12;
    alphabet.place[2][b] = pad ? TAlphabet::kPadMark : value << 6;
    alphabet.place[3][b] = pad ? TAlphabet::kPadMark : value;
  }
  return alphabet;
}

constexpr TAlphabet kUU = MakeAlphabet(TableUU);
constexpr TAlphabet kXX = MakeAlphabet(TableXX);

// Decodes the groups of value to dest and returns the end of what it wrote:
// at most three bytes per group of four characters.
unsigned char* DecodeGroupsTo(std::string_view value, const TAlphabet& alphabet,
                              unsigned char* dest) {
  const auto* in = reinterpret_cast<const unsigned char*>(value.data());
  const std::size_t n = value.size();
  const auto& place = alphabet.place;
  std::size_t i = 0;
  // Whole groups without a pad in their last two places, nearly every group
  // of a block, take the short way; the rest go through the full rules.
  for (; i + 4 <= n; i += 4) {
    const std::uint32_t group =
        place[0][in[i]] | place[1][in[i + 1]] | place[2][in[i + 2]] | place[3][in[i + 3]];
    if ((group & TAlphabet::kPadMark) != 0) break;
    dest[0] = static_cast<unsigned char>(group >> 16);
    dest[1] = static_cast<unsigned char>(group >> 8);
    dest[2] = static_cast<unsigned char>(group);
    dest += 3;
  }
  const TByteMap& map = alphabet.map;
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
  return dest;
}

std::string DecodeGroups(std::string_view value, const TAlphabet& alphabet) {
  std::string out((value.size() + 3) / 4 * 3, '\0');
  auto* const base = reinterpret_cast<unsigned char*>(out.data());
  out.resize(static_cast<std::size_t>(DecodeGroupsTo(value, alphabet, base) - base));
  return out;
}

// The data of a line is at most 4 * 21 + 2 characters (length index 64, the
// XX pad character) and decodes to at most 66 bytes.
constexpr std::size_t kMostLineData = 86;
constexpr std::size_t kMostLineBytes = (kMostLineData + 3) / 4 * 3;

constexpr std::size_t kTail[3] = {0, 2, 3};

// The data characters a line with this length index holds.
constexpr std::size_t DataCount(std::size_t length) {
  return 4 * (length / 3) + kTail[length % 3];
}

// Whether a line is a whole data line: its length character, the data
// characters that promises, at most the rest of their last group and a
// checksum after them, all of the alphabet (or blanks, UU's other zero).
// A trailer's letters may open one: in UU "E" is the length 37 and "ND"
// data, so a picture's last line can read "END...".
bool IsDataLine(std::string_view line, const TAlphabet& alphabet, bool blank_is_zero) {
  if (line.empty()) return false;
  const std::size_t length = alphabet.index[static_cast<unsigned char>(line[0])];
  if (length == kNotInAlphabet) return false;
  if (line.size() < 1 + DataCount(length) || line.size() > 2 + 4 * ((length + 2) / 3)) return false;
  for (const char c : line.substr(1)) {
    if (alphabet.index[static_cast<unsigned char>(c)] == kNotInAlphabet &&
        !(blank_is_zero && c == ' '))
      return false;
  }
  return true;
}

// Appends the bytes of one line of a UU or XX block (a length character,
// then the data) to out. UU has a table line and takes a blank for zero.
void AppendLine(std::string_view line, const TAlphabet& alphabet, bool uu, std::string& out) {
  const std::string_view trimmed = TrimView(line);
  if (trimmed.empty()) return;
  // Only a line that starts with B, E or T (either case) may be a keyword.
  const char initial = static_cast<char>(trimmed[0] & ~0x20);
  // A data line opens with "END" once in some four thousand last lines of
  // 37 bytes, and is kept; one that opens with "BEGIN" is rarer than an
  // upper-case header with a long name, which could pass for one.
  if ((initial == 'B' || initial == 'E' || initial == 'T') &&
      (StartsWithText(trimmed, "BEGIN") ||
       (StartsWithText(trimmed, "END") && !IsDataLine(line, alphabet, uu)) ||
       (uu && StartsWithText(trimmed, "TABLE")))) {
    return;
  }
  const std::size_t length = alphabet.index[static_cast<unsigned char>(line[0])];
  if (length == kNotInAlphabet) return;
  const std::size_t count = DataCount(length);
  std::string_view data = line.substr(1, count);
  if (data.empty()) return;
  char padded[kMostLineData];
  if (data.size() < count) {
    std::memcpy(padded, data.data(), data.size());
    std::memset(padded + data.size(), ' ', count - data.size());  // missing characters count as 0
    data = std::string_view(padded, count);
  }
  unsigned char bytes[kMostLineBytes];
  const unsigned char* end = DecodeGroupsTo(data, alphabet, bytes);
  out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(end - bytes));
}

}  // namespace

std::string Decode4to3(std::string_view value, std::string_view table) {
  return DecodeGroups(value, MakeAlphabet(table));
}

std::string DecodeUU(std::string_view value) {
  std::string out;
  AppendLine(value, kUU, true, out);
  return out;
}

void AppendDecodedUU(std::string_view value, std::string& out) {
  AppendLine(value, kUU, true, out);
}

bool IsUUTrailer(std::string_view line) {
  return StartsWithText(line, "END") && !IsDataLine(line, kUU, true);
}

std::string DecodeXX(std::string_view value) {
  std::string out;
  AppendLine(value, kXX, false, out);
  return out;
}

}  // namespace quendrix
