// An mbox archive through the host: every mail in it rendered, and the
// archive written again in order with its envelope lines and quoting.
#include "tests/host/host_fixture.h"

namespace quendrix::testing {
namespace {

constexpr char kMarker[] = "X-Quendrix:ALREADY-ADDED;";

// The sample with its line ends made LF, as mbox files have them.
std::string AsMboxText(std::string mail) {
  std::string text;
  for (char c : mail) {
    if (c != '\r') text += c;
  }
  return text;
}

class HostMboxTest : public HostTest {
 protected:
  // Three mails: pictures, plain text with envelope-like body lines, and a
  // UU picture; the last one without a blank line at the end of the file.
  std::string WriteArchive() {
    const std::string archive = "From ada@example.org Sat Dec 12 08:30:00 2026\n" +
                                AsMboxText(Read(Sample("multipart-two-picture-attachments.eml"))) +
                                "\n" +
                                "From bo@example.net Sat Dec 12 09:00:00 2026\n"
                                "From: bo@example.net\n"
                                "Subject: quoting\n"
                                "\n"
                                ">From here on the body reads like an envelope.\n"
                                ">>From this one was quoted twice.\n"
                                "From: not a header, just text\n"
                                "\n"
                                "From carl@example.com Sat Dec 12 10:00:00 2026\n" +
                                AsMboxText(Read(Sample("plain-text-uu-gif.eml")));
    platform::WriteWholeFile(Work("box.mbox"), archive);
    return archive;
  }
};

TEST_F(HostMboxTest, EveryMailIsRenderedAndTheArchiveKeepsItsOrderAndEnvelopes) {
  WriteArchive();
  const ProgramResult run = Host({"--out", Work("out.mbox"), "render", Work("box.mbox")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string box = Work("box.mbox");
  EXPECT_TRUE(Contains(
      run.err, "rendered: " + box + "#1\nunchanged: " + box + "#2\nrendered: " + box + "#3\n"))
      << run.err;
  EXPECT_EQ(Read(TempFolder() + kSeparator + "sunrise.png"), Picture("sunrise.png"));
  EXPECT_EQ(Read(TempFolder() + kSeparator + "checker.gif"), Picture("checker.gif"));

  const std::string out = Read(Work("out.mbox"));
  const std::size_t first = out.find("From ada@example.org Sat Dec 12 08:30:00 2026\n");
  const std::size_t second = out.find("\n\nFrom bo@example.net Sat Dec 12 09:00:00 2026\n");
  const std::size_t third = out.find("\n\nFrom carl@example.com Sat Dec 12 10:00:00 2026\n");
  EXPECT_EQ(first, 0u) << out;
  ASSERT_NE(second, std::string::npos) << out;
  ASSERT_NE(third, std::string::npos) << out;
  EXPECT_LT(second, third);
  EXPECT_TRUE(Contains(out.substr(0, second), kMarker));
  EXPECT_FALSE(Contains(out.substr(second, third - second), kMarker));
  EXPECT_TRUE(Contains(out.substr(third), kMarker));
  EXPECT_FALSE(Contains(out, "\r\n")) << "the archive's line ends changed";
  // Body lines that read like envelopes stay quoted, one mark more each.
  EXPECT_TRUE(Contains(out, "\n>From here on the body")) << out;
  EXPECT_TRUE(Contains(out, "\n>>From this one was quoted twice")) << out;
  EXPECT_TRUE(Contains(out, "\nFrom: not a header")) << "only \"From \" is quoted";
}

// The plug-in gets each mail without its envelope and with quoting undone.
TEST_F(HostMboxTest, EachMailReachesThePlugInUnquoted) {
  WriteArchive();
  const ProgramResult run =
      Host({"--same-folder", "--preview", Work("pages"), "render", Work("box.mbox")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = Read(Work("pages", "box.mbox-2.html"));
  EXPECT_TRUE(Contains(page, ">\nFrom here on the body")) << page;
  EXPECT_TRUE(Contains(page, "\n&gt;From this one was quoted twice")) << page;
  // Left unchanged, the archive comes back as it was, byte for byte.
  EXPECT_EQ(run.out, WriteArchive());
}

// "From  : John Doe <...>" is a header field with blanks before its colon,
// not an envelope: the file is one mail, rendered, its first line kept.
TEST_F(HostMboxTest, AFromFieldWithBlanksBeforeItsColonIsAMail) {
  const std::string mail = Read(Sample("from-header-with-blanks-is-a-mail.eml"));
  const ProgramResult run = Host({"render", Sample("from-header-with-blanks-is-a-mail.eml")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "rendered: ")) << run.err;
  EXPECT_EQ(run.out.rfind("From  : John Doe <jdoe@machine.example>\r\n", 0), 0u) << run.out;
  EXPECT_TRUE(Contains(run.out, kMarker));
  EXPECT_EQ(SortedNames(TempFolder()), std::vector<std::string>{"hello.gif"});
}

// A byte-order mark before the first envelope: still an archive, and the
// mark stays first. Only envelope lines part mails, so the second mail's
// "From  :" field stays in it.
TEST_F(HostMboxTest, AnArchiveAfterAByteOrderMarkIsRenderedAndKeepsTheMark) {
  const std::string box =
      Sample(std::string("archives") + kSeparator + "bom-before-mbox-envelope-rendered.mbox");
  const ProgramResult run = Host({"--out", Work("out.mbox"), "render", box});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "rendered: " + box + "#1\nrendered: " + box + "#2\n")) << run.err;
  EXPECT_FALSE(Contains(run.err, "#3")) << run.err;
  EXPECT_EQ(SortedNames(TempFolder()), (std::vector<std::string>{"first.gif", "second.gif"}));
  const std::string out = Read(Work("out.mbox"));
  EXPECT_EQ(out.rfind("\xEF\xBB\xBF"
                      "From jdoe@machine.example Fri Nov 21 09:55:06 1997\n",
                      0),
            0u)
      << out;
  const std::size_t second = out.find("\n\nFrom mary@example.net Fri Nov 21 10:01:10 1997\n");
  ASSERT_NE(second, std::string::npos) << out;
  // The field is quoted in the archive as every line starting "From " is,
  // and read back unquoted.
  EXPECT_TRUE(Contains(out.substr(second), "\n>From  : Mary Smith <mary@example.net>\n")) << out;
}

std::string Archive(const std::string& name) {
  return kSamplesFolder + kSeparator + "archives" + kSeparator + name;
}

// An old Mac archive: lone CRs end its lines. Both mails are found, the
// picture is written, the output keeps CR line ends, and rendered in place
// a second time the archive stays as it is.
TEST_F(HostMboxTest, LoneCarriageReturnsEndTheLinesOfAnArchive) {
  const std::string box = Archive("old-mac-lone-cr-line-ends.mbox");
  const ProgramResult run = Host({"--out", Work("out.mbox"), "render", box});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "rendered: " + box + "#1\nunchanged: " + box + "#2\n")) << run.err;
  EXPECT_EQ(Read(TempFolder() + kSeparator + "checker.gif"), Picture("checker.gif"));
  const std::string out = Read(Work("out.mbox"));
  EXPECT_EQ(out.find('\n'), std::string::npos) << "a line end the archive does not use";
  EXPECT_TRUE(Contains(out, kMarker));
  EXPECT_TRUE(Contains(out, "\r\rFrom bo@example.net Sat Dec 12 11:00:00 2026\r")) << out;
  EXPECT_TRUE(Contains(out, "\r>From here on, a line")) << out;

  const std::string once = Read(Work("out.mbox"));
  const ProgramResult again = Host({"--out", Work("out.mbox"), "render", Work("out.mbox")});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Read(Work("out.mbox")), once) << "rendered again, the archive changed";
}

// "From sender" without a date, then header fields: one mail with its
// envelope line, which stays first.
TEST_F(HostMboxTest, AnEnvelopeWithoutADateBeforeHeaderFieldsIsAMailWithItsEnvelope) {
  const std::string box = Archive("envelope-without-date-single-mail.mbox");
  const ProgramResult run = Host({"render", box});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "rendered: " + box + "#1\n")) << run.err;
  EXPECT_EQ(run.out.rfind("From carl@example.com\nFrom: Carl Nystrom", 0), 0u) << run.out;
  EXPECT_TRUE(Contains(run.out, kMarker));
  EXPECT_EQ(Read(TempFolder() + kSeparator + "checker.gif"), Picture("checker.gif"));
}

// Body lines that start "From " but carry no date (time of day and year)
// part no mails, even unquoted.
TEST_F(HostMboxTest, OnlyEnvelopeLinesWithADatePartMails) {
  const std::string box = Archive("unquoted-from-lines-without-date-stay-in-the-mail.mbox");
  const ProgramResult run = Host({"--same-folder", "render", box});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "unchanged: " + box + "#1\nunchanged: " + box + "#2\n")) << run.err;
  EXPECT_FALSE(Contains(run.err, "#3")) << run.err;
  EXPECT_EQ(run.out, Read(box));
}

// A rendered mail of an archive goes into the archive's line ends and
// quoting; the plug-in itself got it with CR LF, so the UU picture is found.
TEST_F(HostMboxTest, AnArchivesMailsReachThePlugInWithCrLf) {
  WriteArchive();
  const ProgramResult run =
      Host({"--preview", Work("pages") + kSeparator, "render", Work("box.mbox")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(SortedNames(Work("pages")),
            (std::vector<std::string>{"box.mbox-1.html", "box.mbox-2.html", "box.mbox-3.html"}));
  EXPECT_FALSE(Contains(run.out, "\r")) << "the archive's line ends changed";
}

}  // namespace
}  // namespace quendrix::testing
