/*
 * Looks up modules and their symbols through the dynamic loader.
 */
#include <dlfcn.h>

#include "platform/platform.h"

namespace quendrix::platform {

ModuleHandle MainModule() {
  return dlopen(nullptr, RTLD_LAZY);
}

void* FindProcedure(ModuleHandle module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  return dlsym(module, name);
}

std::string OwnModulePath() {
  Dl_info info{};
  // dladdr returns 0 on failure, unlike most POSIX calls; the function's own address selects the
  // module containing it.
  if (dladdr(reinterpret_cast<void*>(&OwnModulePath), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  return info.dli_fname;
}

}  // namespace quendrix::platform
