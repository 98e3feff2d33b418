#include <dlfcn.h>

#include "platform/platform.h"

namespace quendrix::platform::detail {

// POSIX has no debugger channel: only a program that asks (the stand-in
// host) gets the text.
void SendDiagnostic(const std::string& text) {
  using Handler = void (*)(const char*);
  if (auto handler = reinterpret_cast<Handler>(dlsym(RTLD_DEFAULT, kDiagnosticHandlerName))) {
    handler(text.c_str());
  }
}

}  // namespace quendrix::platform::detail
