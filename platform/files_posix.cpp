#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

#include "platform.h"

namespace quendrix::platform {

// True for anything at the path, readable or not: a file that cannot be read
// (or a folder in its place) is a failure to report, not a missing file.
bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

bool FileNamesAreUtf8() {
  return true;
}

namespace {

// Reads what the file holds into one buffer sized from what it said it
// held; a file that grows meanwhile still comes whole.
bool ReadOpenFile(int fd, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0) return false;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  // Whatever the file gained since it was measured.
  char more[4096];
  while (true) {
    const ssize_t got = read(fd, more, sizeof more);
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(more, static_cast<std::size_t>(got));
  }
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
  std::string read_bytes;
  try {
    ok = ok && ReadOpenFile(fd, static_cast<std::size_t>(info.st_size), read_bytes);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  close(fd);
  if (ok) bytes.swap(read_bytes);
  return ok;
}

}  // namespace quendrix::platform
