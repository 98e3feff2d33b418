// UU pictures in every form mailers send them: a part under any of the usual
// names of the encoding, and a block inside plain text, with zero written as
// "`" or as a blank, and lines that lost their trailing blanks on the way.
#include <gtest/gtest.h>

#include "../support/uu_lines.h"
#include "render_fixture.h"

namespace quendrix::testing {
namespace {

class UUFormsTest : public RenderTest {
 protected:
  // Renders source and gives the bytes of the one picture it wrote.
  std::string RenderedPicture(const std::string& source, const std::string& name) {
    host_.Source = source;
    host_.SetSources.clear();
    RenderMail("42", *form_);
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
  Render("uuencode-attachments-saved-as-raw-text.eml");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"checker.gif", "logo.gif"}));
  EXPECT_EQ(Picture("logo.gif"), ReadSample("pictures/logo.gif"));
  EXPECT_EQ(Picture("checker.gif"), ReadSample("pictures/checker.gif"));
}

// A black picture whose lines of zero bytes are "M" alone once a list
// trimmed their blanks: every one of them is 45 bytes of the picture.
TEST_F(UUFormsTest, ZeroLinesThatLostTheirBlanksKeepTheirBytes) {
  Render("x-uuencode-zero-lines-trimmed-picture-short.eml");
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"night.bmp"});
  EXPECT_EQ(Picture("night.bmp"), ReadSample("pictures/night.bmp"));
}

}  // namespace
}  // namespace quendrix::testing
