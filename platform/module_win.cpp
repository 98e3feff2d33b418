/*
 * Finds modules and their exported procedures through the Win32 loader, without taking a reference
 * on any of them.
 */
#include <windows.h>

#include "platform/platform.h"

namespace quendrix::platform {

ModuleHandle MainModule() {
  return reinterpret_cast<ModuleHandle>(GetModuleHandleA(nullptr));
}

void* FindProcedure(ModuleHandle module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

std::string OwnModulePath() {
  HMODULE self = nullptr;
  // Looking up by an address inside this code gives the DLL holding it, not the executable; the
  // unchanged count means no FreeLibrary is owed.
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&OwnModulePath), &self)) {
    return {};
  }
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
  return std::string(path, length);
}

}  // namespace quendrix::platform
