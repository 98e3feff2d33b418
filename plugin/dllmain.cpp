// The module's entry point. Windows' loader calls DllMain; on POSIX the host
// calls the exported DllMain right after loading, with the same reasons.
#include <cstdint>

#include "platform/platform.h"
#include "plugin/quendrix.h"

namespace {
constexpr std::uint32_t kProcessAttach = 1;

// Only process attach does anything; a false answer refuses the load.
bool EnterModule(std::uint32_t reason) {
  if (reason != kProcessAttach) return true;
  try {
    return quendrix::AttachPlugIn();
  } catch (...) {
    quendrix::platform::DiagnoseCurrentFailure("loading the plug-in");
    return false;
  }
}
}  // namespace

#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return EnterModule(reason) ? TRUE : FALSE;
}
#else
extern "C" __attribute__((visibility("default"))) int DllMain(void*, std::uint32_t reason, void*) {
  return EnterModule(reason) ? 1 : 0;
}
#endif
