/*
 * Answers the host's questions to the system through the Windows API, and deals with boxes that
 * would otherwise wait for a click. WatchMessageBoxes hooks the calling thread: an activated
 * dialog gets a short timer, whose callback reads the text, records it and may press OK.
 * PressOkWhenShown instead polls from a second thread for a caption, until it has pressed OK or
 * StopPressingOk ends it. The exported functions that the plug-in calls use neither way and pass
 * messages and file errors on directly.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "host/commands.h"
#include "host/errorlines.h"
#include "host/hoststate.h"
#include "host/hostsystem.h"
#include "platform/dialog.h"
#include "platform/platform.h"

namespace quendrix::host {

char PathSeparator() {
  return '\\';
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string AbsolutePath(const std::string& path) {
  char full[MAX_PATH + 1] = {};
  // A result too long for the buffer is not cut: the call returns the size it needs, above
  // MAX_PATH, and the path goes back unchanged.
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length > MAX_PATH) return path;
  return std::string(full, length);
}

bool MakeFolders(const std::string& path, std::string& reason, bool) {
  reason.clear();
  if (path.empty()) {
    reason = "no folder named";
    return false;
  }
  const auto make = [&reason](const std::string& folder) {
    if (CreateDirectoryA(folder.c_str(), nullptr) == 0 && GetLastError() != ERROR_ALREADY_EXISTS &&
        reason.empty())
      reason = LastErrorText();
  };
  for (std::size_t i = 1; i < path.size(); ++i) {
    // A separator after a colon belongs to a drive, which cannot be made: for "C:\a\b" the loop
    // makes "C:\a" and the call after it the whole path.
    if ((path[i] == '\\' || path[i] == '/') && path[i - 1] != ':') make(path.substr(0, i));
  }
  make(path);
  if (IsFolder(path)) return true;
  if (reason.empty()) reason = "a file stands where the folder belongs";
  return false;
}

bool SortedFolderEntries(const std::string& prefix, std::vector<std::string>& names,
                         std::string& reason) {
  names.clear();
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    reason = LastErrorText();
    return false;
  }
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  // FindClose may change the last error, so it is saved first and put back for LastErrorText.
  // Anything but the end of the list means that names is incomplete.
  const DWORD stop = GetLastError();
  FindClose(search);
  if (stop != ERROR_NO_MORE_FILES) {
    SetLastError(stop);
    reason = LastErrorText();
    return false;
  }
  std::sort(names.begin(), names.end());
  return true;
}

bool IdentifyFolder(const std::string& path, FolderIdentity& identity) {
  // Backup semantics open a folder; the volume and file index name it.
  HANDLE folder =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = GetFileInformationByHandle(folder, &info) != 0;
  CloseHandle(folder);
  if (!ok) return false;
  identity.device = info.dwVolumeSerialNumber;
  // The two halves make one 64-bit number: high 1 and low 2 give 4294967298. The cast comes first,
  // as a 32-bit value cannot be shifted by 32.
  identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

std::string LastErrorText() {
  return platform::LastErrorText();
}

std::string WhyNotWritable(const std::string& path) {
  // OPEN_ALWAYS makes a missing file, which is removed again at once.
  const bool existed = GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastErrorText();
  CloseHandle(file);
  if (!existed) DeleteFileA(path.c_str());
  return {};
}

// The user's temporary folder on Windows is the user's own (its access list
// keeps other users out), so a folder made there is private already.
std::string MakePrivateFolder(const std::string& path) {
  std::string reason;
  if (!MakeFolders(path, reason)) return reason;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // These attributes are the link's own, and MakeFolders accepts a link to a folder as a folder,
  // so the link has to be caught here.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return "it is a link";
  return {};
}

bool ReadStandardInput(std::string& bytes, std::string& reason) {
  bytes.clear();
  // Text mode would turn CR LF into LF and stop at a Ctrl-Z byte, so the bytes would not arrive as
  // they were sent.
  _setmode(_fileno(stdin), _O_BINARY);
  char buffer[65536];
  while (true) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
    bytes.append(buffer, got);
    // fread returns less than asked only at the end or on an error, which ferror then tells apart.
    // Input of exactly 65536 bytes takes a second, empty read.
    if (got < sizeof buffer) break;
  }
  if (std::ferror(stdin) != 0) {
    reason = "read error";
    return false;
  }
  return true;
}

std::string SystemTempFolder() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(MAX_PATH, path);
  std::string folder = length > 0 ? std::string(path, length) : "C:\\";
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

std::string DefaultTempFolder() {
  return SystemTempFolder() + "quendrix-host";
}

std::string DefaultTempFolderRule() {
  return "in the user's temporary folder, from TMP\nor TEMP";
}

void ChooseCodePage() {}

std::string ProgramFolder() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string file(path, length);
  return file.substr(0, file.find_last_of("\\/") + 1);
}

std::string ModuleFileName() {
  return "quendrix.dll";
}

bool StandardErrorIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

bool StandardInputIsTerminal() {
  return _isatty(_fileno(stdin)) != 0;
}

namespace {

HHOOK message_hook = nullptr;
// Read when a box's timer fires, so a later WatchMessageBoxes call changes the handling without a
// new hook.
bool close_message_boxes = false;

bool IsDialogWindow(HWND window) {
  char class_name[16] = {};
  GetClassNameA(window, class_name, sizeof class_name);
  return std::string(class_name) == "#32770";
}

// A message box is a dialog whose text sits in the static control 0xFFFF.
bool ReadMessageBoxText(HWND window, std::string& text) {
  if (!IsDialogWindow(window)) return false;
  HWND label = GetDlgItem(window, 0xFFFF);
  if (label == nullptr) return false;
  char buffer[4096] = {};
  const int length = GetWindowTextA(label, buffer, sizeof buffer);
  text.assign(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
  return true;
}

constexpr UINT_PTR kReadTimer = 0x5155;

// Runs inside the box's own message loop, once its text is in place.
void CALLBACK ReportMessageBox(HWND window, UINT, UINT_PTR timer, DWORD) {
  // A timer repeats until it is killed; left running, it would report the box again every 20 ms.
  KillTimer(window, timer);
  std::string text;
  if (!ReadMessageBoxText(window, text)) return;
  Host().messages.push_back(text);
  WriteErrorLine("message: " + platform::MessageTextToUtf8(text));
  // Posted, not sent: the box handles its OK after this callback has returned.
  if (close_message_boxes) PostMessageA(window, WM_COMMAND, IDOK, 0);
}

// A box may be activated before its text is set (wine does so), so the
// text is read a moment later, from the box's own loop.
LRESULT CALLBACK WatchActivation(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    HWND window = reinterpret_cast<HWND>(wparam);
    // A box is activated again whenever the user comes back to it; the property keeps it from
    // being reported twice.
    if (IsDialogWindow(window) && GetPropA(window, "QuendrixSeen") == nullptr) {
      SetPropA(window, "QuendrixSeen", reinterpret_cast<HANDLE>(1));
      SetTimer(window, kReadTimer, 20, &ReportMessageBox);
    }
  }
  return CallNextHookEx(message_hook, code, wparam, lparam);
}

std::atomic<bool> pressing{false};
std::thread presser;

}  // namespace

void WatchMessageBoxes(bool close_boxes) {
  close_message_boxes = close_boxes;
  if (message_hook == nullptr) {
    // The hook covers this thread alone, so the call must come from the thread that shows the
    // boxes.
    message_hook = SetWindowsHookExA(WH_CBT, &WatchActivation, nullptr, GetCurrentThreadId());
  }
}

// StopPressingOk must come between two calls: assigning to a thread that is still joinable ends
// the program, and it stays joinable even after its loop has returned. The caption is copied
// because the thread outlives this call.
void PressOkWhenShown(const std::string& caption) {
  // Set before the thread starts, or its loop could see false and end at once.
  pressing = true;
  presser = std::thread([caption] {
    while (pressing) {
      if (platform::PressShownControl(caption, "OK")) return;
      Sleep(50);
    }
  });
}

// May be called when no thread was started, as RunSetup does without close_messages. The join can
// wait out one 50 ms sleep.
void StopPressingOk() {
  pressing = false;
  if (presser.joinable()) presser.join();
}

}  // namespace quendrix::host

// The plug-in's message boxes come here instead of the system (see
// platform.h): each is reported and answered at once, as a user pressing OK
// would, so nothing waits for a click and nothing is lost without a display.
extern "C" __declspec(dllexport) void WINAPI QUENDRIX_MessageBox(const char* ansi_text) {
  const std::string text = ansi_text != nullptr ? ansi_text : "";
  quendrix::host::Host().messages.push_back(text);
  quendrix::host::WriteErrorLine("message: " + quendrix::platform::MessageTextToUtf8(text));
}

extern "C" __declspec(dllexport) void WINAPI
    QUENDRIX_FileError(const char* path, const char* reason) {
  quendrix::host::ReportFileError(path != nullptr ? path : "", reason != nullptr ? reason : "");
}
