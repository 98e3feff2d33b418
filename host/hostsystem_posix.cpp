#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "host/hoststate.h"
#include "host/hostsystem.h"
#include "platform/fd_write_posix.h"
#include "platform/platform.h"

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

bool SortedFolderEntries(const std::string& folder, std::vector<std::string>& names,
                         std::string& reason) {
  names.clear();
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    reason = LastErrorText();
    return false;
  }
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int read_error = errno;
  closedir(dir);
  if (read_error != 0) {
    reason = std::strerror(read_error);
    return false;
  }
  std::sort(names.begin(), names.end());
  return true;
}

bool IdentifyFolder(const std::string& path, FolderIdentity& identity) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.index = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

std::string LastErrorText() {
  return std::strerror(errno);
}

std::string MakePrivateFolder(const std::string& path) {
  const std::string parent = ParentFolder(path);
  if (!parent.empty() && !MakeFolders(parent))
    return "cannot make " + parent + ": " + LastErrorText();
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return LastErrorText();
  // lstat: a link in its place could lead anywhere another user chose.
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return LastErrorText();
  if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
  if (!S_ISDIR(info.st_mode)) return "it is not a folder";
  if (info.st_uid != geteuid()) {
    return "it belongs to user " + std::to_string(info.st_uid) + ", not to you (user " +
           std::to_string(geteuid()) + ")";
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(info.st_mode & 0777));
    return std::string("others can write into it (mode ") + mode + ")";
  }
  return {};
}

std::string WhyNotWritable(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return {};
  }
  if (errno != ENOENT) return LastErrorText();
  const std::string parent = ParentFolder(path);
  if (access(parent.empty() ? "." : parent.c_str(), W_OK) != 0) return LastErrorText();
  return {};
}

bool WriteFileByRename(const std::string& path, std::string_view bytes, std::string& reason) {
  // A fresh name beside the target, so that the rename stays on one file
  // system; O_EXCL never writes through whatever already has the name.
  static std::mt19937 random{std::random_device{}()};
  const std::string folder = ParentFolder(path);
  const std::string base = path.substr(folder.empty() ? 0 : folder.size() + 1);
  int fd = -1;
  std::string temporary;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = (folder.empty() ? "" : folder + "/") + "." + base + "." +
                std::to_string(random() % 1000000) + ".part";
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    reason = LastErrorText();
    return false;
  }
  bool ok = platform::WriteAll(fd, bytes) && fsync(fd) == 0;
  if (!ok) reason = LastErrorText();
  if (close(fd) != 0 && ok) {
    reason = LastErrorText();
    ok = false;
  }
  if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
    reason = LastErrorText();
    ok = false;
  }
  if (!ok) unlink(temporary.c_str());
  return ok;
}

bool ReadStandardInput(std::string& bytes, std::string& reason) {
  bytes.clear();
  char buffer[65536];
  while (true) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = LastErrorText();
      return false;
    }
    if (got == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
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
