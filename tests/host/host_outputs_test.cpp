// What an output name may be: the host creates or replaces regular files
// only, writes through links to what they lead to, and writes straight into
// devices, FIFOs and sockets, never replacing them. The kind of each inode
// is checked before and after. (No test points an output at the machine's
// own /dev/null: a device node of the same kind is made in the work folder.)
#include "tests/host/host_fixture.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#endif

namespace quendrix::testing {
namespace {

constexpr char kMarker[] = "X-Quendrix:ALREADY-ADDED;";

#if !defined(_WIN32)

enum class Kind { K_MISSING, K_FILE, K_LINK, K_FIFO, K_DEVICE, K_SOCKET, K_FOLDER };

Kind KindOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return Kind::K_MISSING;
  if (S_ISLNK(info.st_mode)) return Kind::K_LINK;
  if (S_ISFIFO(info.st_mode)) return Kind::K_FIFO;
  if (S_ISCHR(info.st_mode)) return Kind::K_DEVICE;
  if (S_ISSOCK(info.st_mode)) return Kind::K_SOCKET;
  if (S_ISDIR(info.st_mode)) return Kind::K_FOLDER;
  return Kind::K_FILE;
}

std::string LinkTarget(const std::string& path) {
  char target[4096] = {};
  const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "";
}

// Everything a descriptor still has to give, without waiting.
std::string Drain(int fd) {
  std::string bytes;
  char chunk[65536];
  ssize_t got = 0;
  while ((got = read(fd, chunk, sizeof chunk)) > 0)
    bytes.append(chunk, static_cast<std::size_t>(got));
  return bytes;
}

class HostOutputsTest : public HostTest {
 protected:
  // The rendered sample, as the host writes it to a plain file.
  std::string Rendered() {
    const ProgramResult run = Host({"--out", Work("plain.eml"), "render", Mail()});
    EXPECT_EQ(run.status, 0) << run.err;
    return Read(Work("plain.eml"));
  }
  static std::string Mail() { return Sample("plain-text-uu-gif.eml"); }

  // A FIFO with a reader already waiting (so that the host's open returns),
  // which takes at most a pipe's buffer: the sample's render fits.
  int MakeFifo(const std::string& path) {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(reader, 0) << std::strerror(errno);
    return reader;
  }

  // No hidden ".NAME.NNN.part" file is left in the folder.
  void ExpectNoHiddenFiles(const std::string& folder) {
    for (const std::string& name : SortedNames(folder)) {
      EXPECT_FALSE(name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0)
          << name << " left in " << folder;
    }
  }
};

TEST_F(HostOutputsTest, AFifoIsWrittenStraightIntoAndStaysAFifo) {
  const std::string fifo = Work("out.fifo");
  const int reader = MakeFifo(fifo);
  ASSERT_EQ(KindOf(fifo), Kind::K_FIFO);
  const ProgramResult run = Host({"--out", fifo, "render", Mail()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.err, "rendered: " + Mail())) << run.err;
  const std::string got = Drain(reader);
  close(reader);
  EXPECT_EQ(KindOf(fifo), Kind::K_FIFO);
  EXPECT_TRUE(Contains(got, kMarker)) << got;
  ExpectNoHiddenFiles(work_);
}

TEST_F(HostOutputsTest, APreviewFifoIsWrittenStraightIntoAndStaysAFifo) {
  const std::string fifo = Work("page.fifo");
  const int reader = MakeFifo(fifo);
  const ProgramResult run = Host({"--preview", fifo, "--out", Work("o.eml"), "render", Mail()});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string page = Drain(reader);
  close(reader);
  EXPECT_EQ(KindOf(fifo), Kind::K_FIFO);
  EXPECT_TRUE(Contains(page, "<!DOCTYPE html>")) << page;
  ExpectNoHiddenFiles(work_);
}

// The link stays; the file it leads to gets the mail, written beside it.
TEST_F(HostOutputsTest, ALinkToAFileKeepsPointingThereAndTheFileIsWritten) {
  MakeFolder(Work("real"));
  platform::WriteWholeFile(Work("real", "target.eml"), "old bytes\n");
  ASSERT_EQ(symlink("real/target.eml", Work("link.eml").c_str()), 0);
  const ProgramResult run = Host({"--out", Work("link.eml"), "render", Mail()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(KindOf(Work("link.eml")), Kind::K_LINK);
  EXPECT_EQ(LinkTarget(Work("link.eml")), "real/target.eml");
  EXPECT_EQ(KindOf(Work("real", "target.eml")), Kind::K_FILE);
  EXPECT_TRUE(Contains(Read(Work("real", "target.eml")), kMarker));
  ExpectNoHiddenFiles(work_);
  ExpectNoHiddenFiles(Work("real"));
}

// A link to a link to a file that is not there yet: the file is made.
TEST_F(HostOutputsTest, AChainOfLinksToAMissingFileMakesTheFile) {
  ASSERT_EQ(symlink("second", Work("first").c_str()), 0);
  ASSERT_EQ(symlink(Work("made.eml").c_str(), Work("second").c_str()), 0);
  const ProgramResult run = Host({"--out", Work("first"), "render", Mail()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(KindOf(Work("first")), Kind::K_LINK);
  EXPECT_EQ(KindOf(Work("second")), Kind::K_LINK);
  EXPECT_TRUE(Contains(Read(Work("made.eml")), kMarker));
}

TEST_F(HostOutputsTest, ALinkToAFifoWritesIntoTheFifoAndKeepsBoth) {
  const std::string fifo = Work("out.fifo");
  const int reader = MakeFifo(fifo);
  ASSERT_EQ(symlink("out.fifo", Work("link").c_str()), 0);
  const ProgramResult run = Host({"--out", Work("link"), "render", Mail()});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string got = Drain(reader);
  close(reader);
  EXPECT_EQ(KindOf(Work("link")), Kind::K_LINK);
  EXPECT_EQ(KindOf(fifo), Kind::K_FIFO);
  EXPECT_TRUE(Contains(got, kMarker));
  ExpectNoHiddenFiles(work_);
}

// Device nodes of the null and full devices, made in the work folder: the
// host writes into them and leaves them devices; the full one fails the mail.
TEST_F(HostOutputsTest, ADeviceIsWrittenIntoAndNeverReplaced) {
  const std::string null_node = Work("null");
  const std::string full_node = Work("full");
  if (mknod(null_node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      mknod(full_node.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "making a device node needs root: " << std::strerror(errno);
  }
  ASSERT_EQ(KindOf(null_node), Kind::K_DEVICE);
  const ProgramResult null_run =
      Host({"--out", null_node, "--preview", null_node, "render", Mail()});
  EXPECT_EQ(null_run.status, 0) << null_run.err;
  EXPECT_EQ(KindOf(null_node), Kind::K_DEVICE);

  const ProgramResult full_run = Host({"--out", full_node, "render", Mail()});
  EXPECT_EQ(full_run.status, 3) << full_run.err;
  EXPECT_TRUE(Contains(full_run.err, "failed: " + Mail() + " (cannot write " + full_node +
                                         ": No space left on device)\n"))
      << full_run.err;
  EXPECT_EQ(KindOf(full_node), Kind::K_DEVICE);
  ExpectNoHiddenFiles(work_);
}

TEST_F(HostOutputsTest, ASocketIsWrittenToItsListenerAndStaysASocket) {
  const std::string path = Work("out.sock");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  const ProgramResult run = Host({"--out", path, "render", Mail()});
  EXPECT_EQ(run.status, 0) << run.err;
  // The host has ended: its connection waits in the queue, or never came.
  fcntl(listener, F_SETFL, O_NONBLOCK);
  const int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0) << "the host never connected";
  const std::string got = Drain(peer);
  close(peer);
  close(listener);
  EXPECT_TRUE(Contains(got, kMarker));
  EXPECT_EQ(KindOf(path), Kind::K_SOCKET);
}

// A link of the test's own that leads where /dev/stdout does, through
// /proc to the file standard output writes (never /dev/stdout itself: a host
// that replaced it would replace it for the whole machine). The mail goes
// through that descriptor, so a file opened to append keeps what it held.
TEST_F(HostOutputsTest, ALinkToStandardOutputWritesThroughItAndAppends) {
  if (KindOf("/proc/self/fd/1") != Kind::K_LINK) GTEST_SKIP() << "no /proc/self/fd";
  ASSERT_EQ(symlink("/proc/self/fd/1", Work("stdout").c_str()), 0);
  platform::WriteWholeFile(Work("log"), "before\n");
  const std::string command = "exec \"$0\" --temp \"$1\" --out \"$2\" render \"$3\" >> \"$4\"";
  const ProgramResult run = RunProgram(
      "/bin/sh", {"-c", command, kHostProgram, TempFolder(), Work("stdout"), Mail(), Work("log")},
      "", work_);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string log = Read(Work("log"));
  EXPECT_EQ(log.rfind("before\n", 0), 0u) << log;
  EXPECT_TRUE(Contains(log, kMarker)) << log;
  EXPECT_EQ(KindOf(Work("log")), Kind::K_FILE);
  EXPECT_EQ(KindOf(Work("stdout")), Kind::K_LINK);
  EXPECT_EQ(LinkTarget(Work("stdout")), "/proc/self/fd/1");
}

TEST_F(HostOutputsTest, AFolderWhereAFileIsMeantIsAClearErrorAndStaysAsItWas) {
  MakeFolder(Work("box.eml"));
  const ProgramResult run = Host({"--out", Work("box.eml"), "render", Mail()});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_TRUE(Contains(
      run.err, "failed: " + Mail() + " (cannot write " + Work("box.eml") + ": Is a directory)"))
      << run.err;
  EXPECT_EQ(KindOf(Work("box.eml")), Kind::K_FOLDER);
  EXPECT_TRUE(SortedNames(Work("box.eml")).empty());
}

// Runs the host until a hidden file of its own appears in folder, then
// sends the signal; the host's raw wait status, or -1 if no hidden file
// was seen before the host ended by itself.
int InterruptWhileWriting(const std::vector<std::string>& args, const std::string& folder,
                          int signal_number) {
  std::vector<char*> argv{const_cast<char*>(kHostProgram.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, kHostProgram.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return -2;
  bool seen = false;
  int status = 0;
  while (!seen && waitpid(pid, &status, WNOHANG) == 0) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      seen = seen || (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0);
    }
  }
  if (!seen) return -1;
  kill(pid, signal_number);
  waitpid(pid, &status, 0);
  return status;
}

class InterruptTest : public HostOutputsTest, public ::testing::WithParamInterface<int> {};

// A mail large enough that writing it takes a while: the signal lands while
// the hidden file is there. The output written before stays as it was.
TEST_P(InterruptTest, AnInterruptRemovesTheHiddenFileAndEndsByTheSignal) {
  std::string mail = "From: a@example.org\r\nSubject: big\r\n\r\n";
  const std::string line(998, 'x');
  while (mail.size() < (48u << 20)) mail.append(line).append("\r\n");
  platform::WriteWholeFile(Work("big.eml"), mail);
  MakeFolder(Work("out"));
  platform::WriteWholeFile(Work("out", "big.eml"), "the earlier output\n");
  const int status = InterruptWhileWriting(
      {"--temp", TempFolder(), "--out", Work("out", "big.eml"), "render", Work("big.eml")},
      Work("out"), GetParam());
  if (status == -1) GTEST_SKIP() << "the host was done before the hidden file could be seen";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << status;
  ExpectNoHiddenFiles(Work("out"));
  EXPECT_EQ(Read(Work("out", "big.eml")), "the earlier output\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP));

#else  // _WIN32

// NUL is a device: written into, and no file of that name is made.
TEST_F(HostTest, NulIsWrittenIntoAsADevice) {
  const ProgramResult run =
      Host({"--out", "NUL", "--preview", "NUL", "render", Sample("plain-text-uu-gif.eml")});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const std::string& name : SortedNames(work_)) {
    EXPECT_EQ(name.find(".part"), std::string::npos) << name;
  }
}

#endif

}  // namespace
}  // namespace quendrix::testing
