/*
 * Supplies a millisecond tick from the monotonic clock, which setting the system time does not
 * move, and a sleep that outlasts signals.
 */
#include <time.h>

#include "platform/platform.h"

namespace quendrix::platform {

std::uint32_t TickCount() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                  static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);  // wraps like GetTickCount
}

void SleepMilliseconds(std::uint32_t milliseconds) {
  // 1500 becomes 1 s and 500000000 ns; nanosleep requires the second field to stay below one
  // second.
  timespec wait{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  // An interrupted call leaves the unslept rest in wait, so the next round sleeps only that.
  while (nanosleep(&wait, &wait) != 0) {
  }
}

}  // namespace quendrix::platform
