// Hostile text against the plain-text conversion: the mail's text never
// becomes live markup, whatever its charset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/velchar.h"
#include "codec/velcode.h"
#include "render/rendertexts.h"
#include "tests/render/render_fixture.h"
#include "util/strutil.h"

namespace quendrix::testing {
namespace {

using Names = std::vector<std::string>;

// ASCII and Latin-1 text as UTF-16LE, the bytes of a UCS-2 part.
std::string Ucs2(std::string_view latin1) {
  std::string out;
  for (const char c : latin1) {
    out += c;
    out += '\0';
  }
  return out;
}

class HostileTextTest : public RenderTest {
 protected:
  // The converted text parts of the last new source, in order.
  std::vector<const TMimePart*> TextParts(const TMimeMess& mess) {
    std::vector<const TMimePart*> parts;
    const TMimePart& root = mess.MessagePart;
    for (int i = 0; i < root.GetSubPartCount(); ++i)
      if (SameText(root.GetSubPart(i)->Primary(), "text")) parts.push_back(root.GetSubPart(i));
    return parts;
  }
};

TEST_F(HostileTextTest, ControlBytesOutsideIso2022DoNotStopTheEscape) {
  Render("render-control-byte-script-stays-escaped.eml");
  const auto mess = Result();
  const auto texts = TextParts(*mess);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]->PartBody[1], "\x0E&lt;script&gt;alert(1)&lt;/script&gt;");
  EXPECT_EQ(texts[1]->PartBody[1], "\x1B$&lt;script&gt;alert(2)&lt;/script&gt;");
  // In ISO-2022-JP only a real double-byte designation starts a run.
  EXPECT_EQ(texts[2]->PartBody[1], "\x1B$&lt;script&gt;alert(3)&lt;/script&gt; \x1B$B$3$<\x1B(B");
}

// ESC $ ) C only names the Korean set: the text is ASCII until SO.
TEST_F(HostileTextTest, Iso2022KrRunsAreOnlyShiftedOnes) {
  Render("render-iso2022kr-designation-script-escaped.eml");
  const auto mess = Result();
  const auto texts = TextParts(*mess);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->PartBody.Lines(),
            (Names{"<HTML><BODY><PRE>", "\x1B$)C", "&lt;script&gt;alert(1)&lt;/script&gt;",
                   "\x0E$<\x0F &lt;b&gt;", "</PRE></BODY></HTML>"}));
}

// Also under a label that names UTF-7 but reads as UCS-2 to the model.
TEST_F(HostileTextTest, Utf7MarkupIsEscapedAndKeepsItsCharset) {
  Render("render-utf7-script.eml");
  const auto mess = Result();
  const auto texts = TextParts(*mess);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(HeaderLine(*texts[0], "Content-Type"), "CONTENT-TYPE: text/html; charset=\"utf-7\"");
  EXPECT_EQ(HeaderLine(*texts[1], "Content-Type"),
            "CONTENT-TYPE: text/html; charset=\"unicode-1-1-utf-7\"");
  ASSERT_EQ(texts[0]->PartBody.Count(), 3);
  ASSERT_EQ(texts[1]->PartBody.Count(), 3);
  EXPECT_EQ(texts[1]->PartBody[0], "<HTML><BODY><PRE>");
  EXPECT_EQ(CharsetConversion(texts[0]->PartBody[1], UTF_7, UTF_8),
            "&lt;script&gt;alert(1)&lt;/script&gt;");
  EXPECT_EQ(CharsetConversion(texts[1]->PartBody[1], UTF_7, UTF_8),
            "&lt;img src=x onerror=alert(2)&gt;");
}

// A label the model does not know, which the relabelled Content-Type writes
// without the quote inside it: "utf7", which viewers read as UTF-7. The text
// was escaped as UTF-7 for that. Found by the render fuzzer.
TEST_F(HostileTextTest, ALabelThatNamesUtf7OnceRelabelledIsEscapedAsUtf7) {
  Render("render-quote-in-charset-label-script-escaped.eml");
  const auto mess = Result();
  const auto texts = TextParts(*mess);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(HeaderLine(*texts[0], "Content-Type"), "CONTENT-TYPE: text/html; charset=\"utf7\"");
  ASSERT_EQ(texts[0]->PartBody.Count(), 3);
  EXPECT_EQ(CharsetConversion(texts[0]->PartBody[1], UTF_7, UTF_8),
            "&lt;script&gt;alert(1)&lt;/script&gt;");
}

// The wrappers of a UCS-2 text are UCS-2 too, so the text stays aligned.
TEST_F(HostileTextTest, Ucs2TextIsWrappedInUcs2) {
  Render("render-ucs2-text-wrapped-in-ucs2.eml");
  const auto mess = Result();
  const auto texts = TextParts(*mess);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(DecodeBase64(texts[0]->PartBody.Text()),
            Ucs2("<HTML><BODY><PRE>&lt;b&gt;\xE9&lt;/b&gt;</PRE></BODY></HTML>"));
}

// UCS-2 characters whose bytes spell markup: a viewer that does not know the
// label reads the bytes as 8-bit text. Each such character becomes a numeric
// reference, which shows the same character; a surrogate pair is one.
TEST_F(HostileTextTest, Ucs2CharactersWhoseBytesSpellMarkupBecomeReferences) {
  Render("render-ucs2-bytes-spell-script.eml");
  const auto mess = Result();
  const auto texts = TextParts(*mess);
  ASSERT_EQ(texts.size(), 1u);
  const std::string body = DecodeBase64(texts[0]->PartBody.Text());
  EXPECT_EQ(body, Ucs2("<HTML><BODY><PRE>&#x733C;") + "cript>alert(1)" + Ucs2("&#x2F3C;") +
                      "script> " + Ucs2("&#x1F389;</PRE></BODY></HTML>"));
  EXPECT_EQ(body.find("<s"), std::string::npos);
}

// A viewer that decodes a UU-encoded text would show its markup live: the
// text is decoded, escaped and sent as Base64.
TEST_F(HostileTextTest, UuEncodedTextIsEscapedAsBase64) {
  Render("render-uuencoded-text-script.eml");
  const auto mess = Result();
  const auto texts = TextParts(*mess);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(HeaderLine(*texts[0], "Content-Transfer-Encoding"),
            "Content-Transfer-Encoding: base64");
  EXPECT_EQ(DecodeBase64(texts[0]->PartBody.Text()),
            "<HTML><BODY><PRE>&lt;script&gt;alert(1)&lt;/script&gt;\r\n</PRE></BODY></HTML>");
}

// The label of a converted part names the charset its text was escaped in:
// a Content-Type line the reader did not take (malformed, or a second one)
// gave a viewer UTF-7 for text escaped as ASCII. Found by the render fuzzer.
TEST_F(HostileTextTest, TheLabelNamesTheCharsetTheTextWasEscapedIn) {
  Render("render-stray-content-type-keeps-escaped-charset.eml");
  const auto mess = Result();
  const auto texts = TextParts(*mess);
  ASSERT_EQ(texts.size(), 2u);
  for (const TMimePart* text : texts) {
    int content_types = 0;
    for (std::string_view line : text->Headers)
      content_types += SameText(line.substr(0, 12), "Content-Type");
    EXPECT_EQ(content_types, 1);
  }
  EXPECT_EQ(HeaderLine(*texts[0], "Content-Type"), "CONTENT-TYPE: text/html; charset=\"US-ASCII\"");
  EXPECT_EQ(texts[0]->PartBody[1], "+ADw-script+AD4-alert(1)+ADw-/script+AD4-");
  const std::string second = HeaderLine(*texts[1], "Content-Type");
  EXPECT_EQ(CharsetConversion(texts[1]->PartBody[1], texts[1]->CharsetCode, UTF_8).find('<'),
            std::string::npos)
      << second;
}

}  // namespace
}  // namespace quendrix::testing
