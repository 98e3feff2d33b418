#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "hoststate.h"
#include "hostsystem.h"
#include "platform.h"

namespace quendrix::host {

char PathSeparator() {
  return '/';
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char current[4096] = {};
  if (getcwd(current, sizeof current) == nullptr) return path;
  return std::string(current) + "/" + path;
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0777);
  }
  mkdir(path.c_str(), 0777);
  return IsFolder(path);
}

std::vector<std::string> SortedFolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string SystemTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string ProgramFolder() {
  char path[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "./";
  std::string folder(path, static_cast<std::size_t>(length));
  return folder.substr(0, folder.rfind('/') + 1);
}

std::string ModuleFileName() {
  return "quendrix.so";
}

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) != 0;
}

// There is no message box on POSIX: the plug-in's boxes arrive through the
// handler below at once, and never wait for anyone.
void WatchMessageBoxes(bool) {}
void PressOkWhenShown(const std::string&) {}
void StopPressingOk() {}

}  // namespace quendrix::host

extern "C" __attribute__((visibility("default"))) void QUENDRIX_MessageBox(const char* ansi_text) {
  const std::string text = ansi_text != nullptr ? ansi_text : "";
  quendrix::host::Host().messages.push_back(text);
  std::fprintf(stderr, "message: %s\n", quendrix::platform::MessageTextToUtf8(text).c_str());
  std::fflush(stderr);
}
