// The clock of the libFuzzer build only: it moves one millisecond on every
// read and sleeping takes no time, so the wait for a new tick (once per
// generated boundary) never holds a fuzzing run up. Every other build has
// the system's clock.
#include <atomic>

#include "platform/platform.h"

namespace quendrix::platform {

namespace {
std::atomic<std::uint32_t> ticks{0};
}

std::uint32_t TickCount() {
  return ticks.fetch_add(1, std::memory_order_relaxed) + 1;  // wraps like GetTickCount
}

void SleepMilliseconds(std::uint32_t milliseconds) {
  ticks.fetch_add(milliseconds, std::memory_order_relaxed);
}

}  // namespace quendrix::platform
