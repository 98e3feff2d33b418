// A rendered mail keeps every byte the render did not mean to change: the
// header lines as the sender wrote them, and the parts the render left alone
// as they came, so that a signature over them still verifies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render_fixture.h"
#include "strutil.h"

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

class RenderAsReadTest : public RenderTest {
 protected:
  std::string RenderText(const std::string& source) {
    host_.Source = source;
    host_.SetSources.clear();
    RenderMail("42", *form_);
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    if (host_.SetSources.empty()) {
      ADD_FAILURE() << "no new source";
      return {};
    }
    return host_.SetSources.back();
  }
};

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
  const std::string mail = ReadSample("top-header-duplicate-and-stray-lines-dropped.eml");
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
      form_->NewSheetCheckBox->SetChecked(new_sheet);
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

// A picture named in the form of RFC 2231 keeps its name, not "picture1".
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
  RenderText(ReadSample("rfc2231-name-loses-to-plain-filename.eml"));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"harbour at dusk.jpg"});
  EXPECT_TRUE(Picture("harbour at dusk.jpg") == ReadSample("pictures/harbour.jpg"));
}

// A BinHex picture sent without a transfer encoding: its body starts with
// an empty line, which the picture file holds like every other.
TEST_F(RenderAsReadTest, AnEmptyFirstBodyLineReachesThePictureFile) {
  const std::string mail = ReadSample("binhex-png-loses-first-empty-line.eml");
  const std::string head = "filename=\"beach.png\"\r\n\r\n";
  const std::size_t start = mail.find(head) + head.size();
  const std::string body = mail.substr(start, mail.find("--hqx--") - start);
  ASSERT_EQ(body.rfind("\r\n(This file", 0), 0u);
  RenderText(mail);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"beach.png"});
  EXPECT_EQ(Picture("beach.png"), body);
}

#ifndef _WIN32

// Runs a shell command line; true when it ended with status 0.
bool Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

// An S/MIME-signed mail made by openssl, a real peer: the render must leave
// the signed part exactly as it was, or the signature no longer verifies.
class SignedMailTest : public RenderAsReadTest {
 protected:
  void SetUp() override {
    RenderAsReadTest::SetUp();
    if (!Shell("openssl version")) GTEST_SKIP() << "openssl is not installed";
    work_ = base_ / "smime";
    std::filesystem::create_directories(work_);
    ASSERT_TRUE(
        Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=quendrix-test"
              " -keyout " +
              Path("key.pem") + " -out " + Path("cert.pem")));
  }

  std::string Path(const std::string& name) const { return (work_ / name).string(); }

  // The content signed: a text part with folded header lines, trailing
  // blanks and blank lines, and a picture, which the render looks at.
  std::string Signed() {
    WriteFile(work_ / "content.eml",
              "Content-Type: multipart/mixed;\r\n"
              "\tboundary=\"inner\"\r\n"
              "\r\n"
              "preamble\r\n"
              "\r\n"
              "--inner\r\n"
              "Content-Type: text/plain;\r\n"
              " charset=\"us-ascii\"\r\n"
              "Content-Transfer-Encoding: 7bit\r\n"
              "\r\n"
              "Signed words.   \r\n"
              "\r\n"
              "\r\n"
              "--inner\r\n"
              "Content-Type: image/gif; name=\"p.gif\"\r\n"
              "Content-Transfer-Encoding: base64\r\n"
              "Content-Disposition: attachment;\r\n"
              " filename=\"p.gif\"\r\n"
              "\r\n" +
                  std::string(kGif64) +
                  "\r\n"
                  "--inner--\r\n"
                  "\r\n"
                  "epilogue\r\n");
    EXPECT_TRUE(Shell("openssl smime -sign -binary -in " + Path("content.eml") + " -signer " +
                      Path("cert.pem") + " -inkey " + Path("key.pem") + " -out " +
                      Path("signed.eml")));
    // openssl ends its own lines with LF alone; a mail source has CR LF.
    std::string crlf;
    for (const char c : ReadFile(work_ / "signed.eml")) {
      if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
      crlf += c;
    }
    return crlf;
  }

  bool Verifies(const std::string& mail) {
    WriteFile(work_ / "check.eml", mail);
    return Shell("openssl smime -verify -in " + Path("check.eml") + " -CAfile " + Path("cert.pem") +
                 " -out " + Path("verified.out"));
  }

  std::filesystem::path work_;
};

// Where the signed entity begins and ends in the rendered text: from its
// Content-Type line to its closing delimiter line.
std::string SignedEntity(const std::string& text) {
  const std::size_t start = text.find("MIME-Version: 1.0\r\nContent-Type: multipart/signed");
  if (start == std::string::npos) return {};
  const std::size_t boundary_at = text.find("boundary=\"", start) + 10;
  const std::string boundary = text.substr(boundary_at, text.find('"', boundary_at) - boundary_at);
  const std::size_t close = text.find("\r\n--" + boundary + "--", start);
  if (close == std::string::npos) return {};
  return text.substr(start, close + boundary.size() + 8 - start);
}

TEST_F(SignedMailTest, ASignedMailStillVerifiesAfterTheRender) {
  const std::string signed_mail = Signed();
  ASSERT_TRUE(Verifies(signed_mail));
  const std::string source = "From: ann@example.org\r\nSubject: signed\r\n" + signed_mail;
  for (const bool new_sheet : {true, false}) {
    SCOPED_TRACE(new_sheet);
    form_->TextCheckBox->SetChecked(false);
    form_->NewSheetCheckBox->SetChecked(new_sheet);
    const std::string text = RenderText(source);
    ASSERT_NE(text.find("X-Quendrix:ALREADY-ADDED;"), std::string::npos);
    const std::string entity = SignedEntity(text);
    ASSERT_FALSE(entity.empty()) << text;
    EXPECT_NE(signed_mail.find(entity.substr(entity.find("Content-Type"))), std::string::npos);
    EXPECT_TRUE(Verifies(entity + "\r\n")) << text;
  }
}

// The same signed mail forwarded as an attachment (message/rfc822).
TEST_F(SignedMailTest, ASignedMailAttachedAsAMessageStillVerifies) {
  const std::string signed_mail = Signed();
  const std::string source =
      "From: bob@example.org\r\n"
      "Subject: Fwd: signed\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"outer\"\r\n"
      "\r\n"
      "--outer\r\n"
      "Content-Type: message/rfc822\r\n"
      "\r\n"
      "From: ann@example.org\r\n"
      "Subject: signed\r\n" +
      signed_mail +
      "\r\n"
      "--outer\r\n"
      "Content-Type: image/gif; name=\"q.gif\"\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "Content-Disposition: attachment; filename=\"q.gif\"\r\n"
      "\r\n" +
      std::string(kGif64) +
      "\r\n"
      "--outer--\r\n";
  form_->TextCheckBox->SetChecked(false);
  const std::string text = RenderText(source);
  EXPECT_NE(text.find(signed_mail), std::string::npos) << text;
  const std::string entity = SignedEntity(text);
  ASSERT_FALSE(entity.empty()) << text;
  EXPECT_TRUE(Verifies(entity + "\r\n")) << text;
}

#endif  // _WIN32

}  // namespace
}  // namespace quendrix::testing
