#include "host/inputreader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "platform/platform.h"

namespace quendrix::host {

InputReader::~InputReader() {
  if (owned_ && file_ != nullptr) std::fclose(file_);
}

bool InputReader::Open(const std::string& path, std::string& reason) {
  if (path == "-") {
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    file_ = stdin;
    return true;
  }
  errno = 0;
#if defined(_WIN32)
  // Not inherited ("N"): a worker started while it is open would hold it
  // open, and an archive rendered in place could not be replaced.
  file_ = std::fopen(path.c_str(), "rbN");
#else
  file_ = std::fopen(path.c_str(), "rb");
#endif
  if (file_ == nullptr) {
    reason = errno != 0 ? std::strerror(errno) : "cannot be opened";
    return false;
  }
  owned_ = true;
  std::error_code ignored;
  const auto size = std::filesystem::file_size(path, ignored);
  if (!ignored) size_ = static_cast<std::uint64_t>(size);
  return true;
}

bool InputReader::OpenAt(const std::string& path, std::uint64_t offset, std::string& reason) {
  if (!Open(path, reason)) return false;
#if defined(_WIN32)
  const bool moved = _fseeki64(file_, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  const bool moved = fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
  if (!moved) reason = std::strerror(errno);
  size_ = size_ > offset ? size_ - offset : 0;
  return moved;
}

bool InputReader::Want(std::size_t count) {
  while (buffer_.size() - position_ < count && !ended_) {
    // What was taken goes first: at most once for every block read.
    if (position_ > 0) {
      buffer_.erase(0, position_);
      position_ = 0;
    }
    const std::size_t had = buffer_.size();
    // Growing by at least what is held keeps a long line's reads linear.
    std::size_t block = std::max({block_, count - had, had});
    // Up to the known end and one byte more, which tells that it ended.
    const std::uint64_t read = offset_ + had;
    if (size_ > read && size_ - read < block) block = static_cast<std::size_t>(size_ - read) + 1;
    buffer_.resize(had + block);
    errno = 0;
    const std::size_t got = std::fread(buffer_.data() + had, 1, block, file_);
    buffer_.resize(had + got);
    if (got < block) {
      ended_ = true;
      if (std::ferror(file_) != 0) error_ = errno != 0 ? std::strerror(errno) : "read error";
    }
  }
  return buffer_.size() - position_ >= count;
}

std::string InputReader::TakeRest() {
  // A file's size is known: one buffer of the right size, never a bigger copy,
  // on large pages where the system has them.
  const std::uint64_t read = offset_ + Available().size();
  if (size_ > read && size_ - read < SIZE_MAX / 2) {
    buffer_.reserve(buffer_.size() + static_cast<std::size_t>(size_ - read) + 1);
    platform::AdviseLargeBuffer(buffer_.data(), buffer_.capacity());
  }
  AppendTheRest();
  buffer_.erase(0, position_);
  offset_ += buffer_.size();
  position_ = 0;
  std::string rest;
  rest.swap(buffer_);
  return rest;
}

// The rest passes through a block that stays in the cache: sizing the
// buffer for it first would zero every byte before the read wrote it.
void InputReader::AppendTheRest() {
  constexpr std::size_t kStage = 64 * 1024;
  const auto stage = std::make_unique_for_overwrite<char[]>(kStage);
  while (!ended_) {
    errno = 0;
    const std::size_t got = std::fread(stage.get(), 1, kStage, file_);
    buffer_.append(stage.get(), got);
    if (got < kStage) {
      ended_ = true;
      if (std::ferror(file_) != 0) error_ = errno != 0 ? std::strerror(errno) : "read error";
    }
  }
}

void InputReader::Take(std::size_t count) {
  position_ += count;
  offset_ += count;
}

}  // namespace quendrix::host
