// Signed and encrypted content through a render: the bytes a signature
// covers stay as they were, whatever the switches say, and the pictures in
// them are still shown, through the render's own HTML part. Real peers sign
// and verify: Debian's openssl for S/MIME, gpg for PGP/MIME.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "codec/velcode.h"
#include "tests/render/render_fixture.h"
#include "tests/support/uu_lines.h"

namespace quendrix::testing {
namespace {

#ifndef _WIN32

constexpr const char* kGif64 = "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==";
constexpr const char* kNewPart = "Content-Description: HTML (Quendrix)";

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
class SignedMailTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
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
    return SignSmime(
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
  }

  // content signed by openssl as a mail of its own (multipart/signed).
  std::string SignSmime(const std::string& content) {
    WriteFile(work_ / "content.eml", content);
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

  // The signature checked with the certificate the mail carries, whoever
  // issued it (for the fixtures, signed once by a key long gone).
  bool VerifiesWithItsOwnCertificate(const std::string& mail) {
    WriteFile(work_ / "check.eml", mail);
    return Shell("openssl smime -verify -noverify -in " + Path("check.eml") + " -out " +
                 Path("verified.out"));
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
    settings_.ConvertText = false;
    settings_.NewTabSheet = new_sheet;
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
  settings_.ConvertText = false;
  const std::string text = RenderText(source);
  EXPECT_NE(text.find(signed_mail), std::string::npos) << text;
  const std::string entity = SignedEntity(text);
  ASSERT_FALSE(entity.empty()) << text;
  EXPECT_TRUE(Verifies(entity + "\r\n")) << text;
}

// A text part holding a UU picture (checker.gif) and a picture attachment
// (logo.gif): the content every switch would change if it could.
std::string TextWithPictures() {
  const std::string checker = ReadSample("pictures/checker.gif");
  std::string uu;
  for (std::size_t at = 0; at < checker.size(); at += 45)
    uu += UUDataLine(checker.substr(at, 45), UUZero::kBackquote, false) + "\r\n";
  std::string logo;
  const std::string logo64 = EncodeBase64(ReadSample("pictures/logo.gif"));
  for (std::size_t at = 0; at < logo64.size(); at += 76) logo += logo64.substr(at, 76) + "\r\n";
  return "Content-Type: multipart/mixed; boundary=\"inner\"\r\n"
         "\r\n"
         "--inner\r\n"
         "Content-Type: text/plain; charset=us-ascii\r\n"
         "Content-Transfer-Encoding: 7bit\r\n"
         "\r\n"
         "Signed words <and> a picture:\r\n"
         "\r\n"
         "begin 644 checker.gif\r\n" +
         uu +
         "`\r\n"
         "end\r\n"
         "\r\n"
         "Bye.\r\n"
         "--inner\r\n"
         "Content-Type: image/gif; name=\"logo.gif\"\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "Content-Disposition: attachment; filename=\"logo.gif\"\r\n"
         "\r\n" +
         logo + "--inner--\r\n";
}

// An HTML part among the signed content: with "Show images in new
// tabsheet" off the snippet would go there, if it could.
std::string HtmlWithPicture() {
  return "Content-Type: multipart/mixed; boundary=\"inner\"\r\n"
         "\r\n"
         "--inner\r\n"
         "Content-Type: multipart/alternative; boundary=\"alt\"\r\n"
         "\r\n"
         "--alt\r\n"
         "Content-Type: text/plain; charset=us-ascii\r\n"
         "\r\n"
         "Signed words.\r\n"
         "--alt\r\n"
         "Content-Type: text/html; charset=us-ascii\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n"
         "\r\n"
         "<p>Signed words.</p>\r\n"
         "--alt--\r\n"
         "--inner\r\n"
         "Content-Type: image/gif; name=\"logo.gif\"\r\n"
         "Content-Transfer-Encoding: base64\r\n"
         "Content-Disposition: attachment; filename=\"logo.gif\"\r\n"
         "\r\n" +
         std::string(kGif64) +
         "\r\n"
         "--inner--\r\n";
}

// With every switch on, and with "Show images in new tabsheet" off: the
// signed text is not converted, its UU picture not removed, the signed HTML
// part takes no snippet, and the pictures show in a part of the render's own.
TEST_F(SignedMailTest, EverySwitchLeavesTheSignedContentAsItWas) {
  const struct {
    const char* what;
    std::string content;
    std::vector<std::string> pictures;
  } cases[] = {
      {"text with a UU picture", TextWithPictures(), {"checker.gif", "logo.gif"}},
      {"an HTML part", HtmlWithPicture(), {"logo.gif"}},
  };
  for (const auto& c : cases) {
    const std::string signed_mail = SignSmime(c.content);
    ASSERT_TRUE(Verifies(signed_mail));
    const std::string source = "From: ann@example.org\r\nSubject: signed\r\n" + signed_mail;
    for (const bool new_sheet : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (new_sheet ? "" : ", new tabsheet off"));
      ClearFolder();
      settings_.NewTabSheet = new_sheet;
      const std::string text = RenderText(source);
      const std::string entity = SignedEntity(text);
      ASSERT_FALSE(entity.empty()) << text;
      EXPECT_TRUE(Verifies(entity + "\r\n")) << text;
      EXPECT_EQ(FolderEntries(), c.pictures);
      const std::size_t part = text.find(kNewPart);
      ASSERT_NE(part, std::string::npos) << text;
      EXPECT_GT(part, text.find(entity) + entity.size())
          << "the new part is outside the signed one";
      for (const std::string& picture : c.pictures)
        EXPECT_NE(text.find(Snippet(picture), part), std::string::npos) << picture;
    }
  }
}

// Mails signed once by openssl, with the signer's certificate inside: they
// verify after a render with every switch on, and with "Show images in new
// tabsheet" off. Each showed its fault: the converted text or the removed UU
// picture, and the snippet in the signed HTML part.
TEST_F(SignedMailTest, TheSignedFixturesStillVerifyAfterARender) {
  const struct {
    const char* sample;
    std::vector<std::string> pictures;
  } cases[] = {
      {"smime-signed-text-with-uu-picture-still-verifies.eml", {"checker.gif", "logo.gif"}},
      {"smime-signed-html-with-picture-still-verifies.eml", {"logo.gif"}},
  };
  for (const auto& c : cases) {
    const std::string mail = ReadSample(c.sample);
    ASSERT_TRUE(VerifiesWithItsOwnCertificate(mail)) << c.sample;
    for (const bool new_sheet : {true, false}) {
      SCOPED_TRACE(std::string(c.sample) + (new_sheet ? "" : ", new tabsheet off"));
      ClearFolder();
      settings_.NewTabSheet = new_sheet;
      const std::string text = RenderText(mail);
      const std::string entity = SignedEntity(text);
      ASSERT_FALSE(entity.empty()) << text;
      EXPECT_TRUE(VerifiesWithItsOwnCertificate(entity + "\r\n")) << text;
      EXPECT_EQ(FolderEntries(), c.pictures);
      for (const std::string& picture : c.pictures)
        EXPECT_TRUE(Picture(picture) == ReadSample("pictures/" + picture)) << picture;
    }
  }
}

// A PGP/MIME mail (RFC 3156) signed and checked by gpg, in a home of its own.
class PgpSignedMailTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (!Shell("gpg --version")) GTEST_SKIP() << "gpg is not installed";
    // Short: gpg-agent's socket lives in it, and a socket path is short.
    home_ =
        std::filesystem::temp_directory_path() / ("qgpg" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(home_);
    std::filesystem::permissions(home_, std::filesystem::perms::owner_all);
    ASSERT_TRUE(
        Gpg("--passphrase '' --quick-gen-key 'Quendrix Test <test@example.org>' "
            "ed25519 sign 1d"));
  }
  void TearDown() override {
    if (!home_.empty()) {
      Shell("GNUPGHOME='" + home_.string() + "' gpgconf --kill gpg-agent");
      std::error_code ignored;
      std::filesystem::remove_all(home_, ignored);
    }
    RenderTest::TearDown();
  }

  bool Gpg(const std::string& arguments) {
    return Shell("GNUPGHOME='" + home_.string() + "' gpg --batch --yes --pinentry-mode loopback " +
                 arguments);
  }
  std::string Path(const std::string& name) const { return (home_ / name).string(); }

  // A mail whose first part is content, signed: the bytes between the
  // delimiters, without the line break before the next one.
  std::string SignedMail(const std::string& content) {
    const std::string data = content.substr(0, content.size() - 2);
    WriteFile(home_ / "data", data);
    EXPECT_TRUE(Gpg("--armor --digest-algo SHA256 --detach-sign --output " + Path("data.asc") +
                    " " + Path("data")));
    std::string signature;
    for (const char c : ReadFile(home_ / "data.asc")) {
      if (c == '\n') signature += '\r';
      signature += c;
    }
    return "From: ann@example.org\r\n"
           "Subject: PGP signed\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/signed; micalg=pgp-sha256;\r\n"
           " protocol=\"application/pgp-signature\"; boundary=\"pgp\"\r\n"
           "\r\n"
           "This is an OpenPGP/MIME signed message (RFC 4880 and 3156)\r\n"
           "--pgp\r\n" +
           data +
           "\r\n"
           "--pgp\r\n"
           "Content-Type: application/pgp-signature; name=\"signature.asc\"\r\n"
           "Content-Description: OpenPGP digital signature\r\n"
           "Content-Disposition: attachment; filename=\"signature.asc\"\r\n"
           "\r\n" +
           signature + "--pgp--\r\n";
  }

  // gpg checks the first part of the signed mail in text against its
  // signature part.
  bool Verifies(const std::string& text) {
    const std::size_t start = text.find("\r\n--pgp\r\n");
    if (start == std::string::npos) return false;
    const std::size_t end = text.find("\r\n--pgp\r\n", start + 9);
    const std::size_t armor = text.find("-----BEGIN PGP SIGNATURE-----", end);
    const std::size_t armor_end = text.find("-----END PGP SIGNATURE-----", armor);
    if (end == std::string::npos || armor_end == std::string::npos) return false;
    WriteFile(home_ / "check", text.substr(start + 9, end - start - 9));
    WriteFile(home_ / "check.asc", text.substr(armor, armor_end + 27 - armor) + "\r\n");
    return Gpg("--verify " + Path("check.asc") + " " + Path("check"));
  }

  std::filesystem::path home_;
};

TEST_F(PgpSignedMailTest, EverySwitchLeavesThePgpSignedContentAsItWas) {
  for (const std::string& content : {TextWithPictures(), HtmlWithPicture()}) {
    const std::string mail = SignedMail(content);
    ASSERT_TRUE(Verifies(mail)) << mail;
    for (const bool new_sheet : {true, false}) {
      SCOPED_TRACE(new_sheet ? "every switch on" : "new tabsheet off");
      settings_.NewTabSheet = new_sheet;
      const std::string text = RenderText(mail);
      EXPECT_TRUE(Verifies(text)) << text;
      EXPECT_NE(text.find(kNewPart), std::string::npos) << text;
      EXPECT_TRUE(Picture("logo.gif") == ReadSample("pictures/logo.gif"));
    }
  }
}

#endif  // _WIN32

}  // namespace
}  // namespace quendrix::testing
