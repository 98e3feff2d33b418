// The Unicode transformation formats: UTF-8 through UCS-4 and UTF-7
// (RFC 2152) through UCS-2. Wide units are written low byte first.
#include <cstddef>
#include <cstdint>

#include "codec/velchar.h"
#include "codec/velcode.h"

namespace quendrix {
namespace {

// Anything larger stands for "more than 31 payload bits"; it is above U+FFFF
// and so becomes "_" in every conversion.
constexpr std::uint32_t kLargestValue = 0x7FFFFFFF;

std::uint8_t ByteAt(std::string_view text, std::size_t index) {
  return static_cast<std::uint8_t>(text[index]);
}

// How many payload bits a UTF-8 lead byte carries; a stray continuation
// byte, 0xFE and 0xFF carry none.
int LeadPayloadBits(std::uint8_t lead) {
  if ((lead & 0xE0) == 0xC0) return 5;
  if ((lead & 0xF0) == 0xE0) return 4;
  if ((lead & 0xF8) == 0xF0) return 3;
  if ((lead & 0xFC) == 0xF8) return 2;
  if ((lead & 0xFE) == 0xFC) return 1;
  return 0;
}

bool IsContinuation(std::uint8_t b) {
  return (b & 0xC0) == 0x80;
}

void AppendUnit4(std::string& out, std::uint32_t c) {
  out.push_back(static_cast<char>(c & 0xFF));
  out.push_back(static_cast<char>((c >> 8) & 0xFF));
  out.push_back(static_cast<char>((c >> 16) & 0xFF));
  out.push_back(static_cast<char>((c >> 24) & 0xFF));
}

void AppendUnit2(std::string& out, std::uint8_t low, std::uint8_t high) {
  out.push_back(static_cast<char>(low));
  out.push_back(static_cast<char>(high));
}

// Writes c in UTF-8: the standard form for values up to U+10FFFF, the
// 5- and 6-byte forms of RFC 2279 up to 0x7FFFFFFF, and "_" beyond.
void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  if (c > kLargestValue) {
    out.push_back('_');
    return;
  }
  int continuations = 1;
  while (continuations < 5 && c >= (std::uint32_t{1} << (5 * continuations + 6))) ++continuations;
  static constexpr std::uint8_t kLeadMark[] = {0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  out.push_back(static_cast<char>(kLeadMark[continuations] | (c >> (6 * continuations))));
  for (int k = continuations - 1; k >= 0; --k)
    out.push_back(static_cast<char>(0x80 | ((c >> (6 * k)) & 0x3F)));
}

bool IsBase64Char(std::uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '+' ||
         b == '/';
}

// UCS-2 units of a decoded UTF-7 run: big-endian pairs, written low first.
void AppendDecodedRun(std::string& out, std::string_view run) {
  const std::string bytes = DecodeBase64(run);
  if (bytes.size() % 2 != 0) {
    // Not UTF-7 after all: the run stands for itself.
    AppendUnit2(out, '+', 0);
    for (const char c : run) AppendUnit2(out, static_cast<std::uint8_t>(c), 0);
    return;
  }
  for (std::size_t k = 0; k < bytes.size(); k += 2)
    AppendUnit2(out, ByteAt(bytes, k + 1), ByteAt(bytes, k));
}

std::uint16_t Ucs2At(std::string_view value, std::size_t unit) {
  return static_cast<std::uint16_t>(ByteAt(value, 2 * unit) | (ByteAt(value, 2 * unit + 1) << 8));
}

// An upper bound of the UTF-7 size: "+-" for "+", one byte for other ASCII,
// at most 3 Base64 characters per wide unit plus "+" and "-" per run.
std::size_t Utf7SizeBound(std::string_view value) {
  const std::size_t units = value.size() / 2;
  std::size_t bound = 0;
  bool in_run = false;
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint16_t c = Ucs2At(value, i);
    if (c >= 128) {
      bound += in_run ? 3 : 5;
    } else {
      bound += c == '+' ? 2 : 1;
    }
    in_run = c >= 128;
  }
  return bound;
}

}  // namespace

std::string UTF8toUCS4(std::string_view value) {
  std::string out;
  out.reserve(value.size() * 4);
  std::size_t i = 0;
  while (i < value.size()) {
    const std::uint8_t lead = ByteAt(value, i++);
    if (lead < 0x80) {
      AppendUnit4(out, lead);
      continue;
    }
    // Every continuation byte counts, whatever the lead byte announced. A
    // sequence is judged by its count of payload bits, not by its value: past
    // 31 bits it is too long for any character, so it must end up above the
    // BMP (and so as "_") even when its high bits are zero, or a long
    // over-long run would come out as a "/" or a quote.
    int bits = LeadPayloadBits(lead);
    std::uint64_t c = lead & ((1u << bits) - 1);
    while (i < value.size() && IsContinuation(ByteAt(value, i))) {
      c = ((c << 6) | (ByteAt(value, i++) & 0x3F)) & kLargestValue;
      bits += 6;
    }
    if (bits > 31) c = kLargestValue;
    AppendUnit4(out, static_cast<std::uint32_t>(c));
  }
  return out;
}

std::string UCS4toUTF8(std::string_view value) {
  const std::size_t units = value.size() / 4;
  std::string out;
  out.reserve(units * 6);
  for (std::size_t i = 0; i < units; ++i) {
    const std::size_t at = 4 * i;
    const std::uint32_t c = ByteAt(value, at) | (ByteAt(value, at + 1) << 8) |
                            (ByteAt(value, at + 2) << 16) |
                            (static_cast<std::uint32_t>(ByteAt(value, at + 3)) << 24);
    AppendUtf8(out, c);
  }
  return out;
}

std::string UTF7toUCS2(std::string_view value) {
  std::string out;
  out.reserve(value.size() * 2);
  std::size_t i = 0;
  while (i < value.size()) {
    const std::uint8_t b = ByteAt(value, i++);
    if (b != '+') {
      AppendUnit2(out, b, 0);
      continue;
    }
    const std::size_t start = i;
    while (i < value.size() && IsBase64Char(ByteAt(value, i))) ++i;
    const std::string_view run = value.substr(start, i - start);
    if (i < value.size() && value[i] == '-') ++i;  // The run's closing "-" is consumed.
    if (run.empty()) {
      AppendUnit2(out, '+', 0);
    } else {
      AppendDecodedRun(out, run);
    }
  }
  return out;
}

std::string UCS2toUTF7(std::string_view value) {
  const std::size_t units = value.size() / 2;
  std::string out;
  out.reserve(Utf7SizeBound(value));
  std::string run;
  std::size_t i = 0;
  while (i < units) {
    const std::uint16_t c = Ucs2At(value, i);
    if (c < 128) {
      out.push_back(static_cast<char>(c));
      if (c == '+') out.push_back('-');
      ++i;
      continue;
    }
    run.clear();
    for (; i < units && Ucs2At(value, i) >= 128; ++i) {
      run.push_back(value[2 * i + 1]);
      run.push_back(value[2 * i]);
    }
    std::string encoded = EncodeBase64(run);
    while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
    out.push_back('+');
    out += encoded;
    out.push_back('-');
  }
  return out;
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char c = byte(at + i);
    if (c < low || c > high) return 0;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

}  // namespace quendrix
