/*
 * Checks how mail header text is turned into encoded words (=?charset?Q or B?text?=) and back.
 * Tables of literal cases fix the exact bytes expected, for the decoder in a given target code
 * page and for the encoders in the charset they name or choose. Further tests cut a header at
 * every length, feed the decoder random fragments, and send random text through the encoder and
 * back. The generators have fixed seeds, so a failing input turns up again with the same standard
 * library. No test leaves state for another, so their order is free.
 */
#include "codec/mimeinln.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quendrix {
namespace {

// cp is the code page the result is wanted in, not the charset named in the word. As a C string,
// input cannot hold a NUL byte.
struct DecodeCase {
  const char* input;
  TMimeChar cp;
  std::string expected;
};

// White space between two decoded words goes, while blanks next to plain text stay. Bytes of
// neighbouring words in the same charset are put together first: E2 82 from one word and AC from
// the next make U+20AC, which is 0x80 in CP1252. A character the target lacks becomes "_", as é
// does in ISO-8859-5. A lone Base64 digit carries 6 bits, too few for a byte, so it yields
// nothing.
const DecodeCase kDecodeCases[] = {
    // Q and B, both letter cases.
    {"=?ISO-8859-1?Q?Caf=E9_au_lait?=", ISO_8859_1, "Caf\xE9 au lait"},
    {"=?ISO-8859-1?Q?Caf=E9_au_lait?=", ISO_8859_5, "Caf_ au lait"},
    {"=?iso-8859-1?b?Q2Fm6Q==?=", ISO_8859_1, "Caf\xE9"},
    {"=?iso-8859-1?B?Q2Fm6Q?=", ISO_8859_1, "Caf\xE9"},  // no padding
    {"=?iso-8859-1?Q?=5F_?=", ISO_8859_1, "_ "},
    {"=?iso-8859-1?q?a=3db?=", ISO_8859_1, "a=b"},
    // Charsets.
    {"=?utf-8?B?w6k=?=", CP1252, "\xE9"},
    {"=?UTF-8?Q?=C5=A1?=", CP1250, "\x9A"},
    {"=?koi8-r?B?wQ==?=", CP1251, "\xE0"},        // Cyrillic a
    {"=?x-unknown?Q?=E9?=", ISO_8859_1, "\xE9"},  // unknown: read as ISO-8859-1
    {"=??q?a?=", ISO_8859_1, "a"},
    {"=?iso-8859-1*en?q?a?=", ISO_8859_1, "a"},
    {"=?utf-8?B?8J+YgA==?=", CP1252, "_"},  // beyond U+FFFF
    // Raw 8-bit bytes in a word are bytes of the word's charset.
    {"=?iso-8859-1?Q?M\xFCller?=", UTF_8, "M\xC3\xBCller"},
    {"=?utf-8?Q?M\xC3\xBCller?=", CP1252, "M\xFCller"},
    // RFC 1642's name of UTF-7 names UTF-7.
    {"=?unicode-1-1-utf-7?Q?Caf+AOk-?=", CP1252, "Caf\xE9"},
    // Adjacent words and the text around them.
    {"=?iso-8859-1?q?a?= =?iso-8859-1?b?Yg==?=", ISO_8859_1, "ab"},
    {"=?iso-8859-1?q?a?=\r\n\t=?iso-8859-1?q?b?=", ISO_8859_1, "ab"},
    {"x =?iso-8859-1?q?a?= y", ISO_8859_1, "x a y"},
    {"  =?iso-8859-1?q?a?=", ISO_8859_1, "a"},
    {"=?iso-8859-1?q?a?= ", ISO_8859_1, "a "},
    {"a=?iso-8859-1?q?b?=c", ISO_8859_1, "abc"},
    {"=?iso-8859-1?q?a?= x =?iso-8859-1?q?b?=", ISO_8859_1, "a x b"},
    {"=?iso-8859-1?q?=E9?= =?iso-8859-2?q?=B9?=", CP1250, "\xE9\x9A"},
    // A character split across two words is joined before conversion.
    {"=?utf-8?B?ww==?= =?utf-8?B?qQ==?=", CP1252, "\xE9"},
    {"=?utf-8?Q?=C3?= =?UTF-8?q?=A9?=", CP1252, "\xE9"},
    {"=?utf-8?Q?=E2=82?=\r\n =?utf-8?Q?=AC_?=", CP1252, "\x80 "},
    // Malformed words.
    {"plain text", ISO_8859_1, "plain text"},
    {"", ISO_8859_1, ""},
    {"=?abc", ISO_8859_1, "=?abc"},
    {"=?iso?q?=", ISO_8859_1, "=?iso?q?="},  // second "?" cannot close
    {"=?iso-8859-1?X?abc?=", ISO_8859_1, "=?iso-8859-1?X?abc?="},
    {"=?iso-8859-1??a?=", ISO_8859_1, "=?iso-8859-1??a?="},
    {"=?iso-8859-1?qq?a?=", ISO_8859_1, "=?iso-8859-1?qq?a?="},
    {"=?"
     "?"
     "?"
     "?=",
     ISO_8859_1,
     "=?"
     "?"
     "?"
     "?="},  // split: no trigraphs
    {"=?iso-8859-1?q?a?=?=", ISO_8859_1, "a?="},
    {"=?iso-8859-1?b?Y?=", ISO_8859_1, ""},
    {"=?iso-8859-1?q?a?= =?iso-8859-1?X?b?= =?iso-8859-1?q?c?=", ISO_8859_1,
     "a=?iso-8859-1?X?b?=c"},
    {"=?iso-8859-1?q?a?= =?abc", ISO_8859_1, "a =?abc"},
};

TEST(InlineDecode, DecodesEveryCompleteWord) {
  for (const DecodeCase& c : kDecodeCases) {
    EXPECT_EQ(InlineDecode(c.input, c.cp), c.expected) << c.input;
  }
}

// A header cut at every position: complete words are decoded, and the text
// from the first incomplete word on comes back unchanged.
TEST(InlineDecode, CutAtEveryPositionKeepsTheIncompleteRest) {
  const std::string first = "=?utf-8?B?w6k=?=";
  const std::string second = "=?iso-8859-1?Q?c_d?=";
  const std::string header = "A " + first + " B " + second + " E";
  // Offset just past the first word: 2 bytes of "A " plus 16 make 18.
  const std::size_t end1 = 2 + first.size();
  // Offset just past the second word: the header has 43 bytes and " E" takes 2, which leaves 41.
  const std::size_t end2 = header.size() - 2;
  for (std::size_t n = 0; n <= header.size(); ++n) {
    const std::string prefix = header.substr(0, n);
    std::string expected = prefix;
    // The larger bound has to be tested first, since a cut past end2 is past end1 too. At n ==
    // end2 the substr starts at the very end of prefix, which is allowed and gives an empty
    // string.
    if (n >= end2) {
      expected = "A \xE9 B c d" + prefix.substr(end2);
    } else if (n >= end1) {
      expected = "A \xE9" + prefix.substr(end1);
    }
    EXPECT_EQ(InlineDecode(prefix, CP1252), expected) << n;
  }
}

TEST(InlineDecode, NeverReadsOutOfBounds) {
  // The NUL piece is built with a count because a "\0" literal would convert to an empty string.
  const std::string pieces[] = {"=?", "?=", "?",   "=",  "q",  "B", "utf-8", "ISO-8859-2",
                                " ",  "=E", "=C3", "w6", "==", "_", "\xFF",  std::string(1, '\0')};
  std::mt19937 random(3);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string input;
    // Joins 1 to 16 pieces, as k counts from i % 16 down to 0.
    for (int k = i % 16; k >= 0; --k) input += pieces[pick(random)];
    const std::string out = InlineDecode(input, UTF_8);
    // Three bytes is the longest UTF-8 form of a character up to U+FFFF, hence the factor.
    EXPECT_LE(out.size(), input.size() * 3 + 3) << input;
  }
}

// The explicit length 3 keeps the text after the NUL in the value. NUL and DEL are expected to
// pass unencoded although a tab is not.
TEST(NeedInline, PunctuationControlAnd8BitBytesNeedEncoding) {
  const std::pair<std::string, bool> cases[] = {{"Hello World", false},
                                                {"Re: Hello", true},
                                                {"Caf\xE9", true},
                                                {"a.b", true},
                                                {"a_b", true},
                                                {"tab\there", true},
                                                {"", false},
                                                {std::string("a\0b", 3), false},
                                                {"a\x7F", false},
                                                {"a-b+c!#$%&'*", false}};
  for (const auto& [value, need] : cases) EXPECT_EQ(NeedInline(value), need) << value;
}

TEST(InlineEncode, WritesOneQWordWithBlanksAsEquals20) {
  EXPECT_EQ(InlineEncode("Re: Hello", ISO_8859_1, ISO_8859_1), "=?ISO-8859-1?Q?Re=3A=20Hello?=");
  EXPECT_EQ(InlineEncode("a_b\r\n", ISO_8859_1, ISO_8859_1), "=?ISO-8859-1?Q?a=5Fb=0D=0A?=");
  EXPECT_EQ(InlineEncode("\xE9", CP1252, UTF_8), "=?UTF-8?Q?=C3=A9?=");
  // An empty value still gives a complete word. The literal is split so that its two question
  // marks and the equals sign cannot be read as a trigraph.
  EXPECT_EQ(InlineEncode("", ISO_8859_1, ISO_8859_2),
            "=?ISO-8859-2?Q?"
            "?=");
}

// The charset follows the characters, not the source code page: "Re: Hello" in CP1251 is pure
// ASCII and goes out as ISO-8859-1, while E0 E1, two Cyrillic letters, become D0 D1 in ISO-8859-5.
TEST(InlineCodeEx, EncodesOnlyWhatNeedsIt) {
  const struct {
    std::string value;
    TMimeChar cp;
    std::string expected;
  } cases[] = {
      {"Hello World", CP1252, "Hello World"},
      {"Re: Hello", CP1252, "=?ISO-8859-1?Q?Re=3A=20Hello?="},
      {"Re: Hello", CP1251, "=?ISO-8859-1?Q?Re=3A=20Hello?="},
      {"Caf\xE9", CP1252, "=?ISO-8859-1?Q?Caf=E9?="},
      {"\xE9\x9A", CP1250, "=?ISO-8859-2?Q?=E9=B9?="},
      {"\xC3\xA9t\xC3\xA9", UTF_8, "=?ISO-8859-1?Q?=E9t=E9?="},
      {"\xE0\xE1", CP1251, "=?ISO-8859-5?Q?=D0=D1?="},
  };
  for (const auto& c : cases) EXPECT_EQ(InlineCodeEx(c.value, c.cp), c.expected) << c.value;
}

TEST(InlineCodeEx, AVeryLongSubjectStaysOneWord) {
  const std::string subject(1000, '\xE9');
  const std::string word = InlineCodeEx(subject, ISO_8859_1);
  // Each E9 is written as three characters, "=E9"; the opening "=?ISO-8859-1?Q?" adds 15 and the
  // closing "?=" 2.
  EXPECT_EQ(word.size(), 3000u + 17u);
  EXPECT_EQ(word.find('\n'), std::string::npos);
}

TEST(InlineCodeEx, DecodesBackToTheSameText) {
  std::mt19937 random(5);
  // Drawn as int because the standard does not allow character types for this distribution.
  std::uniform_int_distribution<int> byte(0x20, 0xFF);
  for (int i = 0; i < 500; ++i) {
    std::string text;
    for (int k = i % 40; k > 0; --k) {
      const int b = byte(random);
      if (b >= 0x7F && b < 0xA0) continue;  // no ISO-8859-1 character there
      text += static_cast<char>(b);
    }
    ASSERT_EQ(InlineDecode(InlineCodeEx(text, ISO_8859_1), ISO_8859_1), text) << text;
  }
}

// A value without a name comes back as the bare address, without brackets. Quotes around the
// incoming name are dropped before it is encoded, so the comma in "Doe, John" becomes =2C and new
// quotes enclose the whole word.
TEST(InlineEmailEx, QuotesTheNameAndBracketsTheAddress) {
  const std::pair<const char*, std::string> cases[] = {
      {"John Doe <jd>", "\"John Doe\"<jd>"},
      {"<jd>", "jd"},
      {"jd", "jd"},
      {"jd (John)", "\"John\"<jd (John)>"},
      {"\"Doe, John\" <jd@x.org>", "\"=?ISO-8859-1?Q?Doe=2C=20John?=\"<jd@x.org>"},
      {"Jos\xE9 <j@x>", "\"=?ISO-8859-1?Q?Jos=E9?=\"<j@x>"},
      {"", ""},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(InlineEmailEx(value, CP1252), expected) << value;
  }
}

}  // namespace
}  // namespace quendrix
