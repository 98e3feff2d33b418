// The preview page shows a mail as its writer meant it: every text read in
// its own charset, the mail's own Date, plain text beside HTML, and a page
// that lets no script of the mail run.
#include <fstream>

#include "tests/host/host_fixture.h"

namespace quendrix::testing {
namespace {

// One mail and what its page must and must not hold (UTF-8, as the page
// writes it; the header rows escaped as HTML text).
struct PreviewCase {
  // Becomes the file name of the mail and of its page, so each case needs its own: two with the
  // same name would write to one file and lose the first.
  const char* name;
  // Written to disk as a C string, so it ends at its first NUL. The bytes outside ASCII are in
  // whatever charset the case is about, not always UTF-8.
  const char* mail;
  // Each entry is looked for on its own anywhere in the page; the order of the entries and the
  // distance between them are not tested.
  std::vector<std::string> shown;
  // Texts that must be nowhere in the page, such as the plain alternative when the HTML one was
  // chosen. An empty list tests nothing.
  std::vector<std::string> hidden;
};

const std::vector<PreviewCase>& Cases() {
  static const std::vector<PreviewCase> cases = {
      {"date-keeps-minutes-and-zone",
       "From: a@example.org\nDate: Sat, 12 Dec 2026 09:30 +0900\n\nHello.\n",
       {"<th>Date</th><td>Sat, 12 Dec 2026 09:30 +0900</td>"},
       {"15:00"}},
      {"date-with-comment-and-encoded-word",
       "From: a@example.org\nDate: Sat, 12 Dec 2026 09:30:05 +0100 (=?UTF-8?Q?M=C3=BCnchen?=)\n"
       "\nHello.\n",
       {"<td>Sat, 12 Dec 2026 09:30:05 +0100 (M\xC3\xBCnchen)</td>"},
       {}},
      {"raw-8bit-header-in-the-text-charset",
       "From: \xE9\xD7\xC1\xCE <ivan@example.ru>\nSubject: \xF0\xD2\xC9\xD7\xC5\xD4\n"
       "Content-Type: text/plain; charset=KOI8-R\n\n\xF0\xD2\xC9\xD7\xC5\xD4!\n",
       {"<td>\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD &lt;ivan@example.ru&gt;</td>",
        "<td>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</td>",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!"},
       {}},
      {"raw-utf8-header",
       "From: a@example.org\nSubject: Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x8C\x85\n"
       "Content-Type: text/plain; charset=ISO-8859-1\n\nHi.\n",
       {"<td>Gr\xC3\xBC\xC3\x9F\x65 \xF0\x9F\x8C\x85</td>"},
       {}},
      {"encoded-words-in-their-charsets",
       "From: =?ISO-8859-7?Q?=C5=EB=DD=ED=E7?= <e@example.gr>\n"
       "To: =?KOI8-R?B?6dfBzg==?= <i@example.ru>, =?UTF-8?Q?J=C3=B6rg?= <j@example.de>\n"
       "Cc: =?windows-1250?Q?=8Aimon?= <s@example.cz>\n"
       "Subject: =?ISO-8859-2?Q?=A3=F3d=BC?=\n\nHi.\n",
       {"<td>\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7 &lt;e@example.gr&gt;</td>",
        "<td>\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD &lt;i@example.ru&gt;, J\xC3\xB6rg "
        "&lt;j@example.de&gt;</td>",
        "<th>Cc</th><td>\xC5\xA0imon &lt;s@example.cz&gt;</td>",
        "<td>\xC5\x81\xC3\xB3\x64\xC5\xBA</td>"},
       {}},
      {"every-from-line-is-shown",
       "From: boss@example.org\nFrom: mallory@example.net\n\nPay.\n",
       {"<td>boss@example.org, mallory@example.net</td>"},
       {}},
      {"plain-text-beside-html",
       "From: a@example.org\nContent-Type: multipart/mixed; boundary=\"bb\"\n\n--bb\n"
       "Content-Type: text/plain; charset=ISO-8859-7\nContent-Transfer-Encoding: 8bit\n\n"
       "\xC1\xED\xE1\xF4\xEF\xEB\xDE & <more>\n--bb\n"
       "Content-Type: text/html; charset=KOI8-R\n\n<p>\xF2\xC1\xD3\xD3\xD7\xC5\xD4</p>\n--bb--\n",
       {"<pre class=\"part\">\n\xCE\x91\xCE\xBD\xCE\xB1\xCF\x84\xCE\xBF\xCE\xBB\xCE\xAE &amp; "
        "&lt;more&gt;",
        "&lt;p&gt;\xD0\xA0\xD0\xB0\xD1\x81\xD1\x81\xD0\xB2\xD0\xB5\xD1\x82&lt;/p&gt;"},
       {}},
      {"only-the-chosen-alternative",
       "From: a@example.org\nContent-Type: multipart/alternative; boundary=\"bb\"\n\n--bb\n"
       "Content-Type: text/plain\n\nthe plain alternative\n--bb\n"
       "Content-Type: text/html\n\n<p>the html alternative</p>\n--bb\n"
       "Content-Type: application/x-unknown\n\nnone of ours\n--bb--\n",
       {"the html alternative"},
       {"the plain alternative", "none of ours"}},
      {"utf8-part-keeps-characters-beyond-16-bits",
       "From: a@example.org\nContent-Type: text/plain; charset=utf-8\n"
       "Content-Transfer-Encoding: base64\n\n8J+MhSBzdW5yaXNlIOKAlCBlbmQgwP8K\n",
       {"\xF0\x9F\x8C\x85 sunrise \xE2\x80\x94 end \xEF\xBF\xBD\xEF\xBF\xBD"},
       {}},
      {"unlabelled-html-names-its-charset-in-meta",
       "From: a@example.org\nContent-Type: text/html\n\n"
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">"
       "</head><body>\xF2\xC1\xD3\xD3\xD7\xC5\xD4</body></html>\n",
       {"\xD0\xA0\xD0\xB0\xD1\x81\xD1\x81\xD0\xB2\xD0\xB5\xD1\x82"},
       {}},
      {"east-asian-raw-header-bytes",
       "From: \x8E\x52\x93\x63 <y@example.jp>\nSubject: \x1B$B<L??$G$9\x1B(B\n"
       "Content-Type: text/plain; charset=Shift_JIS\n\n\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\n",
       {"<td>\xE5\xB1\xB1\xE7\x94\xB0 &lt;y@example.jp&gt;</td>",
        "<td>\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xA7\xE3\x81\x99</td>",
        "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"},
       {}},
      {"east-asian-encoded-words",
       "From: a@example.org\nSubject: =?iso-2022-jp?B?GyRCPEw/PyRHJDkbKEI=?= =?gb2312?B?1dXGrA==?= "
       "/ "
       "=?big5?B?t9Ok+Q==?= / =?euc-kr?B?u+fB+A==?=\n\nHi.\n",
       {"<td>\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xA7\xE3\x81\x99\xE7\x85\xA7\xE7\x89\x87 / "
        "\xE7\x85\xA7\xE7\x89\x87 / \xEC\x82\xAC\xEC\xA7\x84</td>"},
       {}},
      {"unlabelled-html-names-east-asian-charset-in-meta",
       "From: a@example.org\nContent-Type: text/html\n\n"
       "<html><head><meta charset=\"euc-jp\"></head><body>\xC4\xAB\xC6\xFC</body></html>\n",
       {"\xE6\x9C\x9D\xE6\x97\xA5"},
       {}},
      // Raw 8-bit bytes in an encoded word are in the word's charset, read
      // once; a UTF-8 word keeps characters beyond U+FFFF.
      {"encoded-word-with-raw-8bit-bytes",
       "From: =?iso-8859-1?Q?J=FCrgen_M\xFCller?= <jm@example.de>\n"
       "Subject: =?UTF-8?B?8J+MhSBTb25uZW5hdWZnYW5n?=\n\nHallo.\n",
       {"<td>J\xC3\xBCrgen M\xC3\xBCller &lt;jm@example.de&gt;</td>",
        "<td>\xF0\x9F\x8C\x85 Sonnenaufgang</td>"},
       {"M\xC3\x83\xC2\xBC"}},
      {"utf-7-by-its-rfc-1642-name",
       "From: a@example.org\nContent-Type: text/plain; charset=unicode-1-1-utf-7\n\n"
       "Caf+AOk- au lait\n",
       {"Caf\xC3\xA9 au lait"},
       {}},
      // Pictures an HTML part names by Content-ID load as data: addresses;
      // a TIFF picture, which no browser shows, is a placeholder naming it.
      {"cid-pictures-load-in-the-frame",
       "From: a@example.org\nSubject: Logo\nContent-Type: multipart/related; boundary=r\n\n--r\n"
       "Content-Type: text/html\n\n<p><img src=\"cid:logo@example.org\"><img "
       "src='CID:scan%40example.org'>"
       "<img src=\"cid:elsewhere@example.org\"></p>\n--r\n"
       "Content-Type: image/gif\nContent-ID: <logo@example.org>\nContent-Transfer-Encoding: "
       "base64\n\n"
       "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==\n--r\n"
       "Content-Type: image/tiff; name=scan.tif\nContent-ID: <scan@example.org>\n"
       "Content-Transfer-Encoding: base64\n\nSUkqAAgAAAA=\n--r--\n",
       {"src=&quot;data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///"
        "yH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==&quot;",
        "src=&#39;data:image/svg+xml,", "TIFF%20picture%20%E2%80%9Cscan.tif%E2%80%9D",
        "cid:elsewhere@example.org"},
       {"cid:logo", "SUkqAAgAAAA"}},
      // A picture's type from the mail never breaks out of the markup its
      // address stands in.
      {"cid-picture-type-stays-in-its-attribute",
       "From: a@example.org\nContent-Type: multipart/related; boundary=r\n\n--r\n"
       "Content-Type: text/html\n\n<img src=\"cid:x@example.org\">\n--r\n"
       "Content-Type: image/gif\"><b>bold\nContent-ID: <x@example.org>\n"
       "Content-Transfer-Encoding: base64\n\nR0lGODlhAQABAAAAACw=\n--r--\n",
       {"src=&quot;data:image/png;base64,R0lGODlhAQABAAAAACw=&quot;"},
       {"&lt;b&gt;bold"}},
      // The title is the Subject; fields the mail lacks get no row.
      {"title-is-the-subject",
       "From: a@example.org\nSubject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_&_more?=\n\nHi.\n",
       {"<title>Gr\xC3\xBC\xC3\x9F\x65 &amp; more</title>",
        "<tr><th>From</th><td>a@example.org</td></tr>\n<tr><th>Subject</th>"},
       {"<th>To</th>", "<th>Date</th>", "<th>Cc</th>"}},
      {"no-header-no-rows",
       "X-Note: no field the page shows\n\nA text without a header.\n",
       {"<title>Quendrix preview</title>", "A text without a header."},
       {"<table", "<th>"}},
      // Bodies read as text, whole: a delivery report's status, whose first
      // block is no header; a multipart whose first delimiter never comes;
      // a Content-Type without a subtype.
      {"delivery-status-shown-whole",
       "From: MAILER-DAEMON@example.org\nContent-Type: multipart/report; "
       "report-type=delivery-status; boundary=r\n\n--r\nContent-Type: text/plain\n\n"
       "Your mail could not be delivered.\n--r\nContent-Type: message/delivery-status\n\n"
       "Reporting-MTA: dns; mx.example.org\n\nFinal-Recipient: rfc822; bob@example.org\n"
       "Action: failed\n--r--\n",
       {"Your mail could not be delivered.",
        "Reporting-MTA: dns; mx.example.org\r\n\r\nFinal-Recipient: rfc822; bob@example.org"},
       {}},
      {"multipart-without-its-first-delimiter",
       "From: a@example.org\nContent-Type: multipart/alternative; boundary=never\n\n"
       "The text of a mail whose parts never begin.\n",
       {"The text of a mail whose parts never begin."},
       {}},
      {"content-type-without-subtype",
       "From: a@example.org\nContent-Type: text\n\nText all the same.\n",
       {"Text all the same."},
       {}},
      {"digest-part-is-a-message",
       "From: a@example.org\nContent-Type: multipart/digest; boundary=d\n\n--d\n\n"
       "From: carl@example.org\nSubject: Meeting moved\n\nThe meeting is on Friday.\n--d--\n",
       {"The meeting is on Friday."},
       {"Subject: Meeting moved"}},
      {"unlabelled-utf8-text",
       "From: a@example.org\n\nna\xC3\xAFve caf\xC3\xA9\n",
       {"na\xC3\xAFve caf\xC3\xA9"},
       {}},
  };
  return cases;
}

// Whether text is well-formed UTF-8, as the page declares it to be.
bool IsUtf8(const std::string& text) {
  // Walks from one lead byte to the next; the step is the length of the sequence just checked. An
  // empty text passes.
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte alone gives the length: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3 and 0xF0
    // gives 4. Bytes from 0x80 to 0xBF also come out as 2 here, and the next line refuses them.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // Below 0xC2 are stray continuation bytes and the leads C0 and C1, which could only encode
    // ASCII in too many bytes; above 0xF4 lies nothing Unicode has. The size check must come
    // before the inner loop, which reads ahead: "\xE2\x80" at the end of the text needs 3 bytes,
    // has 2, and is refused.
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      // A continuation byte has 10 as its top two bits, so 0x80 to 0xBF pass.
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// A test calls RenderCases first, which writes the mails and runs the host once, and then reads
// single pages with Page. Nothing is kept between tests, so each one renders for itself.
class HostPreviewTest : public HostTest {
 protected:
  // Every case's mail in one folder, rendered in one run; the pages by name.
  void RenderCases() {
    // The folder has to be there before the loop, since an ofstream creates no folders and would
    // fail without a word.
    MakeFolder(Work("mails"));
    for (const PreviewCase& c : Cases()) {
      // Binary mode keeps the line ends and raw bytes as the case has them on Windows too. The
      // stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before the host reads it.
      std::ofstream(Work("mails", std::string(c.name) + ".eml"), std::ios::binary) << c.mail;
    }
    const ProgramResult run = Host({"--out", Work("out") + kSeparator, "--preview",
                                    Work("pages") + kSeparator, "render", Work("mails")});
    // ASSERT_EQ returns from this function only, which is why it has to be void; the calling test
    // still goes on to its own checks.
    ASSERT_EQ(run.status, 0) << run.err;
  }
  std::string Page(const char* name) {
    // The page is named after the whole file name of the mail: case "raw-utf8-header" is mail
    // "raw-utf8-header.eml" and page "raw-utf8-header.eml.html".
    return Read(Work("pages", std::string(name) + ".eml.html"));
  }
};

TEST_F(HostPreviewTest, EveryTextIsReadInItsOwnCharset) {
  RenderCases();
  for (const PreviewCase& c : Cases()) {
    const std::string page = Page(c.name);
    // Checked for the whole page, so a byte left in its old charset is caught even outside the
    // texts listed. The checks are EXPECTs, so one bad case does not hide those after it.
    EXPECT_TRUE(IsUtf8(page)) << c.name;
    for (const std::string& text : c.shown) EXPECT_TRUE(Contains(page, text)) << c.name << page;
    for (const std::string& text : c.hidden) EXPECT_FALSE(Contains(page, text)) << c.name << page;
  }
}

// A TIFF picture gets its snippet but no file: on the page the snippet's
// picture is a placeholder that names it, not a broken image.
TEST_F(HostPreviewTest, ATiffPictureOfTheRenderIsAPlaceholder) {
  const ProgramResult run =
      Host({"--temp", Work("temp") + kSeparator, "--out", Work("out.eml"), "--preview",
            Work("page.html"), "render", Sample("render-tiff-attachment.eml")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = Read(Work("page.html"));
  EXPECT_TRUE(Contains(page, "data:image/svg+xml,")) << page;
  EXPECT_TRUE(Contains(page, "TIFF%20picture%20%E2%80%9Cscan.tiff%E2%80%9D")) << page;
  EXPECT_FALSE(Contains(page, "scan.tiff&quot; align")) << page;
}

// The page's policy allows one script, its own, by hash; the frames' policy
// and sandbox allow none, so a mail that copies the page's script gets
// nothing from it.
TEST_F(HostPreviewTest, OnlyThePagesOwnScriptIsAllowed) {
  RenderCases();
  // This case has an HTML part beside its plain text, so its page holds a frame to look into.
  const std::string page = Page("plain-text-beside-html");
  EXPECT_TRUE(Contains(page, "; script-src 'sha256-")) << page;
  // These two are searched in the whole page, so they cover the page's own policy as well as the
  // sandbox attributes of its frames.
  EXPECT_FALSE(Contains(page, "unsafe-eval")) << page;
  EXPECT_FALSE(Contains(page, "allow-scripts")) << page;
  // The frame's own document: its policy, escaped in srcdoc, names no script.
  const std::size_t frame = page.find("srcdoc=\"");
  ASSERT_NE(frame, std::string::npos) << page;
  // Searching from the frame on passes over the page's own policy, which does name a script.
  const std::size_t policy = page.find("Content-Security-Policy", frame);
  ASSERT_NE(policy, std::string::npos) << page;
  // The frame's markup is escaped inside srcdoc, so the tag with the policy ends at "&gt;" and not
  // at a bare ">". Cutting there keeps the mail's own text out of the checks below.
  const std::string frame_policy = page.substr(policy, page.find("&gt;", policy) - policy);
  EXPECT_TRUE(Contains(frame_policy, "default-src &#39;none&#39;;")) << frame_policy;
  // With no script-src, a browser falls back to default-src for scripts, and that is 'none'.
  EXPECT_FALSE(Contains(frame_policy, "script-src")) << frame_policy;
}

}  // namespace
}  // namespace quendrix::testing
