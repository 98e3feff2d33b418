// A private folder in the system's temporary folder for the harnesses that
// work on files. Its path is the same in every process that runs alone, and
// always of the same length, so that an input which names it, or whose
// file names are cut to fit beside it, replays as it ran under libFuzzer:
// the folder is "<temp>/<prefix><slot>", the slot the lowest number no
// living process holds, written with as many leading zeros as make the path
// kScratchPathSize characters long. A slot is held by a lock the system
// drops when its process dies, so a folder left by a crash is taken over
// (and emptied) by the next process, not skipped. The folder is emptied
// before each input by the harness and removed at exit.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quendrix::fuzzing {

// Long enough for the usual temporary folders of Linux, wine and Windows
// with the longest prefix and nine digits; a longer temporary folder gets
// nine digits and a warning, since the length then differs.
inline constexpr std::size_t kScratchPathSize = 100;

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix) {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    const std::size_t base = (temp / prefix).string().size();
    std::size_t digits = kScratchPathSize > base ? kScratchPathSize - base : 0;
    if (digits < kMinDigits) {
      std::fprintf(stderr,
                   "warning: temporary folder %s is too long for a fixed-length scratch path\n",
                   temp.string().c_str());
      digits = kMinDigits;
    }
    for (int slot = 0; slot < kMaxSlots && lock_ < 0; ++slot) {
      std::string number = std::to_string(slot);
      number.insert(0, digits - number.size(), '0');
      const std::filesystem::path path = temp / (prefix + number);
      lock_path_ = path;
      lock_path_ += ".lock";
      if (!TakeLock()) continue;
      path_ = path;
    }
    if (lock_ < 0) {
      std::fprintf(stderr, "no free scratch slot for %s\n", prefix.c_str());
      std::abort();
    }
    std::error_code ignored;
    std::filesystem::create_directories(path_, ignored);
    Empty();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    ReleaseLock();
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Removes everything inside; aborts if that fails, since the next input
  // would then see files it did not make.
  void Empty() const {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) Remove(entry.path());
  }
  // Leaves in the folder only the folders down to inner, a folder inside it,
  // each holding nothing but the next (inner itself empty): every input
  // finds the same tree, without the cost of removing and making the
  // folders again each time. A folder on the way that has turned into
  // anything else (a file, a link) is replaced.
  void EmptyDownTo(const std::filesystem::path& inner) const {
    std::filesystem::path at = path_;
    for (const std::filesystem::path& step : inner.lexically_relative(path_)) {
      for (const auto& entry : std::filesystem::directory_iterator(at))
        if (entry.path().filename() != step) Remove(entry.path());
      at /= step;
      std::error_code error;
      if (std::filesystem::symlink_status(at, error).type() ==
          std::filesystem::file_type::directory)
        continue;
      if (std::filesystem::exists(std::filesystem::symlink_status(at, error))) Remove(at);
      std::filesystem::create_directory(at, error);
      if (error) std::abort();
    }
    for (const auto& entry : std::filesystem::directory_iterator(at)) Remove(entry.path());
  }
  const std::filesystem::path& Path() const { return path_; }
  // A file in the folder, as a path string for the platform seam.
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  static constexpr std::size_t kMinDigits = 9;

  static void Remove(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) std::abort();
  }
  static constexpr int kMaxSlots = 1000;

#ifdef _WIN32
  // A file opened without sharing: nobody else opens it while it is held.
  bool TakeLock() {
    int fd = -1;
    if (_wsopen_s(&fd, lock_path_.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                  _SH_DENYRW, _S_IREAD | _S_IWRITE) != 0)
      return false;
    lock_ = fd;
    return true;
  }
  void ReleaseLock() {
    _close(lock_);
    // Fails, harmlessly, when another process has opened it meanwhile.
    std::error_code ignored;
    std::filesystem::remove(lock_path_, ignored);
  }
#else
  // An flock on the lock file; the file locked must still be the one named,
  // or a process that was removing it at exit has gone: try again.
  bool TakeLock() {
    for (;;) {
      const int fd = open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd < 0) return false;
      if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
      }
      struct stat held {};
      struct stat named {};
      if (fstat(fd, &held) == 0 && stat(lock_path_.c_str(), &named) == 0 &&
          held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
        lock_ = fd;
        return true;
      }
      close(fd);
    }
  }
  // Removed while still held, so nobody can lock a file that is gone.
  void ReleaseLock() {
    unlink(lock_path_.c_str());
    close(lock_);
  }
#endif

  std::filesystem::path path_;
  std::filesystem::path lock_path_;
  int lock_ = -1;
};

}  // namespace quendrix::fuzzing
