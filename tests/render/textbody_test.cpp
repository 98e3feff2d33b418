// The escape of mail text: which bytes of ISO-2022 text are halves of
// double-byte characters, and which are markup to make inert.
#include "textbody.h"

#include <gtest/gtest.h>

#include <string>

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
      {"iso-2022-jp-2", "\x1B$A$<\x1B(J<", "\x1B$A$<\x1B(J&lt;"},
      {"iso-2022-jp", "\x1B$@$<\r\n<", "\x1B$@$<\r\n&lt;"},
      {"iso-2022-jp", "\x1B$(D$<\x1B(B", "\x1B$(D$<\x1B(B"},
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

}  // namespace
}  // namespace quendrix
