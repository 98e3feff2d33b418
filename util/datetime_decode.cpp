// Reading the dates of real mail headers: a forgiving, order-free parser.
#include <cstdint>
#include <string>
#include <string_view>

#include "util/datetime.h"
#include "util/strutil.h"

namespace quendrix {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

struct TZoneName {
  std::string_view Name;
  int Hours;
};

// Named zones, whole hours east of UTC. BST at -1 and EAST at -10 are kept
// as this table has always had them (not British Summer or Eastern
// Australian time), so a date reads as it always did.
constexpr TZoneName kZoneNames[] = {
    {"NZDT", 13},  {"IDLE", 12}, {"NZST", 12},  {"NZT", 12},   {"EADT", 11}, {"GST", 10},
    {"JST", 9},    {"CCT", 8},   {"WADT", 8},   {"WAST", 7},   {"ZP6", 6},   {"ZP5", 5},
    {"ZP4", 4},    {"BT", 3},    {"EET", 2},    {"MEST", 2},   {"MESZ", 2},  {"SST", 2},
    {"FST", 2},    {"CEST", 2},  {"CET", 1},    {"FWT", 1},    {"MET", 1},   {"MEWT", 1},
    {"SWT", 1},    {"UT", 0},    {"UTC", 0},    {"GMT", 0},    {"WET", 0},   {"WAT", -1},
    {"BST", -1},   {"AT", -2},   {"ADT", -3},   {"AST", -4},   {"EDT", -4},  {"EST", -5},
    {"CDT", -5},   {"CST", -6},  {"MDT", -6},   {"MST", -7},   {"PDT", -7},  {"PST", -8},
    {"YDT", -8},   {"YST", -9},  {"HDT", -9},   {"AHST", -10}, {"CAT", -10}, {"HST", -10},
    {"EAST", -10}, {"NT", -11},  {"IDLW", -12},
};

// What the tokens of a date have told so far.
struct TDateFields {
  int Day = 0;
  int Month = 0;
  std::uint16_t Year = 0;    // held in 16 bits: larger numbers wrap
  std::int32_t Seconds = 0;  // time of day; 0 means none given
  std::int64_t Zone = 0;     // minutes east; a date without a zone is UTC
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The value of an all-digit token that fits in 31 bits, else -1.
std::int64_t ParseNumber(std::string_view token) {
  if (token.empty()) return -1;
  std::int64_t n = 0;
  for (const char c : token) {
    if (!IsDigit(c)) return -1;
    n = n * 10 + (c - '0');
    if (n > 0x7FFF'FFFF) return -1;
  }
  return n;
}

// A pair of characters read as a decimal number; anything else counts 0.
int PairValue(std::string_view pair) {
  return IsDigit(pair[0]) && IsDigit(pair[1]) ? (pair[0] - '0') * 10 + (pair[1] - '0') : 0;
}

// Seconds of the day of "h:m" or "h:m:s" (each part one or more digits), or
// -1 when the text is not a valid time of day.
std::int32_t ParseTimeOfDay(std::string_view text) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t i = 0;
  while (count < 3) {
    const std::size_t start = i;
    int n = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      if (n < 1000) n = n * 10 + (text[i] - '0');
    }
    if (i == start) return -1;
    parts[count++] = n;
    if (i == text.size()) break;
    if (text[i] != ':') return -1;
    ++i;
  }
  if (i != text.size() || count < 2) return -1;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return -1;
  return (parts[0] * 60 + parts[1]) * 60 + parts[2];
}

// The seconds of the day GetTimeFromStr reads, or 0.
std::int32_t TimeSecondsFromStr(std::string_view value) {
  const std::size_t colon = value.rfind(':');
  if (colon != std::string_view::npos && value.size() - colon - 1 > 2) {
    value = value.substr(0, colon + 3);
  }
  const std::int32_t seconds = ParseTimeOfDay(TrimView(value));
  return seconds < 0 ? 0 : seconds;
}

// A token that begins with "+" or "-". "-0000" means local time. A token
// shorter than five characters carries no offset and keeps the zone found
// before it, so a stray "+1" cannot shift a date.
void ApplyZoneToken(std::string_view token, TDateFields& fields) {
  if (token == "-0000") {
    fields.Zone = TimeZoneBias();
  } else if (token.size() >= 5) {
    const int minutes = PairValue(token.substr(1, 2)) * 60 + PairValue(token.substr(3, 2));
    fields.Zone = token[0] == '-' ? -minutes : minutes;
  }
}

bool ApplyZoneName(std::string_view token, TDateFields& fields) {
  for (const TZoneName& zone : kZoneNames) {
    if (zone.Name == token) {
      fields.Zone = zone.Hours * 60;
      return true;
    }
  }
  return false;
}

// A positive number is the day (the first one below 32) or else the year;
// two-digit years are read around 2000 ("03" is 2003, "99" is 1999).
void ApplyNumber(std::int64_t n, TDateFields& fields) {
  if (n < 32 && fields.Day == 0) {
    fields.Day = static_cast<int>(n);
    return;
  }
  fields.Year = static_cast<std::uint16_t>(n);
  if (fields.Year < 32) fields.Year = static_cast<std::uint16_t>(fields.Year + 2000);
  if (fields.Year < 1000) fields.Year = static_cast<std::uint16_t>(fields.Year + 1900);
}

// Day names, comments, "00" and times with a single colon fall through and
// are ignored.
void ApplyToken(std::string_view token, TDateFields& fields) {
  if (token.empty()) return;
  if (token[0] == '+' || token[0] == '-') return ApplyZoneToken(token, fields);
  if (ApplyZoneName(token, fields)) return;
  const std::int64_t n = ParseNumber(token);
  if (n > 0) return ApplyNumber(n, fields);
  std::size_t colons = 0;
  for (const char c : token) colons += c == ':' ? 1 : 0;
  if (colons >= 2) {
    const std::int32_t seconds = TimeSecondsFromStr(token);
    if (seconds != 0) fields.Seconds = seconds;
  } else if (token == "DST") {
    fields.Zone += 60;
  } else if (const int month = GetMonthNumber(token); month != 0) {
    fields.Month = month;
  }
}

// Upper-cased copy in which every "-" becomes a blank unless a blank stands
// before it, so "1-Jan-2003" splits into three tokens while the "-" of a zone
// such as " -0500" stays.
std::string SplitDashes(std::string_view value) {
  std::string text = UpperCase(value);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (value[i] == '-' && (i == 0 || value[i - 1] != ' ')) text[i] = ' ';
  }
  return text;
}

}  // namespace

TDateTime GetTimeFromStr(std::string_view value) {
  return static_cast<TDateTime>(TimeSecondsFromStr(value)) / static_cast<TDateTime>(kSecondsPerDay);
}

TDateTime DecodeRfcDateTime(std::string_view value) {
  if (value.empty()) return 0;
  const std::string text = SplitDashes(value);
  TDateFields fields;
  // Tokens are the trimmed runs between blanks, as Fetch at " " yields them,
  // found in one pass instead of re-copying the rest after every token.
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    ApplyToken(TrimView(std::string_view(text).substr(start, end - start)), fields);
    start = end + 1;
  }
  const int year = fields.Year == 0 ? 1980 : fields.Year;
  const int month = fields.Month >= 1 && fields.Month <= 12 ? fields.Month : 1;
  const int day = fields.Day >= 1 && fields.Day <= 31 ? fields.Day : 1;
  const auto date = static_cast<std::int64_t>(EncodeDate(year, month, day));

  // Shift from the zone of the text to the local zone in force now.
  const std::int64_t shift_minutes = fields.Zone - TimeZoneBias();
  const std::int64_t total = date * kSecondsPerDay + fields.Seconds - shift_minutes * 60;
  std::int64_t days = total / kSecondsPerDay;
  std::int64_t seconds = total % kSecondsPerDay;
  if (seconds < 0) {
    seconds += kSecondsPerDay;
    --days;
  }
  return static_cast<TDateTime>(days) +
         static_cast<TDateTime>(seconds) / static_cast<TDateTime>(kSecondsPerDay);
}

}  // namespace quendrix
