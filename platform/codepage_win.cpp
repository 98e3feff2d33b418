#include <windows.h>

#include "platform/platform.h"

namespace quendrix::platform {

// GetACP reads a value the system set when the process started: nothing
// to keep.
std::uint32_t AnsiCodePage() {
  return GetACP();
}

void RereadAnsiCodePage() {}

}  // namespace quendrix::platform
