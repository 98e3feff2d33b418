// The generic escape coder and quoted-printable built on it (RFC 2045, 6.7).
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "codec/velcode.h"

namespace quendrix {

namespace {

constexpr std::uint8_t kNotHex = 0xFF;

// The value of every byte as a hexadecimal digit of either case, or kNotHex.
constexpr std::array<std::uint8_t, 256> kHexValue = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotHex);
  for (int d = 0; d < 10; ++d) table['0' + d] = static_cast<std::uint8_t>(d);
  for (int d = 0; d < 6; ++d) {
    table['A' + d] = static_cast<std::uint8_t>(10 + d);
    table['a' + d] = static_cast<std::uint8_t>(10 + d);
  }
  return table;
}();

// Marks with 0x80 the bytes of word equal to the byte repeated in pattern.
// Only the least significant mark is exact (a borrow may add false ones
// above it): on a little-endian machine that is the first byte in memory.
constexpr std::uint64_t MatchBytes(std::uint64_t word, std::uint64_t pattern) {
  const std::uint64_t x = word ^ pattern;
  return (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
}

// Copies bytes up to the next delimiter eight at a time; returns how many.
// The output never gets ahead of the input, so eight bytes always fit.
std::size_t CopyPlainRun(const char* in, std::size_t n, char* dest, char delimiter) {
  const std::uint64_t pattern = 0x0101010101010101u * static_cast<unsigned char>(delimiter);
  std::size_t i = 0;
  if constexpr (std::endian::native != std::endian::little) return 0;  // bytewise by the caller
  while (i + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, in + i, 8);
    std::memcpy(dest + i, &word, 8);
    const std::uint64_t mask = MatchBytes(word, pattern);
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask) / 8);
    i += 8;
  }
  return i;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string DecodeTriplet(std::string_view value, char delimiter) {
  std::string out(value.size(), '\0');
  char* dest = out.data();
  const char* in = value.data();
  const std::size_t n = value.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = CopyPlainRun(in + i, n - i, dest, delimiter);
    dest += run;
    i += run;
    if (i == n) break;
    if (in[i] != delimiter) {
      *dest++ = in[i++];
      continue;
    }
    if (n - i < 3) break;  // a delimiter with fewer than two bytes after it is dropped
    const char next = in[i + 1];
    if (next == '\r' || next == '\n') {
      i += 2;
      if (i < n && (in[i] == '\r' || in[i] == '\n') && in[i] != next) ++i;
      continue;
    }
    const std::uint8_t high = kHexValue[static_cast<unsigned char>(next)];
    const std::uint8_t low = kHexValue[static_cast<unsigned char>(in[i + 2])];
    if (high != kNotHex && low != kNotHex) {
      *dest++ = static_cast<char>(high * 16 + low);
      i += 3;
    } else {
      *dest++ = delimiter;
      ++i;
    }
  }
  out.resize(static_cast<std::size_t>(dest - out.data()));
  return out;
}

std::string EncodeTriplet(std::string_view value, char delimiter, const TSpecials& specials) {
  std::string out(value.size() * 3, '\0');
  char* dest = out.data();
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (specials.Contains(byte)) {
      *dest++ = delimiter;
      *dest++ = kHexDigits[byte >> 4];
      *dest++ = kHexDigits[byte & 15];
    } else {
      *dest++ = c;
    }
  }
  out.resize(static_cast<std::size_t>(dest - out.data()));
  return out;
}

std::string DecodeQuotedPrintable(std::string_view value) {
  return DecodeTriplet(value, '=');
}

std::string EncodeQuotedPrintable(std::string_view value) {
  return EncodeTriplet(value, '=', QuotedPrintableSpecials);
}

}  // namespace quendrix
