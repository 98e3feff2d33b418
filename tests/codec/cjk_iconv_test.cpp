// The East Asian sets checked against glibc's iconv, which their tables
// were generated from, both ways: every byte sequence of a character is
// decoded, and every character of the Basic Multilingual Plane encoded.
// Windows builds have no iconv.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "codec/velchar.h"

namespace quendrix {
namespace {

using Chars = std::u32string;

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    EXPECT_NE(cd_, reinterpret_cast<iconv_t>(-1)) << from << " -> " << to;
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // The whole input converted from the initial state, or nothing when iconv
  // refuses any of it.
  std::optional<std::string> operator()(std::string_view input) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string in(input);
    std::string out(input.size() * 8 + 16, '\0');
    char* in_ptr = in.data();
    char* out_ptr = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
      return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
      return std::nullopt;
    out.resize(out.size() - out_left);
    return out;
  }

 private:
  iconv_t cd_;
};

Chars Ucs4Values(std::string_view bytes) {
  Chars values;
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    char32_t c = 0;
    std::memcpy(&c, bytes.data() + i, 4);  // little-endian host
    values.push_back(c);
  }
  return values;
}

std::string Ucs2Of(char16_t c) {
  return {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
}

// What the library makes of bytes in a set, as Unicode values.
Chars Decoded(std::string_view bytes, TMimeChar set) {
  return Ucs4Values(CharsetConversion(bytes, set, UCS_4));
}

struct SetCase {
  TMimeChar set;
  const char* iconv_name;
  // Characters the library writes although iconv does not, with their codes.
  std::map<char16_t, std::string> extra_encodings;
};

// The characters code page 932 maps otherwise than JIS X 0208, which the
// library writes as their JIS X 0208 forms, as Windows does. In EUC-JP the
// fullwidth tilde has a place in JIS X 0212 too (8F A2 B7, where iconv
// writes it), which few readers know: the wave dash of JIS X 0208 wins.
std::map<char16_t, std::string> FromCp932(bool escaped) {
  const std::map<char16_t, std::string> jis = {
      {0xFF5E, "\x21\x41"}, {0x2225, "\x21\x42"}, {0xFF0D, "\x21\x5D"},
      {0xFFE0, "\x21\x71"}, {0xFFE1, "\x21\x72"}, {0xFFE2, "\x22\x4C"},
  };
  std::map<char16_t, std::string> out;
  for (const auto& [c, code] : jis) {
    std::string bytes = code;
    for (char& b : bytes) b = static_cast<char>(b | (escaped ? 0 : 0x80));
    out[c] = escaped ? "\x1B$B" + bytes + "\x1B(B" : bytes;
  }
  return out;
}

class StatelessSet : public ::testing::TestWithParam<SetCase> {};

// Every single byte, every pair of bytes that begins above ASCII, and for
// EUC-JP every three-byte form of JIS X 0212: what iconv decodes comes out
// the same, and what iconv refuses gives U+FFFD, never a character.
TEST_P(StatelessSet, DecodesEveryByteSequenceAsIconv) {
  const SetCase& param = GetParam();
  Iconv oracle("UCS-4LE", param.iconv_name);
  std::vector<std::string> inputs;
  for (int a = 0; a < 256; ++a) {
    inputs.push_back(std::string(1, static_cast<char>(a)));
    if (a < 0x80) continue;
    for (int b = 0; b < 256; ++b) inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  if (param.set == EUC_JP) {
    for (int a = 0xA1; a <= 0xFE; ++a)
      for (int b = 0x80; b <= 0xFF; ++b)
        inputs.push_back({'\x8F', static_cast<char>(a), static_cast<char>(b)});
  }
  int compared = 0;
  for (const std::string& input : inputs) {
    const Chars ours = Decoded(input, param.set);
    if (const auto expected = oracle(input)) {
      ++compared;
      EXPECT_EQ(ours, Ucs4Values(*expected))
          << param.iconv_name << " bytes " << ::testing::PrintToString(input);
    } else {
      EXPECT_NE(ours.find(U'\xFFFD'), Chars::npos)
          << param.iconv_name << " takes what iconv refuses: " << ::testing::PrintToString(input);
    }
  }
  EXPECT_GT(compared, 6000);
}

// Every character of the Basic Multilingual Plane: iconv's bytes, or "_"
// where iconv has none.
TEST_P(StatelessSet, EncodesEveryCharacterAsIconv) {
  const SetCase& param = GetParam();
  Iconv oracle(param.iconv_name, "UCS-4LE");
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string ours = CharsetConversion(Ucs2Of(static_cast<char16_t>(c)), UCS_2, param.set);
    const std::string ucs4(reinterpret_cast<const char*>(&c), 4);
    std::string expected = oracle(ucs4).value_or("_");
    if (const auto extra = param.extra_encodings.find(static_cast<char16_t>(c));
        extra != param.extra_encodings.end()) {
      const bool in_jis0212 = expected.size() == 3 && expected[0] == '\x8F';
      EXPECT_TRUE(expected == "_" || in_jis0212)
          << "iconv learnt U+" << std::hex << static_cast<unsigned>(c);
      expected = extra->second;
    }
    EXPECT_EQ(ours, expected) << param.iconv_name << " U+" << std::hex << static_cast<unsigned>(c);
  }
}

const SetCase kStatelessSets[] = {
    {CP932, "CP932", {}},
    {CP936, "GBK", {}},
    {CP950, "BIG5", {}},
    {CP949, "UHC", {}},
    {EUC_JP, "EUC-JP", FromCp932(false)},
};

std::string SetName(const ::testing::TestParamInfo<SetCase>& info) {
  std::string name = info.param.iconv_name;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EastAsian, StatelessSet, ::testing::ValuesIn(kStatelessSets), SetName);

// --- ISO-2022-JP ------------------------------------------------------------

// Every character of a set designated by escape, one per text, against
// iconv's ISO-2022-JP (or -2, which knows the sets of -1 and -2).
struct DesignationCase {
  const char* escape;
  const char* iconv_name;
  int first, last;  // the bytes of the set
  bool pairs;
  bool strict;  // what iconv refuses must give U+FFFD
  std::map<int, char32_t> deviations;
};

class Iso2022JpSet : public ::testing::TestWithParam<DesignationCase> {};

TEST_P(Iso2022JpSet, DecodesAsIconv) {
  const DesignationCase& param = GetParam();
  Iconv oracle("UCS-4LE", param.iconv_name);
  int compared = 0;
  for (int a = param.first; a <= param.last; ++a) {
    for (int b = param.pairs ? param.first : 0; b <= (param.pairs ? param.last : 0); ++b) {
      std::string code(1, static_cast<char>(a));
      if (param.pairs) code += static_cast<char>(b);
      const std::string input = param.escape + code + "\x1B(B";
      const Chars ours = Decoded(input, ISO_2022_JP);
      const int key = param.pairs ? a << 8 | b : a;
      if (const auto deviation = param.deviations.find(key); deviation != param.deviations.end()) {
        EXPECT_EQ(ours, Chars(1, deviation->second));
        continue;
      }
      if (const auto expected = oracle(input)) {
        ++compared;
        EXPECT_EQ(ours, Ucs4Values(*expected)) << ::testing::PrintToString(input);
      } else if (param.strict) {
        EXPECT_EQ(ours, Chars(1, U'\xFFFD')) << ::testing::PrintToString(input);
      }
    }
  }
  EXPECT_GT(compared, 60);
}

// GB2312 and KS C 5601 are read through GBK and UHC, which hold a few more
// characters than iconv's tables of them: only what iconv decodes is
// compared there. The ISO-8859-7 of G2 is the 1987 edition of the 8-bit
// table (no euro, drachma or ypogegrammeni).
const DesignationCase kDesignations[] = {
    {"\x1B$B", "ISO-2022-JP", 0x21, 0x7E, true, true, {}},
    {"\x1B$@", "ISO-2022-JP", 0x21, 0x7E, true, true, {}},
    {"\x1B(J", "ISO-2022-JP", 0x21, 0x7E, false, true, {}},
    {"\x1B(I", "ISO-2022-JP-2", 0x21, 0x7E, false, true, {}},
    {"\x1B$(D", "ISO-2022-JP-2", 0x21, 0x7E, true, true, {}},
    {"\x1B$A", "ISO-2022-JP-2", 0x21, 0x7E, true, false, {}},
    {"\x1B$(C", "ISO-2022-JP-2", 0x21, 0x7E, true, false, {}},
    {"\x1B.A\x1BN", "ISO-2022-JP-2", 0x20, 0x7F, false, true, {}},
    {"\x1B.F\x1BN",
     "ISO-2022-JP-2",
     0x20,
     0x7F,
     false,
     true,
     {{0x24, U'\xFFFD'}, {0x25, U'\xFFFD'}, {0x2A, U'\xFFFD'}}},
};

INSTANTIATE_TEST_SUITE_P(Designations, Iso2022JpSet, ::testing::ValuesIn(kDesignations));

// A set switched to stays across line ends (RFC 1554), as iconv reads it:
// every set's run continued on the next line, after CR LF, LF or CR.
TEST(Iso2022Jp, ARunGoesOnPastTheLineEndAsIconv) {
  Iconv oracle("UCS-4LE", "ISO-2022-JP-2");
  for (const char* escape : {"\x1B$B", "\x1B$@", "\x1B(J", "\x1B(I", "\x1B$(D", "\x1B$A"}) {
    for (const char* line_end : {"\r\n", "\n", "\r"}) {
      const bool single =
          std::string_view(escape) == "\x1B(J" || std::string_view(escape) == "\x1B(I";
      const std::string code = single ? "1" : "0!";
      const std::string input = escape + code + line_end + code + line_end + code + "\x1B(B";
      const auto expected = oracle(input);
      ASSERT_TRUE(expected.has_value()) << ::testing::PrintToString(input);
      EXPECT_EQ(Decoded(input, ISO_2022_JP), Ucs4Values(*expected))
          << ::testing::PrintToString(input);
    }
  }
}

TEST(Iso2022Jp, EncodesEveryCharacterAsIconv) {
  Iconv oracle("ISO-2022-JP", "UCS-4LE");
  const std::map<char16_t, std::string> extra = FromCp932(true);
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string ours =
        CharsetConversion(Ucs2Of(static_cast<char16_t>(c)), UCS_2, ISO_2022_JP);
    std::string expected = oracle(std::string(reinterpret_cast<const char*>(&c), 4)).value_or("_");
    if (const auto found = extra.find(static_cast<char16_t>(c)); found != extra.end()) {
      EXPECT_EQ(expected, "_");
      expected = found->second;
    }
    EXPECT_EQ(ours, expected) << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

// Texts that mix the sets switch exactly where iconv switches.
TEST(Iso2022Jp, SwitchesSetsAsIconv) {
  const std::u16string pool = u"aZ~\\_ \t!\u00A5\u203E\u3042\u6F22\u5B57\uFF01\u2460\u00E9";
  Iconv oracle("ISO-2022-JP", "UTF-16LE");
  std::mt19937 random(27);
  for (int round = 0; round < 2000; ++round) {
    std::string ucs2;
    const int length = static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) ucs2 += Ucs2Of(pool[random() % (pool.size() - 2)]);
    const auto expected = oracle(ucs2);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(CharsetConversion(ucs2, UCS_2, ISO_2022_JP), *expected) << round;
  }
}

// Japanese text read as code page 932 comes back whole through EUC-JP and
// ISO-2022-JP, wave dash and fullwidth signs included.
TEST(Iso2022Jp, Cp932TextOfJisX0208ComesBack) {
  int checked = 0;
  for (int lead = 0x81; lead <= 0xEA; ++lead) {
    // The rows of JIS X 0208: not the NEC and IBM rows, which have no place there.
    if ((lead >= 0x85 && lead <= 0x87) || (lead >= 0xA0 && lead <= 0xDF)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string code = {static_cast<char>(lead), static_cast<char>(trail)};
      const Chars decoded = Decoded(code, CP932);
      if (decoded.size() != 1 || decoded[0] == U'\xFFFD') continue;
      ++checked;
      for (const TMimeChar via : {EUC_JP, ISO_2022_JP}) {
        const std::string there = CharsetConversion(code, CP932, via);
        EXPECT_EQ(CharsetConversion(there, via, CP932), code)
            << GetIDFromCP(via) << " " << ::testing::PrintToString(code);
      }
    }
  }
  EXPECT_GT(checked, 6800);
}

}  // namespace
}  // namespace quendrix

#endif  // _WIN32
