/*
 * Loads and unloads plug-in DLLs, turning a loader error into a failure kind and a readable
 * reason.
 */
#include <windows.h>

#include "platform/platform.h"

namespace quendrix::platform {

namespace {
std::string SystemErrorText(DWORD error) {
  char* buffer = nullptr;
  // The system allocates the text here, so it must go back through LocalFree once copied.
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
  std::string text = length > 0 ? std::string(buffer, length) : "error " + std::to_string(error);
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}
}  // namespace

// The Windows loader itself calls the entry point; a false answer makes
// LoadLibrary fail with ERROR_DLL_INIT_FAILED.
ModuleHandle LoadPlugInModule(const std::string& path, LoadFailure& failure, std::string& reason) {
  failure = LoadFailure::LF_NONE;
  reason.clear();
  // Keeps the loader from raising its own error dialogs, so a failure reaches the caller only as a
  // result. The mode belongs to the whole process, hence the restore below.
  const UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(path.c_str());
  // Taken before SetErrorMode, which could overwrite the loader's error; it has meaning only when
  // module is null.
  const DWORD error = GetLastError();
  SetErrorMode(old_mode);
  if (module != nullptr) return reinterpret_cast<ModuleHandle>(module);
  failure = error == ERROR_DLL_INIT_FAILED ? LoadFailure::LF_REFUSED : LoadFailure::LF_NOT_LOADABLE;
  reason =
      error == ERROR_DLL_INIT_FAILED ? "its entry point returned false" : SystemErrorText(error);
  return nullptr;
}

void UnloadPlugInModule(ModuleHandle module) {
  if (module != nullptr) FreeLibrary(static_cast<HMODULE>(module));
}

}  // namespace quendrix::platform
