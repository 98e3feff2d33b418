#include <dlfcn.h>

#include <cstdint>

#include "platform/platform.h"

namespace quendrix::platform {

namespace {
// The entry point a POSIX plug-in exports in place of the Windows loader's
// DllMain call: (module, reason, reserved), true to stay loaded.
using EntryPoint = int (*)(void* module, std::uint32_t reason, void* reserved);
constexpr std::uint32_t kProcessDetach = 0;
constexpr std::uint32_t kProcessAttach = 1;

EntryPoint FindEntryPoint(void* module) {
  return reinterpret_cast<EntryPoint>(dlsym(module, "DllMain"));
}
}  // namespace

ModuleHandle LoadPlugInModule(const std::string& path, LoadFailure& failure, std::string& reason) {
  failure = LoadFailure::LF_NONE;
  reason.clear();
  // RTLD_LOCAL keeps the module's own symbols its own.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* error = dlerror();
    failure = LoadFailure::LF_NOT_LOADABLE;
    reason = error != nullptr ? error : "cannot be loaded";
    return nullptr;
  }
  const EntryPoint entry = FindEntryPoint(module);
  if (entry == nullptr) {
    dlclose(module);
    failure = LoadFailure::LF_NOT_LOADABLE;
    reason = "the module has no entry point DllMain";
    return nullptr;
  }
  if (entry(module, kProcessAttach, nullptr) == 0) {
    dlclose(module);
    failure = LoadFailure::LF_REFUSED;
    reason = "its entry point returned false";
    return nullptr;
  }
  return module;
}

void UnloadPlugInModule(ModuleHandle module) {
  if (module == nullptr) return;
  if (const EntryPoint entry = FindEntryPoint(module)) entry(module, kProcessDetach, nullptr);
  dlclose(module);
}

}  // namespace quendrix::platform
