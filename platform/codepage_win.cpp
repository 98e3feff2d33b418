#include <windows.h>

#include "platform/platform.h"

namespace quendrix::platform {

std::uint32_t AnsiCodePage() {
  return GetACP();
}

}  // namespace quendrix::platform
