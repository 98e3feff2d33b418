// The escape of mail text: which bytes of ISO-2022 text are halves of
// double-byte characters, and which are markup to make inert.
#include "render/textbody.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quendrix {
namespace {

TEST(TextBodyTest, OnlyDoubleByteRunsOfIso2022CharsetsStayAsTheyAre) {
  const struct {
    const char* charset;
    std::string text;
    std::string escaped;
  } cases[] = {
      // Outside ISO-2022 no control byte starts a run.
      {"utf-8", "\x0E<a>\x0F", "\x0E&lt;a&gt;\x0F"},
      {"utf-8", "\x1B$B<a>", "\x1B$B&lt;a&gt;"},
      {"", "\x1B$)C\x0E<a>", "\x1B$)C\x0E&lt;a&gt;"},
      // ISO-2022-JP: from a double-byte designation to ESC ( F, within a line.
      {"ISO-2022-JP", "\x1B$B$<\x1B(B<", "\x1B$B$<\x1B(B&lt;"},
      // Past the line end the set goes on (RFC 1554), but readers that go
      // back to ASCII there see a "<": it is escaped, in five bytes.
      {"iso-2022-jp", "\x1B$@$<\r\n<", "\x1B$@$<\r\n&#60;"},
      {"iso-2022-jp", "\x1B$B$<\r\n$<<a>", "\x1B$B$<\r\n$&#60;&#60;a&#62;"},
      // Browsers read ESC $ A and ESC $ ( D as no designation, and the
      // bytes after them as ASCII: their "<" is escaped, in five bytes.
      {"iso-2022-jp-2", "\x1B$A$<\x1B(J<", "\x1B$A$&#60;\x1B(J&lt;"},
      {"iso-2022-jp", "\x1B$(D$<\x1B(B", "\x1B$(D$&#60;\x1B(B"},
      {"iso-2022-jp", "\x1B$<a>", "\x1B$&lt;a&gt;"},
      {"iso-2022-jp", "\x1B$(<a>", "\x1B$(&lt;a&gt;"},
      {"iso-2022-jp", "\x0E<a>", "\x0E&lt;a&gt;"},
      // ISO-2022-KR: SO ... SI after the designation, which holds for the text.
      {"iso-2022-kr", "\x1B$)C\r\n<a>", "\x1B$)C\r\n&lt;a&gt;"},
      {"iso-2022-kr", "\x1B$)C\r\n\x0E$<\x0F<", "\x1B$)C\r\n\x0E$<\x0F&lt;"},
      {"iso-2022-kr", "\x0E<a>", "\x0E&lt;a&gt;"},
      {"iso-2022-kr", "\x1B$)C\x0E$<\r\n<", "\x1B$)C\x0E$<\r\n&lt;"},
      {"iso-2022-kr", "\x1B$B$<", "\x1B$B$&lt;"},
      // ISO-2022-CN forgets its designation at the line end.
      {"iso-2022-cn", "\x1B$)A\x0E$<\x0F", "\x1B$)A\x0E$<\x0F"},
      {"iso-2022-cn", "\x1B$)A\r\n\x0E<a>", "\x1B$)A\r\n\x0E&lt;a&gt;"},
  };
  for (const auto& c : cases) {
    bool changed = false;
    EXPECT_EQ(EscapeHtmlText(c.text, ISO_8859_1, c.charset, changed), c.escaped)
        << c.charset << " " << c.text;
    EXPECT_EQ(changed, c.text != c.escaped) << c.charset << " " << c.text;
  }
}

TEST(TextBodyTest, WideAndUtf7TextIsEscapedInItsOwnCharset) {
  bool changed = false;
  EXPECT_EQ(EscapeHtmlText("+ADw-b+AD4-", UTF_7, "utf-7", changed).find("+ADw-"),
            std::string::npos);
  EXPECT_TRUE(changed);
  changed = false;
  const std::string plain("a\0b\0", 4);
  EXPECT_EQ(EscapeHtmlText(plain, UCS_2, "unicode-1-1-ucs-2", changed), plain);
  EXPECT_FALSE(changed);
  EXPECT_EQ(AsciiInCharset("<P>", UCS_2), std::string("<\0P\0>\0", 6));
  EXPECT_EQ(AsciiInCharset("<P>", UTF_8), "<P>");
}

// East Asian text is escaped by characters: a trail byte is never markup,
// and a lone lead byte does not hide the "<" after it.
TEST(TextBodyTest, EastAsianTextIsEscapedByCharacters) {
  const struct {
    TMimeChar charset;
    std::string text;
    std::string escaped;
  } cases[] = {
      {CP932, "\x95\x5C<b>", "\x95\x5C&lt;b&gt;"},
      {CP932, "\x81<b>", "\x81&lt;b&gt;"},
      {CP936, "\xB1\xED&", "\xB1\xED&amp;"},
      {CP950, "\xB3\x5C<", "\xB3\x5C&lt;"},
      {CP949, "\xC7\xD1<", "\xC7\xD1&lt;"},
      {EUC_JP, "\x8F\xB0\xA1<", "\x8F\xB0\xA1&lt;"},
      // ISO-2022-JP: JIS X 0208 and half-width katakana are known to every
      // reader; their bytes are characters.
      {ISO_2022_JP, "\x1B$B$<\x1B(B<", "\x1B$B$<\x1B(B&lt;"},
      {ISO_2022_JP, "\x1B(I<>\x1B(J<", "\x1B(I<>\x1B(J&lt;"},
      // Sets browsers do not know: a reader that knows them still sees its
      // run in step (five bytes for one), one that does not sees "<" as text.
      {ISO_2022_JP, "\x1B$(Q$<$<", "\x1B$(Q$&#60;$&#60;"},
      {ISO_2022_JP, "\x1B$(Z<>&!", "\x1B$(Z&#60;&#62;&#38;!"},
      {ISO_2022_JP, "\x1B.A\x1BN<", "\x1B.A\x1BN&#60;"},
      // An escape read as none leaves the text as it was: ASCII.
      {ISO_2022_JP, "\x1B(H<", "\x1B(H&lt;"},
      {ISO_2022_JP, "\x1B$B\r\n<", "\x1B$B\r\n&#60;"},
  };
  for (const auto& c : cases) {
    bool changed = false;
    EXPECT_EQ(EscapeHtmlText(c.text, c.charset, GetIDFromCP(c.charset), changed), c.escaped)
        << ::testing::PrintToString(c.text);
    EXPECT_TRUE(changed);
  }
}

// Where a browser's ISO-2022-JP decoder (which knows ESC ( B, ESC ( J,
// ESC ( I, ESC $ @ and ESC $ B, and keeps its set over a line end) reads
// no double-byte or katakana run: a "<" there would be live.
std::vector<bool> BrowserRuns(std::string_view text) {
  std::vector<bool> in_run(text.size());
  bool run = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("\x1B$@") || rest.starts_with("\x1B$B") || rest.starts_with("\x1B(I"))
      run = true;
    if (rest.starts_with("\x1B(B") || rest.starts_with("\x1B(J")) run = false;
    in_run[i] = run;
  }
  return in_run;
}

std::string Unescaped(std::string text) {
  const std::pair<std::string, std::string> references[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&#60;", "<"}, {"&#62;", ">"}, {"&#38;", "&"}, {"&amp;", "&"}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [reference, character] : references) {
      if (text.compare(i, reference.size(), reference) != 0) continue;
      out += character;
      i += reference.size();
      replaced = true;
      break;
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

// Random text of every East Asian charset: the escaped text holds no "<"
// as the library reads it, none where a browser reads ISO-2022-JP as ASCII,
// and every other byte is kept.
TEST(TextBodyTest, NoLiveMarkupInAnyEastAsianText) {
  const std::vector<std::string> pieces = {
      "<",      ">",      "&",        "a",       "\r\n",    "\x1B$B", "\x1B$@", "\x1B(B", "\x1B(J",
      "\x1B(I", "\x1B$A", "\x1B$(D",  "\x1B$(Q", "\x1B$(Z", "\x1B.A", "\x1BN",  "\x1B",   "\x0E",
      "$<",     "\x81",   "\x95\x5C", "\x8F",    "\xA1",    "\x8E",   "\xFE",   "\x30"};
  std::mt19937 random(2027);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = static_cast<int>(random() % 10); n > 0; --n)
      text += pieces[random() % pieces.size()];
    for (const TMimeChar charset : {CP932, EUC_JP, ISO_2022_JP, CP936, CP950, CP949}) {
      bool changed = false;
      const std::string escaped = EscapeHtmlText(text, charset, GetIDFromCP(charset), changed);
      ASSERT_EQ(Unescaped(escaped), text) << ::testing::PrintToString(text);
      ASSERT_EQ(CharsetConversion(escaped, charset, UTF_8).find('<'), std::string::npos)
          << GetIDFromCP(charset) << " " << ::testing::PrintToString(text);
      if (charset != ISO_2022_JP) continue;
      const std::vector<bool> in_run = BrowserRuns(escaped);
      for (std::size_t i = 0; i < escaped.size(); ++i)
        ASSERT_TRUE(in_run[i] || escaped[i] != '<') << ::testing::PrintToString(text);
    }
  }
}

// A label that names UTF-7 beside another charset is read as UTF-7 by
// viewers; whatever the text, no "<" byte is left for that or any other
// reading of the label.
TEST(TextBodyTest, LabelNamingUtf7AndAnotherCharsetLeavesNoLessThanByte) {
  const std::vector<std::string> pieces = {"+ADw-", "+AD4-", "+ACY-", "<",    ">",  "&",
                                           "+",     "-",     "+-",    "AD",   "w",  "\x1B$B",
                                           "$",     "\x0E",  "\x80",  "\r\n", "a b"};
  std::mt19937 random(7);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    for (int n = static_cast<int>(random() % 8); n > 0; --n)
      text += pieces[random() % pieces.size()];
    for (const char* label :
         {"iso-2022-jp-1=utf-7\x1B$A", "unicode-1-1-ucs-2;utf-7", "iso-2022-kr-utf-7", "utf-7"}) {
      bool changed = false;
      const std::string escaped = EscapeHtmlText(text, UTF_7, label, changed);
      ASSERT_EQ(escaped.find('<'), std::string::npos)
          << label << " " << ::testing::PrintToString(text);
      ASSERT_EQ(CharsetConversion(escaped, UTF_7, UTF_8).find('<'), std::string::npos)
          << label << " " << ::testing::PrintToString(text);
    }
  }
}

}  // namespace
}  // namespace quendrix
