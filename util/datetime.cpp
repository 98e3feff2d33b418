/*
 * Reads the clock, the local offset and the tick counter through the platform layer and formats
 * mail dates. Now and Rfc822DateTime each ask for the offset at the time of their call, so a
 * formatted date carries the offset in force when it is written, not the one that held at t.
 */
#include "util/datetime.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "util/strutil.h"

namespace quendrix {
namespace {

// Fixed English names: mail dates never follow the system's language.
constexpr const char* kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::int32_t TimeZoneBias() {
  return platform::LocalUtcOffsetMinutes();
}

std::string TimeZone() {
  const std::int64_t bias = TimeZoneBias();
  // The sign is split off first so that neither quotient nor remainder is negative: -210 becomes 3
  // and 30, printed as "-0330".
  const std::int64_t magnitude = std::llabs(bias);
  char text[32];
  std::snprintf(text, sizeof text, "%c%.2lld%.2lld", bias >= 0 ? '+' : '-',
                static_cast<long long>(magnitude / 60), static_cast<long long>(magnitude % 60));
  return text;
}

TDateTime Now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const std::int64_t utc_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  const std::int64_t local_ms = utc_ms + std::int64_t{TimeZoneBias()} * 60'000;
  // 1970-01-01 is day 25569; the scale is linear on both sides of day 0.
  constexpr TDateTime kUnixToDateTime = 25'569;
  return kUnixToDateTime + static_cast<TDateTime>(local_ms) / 86'400'000.0;
}

std::string Rfc822DateTime(TDateTime t) {
  const TDateParts p = DecodeDateTime(t);
  char text[64];
  // DecodeDateTime keeps DayOfWeek and Month within the name tables. Milliseconds are dropped, so
  // 14:03:09.900 prints as 14:03:09.
  std::snprintf(text, sizeof text, "%s, %d %s %.4d %.2d:%.2d:%.2d %s", kDayNames[p.DayOfWeek],
                p.Day, kMonthNames[p.Month - 1], p.Year, p.Hour, p.Minute, p.Second,
                TimeZone().c_str());
  return text;
}

int GetMonthNumber(std::string_view value) {
  for (int month = 1; month <= 12; ++month) {
    if (SameText(value, kMonthNames[month - 1])) return month;
  }
  return 0;
}

std::uint32_t GetTick() {
  return platform::TickCount();
}

std::uint32_t TickDelta(std::uint32_t tick_old, std::uint32_t tick_new) {
  constexpr std::uint32_t kUpperHalf = 0x8000'0000u;
  if (tick_new >= tick_old) return tick_new - tick_old;
  // A smaller new tick means either a wrap or a step back; only a move from the upper half to the
  // lower counts as a wrap.
  const bool wrapped = tick_old >= kUpperHalf && tick_new < kUpperHalf;
  // Unsigned arithmetic is modulo 2^32: new + 2^32 - old.
  return wrapped ? tick_new - tick_old : tick_old - tick_new;
}

}  // namespace quendrix
