// Which parts are shown as pictures: every attachment, and every inline
// part or part without a disposition that the mail's own HTML does not show
// through its Content-ID (cid:, RFC 2392) or its Content-Location (RFC
// 2557), wherever in the mail it lies (in an attached message, a digest, a
// message sent in Base64, signed content); a picture without a name takes
// one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/velcode.h"
#include "tests/render/render_fixture.h"

namespace quendrix::testing {
namespace {

constexpr const char* kGif64 = "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==";

// Where the picture lies, and where the HTML part that may refer to it.
enum class TNesting {
  kMixed,          // root mixed: the HTML, then the picture
  kBeforeHtml,     // root mixed: the picture, then the HTML
  kRelated,        // root mixed: a related part of the HTML and the picture
  kMessage,        // root mixed: the HTML, then a message holding the picture
  kSigned,         // root signed: a mixed part of the HTML and the picture
  kAlternative,    // root alternative: text, then a related HTML and picture
  kDigest,         // root mixed: the HTML, then a digest of a message with the picture
  kBase64Message,  // root mixed: the HTML, then such a message sent in Base64
};

struct TCase {
  const char* label;
  const char* type;         // the picture's Content-Type value
  const char* disposition;  // its Content-Disposition value; "" for none
  const char* content_id;   // "" for none
  const char* location;     // its Content-Location; "" for none
  const char* html_base;    // the HTML part's Content-Location; "" for none
  const char* src;          // what the HTML's <img src> says
  TNesting nesting;
  const char* shown;  // the file it gets; "" when it is left to the HTML
};

std::string PicturePart(const TCase& c) {
  std::string part =
      std::string("Content-Type: ") + c.type + "\r\n" + "Content-Transfer-Encoding: base64\r\n";
  if (*c.disposition != '\0') part += std::string("Content-Disposition: ") + c.disposition + "\r\n";
  if (*c.content_id != '\0') part += std::string("Content-ID: ") + c.content_id + "\r\n";
  if (*c.location != '\0') part += std::string("Content-Location: ") + c.location + "\r\n";
  return part + "\r\n" + kGif64 + "\r\n";
}

std::string HtmlPart(const TCase& c) {
  std::string part = "Content-Type: text/html; charset=us-ascii\r\n";
  if (*c.html_base != '\0') part += std::string("Content-Location: ") + c.html_base + "\r\n";
  return part + "Content-Transfer-Encoding: quoted-printable\r\n\r\n<p>See <img src=3D\"" + c.src +
         "\" alt=3D\"\"></p>\r\n";
}

std::string Multipart(const std::string& subtype, const std::string& boundary,
                      const std::vector<std::string>& parts) {
  std::string text =
      "Content-Type: multipart/" + subtype + "; boundary=\"" + boundary + "\"\r\n\r\n";
  for (const std::string& part : parts) text += "--" + boundary + "\r\n" + part;
  return text + "--" + boundary + "--\r\n";
}

std::string Base64Lines(std::string_view bytes) {
  const std::string text = EncodeBase64(bytes);
  std::string lines;
  for (std::size_t at = 0; at < text.size(); at += 76) lines += text.substr(at, 76) + "\r\n";
  return lines;
}

std::string Mail(const TCase& c) {
  const std::string html = HtmlPart(c);
  const std::string picture = PicturePart(c);
  const std::string text = "Content-Type: text/plain\r\n\r\nhello\r\n";
  const std::string message = "Subject: inner\r\n" + Multipart("mixed", "i", {text, picture});
  std::string body;
  switch (c.nesting) {
    case TNesting::kMixed:
      body = Multipart("mixed", "m", {html, picture});
      break;
    case TNesting::kBeforeHtml:
      body = Multipart("mixed", "m", {picture, html});
      break;
    case TNesting::kRelated:
      body = Multipart("mixed", "m", {text, Multipart("related", "r", {html, picture})});
      break;
    case TNesting::kMessage:
      body = Multipart("mixed", "m", {html, "Content-Type: message/rfc822\r\n\r\n" + message});
      break;
    case TNesting::kDigest:
      // A digest's part without a Content-Type is a message (RFC 2046
      // section 5.1.5).
      body = Multipart("mixed", "m", {html, Multipart("digest", "d", {"\r\n" + message})});
      break;
    case TNesting::kBase64Message:
      body = Multipart(
          "mixed", "m",
          {html, "Content-Type: message/rfc822\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                     Base64Lines(message)});
      break;
    case TNesting::kSigned:
      body = Multipart("signed", "s",
                       {Multipart("mixed", "m", {html, picture}),
                        "Content-Type: application/pgp-signature\r\n\r\nsignature\r\n"});
      break;
    case TNesting::kAlternative:
      body = Multipart("alternative", "a", {text, Multipart("related", "r", {html, picture})});
      break;
  }
  return "From: a@example.org\r\nSubject: pictures\r\nMIME-Version: 1.0\r\n" + body;
}

class PictureCandidatesTest : public RenderTest {};

TEST_F(PictureCandidatesTest, ShownUnlessTheMailsHtmlShowsThem) {
  using N = TNesting;
  const char* gif = "image/gif; name=\"a.gif\"";
  const char* cid = "<pic.1@Example.ORG>";
  const TCase cases[] = {
      // disposition x Content-ID x referred to or not
      {"attachment", gif, "attachment", "", "", "", "x.gif", N::kMixed, "a.gif"},
      {"attachment shown by cid:", gif, "attachment", cid, "", "", "cid:pic.1@example.org",
       N::kMixed, "a.gif"},
      {"inline", gif, "inline", "", "", "", "x.gif", N::kMixed, "a.gif"},
      {"inline, Content-ID unused", gif, "inline", cid, "", "", "cid:other@example.org", N::kMixed,
       "a.gif"},
      {"inline shown by cid:", gif, "inline", cid, "", "", "cid:pic.1@example.org", N::kMixed, ""},
      {"inline shown by CID: escaped", gif, "INLINE", cid, "", "", "CID:pic%2E1%40EXAMPLE.org",
       N::kMixed, ""},
      {"cid: with another local part", gif, "inline", cid, "", "", "cid:PIC.1@example.org",
       N::kMixed, "a.gif"},
      {"Content-ID without brackets", gif, "inline", "pic.1@example.org", "", "",
       "cid:pic.1@example.org", N::kMixed, ""},
      {"no disposition", gif, "", "", "", "", "x.gif", N::kMixed, "a.gif"},
      {"no disposition, Content-ID unused", gif, "", cid, "", "", "x.gif", N::kMixed, "a.gif"},
      {"no disposition shown by cid:", gif, "", cid, "", "", "cid:pic.1@example.org", N::kMixed,
       ""},
      {"disposition no reader knows", gif, "x-preview", cid, "", "", "cid:pic.1@example.org",
       N::kMixed, "a.gif"},
      // Content-Location, as it stands or resolved against the HTML's own
      {"shown by Content-Location", gif, "inline", "", "http://x.org/a.gif", "",
       "http://x.org/a.gif", N::kMixed, ""},
      {"shown by a relative URL", gif, "", "", "file:///C:/d/page_files/a.gif",
       "file:///C:/d/page.htm", "page_files/a.gif", N::kMixed, ""},
      {"Content-Location unused", gif, "", "", "http://x.org/a.gif", "", "http://x.org/b.gif",
       N::kMixed, "a.gif"},
      {"attachment shown by Content-Location", gif, "attachment", "", "http://x.org/a.gif", "",
       "http://x.org/a.gif", N::kMixed, "a.gif"},
      // nesting: the HTML anywhere in the mail, before or after the picture
      {"related, shown", gif, "inline", cid, "", "", "cid:pic.1@example.org", N::kRelated, ""},
      {"related, Content-ID unused", gif, "inline", cid, "", "", "x.gif", N::kRelated, "a.gif"},
      {"before the HTML, shown", gif, "", cid, "", "", "cid:pic.1@example.org", N::kBeforeHtml, ""},
      {"before the HTML, unused", gif, "", cid, "", "", "x.gif", N::kBeforeHtml, "a.gif"},
      {"in a message, shown", gif, "inline", cid, "", "", "cid:pic.1@example.org", N::kMessage, ""},
      {"in a message, no disposition", gif, "", "", "", "", "x.gif", N::kMessage, "a.gif"},
      {"in signed content, shown", gif, "", cid, "", "", "cid:pic.1@example.org", N::kSigned, ""},
      {"in signed content, no disposition", gif, "", "", "", "", "x.gif", N::kSigned, "a.gif"},
      {"alternative, shown", gif, "inline", cid, "", "", "cid:pic.1@example.org", N::kAlternative,
       ""},
      {"alternative, unused", gif, "inline", cid, "", "", "x.gif", N::kAlternative, "a.gif"},
      {"in a digest, no disposition", gif, "", "", "", "", "x.gif", N::kDigest, "a.gif"},
      {"in a digest, Content-ID unused", gif, "inline", cid, "", "", "x.gif", N::kDigest, "a.gif"},
      {"in a digest, shown", gif, "inline", cid, "", "", "cid:pic.1@example.org", N::kDigest, ""},
      {"in a Base64 message, no disposition", gif, "", "", "", "", "x.gif", N::kBase64Message,
       "a.gif"},
      {"in a Base64 message, Content-ID unused", gif, "inline", cid, "", "", "x.gif",
       N::kBase64Message, "a.gif"},
      {"in a Base64 message, shown", gif, "", cid, "", "", "cid:pic.1@example.org",
       N::kBase64Message, ""},
      // a picture without a name takes its Content-ID's, or picture-N
      {"unnamed, Outlook's Content-ID", "image/png", "", "<image001.png@01D5A3B2.C4E5F6A0>", "", "",
       "x.gif", N::kMixed, "image001.png"},
      {"unnamed, a bare Content-ID", "image/gif", "inline", "<ii_lq2x3y>", "", "", "x.gif",
       N::kMixed, "ii_lq2x3y.gif"},
      {"unnamed, Content-ID of a path", "image/webp", "", "<../../up@x>", "", "", "x.gif",
       N::kMixed, "up.webp"},
      {"unnamed, no Content-ID", "image/gif", "", "", "", "", "x.gif", N::kMixed, "picture-1.gif"},
      {"unnamed TIFF: its HTML, no file", "image/tiff", "", "<scan@x>", "", "", "x.gif", N::kMixed,
       "scan.tif"},
      {"unnamed, empty Content-ID", "image/jpeg", "attachment", "<@x>", "", "", "x.gif", N::kMixed,
       "picture-1.jpg"},
      {"named no picture, no disposition", "application/octet-stream; name=\"a.dat\"", "", cid, "",
       "", "x.gif", N::kMixed, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.label);
    ClearFolder();
    host_.SetSources.clear();
    host_.Source = Mail(c);
    RenderMail("42", settings_);
    EXPECT_TRUE(messages_.empty());
    if (*c.shown == '\0') {
      EXPECT_TRUE(host_.SetSources.empty());
      EXPECT_TRUE(FolderEntries().empty());
      continue;
    }
    const bool tiff = std::string_view(c.shown).ends_with(".tif");
    EXPECT_EQ(FolderEntries(),
              tiff ? std::vector<std::string>{} : std::vector<std::string>{c.shown});
    ASSERT_EQ(host_.SetSources.size(), 1u);
    EXPECT_NE(host_.SetSources[0].find(Snippet(c.shown)), std::string::npos);
  }
}

// Mails whose pictures were once not shown, and reported "unchanged".
TEST_F(PictureCandidatesTest, FixtureMails) {
  const struct {
    const char* mail;
    std::vector<std::string> files;
    std::vector<std::string> pictures;
  } cases[] = {
      // two GIFs without a Content-Disposition, one without a name
      {"pictures-without-disposition.eml",
       {"logo.gif", "picture-2.gif"},
       {"logo.gif", "checker.gif"}},
      // a phone's plain text with inline pictures whose Content-IDs nothing names
      {"inline-pictures-content-id-unreferenced.eml",
       {"harbour.jpg", "image001.png"},
       {"harbour.jpg", "sunrise.png"}},
      // a saved page: what the page shows by Content-Location is left to it
      {"mhtml-pictures-by-content-location.eml", {"picture-1.bmp"}, {"night.bmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mail);
    ClearFolder();
    host_.SetSources.clear();
    Render(c.mail);
    EXPECT_TRUE(messages_.empty());
    ASSERT_EQ(FolderEntries(), c.files);
    ASSERT_EQ(host_.SetSources.size(), 1u);
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      EXPECT_EQ(Picture(c.files[i]), ReadSample("pictures/" + c.pictures[i])) << c.files[i];
      EXPECT_NE(host_.SetSources[0].find(Snippet(c.files[i])), std::string::npos);
    }
  }
}

// A multipart or a message without a disposition holds parts: it is never
// a picture itself, whatever its parameters say.
TEST_F(PictureCandidatesTest, ContainersAreNoPictures) {
  host_.Source =
      "Subject: containers\r\n"
      "Content-Type: multipart/mixed; boundary=\"m\"; filename=\"a.gif\"\r\n\r\n"
      "--m\r\nContent-Type: message/rfc822; filename=\"b.gif\"\r\n\r\n"
      "Subject: inner\r\n\r\ntext\r\n--m--\r\n";
  RenderMail("42", settings_);
  EXPECT_TRUE(host_.SetSources.empty());
  EXPECT_TRUE(FolderEntries().empty());
}

}  // namespace
}  // namespace quendrix::testing
