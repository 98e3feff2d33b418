// The host's command line, its load rule and its handling of bad input,
// through the real program and module. None of these needs a rendered mail.
#include "tests/host/host_fixture.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quendrix::testing {
namespace {

// The written ranges are as long as each text plus its closing NUL: "quendrix (in c++)" has 17
// characters and takes bytes 0-17, "3.0.0c" has 6 and takes 160-166. A changed text therefore
// shifts its range and the total of 93 as well.
TEST_F(HostTest, InfoPrintsTheRecordTextsAndChangesOnlyTheirBytes) {
  const ProgramResult run = Host({"--debug", "info"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "name: quendrix (in c++)\n"));
  EXPECT_TRUE(Contains(run.out, "vendor: N/A\n"));
  EXPECT_TRUE(Contains(run.out, "version: 3.0.0c\n"));
  EXPECT_TRUE(Contains(
      run.out, "description: This is a plugin for showing the images enclosed with the mail.\n"));
  // 18 + 4 + 7 + 64 bytes at 0, 80, 160 and 240, and not one more.
  EXPECT_TRUE(Contains(run.out, "record bytes written: 93 (0-17 80-83 160-166 240-303)\n"))
      << run.out;
}

TEST_F(HostTest, StartUpRegistersOneMenuItemForTypeThreeAndShowsNoDialog) {
  // The option stands after the command here and before it in the previous test, so both orders
  // must be accepted.
  const ProgramResult run = Host({"info", "--debug"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "\"For Quendrix\" menu type 3\n")) << run.out;
  // The item's text is the GBK menu text, shown here in UTF-8.
  EXPECT_TRUE(Contains(run.out, "flags 0 \"\xE5\x88\xB7\xE6\x96\xB0\xE9\x82\xAE\xE4\xBB\xB6\"\n"))
      << run.out;
  EXPECT_FALSE(Contains(run.out, "Enable plugin")) << "the settings dialog showed at start";
  // Even with --debug the error stream has to stay empty, so a start-up that complains but still
  // exits with 0 fails here.
  EXPECT_TRUE(run.err.empty()) << run.err;
}

// Setup saves beside the module: a copy of its own, since tests that run at
// the same time would otherwise write the build's settings together, and
// leave every later render a broken template.
TEST_F(HostTest, SetupReturnsOneAndStoresTheSettingsBesideTheModule) {
  // The second argument of Host is the program's standard input; the line "OK" answers the
  // settings dialog, which then saves.
  const ProgramResult run = Host({"--plugin", CopyModule("plug", kModuleName), "setup"}, "OK\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "setup returned 1\n")) << run.out;
  EXPECT_TRUE(Contains(Read(Work("plug", "quendrix.ini")), "Enable=TRUE"));
}

#if !defined(_WIN32)
// The text form: a label stands beside what it describes.
TEST_F(HostTest, SetupShowsEachLabelBesideItsControl) {
  // The expected strings hold the exact blanks and line breaks of the text dialog, so a change to
  // its layout alone makes this test fail.
  const ProgramResult run = Host({"--plugin", CopyModule("plug", kModuleName), "setup"}, "OK\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "HTML to show images\n [4]     text, ")) << run.out;
  EXPECT_TRUE(Contains(run.out, "  | <BR>\n         %f -> File path\n")) << run.out;
}

// Saving into a folder the user cannot write names the file and the cause.
TEST_F(HostTest, ASettingsFileThatCannotBeSavedIsNamedWithItsReason) {
  const std::string module = CopyModule("plug", kModuleName);
  // The module is copied before the write permission goes, since nothing can be created in a
  // folder of mode 0555 by an ordinary user.
  chmod(Work("plug").c_str(), 0555);
  // User 65534 must be able to pass through the work folder to reach the module below it.
  chmod(work_.c_str(), 0777);
  // Root may write into a folder whatever its mode, so as root the host is started through setpriv
  // as user 65534 without extra groups. Any other user is already stopped by mode 0555 and runs
  // the host directly.
  const ProgramResult run =
      geteuid() == 0 ? RunProgram("/usr/bin/setpriv",
                                  {"--reuid=65534", "--regid=65534", "--clear-groups", kHostProgram,
                                   "--close-messages", "--plugin", module, "setup"},
                                  "OK\n", work_)
                     : RunProgram(kHostProgram, {"--close-messages", "--plugin", module, "setup"},
                                  "OK\n", work_);
  // Removing the files in a folder needs write permission on that folder, so the mode is put back
  // before the test ends.
  chmod(Work("plug").c_str(), 0755);
  EXPECT_EQ(run.status, 3) << run.err;
  // "文件读写出错!", the plug-in's own words, then the host's.
  EXPECT_TRUE(Contains(run.err, "message: \xE6\x96\x87\xE4\xBB\xB6\xE8\xAF\xBB\xE5\x86\x99"))
      << run.err;
  // The host's line must carry the full path of the INI file and the system's reason, not just the
  // plug-in's general message.
  EXPECT_TRUE(
      Contains(run.err, "cannot write " + Work("plug", "quendrix.ini") + ": Permission denied"))
      << run.err;
}
#endif

// One module location and the INI file that must result from it. The folder and file name say
// where the module is copied before setup runs.
struct IniCase {
  const char* folder;
  const char* file;
  const char* ini;  // relative to the work folder
};

class IniPathTest : public HostTest, public ::testing::WithParamInterface<IniCase> {};

// Confirming the dialog writes the INI file where the module's path says.
TEST_P(IniPathTest, SettingsGoWhereTheLastDotSays) {
  const IniCase& c = GetParam();
  const std::string module = CopyModule(c.folder, c.file);
  const ProgramResult run = Host({"--plugin", module, "setup"}, "OK\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // The file is read at the expected path alone, so settings saved under another name give a text
  // without "[Setting]" and fail below.
  const std::string ini = Read(Work(c.ini));
  EXPECT_TRUE(Contains(ini, "[Setting]")) << ini;
  EXPECT_TRUE(Contains(ini, "Enable=TRUE")) << ini;
  // Cuts the INI path after its last separator, because the template is expected beside the INI
  // file and not beside the module. For "a.ini" this is the work folder itself, although the
  // module lies in "a.b".
  const std::string template_path = Work(c.ini).substr(0, Work(c.ini).rfind(kSeparator) + 1);
  EXPECT_TRUE(Contains(ini, "html=" + template_path + "Quendrix.htm")) << ini;
}

// The text from the last '.' of the whole module path gives way to ".ini".
// "plug/quendrix.plugin.so" loses just ".so", and "a.b/quendrix" is cut inside the folder name,
// which leaves "a.ini". Without any '.' the ending is appended, so the "plug/quendrix" case counts
// on a work folder path that has no '.' either.
const IniCase kIniCases[] = {
#if defined(_WIN32)
    {"plug", "quendrix.dll", "plug\\quendrix.ini"},
    {"plug", "quendrix.plugin.dll", "plug\\quendrix.plugin.ini"},
    // Windows loaders add ".dll" to a name without any '.', so a module path
    // always has one; a '.' in a folder name counts when it is the last.
    {"a.b", "quendrix.dll", "a.b\\quendrix.ini"},
#else
    {"plug", "quendrix.so", "plug/quendrix.ini"},
    {"plug", "quendrix.plugin.so", "plug/quendrix.plugin.ini"},
    {"plug", "quendrix", "plug/quendrix.ini"},
    {"a.b", "quendrix", "a.ini"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Module, IniPathTest, ::testing::ValuesIn(kIniCases));

TEST_F(HostTest, EnableOffMeansTheOpenedMailCausesNoHostCall) {
  const std::string module = CopyModule("plug", kModuleName);
  // Written before the host starts and next to this test's own copy of the module, whose path
  // decides which INI file is read. Section and key are the ones that setup stores as Enable=TRUE.
  platform::ProfileWriteString(Work("plug", "quendrix.ini"), "Setting", "Enable", "FALSE");
  const ProgramResult run =
      Host({"--plugin", module, "--trace-calls", "render", Sample("plain-text-uu-gif.eml")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "unchanged: ")) << run.err;
  // The missing lines prove something only because --trace-calls is on; the next test shows that
  // the same calls do appear in the trace when they are made.
  EXPECT_FALSE(Contains(run.err, "call: BKA_GetCurrentFolder")) << run.err;
  EXPECT_FALSE(Contains(run.err, "call: BKA_GetSource")) << run.err;
}

TEST_F(HostTest, FolderEqualToMailboxIgnoringCaseSkipsTheMailAndFreesBothTexts) {
  const ProgramResult run =
      Host({"--same-folder", "--trace-calls", "render", Sample("plain-text-uu-gif.eml")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The expected text is one unbroken string, so it also fixes the order: both names are fetched,
  // both are freed, and only then is the mail reported, with no other traced call in between.
  EXPECT_TRUE(Contains(run.err,
                       "call: BKA_GetCurrentFolder\ncall: BKA_GetCurrentMailBox\n"
                       "call: BKA_Free\ncall: BKA_Free\nunchanged: "))
      << run.err;
  // Skipping has to happen before the mail's source is asked for.
  EXPECT_FALSE(Contains(run.err, "call: BKA_GetSource")) << run.err;
  EXPECT_FALSE(Contains(run.err, "unfreed")) << run.err;
  // A mail left alone is written as it was.
  EXPECT_EQ(run.out, Read(Sample("plain-text-uu-gif.eml")));
}

// One pairing of host program and reported version, with the outcome expected from the plug-in's
// load rule.
struct LoadCase {
  const char* host;  // "full", "old" (no BKA_SetStatus, BKA_NextUnread), "incomplete"
  const char* version;
  bool loads;
};

class LoadRuleTest : public HostTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadRuleTest, HostVersionAndExportsDecideTheLoad) {
  const LoadCase& c = GetParam();
  // The names are turned into std::string because == on two char pointers would compare addresses
  // and not text. A name other than "old" or "incomplete" falls through to the full host.
  const std::string program = std::string(c.host) == "old"          ? kOldHostProgram
                              : std::string(c.host) == "incomplete" ? kIncompleteHostProgram
                                                                    : kHostProgram;
  const ProgramResult run =
      Host({"--plugin", kPlugInModule, "--host-version", c.version, "info"}, "", program);
  if (c.loads) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "version: 3.0.0c")) << run.out;
  } else {
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, "refused to load")) << run.err;
    // A refused module must not leave half of the info text behind, so standard output is empty
    // and the reason goes to the error stream.
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

// The old host loads as "10.0" because '1' sorts before '2', but not as "2.10", whose third
// character '1' sorts after the '0' of "2.00.05". The full host loads with later versions too, and
// the incomplete one is refused even with "1.0", which the old host may report.
INSTANTIATE_TEST_SUITE_P(
    Versions, LoadRuleTest,
    ::testing::Values(LoadCase{"old", "2.00.05", true}, LoadCase{"old", "1.0", true},
                      LoadCase{"old", "10.0", true},  // textual order
                      LoadCase{"old", "2.00.06", false}, LoadCase{"old", "2.10", false},
                      LoadCase{"old", "2.00.050", false},  // 8 characters
                      LoadCase{"full", "2.00.06", true}, LoadCase{"full", "2.81.05.1234", true},
                      LoadCase{"incomplete", "1.0", false},
                      LoadCase{"incomplete", "2.81.05", false}));

TEST_F(HostTest, AModuleThatIsNoPlugInIsReportedAndGivesOne) {
  // A mail file stands in the place of the module, so the system's loader itself rejects it. The
  // exit status is 1, the same as for a plug-in that refuses to load.
  const ProgramResult run = Host(
      {"--plugin", Sample("plain-text-uu-gif.eml"), "render", Sample("plain-text-uu-gif.eml")});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Contains(run.err, "cannot load the plug-in")) << run.err;
}

TEST_F(HostTest, HelpDescribesTheCommandsAndExitStatus) {
  const ProgramResult run = Host({"--help"});
  EXPECT_EQ(run.status, 0);
  // EXPECT inside the loop lets the test go on after a miss, so one run lists all the words the
  // help text lacks.
  for (const char* word :
       {"render MAIL", "info", "setup", "--out", "--preview", "--temp", "--plugin",
        "--host-version", "--charset", "--same-folder", "--menu", "Exit status"}) {
    EXPECT_TRUE(Contains(run.out, word)) << word;
  }
}

TEST_F(HostTest, HelpNamesTheDefaults) {
  const ProgramResult run = Host({"--help"});
  EXPECT_EQ(run.status, 0);
  // The + 1 keeps the separator, so the file names below can be appended directly:
  // "/b/quendrix.so" gives "/b/".
  const std::string module = kPlugInModule.substr(0, kPlugInModule.rfind(kSeparator) + 1);
  // The plain literals are wrapped in std::string because a braced list in a range-for needs one
  // element type, and the other entries are already strings.
  for (const std::string& text : {module + "quendrix.ini", module + "Quendrix.htm",
                                  module + kModuleName, std::string("quendrix-host"),
                                  std::string("TMPDIR"), std::string("QUENDRIX_ANSI_CODEPAGE")}) {
    EXPECT_TRUE(Contains(run.out, text)) << text << "\n" << run.out;
  }
}

// "-" is standard input; values may follow '='; an --out ending in a
// separator is a folder even for one mail; missing folders above it are made.
TEST_F(HostTest, CommandLineConventions) {
  const std::string mail = Read(Sample("plain-text-uu-gif.eml"));
  // With --same-folder the plug-in leaves the mail alone, so the output can be compared byte for
  // byte with what was piped in.
  const ProgramResult piped = Host({"--same-folder", "render", "-"}, mail);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, mail);
  EXPECT_TRUE(Contains(piped.err, "unchanged: -\n")) << piped.err;

  // Without --same-folder the mail is really rendered. The marker in eq.eml and the picture in
  // eqtemp then show that both values after '=' were used.
  const ProgramResult equals = RunProgram(kHostProgram,
                                          {"--out=" + Work("eq.eml"), "--temp=" + Work("eqtemp"),
                                           "render", Sample("plain-text-uu-gif.eml")},
                                          "", work_);
  ASSERT_EQ(equals.status, 0) << equals.err;
  EXPECT_TRUE(Contains(Read(Work("eq.eml")), "X-Quendrix:ALREADY-ADDED;"));
  EXPECT_TRUE(platform::FileExists(Work("eqtemp", "checker.gif")));

  // The folder "od" does not exist yet; the closing separator alone tells the host to make a
  // folder and keep the mail's own file name in it.
  const ProgramResult into = Host({"--same-folder", "--out", Work("od") + kSeparator, "render",
                                   Sample("plain-text-uu-gif.eml")});
  ASSERT_EQ(into.status, 0) << into.err;
  EXPECT_EQ(Read(Work("od", "plain-text-uu-gif.eml")), mail);

  // Neither "new" nor "deeper" exists before this run, and the last part, without a separator
  // after it, is taken as the file name.
  const ProgramResult deep = Host({"--same-folder", "--out", Work("new", "deeper", "o.eml"),
                                   "render", Sample("plain-text-uu-gif.eml")});
  ASSERT_EQ(deep.status, 0) << deep.err;
  EXPECT_EQ(Read(Work("new", "deeper", "o.eml")), mail);
}

// A command line that cannot be carried out and a part of the complaint it must cause.
struct UsageCase {
  std::vector<std::string> args;
  const char* complaint;
};

class UsageTest : public HostTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageTest, BadUsageGivesTwoAndSaysWhy) {
  const ProgramResult run = Host(GetParam().args);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Contains(run.err, GetParam().complaint)) << run.err;
}

// "--out=" counts as an option without a value, just like an "--out" at the end. "render" without
// a mail falls back to standard input, which is empty here, so the complaint is about the input
// and not about a missing argument.
INSTANTIATE_TEST_SUITE_P(Arguments, UsageTest,
                         ::testing::Values(UsageCase{{}, "no command given"},
                                           UsageCase{{"render"}, "standard input is empty"},
                                           UsageCase{{"--colour", "info"},
                                                     "unknown option --colour"},
                                           UsageCase{{"info", "--out"}, "--out needs a value"},
                                           UsageCase{{"info", "--out="}, "--out needs a value"},
                                           UsageCase{{"draw"}, "unknown command 'draw'"}));

TEST_F(HostTest, AMissingOrEmptyMailIsNamedAndTheOthersAreStillDone) {
  platform::WriteWholeFile(Work("empty.eml"), "");
  const std::string good = Sample("plain-text-uu-gif.eml");
  // The good mail comes last, so it is reached only if the host goes on after both failures. The
  // exit status is still 2, although one mail was written.
  const ProgramResult run = Host({"--same-folder", "--out", Work("out"), "render",
                                  Work("missing.eml"), Work("empty.eml"), good});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Contains(run.err, "cannot read the mail file " + Work("missing.eml"))) << run.err;
  EXPECT_TRUE(Contains(run.err, "the mail file " + Work("empty.eml") + " is empty")) << run.err;
  EXPECT_TRUE(Contains(run.err, "unchanged: " + good)) << run.err;
  EXPECT_EQ(Read(Work("out", "plain-text-uu-gif.eml")), Read(good));
}

TEST_F(HostTest, AFolderWithFilesThatAreNoMailsNamesThemAndDoesTheMails) {
  MakeFolder(Work("box", "sub"));
  platform::WriteWholeFile(Work("box", "a-picture.png"), Picture("sunrise.png"));
  // The mail lies one folder deeper than the picture, so the test also needs the walk to go down
  // into sub-folders.
  platform::WriteWholeFile(Work("box", "sub", "mail.eml"), Read(Sample("plain-text-uu-gif.eml")));
  const ProgramResult run = Host({"--same-folder", "--out", Work("out"), "render", Work("box")});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(Contains(run.err, Work("box", "a-picture.png") + " is not a mail")) << run.err;
  EXPECT_TRUE(Contains(run.err, "unchanged: " + Work("box", "sub", "mail.eml"))) << run.err;
}

TEST_F(HostTest, AnUnwritableOutOrTempIsNamed) {
  // A plain file is used where a folder is needed. Nothing can be created below it, not even by
  // root, so no change of mode or user is necessary.
  platform::WriteWholeFile(Work("file"), "x");
  const std::string mail = Sample("plain-text-uu-gif.eml");
  const ProgramResult out =
      Host({"--same-folder", "--out", Work("file", "out.eml"), "render", mail});
  EXPECT_EQ(out.status, 3);
  EXPECT_TRUE(Contains(out.err, "failed: " + mail + " (cannot write " + Work("file", "out.eml")))
      << out.err;

  // A mail whose output cannot be written gives 3, but a temporary folder that cannot be used
  // gives 2.
  const ProgramResult temp =
      RunProgram(kHostProgram, {"--temp", Work("file", "temp"), "render", mail}, "", work_);
  EXPECT_EQ(temp.status, 2);
  EXPECT_TRUE(Contains(temp.err, "temporary folder " + Work("file", "temp"))) << temp.err;
}

}  // namespace
}  // namespace quendrix::testing
