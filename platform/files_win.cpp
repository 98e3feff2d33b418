#include <windows.h>

#include "platform.h"

namespace quendrix::platform {

namespace detail {
bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
}  // namespace detail

// True for anything at the path, readable or not: a file that cannot be read
// (or a folder in its place) is a failure to report, not a missing file.
bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FileNamesAreUtf8() {
  return false;
}

}  // namespace quendrix::platform
