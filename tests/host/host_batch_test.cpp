// Many mails through the host's workers (-j): outputs, names and status
// lines as with one worker; a worker that crashes or hangs costs its mail
// alone; an interrupted run leaves what it finished whole; the shards of a
// run joined give the whole run.
#include <cstdint>
#include <map>
#include <regex>

#include "tests/host/host_fixture.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;
#endif

namespace quendrix::testing {
namespace {

inline const std::string kMisbehavingModule = QUENDRIX_MISBEHAVING_MODULE;

// Generated boundaries hold the time and a random number: two renders of a
// mail differ only there.
std::string WithoutBoundaries(const std::string& text) {
  static const std::regex boundary("[0-9A-F]{8}_[0-9A-F]{8}_Veltran_boundary");
  return std::regex_replace(text, boundary, "BOUNDARY");
}

// The summary's time differs from run to run.
std::string WithoutTimes(const std::string& text) {
  static const std::regex time(" in [0-9.]+ s\n");
  return std::regex_replace(text, time, " in TIME\n");
}

// Every file below folder by its path below it, boundaries masked.
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::string bytes;
    platform::ReadWholeFile(entry.path().string(), bytes);
    tree[std::filesystem::relative(entry.path(), folder).generic_string()] =
        WithoutBoundaries(bytes);
  }
  return tree;
}

std::string Entry(const std::string& sender, const std::string& mail) {
  return "From " + sender + " Sat Dec 12 08:30:00 2026\n" + mail + "\n";
}

std::string LfMail(const std::string& subject, const std::string& extra = "") {
  return "From: ann@example.org\nSubject: " + subject + "\n" + extra + "\nText of " + subject +
         ".\n";
}

// The entries of an mbox archive, envelope lines and all.
std::vector<std::string> Entries(const std::string& archive) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start < archive.size()) {
    std::size_t next = archive.find("\nFrom ", start);
    next = next == std::string::npos ? archive.size() : next + 1;
    entries.push_back(WithoutBoundaries(archive.substr(start, next - start)));
    start = next;
  }
  return entries;
}

// The status lines of a run, sorted.
std::vector<std::string> StatusLines(const std::string& err) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < err.size();) {
    std::size_t end = err.find('\n', at);
    end = end == std::string::npos ? err.size() : end;
    const std::string line = err.substr(at, end - at);
    for (const char* word : {"rendered: ", "unchanged: ", "failed: "}) {
      if (line.rfind(word, 0) == 0) lines.push_back(line);
    }
    at = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

class HostBatchTest : public HostTest {
 protected:
  // Two folders that hold a mail of the same name, and an archive of five
  // mails, two with pictures.
  std::vector<std::string> WriteInputs() {
    MakeFolder(Work("in", "a"));
    MakeFolder(Work("in", "b"));
    std::filesystem::copy_file(Sample("multipart-two-picture-attachments.eml"),
                               Work("in", "a", "mail.eml"));
    std::filesystem::copy_file(Sample("render-no-image.eml"), Work("in", "a", "plain.eml"));
    std::filesystem::copy_file(Sample("plain-text-uu-gif.eml"), Work("in", "b", "mail.eml"));
    std::string archive;
    for (int i = 1; i <= 5; ++i) {
      const std::string mail = i % 2 == 0 ? Read(Sample("render-uu-pictures.eml"))
                                          : LfMail("number " + std::to_string(i));
      archive += Entry("n" + std::to_string(i) + "@example.org", mail);
    }
    platform::WriteWholeFile(Work("in", "box.mbox"), archive);
    return {Work("in", "a"), Work("in", "b"), Work("in", "box.mbox")};
  }

  ProgramResult Render(const std::vector<std::string>& options,
                       const std::vector<std::string>& inputs) {
    std::vector<std::string> args = options;
    args.push_back("render");
    args.insert(args.end(), inputs.begin(), inputs.end());
    return Host(args);
  }
};

TEST_F(HostBatchTest, WorkersGiveTheOutputsNamesAndStatusLinesOfOne) {
  const std::vector<std::string> inputs = WriteInputs();
  const ProgramResult one =
      Render({"-j", "1", "--out", Work("one") + kSeparator, "--preview", Work("pages1")}, inputs);
  const ProgramResult four =
      Render({"-j", "4", "--out", Work("four") + kSeparator, "--preview", Work("pages4")}, inputs);
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(four.status, one.status) << four.err;
  EXPECT_EQ(std::regex_replace(WithoutTimes(four.err), std::regex("pages4"), "pages1"),
            WithoutTimes(one.err));
  EXPECT_TRUE(Contains(one.err, "8 mails: 4 rendered, 4 unchanged, 0 failed, 0 skipped in "))
      << one.err;
  const auto outputs = Tree(Work("one"));
  EXPECT_EQ(Tree(Work("four")), outputs);
  EXPECT_EQ(Tree(Work("pages4")), Tree(Work("pages1")));
  // The second mail.eml of the run gets its number, with any number of workers.
  ASSERT_EQ(outputs.count("2-mail.eml"), 1u);
  EXPECT_TRUE(Contains(outputs.at("2-mail.eml"), "X-Quendrix:ALREADY-ADDED;"));
  EXPECT_EQ(Entries(outputs.at("box.mbox")).size(), 5u);
}

// Base64 lines of 76 characters, as mailers write them.
std::string Base64Lines(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    for (std::size_t d = 0; d < 4; ++d)
      text += i + d <= bytes.size() ? kDigits[(group >> (18 - 6 * d)) & 63] : '=';
    if ((i / 3 + 1) % 19 == 0) text += '\n';
  }
  return text + "\n";
}

// A mail as Outlook sends it: its pictures are named image001.png and on,
// in every mail, whatever they show. Picture k is the same bytes in every
// mail that carries it.
std::string OutlookMail(int number, const std::vector<int>& pictures, const std::string& png) {
  std::string mail = "From: ann@example.org\nSubject: Mail " + std::to_string(number) +
                     "\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n"
                     "--b\nContent-Type: text/plain; charset=us-ascii\n\nSee the picture.\n";
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const std::string name = "image00" + std::to_string(i + 1) + ".png";
    mail += "--b\nContent-Type: image/png; name=\"" + name +
            "\"\nContent-Transfer-Encoding: base64\nContent-Disposition: inline; filename=\"" +
            name + "\"\n\n" + Base64Lines(png + "picture " + std::to_string(pictures[i]));
  }
  return mail + "--b--\n";
}

// Mails in flight at once that name pictures alike with other bytes: each
// picture takes the name (image001.png, image001-2.png ...) it takes with
// one worker, so the rendered mails, which hold those names, are the same
// too. Small mails, so that a second one waits behind each worker's mail.
TEST_F(HostBatchTest, PicturesNamedAlikeTakeTheNamesOfOneWorker) {
  const std::string png = Picture("logo.png");
  std::string archive;
  for (int i = 1; i <= 80; ++i) {
    std::vector<int> pictures = {i % 9};
    if (i % 4 == 0) pictures.push_back(i % 7);  // and image002.png
    if (i % 11 == 0) pictures.clear();
    archive += Entry("n" + std::to_string(i) + "@example.org", OutlookMail(i, pictures, png));
  }
  platform::WriteWholeFile(Work("box.mbox"), archive);
  std::map<std::string, std::string> outputs;
  for (const std::string workers : {"1", "4"}) {
    const std::string pictures = Work("pictures" + workers);
    const ProgramResult run = Host({"--temp", pictures, "-j", workers, "--out",
                                    Work("out" + workers + ".mbox"), "render", Work("box.mbox")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Contains(run.err, "80 mails: 73 rendered, 7 unchanged")) << run.err;
    const std::string out = Read(Work("out" + workers + ".mbox"));
    outputs[workers] = std::regex_replace(out, std::regex("pictures" + workers), "pictures");
  }
  const std::vector<std::string> one = Entries(outputs["1"]);
  ASSERT_EQ(one.size(), 80u);
  EXPECT_EQ(Entries(outputs["4"]), one);
  const auto pictures = Tree(Work("pictures1"));
  EXPECT_EQ(Tree(Work("pictures4")), pictures);
  // 9 pictures named image001.png, 7 named image002.png, each a file.
  EXPECT_EQ(pictures.size(), 16u);
  EXPECT_EQ(pictures.count("image001-9.png"), 1u);
  EXPECT_EQ(pictures.count("image002-7.png"), 1u);
}

// The misbehaving plug-in crashes on the second mail and hangs on the
// fourth, each holding the turn to name pictures, which the mails after
// them get once they are ended; the others come back marked by it.
TEST_F(HostBatchTest, ACrashingOrHangingWorkerCostsItsMailAlone) {
  const std::string archive = Entry("a@example.org", LfMail("one")) +
                              Entry("b@example.org", LfMail("two", "X-Misbehave: crash\n")) +
                              Entry("c@example.org", LfMail("three")) +
                              Entry("d@example.org", LfMail("four", "X-Misbehave: hang\n")) +
                              Entry("e@example.org", LfMail("five"));
  const std::string box = Work("box.mbox");
  platform::WriteWholeFile(box, archive);
  const ProgramResult run = Host({"--plugin", kMisbehavingModule, "-j", "2", "--timeout", "3",
                                  "--out", Work("out.mbox"), "render", box});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(Contains(run.err, "rendered: " + box + "#1\n")) << run.err;
  EXPECT_TRUE(Contains(run.err, "failed: " + box + "#2 (")) << run.err;
  EXPECT_TRUE(Contains(run.err, "rendered: " + box + "#3\n")) << run.err;
  EXPECT_TRUE(Contains(run.err, "failed: " + box + "#4 (")) << run.err;
  EXPECT_TRUE(Contains(run.err, "--timeout 3")) << run.err;
  EXPECT_TRUE(Contains(run.err, "rendered: " + box + "#5\n")) << run.err;
  // Nothing is lost: every mail is in the output, the failed ones as they were.
  const std::vector<std::string> entries = Entries(Read(Work("out.mbox")));
  const std::vector<std::string> stored = Entries(archive);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[1], stored[1]);
  EXPECT_EQ(entries[3], stored[3]);
  for (const std::size_t i : {0u, 2u, 4u}) {
    EXPECT_TRUE(Contains(entries[i], "\nX-Fake-Render: yes\n")) << entries[i];
  }
}

// Four mails, each holding the turn to name pictures for two seconds: the
// last waits six seconds for it, more than --timeout, and that wait is the
// time of the mails before it, not its own. Each mail's own two seconds
// leave three to spare for a slow machine (wine under an emulator).
TEST_F(HostBatchTest, AMailIsNotCutForTheTimeItWaitsForItsTurn) {
  std::string archive;
  for (const char* name : {"one", "two", "three", "four"})
    archive += Entry("a@example.org", LfMail(name, "X-Misbehave: slow\n"));
  platform::WriteWholeFile(Work("box.mbox"), archive);
  const ProgramResult run = Host({"--plugin", kMisbehavingModule, "-j", "4", "--timeout", "5",
                                  "--out", Work("out.mbox"), "render", Work("box.mbox")});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* number : {"#1\n", "#2\n", "#3\n", "#4\n"})
    EXPECT_TRUE(Contains(run.err, "rendered: " + Work("box.mbox") + number)) << run.err;
}

// A worker reads a mail a piece of 1 MiB at a time and makes its line ends
// CR LF as it goes: a CR LF cut between two pieces stays one line end.
TEST_F(HostBatchTest, ALineEndCutBetweenTwoReadsStaysOne) {
  std::string header = "From: ann@example.org\r\nX-Pad: ";
  while ((1048576 - 1 - 8 - (header.size() + 4)) % 10 != 0) header += 'p';
  header += "\r\n\r\n";
  std::string body;
  while (body.size() < 1100000) body += "xxxxxxxx\r\n";
  const std::string envelope = "From a@example.org Sat Dec 12 08:30:00 2026\r\n";
  platform::WriteWholeFile(Work("box.mbox"), envelope + header + body);
  const ProgramResult run = Host({"--plugin", kMisbehavingModule, "-j", "1", "--out",
                                  Work("out.mbox"), "render", Work("box.mbox")});
  ASSERT_EQ(run.status, 0) << run.err;
  // Compared whole, without a diff of a megabyte on failure.
  EXPECT_TRUE(Read(Work("out.mbox")) ==
              envelope + "X-Fake-Render: yes\r\n" + header + body + "\r\n");
}

// A large mail is not held while its worker renders it: when it comes back
// failed, or unchanged, it is read again, and written as it was stored.
TEST_F(HostBatchTest, ALargeMailLetGoIsWrittenAsItWas) {
  std::string body;
  while (body.size() < 9'000'000) body += ">From the start, a line quoted in an archive.\n";
  const std::string crashing =
      Entry("a@example.org", LfMail("large", "X-Misbehave: crash\n") + body);
  const std::string small = Entry("b@example.org", LfMail("small"));
  platform::WriteWholeFile(Work("box.mbox"), crashing + small);
  MakeFolder(Work("in"));
  platform::WriteWholeFile(Work("in", "large.eml"), LfMail("large", "X-Misbehave: crash\n") + body);
  const ProgramResult run = Host({"--plugin", kMisbehavingModule, "--out", Work("out") + kSeparator,
                                  "render", Work("box.mbox"), Work("in")});
  EXPECT_EQ(run.status, 3) << run.err;
  const std::vector<std::string> entries = Entries(Read(Work("out", "box.mbox")));
  ASSERT_EQ(entries.size(), 2u);
  // Compared whole, without a diff of megabytes on failure.
  EXPECT_TRUE(entries[0] == crashing);
  EXPECT_TRUE(Contains(entries[1], "\nX-Fake-Render: yes\n")) << entries[1];
  EXPECT_TRUE(Read(Work("out", "large.eml")) == Read(Work("in", "large.eml")));
}

// --shard K/N renders the mails numbered K, K + N ...; the shards' outputs
// joined (the files of their folders together, their archives one after
// the other) hold what the whole run writes, under the same names.
TEST_F(HostBatchTest, TheShardsOfARunJoinedAreTheWholeRun) {
  const std::vector<std::string> inputs = WriteInputs();
  const ProgramResult whole = Render({"--out", Work("whole") + kSeparator}, inputs);
  ASSERT_EQ(whole.status, 0) << whole.err;
  std::map<std::string, std::string> joined;
  std::vector<std::string> joined_entries;
  std::vector<std::string> joined_status;
  for (const std::string shard : {"1/3", "2/3", "3/3"}) {
    const std::string folder = Work("shard" + shard.substr(0, 1));
    const ProgramResult part = Render({"--shard", shard, "--out", folder + kSeparator}, inputs);
    ASSERT_EQ(part.status, 0) << part.err;
    auto tree = Tree(folder);
    for (const std::string& entry : Entries(Read(folder + kSeparator + "box.mbox")))
      joined_entries.push_back(entry);
    tree.erase("box.mbox");
    joined.merge(tree);
    for (const std::string& line : StatusLines(part.err)) joined_status.push_back(line);
  }
  auto whole_tree = Tree(Work("whole"));
  std::vector<std::string> whole_entries = Entries(whole_tree.at("box.mbox"));
  whole_tree.erase("box.mbox");
  EXPECT_EQ(joined, whole_tree);
  std::sort(joined_entries.begin(), joined_entries.end());
  std::sort(whole_entries.begin(), whole_entries.end());
  EXPECT_EQ(joined_entries, whole_entries);
  // Each mail's status line comes from one shard.
  std::sort(joined_status.begin(), joined_status.end());
  EXPECT_EQ(joined_status, StatusLines(whole.err));
}

TEST_F(HostBatchTest, WorkersAndShardsNeedSensibleNumbers) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-j", "x"},
                                               {"-j", "-1"},
                                               {"--shard", "0/2"},
                                               {"--shard", "3/2"},
                                               {"--shard", "1"},
                                               {"--timeout", "soon"}}) {
    std::vector<std::string> full = args;
    full.insert(full.end(), {"render", Sample("render-no-image.eml")});
    const ProgramResult run = Host(full);
    EXPECT_EQ(run.status, 2) << args[0] << " " << args[1];
    EXPECT_TRUE(Contains(run.err, args[0])) << run.err;
  }
}

#if !defined(_WIN32)
// Ctrl-C in the middle of a folder: the mails written are whole, nothing
// half-written stays, and the exit status tells the signal (128 + 2).
TEST_F(HostBatchTest, AnInterruptedRunLeavesWhatItWroteWhole) {
  MakeFolder(Work("in"));
  const std::string mail = Read(Sample("multipart-two-picture-attachments.eml"));
  for (int i = 0; i < 400; ++i) {
    platform::WriteWholeFile(Work("in", "m" + std::to_string(1000 + i) + ".eml"), mail);
  }
  const std::string program = kHostProgram;
  std::vector<std::string> args = {program, "--temp",          TempFolder(), "-j",      "2",
                                   "--out", Work("out") + "/", "render",     Work("in")};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, Work("err.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Once some mails are out, as a user would press Ctrl-C.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < give_up &&
         (!std::filesystem::exists(Work("out")) || SortedNames(Work("out")).size() < 20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) || WIFEXITED(status));
  const int code = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  EXPECT_EQ(code, 130) << Read(Work("err.txt"));
  const std::vector<std::string> names = SortedNames(Work("out"));
  EXPECT_LT(names.size(), 400u) << "the run was over before the interrupt";
  const std::string whole = WithoutBoundaries(Read(Work("out", "m1000.eml")));
  for (const std::string& name : names) {
    EXPECT_EQ(name.front(), 'm') << "a half-written file stayed: " << name;
    EXPECT_EQ(WithoutBoundaries(Read(Work("out", name))), whole) << name;
  }
}
#endif

}  // namespace
}  // namespace quendrix::testing
