// Calendar arithmetic on the date-time value: days since 1899-12-30 as a
// double, the fraction being the time of day.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace quendrix {

// Days since 1899-12-30 00:00; the fraction is the time of day. The scale is
// linear also before 1899-12-30: -0.25 is 29 December 1899, 18:00.
using TDateTime = double;

// Thrown for a date the calendar does not have (31 April, 29 February of a
// common year, a year outside 1..9999). The only failure the date code lets
// travel to its callers.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A date-time value taken apart. DayOfWeek is 0 for Sunday to 6 for Saturday.
struct TDateParts {
  int Year = 1899;
  int Month = 12;
  int Day = 30;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
  int DayOfWeek = 6;
};

// True for a year of the Gregorian calendar that has 29 February.
bool IsLeapYear(int year);

// Whole days since 1899-12-30 of a civil date (proleptic Gregorian).
// Throws EConvertError unless 1 <= year <= 9999 and the month has that day.
// Example: EncodeDate(1899, 12, 30) == 0, EncodeDate(2003, 1, 5) == 37626.
TDateTime EncodeDate(int year, int month, int day);

// The fraction of a day for a time of day; throws EConvertError unless
// 0 <= hour <= 23, 0 <= minute <= 59, 0 <= second <= 59, 0 <= ms <= 999.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);

// Takes a value apart, rounded to the nearest millisecond, so that
// EncodeDate(2003, 1, 5) + EncodeTime(14, 3, 9) gives 14:03:09 exactly, never
// 14:03:08.999. Never fails: values before 0001-01-01 or after
// 9999-12-31 23:59:59.999 (and NaN, which counts as 0) are clamped to the range.
TDateParts DecodeDateTime(TDateTime value);

}  // namespace quendrix
