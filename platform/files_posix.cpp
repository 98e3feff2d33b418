#include <sys/stat.h>

#include "platform.h"

namespace quendrix::platform {

namespace detail {
bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace detail

// True for anything at the path, readable or not: a file that cannot be read
// (or a folder in its place) is a failure to report, not a missing file.
bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

bool FileNamesAreUtf8() {
  return true;
}

}  // namespace quendrix::platform
