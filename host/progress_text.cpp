/*
 * Turns run counts and elapsed seconds into the text a user reads. ProgressText and SummaryText
 * build their lines from GroupedNumber and TimeSpan, ProgressText also from ByteSize. The time
 * left comes from SecondsLeft, whose negative answer drops that piece from the line.
 */
#include "host/progress.h"

#include <cmath>
#include <cstdio>

namespace quendrix::host {

std::string GroupedNumber(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come make whole groups of three: in 12345 that is
    // at i = 2, giving 12,345.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string ByteSize(std::uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " B";
  static const char* const kUnits[] = {"kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes) / 1000;
  std::size_t unit = 0;
  // The last unit is kept however large the value grows, so the index stays inside kUnits.
  while (value >= 1000 && unit + 1 < std::size(kUnits)) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string TimeSpan(double seconds) {
  char text[32];
  if (seconds < 10) {
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
  }
  // Rounding comes before the choice of units, so 59.6 becomes "1 min 0 s" and not "60 s".
  const auto whole = static_cast<long long>(std::llround(seconds));
  if (whole < 60) {
    std::snprintf(text, sizeof text, "%lld s", whole);
  } else if (whole < 3600) {
    std::snprintf(text, sizeof text, "%lld min %lld s", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld h %lld min", whole / 3600, whole / 60 % 60);
  }
  return text;
}

namespace {

// What is left of the run in seconds; negative when it cannot be told.
double SecondsLeft(const RunCounts& counts, double seconds) {
  double part = -1;
  if (counts.total_bytes > 0 && counts.bytes > 0) {
    part = static_cast<double>(counts.bytes) / static_cast<double>(counts.total_bytes);
  } else if (counts.total_mails > 0 && counts.Mails() > 0) {
    part = static_cast<double>(counts.Mails()) / static_cast<double>(counts.total_mails);
  }
  // This also stops the -1 of unknown totals from reaching the division.
  if (part <= 0 || seconds < 1) return -1;
  // Elapsed time over the share done is the whole run: 10 s at a quarter gives 40 - 10 = 30 s
  // left. The cap at 1.0 gives 0, not a negative time, when the counts pass the total.
  return seconds / std::min(part, 1.0) - seconds;
}

}  // namespace

// Built by append: GCC 12 sees a false overlap in "text" + std::string&& (-Wrestrict).
std::string ProgressText(const RunCounts& counts, double seconds) {
  std::string text = GroupedNumber(counts.Mails());
  if (counts.total_mails > 0) text.append("/").append(GroupedNumber(counts.total_mails));
  // The singular needs a total of one or none: "1 mail", but "1/20 mails".
  text.append(counts.Mails() == 1 && counts.total_mails <= 1 ? " mail, " : " mails, ");
  text.append(ByteSize(counts.bytes));
  if (counts.total_bytes > 0) text.append(" of ").append(ByteSize(counts.total_bytes));
  if (seconds >= 1) {
    const auto rate = static_cast<std::uint64_t>(static_cast<double>(counts.Mails()) / seconds);
    text.append(", ").append(GroupedNumber(rate)).append(" mails/s");
  }
  const double left = SecondsLeft(counts, seconds);
  if (left >= 0) text.append(", ").append(TimeSpan(left)).append(" left");
  return text;
}

std::string SummaryText(const RunCounts& counts, double seconds) {
  std::string text = GroupedNumber(counts.Mails());
  text.append(counts.Mails() == 1 ? " mail: " : " mails: ");
  text.append(GroupedNumber(counts.rendered)).append(" rendered, ");
  text.append(GroupedNumber(counts.unchanged)).append(" unchanged, ");
  text.append(GroupedNumber(counts.failed)).append(" failed, ");
  text.append(GroupedNumber(counts.skipped)).append(" skipped in ");
  return text.append(TimeSpan(seconds));
}

}  // namespace quendrix::host
