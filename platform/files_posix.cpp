#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/fd_write_posix.h"
#include "platform/file_error.h"
#include "platform/platform.h"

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

std::string LastErrorText() {
  return std::strerror(errno);
}

namespace {

// Reads what the file holds into one buffer with room for what it said it
// held; a file that grows meanwhile still comes whole. The bytes pass
// through a small buffer that stays in the cache: sizing the string first
// would zero every byte of it before the reads wrote them.
bool ReadOpenFile(int fd, std::size_t size, std::string& bytes) {
  bytes.reserve(size);
  AdviseLargeBuffer(bytes.data(), bytes.capacity());
  constexpr std::size_t kChunk = 64 * 1024;
  const auto chunk = std::make_unique_for_overwrite<char[]>(kChunk);
  while (true) {
    const ssize_t got = read(fd, chunk.get(), kChunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(chunk.get(), static_cast<std::size_t>(got));
  }
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

namespace {

// Whether what is at path is a plain file (not followed if it is a link)
// holding exactly bytes. O_NONBLOCK keeps a FIFO from blocking the open.
bool HoldsSameBytes(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<std::uint64_t>(info.st_size) == bytes.size();
  char chunk[4096];
  std::size_t at = 0;
  while (same) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      same = got == 0 && at == bytes.size();
      break;
    }
    const auto size = static_cast<std::size_t>(got);
    same = at + size <= bytes.size() && bytes.compare(at, size, chunk, size) == 0;
    at += size;
  }
  close(fd);
  return same;
}

}  // namespace

// O_EXCL with O_CREAT refuses anything at the path, a link (even a dangling
// one) included, so nothing is ever written through it.
NewFile WriteNewFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A folder (not a link to one) where a file belongs is a broken
    // folder to report, not a name to pass by.
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      detail::ReportFileError(path, std::strerror(EISDIR));
      return NewFile::NF_FAILED;
    }
    if (error != EEXIST) {
      detail::ReportFileError(path, std::strerror(error));
      return NewFile::NF_FAILED;
    }
    return HoldsSameBytes(path, bytes) ? NewFile::NF_SAME : NewFile::NF_TAKEN;
  }
  const bool written = WriteAll(fd, bytes);
  const int write_error = errno;
  if (close(fd) == 0 && written) return NewFile::NF_CREATED;
  const int error = written ? errno : write_error;
  unlink(path.c_str());
  detail::ReportFileError(path, std::strerror(error));
  return NewFile::NF_FAILED;
}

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
