// The render state's hooks on single parts: plain-text conversion, insertion
// into an HTML part, the UU scan's edge cases, and the X-Face guard.
#include <gtest/gtest.h>

#include "codec/velcode.h"
#include "render/renderstate.h"
#include "render/rendertexts.h"
#include "render/xface.h"
#include "tests/render/render_fixture.h"

namespace quendrix::testing {
namespace {

using Lines = std::vector<std::string>;

// A part met alone, as the root of a walk that seals nothing.
constexpr TWalkContext kAlone{};

// Takes the place of the host's temp folder callback in the scan failure test. The calling
// convention has to match the pointer it is assigned to.
const char* QUENDRIX_STDCALL NoTempFolder() {
  return nullptr;
}

// A part parsed from its source text.
std::unique_ptr<TMimePart> Part(std::string_view text) {
  // DecomposeParts works on Lines, so the text has to be set first. It fills the Headers, PartBody
  // and Secondary that the tests read.
  auto part = std::make_unique<TMimePart>();
  part->Lines.SetText(text);
  part->DecomposeParts();
  return part;
}

class RenderStateTest : public RenderTest {};

TEST_F(RenderStateTest, SevenBitTextIsWrappedEscapedAndKeepsItsCharset) {
  auto part = Part("Content-Type: text/plain; charset=iso-8859-1; format=flowed\n\na < b & c\nd\n");
  TRenderState state(settings_);
  state.ConvertTextPart(*part, kAlone);
  EXPECT_TRUE(state.HasHtml);
  // The header is rebuilt, not patched: the charset survives and gains quotes, while format=flowed
  // is gone.
  EXPECT_EQ(part->Headers.Lines(), Lines{"CONTENT-TYPE: text/html; charset=\"iso-8859-1\""});
  EXPECT_EQ(part->Secondary, "html");
  EXPECT_EQ(part->PartBody.Lines(),
            (Lines{"<HTML><BODY><PRE>", "a &lt; b &amp; c", "d", "</PRE></BODY></HTML>"}));
  // A converted part is HTML from now on: a second conversion does nothing.
  state.ConvertTextPart(*part, kAlone);
  // Two text lines plus the two wrapper lines make 4. A second pass would make 6 and turn &lt;
  // into &amp;lt;.
  EXPECT_EQ(part->PartBody.Count(), 4);
}

TEST_F(RenderStateTest, TextWithoutContentTypeGetsTheLineAppended) {
  auto part = Part("Content-Transfer-Encoding: 7bit\n\nhello\n");
  TRenderState state(settings_);
  state.ConvertTextPart(*part, kAlone);
  // With no charset in the source none is made up, so the new line ends right after its semicolon.
  EXPECT_EQ(part->Headers.Lines(),
            (Lines{"Content-Transfer-Encoding: 7bit", "CONTENT-TYPE: text/html;"}));
}

TEST_F(RenderStateTest, QuotedPrintableSoftBreakRunsIntoTheClosingText) {
  auto part = Part(
      "Content-Type: text/plain; charset=us-ascii\nContent-Transfer-Encoding: quoted-printable\n\n"
      "Hello =3Cb=3E world=\n");
  TRenderState state(settings_);
  state.ConvertTextPart(*part, kAlone);
  // The final "=" joins "world" to whatever line comes next, here the closing tags. The brackets
  // arrive as =3C and =3E, so escaping has to see through the encoding. Comparing decoded text
  // leaves the exact encoding of the body open.
  EXPECT_EQ(DecodeQuotedPrintable(part->PartBody.Text()),
            "<HTML><BODY><PRE>\r\nHello &lt;b&gt; world</PRE></BODY></HTML>\r\n");
}

TEST_F(RenderStateTest, QuotedPrintableWithoutMarkupKeepsItsLines) {
  auto part = Part(
      "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
      "caf=C3=A9 ol=\nd\n");
  TRenderState state(settings_);
  state.ConvertTextPart(*part, kAlone);
  EXPECT_EQ(part->PartBody.Count(), 4);
  // The soft break is still there as it was in the source. Had the text been decoded and encoded
  // anew, "ol=" and "d" could have come back as one line.
  EXPECT_EQ(part->PartBody[1], "caf=C3=A9 ol=");
  EXPECT_EQ(part->PartBody[2], "d");
}

TEST_F(RenderStateTest, Iso2022DoubleByteRunsAreNotEscaped) {
  // "$<" inside ESC $ B ... ESC ( B is half of a kanji, not a "<".
  auto part = Part("Content-Type: text/plain; charset=iso-2022-jp\n\n\x1B$B$3$<\x1B(B <x>\n");
  TRenderState state(settings_);
  state.ConvertTextPart(*part, kAlone);
  // The two-byte run holds the pairs $3 and $<. After ESC ( B the text is single bytes again, so
  // the brackets around x are escaped.
  EXPECT_EQ(part->PartBody[1], "\x1B$B$3$<\x1B(B &lt;x&gt;");
}

TEST_F(RenderStateTest, HtmlAndOtherPartsAreLeftAlone) {
  for (const char* text :
       {"Content-Type: text/html\n\n<b>x</b>\n",
        "Content-Type: image/gif\nContent-Transfer-Encoding: base64\n\nR0lG\n"}) {
    auto part = Part(text);
    // Copies, because the conversion edits the part in place.
    const TLineList headers = part->Headers;
    const TLineList body = part->PartBody;
    TRenderState state(settings_);
    state.ConvertTextPart(*part, kAlone);
    // The flag stays false even for the part that is HTML already: this call sets it for a text it
    // converts.
    EXPECT_FALSE(state.HasHtml);
    EXPECT_EQ(part->Headers, headers);
    EXPECT_EQ(part->PartBody, body);
  }
}

TEST_F(RenderStateTest, InsertHtmlGoesIntoTheFirstHtmlPartOnly) {
  auto plain = Part("Content-Type: text/plain\n\nx\n");
  auto first = Part(
      "Content-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: "
      "quoted-printable\n\n<p>caf=C3=A9</p>\n");
  auto second = Part("Content-Type: text/html\n\n<p>2</p>\n");
  TRenderState state(settings_);
  state.Html = "<IMG src=\"x\">\r\n";
  // One state goes through all three parts. The HtmlInserted it carries from call to call is what
  // keeps the snippet out of the second HTML part.
  for (TMimePart* part : {plain.get(), first.get(), second.get()}) state.InsertHtml(*part, kAlone);
  EXPECT_TRUE(state.HtmlInserted);
  EXPECT_EQ(plain->PartBody.Lines(), Lines{"x"});
  // The snippet's own "=" has to be written as =3D in a quoted-printable body, so the check
  // decodes before it compares.
  EXPECT_EQ(DecodeQuotedPrintable(first->PartBody.Text()),
            "<p>caf\xC3\xA9</p>\r\n<IMG src=\"x\">\r\n");
  EXPECT_EQ(second->PartBody.Lines(), Lines{"<p>2</p>"});
}

TEST_F(RenderStateTest, UUHeaderSkipsExactlyThreeCharacters) {
  auto part = Part("Content-Type: text/plain\n\nbegin 0644 x.jpg\n#86)C\n`\nend\n");
  TRenderState state(settings_);
  state.ScanUUBlocks(*part, kAlone);
  EXPECT_TRUE(state.ImagesFound);
  // After "begin " the scan passes over "064" as the mode, and the fourth digit becomes part of
  // the file name.
  EXPECT_EQ(FolderEntries(), Lines{"4 x.jpg"});
  // "#" is 35 - 32 = 3 bytes. "86)C" gives the values 24, 22, 9 and 35, whose 24 bits are 97, 98
  // and 99: "abc".
  EXPECT_EQ(Picture("4 x.jpg"), "abc");
  EXPECT_TRUE(part->PartBody.Empty());
}

TEST_F(RenderStateTest, SentenceBeginningWithBeginHidesTheBlockAfterIt) {
  const std::string body = "Beginning of the story.\nbegin 644 hidden.gif\n#86)C\n`\nend\nafter\n";
  auto part = Part("Content-Type: text/plain\n\n" + body);
  TRenderState state(settings_);
  state.ScanUUBlocks(*part, kAlone);
  EXPECT_FALSE(state.ImagesFound);
  EXPECT_TRUE(FolderEntries().empty());
  // The expected text goes through a TLineList too, so both sides end their lines the same way.
  EXPECT_EQ(part->PartBody.Text(), TLineList(body).Text());
}

TEST_F(RenderStateTest, DataLineThatLostItsTrailingBlanksDecodesToFullLength) {
  // binascii.b2a_uu of 45 zero bytes is "M" and 60 blanks; the blanks are
  // gone in transport.
  auto part = Part("Content-Type: text/plain\n\nbegin 644 zero.bmp\nM\n \nend\n");
  TRenderState state(settings_);
  state.ScanUUBlocks(*part, kAlone);
  // "M" is 77 - 32 = 45 bytes, which take 60 characters. Each missing character counts as a blank,
  // that is zero. The line with a single blank has length 0 and adds nothing.
  EXPECT_EQ(Picture("zero.bmp"), std::string(45, '\0'));
}

TEST_F(RenderStateTest, UUFileThatCannotBeWrittenIsReportedAndTheScanGoesOn) {
  host_.TempFolder = (base_ / "missing").string() + "/";
  auto part = Part(
      "Content-Type: text/plain\n\nbegin 644 a.gif\n#86)C\nend\nmid\n"
      "begin 644 b.gif\n#86)C\nend\n");
  TRenderState state(settings_);
  state.ScanUUBlocks(*part, kAlone);
  // One message for each block: the first failure does not end the scan.
  EXPECT_EQ(messages_, (Lines{SaveFailedText, SaveFailedText}));
  EXPECT_FALSE(state.ImagesFound);
  EXPECT_NE(state.Html.find("a.gif"), std::string::npos);
  EXPECT_NE(state.Html.find("b.gif"), std::string::npos);
  // Both blocks leave the body although neither file was written; their names remain in Html.
  EXPECT_EQ(part->PartBody.Lines(), Lines{"mid"});
}

TEST_F(RenderStateTest, UUScanFailureShowsItsMessageAndKeepsTheBody) {
  // A null folder ends the whole scan with a single message, unlike a folder that does not exist,
  // which fails file by file.
  BeckyApi.BKA_GetTempFolder = &NoTempFolder;
  auto part = Part("Content-Type: text/plain\n\nbefore\nbegin 644 a.gif\n#86)C\nend\n");
  TRenderState state(settings_);
  state.ScanUUBlocks(*part, kAlone);
  EXPECT_EQ(messages_, Lines{UUDecodeErrorText});
  // The lines "before", begin, data and end are all there, so a scan that breaks off removes
  // nothing.
  EXPECT_EQ(part->PartBody.Count(), 4);
}

TEST_F(RenderStateTest, GbkSaveFailedText) {
  // Spelled as byte escapes, so the check does not depend on the encoding this source is saved in.
  EXPECT_EQ(std::string(SaveFailedText), "\xB1\xA3\xB4\xE6\xCE\xC4\xBC\xFE\xCA\xA7\xB0\xDC\x21");
}

// An inline text is the mail's body, as mutt labels it: its UU pictures are
// shown as in a text without a disposition. An attached text, and one of a
// disposition no reader knows, is a file of its own and is not searched.
TEST_F(RenderStateTest, InlineTextIsScannedForUUAndAttachedTextIsNot) {
  const struct {
    const char* disposition;
    bool scanned;
  } cases[] = {
      {"", true},
      {"Content-Disposition: inline\n", true},
      {"Content-Disposition: INLINE; filename=notes.txt\n", true},
      {"Content-Disposition: attachment; filename=notes.txt\n", false},
      {"Content-Disposition: x-unknown\n", false},
  };
  for (const auto& c : cases) {
    // Each disposition brings its own line break. The one before "begin" is therefore the blank
    // line that ends the headers, also when the disposition is empty.
    auto part = Part(std::string("Content-Type: text/plain\n") + c.disposition +
                     "\nbegin 644 a.gif\n#86)C\n`\nend\n");
    TRenderState state(settings_);
    state.ExtractImages(*part, kAlone);
    // The folder is not cleared between cases and a.gif stays from the earlier ones, so a case
    // that is not scanned is judged by the flag of its fresh state.
    EXPECT_EQ(state.ImagesFound, c.scanned) << c.disposition;
    if (c.scanned) {
      EXPECT_EQ(Picture("a.gif"), "abc") << c.disposition;
    }
  }
}

TEST_F(RenderStateTest, OctetStreamWithPictureNameIsAPicture) {
  auto part = Part(
      "Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
      "X-Note: first\nContent-Disposition: attachment; FileName=\"photo.JPG\"\n\nYWJj\n");
  TRenderState state(settings_);
  state.ExtractImages(*part, kAlone);
  EXPECT_TRUE(state.ImagesFound);
  // The name goes through the host's header decoding before the folder is asked for, and each call
  // is made once.
  EXPECT_EQ(host_.Calls, (Lines{"MIMEHeader(photo.JPG)", "GetTempFolder"}));
  EXPECT_EQ(Picture("photo.JPG"), "abc");
  // A later attachment that is no picture leaves the flag set.
  auto other = Part(
      "Content-Type: application/pdf\nContent-Disposition: attachment; "
      "filename=x.pdf\n\nx\n");
  state.ExtractImages(*other, kAlone);
  EXPECT_TRUE(state.ImagesFound);
}

// A written picture's decoded copy is dropped at once, so that a mail of
// big pictures does not hold them all decoded until the render ends; the
// encoded body, which the new source carries, stays.
TEST_F(RenderStateTest, WrittenPictureKeepsItsBodyButNotItsDecodedCopy) {
  auto part = Part(
      "Content-Type: image/gif; name=a.gif\nContent-Transfer-Encoding: base64\n"
      "Content-Disposition: attachment; filename=a.gif\n\nYWJj\n");
  TRenderState state(settings_);
  state.ExtractImages(*part, kAlone);
  EXPECT_EQ(Picture("a.gif"), "abc");
  EXPECT_EQ(part->DecodedLines.Size(), 0u);
  // The position has to return to 0 along with the size, or a later decode would start past the
  // beginning.
  EXPECT_EQ(part->DecodedLines.Position(), 0u);
  EXPECT_EQ(part->PartBody.Count(), 1);
  // The body alone is enough to decode the picture again.
  part->DecodePart();
  EXPECT_EQ(part->DecodedLines.Bytes(), "abc");
}

TEST(XFaceGuardTest, EveryLineComesBackOnce) {
  THeaderList headers;
  for (const char* line :
       {"X-Face: a b", "Subject-ish: x", "x-face:  c ", "X-Face-Other: d", "X-Face"})
    headers.Add(line);
  // The constructor rewrites the matching lines inside headers, so text must be built from them
  // after this point.
  const TXFaceGuard guard(headers);
  EXPECT_EQ(headers[1], "Subject-ish: x");
  // Any line that starts with X-Face in either case is replaced, even a longer name or one without
  // a colon.
  for (int i : {0, 2, 3, 4}) {
    EXPECT_EQ(headers[i].size(), 43u);
    EXPECT_EQ(headers[i].substr(0, 7), "X-Face:");
  }
  // The replacements must differ, as Restore finds each original by its replacement.
  EXPECT_NE(headers[0], headers[2]);
  std::string text;
  for (std::string_view line : headers) text.append(line).append("\r\n");
  // The first replacement is put in a second time, to show that Restore changes one occurrence and
  // leaves the repeat.
  text.append(headers[0]).append("\r\n");
  guard.Restore(text);
  // Real X-Face lines come back with the name in standard case and the blanks around the value
  // trimmed; the other two come back verbatim. Restore changes the text only, so headers[0] still
  // holds its replacement.
  EXPECT_EQ(text, "X-Face:a b\r\nSubject-ish: x\r\nX-Face:c\r\nX-Face-Other: d\r\nX-Face\r\n" +
                      std::string(headers[0]) + "\r\n");
}

}  // namespace
}  // namespace quendrix::testing
