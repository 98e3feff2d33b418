#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace quendrix::platform {

std::uint32_t AnsiCodePage() {
  // POSIX has no ANSI code page; the override lets tests and users play a
  // Chinese or Cyrillic Windows.
  if (const char* value = std::getenv("QUENDRIX_ANSI_CODEPAGE")) {
    char* end = nullptr;
    const unsigned long number = std::strtoul(value, &end, 10);
    if (end != value && *end == '\0' && number > 0 && number < 65536) {
      return static_cast<std::uint32_t>(number);
    }
  }
  return 1252;
}

}  // namespace quendrix::platform
