// The streaming 4-to-3 decoder, the 3-to-4 encoder, and Base64 (RFC 2045, 6.8).
#include <cstdint>

#include "codec/base64_blocks.h"
#include "codec/velcode.h"

namespace quendrix {

namespace {

// A decode table widened to every byte value: bytes outside 33-127 are 64.
using TByteMap = std::array<std::uint8_t, 256>;

constexpr TByteMap WidenDecodeTable(const TDecodeTable& table) {
  TByteMap map{};
  for (std::size_t b = 0; b < map.size(); ++b) {
    map[b] = (b >= 33 && b <= 127) ? table[b - 33] : 64;
  }
  return map;
}

// A decode map ready for decoding: the value of every byte, and the value
// once per place of a group, already shifted to its place in the group's 24
// bits, with a character that is no digit marked in bit 31, so that a clean
// group is four lookups, three ORs and one test.
struct TSextetAlphabet {
  static constexpr std::uint32_t kNoDigit = 0x80000000u;
  TByteMap map{};
  bool standard = false;  // the Base64 alphabet itself: vector blocks apply
  std::array<std::uint32_t, 256> place[4]{};
};

constexpr TSextetAlphabet MakeSextetAlphabet(const TByteMap& map) {
  TSextetAlphabet alphabet;
  alphabet.map = map;
  for (std::size_t b = 0; b < 256; ++b) {
    for (int k = 0; k < 4; ++k) {
      alphabet.place[k][b] =
          map[b] > 63 ? TSextetAlphabet::kNoDigit : std::uint32_t{map[b]} << (6 * (3 - k));
    }
  }
  return alphabet;
}

constexpr TSextetAlphabet kBase64 = [] {
  TSextetAlphabet alphabet = MakeSextetAlphabet(WidenDecodeTable(DecodeTableBase64));
  alphabet.standard = true;
  return alphabet;
}();

// Decodes clean groups of four digits from in[i] on while there are whole
// ones; returns where it stopped.
std::size_t DecodeCleanGroups(const TSextetAlphabet& alphabet, const unsigned char* in,
                              std::size_t i, std::size_t n, unsigned char*& dest) {
  const auto& p = alphabet.place;
  if (alphabet.standard) i += DecodeBase64Blocks(in + i, n - i, dest);
  unsigned char* out = dest;
  for (; i + 4 <= n; i += 4) {
    const std::uint32_t group = p[0][in[i]] | p[1][in[i + 1]] | p[2][in[i + 2]] | p[3][in[i + 3]];
    if ((group & TSextetAlphabet::kNoDigit) != 0) break;
    out[0] = static_cast<unsigned char>(group >> 16);
    out[1] = static_cast<unsigned char>(group >> 8);
    out[2] = static_cast<unsigned char>(group);
    out += 3;
  }
  dest = out;
  return i;
}

// The bytes of the sextets left over at the end: 2 of three, 1 of two.
unsigned char* FinishSextets(TSextetState& state, unsigned char* dest) {
  if (state.pending == 3) {
    const std::uint32_t bits = state.accumulator >> 2;
    *dest++ = static_cast<unsigned char>(bits >> 8);
    *dest++ = static_cast<unsigned char>(bits);
  } else if (state.pending == 2) {
    *dest++ = static_cast<unsigned char>(state.accumulator >> 4);
  }
  state.accumulator = 0;
  state.pending = 0;
  state.pads = 0;
  return dest;
}

// Whether byte, a stranger to the alphabet, is the padding that ends the
// data: an "=" that completes the group of the sextets pending.
bool EndsData(unsigned char byte, int pending, TSextetState& state) {
  if (byte != '=' || !state.ends_at_padding || pending < 2) return false;
  return pending + ++state.pads >= 4;
}

// Decodes value to dest, carrying an unfinished group in state; values
// above 63 are skipped anywhere (the padding that ends a body aside).
// Clean runs of four valid characters take a fast path; anything else goes
// byte by byte until a group is complete. Returns the end of what it wrote.
unsigned char* DecodeSextets(std::string_view value, const TSextetAlphabet& alphabet,
                             TSextetState& state, unsigned char* dest) {
  if (state.ended) return dest;
  const TByteMap& map = alphabet.map;
  const auto* in = reinterpret_cast<const unsigned char*>(value.data());
  const std::size_t n = value.size();
  std::uint32_t accumulator = state.accumulator;
  int pending = state.pending;
  std::size_t i = 0;
  while (i < n) {
    if (pending == 0) {
      i = DecodeCleanGroups(alphabet, in, i, n, dest);
      if (i == n) break;
    }
    const unsigned char byte = in[i++];
    const std::uint32_t sextet = map[byte];
    if (sextet > 63) {
      if (!EndsData(byte, pending, state)) continue;
      state.accumulator = accumulator;
      state.pending = pending;
      state.ended = true;
      return FinishSextets(state, dest);
    }
    state.pads = 0;
    accumulator = (accumulator << 6) | sextet;
    if (++pending == 4) {
      dest[0] = static_cast<unsigned char>(accumulator >> 16);
      dest[1] = static_cast<unsigned char>(accumulator >> 8);
      dest[2] = static_cast<unsigned char>(accumulator);
      dest += 3;
      accumulator = 0;
      pending = 0;
    }
  }
  state.accumulator = accumulator;
  state.pending = pending;
  return dest;
}

std::string DecodeSextets(std::string_view value, const TSextetAlphabet& alphabet,
                          TSextetState state = {}) {
  std::string out(Base64DecodedBound(value.size()), '\0');
  auto* const base = reinterpret_cast<unsigned char*>(out.data());
  unsigned char* end = DecodeSextets(value, alphabet, state, base);
  end = FinishSextets(state, end);
  out.resize(static_cast<std::size_t>(end - base));
  return out;
}

}  // namespace

std::string Decode4to3Ex(std::string_view value, const TDecodeTable& table) {
  return DecodeSextets(value, MakeSextetAlphabet(WidenDecodeTable(table)));
}

std::string Encode3to4(std::string_view value, std::string_view table) {
  char alphabet[65];
  for (std::size_t k = 0; k < 65; ++k) alphabet[k] = k < table.size() ? table[k] : '=';
  std::string out(4 * ((value.size() + 2) / 3), '\0');
  char* dest = out.data();
  const auto* in = reinterpret_cast<const unsigned char*>(value.data());
  const std::size_t n = value.size();
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const std::uint32_t group =
        (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
    dest[0] = alphabet[group >> 18];
    dest[1] = alphabet[(group >> 12) & 63];
    dest[2] = alphabet[(group >> 6) & 63];
    dest[3] = alphabet[group & 63];
    dest += 4;
  }
  if (i < n) {
    const std::uint32_t b0 = in[i];
    const std::uint32_t b1 = i + 1 < n ? in[i + 1] : 0;
    dest[0] = alphabet[b0 >> 2];
    dest[1] = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    dest[2] = i + 1 < n ? alphabet[(b1 & 15) << 2] : alphabet[64];
    dest[3] = alphabet[64];
  }
  return out;
}

std::string DecodeBase64(std::string_view value) {
  return DecodeSextets(value, kBase64);
}

std::string DecodeBase64Body(std::string_view value) {
  TSextetState state;
  state.ends_at_padding = true;
  return DecodeSextets(value, kBase64, state);
}

char* DecodeBase64Piece(std::string_view piece, TSextetState& state, char* dest) {
  auto* end = DecodeSextets(piece, kBase64, state, reinterpret_cast<unsigned char*>(dest));
  return reinterpret_cast<char*>(end);
}

char* DecodeBase64End(TSextetState& state, char* dest) {
  return reinterpret_cast<char*>(FinishSextets(state, reinterpret_cast<unsigned char*>(dest)));
}

std::string EncodeBase64(std::string_view value) {
  return Encode3to4(value, TableBase64);
}

}  // namespace quendrix
