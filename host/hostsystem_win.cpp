#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "dialog.h"
#include "hoststate.h"
#include "hostsystem.h"
#include "platform.h"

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
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length > MAX_PATH) return path;
  return std::string(full, length);
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  for (std::size_t i = 1; i < path.size(); ++i) {
    if ((path[i] == '\\' || path[i] == '/') && path[i - 1] != ':') {
      CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    }
  }
  CreateDirectoryA(path.c_str(), nullptr);
  return IsFolder(path);
}

std::vector<std::string> SortedFolderEntries(const std::string& prefix) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

std::string SystemTempFolder() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(MAX_PATH, path);
  std::string folder = length > 0 ? std::string(path, length) : "C:\\";
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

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

namespace {

HHOOK message_hook = nullptr;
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
  KillTimer(window, timer);
  std::string text;
  if (!ReadMessageBoxText(window, text)) return;
  Host().messages.push_back(text);
  std::fprintf(stderr, "message: %s\n", platform::MessageTextToUtf8(text).c_str());
  std::fflush(stderr);
  if (close_message_boxes) PostMessageA(window, WM_COMMAND, IDOK, 0);
}

// A box may be activated before its text is set (wine does so), so the
// text is read a moment later, from the box's own loop.
LRESULT CALLBACK WatchActivation(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE) {
    HWND window = reinterpret_cast<HWND>(wparam);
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
    message_hook = SetWindowsHookExA(WH_CBT, &WatchActivation, nullptr, GetCurrentThreadId());
  }
}

void PressOkWhenShown(const std::string& caption) {
  pressing = true;
  presser = std::thread([caption] {
    while (pressing) {
      if (platform::PressShownControl(caption, "OK")) return;
      Sleep(50);
    }
  });
}

void StopPressingOk() {
  pressing = false;
  if (presser.joinable()) presser.join();
}

}  // namespace quendrix::host
