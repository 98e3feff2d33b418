#include <fstream>
#include <iterator>

#include "platform.h"

namespace quendrix::platform {

namespace detail {
bool IsFolder(const std::string& path);  // per OS
}

// Paths are byte strings in the ANSI code page on Windows and plain bytes on
// POSIX; std::fstream takes both as they are (std::filesystem does not: on
// Windows it reads narrow paths in another code page).
bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  // A folder opens like a file on POSIX and only fails on the first read.
  if (detail::IsFolder(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return false;
  }
  return !in.bad();
}

}  // namespace quendrix::platform
