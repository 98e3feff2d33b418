// The host as a careful file tool: what it does when the file system is
// hostile or full, through the real program on real folders, links and
// mounts. Setups that need root (a second user, a mount) are skipped
// without it.
#include <cstdlib>
#include <optional>

#include "tests/host/host_fixture.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quendrix::testing {
namespace {

// Rendered mails carry this header text, so finding it in the output tells a rendered mail from
// one that was passed on unchanged.
constexpr char kMarker[] = "X-Quendrix:ALREADY-ADDED;";

// Adds small mails and, except on Windows, runs that use the default temporary folder. Those runs
// change TMPDIR in the test process itself, so the old value is kept here and put back in TearDown
// for the tests that follow.
class HostFilesTest : public HostTest {
 protected:
  // Writes a mail with a distinct subject.
  std::string WriteMail(const std::string& path, const std::string& subject) {
    // The path must contain a separator. Without one, rfind gives npos, the whole path is made a
    // folder, and the file cannot be written there.
    MakeFolder(path.substr(0, path.rfind(kSeparator)));
    platform::WriteWholeFile(path,
                             "From: a@example.org\r\nSubject: " + subject + "\r\n\r\nHi.\r\n");
    return path;
  }

#if !defined(_WIN32)
  void TearDown() override {
    if (old_tmpdir_) {
      // An empty saved value stands for a TMPDIR that was not set, so the variable is removed and
      // not set to an empty text.
      if (old_tmpdir_->empty()) {
        unsetenv("TMPDIR");
      } else {
        setenv("TMPDIR", old_tmpdir_->c_str(), 1);
      }
    }
    HostTest::TearDown();
  }

  // The host with the default temporary folder, below TMPDIR=tmp.
  ProgramResult HostWithDefaultTemp(const std::vector<std::string>& args) {
    // The value is saved on the first call only; a second call in the same test would otherwise
    // save the test's own folder as the old one.
    if (!old_tmpdir_) {
      const char* old = std::getenv("TMPDIR");
      old_tmpdir_ = old != nullptr ? old : "";
    }
    // The host inherits the environment of this process, so TMPDIR has to be set before it is
    // started. No --temp is added, since that would bypass the default folder.
    setenv("TMPDIR", MakeFolder(Work("tmp")).c_str(), 1);
    return RunProgram(kHostProgram, args, "", work_, {"XDG_RUNTIME_DIR"});
  }
  // The default temporary folder below TMPDIR=tmp: this user's own.
  std::string DefaultTemp() const {
    // The name ends in the effective user id, so for root it is "quendrix-host-0". It must match
    // the name the host builds, as the tests plant and inspect this very path.
    return Work("tmp", "quendrix-host-" + std::to_string(geteuid()));
  }

  // Holds no value as long as the test has left TMPDIR alone; TearDown then changes nothing.
  std::optional<std::string> old_tmpdir_;
#endif
};

#if !defined(_WIN32)

// The effective user id is asked because it is the one that file permissions and ownership are
// checked against.
bool IsRoot() {
  return geteuid() == 0;
}

// The name is also the switch that Plant compares with its known setups, so a new case needs a
// branch there. The complaint is the reason that must follow the refusal.
struct PlantedCase {
  const char* name;
  bool needs_root;
  const char* complaint;
};

class PlantedTempTest : public HostFilesTest, public ::testing::WithParamInterface<PlantedCase> {
 protected:
  // Plants $TMPDIR/quendrix-host as another user could have.
  void Plant(const std::string& how, const std::string& folder) {
    if (how == "world-writable") {
      MakeFolder(folder);
      // The mode is set with chmod because the umask would take bits away from a mode given when
      // the folder is made.
      chmod(folder.c_str(), 0777);
    } else if (how == "second-user") {
      MakeFolder(folder);
      // Mode 0700 is what a private folder should have, so the foreign owner is the one thing left
      // to object to.
      chmod(folder.c_str(), 0700);
      // A failed ASSERT leaves only this function; the calling test goes on and then fails at its
      // own checks.
      ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    } else if (how == "link") {
      MakeFolder(Work("elsewhere"));
      // The target is an ordinary folder of the same user, so the host has to notice the link
      // itself and not just judge what it leads to.
      ASSERT_EQ(symlink(Work("elsewhere").c_str(), folder.c_str()), 0);
    }
  }
};

TEST_P(PlantedTempTest, ADefaultTemporaryFolderNotPrivateIsRefused) {
  const PlantedCase& c = GetParam();
  if (c.needs_root && !IsRoot()) GTEST_SKIP() << "giving a folder to a second user needs root";
  // The parent must exist before Plant runs, since symlink does not create missing folders.
  MakeFolder(Work("tmp"));
  Plant(c.name, DefaultTemp());
  const ProgramResult run = HostWithDefaultTemp(
      {"--close-messages", "render", Sample("multipart-two-picture-attachments.eml")});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_TRUE(Contains(run.err, "refusing the temporary folder " + DefaultTemp())) << run.err;
  EXPECT_TRUE(Contains(run.err, c.complaint)) << run.err;
  EXPECT_FALSE(platform::FileExists(DefaultTemp() + "/sunrise.png"));
  // Looks behind the planted link too: a host that followed it would have put the picture into
  // "elsewhere".
  EXPECT_FALSE(platform::FileExists(Work("elsewhere", "sunrise.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Planted, PlantedTempTest,
    ::testing::Values(PlantedCase{"world-writable", false, "others can write into it (mode 777)"},
                      PlantedCase{"second-user", true, "belongs to user 65534"},
                      PlantedCase{"link", false, "symbolic link"}));

TEST_F(HostFilesTest, AMissingDefaultTemporaryFolderIsMadePrivate) {
  const ProgramResult run = HostWithDefaultTemp(
      {"--close-messages", "render", Sample("multipart-two-picture-attachments.eml")});
  ASSERT_EQ(run.status, 0) << run.err;
  struct stat info {};
  ASSERT_EQ(stat(DefaultTemp().c_str(), &info), 0);
  // The mask drops the file type bits from st_mode, so just the permissions are compared: all for
  // the owner, none for group and others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(Read(DefaultTemp() + "/sunrise.png"), Picture("sunrise.png"));
}

// A small file system, mounted for the test and gone after it.
class SmallMount {
 public:
  // A mount that fails, as it does without root, is only remembered; the test asks Mounted and
  // skips. The size of 256k is 64 pages of 4096 bytes, which FillUp can use up quickly.
  explicit SmallMount(const std::string& folder) : folder_(folder) {
    std::filesystem::create_directories(folder);
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  // The object is local to the test body, so the mount is gone before the fixture's TearDown runs.
  // MNT_DETACH takes it out of the folder tree even if something still has it open.
  ~SmallMount() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// Fills the file system until not one byte more fits.
void FillUp(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string block(4096, 'f');
  // Whole blocks fill most of the space fast, and single bytes then use what is left in the last
  // page. A short write also counts as progress; the loops end when write reports an error.
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, "f", 1) > 0) {
  }
  close(fd);
}

TEST_F(HostFilesTest, RenderingInPlaceOnAFullFileSystemLeavesTheMailWhole) {
  SmallMount small(Work("small"));
  if (!small.Mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  // The mail fills whole pages, so that even the space its own bytes free
  // cannot hold the longer rendered mail.
  std::string mail = Read(Sample("multipart-two-picture-attachments.eml"));
  mail.insert(0, "X-Pad: \r\n");
  // Position 7 is just behind "X-Pad: ", so the padding becomes the value of that header. A mail
  // of 5000 bytes leaves a remainder of 904 and gets 3192 more, which makes 8192, two whole pages.
  mail.insert(7, std::string(4096 - mail.size() % 4096, 'p'));
  ASSERT_EQ(mail.size() % 4096, 0u);
  const std::string path = Work("small", "mail.eml");
  platform::WriteWholeFile(path, mail);
  // The filler comes after the mail, which needs its own space first, and it stays in place while
  // the host runs.
  FillUp(Work("small", "filler"));

  // Input and output are the same path, so a host that emptied the file before it had stored the
  // new text would lose the mail.
  const ProgramResult run = Host({"--out", path, "render", path});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(Contains(
      run.err, "failed: " + path + " (cannot write " + path + ": No space left on device)\n"))
      << run.err;
  EXPECT_EQ(Read(path), mail) << "the mail was destroyed";
  // The exact list of names also catches a half-written helper file left behind by the failed
  // save.
  EXPECT_EQ(SortedNames(Work("small")), (std::vector<std::string>{"filler", "mail.eml"}));
}

// A link back to the folder itself, and one from below to its parent.
TEST_F(HostFilesTest, LinksBackToAFolderAboveAreWalkedOnceAndReported) {
  WriteMail(Work("box", "m.eml"), "once");
  MakeFolder(Work("box", "sub"));
  // A relative target is resolved from the folder that holds the link, so "." makes box/self lead
  // to box again.
  ASSERT_EQ(symlink(".", Work("box", "self").c_str()), 0);
  const ProgramResult run = Host({"--same-folder", "render", Work("box")});
  EXPECT_EQ(run.status, 0) << run.err;
  std::size_t renders = 0;
  // Counts the reports, each search starting one character after the last hit. Without the + 1 it
  // would find the same place for ever.
  for (std::size_t at = run.err.find("unchanged: "); at != std::string::npos;
       at = run.err.find("unchanged: ", at + 1)) {
    ++renders;
  }
  EXPECT_EQ(renders, 1u) << run.err;
  EXPECT_TRUE(Contains(run.err, "skipped " + Work("box", "self"))) << run.err;
}

TEST_F(HostFilesTest, TwoLoopsStillEnd) {
  WriteMail(Work("box", "sub", "m.eml"), "once");
  ASSERT_EQ(symlink(".", Work("box", "self").c_str()), 0);
  // From box/sub the target ".." is box, so a walk that followed both links could go round through
  // "self" and "sub/up" without end.
  ASSERT_EQ(symlink("..", Work("box", "sub", "up").c_str()), 0);
  const ProgramResult run = Host({"--same-folder", "render", Work("box")});
  // Leaving out a link that leads back is reported but is no error, so the exit status stays 0.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "unchanged: " + Work("box", "sub", "m.eml"))) << run.err;
  EXPECT_TRUE(Contains(run.err, "skipped " + Work("box", "self"))) << run.err;
  EXPECT_TRUE(Contains(run.err, "skipped " + Work("box", "sub", "up"))) << run.err;
}

// The host as an ordinary user: root reads every folder whatever its mode.
ProgramResult RunAsOrdinaryUser(const std::vector<std::string>& args, const std::string& work) {
  if (!IsRoot()) return RunProgram(kHostProgram, args, "", work);
  // Dropping the extra groups matters because one of them could still give access to a folder
  // closed to user 65534. The host program follows setpriv's own options and takes the remaining
  // arguments.
  std::vector<std::string> all{"--reuid=65534", "--regid=65534", "--clear-groups", kHostProgram};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/setpriv", all, "", work);
}

TEST_F(HostFilesTest, AnUnreadableSubFolderIsReportedAndGivesTwo) {
  if (IsRoot() && !platform::FileExists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "as root, only setpriv can play a user who cannot read the folder";
  }
  WriteMail(Work("box", "m.eml"), "readable");
  WriteMail(Work("box", "locked", "hidden.eml"), "hidden");
  // The mode is taken away only after hidden.eml has been written, as the folder can no longer be
  // entered by an ordinary user afterwards.
  chmod(Work("box", "locked").c_str(), 0);
  // As root the host runs as another user, who must still be able to write into the temporary
  // folder, so it is made and opened to all in advance.
  chmod(MakeFolder(TempFolder()).c_str(), 0777);
  chmod(work_.c_str(), 0777);
  // The build folder may be closed to that user: the plug-in comes from the
  // work folder.
  const std::string module = CopyModule("plug", kModuleName);
  const ProgramResult run =
      RunAsOrdinaryUser({"--close-messages", "--plugin", module, "--temp", TempFolder(),
                         "--same-folder", "render", Work("box")},
                        work_);
  // Put back before the checks, since a folder of mode 0 cannot be listed or emptied by an
  // ordinary user.
  chmod(Work("box", "locked").c_str(), 0755);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_TRUE(
      Contains(run.err, "cannot read the folder " + Work("box", "locked") + ": Permission denied"))
      << run.err;
  // The readable mail is still handled; the locked folder only raises the exit status to 2.
  EXPECT_TRUE(Contains(run.err, "unchanged: " + Work("box", "m.eml"))) << run.err;
}

// Runs the host with its standard output going to path (a shell redirects).
ProgramResult HostWritingTo(const std::string& path, const std::vector<std::string>& args,
                            const std::string& work) {
  // The shell takes the host program as $0 and the arguments as "$@", which keeps blanks inside
  // them. With exec the host replaces the shell, so the status seen is its own. The path is put
  // into the command unquoted and must not hold blanks or characters special to the shell.
  std::vector<std::string> all{"-c", "exec \"$0\" \"$@\" > " + path, kHostProgram};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("/bin/sh", all, "", work);
}

// A mail whose output is lost failed (3); info's output is no mail (2).
TEST_F(HostFilesTest, AFullStandardOutputIsReportedAndFails) {
  const std::string mail = Sample("plain-text-uu-gif.eml");
  // Writing to /dev/full fails with "No space left on device", so no disk has to be filled and no
  // root is needed.
  const ProgramResult render = HostWritingTo("/dev/full", {"--same-folder", "render", mail}, work_);
  EXPECT_EQ(render.status, 3) << render.err;
  EXPECT_TRUE(Contains(render.err, "failed: " + mail +
                                       " (cannot write to standard output: No space left on "
                                       "device)\n"))
      << render.err;
  const ProgramResult info = HostWritingTo("/dev/full", {"info"}, work_);
  EXPECT_EQ(info.status, 2) << info.err;
  EXPECT_TRUE(Contains(info.err, "cannot write to standard output: No space left on device"))
      << info.err;
}

// On a terminal the progress line is cleared before a complaint.
TEST_F(HostFilesTest, ComplaintsStartTheirOwnLineOnATerminal) {
  if (!platform::FileExists("/usr/bin/script")) GTEST_SKIP() << "no script(1) to give a terminal";
  WriteMail(Work("good.eml"), "good");
  // script takes the command as one text for a shell, so the paths in it must not contain blanks.
  // The missing mail stands first, to cause the complaint.
  const std::string command = kHostProgram + " --same-folder --temp " + TempFolder() + " --out " +
                              Work("out") + " render " + Work("missing.eml") + " " +
                              Work("good.eml");
  // script gives the host a terminal and copies what appears there to its own output, so the
  // complaint is looked for in run.out and not in run.err. The typescript file goes to /dev/null.
  const ProgramResult run =
      RunProgram("/usr/bin/script", {"-qec", command, "/dev/null"}, "", work_);
  const std::size_t complaint = run.out.find("quendrix-host: cannot read the mail file");
  ASSERT_NE(complaint, std::string::npos) << run.out;
  // The four bytes are a carriage return and the sequence ESC [ K, which erases to the end of the
  // line. They must stand directly before the complaint, or it would be mixed with the progress
  // text.
  EXPECT_EQ(run.out.substr(complaint - 4, 4), "\r\x1b[K") << run.out;
  EXPECT_TRUE(Contains(run.out, "No such file or directory")) << run.out;
}

#endif  // !_WIN32

TEST_F(HostFilesTest, OutputsKeepTheirFoldersAndNeverOverwriteEachOther) {
  const std::string c1x = WriteMail(Work("c1", "x.eml"), "c1 x");
  const std::string c2x = WriteMail(Work("c2", "x.eml"), "c2 x");
  // Two mails are called x.eml, so one needs another name in the common folder. This third one
  // already has the name "2-x.eml", which a simple numbering of the second x.eml would take.
  const std::string c12x = WriteMail(Work("c1", "2-x.eml"), "c1 2-x");
  const ProgramResult run =
      Host({"--same-folder", "--out", Work("coll"), "render", c1x, c2x, c12x});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> subjects;
  for (const std::string& name : SortedNames(Work("coll"))) {
    const std::string mail = Read(Work("coll", name));
    // Skips the 9 characters of "Subject: " and takes 6. "c1 2-x" fills them exactly, while "c1 x"
    // has 4 and brings its line end along, hence the \r\n in the expected list.
    subjects.push_back(mail.substr(mail.find("Subject: ") + 9, 6));
  }
  // The subjects are sorted because the test does not fix which file name a mail gets, only that
  // all three survive.
  std::sort(subjects.begin(), subjects.end());
  EXPECT_EQ(subjects, (std::vector<std::string>{"c1 2-x", "c1 x\r\n", "c2 x\r\n"}));

  // A folder's mails keep their paths below it.
  WriteMail(Work("box", "a", "m.eml"), "box a");
  WriteMail(Work("box", "b", "m.eml"), "box b");
  const ProgramResult tree = Host({"--same-folder", "--out", Work("tree"), "render", Work("box")});
  ASSERT_EQ(tree.status, 0) << tree.err;
  EXPECT_TRUE(Contains(Read(Work("tree", "a", "m.eml")), "box a"));
  EXPECT_TRUE(Contains(Read(Work("tree", "b", "m.eml")), "box b"));
}

TEST_F(HostFilesTest, WriteErrorsSayWhy) {
  MakeFolder(Work("od"));
  const std::string mail = WriteMail(Work("m.eml"), "m");
  // "od" exists as a folder, but is given without a closing separator and for a single mail, so
  // the host takes it as the name of the output file and cannot write it.
  const ProgramResult run = Host({"--same-folder", "--out", Work("od"), "render", mail});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(Contains(run.err, "failed: " + mail + " (cannot write " + Work("od"))) << run.err;
#if defined(_WIN32)
  // Here only the colon is checked, which shows that a reason follows, and not how Windows words
  // it.
  EXPECT_TRUE(Contains(run.err, "cannot write " + Work("od") + ": ")) << run.err;
#else
  EXPECT_TRUE(Contains(run.err, "cannot write " + Work("od") + ": Is a directory")) << run.err;
#endif
}

// The bytes are a std::string and not a char pointer, because some cases contain a NUL in the
// middle.
struct FirstLineCase {
  const char* name;
  std::string bytes;
  bool is_mail;
};

class FirstLineTest : public HostFilesTest, public ::testing::WithParamInterface<FirstLineCase> {};

TEST_P(FirstLineTest, OnlyTheFirstLineDecidesWhetherAFileIsAMail) {
  platform::WriteWholeFile(Work("m.eml"), GetParam().bytes);
  const ProgramResult run = Host({"--same-folder", "render", Work("m.eml")});
  if (GetParam().is_mail) {
    EXPECT_EQ(run.status, 0) << run.err;
    // A file accepted as a mail must also come through whole, including the part after a NUL in
    // its body.
    EXPECT_EQ(run.out, GetParam().bytes);
  } else {
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(Contains(run.err, "is not a mail")) << run.err;
  }
}

// The lengths 38 and 19 are given because a string built from a bare literal would stop at the
// NUL. The mark and "From" are separate literals, since the F would otherwise be read as another
// hex digit of \xBF. A mark followed by an empty line has no header on its first line and is
// refused. The names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, FirstLineTest,
    ::testing::Values(
        FirstLineCase{"NulInTheBody",
                      std::string("From: a@x\r\nSubject: n\r\n\r\nbody \0 more\r\n", 38), true},
        FirstLineCase{"NulInTheFirstLine", std::string("Fr\0m: a@x\r\n\r\nbody\r\n", 19), false},
        FirstLineCase{"ByteOrderMark",
                      "\xEF\xBB\xBF"
                      "From: a@x\r\nSubject: b\r\n\r\nbody\r\n",
                      true},
        FirstLineCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF\r\nbody\r\n", false}),
    [](const auto& test) { return std::string(test.param.name); });

// The plug-in copes with the mark: the mail is rendered as without it.
TEST_F(HostFilesTest, AMailAfterAByteOrderMarkIsRendered) {
  platform::WriteWholeFile(Work("bom.eml"),
                           "\xEF\xBB\xBF" + Read(Sample("multipart-two-picture-attachments.eml")));
  // No --same-folder here, so the plug-in really works on the mail; the decoded picture shows that
  // the attachments were found behind the mark.
  const ProgramResult run = Host({"render", Work("bom.eml")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "rendered: " + Work("bom.eml"))) << run.err;
  EXPECT_TRUE(Contains(run.out, kMarker)) << run.out;
  EXPECT_EQ(Read(TempFolder() + kSeparator + "sunrise.png"), Picture("sunrise.png"));
}

#if !defined(_WIN32)
// (Windows cannot load a module from so long a path at all.)
TEST_F(HostFilesTest, APlugInWhoseSettingsPathDoesNotFitIsNamedForIt) {
  // Each turn adds a separator and 40 characters, which keeps the single folder names short while
  // the path grows. A start of 60 characters takes six turns and ends at 306; the settings path
  // beside the module is longer still.
  std::string folder = "plug";
  while (Work(folder).size() < 270) folder += kSeparator + std::string(40, 'd');
  const std::string module = CopyModule(folder, kModuleName);
  const ProgramResult run = Host({"--plugin", module, "info"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(Contains(run.err, "settings path")) << run.err;
  EXPECT_TRUE(Contains(run.err, "does not fit")) << run.err;
  // The module is not loaded, but the cause must not be confused with a host that lacks functions
  // the plug-in needs.
  EXPECT_FALSE(Contains(run.err, "host does not offer")) << run.err;
}
#endif

}  // namespace
}  // namespace quendrix::testing
