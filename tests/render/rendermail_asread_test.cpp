// A rendered mail keeps every byte the render did not mean to change: the
// header lines as the sender wrote them, and the parts the render left alone
// as they came, so that a signature over them still verifies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "codec/velcode.h"
#include "tests/render/render_fixture.h"
#include "util/strutil.h"

namespace quendrix::testing {
namespace {

constexpr const char* kGif64 = "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==";

// A mail with one GIF attachment, with header lines put after From.
std::string MailWithPicture(const std::string& header_lines) {
  return "From: ann@example.org\r\n" + header_lines +
         "MIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"b\"\r\n"
         "\r\n"
         "--b\r\n"
         "Content-Type: text/plain\r\n"
         "\r\n"
         "hi\r\n"
         "--b\r\n"
         "Content-Type: image/gif; name=\"p.gif\"\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "Content-Disposition: attachment; filename=\"p.gif\"\r\n"
         "\r\n" +
         std::string(kGif64) +
         "\r\n"
         "--b--\r\n";
}

class RenderAsReadTest : public RenderTest {};

struct HeaderCase {
  const char* what;
  const char* lines;  // as in the source and, exactly, in the rendered mail
};

// Real-world header forms through a full render: each comes back as it was
// written, encoded words, quoting and folding included.
TEST_F(RenderAsReadTest, HeaderFormsComeBackAsWritten) {
  const HeaderCase cases[] = {
      {"UTF-8 Japanese subject", "Subject: =?UTF-8?B?5pel5pys6Kqe44Gu5Lu25ZCN?=\r\n"},
      {"GB2312 subject", "Subject: =?GB2312?B?xOO6ww==?=\r\n"},
      {"Shift_JIS subject", "Subject: =?Shift_JIS?B?k/qWe4zq?=\r\n"},
      {"EUC-KR subject", "Subject: =?EUC-KR?B?x9Gx27vn?=\r\n"},
      {"folded subject", "Subject: =?UTF-8?Q?caf=C3=A9?=\r\n =?UTF-8?Q?_au_lait?=\r\n"},
      {"display name with angle brackets", "To: \"John <Sales>\" <john@example.com>\r\n"},
      {"display name with a comma", "To: \"Doe, Jane\" <jane@example.com>\r\n"},
      {"display name with quotes", "To: \"The \\\"Boss\\\"\" <boss@example.com>\r\n"},
      {"folded To list", "To: a@example.com,\r\n\tb@example.com,\r\n c@example.com\r\n"},
      {"folded CC list", "Cc: \"X, Y\" <xy@example.com>,\r\n  z@example.com\r\n"},
      {"date without seconds", "Date: Sat, 12 Dec 2026 09:30 +0000\r\n"},
      {"date with a comment", "Date: Sat, 12 Dec 2026 09:30:15 +0100 (CET)\r\n"},
      {"no date at all", "Date: not a date\r\n"},
      {"a day the calendar lacks", "Date: 30 Feb 2026 10:00:00 +0000\r\n"},
      {"organization", "Organization: =?ISO-8859-2?Q?=A3=F3d=BC?=\r\n"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = RenderText(MailWithPicture(c.lines));
    EXPECT_NE(text.find(std::string("\r\n") + c.lines), std::string::npos) << text;
    EXPECT_EQ(text.find("From: ann@example.org\r\n"), 0u) << text;
  }
}

TEST_F(RenderAsReadTest, AMailWithoutDateGetsNone) {
  const std::string text = RenderText(MailWithPicture("Subject: s\r\n"));
  EXPECT_EQ(text.find("\r\nDate:"), std::string::npos) << text;
  EXPECT_NE(text.find("X-Quendrix:ALREADY-ADDED;"), std::string::npos);
}

// The header block of a mail, as its lines.
std::vector<std::string> HeaderBlock(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos || end == at) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Without the fields the render writes itself, and, where the root was
// wrapped, the content fields that moved into the wrapped part; each field
// with its continuation lines.
std::vector<std::string> NotRewritten(const std::vector<std::string>& lines, bool wrapped) {
  std::vector<std::string> kept;
  bool skipping = false;
  for (const std::string& line : lines) {
    if (line.starts_with(' ') || line.starts_with('\t')) {
      if (!skipping) kept.push_back(line);
      continue;
    }
    skipping = StartsWithText(line, "MIME-Version:") || StartsWithText(line, "X-Mailer:") ||
               StartsWithText(line, "X-Quendrix:") || (wrapped && StartsWithText(line, "Content-"));
    if (!skipping) kept.push_back(line);
  }
  return kept;
}

// Lines of the top header the reader cannot use come back as they came: a
// second Content-Type and Content-Transfer-Encoding, blanks alone after a
// field the render rewrites, a stray control byte, a line without a colon.
// Where the root is wrapped, the whole header as read heads the wrapped part.
TEST_F(RenderAsReadTest, EveryTopHeaderLineComesBackAsItCame) {
  const std::string mail = ReadSample("top-header-duplicate-and-stray-lines-kept.eml");
  const std::vector<std::string> source = HeaderBlock(mail);
  ASSERT_EQ(source.size(), 15u);
  for (const bool alternative : {false, true}) {
    for (const bool new_sheet : {true, false}) {
      SCOPED_TRACE(std::string(alternative ? "alternative" : "mixed") +
                   (new_sheet ? "" : ", in place"));
      // Only a root that is not multipart/mixed and gets a new part is wrapped.
      const bool wrapped = alternative && new_sheet;
      std::string variant = mail;
      if (alternative) {
        for (std::size_t at; (at = variant.find("multipart/mixed")) != std::string::npos;)
          variant.replace(at, 15, "multipart/alternative");
      }
      settings_.NewTabSheet = new_sheet;
      const std::string text = RenderText(variant);
      const std::vector<std::string> header = HeaderBlock(text);
      EXPECT_EQ(NotRewritten(header, wrapped), NotRewritten(HeaderBlock(variant), wrapped)) << text;
      // Blanks alone after MIME-Version and X-Mailer stay, after the writer's lines.
      EXPECT_EQ(std::count(header.begin(), header.end(), "   "), 1) << text;
      EXPECT_EQ(std::count(header.begin(), header.end(), "\t"), 1) << text;
      EXPECT_EQ(std::count(header.begin(), header.end(), "X-Quendrix:ALREADY-ADDED;"), 1) << text;
      if (wrapped) {
        const std::size_t block = variant.find("\r\n\r\n") + 4;
        EXPECT_NE(text.find("\r\n" + variant.substr(0, block) + "--odd\r\n"), std::string::npos)
            << text;
      }
      EXPECT_EQ(FolderEntries(), std::vector<std::string>{"p.gif"});
    }
  }
}

// An mbox envelope line is not a header field; it stays the first line.
TEST_F(RenderAsReadTest, AnMboxEnvelopeLineStaysFirst) {
  const std::string envelope = "From ann@example.org Sat Dec 12 09:30:00 2026\r\n";
  const std::string text = RenderText(envelope + MailWithPicture(""));
  EXPECT_EQ(text.rfind(envelope, 0), 0u) << text;
}

// A mail file that opens with a UTF-8 byte-order mark is still a mail: its
// first field is read, and the mark comes back where it was.
TEST_F(RenderAsReadTest, AByteOrderMarkBeforeTheFirstFieldIsKept) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string type = "Content-Type: multipart/mixed; boundary=\"b\"\r\n";
  std::string mail = MailWithPicture("Subject: s\r\n");
  mail.erase(mail.find(type), type.size());
  const std::string text = RenderText(mark + type + mail);
  EXPECT_EQ(text.rfind(mark + type, 0), 0u) << text;
  EXPECT_NE(text.find("\r\nFrom: ann@example.org\r\nSubject: s\r\n"), std::string::npos) << text;
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"p.gif"});
}

// A picture named in the form of RFC 2231 keeps its name, not "picture-1".
TEST_F(RenderAsReadTest, AnRfc2231NameNamesThePicture) {
  std::string mail = MailWithPicture("");
  const std::string plain = "Content-Disposition: attachment; filename=\"p.gif\"";
  mail.replace(mail.find(plain), plain.size(),
               "Content-Disposition: attachment;\r\n filename*0*=UTF-8''sun%20and;\r\n"
               " filename*1=\" sea.gif\"");
  const std::string type = "Content-Type: image/gif; name=\"p.gif\"";
  mail.replace(mail.find(type), type.size(), "Content-Type: image/gif");
  RenderText(mail);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"sun and sea.gif"});
}

// The form of RFC 2231 wins over the plain filename beside it, in any order
// and folding; a broken one gives way to the plain one.
TEST_F(RenderAsReadTest, AnRfc2231NameWinsOverThePlainOneBesideIt) {
  const struct {
    const char* disposition;
    const char* name;
  } cases[] = {
      {"attachment; filename=\"plain.gif\"; filename*=UTF-8''sun%20and%20sea.gif",
       "sun and sea.gif"},
      {"attachment; filename*=UTF-8''sun%20and%20sea.gif; filename=\"plain.gif\"",
       "sun and sea.gif"},
      {"attachment;\r\n filename=\"plain.gif\";\r\n filename*=iso-8859-1'en'sun%20and%20sea.gif",
       "sun and sea.gif"},
      {"attachment; filename*0*=UTF-8''sun%20and; filename*1=\" sea.gif\"; filename=\"plain.gif\"",
       "sun and sea.gif"},
      {"attachment; filename=\"plain.gif\";\r\n\tfilename*1=\" "
       "sea.gif\";\r\n\tfilename*0*=UTF-8''sun%20and",
       "sun and sea.gif"},
      {"attachment;\r\n filename*0=\"sun and\";\r\n filename*1=\" sea.gif\";\r\n "
       "filename=\"plain.gif\"",
       "sun and sea.gif"},
      // Broken: section 0 is missing; nothing left once decoded.
      {"attachment; filename*1=\" sea.gif\"; filename=\"plain.gif\"", "plain.gif"},
      {"attachment; filename=\"plain.gif\"; filename*=UTF-8''", "plain.gif"},
  };
  const std::string plain = "Content-Disposition: attachment; filename=\"p.gif\"";
  const std::string type = "Content-Type: image/gif; name=\"p.gif\"";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.disposition);
    std::string mail = MailWithPicture("");
    mail.replace(mail.find(plain), plain.size(),
                 std::string("Content-Disposition: ") + c.disposition);
    mail.replace(mail.find(type), type.size(), "Content-Type: image/gif");
    RenderText(mail);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{c.name});
    std::filesystem::remove(folder_ / c.name);
  }
}

// A camera's name in plain form, the sender's own in the form of RFC 2231.
TEST_F(RenderAsReadTest, TheRfc2231NameOfTheFixtureNamesThePicture) {
  RenderText(ReadSample("rfc2231-name-beats-plain-filename.eml"));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"harbour at dusk.jpg"});
  EXPECT_TRUE(Picture("harbour at dusk.jpg") == ReadSample("pictures/harbour.jpg"));
}

// A BinHex picture sent without a transfer encoding: its body starts with
// an empty line, which the picture file holds like every other. The line
// break before the delimiter is the delimiter's.
TEST_F(RenderAsReadTest, AnEmptyFirstBodyLineReachesThePictureFile) {
  const std::string mail = ReadSample("binhex-picture-keeps-first-empty-line.eml");
  const std::string head = "filename=\"beach.png\"\r\n\r\n";
  const std::size_t start = mail.find(head) + head.size();
  const std::string body = mail.substr(start, mail.find("\r\n--hqx--") - start);
  ASSERT_EQ(body.rfind("\r\n(This file", 0), 0u);
  RenderText(mail);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"beach.png"});
  EXPECT_EQ(Picture("beach.png"), body);
}

// The parts of a digest are messages (RFC 2046 section 5.1.5): the
// picture attached to one of them is a picture like any other, and the
// digest comes back as it came.
TEST_F(RenderAsReadTest, APictureInADigestIsFound) {
  const std::string mail = ReadSample("digest-parts-are-messages.eml");
  settings_.ConvertText = false;
  const std::string rendered = RenderText(mail);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"old-logo.gif"});
  EXPECT_TRUE(Picture("old-logo.gif") == ReadSample("pictures/logo.gif"));
  const std::size_t digest = mail.find("--dig\r\n");
  const std::size_t end = mail.find("--dig--\r\n") + 9;
  EXPECT_NE(rendered.find(mail.substr(digest, end - digest)), std::string::npos);
}

// An attached message sent in Base64 is read from its decoded text: its
// picture is shown, in the render's own HTML part, and its bytes stay as
// they came, whatever the switches say.
TEST_F(RenderAsReadTest, APictureInAnEncodedAttachedMessageIsFound) {
  const std::string mail = ReadSample("message-rfc822-sent-in-base64.eml");
  const std::size_t start = mail.find("Content-Type: message/rfc822");
  const std::string message = mail.substr(start, mail.find("--outer--") - start);
  settings_.NewTabSheet = false;
  for (const bool convert : {false, true}) {
    ClearFolder();
    settings_.ConvertText = convert;
    const std::string rendered = RenderText(mail);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"logo.png"}) << convert;
    EXPECT_TRUE(Picture("logo.png") == ReadSample("pictures/logo.png")) << convert;
    EXPECT_NE(rendered.find(message), std::string::npos) << convert;
  }
}

// A Content-Type that is no type/subtype reads as text/plain, but a part
// the mail names as a picture is still its bytes, never converted as text.
TEST_F(RenderAsReadTest, APictureWithABrokenTypeKeepsItsBytes) {
  const std::string gif = ReadSample("pictures/logo.gif");
  const std::string mail =
      "From: a@example.org\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
      "Content-Type: image\r\nContent-Transfer-Encoding: base64\r\n"
      "Content-Disposition: attachment; filename=\"logo.gif\"\r\n\r\n" +
      EncodeBase64(gif) + "\r\n--b--\r\n";
  RenderText(mail);
  EXPECT_TRUE(Picture("logo.gif") == gif);
}

// A picture's name in an encoded word is read in the word's charset, raw
// 8-bit bytes inside it too, and by RFC 1642's name UTF-7 is UTF-7.
TEST_F(RenderAsReadTest, PictureNamesAreReadInTheirWordsCharsets) {
  const std::string gif = ReadSample("pictures/logo.gif");
  const std::string mail =
      "From: a@example.org\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
      "--b\r\nContent-Type: image/gif; name=\"=?iso-8859-1?Q?M\xFCller?=.gif\"\r\n"
      "Content-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
      EncodeBase64(gif) +
      "\r\n--b\r\nContent-Type: image/gif; name=\"=?unicode-1-1-utf-7?Q?Caf+AOk-?=.gif\"\r\n"
      "Content-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
      EncodeBase64(gif) + "\r\n--b--\r\n";
  host_.Charset = "ISO-8859-1";
  const std::string rendered = RenderText(mail);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"Caf\xC3\xA9.gif", "M\xC3\xBCller.gif"}));
  EXPECT_NE(rendered.find("\"M\xFCller.gif\""), std::string::npos);
  EXPECT_NE(rendered.find("\"Caf\xE9.gif\""), std::string::npos);
}

// A Base64 picture ends at its padding: the line a mailer left after it
// is no part of the file.
TEST_F(RenderAsReadTest, ABase64PictureEndsAtItsPadding) {
  RenderText(ReadSample("base64-data-ends-at-padding.eml"));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"harbour.jpg"});
  EXPECT_TRUE(Picture("harbour.jpg") == ReadSample("pictures/harbour.jpg"));
}

// Faults the generated mails found, each in the smallest mail that shows it:
// the picture file holds every byte sent and nothing else, and the rendered
// mail keeps the lines around it.
TEST_F(RenderAsReadTest, PicturesKeepEveryByteTheirPartHolds) {
  using namespace std::literals;
  const struct {
    const char* what;
    const char* parts;    // between the root's header and its closing delimiter
    const char* closing;  // the root's closing delimiter line
    const char* name;
    std::string_view bytes;
  } cases[] = {
      {"a 7bit picture keeps the blanks at its line ends and its empty last line; the line "
       "break before the delimiter is the delimiter's",
       "--b\r\nContent-Type: image/gif\r\nContent-Disposition: attachment; filename=\"s.gif\"\r\n"
       "\r\nGIF89a  \r\nx\t\r\n\r\n",
       "--b--", "s.gif", "GIF89a  \r\nx\t\r\n"sv},
      {"a quoted-printable picture ends where its last line does",
       "--b\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: quoted-printable\r\n"
       "Content-Disposition: attachment; filename=\"q.gif\"\r\n\r\nGIF=0089a\r\n",
       "--b--", "q.gif",
       "GIF\0"
       "89a"sv},
      {"blanks after the closing delimiter still close the multipart",
       "--b\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n"
       "Content-Disposition: attachment; filename=\"c.gif\"\r\n\r\nR0lGODlh\r\n",
       "--b-- \t", "c.gif", "GIF89a"sv},
      {"a line of blanks in an attached message's header continues a field",
       "--b\r\nContent-Type: message/rfc822\r\n\r\nSubject: long\r\n   \r\n more\r\n"
       "Content-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n"
       "Content-Disposition: attachment; filename=\"m.gif\"\r\n\r\nR0lGODlh\r\n",
       "--b--", "m.gif", "GIF89a"sv},
      {"the folded last line of a header over an empty body names the picture",
       "--b\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n"
       "Content-Disposition: attachment; filename*0=\"e\";\r\n filename*1=\"mpty.gif\"\r\n\r\n",
       "--b--", "empty.gif", ""sv},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string closing = std::string(c.closing) + "\r\n";
    const std::string mail =
        "From: ann@example.org\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
        "Content-Type: text/plain\r\n\r\nhi\r\n" +
        std::string(c.parts) + closing + "epilogue\r\n";
    const std::string rendered = RenderText(mail);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{c.name});
    EXPECT_EQ(Picture(c.name), c.bytes);
    // The pictures' part goes inside the root, before its delimiter as sent.
    const std::size_t close = rendered.rfind(closing);
    ASSERT_NE(close, std::string::npos);
    EXPECT_LT(rendered.find("<IMG src="), close);
    EXPECT_EQ(rendered.substr(close), closing + "epilogue\r\n");
    std::filesystem::remove(folder_ / c.name);
  }
}

}  // namespace
}  // namespace quendrix::testing
