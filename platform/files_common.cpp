#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform.h"

namespace quendrix::platform {

// Paths are byte strings in the ANSI code page on Windows and plain bytes on
// POSIX; std::fstream takes both as they are.
bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  // A folder opens like a file on POSIX and only fails on the first read.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return false;
  }
  return !in.bad();
}

// True for anything at the path, readable or not: a file that cannot be read
// (or a folder in its place) is a failure to report, not a missing file.
bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace quendrix::platform
