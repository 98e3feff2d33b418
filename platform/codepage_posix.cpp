#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace quendrix::platform {

namespace {

// POSIX has no ANSI code page; the override lets tests and users play a
// Chinese or Cyrillic Windows.
std::uint32_t ReadAnsiCodePage() {
  if (const char* value = std::getenv("QUENDRIX_ANSI_CODEPAGE")) {
    char* end = nullptr;
    const unsigned long number = std::strtoul(value, &end, 10);
    if (end != value && *end == '\0' && number > 0 && number < 65536) {
      return static_cast<std::uint32_t>(number);
    }
  }
  return 1252;
}

// 0 until the first query. Every part of a mail asks, and getenv walks the
// whole environment each time.
std::atomic<std::uint32_t> code_page{0};

}  // namespace

std::uint32_t AnsiCodePage() {
  std::uint32_t known = code_page.load(std::memory_order_relaxed);
  if (known == 0) {
    known = ReadAnsiCodePage();
    code_page.store(known, std::memory_order_relaxed);
  }
  return known;
}

void RereadAnsiCodePage() {
  code_page.store(0, std::memory_order_relaxed);
}

}  // namespace quendrix::platform
