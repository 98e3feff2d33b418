/*
 * Derives paths and file URLs from plain strings, walks a folder tree and closes standard output,
 * with one body of code for POSIX and Windows. What differs between the two is asked of functions
 * that each system supplies, such as PathSeparator, IsFolder and SortedFolderEntries. WalkFolder
 * ties these together and turns a starting folder into lists of files, repeated folders and
 * unreadable ones.
 */
#include "host/hostsystem.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

namespace quendrix::host {

// A bare name gives "", which WhyNotWritable on POSIX reads as the current folder; "/usr/x" gives
// "/usr" and "/x" gives "/".
std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of(PathSeparator() == '\\' ? "/\\" : "/");
  if (slash == std::string::npos) return {};
  // The root keeps its separator: "/" and "C:\".
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

std::string SettingsPathOf(const std::string& module) {
  return module.substr(0, module.rfind('.')) + ".ini";
}

std::string TemplatePathOf(const std::string& module) {
  const std::size_t slash = module.find_last_of(PathSeparator() == '\\' ? "/\\" : "/");
  return module.substr(0, slash == std::string::npos ? 0 : slash + 1) + "Quendrix.htm";
}

FolderWalk WalkFolder(const std::string& folder) {
  FolderWalk walk;
  std::set<FolderIdentity> seen;
  FolderIdentity identity;
  if (IdentifyFolder(folder, identity)) seen.insert(identity);
  // Folders still to list, the next one last: no recursion however deep.
  std::vector<std::string> pending{folder};
  std::vector<std::string> names;
  std::string reason;
  while (!pending.empty()) {
    const std::string current = pending.back();
    pending.pop_back();
    const char last = current.empty() ? '\0' : current.back();
    const bool ends_with_separator = last == PathSeparator() || last == '/';
    const std::string prefix = ends_with_separator ? current : current + PathSeparator();
    if (!SortedFolderEntries(prefix, names, reason)) {
      walk.unreadable.push_back(current + ": " + reason);
      continue;
    }
    std::vector<std::string> sub_folders;
    for (const std::string& name : names) {
      const std::string path = prefix + name;
      if (!IsFolder(path)) {
        walk.files.push_back(path);
      } else if (!IdentifyFolder(path, identity) || seen.insert(identity).second) {
        sub_folders.push_back(path);
      } else {
        walk.repeated.push_back(path);
      }
    }
    // Pushed in reverse so that the first by name is taken next: a and b are stored as b, a, and a
    // comes off the back.
    pending.insert(pending.end(), sub_folders.rbegin(), sub_folders.rend());
  }
  return walk;
}

bool CloseStandardOutput(std::string& reason) {
  // An earlier failed write may have left only the stream's error flag, so errno starts at 0 lest
  // an unrelated old error be named.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (!flushed) reason = errno != 0 ? std::strerror(errno) : "write error";
  const bool closed = std::fclose(stdout) == 0;
  if (flushed && !closed) reason = std::strerror(errno);
  return flushed && closed;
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
      // Two hex digits, the percent sign and the NUL fill the four chars: a space gives %20, the
      // byte 0xE9 gives %E9.
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      url += escaped;
    }
  }
  return url;
}

}  // namespace quendrix::host
