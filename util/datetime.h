// Dates of mail headers (RFC 822), the local zone and the tick counter.
// Date-time values here are always local time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/calendar.h"

namespace quendrix {

// Offset of local time from UTC in force at the moment of the call, in
// minutes east (UTC+09:00 is +540), daylight saving included when in force.
std::int32_t TimeZoneBias();

// The local offset as a sign and four digits: "+0900", "-0330", "+0000".
std::string TimeZone();

// The current local date and time.
TDateTime Now();

// The RFC 822 date of a local date-time value with the current local offset
// appended; t is not converted. Never fails (out-of-range t is clamped).
// Example at UTC+9: "Sun, 5 Jan 2003 14:03:09 +0900".
std::string Rfc822DateTime(TDateTime t);

// Parses a header date in almost any real-world form, tokens in any order,
// and returns it in local time. A date without a zone is taken as UTC; the
// zone "-0000" means local time. Empty input gives 0; unreadable input gives
// 1 January 1980 00:00 UTC in local time. Tokens are separated by blanks
// only. A number below 32 is the day (the first one), any other the year:
// below 32 plus 2000, then below 1000 plus 1900 ("03" 2003, "99" 1999). The
// year is held in 16 bits, so 65537 reads as 1, hence 2001, and 70000 as 4464.
// A zone token "+"/"-" shorter than five characters keeps the zone before it.
// Throws EConvertError for a date the calendar does not have
// ("31 Apr 2003", "29 Feb 2003", a year above 9999): the one failure that
// travels. Example: "Mon, 30 Dec 2002 20:00:00 -0500" at UTC+9 gives
// 31 December 2002 10:00:00.
TDateTime DecodeRfcDateTime(std::string_view value);

// 1..12 for the English three-letter month abbreviations, any letter case
// ("jan", "JAN" and "Jan" give 1); 0 for anything else ("January" gives 0).
int GetMonthNumber(std::string_view value);

// The time of day of "h:m" or "h:m:s" (hours 0-23, minutes and seconds
// 0-59) as a day fraction; 0 when the text is not such a time. Anything more
// than two characters after the last colon is cut, so "10:30:00.25" reads as
// "10:30:00". Example: "25:00:00" gives 0.
TDateTime GetTimeFromStr(std::string_view value);

// The system's millisecond counter; wraps to 0 after 2^32 ms.
std::uint32_t GetTick();

// Ticks from tick_old to tick_new, modulo 2^32. A wrap of the counter (old in
// the upper half, new in the lower) is undone: TickDelta(2^32 - 10, 5) == 15.
// A counter that went backwards within one half gives the distance:
// TickDelta(250, 100) == 150.
std::uint32_t TickDelta(std::uint32_t tick_old, std::uint32_t tick_new);

}  // namespace quendrix
