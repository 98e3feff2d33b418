#include <windows.h>

#include "platform/platform.h"

namespace quendrix::platform::detail {

// A debugger (or DebugView) shows it as "Quendrix: ..."; the stand-in host,
// which exports the handler, may print it.
void SendDiagnostic(const std::string& text) {
  const std::string line = "Quendrix: " + text + "\n";
  OutputDebugStringA(line.c_str());
  using Handler = void(WINAPI*)(const char*);
  const auto handler = reinterpret_cast<Handler>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), kDiagnosticHandlerName)));
  if (handler != nullptr) handler(text.c_str());
}

}  // namespace quendrix::platform::detail
