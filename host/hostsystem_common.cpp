#include "hostsystem.h"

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

}  // namespace quendrix::host
