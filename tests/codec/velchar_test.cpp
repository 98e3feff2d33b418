#include "codec/velchar.h"
#include "codec/mimeinln.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace quendrix {
namespace {

using namespace std::string_literals;

// UCS-2 bytes of a UTF-16 text, low byte first.
std::string Ucs2(std::u16string_view text) {
  std::string bytes;
  for (const char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// UCS-4 bytes, least significant first.
std::string Ucs4(std::u32string_view text) {
  std::string bytes;
  for (const char32_t c : text) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(c >> shift));
  }
  return bytes;
}

std::u32string Ucs4Values(std::string_view bytes) {
  std::u32string values;
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    char32_t c = 0;
    for (int k = 3; k >= 0; --k) c = (c << 8) | static_cast<unsigned char>(bytes[i + k]);
    values.push_back(c);
  }
  return values;
}

std::string Utf8(std::u8string_view text) {
  return {text.begin(), text.end()};
}

// --- Names --------------------------------------------------------------------

struct NameCase {
  std::string_view name;
  TMimeChar expected;
};

TEST(GetCPFromID, MapsNamesByTheFirstMatchingRule) {
  const NameCase cases[] = {
      {"iso-8859-15", ISO_8859_15},
      {"ISO-8859-10", ISO_8859_10},
      {"iso-8859-1", ISO_8859_1},  // no rule of its own: the fallback
      {"ISO-8859-2", ISO_8859_2},
      {"iso-8859-7", ISO_8859_7},
      {"iso-8859-9", ISO_8859_9},
      {"us-ascii", ISO_8859_1},
      {"koi8-u", ISO_8859_1},
      {"hz-gb-2312", ISO_8859_1},
      {"iso-2022-kr", ISO_8859_1},
      {"iso-2022-cn", ISO_8859_1},
      {"", ISO_8859_1},
      {"windows-1250", CP1250},
      {"x-cp1251", CP1251},
      {"cp1251", ISO_8859_1},
      {"Windows-1258", CP1258},
      {"koi8-r", KOI8_R},
      {" koi8-r", ISO_8859_1},  // "begins with": the blank is not removed
      {"koi8-u", ISO_8859_1},
      {"x-kamenicky", CP895},
      {"cp895", CP895},
      {"IBM852", CP852},
      {"latin-2", CP852},
      {"utf-7", UTF_7},
      {"unicode-1-1-utf-7", UTF_7},   // RFC 1642's name, whole, before the rule for "UNICODE"
      {"unicode-1-1-utf-7x", UCS_2},  // no name of the registry: the rules decide
      {"utf-8", UTF_8},
      {" utf-8", UTF_8},  // "contains"
      {"x-utf-8-y", UTF_8},
      {"iso-10646-ucs-4", UCS_4},
      {"iso-10646-ucs-2", UCS_2},
      {"unicode", UCS_2},
      {"Unicode-1-1-UCS-2", UCS_2},
  };
  for (const NameCase& c : cases) EXPECT_EQ(GetCPFromID(c.name), c.expected) << c.name;
}

// The East Asian names and their usual aliases; GB2312 is read as GBK, Big5
// with the Hong Kong extensions as Big5, EUC-KR as code page 949.
TEST(GetCPFromID, MapsTheEastAsianNames) {
  const NameCase cases[] = {
      {"shift_jis", CP932},
      {"csShiftJIS", CP932},
      {"x-sjis", CP932},
      {"Windows-31J", CP932},
      {"cp932", CP932},
      {"MS_Kanji", CP932},
      {"euc-jp", EUC_JP},
      {"x-euc-jp", EUC_JP},
      {"iso-2022-jp", ISO_2022_JP},
      {"ISO-2022-JP-1", ISO_2022_JP},
      {"iso-2022-jp-2", ISO_2022_JP},
      {"csISO2022JP", ISO_2022_JP},
      {"gb2312", CP936},
      {"csGB2312", CP936},
      {"euc-cn", CP936},
      {"gbk", CP936},
      {"x-gbk", CP936},
      {"cp936", CP936},
      {"GB18030", CP936},
      {"big5", CP950},
      {"Big5-HKSCS", CP950},
      {"x-big5", CP950},
      {"cp950", CP950},
      {"euc-kr", CP949},
      {"ks_c_5601-1987", CP949},
      {"KSC_5601", CP949},
      {"korean", CP949},
      {"cp949", CP949},
      {"uhc", CP949},
      {" shift_jis", ISO_8859_1},  // "begins with": the blank is not removed
  };
  for (const NameCase& c : cases) EXPECT_EQ(GetCPFromID(c.name), c.expected) << c.name;
}

// Names that only begin like an East Asian name, or that neither IANA's
// registry nor the WHATWG Encoding Standard holds for it, are no name of
// it: other charsets (JIS X 0213, Microsoft's EUC-JP) or nobody's.
TEST(GetCPFromID, TakesNoEastAsianNameByItsBeginning) {
  for (const char* name : {"shift_jis-foo", "euc-jp-ms", "iso-2022-jp-2004", "ks_c_5601",
                           "big5hkscs", "gb18030-2000", "x-euc-jp-x", "sjis-open", "ksc5601-x"})
    EXPECT_EQ(GetCPFromID(name), ISO_8859_1) << name;
}

// The labels browsers read, which Japanese, Chinese and Korean mailers
// write as often as the registry's names.
TEST(GetCPFromID, ReadsTheEncodingStandardsEastAsianLabels) {
  const NameCase cases[] = {
      {"SJIS", CP932},    {"Shift-JIS", CP932}, {"ms932", CP932},     {"GB_2312-80", CP936},
      {"gb_2312", CP936}, {"chinese", CP936},   {"iso-ir-58", CP936}, {"csISO58GB231280", CP936},
      {"cn-big5", CP950}, {"x-x-big5", CP950},  {"KSC5601", CP949},   {"windows-949", CP949},
  };
  for (const NameCase& c : cases) EXPECT_EQ(GetCPFromID(c.name), c.expected) << c.name;
}

// The registry's other names of the 8-bit and Unicode sets, whole.
TEST(GetCPFromID, ReadsTheRegistrysAliases) {
  const NameCase cases[] = {
      {"latin1", ISO_8859_1},
      {"ISO_8859-2:1987", ISO_8859_2},
      {"l2", ISO_8859_2},
      {"csISOLatin3", ISO_8859_3},
      {"iso-ir-110", ISO_8859_4},
      {"cyrillic", ISO_8859_5},
      {"ASMO-708", ISO_8859_6},
      {"greek8", ISO_8859_7},
      {"ISO_8859-8-I", ISO_8859_8},
      {"latin5", ISO_8859_9},
      {"latin6", ISO_8859_10},
      {"csISO885913", ISO_8859_13},
      {"iso-celtic", ISO_8859_14},
      {"Latin-9", ISO_8859_15},
      {"cswindows1251", CP1251},
      {"csKOI8R", KOI8_R},
      {"csPCp852", CP852},
      {"csUnicode", UCS_2},
      {"csUCS4", UCS_4},
      {"csUTF8", UTF_8},
      {"csUTF7", UTF_7},
      {"csUnicode11UTF7", UTF_7},
      {"ANSI_X3.4-1968", ISO_8859_1},
      {"csEUCKR", CP949},
  };
  for (const NameCase& c : cases) EXPECT_EQ(GetCPFromID(c.name), c.expected) << c.name;
}

TEST(GetIDFromCP, EveryNameReadsBackAsItsSet) {
  for (int n = 0; n < kMimeCharCount; ++n) {
    const auto set = static_cast<TMimeChar>(n);
    EXPECT_EQ(GetCPFromID(GetIDFromCP(set)), set) << GetIDFromCP(set);
  }
}

TEST(GetIDFromCP, WritesTheMimeNames) {
  const NameCase cases[] = {
      {"ISO-8859-1", ISO_8859_1},
      {"ISO-8859-13", ISO_8859_13},
      {"WINDOWS-1250", CP1250},
      {"WINDOWS-1258", CP1258},
      {"KOI8-R", KOI8_R},
      {"CP-895", CP895},
      {"CP-852", CP852},
      {"Unicode-1-1-UCS-2", UCS_2},
      {"Unicode-1-1-UCS-4", UCS_4},
      {"UTF-8", UTF_8},
      {"UTF-7", UTF_7},
      {"Shift_JIS", CP932},
      {"EUC-JP", EUC_JP},
      {"ISO-2022-JP", ISO_2022_JP},
      {"GBK", CP936},
      {"Big5", CP950},
      {"EUC-KR", CP949},
      {"ISO-8859-1", static_cast<TMimeChar>(35)},
      {"ISO-8859-1", static_cast<TMimeChar>(-1)},
  };
  for (const NameCase& c : cases) EXPECT_EQ(GetIDFromCP(c.expected), c.name);
}

TEST(GetCurCP, MapsTheAnsiCodePage) {
  const std::pair<std::uint32_t, TMimeChar> cases[] = {
      {1250, CP1250},  {1251, CP1251}, {1252, CP1252}, {1253, CP1253}, {1254, CP1254},
      {1255, CP1255},  {1256, CP1256}, {1257, CP1257}, {1258, CP1258}, {932, CP932},
      {936, CP936},    {949, CP949},   {950, CP950},   {65001, UTF_8}, {0, CP1252},
      {20932, CP1252}, {874, CP1252},
  };
  for (const auto& [code_page, expected] : cases)
    EXPECT_EQ(MimeCharOfCodePage(code_page), expected) << code_page;
  EXPECT_EQ(GetCurCP(), MimeCharOfCodePage(platform::AnsiCodePage()));
}

// --- Conversion -------------------------------------------------------------

struct ConversionCase {
  std::string input;
  TMimeChar from;
  TMimeChar to;
  std::string expected;
};

TEST(CharsetConversion, ConvertsBetweenFamilies) {
  const ConversionCase cases[] = {
      // One Latin-1 letter into every kind of target.
      {"\xE9", ISO_8859_1, CP1252, "\xE9"},
      {"\xE9", ISO_8859_1, ISO_8859_5, "_"},
      {"\xE9", ISO_8859_1, UTF_8, "\xC3\xA9"},
      {"\xE9", ISO_8859_1, UCS_2, "\xE9\x00"s},
      {"\xE9", ISO_8859_1, UCS_4, "\xE9\x00\x00\x00"s},
      {"\xE9", ISO_8859_1, UTF_7, "+AOk-"},
      // The euro sign.
      {"\x80", CP1252, ISO_8859_15, "\xA4"},
      {"\x80", CP1252, ISO_8859_1, "_"},
      {"\x80", CP1252, CP1251, "\x88"},
      {"\xA4", ISO_8859_15, UTF_8, "\xE2\x82\xAC"},
      // ASCII passes every set unchanged, control bytes included.
      {"Ab1 +-_\t\r\n\x7F", CP1250, KOI8_R, "Ab1 +-_\t\r\n\x7F"},
      // Cyrillic among its four homes.
      {"\xCF\xF0\xE8\xE2\xE5\xF2", CP1251, KOI8_R, "\xF0\xD2\xC9\xD7\xC5\xD4"},
      {"\xF0\xD2\xC9\xD7\xC5\xD4", KOI8_R, ISO_8859_5, "\xBF\xE0\xD8\xD2\xD5\xE2"},
      {"\xBF\xE0\xD8\xD2\xD5\xE2", ISO_8859_5, UTF_8, Utf8(u8"Привет")},
      {Utf8(u8"Привет"), UTF_8, CP1251, "\xCF\xF0\xE8\xE2\xE5\xF2"},
      // Czech among the 8-bit sets (Kamenicky, 852, 1250, Latin-2).
      {"\x9E\xA3\x87", CP895, CP852, "\xFC\xA3\x9F"},  // Ř ú č
      {"\xFC\xA3\x9F", CP852, CP1250, "\xD8\xFA\xE8"},
      {"\xD8\xFA\xE8", CP1250, ISO_8859_2, "\xD8\xFA\xE8"},
      {"\x8A\x9A", CP1250, ISO_8859_2, "\xA9\xB9"},  // Š š sit elsewhere
      // A character above U+FFFF becomes "_" whatever the target.
      {"\xF0\x9F\x98\x80", UTF_8, UTF_8, "_"},
      {"\xF0\x9F\x98\x80", UTF_8, UCS_4, "_\x00\x00\x00"s},
      {Ucs4(U"a\U0001F600b"), UCS_4, UCS_2, Ucs2(u"a_b")},
      {Ucs4(U"a\U0001F600b"), UCS_4, ISO_8859_1, "a_b"},
      // UTF-8 to UTF-8 re-encodes overlong forms at their shortest.
      {"\xC0\xA9", UTF_8, UTF_8, ")"},
      {"\xE0\x83\xA9", UTF_8, UTF_8, "\xC3\xA9"},
      // Wide to wide keeps the value.
      {Ucs2(u"\u20AC\u0416"), UCS_2, UCS_4, Ucs4(U"\u20AC\u0416")},
      {Ucs2(u"A\u00E9B"), UCS_2, UTF_7, "A+AOk-B"},
      {"A+AOk-B", UTF_7, ISO_8859_1,
       "A\xE9"
       "B"},
      {"A+AOk-B", UTF_7, UTF_8,
       "A\xC3\xA9"
       "B"},
      {Utf8(u8"1 + 1 ≠ 3"), UTF_8, UTF_7, "1 +- 1 +ImA- 3"},
      // An undefined source byte lands on the target's first undefined
      // position, or becomes "_" where the target has none.
      {"\x81", CP1252, ISO_8859_3, "\xA5"},
      {"\x81", CP1252, CP1251, "\x98"},
      {"\x81", CP1252, ISO_8859_1, "_"},
      {"\x81", CP1252, UCS_2, "\xFD\xFF"},
      // Values outside the enumeration are read as Latin-1.
      {"\xE9", static_cast<TMimeChar>(40), UTF_8, "\xC3\xA9"},
      {"\xC3\xA9", UTF_8, static_cast<TMimeChar>(-3), "\xE9"},
  };
  for (const ConversionCase& c : cases) {
    EXPECT_EQ(CharsetConversion(c.input, c.from, c.to), c.expected)
        << GetIDFromCP(c.from) << " -> " << GetIDFromCP(c.to) << " of " << c.input;
  }
}

TEST(CharsetConversion, EveryDefinedByteSurvivesEveryWideForm) {
  for (int n = ISO_8859_1; n <= CP852; ++n) {
    const auto set = static_cast<TMimeChar>(n);
    const TCodePageTable& table = *CodePageTable(set);
    for (int byte = 0; byte < 256; ++byte) {
      if (byte >= 128 && table[byte - 128] == 0xFFFD) continue;
      const std::string one(1, static_cast<char>(byte));
      EXPECT_EQ(CharsetConversion(one, set, set), one) << GetIDFromCP(set) << " " << byte;
      for (const TMimeChar wide : {UCS_2, UCS_4, UTF_8, UTF_7}) {
        const std::string there = CharsetConversion(one, set, wide);
        EXPECT_EQ(CharsetConversion(there, wide, set), one)
            << GetIDFromCP(set) << " via " << GetIDFromCP(wide) << " byte " << byte;
      }
    }
  }
}

TEST(CharsetConversion, IncompleteTrailingWideUnitIsDropped) {
  const std::string ucs4 = Ucs4(U"ab\u00E9");
  const std::string ucs2 = Ucs2(u"ab\u00E9");
  for (std::size_t length = 0; length <= ucs4.size(); ++length) {
    const std::string expected = std::string("ab\xE9").substr(0, length / 4);
    EXPECT_EQ(CharsetConversion(ucs4.substr(0, length), UCS_4, ISO_8859_1), expected) << length;
    EXPECT_EQ(UCS4toUTF8(ucs4.substr(0, length)), CharsetConversion(expected, ISO_8859_1, UTF_8))
        << length;
  }
  for (std::size_t length = 0; length <= ucs2.size(); ++length) {
    const std::string expected = std::string("ab\xE9").substr(0, length / 2);
    EXPECT_EQ(CharsetConversion(ucs2.substr(0, length), UCS_2, ISO_8859_1), expected) << length;
    EXPECT_EQ(UCS2toUTF7(ucs2.substr(0, length)), CharsetConversion(expected, ISO_8859_1, UTF_7))
        << length;
  }
}

TEST(CharsetConversion, EveryBmpCharacterTravelsThroughUtf8AndUtf7) {
  std::u16string all;
  for (char32_t c = 0; c <= 0xFFFF; ++c) all.push_back(static_cast<char16_t>(c));
  const std::string ucs2 = Ucs2(all);
  const std::string utf8 = CharsetConversion(ucs2, UCS_2, UTF_8);
  EXPECT_EQ(CharsetConversion(utf8, UTF_8, UCS_2), ucs2);
  EXPECT_EQ(CharsetConversion(CharsetConversion(ucs2, UCS_2, UTF_7), UTF_7, UCS_2), ucs2);
  // Spot checks of the standard form at the length boundaries.
  EXPECT_EQ(CharsetConversion(Ucs2(u"\u007F\u0080\u07FF\u0800\uFFFF"), UCS_2, UTF_8),
            "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF");
}

// --- Replacement ----------------------------------------------------------------

TEST(CharsetConversionEx, ReplaceCzechRemovesTheAccents) {
  const std::string pangram = CharsetConversion(
      Utf8(u8"Příliš žluťoučký kůň úpěl ďábelské ódy. ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ"), UTF_8, CP1250);
  const std::string plain = "Prilis zlutoucky kun upel dabelske ody. ACDEEINORSTUUYZ";
  EXPECT_EQ(CharsetConversionEx(pangram, CP1250, ISO_8859_1, Replace_Czech), plain);
  EXPECT_EQ(
      CharsetConversionEx(CharsetConversion(pangram, CP1250, CP852), CP852, UTF_8, Replace_Czech),
      plain);
  EXPECT_EQ(
      CharsetConversionEx(CharsetConversion(pangram, CP1250, CP895), CP895, UCS_2, Replace_Czech),
      CharsetConversion(plain, ISO_8859_1, UCS_2));
  // Only 8-bit sources are replaced; letters outside the table stay.
  EXPECT_EQ(CharsetConversionEx(Utf8(u8"ř"), UTF_8, ISO_8859_2, Replace_Czech), "\xF8");
  EXPECT_EQ(CharsetConversionEx("\xE4\xF8", ISO_8859_2, ISO_8859_2, Replace_Czech), "\xE4r");
  EXPECT_EQ(CharsetConversionEx(pangram, CP1250, CP1250, Replace_None), pangram);
}

TEST(CharsetConversionEx, UsesTheFirstPairAndIgnoresALoneLastElement) {
  const std::uint16_t table[] = {0x00E9, 'x', 0x00E9, 'y', 0x00E8};
  EXPECT_EQ(CharsetConversionEx("\xE9\xE8", ISO_8859_1, ISO_8859_1, table), "x\xE8");
  const std::uint16_t to_wide[] = {0x00E9, 0x20AC};
  EXPECT_EQ(CharsetConversionEx("\xE9", ISO_8859_1, CP1252, to_wide), "\x80");
  EXPECT_EQ(CharsetConversionEx("\xE9", ISO_8859_1, ISO_8859_1, {}), "\xE9");
}

// --- UTF-8 ------------------------------------------------------------------------

struct Utf8Case {
  std::string utf8;
  std::u32string ucs4;
};

TEST(UTF8toUCS4, DecodesMalformedInputByItsRules) {
  const Utf8Case cases[] = {
      {"", U""},
      {"a\xC3\xA9z", U"a\u00E9z"},
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xA9"
       "a",
       U"\0a"s},                // stray continuation: no payload
      {"\xA9\xA9", U"\u0029"},  // ... but it gathers continuations
      {"\xC3", U"\u0003"},      // lead without continuation
      {"\xC3"
       "a",
       U"\u0003a"},
      {"\xC0\xA9", U"\u0029"},      // overlong
      {"\xC3\xA9\xA9", U"\u3A69"},  // the count is not checked
      {"\xE2\x82", U"\u0082"},      // truncated: what is there
      {"\xFE\xBF", U"\u003F"},      // 0xFE and 0xFF carry no payload
      {"\xFF", U"\0"s},
      {"\xFC\x84\x80\x80\x80\x80", U"\x04000000"},  // six-byte form
      {"\xF8\x88\x80\x80\x80", U"\x00200000"},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(Ucs4Values(UTF8toUCS4(c.utf8)), c.ucs4) << c.utf8;
}

TEST(UTF8toUCS4, EndlessContinuationStaysAboveTheBmp) {
  for (const std::size_t count : {6u, 7u, 100u, 100000u}) {
    const std::u32string values =
        Ucs4Values(UTF8toUCS4("\xC3"s + std::string(count, '\xBF') + "a"));
    ASSERT_EQ(values.size(), 2u) << count;
    EXPECT_GT(values[0], 0xFFFFu) << count;
    EXPECT_EQ(values[1], U'a');
    EXPECT_EQ(CharsetConversion("\xC3"s + std::string(count, '\xBF'), UTF_8, UTF_8), "_");
  }
}

// More than 31 payload bits is no character, whatever the bits say: a long
// over-long form with zero high bits must not turn into ASCII.
TEST(UTF8toUCS4, MoreThan31PayloadBitsComeOutAsUnderscore) {
  const std::string five_bit_lead = "\xC0\x80\x80\x80\x80\xA9";    // 5 + 5 x 6 = 35 bits
  const std::string stray_lead = std::string(7, '\x80');           // 0 + 6 x 6 = 36 bits
  const std::string thirty_one_bits = "\xFD\xBF\xBF\xBF\xBF\xBF";  // 1 + 5 x 6
  EXPECT_EQ(Ucs4Values(UTF8toUCS4(thirty_one_bits)), U"\x7FFFFFFF");
  EXPECT_EQ(Ucs4Values(UTF8toUCS4("\xFC\x80\x80\x80\x80\xA9")), U"\x00000029");  // 31 bits

  struct Case {
    std::string name;
    std::string converted;
  };
  const Case cases[] = {
      {"five-bit lead, 35 bits", CharsetConversion(five_bit_lead, UTF_8, CP1252)},
      {"encoded word", InlineDecode("=?utf-8?B?wICAgICp?=", CP1252)},
      {"stray lead, 36 bits", CharsetConversion(stray_lead, UTF_8, CP1252)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.converted, "_") << c.name;
}

TEST(UTF8toUCS4, ACutInsideASequenceCostsOnlyThatCharacter) {
  const std::string text = Utf8(u8"aé€😀ž");
  const std::u32string whole = Ucs4Values(UTF8toUCS4(text));
  const std::size_t starts[] = {0, 1, 3, 6, 10, 12};  // byte offset of each character
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    const std::string head = UTF8toUCS4(text.substr(0, cut));
    const std::string tail = UTF8toUCS4(text.substr(cut));
    ASSERT_EQ(head.size() % 4, 0u);
    ASSERT_EQ(tail.size() % 4, 0u);
    const std::u32string joined = Ucs4Values(head + tail);
    std::size_t k = 0;  // the character the cut falls into or before
    while (k + 1 < std::size(starts) && starts[k + 1] <= cut) ++k;
    if (starts[k] == cut) {
      EXPECT_EQ(joined, whole) << cut;
    } else {
      // The two halves become two characters; the neighbours are intact.
      ASSERT_EQ(joined.size(), whole.size() + 1) << cut;
      EXPECT_EQ(joined.substr(0, k), whole.substr(0, k)) << cut;
      EXPECT_EQ(joined.substr(k + 2), whole.substr(k + 1)) << cut;
    }
  }
}

TEST(UCS4toUTF8, WritesTheShortestForm) {
  const Utf8Case cases[] = {
      {"\x7F", U"\x7F"},
      {"\xC2\x80", U"\x80"},
      {"\xDF\xBF", U"\u07FF"},
      {"\xE0\xA0\x80", U"\u0800"},
      {"\xEF\xBF\xBF", U"\uFFFF"},
      {"\xF0\x90\x80\x80", U"\U00010000"},
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"\xFD\xBF\xBF\xBF\xBF\xBF", U"\x7FFFFFFF"},
      {"_", U"\x80000000"},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(UCS4toUTF8(Ucs4(c.ucs4)), c.utf8) << c.utf8;
  EXPECT_EQ(UCS4toUTF8(Ucs4(U"\0"s)), "\0"s);
}

// --- UTF-7 ------------------------------------------------------------------------

struct Utf7Case {
  std::string utf7;
  std::u16string ucs2;
};

TEST(UTF7toUCS2, DecodesRunsAndLiterals) {
  const Utf7Case cases[] = {
      {"", u""},
      {"A+AOk-B", u"A\u00E9B"},
      {"1 +- 1", u"1 + 1"},
      {"a+b", u"a"},            // one sextet: no bytes, an even count
      {"+AOkA-", u"+AOkA"},     // three bytes: literal, the "-" consumed
      {"+AOk", u"\u00E9"},      // the end of the input ends the run
      {"+AOk.x", u"\u00E9.x"},  // a stranger ends the run and stays
      {"+AOk=-", u"\u00E9=-"},  // "=" too
      {"+AOk--", u"\u00E9-"},   // only one "-" is consumed
      {"+", u"+"},
      {"+.", u"+."},
      {"++-", u""},  // "+" is in the alphabet: a one-sextet run, no bytes
      {"+AOkA6Q-", u"\u00E9\u00E9"},
      {"+ImA-", u"\u2260"},
      {"\xE9+-", u"\u00E9+"},         // 8-bit bytes pass as units
      {"+2D3eAA-", u"\xD83D\xDE00"},  // surrogates are just units
  };
  for (const Utf7Case& c : cases) EXPECT_EQ(UTF7toUCS2(c.utf7), Ucs2(c.ucs2)) << c.utf7;
}

TEST(UCS2toUTF7, EncodesRunsAndPlus) {
  const Utf7Case cases[] = {
      {"", u""},
      {"A+AOk-B", u"A\u00E9B"},
      {"+-", u"+"},
      {"+AOkA6Q-", u"\u00E9\u00E9"},
      {"+AOk-.", u"\u00E9."},  // the "-" is always written
      {"\t\r\n~\\", u"\t\r\n~\\"},
      {"+AOk-+-", u"\u00E9+"},
  };
  for (const Utf7Case& c : cases) EXPECT_EQ(UCS2toUTF7(Ucs2(c.ucs2)), c.utf7) << c.utf7;
}

TEST(UCS2toUTF7, RunsOfEveryLengthRoundTrip) {
  // Runs of 1..7 units end on every Base64 group boundary (2r bytes mod 3).
  for (std::size_t run = 1; run <= 7; ++run) {
    for (std::size_t at = 0; at <= 3; ++at) {
      std::u16string text = u"a+b";
      text.insert(at, std::u16string(run, u'\u0416'));
      const std::string utf7 = UCS2toUTF7(Ucs2(text));
      EXPECT_EQ(utf7.find('='), std::string::npos) << utf7;
      EXPECT_EQ(UTF7toUCS2(utf7), Ucs2(text)) << utf7;
    }
  }
}

TEST(UTF7toUCS2, EveryCutEndsCleanly) {
  const std::string text = "a+AOkA6Q-b+-c+ImA-";
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    EXPECT_EQ(UTF7toUCS2(text.substr(0, cut)).size() % 2, 0u) << cut;
    EXPECT_EQ(UTF7toUCS2(text.substr(cut)).size() % 2, 0u) << cut;
  }
}

// --- IdealCharsetCoding -----------------------------------------------------------------

struct IdealCase {
  std::string text;
  TMimeChar from;
  TMimeSetChar to;
  TMimeChar expected;
};

TEST(IdealCharsetCoding, PicksTheSetThatLosesLeast) {
  const TMimeSetChar iso = TMimeSetChar::Range(ISO_8859_1, ISO_8859_10);
  const IdealCase cases[] = {
      {"\xE9\x9A", CP1250, iso, ISO_8859_2},  // é š: Latin-1 loses š
      {"plain ascii", CP1250, iso, ISO_8859_1},
      {"plain ascii", CP1250, {CP1251, KOI8_R}, CP1251},  // the lowest member
      {"\xCF\xF0\xE8", CP1251, iso, ISO_8859_5},
      {"\xE1\xE2\xE3", CP1253, iso, ISO_8859_7},
      {"\xE0\xE1", CP1255, iso, ISO_8859_8},
      {"\xD0\xFD\xE3", CP1254, iso, ISO_8859_9},                   // Latin-3 has Ğ ı but not ã
      {"\xE9", ISO_8859_1, {ISO_8859_2, ISO_8859_1}, ISO_8859_1},  // ties: lower ordinal
      {"\xE9\x80", CP1252, {ISO_8859_1, ISO_8859_15}, ISO_8859_15},
      {"\xE9\x80\xCF", CP1252, {ISO_8859_5, CP1251}, CP1251},  // fewest, not none
      {"\xE9", ISO_8859_1, {}, ISO_8859_1},
      {"\xE9", ISO_8859_1, {ISO_8859_5}, ISO_8859_5},  // loses 1: still chosen
      {std::string(128, '\xE9'), ISO_8859_1, {ISO_8859_5}, ISO_8859_1},
      {std::string(127, '\xE9'), ISO_8859_1, {ISO_8859_5}, ISO_8859_5},
      {"\xE9", ISO_8859_1, {UTF_8}, UTF_8},
  };
  for (const IdealCase& c : cases) {
    EXPECT_EQ(IdealCharsetCoding(c.text, c.from, c.to), c.expected)
        << c.text << " from " << GetIDFromCP(c.from);
  }
}

// --- Sets and tables --------------------------------------------------------------

TEST(TMimeSetChar, BitNIsOrdinalN) {
  constexpr TMimeSetChar iso = TMimeSetChar::Range(ISO_8859_1, ISO_8859_10);
  static_assert(iso.Bits() == 0x3FF);
  static_assert(TMimeSetChar{UTF_7}.Bits() == 1u << 28);
  static_assert(TMimeSetChar{CP949}.Bits() == std::uint64_t{1} << 34);
  // Stray ends are clamped to the 64 bits instead of overflowing the loop.
  static_assert(
      TMimeSetChar::Range(static_cast<TMimeChar>(INT32_MIN), static_cast<TMimeChar>(INT32_MAX))
          .Bits() == ~std::uint64_t{0});
  static_assert(TMimeSetChar::Range(UTF_7, ISO_8859_1).Empty());
  TMimeSetChar set{CP1250, KOI8_R};
  EXPECT_TRUE(set.Contains(CP1250));
  EXPECT_FALSE(set.Contains(CP1251));
  set.Exclude(CP1250);
  set.Include(UCS_2);
  EXPECT_EQ(set, TMimeSetChar::FromBits((1u << 22) | (1u << 25)));
  EXPECT_TRUE(TMimeSetChar{}.Empty());
}

TEST(CodePageTable, KamenickyHoldsTheCzechLetters) {
  // 0x80-0xAF as the Kamenicky code page lays them out; 0xB0 up is checked
  // against code page 437 in the iconv test.
  const std::u16string letters =
      u"ČüéďäĎŤčěĚĹÍľĺÄÁ"
      u"ÉžŽôöÓůÚýÖÜŠĽÝŘť"
      u"áíóúňŇŮÔšřŕŔ¼§«»";
  const TCodePageTable& table = CharCP_895;
  for (std::size_t i = 0; i < letters.size(); ++i)
    EXPECT_EQ(table[i], letters[i]) << "byte 0x" << std::hex << 0x80 + i;
  EXPECT_EQ(CodePageTable(UTF_8), nullptr);
  EXPECT_EQ(CodePageTable(CP895), &CharCP_895);
}

TEST(CodePageTable, IsoTablesMapTheC1RangeToItself) {
  for (int n = ISO_8859_1; n <= ISO_8859_15; ++n) {
    const TCodePageTable& table = *CodePageTable(static_cast<TMimeChar>(n));
    for (int byte = 0x80; byte <= 0x9F; ++byte) EXPECT_EQ(table[byte - 128], byte);
  }
}

}  // namespace
}  // namespace quendrix
