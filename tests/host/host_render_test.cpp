// Rendering the bundled samples through the host and the real module: the
// rendered source, the picture files and the preview page.
#include "tests/host/host_fixture.h"

namespace quendrix::testing {
namespace {

constexpr char kMarker[] = "X-Quendrix:ALREADY-ADDED;";

TEST_F(HostTest, TwoPictureAttachmentsAreWrittenAndShownInANewHtmlPart) {
  const ProgramResult run = Host(
      {"--preview", Work("page.html"), "render", Sample("multipart-two-picture-attachments.eml")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "rendered: " + Sample("multipart-two-picture-attachments.eml")))
      << run.err;
  EXPECT_TRUE(Contains(run.out, kMarker)) << run.out;
  EXPECT_TRUE(Contains(run.out, "Content-Description: HTML (Quendrix)")) << run.out;
  EXPECT_EQ(Read(TempFolder() + kSeparator + "sunrise.png"), Picture("sunrise.png"));
  EXPECT_EQ(Read(TempFolder() + kSeparator + "harbour.jpg"), Picture("harbour.jpg"));
  const std::string page = Read(Work("page.html"));
  EXPECT_TRUE(Contains(page, "Two pictures from the trip")) << page;
  // The mail's HTML is the srcdoc of a sandboxed frame, escaped as an attribute.
  EXPECT_TRUE(Contains(page, "sunrise.png&quot;")) << page;
  EXPECT_TRUE(Contains(page, "src=&quot;file:")) << page;
  EXPECT_FALSE(Contains(run.err, "unfreed")) << run.err;
}

TEST_F(HostTest, AUuEncodedPictureInPlainTextIsWrittenAndItsTextRemoved) {
  const ProgramResult run = Host({"render", Sample("plain-text-uu-gif.eml")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "rendered: ")) << run.err;
  EXPECT_TRUE(Contains(run.out, kMarker)) << run.out;
  EXPECT_FALSE(Contains(run.out, "begin 644 checker.gif")) << run.out;
  EXPECT_EQ(Read(TempFolder() + kSeparator + "checker.gif"), Picture("checker.gif"));
}

TEST_F(HostTest, ARenderedMailIsLeftAloneTheSecondTime) {
  const ProgramResult first =
      Host({"--out", Work("once.eml"), "render", Sample("plain-text-uu-gif.eml")});
  ASSERT_EQ(first.status, 0) << first.err;
  const ProgramResult second = Host({"--out", Work("twice.eml"), "render", Work("once.eml")});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(Contains(second.err, "unchanged: " + Work("once.eml"))) << second.err;
  EXPECT_EQ(Read(Work("twice.eml")), Read(Work("once.eml")));
}

TEST_F(HostTest, TheMenuCommandRendersTheShownMail) {
  const ProgramResult run =
      Host({"--menu", "--trace-calls", "render", Sample("multipart-two-picture-attachments.eml")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "rendered: ")) << run.err;
  EXPECT_FALSE(Contains(run.err, "call: BKA_GetCurrentFolder")) << run.err;
  EXPECT_TRUE(Contains(run.out, kMarker));
}

TEST_F(HostTest, SeveralMailsGoToOneFileEachInTheOutFolder) {
  const ProgramResult run =
      Host({"--out", Work("out"), "--preview", Work("pages"), "render",
            Sample("multipart-two-picture-attachments.eml"), Sample("plain-text-uu-gif.eml")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(Read(Work("out", "multipart-two-picture-attachments.eml")), kMarker));
  EXPECT_TRUE(Contains(Read(Work("out", "plain-text-uu-gif.eml")), kMarker));
  EXPECT_TRUE(Contains(Read(Work("pages", "plain-text-uu-gif.eml.html")), "checker.gif"));
}

TEST_F(HostTest, APictureThatCannotBeWrittenFailsTheMailWithItsMessage) {
  // A folder where the picture file should go.
  MakeFolder(TempFolder() + kSeparator + "sunrise.png");
  const std::string mail = Sample("multipart-two-picture-attachments.eml");
  const ProgramResult run = Host({"render", mail});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(Contains(run.err, "message: Error in refresh mail!\n")) << run.err;
  EXPECT_TRUE(Contains(run.err, "failed: " + mail)) << run.err;
  EXPECT_FALSE(Contains(run.err, "debug:")) << run.err;
  EXPECT_EQ(run.out, Read(mail));
  // --debug tells why, before the fixed message.
  const ProgramResult debug = Host({"--debug", "render", mail});
  EXPECT_EQ(debug.status, 3) << debug.err;
  const std::size_t reason =
      debug.err.find("debug: rendering a mail: cannot write the picture file " + TempFolder() +
                     kSeparator + "sunrise.png\n");
  EXPECT_NE(reason, std::string::npos) << debug.err;
  EXPECT_LT(reason, debug.err.find("message: Error in refresh mail!\n")) << debug.err;
}

TEST_F(HostTest, AMessageNeitherWaitsNorGetsLostWithOrWithoutADisplay) {
  // No --close-messages: a box that waited for a click would stop the run,
  // and without a display the system shows none.
  MakeFolder(TempFolder() + kSeparator + "sunrise.png");
  const std::string mail = Sample("multipart-two-picture-attachments.eml");
  for (const bool display : {true, false}) {
    SCOPED_TRACE(display ? "with the display" : "without a display");
    const ProgramResult run =
        RunProgram(kHostProgram, {"--temp", TempFolder(), "render", mail}, "", work_,
                   display ? std::vector<std::string>{} : std::vector<std::string>{"DISPLAY"});
    EXPECT_EQ(run.status, 3) << run.err;
    const std::string message = "message: Error in refresh mail!\n";
    const std::size_t first = run.err.find(message);
    EXPECT_NE(first, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(message, first + 1), std::string::npos) << "reported twice: " << run.err;
    EXPECT_TRUE(Contains(run.err, "failed: " + mail)) << run.err;
  }
}

TEST_F(HostTest, AUuPictureThatCannotBeWrittenShowsTheChineseMessage) {
  MakeFolder(TempFolder() + kSeparator + "checker.gif");
  const ProgramResult run = Host({"render", Sample("plain-text-uu-gif.eml")});
  EXPECT_EQ(run.status, 3) << run.err;
  // "保存文件失败!" from its GBK bytes.
  EXPECT_TRUE(Contains(run.err,
                       "message: \xE4\xBF\x9D\xE5\xAD\x98\xE6\x96\x87\xE4\xBB\xB6"
                       "\xE5\xA4\xB1\xE8\xB4\xA5!\n"))
      << run.err;
}

#if defined(_WIN32)
TEST_F(HostTest, MailAndTemporaryFolderNamesBeyondAsciiWork) {
  // "Bilder-\xE4" and "Gr\xFC\xDF" are ANSI (code page 1252) names.
  const std::string mail = Work("Gr\xFC\xDF.eml");
  platform::WriteWholeFile(mail, Read(Sample("multipart-two-picture-attachments.eml")));
  const std::string temp = Work("Bilder-\xE4");
  const ProgramResult run =
      RunProgram(kHostProgram, {"--close-messages", "--temp", temp, "render", mail}, "", work_);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Read(temp + "\\sunrise.png"), Picture("sunrise.png"));
}
#endif

// The plug-in is handed a mail as text that ends at the first NUL: a mail
// holding one would come back cut there. It is kept as it was, with its
// pictures unwritten, and the run says why. (Not "nul.eml": Windows takes
// that name for its null device.)
TEST_F(HostTest, AMailHoldingANulByteIsKeptWholeAndNamed) {
  std::string mail = Read(Sample("plain-text-uu-gif.eml"));
  const std::size_t nul = mail.size();
  mail += std::string("after the NUL\0 the rest\r\n", 25) + "more text\r\n";
  platform::WriteWholeFile(Work("zero.eml"), mail);
  const ProgramResult run = Host({"--out", Work("out.eml"), "render", Work("zero.eml")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "warning: " + Work("zero.eml") + " holds a NUL byte (byte " +
                                    std::to_string(nul + 14) + ")"))
      << run.err;
  EXPECT_TRUE(Contains(run.err, "unchanged: " + Work("zero.eml"))) << run.err;
  EXPECT_EQ(Read(Work("out.eml")), mail);
  EXPECT_FALSE(platform::FileExists(TempFolder() + kSeparator + "checker.gif"));
}

}  // namespace
}  // namespace quendrix::testing
