#include <windows.h>

#include "platform/platform.h"

namespace quendrix::platform {

std::string MessageTextToUtf8(const std::string& ansi_text) {
  if (ansi_text.empty()) return {};
  const UINT code_page = ReadsMessagesAsGbk(AnsiCodePage()) ? 936 : AnsiCodePage();
  const int size = static_cast<int>(ansi_text.size());
  const int wide_length = MultiByteToWideChar(code_page, 0, ansi_text.data(), size, nullptr, 0);
  if (wide_length <= 0) return ansi_text;
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(code_page, 0, ansi_text.data(), size, wide.data(), wide_length);
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, out.data(), length, nullptr, nullptr);
  return out;
}

namespace detail {
// A program that exports the handler (the stand-in host, which runs without
// anyone to click and often without a display) takes every box itself; the
// mail program exports none, and its user gets the system's box.
void ShowMessageBox(const std::string& ansi_text) {
  using Handler = void(WINAPI*)(const char*);
  const auto handler = reinterpret_cast<Handler>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), kMessageBoxHandlerName)));
  if (handler != nullptr) {
    handler(ansi_text.c_str());
    return;
  }
  MessageBoxA(nullptr, ansi_text.c_str(), "Quendrix", MB_OK | MB_TASKMODAL);
}
void ReportFileError(const std::string& path, const std::string& reason) {
  using Handler = void(WINAPI*)(const char*, const char*);
  const auto handler = reinterpret_cast<Handler>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), kFileErrorHandlerName)));
  if (handler != nullptr) handler(path.c_str(), reason.c_str());
}
}  // namespace detail

}  // namespace quendrix::platform
