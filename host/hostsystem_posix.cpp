/*
 * Answers the host's questions to the system with POSIX calls: folders, temporary places, standard
 * input, terminals and the program's own location. Where a failure needs explaining, the reason
 * comes back as text, either in a reason argument beside a bool or as the returned string, where
 * empty means success. The exported C functions at the end are called by the plug-in and hand its
 * messages and file errors to the host.
 */
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/commands.h"
#include "host/errorlines.h"
#include "host/hoststate.h"
#include "host/hostsystem.h"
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

// Makes the parents in turn, then the folder: "a/b/c" gives a, a/b, a/b/c. A failure on the way
// does not stop it, since a parent may exist where nothing can be made; whether the folder stands
// at the end decides. The first failure is kept, so reason may be filled although the result is
// true. private_folder narrows the mode of the last folder alone, and only if it is made here.
bool MakeFolders(const std::string& path, std::string& reason, bool private_folder) {
  if (path.empty()) {
    reason = std::strerror(ENOENT);
    return false;
  }
  reason.clear();
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos && slash < end;
       slash = path.find('/', slash + 1)) {
    if (mkdir(path.substr(0, slash).c_str(), 0777) != 0 && errno != EEXIST && reason.empty())
      reason = LastErrorText();
  }
  if (mkdir(path.substr(0, end).c_str(), private_folder ? 0700 : 0777) != 0 && errno != EEXIST &&
      reason.empty())
    reason = LastErrorText();
  if (IsFolder(path)) return true;
  if (reason.empty()) reason = std::strerror(ENOTDIR);
  return false;
}

bool SortedFolderEntries(const std::string& folder, std::vector<std::string>& names,
                         std::string& reason) {
  names.clear();
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    reason = LastErrorText();
    return false;
  }
  // readdir returns null both at the end and on an error, and errno alone tells them apart. It is
  // saved before closedir can change it.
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

// stat follows links, so a link and its target give the same device and index, which lets
// WalkFolder recognise a folder it has seen.
bool IdentifyFolder(const std::string& path, FolderIdentity& identity) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.index = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

std::string LastErrorText() {
  return platform::LastErrorText();
}

// Returns "" when the folder belongs to the user and its mode lets nobody else write, else the
// reason. A folder that was already there must meet the same terms, so the checks run whether or
// not mkdir made it.
std::string MakePrivateFolder(const std::string& path) {
  const std::string parent = ParentFolder(path);
  std::string reason;
  if (!parent.empty() && !MakeFolders(parent, reason))
    return "cannot make " + parent + ": " + reason;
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
  // Without O_CREAT or O_TRUNC the test leaves the file as it is. A missing file is judged by
  // whether its folder can be written.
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

bool ReadStandardInput(std::string& bytes, std::string& reason) {
  bytes.clear();
  char buffer[65536];
  while (true) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    // A signal can interrupt the read before any byte came, so it is tried again.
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

std::string DefaultTempFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    std::string folder = runtime;
    if (folder.back() != '/') folder += '/';
    return folder + "quendrix-host";
  }
  // The name carries the user id because /tmp is shared: user 1000 gets /tmp/quendrix-host-1000
  // when neither variable is set.
  return SystemTempFolder() + "quendrix-host-" + std::to_string(geteuid());
}

// Puts the choice made in DefaultTempFolder into words; the two must change together.
std::string DefaultTempFolderRule() {
  return "$XDG_RUNTIME_DIR/quendrix-host, else\nquendrix-host-UID in $TMPDIR or /tmp";
}

namespace {
bool LocaleIsUtf8() {
  // The C library's answer, then back to the "C" locale it had, which the
  // rest of the program and the plug-in expect.
  const char* set = setlocale(LC_CTYPE, "");
  // nl_langinfo answers for the locale now set, so it is asked before the reset. A null set means
  // the environment's locale could not be used.
  const bool utf8 = set != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  setlocale(LC_CTYPE, "C");
  return utf8;
}
}  // namespace

void ChooseCodePage() {
  const char* chosen = std::getenv("QUENDRIX_ANSI_CODEPAGE");
  // A value already in the environment wins; an empty one counts as none.
  if ((chosen == nullptr || *chosen == '\0') && LocaleIsUtf8())
    setenv("QUENDRIX_ANSI_CODEPAGE", "65001", 1);
}

std::string ProgramFolder() {
  char path[4096] = {};
  // readlink adds no NUL, so the length it returns bounds the text.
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

bool StandardInputIsTerminal() {
  return isatty(STDIN_FILENO) != 0;
}

// There is no message box on POSIX: the plug-in's boxes arrive through the
// handler below at once, and never wait for anyone.
void WatchMessageBoxes(bool) {}
void PressOkWhenShown(const std::string&) {}
void StopPressingOk() {}

}  // namespace quendrix::host

extern "C" __attribute__((visibility("default"))) void QUENDRIX_MessageBox(const char* ansi_text) {
  const std::string text = ansi_text != nullptr ? ansi_text : "";
  // The list keeps the bytes as they came, while the error line gets UTF-8. RunSetup takes a list
  // that is not empty as a failed setup.
  quendrix::host::Host().messages.push_back(text);
  quendrix::host::WriteErrorLine("message: " + quendrix::platform::MessageTextToUtf8(text));
}

extern "C" __attribute__((visibility("default"))) void QUENDRIX_FileError(const char* path,
                                                                          const char* reason) {
  quendrix::host::ReportFileError(path != nullptr ? path : "", reason != nullptr ? reason : "");
}
