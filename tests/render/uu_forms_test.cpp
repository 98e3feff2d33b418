// UU pictures in every form mailers send them: a part under any of the usual
// names of the encoding, and a block inside plain text, with zero written as
// "`" or as a blank, and lines that lost their trailing blanks on the way.
#include <gtest/gtest.h>

#include "tests/render/render_fixture.h"
#include "tests/support/uu_lines.h"

namespace quendrix::testing {
namespace {

class UUFormsTest : public RenderTest {
 protected:
  // Renders source and gives the bytes of the one picture it wrote.
  std::string RenderedPicture(const std::string& source, const std::string& name) {
    host_.Source = source;
    host_.SetSources.clear();
    RenderMail("42", settings_);
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_EQ(host_.SetSources.size(), 1u);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{name});
    std::string bytes = Picture(name);
    std::filesystem::remove(folder_ / name);
    return bytes;
  }
};

std::string Block(const std::string& name, const std::vector<std::string>& lines) {
  std::string text = "begin 644 " + name + "\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text + "`\r\nend\r\n";
}

std::string MailWithUUPart(const std::string& encoding, const std::vector<std::string>& lines) {
  return "From: ann@example.org\r\n"
         "Content-Type: multipart/mixed; boundary=\"b\"\r\n"
         "\r\n"
         "--b\r\n"
         "Content-Type: image/gif; name=\"p.gif\"\r\n"
         "Content-Transfer-Encoding: " +
         encoding +
         "\r\n"
         "Content-Disposition: attachment; filename=\"p.gif\"\r\n"
         "\r\n" +
         Block("p.gif", lines) + "--b--\r\n";
}

std::string MailWithUUText(const std::vector<std::string>& lines) {
  return "From: ann@example.org\r\n"
         "Content-Type: text/plain\r\n"
         "\r\n"
         "A picture:\r\n" +
         Block("p.gif", lines) + "Bye.\r\n";
}

TEST_F(UUFormsTest, EveryLineLengthAndFormDecodesInAPartUnderEveryNameAndInText) {
  for (const UUZero zero : {UUZero::kBackquote, UUZero::kBlank}) {
    for (const bool trimmed : {false, true}) {
      SCOPED_TRACE(std::string(zero == UUZero::kBlank ? "blanks" : "backquotes") +
                   (trimmed ? ", trimmed" : ""));
      const UULineSet set = EveryUULineLength(zero, trimmed);
      for (const char* encoding : {"uuencode", "x-uuencode", "uue", "x-uue", "UUEncode", "X-UUE"}) {
        SCOPED_TRACE(encoding);
        EXPECT_EQ(RenderedPicture(MailWithUUPart(encoding, set.lines), "p.gif"), set.bytes);
      }
      SCOPED_TRACE("in text");
      EXPECT_EQ(RenderedPicture(MailWithUUText(set.lines), "p.gif"), set.bytes);
    }
  }
}

// Parts sent as "uuencode" and "UUE": their files held the "begin 644" text.
TEST_F(UUFormsTest, UUAttachmentsUnderOtherNamesAreDecoded) {
  Render("uuencode-and-uue-attachments-decoded.eml");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"checker.gif", "logo.gif"}));
  EXPECT_EQ(Picture("logo.gif"), ReadSample("pictures/logo.gif"));
  EXPECT_EQ(Picture("checker.gif"), ReadSample("pictures/checker.gif"));
}

// A picture's last line may open with a trailer's letters: 37 bytes from
// BA 4x read "END...". That line was dropped and closed the block, which
// left its last lines in the text.
TEST_F(UUFormsTest, LastLinesThatOpenWithEndAreData) {
  settings_.DelUUEncode = true;
  const std::string full(45, '\x33');
  const std::string tail = "\xBA\x4F" + std::string(35, '\x11');
  for (const UUZero zero : {UUZero::kBackquote, UUZero::kBlank}) {
    const std::vector<std::string> lines = {UUDataLine(full, zero, false),
                                            UUDataLine(tail, zero, false)};
    SCOPED_TRACE(lines[1]);
    EXPECT_EQ(RenderedPicture(MailWithUUPart("x-uue", lines), "p.gif"), full + tail);
    EXPECT_EQ(RenderedPicture(MailWithUUText(lines), "p.gif"), full + tail);
    ASSERT_FALSE(host_.SetSources.empty());
    const std::string& text = host_.SetSources.back();
    EXPECT_EQ(text.find(lines[1]), std::string::npos);
    EXPECT_EQ(text.find("\r\nend\r\n"), std::string::npos);
  }
}

// A black picture whose lines of zero bytes are "M" alone once a list
// trimmed their blanks: every one of them is 45 bytes of the picture.
TEST_F(UUFormsTest, ZeroLinesThatLostTheirBlanksKeepTheirBytes) {
  Render("x-uuencode-trimmed-zero-lines-keep-their-bytes.eml");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"night.bmp"});
  EXPECT_EQ(Picture("night.bmp"), ReadSample("pictures/night.bmp"));
}

}  // namespace
}  // namespace quendrix::testing
