#include "hostsystem.h"

#include <cctype>
#include <cstdio>
#include <string_view>

namespace quendrix::host {

std::vector<std::string> ListFilesRecursively(const std::string& folder) {
  std::vector<std::string> files;
  // Folders still to list, the next one last: no recursion however deep.
  std::vector<std::string> pending{folder};
  while (!pending.empty()) {
    const std::string current = pending.back();
    pending.pop_back();
    const char last = current.empty() ? '\0' : current.back();
    const bool ends_with_separator = last == PathSeparator() || last == '/';
    const std::string prefix = ends_with_separator ? current : current + PathSeparator();
    std::vector<std::string> sub_folders;
    for (const std::string& name : SortedFolderEntries(prefix)) {
      const std::string path = prefix + name;
      if (IsFolder(path)) {
        sub_folders.push_back(path);
      } else {
        files.push_back(path);
      }
    }
    pending.insert(pending.end(), sub_folders.rbegin(), sub_folders.rend());
  }
  return files;
}

std::string FileUrl(const std::string& path) {
  // A Windows path gets a third slash before its drive and forward slashes.
  const bool windows = PathSeparator() == '\\';
  const std::string_view unescaped = windows ? "/-._~:" : "/-._~";
  std::string url = windows ? "file:///" : "file://";
  for (const unsigned char c : path) {
    if (windows && c == '\\') {
      url += '/';
    } else if (std::isalnum(c) != 0 ||
               unescaped.find(static_cast<char>(c)) != std::string_view::npos) {
      url += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      url += escaped;
    }
  }
  return url;
}

}  // namespace quendrix::host
