/*
 * Checks the date code from the calendar up: encoding and decoding of day numbers, writing a date
 * with the machine's offset, reading mail header dates back, and the tick counter. Values are
 * mostly compared as text through Show, and expected instants given in UTC go through UtcToLocal,
 * so both sides shift by the same offset and the tables do not depend on the machine's zone. The
 * tests at the end set TZ through FixedZone instead, which lets them state local results outright.
 */
#include "util/datetime.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

namespace quendrix {
namespace {

// "yyyy-mm-dd hh:nn:ss" of a value: readable failures, no float compares.
std::string Show(TDateTime t) {
  const TDateParts p = DecodeDateTime(t);
  // The text takes 19 characters and the closing zero for years of four digits.
  char text[40];
  std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", p.Year, p.Month, p.Day, p.Hour,
                p.Minute, p.Second);
  return text;
}

// The local value of a UTC date at the offset in force now.
TDateTime UtcToLocal(int y, int m, int d, int h, int n, int s) {
  // The bias is in minutes, positive east of UTC, and a day has 1440 of them: at 540 the sum grows
  // by 0.375 day, so 05:03:09 becomes 14:03:09.
  return EncodeDate(y, m, d) + EncodeTime(h, n, s) + TimeZoneBias() / 1440.0;
}

#ifndef _WIN32
// Runs the test body in a fixed time zone and restores the machine's zone.
class FixedZone {
 public:
  // The old value is copied into a string before setenv, which may invalidate the pointer getenv
  // returned. tzset then makes the C library take up the new zone.
  explicit FixedZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) {
      had_old_ = true;
      old_ = old;
    }
    setenv("TZ", tz, 1);
    tzset();
  }
  ~FixedZone() {
    if (had_old_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // A copy would put the old zone back a second time, possibly while another FixedZone is in
  // force.
  FixedZone(const FixedZone&) = delete;
  FixedZone& operator=(const FixedZone&) = delete;

 private:
  // Tells an unset TZ from one set to an empty string, since the two are restored differently.
  bool had_old_ = false;
  std::string old_;
};
#endif

// --- Calendar ---------------------------------------------------------------

TEST(Calendar, EncodeDateCountsDaysFrom1899December30) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  // 31 December 1899 is day 1, so New Year's Day is day 2.
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(1970, 1, 1), 25569);
  EXPECT_EQ(EncodeDate(2003, 1, 5), 37626);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
}

TEST(Calendar, EncodeDateRejectsDaysTheCalendarLacks) {
  // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 below has one.
  // Years 0 and 10000 lie just outside the accepted range.
  const int bad[][3] = {{2003, 4, 31}, {2003, 2, 29}, {1900, 2, 29}, {2003, 13, 1},
                        {2003, 0, 1},  {2003, 1, 0},  {10000, 1, 1}, {0, 1, 1}};
  for (const auto& d : bad) {
    EXPECT_THROW(EncodeDate(d[0], d[1], d[2]), EConvertError) << d[0] << "-" << d[1] << "-" << d[2];
  }
  EXPECT_NO_THROW(EncodeDate(2004, 2, 29));
  EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
  EXPECT_THROW(EncodeTime(24, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0), EConvertError);
}

TEST(Calendar, DecodeDateTimeInvertsEncodeOverEveryDayOfFourCenturies) {
  // The span runs across day 0, so negative day numbers are decoded as well as positive ones.
  for (int y = 1800; y < 2200; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= 31; ++d) {
        TDateTime date = 0;
        try {
          date = EncodeDate(y, m, d);
        } catch (const EConvertError&) {
          // The loops offer 31 days for every month; EncodeDate itself weeds out those that do not
          // exist.
          continue;
        }
        // The last millisecond of the day is the hardest case: rounding up by one would move the
        // result to the next date.
        const TDateParts p = DecodeDateTime(date + EncodeTime(23, 59, 59, 999));
        ASSERT_EQ(p.Year, y);
        ASSERT_EQ(p.Month, m);
        ASSERT_EQ(p.Day, d);
        ASSERT_EQ(p.Hour * 10000 + p.Minute * 100 + p.Second, 235959);
        ASSERT_EQ(p.Millisecond, 999);
      }
    }
  }
}

TEST(Calendar, DayOfWeekStartsOnSunday) {
  EXPECT_EQ(DecodeDateTime(EncodeDate(2003, 1, 5)).DayOfWeek, 0);    // Sunday
  EXPECT_EQ(DecodeDateTime(EncodeDate(1899, 12, 30)).DayOfWeek, 6);  // Saturday
  // This is day -6, so the weekday must also come out right for negative day numbers.
  EXPECT_EQ(DecodeDateTime(EncodeDate(1899, 12, 24)).DayOfWeek, 0);  // before the origin
  EXPECT_EQ(DecodeDateTime(EncodeDate(2000, 2, 29)).DayOfWeek, 2);   // Tuesday
}

TEST(Calendar, DecodeDateTimeRoundsToTheMillisecond) {
  // 14:03:09 is not exact in binary; it must not come back as 14:03:08.
  EXPECT_EQ(Show(EncodeDate(2003, 1, 5) + EncodeTime(14, 3, 9)), "2003-01-05 14:03:09");
  // The time of day counts forward from midnight even before day 0: -0.25 is day -1 plus 0.75,
  // which is 18:00 on the 29th.
  EXPECT_EQ(Show(-0.25), "1899-12-29 18:00:00");
}

TEST(Calendar, DecodeDateTimeClampsValuesOutsideTheCalendar) {
  // Values this large fit no integer day count, so they must end at the calendar's last or first
  // second; a NaN gives day 0.
  EXPECT_EQ(Show(1e300), "9999-12-31 23:59:59");
  EXPECT_EQ(Show(-1e300), "0001-01-01 00:00:00");
  EXPECT_EQ(Show(std::nan("")), "1899-12-30 00:00:00");
}

// --- Zone and writing --------------------------------------------------------

TEST(TimeZone, WritesTheBiasAsSignAndFourDigits) {
  const std::int32_t bias = TimeZoneBias();
  char expected[16];
  // The sign is written apart and the digits come from the absolute value: -210 gives "-", 210 /
  // 60 = 3 and 210 % 60 = 30, so "-0330".
  std::snprintf(expected, sizeof expected, "%c%.2d%.2d", bias >= 0 ? '+' : '-', std::abs(bias) / 60,
                std::abs(bias) % 60);
  EXPECT_EQ(TimeZone(), expected);
}

TEST(Rfc822DateTime, WritesLocalTimeWithTheCurrentOffset) {
  const TDateTime t = EncodeDate(2003, 1, 5) + EncodeTime(14, 3, 9);
  EXPECT_EQ(Rfc822DateTime(t), "Sun, 5 Jan 2003 14:03:09 " + TimeZone());
  // The year is filled up to four digits, while the day of the month, as in "5 Jan" above, is not
  // filled up.
  EXPECT_EQ(Rfc822DateTime(EncodeDate(999, 12, 31)), "Tue, 31 Dec 0999 00:00:00 " + TimeZone());
}

TEST(Rfc822DateTime, ReadsBackAsTheSameValue) {
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> day(EncodeDate(1980, 1, 1), EncodeDate(2100, 12, 31));
  std::uniform_int_distribution<int> second(0, 86399);
  for (int i = 0; i < 2000; ++i) {
    const int s = second(random);
    // Splits the second of the day: 50589 gives 14 hours, 843 % 60 = 3 minutes and 9 seconds.
    // Whole seconds are used because the text carries no fraction.
    const TDateTime t = day(random) + EncodeTime(s / 3600, s / 60 % 60, s % 60);
    ASSERT_EQ(Show(DecodeRfcDateTime(Rfc822DateTime(t))), Show(t)) << Rfc822DateTime(t);
  }
}

TEST(Now, IsTodayInLocalTime) {
  const TDateTime now = Now();
  // The bounds are wide on purpose; they catch a count from the wrong origin, such as days since
  // 1970, which would fall below the lower one.
  EXPECT_GT(now, EncodeDate(2020, 1, 1));
  EXPECT_LT(now, EncodeDate(2200, 1, 1));
}

// --- Parsing -----------------------------------------------------------------

struct UtcCase {
  const char* input;
  // The n stands for minutes, since m is taken by the month.
  int y, m, d, h, n, s;  // the instant in UTC
};

// Every value is compared in local time at the offset in force now, so the
// table holds on any machine.
const UtcCase kUtcCases[] = {
    {"Sun, 5 Jan 2003 14:03:09 +0900", 2003, 1, 5, 5, 3, 9},
    {"Sun, 5 Jan 2003 05:03:09 GMT", 2003, 1, 5, 5, 3, 9},
    {"5 Jan 2003 05:03:09", 2003, 1, 5, 5, 3, 9},  // no zone: UTC
    {"Mon, 30 Dec 2002 20:00:00 -0500", 2002, 12, 31, 1, 0, 0},
    {"Sun, 5 Jan 2003 14:03:09 +0900 (JST)", 2003, 1, 5, 5, 3, 9},
    {"5 Jan 03 05:03:09 GMT", 2003, 1, 5, 5, 3, 9},
    {"5 Jan 99 05:03:09 GMT", 1999, 1, 5, 5, 3, 9},
    {"5 Jan 103 05:03:09 GMT", 2003, 1, 5, 5, 3, 9},
    {"05-Jan-2003 05:03:09 GMT", 2003, 1, 5, 5, 3, 9},
    {"Jan 5 2003 05:03:09", 2003, 1, 5, 5, 3, 9},  // any order
    {"sun,  5  jan  2003  05:03:09 gmt", 2003, 1, 5, 5, 3, 9},
    {"5 Jan 2003\t05:03:09", 1980, 1, 5, 0, 0, 0},  // only the blank separates tokens
    {"5 Jan 2003 05:03 GMT", 2003, 1, 5, 0, 0, 0},  // one colon: no time
    {"5 Jan 2003 10:30:00.25 GMT", 2003, 1, 5, 10, 30, 0},
    {"5 Jan 2003 25:00:00 GMT", 2003, 1, 5, 0, 0, 0},
    {"5 Jan 2003 14:03:09 PST DST", 2003, 1, 5, 21, 3, 9},  // -8 + 1 hours
    {"5 Jan 2003 14:03:09 BST", 2003, 1, 5, 15, 3, 9},      // BST is -1 here
    {"5 Jan 2003 14:03:09 EAST", 2003, 1, 6, 0, 3, 9},      // EAST is -10 here
    {"5 Jan 2003 14:03:09 nzdt", 2003, 1, 5, 1, 3, 9},
    {"5 Jan 2003 14:03:09 +09:30", 2003, 1, 5, 5, 3, 9},  // ":3" counts 0
    {"5 Jan 2003 14:03:09 +0x30", 2003, 1, 5, 13, 33, 9},
    {"5 Jan 2003 14:03:09 EST +1", 2003, 1, 5, 19, 3, 9},  // short zone keeps EST
    {"5 Jan 2003 14:03:09 +1", 2003, 1, 5, 14, 3, 9},
    {"2003-01-05", 2005, 1, 1, 0, 0, 0},  // 2003, day 1, then year 5
    {"5 5 Jan 2003", 2003, 1, 5, 0, 0, 0},
    {"00 Jan 2003", 2003, 1, 1, 0, 0, 0},
    {"5 January 2003", 2003, 1, 5, 0, 0, 0},
    {"5 Jan 65537", 2001, 1, 5, 0, 0, 0},  // the year wraps in 16 bits: 1 -> 2001
    {"5 Jan 65536", 2000, 1, 5, 0, 0, 0},
    {"5 Jan 70000", 4464, 1, 5, 0, 0, 0},
    {"5 Jan 75535", 9999, 1, 5, 0, 0, 0},
    {"5 Jan 99999999999", 1980, 1, 5, 0, 0, 0},  // beyond 31 bits: not a number
    {"hello", 1980, 1, 1, 0, 0, 0},
    {"   ", 1980, 1, 1, 0, 0, 0},
    {"-", 1980, 1, 1, 0, 0, 0},
    {"+", 1980, 1, 1, 0, 0, 0},
    {"::", 1980, 1, 1, 0, 0, 0},
    {"5 Jan 2003 12:00:00 00:00:00", 2003, 1, 5, 12, 0, 0},  // midnight counts as none
};

// Missing parts fall back to 1 January 1980, 00:00:00. Short years are completed: 03 becomes 2003,
// 99 becomes 1999, and 103 is counted from 1900. A zone is subtracted to reach UTC: PST with DST
// is -8 + 1 = -7, so 14:03:09 becomes 21:03:09.
TEST(DecodeRfcDateTime, ReadsTheFormsOfRealHeaders) {
  for (const UtcCase& c : kUtcCases) {
    EXPECT_EQ(Show(DecodeRfcDateTime(c.input)), Show(UtcToLocal(c.y, c.m, c.d, c.h, c.n, c.s)))
        << c.input;
  }
}

TEST(DecodeRfcDateTime, KnowsEveryZoneNameOfTheTable) {
  const std::pair<const char*, int> zones[] = {
      {"NZDT", 13},  {"IDLE", 12}, {"NZST", 12},  {"NZT", 12},   {"EADT", 11}, {"GST", 10},
      {"JST", 9},    {"CCT", 8},   {"WADT", 8},   {"WAST", 7},   {"ZP6", 6},   {"ZP5", 5},
      {"ZP4", 4},    {"BT", 3},    {"EET", 2},    {"MEST", 2},   {"MESZ", 2},  {"SST", 2},
      {"FST", 2},    {"CEST", 2},  {"CET", 1},    {"FWT", 1},    {"MET", 1},   {"MEWT", 1},
      {"SWT", 1},    {"UT", 0},    {"UTC", 0},    {"GMT", 0},    {"WET", 0},   {"WAT", -1},
      {"BST", -1},   {"AT", -2},   {"ADT", -3},   {"AST", -4},   {"EDT", -4},  {"EST", -5},
      {"CDT", -5},   {"CST", -6},  {"MDT", -6},   {"MST", -7},   {"PDT", -7},  {"PST", -8},
      {"YDT", -8},   {"YST", -9},  {"HDT", -9},   {"AHST", -10}, {"CAT", -10}, {"HST", -10},
      {"EAST", -10}, {"NT", -11},  {"IDLW", -12}, {"CEDT", 0},   {"Z", 0},     {"EST5", 0}};
  for (const auto& [name, hours] : zones) {
    // A zone ahead of UTC reaches noon earlier, hence the minus: JST gives 03:00 UTC. The
    // outermost zones also change the date: NZDT leads to 23:00 on the 14th, IDLW to 00:00 on the
    // 16th. CEDT and EST5 are expected to count as UTC.
    const TDateTime expected = UtcToLocal(2003, 6, 15, 12, 0, 0) - hours / 24.0;
    EXPECT_EQ(Show(DecodeRfcDateTime(std::string("15 Jun 2003 12:00:00 ") + name)), Show(expected))
        << name;
  }
}

TEST(DecodeRfcDateTime, EmptyGivesZero) {
  // Only the empty string gives day 0; a string of blanks gives the 1980 default, as the table
  // above shows.
  EXPECT_EQ(DecodeRfcDateTime(""), 0);
}

TEST(DecodeRfcDateTime, MinusZeroZoneMeansLocalTime) {
  // No offset is applied, so the clock time comes back as written on any machine, whereas "GMT"
  // would shift it by the local bias.
  EXPECT_EQ(Show(DecodeRfcDateTime("5 Jan 2003 14:03:09 -0000")), "2003-01-05 14:03:09");
}

TEST(DecodeRfcDateTime, ResultIsWholeSecondsOfTheLocalDay) {
  const TDateTime t = DecodeRfcDateTime("5 Jan 2003 14:03:09 -0000");
  // Compared exactly, not through Show, which would hide a stray fraction of a second.
  EXPECT_EQ(t, EncodeDate(2003, 1, 5) + EncodeTime(14, 3, 9));
}

TEST(DecodeRfcDateTime, DatesTheCalendarLacksThrow) {
  // The 16-bit wrap comes before the range check: 75536 becomes 10000 and throws, while 75535
  // becomes 9999 and is accepted in the table above.
  const char* bad[] = {"31 Apr 2003", "Tue, 29 Feb 2003 10:00:00 GMT", "5 Jan 10000", "5 Jan 75536",
                       "30 Feb 2004"};
  for (const char* input : bad) {
    EXPECT_THROW(DecodeRfcDateTime(input), EConvertError) << input;
  }
  EXPECT_NO_THROW(DecodeRfcDateTime("29 Feb 2004"));
  // In UTC this instant already lies in the year 10000, yet it must not throw: the date as written
  // exists, and the offset is applied afterwards.
  EXPECT_NO_THROW(DecodeRfcDateTime("31 Dec 9999 23:59:59 -1200"));
}

TEST(DecodeRfcDateTime, AnyBytesGiveAValueOrTheCalendarError) {
  // The zero byte is built with a count because a literal "\0" would turn into an empty string.
  const std::string pieces[] = {
      " ",     "-",   "+",     ":",     "0",        "9",  "31",   "Jan",
      "DST",   "GMT", "-0000", "+0900", "12:00:00", "\t", "\xFF", std::string(1, '\0'),
      "99999", "-12", "(x)"};
  std::mt19937 random(11);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int i = 0; i < 5000; ++i) {
    std::string input;
    // Joins 1 to 12 pieces, as k runs from i % 12 down to 0.
    for (int k = i % 12; k >= 0; --k) input += pieces[pick(random)];
    try {
      // The value is not looked at; an exception of another type leaves the test body and fails
      // it.
      DecodeRfcDateTime(input);
    } catch (const EConvertError&) {
    }
  }
}

TEST(GetMonthNumber, KnowsOnlyTheThreeLetterNames) {
  const std::pair<const char*, int> cases[] = {{"jan", 1},  {"JAN", 1}, {"Jan", 1},
                                               {"dec", 12}, {"May", 5}, {"December", 0},
                                               {"", 0},     {"Ja", 0},  {"xyz", 0}};
  for (const auto& [input, month] : cases) EXPECT_EQ(GetMonthNumber(input), month) << input;
}

TEST(GetTimeFromStr, ReadsHoursMinutesAndOptionalSeconds) {
  // A time with one colon is accepted here, although DecodeRfcDateTime ignores "05:03" in a whole
  // date. Digits after the first two of the seconds do not count: "10:30:0099" is 10:30:00.
  const struct {
    const char* input;
    int seconds;  // -1: not a time, 0 returned
  } cases[] = {
      {"14:03:09", 50589},
      {"10:30", 37800},
      {"1:2:3", 3723},
      {"10:30:00.25", 37800},
      {"10:30:0099", 37800},
      {"23:59:59", 86399},
      {" 10:30 ", 37800},
      {"25:00:00", -1},
      {"10:60:00", -1},
      {"10:30:60", -1},
      {"", -1},
      {"abc", -1},
      {":", -1},
      {"12::30", -1},
      {"1:2:3:4", -1},
      {"10:30:", -1},
      {"-1:30:00", -1},
      {"10", -1},
  };
  for (const auto& c : cases) {
    // Zero is also the value of midnight, so a caller cannot tell 00:00:00 from text that is not a
    // time.
    const TDateTime expected = c.seconds < 0 ? 0 : c.seconds / 86400.0;
    // Allows for the last bits, as hours, minutes and seconds may be added up in another order
    // than this single division.
    EXPECT_DOUBLE_EQ(GetTimeFromStr(c.input), expected) << c.input;
  }
}

TEST(TickDelta, UndoesAWrapAndMeasuresBackwardSteps) {
  const struct {
    // A smaller new tick counts as a wrap when the old one lies in the upper half of the range and
    // the new one in the lower: from 0xFFFFFFF6 to 5 is 10 + 5 = 15. Otherwise the size of the
    // step back is returned, so 250 to 100 gives 150.
    std::uint32_t old_tick, new_tick, delta;
  } cases[] = {
      {100, 250, 150},
      {250, 100, 150},
      {0xFFFFFFF6u, 5, 15},
      {7, 7, 0},
      {0xFFFFFFFFu, 0, 1},
      {0, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu},
      {0xF0000000u, 0x90000000u, 0x60000000u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TickDelta(c.old_tick, c.new_tick), c.delta) << c.old_tick << " " << c.new_tick;
  }
}

TEST(GetTick, MovesForward) {
  const std::uint32_t first = GetTick();
  std::uint32_t delta = 0;
  // The counter may advance in coarse steps, so the loop waits until it has moved; the limit on
  // rounds keeps a stuck counter from hanging the test.
  for (int i = 0; i < 100'000 && delta == 0; ++i) {
    platform::SleepMilliseconds(1);
    delta = TickDelta(first, GetTick());
  }
  EXPECT_GT(delta, 0u);
  // A forward move, never one that wrapped backwards through 2^32.
  EXPECT_LT(delta, 0x8000'0000u);
}

#ifndef _WIN32
// --- Fixed zones (POSIX only: Windows cannot change its zone in-process) ------

TEST(FixedZones, TimeZoneText) {
  // POSIX zone strings count hours west of UTC, so their sign is the reverse of the written one:
  // "JST-9" is +0900 and "XYZ3:30" is -0330.
  const std::pair<const char*, const char*> cases[] = {
      {"JST-9", "+0900"}, {"UTC0", "+0000"}, {"XYZ3:30", "-0330"}, {"IST-5:30", "+0530"}};
  for (const auto& [tz, text] : cases) {
    // Lives for one round, so the old zone is back before the next case sets its own.
    FixedZone zone(tz);
    EXPECT_EQ(TimeZone(), text) << tz;
  }
}

TEST(FixedZones, AtJapaneseTime) {
  FixedZone zone("JST-9");
  EXPECT_EQ(TimeZoneBias(), 540);
  const TDateTime t = EncodeDate(2003, 1, 5) + EncodeTime(14, 3, 9);
  EXPECT_EQ(Rfc822DateTime(t), "Sun, 5 Jan 2003 14:03:09 +0900");
  // With the zone fixed, local results can be written out. "05:03" has one colon and is dropped,
  // leaving midnight UTC, which is 09:00 here. 23:00 at -1200 is 11:00 UTC on the next day, so
  // 20:00 on 1 January.
  const std::pair<const char*, const char*> cases[] = {
      {"Sun, 5 Jan 2003 14:03:09 +0900", "2003-01-05 14:03:09"},
      {"Sun, 5 Jan 2003 05:03:09 GMT", "2003-01-05 14:03:09"},
      {"5 Jan 2003 05:03:09", "2003-01-05 14:03:09"},
      {"Mon, 30 Dec 2002 20:00:00 -0500", "2002-12-31 10:00:00"},
      {"5 Jan 2003 05:03 GMT", "2003-01-05 09:00:00"},
      {"5 Jan 2003 14:03:09 -0000", "2003-01-05 14:03:09"},
      {"hello", "1980-01-01 09:00:00"},
      {"31 Dec 2003 23:00:00 -1200", "2004-01-01 20:00:00"},
  };
  for (const auto& [input, local] : cases) {
    EXPECT_EQ(Show(DecodeRfcDateTime(input)), local) << input;
  }
}

TEST(FixedZones, WestOfUtcShiftsBackAcrossMidnight) {
  FixedZone zone("UTC0");
  EXPECT_EQ(Show(DecodeRfcDateTime("1 Jan 2003 01:00:00 +0900")), "2002-12-31 16:00:00");
  // This saves "UTC0" as its old zone. Destruction runs in reverse order, so UTC0 comes back first
  // and the machine's own zone last.
  FixedZone west("XYZ3:30");
  EXPECT_EQ(Show(DecodeRfcDateTime("1 Jan 2003 01:00:00 GMT")), "2002-12-31 21:30:00");
}

TEST(FixedZones, DaylightZoneUsesTheOffsetInForceNow) {
  FixedZone zone("EST5EDT");
  // Either value is right, depending on the time of year the test runs; the expectations below
  // follow the one read here.
  const std::int32_t bias = TimeZoneBias();
  EXPECT_TRUE(bias == -300 || bias == -240) << bias;
  // 5 January is standard time, yet the offset of today is the one applied.
  const TDateTime t = DecodeRfcDateTime("Sun, 5 Jan 2003 19:03:09 GMT");
  // 19:03:09 UTC less five hours is 14:03:09, less four hours 15:03:09.
  EXPECT_EQ(Show(t), bias == -300 ? "2003-01-05 14:03:09" : "2003-01-05 15:03:09");
  EXPECT_EQ(Rfc822DateTime(t),
            bias == -300 ? "Sun, 5 Jan 2003 14:03:09 -0500" : "Sun, 5 Jan 2003 15:03:09 -0400");
}
#endif

}  // namespace
}  // namespace quendrix
