#include <time.h>

#include "platform/platform.h"

namespace quendrix::platform {

std::int32_t LocalUtcOffsetMinutes() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return static_cast<std::int32_t>(local.tm_gmtoff / 60);
}

}  // namespace quendrix::platform
