#include <fstream>

#include "platform/platform.h"

namespace quendrix::platform {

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

}  // namespace quendrix::platform
