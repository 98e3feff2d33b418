/*
 * Converts between calendar fields and the day-count double, working in 64-bit integers and
 * touching floating point only at the edges. Encoding validates the fields first, because the
 * helpers below do no checks of their own. Decoding clamps, rounds to whole milliseconds, then
 * splits off the day and the time. The civil-date helpers count from 1970, so kUnixToDateTime is
 * added or subtracted wherever they meet a date-time value.
 */
#include "util/calendar.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace quendrix {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// Days from 1970-01-01 back to 1899-12-30, the origin of the date-time value.
constexpr std::int64_t kUnixToDateTime = 25'569;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years run from 1 March here, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2 ? 1 : 0;
  // An era is 400 years, or 146,097 days. Subtracting 399 makes the truncating division round down
  // for negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Months count from March as 0, and (153 * m + 2) / 5 is the days before month m: 31 for April,
  // 61 for May.
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146'097 + doe - 719'468;
}

// The inverse of DaysFromCivil.
void CivilFromDays(std::int64_t z, TDateParts& parts) {
  z += 719'468;
  const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
  const std::int64_t doe = z - era * 146'097;
  // The corrections remove leap days before dividing by 365. Day 1460, a 29 February, gives 1459 /
  // 365 = 3 and so stays in the fourth year.
  const std::int64_t yoe = (doe - doe / 1'460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  parts.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  parts.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Needs parts.Month already set, to move January and February back into the next civil year.
  parts.Year = static_cast<int>(yoe + era * 400 + (parts.Month <= 2 ? 1 : 0));
}

// The month must be 1 to 12, since it indexes the table; EncodeDate tests it before calling.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

TDateTime EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    throw EConvertError("invalid date: year " + std::to_string(year) + ", month " +
                        std::to_string(month) + ", day " + std::to_string(day));
  }
  return static_cast<TDateTime>(DaysFromCivil(year, month, day) + kUnixToDateTime);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999) {
    throw EConvertError("invalid time: " + std::to_string(hour) + ":" + std::to_string(minute) +
                        ":" + std::to_string(second) + "." + std::to_string(millisecond));
  }
  const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<TDateTime>(ms) / static_cast<TDateTime>(kMsPerDay);
}

TDateParts DecodeDateTime(TDateTime value) {
  static const std::int64_t kFirstDay = DaysFromCivil(1, 1, 1) + kUnixToDateTime;
  static const std::int64_t kLastDay = DaysFromCivil(9999, 12, 31) + kUnixToDateTime;
  // NaN compares false with both bounds, so the clamps would let it through to llround.
  if (std::isnan(value)) value = 0;
  // Clamp before scaling so the conversion to an integer stays defined.
  if (value < static_cast<TDateTime>(kFirstDay)) value = static_cast<TDateTime>(kFirstDay);
  // The bound is the midnight after the last day, so times within 9999-12-31 survive; the integer
  // clamp below then removes that midnight itself.
  if (value > static_cast<TDateTime>(kLastDay + 1)) value = static_cast<TDateTime>(kLastDay + 1);
  std::int64_t ms = std::llround(value * static_cast<TDateTime>(kMsPerDay));
  if (ms > (kLastDay + 1) * kMsPerDay - 1) ms = (kLastDay + 1) * kMsPerDay - 1;

  // Rounding down keeps the time of day non-negative: -0.25 is -21,600,000 ms, hence day -1 and
  // 64,800,000 ms, which is 18:00.
  const std::int64_t days = FloorDiv(ms, kMsPerDay);
  std::int64_t in_day = ms - days * kMsPerDay;
  TDateParts parts;
  CivilFromDays(days - kUnixToDateTime, parts);
  parts.Millisecond = static_cast<int>(in_day % 1000);
  in_day /= 1000;
  parts.Second = static_cast<int>(in_day % 60);
  parts.Minute = static_cast<int>(in_day / 60 % 60);
  parts.Hour = static_cast<int>(in_day / 3600);
  // 1899-12-30 (day 0) was a Saturday.
  parts.DayOfWeek = static_cast<int>((days % 7 + 7 + 6) % 7);
  return parts;
}

}  // namespace quendrix
