#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "host/hostsystem.h"
#include "host/outputfile.h"
#include "host/pendingfiles.h"
#include "platform/fd_write_posix.h"

namespace quendrix::host {

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void OnInterrupt(int signal_number) {
  RemovePendingFiles([](const char* path) { unlink(path); });
  // SA_RESETHAND put the default action back, SA_NODEFER lets it act now:
  // the program ends by the signal, as a shell expects of it.
  raise(signal_number);
}

// Interrupts wait while a hidden file is made or renamed, so that the
// handler never removes a file that is not ours or no longer hidden.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int number : kInterrupts) sigaddset(&held, number);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t before_;
};

std::string ErrorText(int error) {
  return std::strerror(error);
}

// A new file beside a target, under a hidden name no one else has; removed
// again unless it was renamed over its target.
class HiddenFile {
 public:
  HiddenFile() = default;
  HiddenFile(const HiddenFile&) = delete;
  HiddenFile& operator=(const HiddenFile&) = delete;
  ~HiddenFile() {
    const InterruptsHeld held;
    if (fd_ >= 0) close(fd_);
    if (slot_ >= 0) {
      unlink(path_.c_str());
      ReleasePendingSlot(slot_);
    }
  }

  // O_EXCL never opens whatever already has the name.
  bool Make(const std::string& target, std::string& reason) {
    static std::mt19937 random{std::random_device{}()};
    const std::string folder = ParentFolder(target);
    const std::string base = target.substr(folder.empty() ? 0 : folder.size() + 1);
    const InterruptsHeld held;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = (folder.empty() ? "" : (folder.back() == '/' ? folder : folder + "/")) + "." + base +
              "." + std::to_string(random() % 1000000) + ".part";
      fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) return Register(reason);
      if (errno != EEXIST) break;
    }
    reason = ErrorText(errno);
    return false;
  }

  // A piece of a file written as it comes; Write the last (or only) one.
  bool Append(std::string_view bytes, std::string& reason) {
    if (platform::WriteAll(fd_, bytes)) return true;
    reason = ErrorText(errno);
    return false;
  }

  bool Write(std::string_view bytes, std::string& reason) {
    bool ok = platform::WriteAll(fd_, bytes) && fsync(fd_) == 0;
    if (!ok) reason = ErrorText(errno);
    if (close(fd_) != 0 && ok) {
      reason = ErrorText(errno);
      ok = false;
    }
    fd_ = -1;
    return ok;
  }

  bool RenameOver(const std::string& target, std::string& reason) {
    const InterruptsHeld held;
    if (rename(path_.c_str(), target.c_str()) != 0) {
      reason = ErrorText(errno);
      return false;
    }
    ReleasePendingSlot(slot_);
    slot_ = -1;
    return true;
  }

 private:
  bool Register(std::string& reason) {
    slot_ = ClaimPendingSlot(path_.c_str());
    if (slot_ >= 0) return true;
    close(fd_);
    fd_ = -1;
    unlink(path_.c_str());
    reason = "too many files written at once";
    return false;
  }

  std::string path_;
  int fd_ = -1;
  int slot_ = -1;
};

enum class OutputKind { OK_FILE, OK_STREAM, OK_STANDARD_OUTPUT, OK_FOLDER, OK_BLOCK_DEVICE };

bool IsStream(mode_t mode) {
  return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode);
}

// Whether path leads to the file standard output already writes: the data
// goes through that descriptor, so `--out /dev/stdout >> log` appends.
bool IsStandardOutput(const std::string& path) {
  struct stat named {};
  struct stat out {};
  return stat(path.c_str(), &named) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
         named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

// Where a link leads, relative to the link's own folder.
bool FollowLink(std::string& path, std::string& reason) {
  std::string target(4096, '\0');
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
    reason = length < 0 ? ErrorText(errno) : ErrorText(ENAMETOOLONG);
    return false;
  }
  target.resize(static_cast<std::size_t>(length));
  const std::string folder = ParentFolder(path);
  path = target.front() == '/' || folder.empty()
             ? target
             : (folder.back() == '/' ? folder : folder + "/") + target;
  return true;
}

// What the output path is, links followed one by one; path becomes the file
// a link leads to (missing or regular), which is then written beside.
bool ClassifyOutput(std::string& path, OutputKind& kind, std::string& reason) {
  if (IsStandardOutput(path)) {
    kind = OutputKind::OK_STANDARD_OUTPUT;
    return true;
  }
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
      kind = OutputKind::OK_FILE;
      if (errno == ENOENT) return true;
      reason = ErrorText(errno);
      return false;
    }
    if (!S_ISLNK(info.st_mode)) {
      kind = S_ISDIR(info.st_mode)    ? OutputKind::OK_FOLDER
             : S_ISBLK(info.st_mode)  ? OutputKind::OK_BLOCK_DEVICE
             : IsStream(info.st_mode) ? OutputKind::OK_STREAM
                                      : OutputKind::OK_FILE;
      return true;
    }
    // A device or pipe behind the link (/dev/stdout leads to
    // /proc/self/fd/1, which names no file) is opened through the link.
    struct stat followed {};
    if (stat(path.c_str(), &followed) == 0 && IsStream(followed.st_mode)) {
      kind = OutputKind::OK_STREAM;
      return true;
    }
    if (!FollowLink(path, reason)) return false;
  }
  reason = ErrorText(ELOOP);
  return false;
}

// A socket is written to once connected to, as a peer listening there expects.
int ConnectSocket(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  const int error = errno;
  close(fd);
  errno = error;
  return -1;
}

}  // namespace

struct OutputStream::State {
  OutputKind kind = OutputKind::OK_FILE;
  std::string target;
  HiddenFile hidden;
  int fd = -1;  // a device, FIFO or socket written straight into
  ~State() {
    if (fd >= 0) close(fd);
  }
};

OutputStream::OutputStream() = default;
OutputStream::~OutputStream() = default;

bool OutputStream::Open(const std::string& path, std::string& reason) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.target = path;
  if (!ClassifyOutput(s.target, s.kind, reason)) return false;
  switch (s.kind) {
    case OutputKind::OK_FOLDER:
      reason = ErrorText(EISDIR);
      return false;
    case OutputKind::OK_BLOCK_DEVICE:
      reason = "it is a block device (a disk), which is never written";
      return false;
    case OutputKind::OK_STREAM:
      // Nothing to rename, nothing to remove. A FIFO's open waits for its
      // reader, as cat > fifo would.
      s.fd = open(s.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (s.fd < 0 && errno == ENXIO) s.fd = ConnectSocket(s.target);
      if (s.fd < 0) reason = ErrorText(errno);
      return s.fd >= 0;
    case OutputKind::OK_STANDARD_OUTPUT:
      std::fflush(stdout);
      return true;
    case OutputKind::OK_FILE:
      break;
  }
  return s.hidden.Make(s.target, reason);
}

bool OutputStream::Write(std::string_view bytes, std::string& reason) {
  State& s = *state_;
  if (s.kind == OutputKind::OK_FILE) return s.hidden.Append(bytes, reason);
  if (platform::WriteAll(s.kind == OutputKind::OK_STREAM ? s.fd : STDOUT_FILENO, bytes))
    return true;
  reason = ErrorText(errno);
  return false;
}

bool OutputStream::Finish(std::string& reason) {
  State& s = *state_;
  if (s.kind == OutputKind::OK_FILE)
    return s.hidden.Write("", reason) && s.hidden.RenameOver(s.target, reason);
  if (s.fd >= 0 && close(s.fd) != 0) {
    s.fd = -1;
    reason = ErrorText(errno);
    return false;
  }
  s.fd = -1;
  return true;
}

bool ProbeFolder(const std::string& folder, std::string& reason) {
  HiddenFile probe;
  return probe.Make(folder + ".quendrix-host-probe", reason);
}

void RemoveTemporaryFilesOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = &OnInterrupt;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  for (const int number : kInterrupts) {
    // A signal ignored by whoever started us (nohup) stays ignored.
    struct sigaction before {};
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
}

}  // namespace quendrix::host
