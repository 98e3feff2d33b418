// What the host tells of a run: status lines that say what became of each
// mail and its output, the worst outcome as the exit status, and the
// conventions of a command-line tool (--version, -q, -o, standard input).
#include "tests/host/host_fixture.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quendrix::testing {
namespace {

constexpr char kMarker[] = "X-Quendrix:ALREADY-ADDED;";

// A failed render (3) outweighs a file that is no mail (2), whatever their
// order on the command line.
TEST_F(HostTest, TheWorstOutcomeGivesTheExitStatus) {
  MakeFolder(TempFolder() + kSeparator + "sunrise.png");  // the picture cannot be written
  platform::WriteWholeFile(Work("binary.png"), Picture("sunrise.png"));
  const std::string failing = Sample("multipart-two-picture-attachments.eml");
  for (const bool failing_first : {true, false}) {
    const std::vector<std::string> mails =
        failing_first ? std::vector<std::string>{failing, Work("binary.png")}
                      : std::vector<std::string>{Work("binary.png"), failing};
    std::vector<std::string> args{"--out", Work("mix") + kSeparator, "render"};
    args.insert(args.end(), mails.begin(), mails.end());
    const ProgramResult run = Host(args);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(Contains(run.err, "failed: " + failing)) << run.err;
    EXPECT_TRUE(Contains(run.err, Work("binary.png") + " is not a mail")) << run.err;
  }
}

// Beside the plug-in's own message, the host names the file and the reason.
TEST_F(HostTest, APictureThatCannotBeWrittenIsNamedWithItsReason) {
  const std::string blocked = TempFolder() + kSeparator + "sunrise.png";
  MakeFolder(blocked);
  const ProgramResult run = Host({"render", Sample("multipart-two-picture-attachments.eml")});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(Contains(run.err, "message: Error in refresh mail!\n")) << run.err;
#if defined(_WIN32)
  EXPECT_TRUE(Contains(run.err, "cannot write the picture " + blocked + ": it is a folder\n"))
      << run.err;
#else
  EXPECT_TRUE(Contains(run.err, "cannot write the picture " + blocked + ": Is a directory\n"))
      << run.err;
#endif
}

TEST_F(HostTest, QuietShowsOnlyTheFailures) {
  MakeFolder(TempFolder() + kSeparator + "sunrise.png");
  const std::string failing = Sample("multipart-two-picture-attachments.eml");
  const std::string good = Sample("plain-text-uu-gif.eml");
  for (const char* quiet : {"-q", "--quiet"}) {
    const ProgramResult run =
        Host({quiet, "--out", Work("q") + kSeparator, "render", good, failing});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_TRUE(Contains(run.err, "failed: " + failing)) << run.err;
    EXPECT_FALSE(Contains(run.err, "rendered:")) << run.err;
  }
}

TEST_F(HostTest, VersionNamesTheHostAndThePlugIn) {
  const ProgramResult run = Host({"--version"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("quendrix-host 3.0.0c\n", 0), 0u) << run.out;
  EXPECT_TRUE(Contains(run.out, "plug-in: quendrix (in c++) 3.0.0c")) << run.out;
}

TEST_F(HostTest, ShortOutOptionTakesItsValueApartOrJoined) {
  const std::string mail = Sample("plain-text-uu-gif.eml");
  ASSERT_EQ(Host({"-o", Work("apart.eml"), "render", mail}).status, 0);
  ASSERT_EQ(Host({"-o" + Work("joined.eml"), "render", mail}).status, 0);
  EXPECT_TRUE(Contains(Read(Work("apart.eml")), kMarker));
  EXPECT_TRUE(Contains(Read(Work("joined.eml")), kMarker));
}

TEST_F(HostTest, WithoutAMailStandardInputIsRead) {
  const std::string mail = Read(Sample("plain-text-uu-gif.eml"));
  const ProgramResult run = Host({"--same-folder", "render"}, mail);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, mail);
  EXPECT_TRUE(Contains(run.err, "unchanged: -\n")) << run.err;
}

// info tells a user what the plug-in is; the record's bytes are for --debug.
TEST_F(HostTest, InfoShowsNameVersionAndMenuItem) {
  const ProgramResult run = Host({"info"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "name: quendrix (in c++)\nversion: 3.0.0c\n"
            "description: This is a plugin for showing the images enclosed with the mail.\n"
            "menu item: \xE5\x88\xB7\xE6\x96\xB0\xE9\x82\xAE\xE4\xBB\xB6\n");
}

// Help in a user's words: no callback, host function or type code.
TEST_F(HostTest, HelpSpeaksAUsersWords) {
  const ProgramResult run = Host({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* internal : {"BKA_", "BKC_", "type code", "callback", "BKA", "record"}) {
    EXPECT_FALSE(Contains(run.out, internal)) << internal;
  }
  for (const char* word : {"-o, --out", "-q, --quiet", "--version", "--debug", "standard input",
                           "worst outcome", "symbolic link", "renamed"}) {
    EXPECT_TRUE(Contains(run.out, word)) << word;
  }
}

#if !defined(_WIN32)

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The host as the user nobody, when the tests run as root (who may write
// anywhere): a folder closed to that user is then closed to the host.
ProgramResult RunAsNobody(std::vector<std::string> args, const std::string& work) {
  if (geteuid() != 0) return RunProgram(kHostProgram, args, "", work);
  args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", kHostProgram});
  return RunProgram("/usr/bin/setpriv", args, "", work);
}

class HostAsUserTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    if (geteuid() == 0 && !platform::FileExists("/usr/bin/setpriv"))
      GTEST_SKIP() << "as root, only setpriv can play a user whom folders refuse";
    chmod(work_.c_str(), 0777);
    chmod(MakeFolder(TempFolder()).c_str(), 0777);
    module_ = CopyModule("plug", kModuleName);
    mail_ = Work("m.eml");
    platform::WriteWholeFile(mail_, Read(Sample("plain-text-uu-gif.eml")));
    chmod(MakeFolder(Work("locked")).c_str(), 0555);
  }
  void TearDown() override {
    chmod(Work("locked").c_str(), 0755);
    HostTest::TearDown();
  }
  ProgramResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> all{"--plugin", module_, "--temp", TempFolder()};
    all.insert(all.end(), args.begin(), args.end());
    return RunAsNobody(all, work_);
  }
  std::string module_;
  std::string mail_;
};

TEST_F(HostAsUserTest, AnOutputRefusedItsPermissionFailsTheMailWithTheReason) {
  const ProgramResult run = Run({"--out", Work("locked", "out.eml"), "render", mail_});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(Contains(run.err, "failed: " + mail_ + " (cannot write " + Work("locked", "out.eml") +
                                    ": Permission denied)\n"))
      << run.err;
  EXPECT_FALSE(Contains(run.err, "rendered:")) << run.err;
}

// The folder is named once with mkdir's reason, not once per mail.
TEST_F(HostAsUserTest, AFolderThatCannotBeMadeIsNamedOnceWithTheSystemsReason) {
  const std::string second = Work("second.eml");
  platform::WriteWholeFile(second, Read(mail_));
  const std::string folder = Work("locked", "sub");
  const ProgramResult run = Run({"--out", folder + "/", "render", mail_, second});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(Count(run.err, "cannot make the folder " + folder + ": Permission denied\n"), 1u)
      << run.err;
  EXPECT_FALSE(Contains(run.err, "  ")) << run.err;
  EXPECT_TRUE(Contains(run.err, "failed: " + mail_)) << run.err;
  EXPECT_TRUE(Contains(run.err, "failed: " + second)) << run.err;
}

// A second user gets a folder of his own instead of being refused the
// first user's.
TEST_F(HostAsUserTest, EachUserGetsADefaultTemporaryFolderOfHisOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  const ScopedEnvironment tmpdir("TMPDIR", MakeFolder(Work("tmp")).c_str());
  const ScopedEnvironment runtime("XDG_RUNTIME_DIR", nullptr);
  chmod(Work("tmp").c_str(), 01777);
  const std::string sample = Sample("multipart-two-picture-attachments.eml");
  const ProgramResult root = RunProgram(kHostProgram, {"render", sample}, "", work_);
  ASSERT_EQ(root.status, 0) << root.err;
  const ProgramResult user = RunAsNobody({"--plugin", module_, "render", sample}, work_);
  EXPECT_EQ(user.status, 0) << user.err;
  struct stat info {};
  ASSERT_EQ(stat(Work("tmp", "quendrix-host-65534").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(platform::FileExists(Work("tmp", "quendrix-host-0", "sunrise.png")));
}

TEST_F(HostTest, TheRuntimeFolderHoldsTheDefaultTemporaryFolder) {
  const ScopedEnvironment runtime("XDG_RUNTIME_DIR", MakeFolder(Work("run")).c_str());
  chmod(Work("run").c_str(), 0700);
  const ProgramResult run = RunProgram(
      kHostProgram, {"render", Sample("multipart-two-picture-attachments.eml")}, "", work_);
  ASSERT_EQ(run.status, 0) << run.err;
  struct stat info {};
  ASSERT_EQ(stat(Work("run", "quendrix-host").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(platform::FileExists(Work("run", "quendrix-host", "sunrise.png")));
}

TEST_F(HostTest, ATemporaryFolderTheHostMakesIsPrivate) {
  const std::string temp = Work("made", "pictures");
  const ProgramResult run = RunProgram(
      kHostProgram, {"--temp", temp, "render", Sample("plain-text-uu-gif.eml")}, "", work_);
  ASSERT_EQ(run.status, 0) << run.err;
  struct stat info {};
  ASSERT_EQ(stat(temp.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// On a terminal nobody is going to type a mail: render without one is bad usage.
TEST_F(HostTest, WithoutAMailATerminalIsNotRead) {
  if (!platform::FileExists("/usr/bin/script")) GTEST_SKIP() << "no script(1) to give a terminal";
  const ProgramResult run = RunProgram(
      "/usr/bin/script",
      {"-qec", kHostProgram + " --temp " + TempFolder() + " render; echo status $?", "/dev/null"},
      "", work_);
  EXPECT_TRUE(Contains(run.out, "render needs at least one MAIL, or a mail on standard input"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "status 2")) << run.out;
}

// Under a UTF-8 locale picture names in any script are written as they are,
// and the page shows them; QUENDRIX_ANSI_CODEPAGE still picks another.
TEST_F(HostTest, UnderAUtf8LocalePictureNamesAreWrittenAsTheyAre) {
  const ScopedEnvironment locale("LC_ALL", "C.UTF-8");
  const std::string mail = Sample("render-utf8-picture-names.eml");
  {
    const ScopedEnvironment code_page("QUENDRIX_ANSI_CODEPAGE", nullptr);
    const ProgramResult run = Host({"--preview", Work("page.html"), "render", mail});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(SortedNames(TempFolder()),
              (std::vector<std::string>{"\xD0\xB4\xD0\xB0\xD1\x87\xD0\xB0.gif",
                                        "\xE5\xAF\x8C\xE5\xA3\xAB\xE5\xB1\xB1.png"}));
    EXPECT_EQ(Read(TempFolder() + "/\xE5\xAF\x8C\xE5\xA3\xAB\xE5\xB1\xB1.png"),
              Picture("sunrise.png"));
    const std::string page = Read(Work("page.html"));
    EXPECT_TRUE(Contains(page, "\xE5\xAF\x8C\xE5\xA3\xAB\xE5\xB1\xB1.png")) << page;
    EXPECT_TRUE(Contains(page, "\xD0\xB4\xD0\xB0\xD1\x87\xD0\xB0.gif")) << page;
  }
  std::filesystem::remove_all(TempFolder());
  const ScopedEnvironment western("QUENDRIX_ANSI_CODEPAGE", "1252");
  const ProgramResult run = Host({"--out", Work("o.eml"), "render", mail});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(SortedNames(TempFolder()), (std::vector<std::string>{"___.png", "____.gif"}));
}

// The plug-in's Chinese messages are GBK bytes, shown as such under the
// UTF-8 code page too, in which they would read as nothing.
TEST_F(HostTest, UnderAUtf8LocaleTheChineseMessagesStillRead) {
  const ScopedEnvironment locale("LC_ALL", "C.UTF-8");
  const ScopedEnvironment code_page("QUENDRIX_ANSI_CODEPAGE", nullptr);
  MakeFolder(TempFolder() + kSeparator + "checker.gif");
  const ProgramResult run = Host({"render", Sample("plain-text-uu-gif.eml")});
  EXPECT_EQ(run.status, 3) << run.err;
  // "保存文件失败!"
  EXPECT_TRUE(Contains(run.err,
                       "message: \xE4\xBF\x9D\xE5\xAD\x98\xE6\x96\x87\xE4\xBB\xB6"
                       "\xE5\xA4\xB1\xE8\xB4\xA5!\n"))
      << run.err;
}

#endif  // !_WIN32

// A mail stored with LF or lone CR line ends comes back with them; the
// plug-in reads CR LF, so the picture is found either way.
TEST_F(HostTest, AMailComesBackWithTheLineEndsItWasStoredWith) {
  const std::string crlf = Read(Sample("plain-text-uu-gif.eml"));
  for (const char* line_end : {"\n", "\r"}) {
    std::string stored;
    for (std::size_t at = 0; at < crlf.size(); ++at) {
      if (crlf.compare(at, 2, "\r\n") == 0) {
        stored += line_end;
        ++at;
      } else {
        stored += crlf[at];
      }
    }
    platform::WriteWholeFile(Work("stored.eml"), stored);
    const ProgramResult run = Host({"--out", Work("out.eml"), "render", Work("stored.eml")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "rendered: ")) << run.err;
    const std::string out = Read(Work("out.eml"));
    EXPECT_TRUE(Contains(out, kMarker));
    EXPECT_EQ(out.find(line_end[0] == '\n' ? '\r' : '\n'), std::string::npos)
        << "a line end the mail was not stored with";
    EXPECT_EQ(Read(TempFolder() + kSeparator + "checker.gif"), Picture("checker.gif"));
  }
}

// No '#', '?' or '%' in a page's name, so its file: address opens as printed;
// an --preview name without a separator that becomes a folder is told.
TEST_F(HostTest, PreviewPagesAreNamedWithoutUrlSyntax) {
#if defined(_WIN32)
  const std::string name = "a#b%c.eml";  // Windows names hold no '?'
  const std::string page = "a_b_c.eml.html";
#else
  const std::string name = "a#b?c%d.eml";
  const std::string page = "a_b_c_d.eml.html";
#endif
  platform::WriteWholeFile(Work(name), Read(Sample("plain-text-uu-gif.eml")));
  const ProgramResult run =
      Host({"--preview", Work("pages"), "render", Work(name), Sample("plain-text-uu-gif.eml")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(SortedNames(Work("pages")),
            (std::vector<std::string>{page, "plain-text-uu-gif.eml.html"}));
  EXPECT_TRUE(Contains(
      run.err, "several mails: the preview pages go into the folder " + Work("pages") + kSeparator))
      << run.err;
}

}  // namespace
}  // namespace quendrix::testing
