#include <windows.h>

#include "platform/platform.h"

namespace quendrix::platform {

std::uint32_t TickCount() {
  return GetTickCount();
}

void SleepMilliseconds(std::uint32_t milliseconds) {
  Sleep(milliseconds);
}

std::int32_t LocalUtcOffsetMinutes() {
  TIME_ZONE_INFORMATION info{};
  LONG bias = 0;  // minutes west of UTC
  switch (GetTimeZoneInformation(&info)) {
    case TIME_ZONE_ID_STANDARD:
      bias = info.Bias + info.StandardBias;
      break;
    case TIME_ZONE_ID_DAYLIGHT:
      bias = info.Bias + info.DaylightBias;
      break;
    case TIME_ZONE_ID_INVALID:
      return 0;
    default:
      bias = info.Bias;
      break;
  }
  // The sign turns from west to east: a Bias of -60 with a StandardBias of 0 returns 60.
  return static_cast<std::int32_t>(-bias);
}

}  // namespace quendrix::platform
