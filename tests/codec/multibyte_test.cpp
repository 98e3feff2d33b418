// The East Asian sets on every platform: known characters both ways, how
// text is split into characters (bytes that form none included), ISO-2022-JP
// designations and line ends, and digests of the whole tables, which the
// iconv test proves right on Linux, so that the Windows builds are shown to
// hold the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/velchar.h"

namespace quendrix {
namespace {

struct KnownText {
  TMimeChar set;
  std::string bytes;
};

// 朝日 (asahi), then 表, ソ and 能, whose Shift_JIS trail byte is 0x5C, the
// backslash.
const std::string kAsahiUtf8 = "\xE6\x9C\x9D\xE6\x97\xA5";
const std::string kTrailBackslashUtf8 = "\xE8\xA1\xA8\xE3\x82\xBD\xE8\x83\xBD";

TEST(EastAsianSets, KnownCharactersBothWays) {
  const KnownText asahi[] = {
      {CP932, "\x92\xA9\x93\xFA"}, {EUC_JP, "\xC4\xAB\xC6\xFC"}, {ISO_2022_JP, "\x1B$BD+F|\x1B(B"},
      {CP936, "\xB3\xAF\xC8\xD5"}, {CP950, "\xB4\xC2\xA4\xE9"},  {CP949, "\xF0\xC8\xEC\xED"},
  };
  for (const KnownText& known : asahi) {
    EXPECT_EQ(CharsetConversion(known.bytes, known.set, UTF_8), kAsahiUtf8) << known.set;
    EXPECT_EQ(CharsetConversion(kAsahiUtf8, UTF_8, known.set), known.bytes) << known.set;
  }
  const KnownText trail_backslash[] = {
      {CP932, "\x95\x5C\x83\x5C\x94\x5C"},
      {EUC_JP, "\xC9\xBD\xA5\xBD\xC7\xBD"},
      {ISO_2022_JP, "\x1B$BI=%=G=\x1B(B"},
      {CP936, "\xB1\xED\xA5\xBD\xC4\xDC"},
  };
  for (const KnownText& known : trail_backslash) {
    EXPECT_EQ(CharsetConversion(known.bytes, known.set, UTF_8), kTrailBackslashUtf8) << known.set;
    EXPECT_EQ(CharsetConversion(kTrailBackslashUtf8, UTF_8, known.set), known.bytes) << known.set;
  }
  // Big5's own trail backslashes: 許功.
  EXPECT_EQ(CharsetConversion("\xB3\x5C\xA5\x5C", CP950, UTF_8), "\xE8\xA8\xB1\xE5\x8A\x9F");
  // UHC beyond EUC-KR: 똠 is in code page 949 only.
  EXPECT_EQ(CharsetConversion("\x8C\x63", CP949, UTF_8), "\xEB\x98\xA0");
}

TEST(EastAsianSets, BetweenTheSetsAndTheOldOnes) {
  // Through Unicode, as between the 8-bit sets.
  EXPECT_EQ(CharsetConversion("\x92\xA9\x93\xFA", CP932, EUC_JP), "\xC4\xAB\xC6\xFC");
  EXPECT_EQ(CharsetConversion("\x92\xA9", CP932, UCS_2), "\x1D\x67");
  EXPECT_EQ(CharsetConversion("\x92\xA9", CP932, UTF_7), "+Zx0-");
  EXPECT_EQ(CharsetConversion("+Zx0-", UTF_7, CP932), "\x92\xA9");
  EXPECT_EQ(CharsetConversion("caf\xE9", ISO_8859_1, CP932), "caf_");
  EXPECT_EQ(CharsetConversion("\x92\xA9", CP932, CP1252), "_");
  // Half-width katakana stand alone in Shift_JIS; ASCII is ASCII everywhere.
  EXPECT_EQ(CharsetConversion("\xB1\x41", CP932, UTF_8),
            "\xEF\xBD\xB1"
            "A");
  // A character above U+FFFF is "_", as in every conversion.
  EXPECT_EQ(CharsetConversion("\xF0\x9F\x98\x80", UTF_8, CP932), "_");
  // The yen sign is the backslash of code page 932, one way only.
  EXPECT_EQ(CharsetConversion("\xC2\xA5", UTF_8, CP932), "\\");
  EXPECT_EQ(CharsetConversion("\\", CP932, UTF_8), "\\");
}

// Bytes that form no character: U+FFFD (so "_" in an East Asian or
// 8-bit target without an undefined position), and the byte after a lead
// byte that is no trail byte is read again on its own.
TEST(EastAsianSets, BytesThatFormNoCharacter) {
  EXPECT_EQ(CharsetConversion("\x81<b>", CP932, UTF_8), "\xEF\xBF\xBD<b>");
  EXPECT_EQ(CharsetConversion("\x81", CP932, UTF_8), "\xEF\xBF\xBD");
  EXPECT_EQ(CharsetConversion("\x85\x40", CP932, UTF_8), "\xEF\xBF\xBD");  // an empty row
  EXPECT_EQ(CharsetConversion("\xA1\xA1\xA1", EUC_JP, UTF_8), "\xE3\x80\x80\xEF\xBF\xBD");
  EXPECT_EQ(CharsetConversion("\x81\x20", CP936, CP932), "_ ");
  // A four-byte form of GB18030 is one character that GBK lacks.
  EXPECT_EQ(CharsetConversion("a\x81\x30\x81\x30z", CP936, UTF_8), "a\xEF\xBF\xBDz");
  EXPECT_EQ(CharsetConversion("\x81\x30\x81\x30", CP936, CP949), "_");
}

struct Read {
  std::size_t at, size;
  char16_t value;
  bool ascii = false;
  bool agreed = true;
  bool operator==(const Read&) const = default;
};

std::vector<Read> ReadAll(std::string_view text, TMimeChar set) {
  std::vector<Read> out;
  TMultiByteReader reader(text, set);
  TMultiByteChar c;
  while (reader.Next(c)) out.push_back({c.At, c.Size, c.Value, c.Ascii, c.Agreed});
  return out;
}

void PrintTo(const Read& r, std::ostream* os) {
  *os << "{" << r.at << "+" << r.size << " U+" << std::hex << static_cast<unsigned>(r.value)
      << std::dec << (r.ascii ? " ascii" : "") << (r.agreed ? "" : " not agreed") << "}";
}

constexpr char16_t kSwitch = TMultiByteChar::kSwitch;

TEST(TMultiByteReader, SplitsShiftJisByCharacters) {
  // 表 is one character: its trail byte is no backslash.
  EXPECT_EQ(ReadAll("\x95\x5C/", CP932),
            (std::vector<Read>{{0, 2, u'\u8868'}, {2, 1, u'/', true}}));
  EXPECT_EQ(ReadAll("\x81<", CP932), (std::vector<Read>{{0, 1, u'\uFFFD'}, {1, 1, u'<', true}}));
  EXPECT_EQ(ReadAll("\xB1", CP932), (std::vector<Read>{{0, 1, u'\uFF71'}}));
  EXPECT_EQ(ReadAll("\x8F\xB0\xA1", EUC_JP), (std::vector<Read>{{0, 3, u'\u4E02'}}));
  EXPECT_EQ(ReadAll("\x8E\xB1", EUC_JP), (std::vector<Read>{{0, 2, u'\uFF71'}}));
}

TEST(TMultiByteReader, FollowsIso2022JpDesignations) {
  const std::string text = "<\x1B$B<!\x1B(I1\x1B(J\\\x1B(B>";
  EXPECT_EQ(ReadAll(text, ISO_2022_JP), (std::vector<Read>{
                                            {0, 1, u'<', true},
                                            {1, 3, kSwitch},
                                            {4, 2, u'\u6B21'},  // "<!" in JIS X 0208
                                            {6, 3, kSwitch},
                                            {9, 1, u'\uFF71'},  // half-width katakana
                                            {10, 3, kSwitch},
                                            {13, 1, u'\u00A5'},  // JIS-Roman yen sign
                                            {14, 3, kSwitch},
                                            {17, 1, u'>', true},
                                        }));
}

// RFC 1554: the next line starts in the set switched to before the line
// ended, as glibc and Python read it; only G2 is cleared. Readers that go
// back to ASCII there take such characters otherwise: they are not agreed
// on until the next designation.
TEST(TMultiByteReader, Iso2022JpKeepsItsSetAcrossLines) {
  EXPECT_EQ(ReadAll("\x1B$B0!\n0!\x1B$B0!", ISO_2022_JP), (std::vector<Read>{
                                                              {0, 3, kSwitch},
                                                              {3, 2, u'\u4E9C'},
                                                              {5, 1, u'\n', true},
                                                              {6, 2, u'\u4E9C', false, false},
                                                              {8, 3, kSwitch},
                                                              {11, 2, u'\u4E9C'},
                                                          }));
  EXPECT_EQ(ReadAll("\x1B(I1\r\n1", ISO_2022_JP), (std::vector<Read>{
                                                      {0, 3, kSwitch},
                                                      {3, 1, u'\uFF71'},
                                                      {4, 1, u'\r', true},
                                                      {5, 1, u'\n', true},
                                                      {6, 1, u'\uFF71', false, false},
                                                  }));
  EXPECT_EQ(ReadAll("\x1B$B0!\n<", ISO_2022_JP),
            (std::vector<Read>{{0, 3, kSwitch},
                               {3, 2, u'\u4E9C'},
                               {5, 1, u'\n', true},
                               {6, 1, u'\uFFFD', false, false}}));
  EXPECT_EQ(ReadAll("\x1B.A\x1BNi\n\x1BNi", ISO_2022_JP),
            (std::vector<Read>{{0, 3, kSwitch},
                               {3, 3, u'\u00E9', false, false},
                               {6, 1, u'\n', true},
                               {7, 1, u'\x1B', true},
                               {8, 1, u'N', true},
                               {9, 1, u'i', true}}));
  // A pair cut by the line end: its first byte stands alone.
  EXPECT_EQ(ReadAll("\x1B$B0\r\n", ISO_2022_JP),
            (std::vector<Read>{
                {0, 3, kSwitch}, {3, 1, u'\uFFFD'}, {4, 1, u'\r', true}, {5, 1, u'\n', true}}));
}

// Sets that plain ISO-2022-JP readers (browsers) do not know read as ASCII
// there: their characters are not agreed on.
TEST(TMultiByteReader, MarksWhatPlainReadersTakeOtherwise) {
  EXPECT_EQ(ReadAll("\x1B$A0!", ISO_2022_JP),
            (std::vector<Read>{{0, 3, kSwitch}, {3, 2, u'\u554A', false, false}}));
  EXPECT_EQ(ReadAll("\x1B$(D0!", ISO_2022_JP),
            (std::vector<Read>{{0, 4, kSwitch}, {4, 2, u'\u4E02', false, false}}));
  EXPECT_EQ(ReadAll("\x1B$(Q0!", ISO_2022_JP),
            (std::vector<Read>{{0, 4, kSwitch}, {4, 2, u'\u4E9C', false, false}}));
  EXPECT_EQ(ReadAll("\x1B$(Z<<", ISO_2022_JP),
            (std::vector<Read>{{0, 4, kSwitch}, {4, 2, u'\uFFFD', false, false}}));
  EXPECT_EQ(ReadAll("\x1B.A\x1BNi", ISO_2022_JP),
            (std::vector<Read>{{0, 3, kSwitch}, {3, 3, u'\u00E9', false, false}}));
  // An escape sequence read here as none is an ESC of its own.
  EXPECT_EQ(
      ReadAll("\x1B(H<", ISO_2022_JP),
      (std::vector<Read>{
          {0, 1, u'\x1B', true}, {1, 1, u'(', true}, {2, 1, u'H', true}, {3, 1, u'<', true}}));
  EXPECT_EQ(ReadAll("\x1BN<", ISO_2022_JP)[0], (Read{0, 1, u'\x1B', true}));  // no G2 set
  EXPECT_EQ(ReadAll("\xA4", ISO_2022_JP), (std::vector<Read>{{0, 1, u'\uFFFD'}}));
}

TEST(Iso2022Jp, WritesThePlainFormBackInAsciiAtEveryLineEnd) {
  // 朝 (JIS 0x442B), the yen sign in JIS-Roman, a line break in ASCII.
  EXPECT_EQ(CharsetConversion("\xE6\x9C\x9D\xC2\xA5\r\nx", UTF_8, ISO_2022_JP),
            "\x1B$BD+\x1B(J\\\x1B(B\r\nx");
  // What plain ISO-2022-JP lacks is "_": half-width katakana, JIS X 0212.
  EXPECT_EQ(CharsetConversion("\x1B$BD+\x1B(I1\x1B$(D0!\x1B(B", ISO_2022_JP, ISO_2022_JP),
            "\x1B$BD+\x1B(B__");
  // Every text ends in ASCII, an empty one is empty.
  EXPECT_EQ(CharsetConversion("\x92\xA9", CP932, ISO_2022_JP), "\x1B$BD+\x1B(B");
  EXPECT_EQ(CharsetConversion("", CP932, ISO_2022_JP), "");
}

TEST(IdealCharsetCoding, WeighsEastAsianTextByItsCharacters) {
  const TMimeSetChar iso = TMimeSetChar::Range(ISO_8859_1, ISO_8859_10);
  // ISO-2022-JP has no byte above 127, and Shift_JIS trail bytes may be
  // ASCII: the characters decide.
  EXPECT_EQ(IdealCharsetCoding("\x1B$B%-%j%7%\"\x1B(B", ISO_2022_JP, {ISO_8859_1, ISO_8859_5}),
            ISO_8859_1);  // four katakana: everything loses all
  EXPECT_EQ(IdealCharsetCoding("\x84\x40\x84\x70", CP932, iso), ISO_8859_5);  // А а
  EXPECT_EQ(IdealCharsetCoding("\x92\xA9", CP932, {ISO_8859_1, CP932}), CP932);
  EXPECT_EQ(IdealCharsetCoding("plain", CP932, {CP936, CP950}), CP936);
}

// --- The same tables on every platform ------------------------------------------

std::uint64_t Mix(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  return (hash ^ 0xFF) * 1099511628211u;
}

// Every byte sequence of one or two bytes decoded, every character of the
// Basic Multilingual Plane encoded.
std::uint64_t TableDigest(TMimeChar set) {
  std::uint64_t hash = 14695981039346656037u;
  std::string pair(2, '\0');
  for (int a = 0; a < 256; ++a) {
    hash = Mix(hash, CharsetConversion(std::string(1, static_cast<char>(a)), set, UCS_2));
    for (int b = 0; b < 256; ++b) {
      pair[0] = static_cast<char>(a);
      pair[1] = static_cast<char>(b);
      hash = Mix(hash, CharsetConversion(pair, set, UCS_2));
    }
  }
  for (int c = 0; c < 0x10000; ++c) {
    pair[0] = static_cast<char>(c & 0xFF);
    pair[1] = static_cast<char>(c >> 8);
    hash = Mix(hash, CharsetConversion(pair, UCS_2, set));
  }
  return hash;
}

TEST(EastAsianSets, TablesAreTheSameOnEveryPlatform) {
  const std::pair<TMimeChar, std::uint64_t> digests[] = {
      {CP932, 0x02dbde890ffcd34bu},       {EUC_JP, 0x617623e8873e26a0u},
      {ISO_2022_JP, 0xa54b0e224b0af9a5u}, {CP936, 0xa3bae657f69d261du},
      {CP950, 0x2021b7f414f79220u},       {CP949, 0xa9fe8fc0cff16655u},
  };
  for (const auto& [set, digest] : digests)
    EXPECT_EQ(TableDigest(set), digest)
        << GetIDFromCP(set) << " 0x" << std::hex << TableDigest(set);
}

}  // namespace
}  // namespace quendrix
