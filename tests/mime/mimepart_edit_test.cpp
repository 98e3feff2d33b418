// A text part's body as bytes in its own charset, and the edits that change
// a content field and its header line together.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mime/mimepart.h"
#include "util/strutil.h"

namespace quendrix {
namespace {

using Lines = std::vector<std::string>;

std::unique_ptr<TMimePart> Part(std::string_view text) {
  auto part = std::make_unique<TMimePart>();
  part->Lines.SetText(text);
  part->DecomposeParts();
  return part;
}

// A text part in encoding whose body is written from bytes.
std::unique_ptr<TMimePart> Written(const char* encoding, std::string_view bytes) {
  auto part = std::make_unique<TMimePart>();
  part->SetEncoding(encoding);
  part->SetCharset("utf-8");
  part->EncodeTextBody(bytes);
  return part;
}

TEST(MimePartEdit, TextBodiesAreWrittenInTheirOwnEncodingWithoutCharsetConversion) {
  const struct {
    const char* encoding;
    std::string bytes;
    Lines body;
    std::string decoded;  // where it differs from bytes
  } cases[] = {
      {"7bit", "a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
      {"8bit", "caf\xC3\xA9\r\n", {"caf\xC3\xA9"}, ""},
      {"quoted-printable", "caf\xC3\xA9 = x\r\n", {"caf=C3=A9 =3D x"}, ""},
      // A text without a final line break ends in a soft break.
      {"quoted-printable", "no break", {"no break="}, ""},
      {"quoted-printable", "tab\there\x01\r\n", {"tab=09here=01"}, ""},
      {"base64", "abc", {"YWJj"}, ""},
      {"base64", "", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + ": " + c.bytes);
    auto part = Written(c.encoding, c.bytes);
    EXPECT_TRUE(part->HasRawTextBody());
    EXPECT_EQ(part->PartBody.Lines(), c.body);
    EXPECT_EQ(part->DecodeTextBody(), c.decoded.empty() ? c.bytes : c.decoded);
  }
}

// Every split of a UTF-8 text into Base64 lines of 54 bytes, and every
// place of an escape at the quoted-printable line limit, comes back whole.
TEST(MimePartEdit, TextBodiesComeBackWholeAtEveryLineSplit) {
  for (std::size_t size = 0; size <= 120; ++size) {
    std::string text;
    while (text.size() < size) text += "\xC3\xA9";
    text.resize(size);
    EXPECT_EQ(Written("base64", text)->DecodeTextBody(), text) << size;
    const std::string line = std::string(size % 80, 'x') + "=\xC3\xA9 end\r\n";
    auto qp = Written("quoted-printable", line);
    EXPECT_EQ(qp->DecodeTextBody(), line) << size;
  }
}

// What a mailer left after the padding is no data (RFC 2045 section 6.8).
TEST(MimePartEdit, ABase64TextBodyEndsAtItsPadding) {
  auto part = Part("Content-Type: text/plain\nContent-Transfer-Encoding: base64\n\nYWI=\nAAAA\n");
  EXPECT_EQ(part->DecodeTextBody(), "ab");
}

TEST(MimePartEdit, UUAndXXBodiesDecodeButAreNoRawTextBodies) {
  auto uu = Part(
      "Content-Type: text/plain\nContent-Transfer-Encoding: x-uuencode\n\n"
      "begin 644 a\n#86)C\n`\nend\n");
  EXPECT_FALSE(uu->HasRawTextBody());
  EXPECT_EQ(uu->DecodeTextBody(), "abc");
  auto xx = Part("Content-Type: text/plain\nContent-Transfer-Encoding: x-xxencode\n\n1MK7X\n");
  EXPECT_FALSE(xx->HasRawTextBody());
  EXPECT_EQ(xx->DecodeTextBody(), "abc");
}

TEST(MimePartEdit, RelabelTypeRewritesTheSubtypeAndItsLineTogether) {
  const struct {
    Lines headers;
    Lines relabelled;
  } cases[] = {
      {{"Content-Type: text/plain; charset=utf-8; format=flowed"},
       {"CONTENT-TYPE: text/html; charset=\"utf-8\""}},
      {{"Content-Type: text/plain"}, {"CONTENT-TYPE: text/html;"}},
      {{"Content-Transfer-Encoding: 7bit"},
       {"Content-Transfer-Encoding: 7bit", "CONTENT-TYPE: text/html;"}},
      // Every Content-Type line gives way to the one new line, with what
      // was folded into them.
      {{"Content-Type: text/plain; charset=\"ISO-8859-1\"", "X-A: 1",
        "content-type: text/plain; charset=iso-8859-1", "X-B: 2"},
       {"CONTENT-TYPE: text/html; charset=\"iso-8859-1\"", "X-A: 1", "X-B: 2"}},
  };
  for (const auto& c : cases) {
    std::string text;
    for (const std::string& line : c.headers) text += line + "\n";
    SCOPED_TRACE(text);
    auto part = Part(text + "\nbody\n");
    const std::string charset = part->Charset();
    part->RelabelType("text/html");
    EXPECT_EQ(part->Headers.Lines(), c.relabelled);
    EXPECT_EQ(part->Secondary, "html");
    EXPECT_TRUE(SameText(part->Primary(), "text"));
    EXPECT_EQ(part->Charset(), charset);
  }
  // Lines folded into a Content-Type line that Headers holds apart go too.
  TMimePart made;
  for (const char* line : {"Content-Type: text/plain;", "\tcharset=x", " x=y", "X-A: 1"})
    made.Headers.Add(line);
  made.RelabelType("text/html");
  EXPECT_EQ(made.Headers.Lines(), (Lines{"CONTENT-TYPE: text/html;", "X-A: 1"}));
}

TEST(MimePartEdit, RecodeDecodesFromOneEncodingAndWritesTheOtherWithItsLine) {
  auto part = Part(
      "Content-Type: text/plain\nContent-Transfer-Encoding: x-uuencode\nX-A: 1\n\n"
      "begin 644 a\n#86)C\n`\nend\n");
  part->Recode("base64");
  EXPECT_EQ(part->Encoding(), "base64");
  EXPECT_EQ(part->EncodingCode, ME_BASE64);
  EXPECT_EQ(part->Headers.Lines(),
            (Lines{"Content-Type: text/plain", "Content-Transfer-Encoding: base64", "X-A: 1"}));
  EXPECT_EQ(part->PartBody.Lines(), Lines{"YWJj"});
  auto plain = Part("Content-Type: text/plain\n\na=b\n");
  plain->Recode("quoted-printable");
  EXPECT_EQ(plain->Headers.Lines(),
            (Lines{"Content-Type: text/plain", "Content-Transfer-Encoding: quoted-printable"}));
  EXPECT_EQ(plain->PartBody.Lines(), Lines{"a=3Db"});
}

// An edit goes through a field and its line together: composing writes the
// new line. A field changed alone is no part of the mail (the writer writes
// header lines), but the part no longer counts as unchanged.
TEST(MimePartEdit, AFieldChangedAloneCountsAsAChange) {
  const std::string text = "Content-Type: text/plain; charset=us-ascii\n\nbody\n";
  auto part = Part(text);
  EXPECT_TRUE(part->UnchangedSinceRead());
  part->Secondary = "html";
  EXPECT_FALSE(part->UnchangedSinceRead());
  part->Secondary = "PLAIN";
  EXPECT_TRUE(part->UnchangedSinceRead());
  part->SetCharset("utf-8");
  EXPECT_FALSE(part->UnchangedSinceRead());
  part->SetCharset("US-ASCII");
  EXPECT_TRUE(part->UnchangedSinceRead());
  part->RelabelType("text/html");
  part->ComposeParts();
  EXPECT_EQ(part->Lines.Lines(),
            (Lines{"CONTENT-TYPE: text/html; charset=\"us-ascii\"", "", "body"}));
}

}  // namespace
}  // namespace quendrix
