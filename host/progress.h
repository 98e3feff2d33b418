// How far a render of many mails has come: the progress line a terminal
// shows in place while it runs, and the summary at its end.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quendrix::host {

// What a run has done so far. The totals are 0 while unknown (an archive's
// mails are counted as they are read; standard input has no size).
struct RunCounts {
  std::uint64_t rendered = 0;
  std::uint64_t unchanged = 0;
  std::uint64_t failed = 0;
  std::uint64_t skipped = 0;  // no mail, or a mail that could not be read
  std::uint64_t bytes = 0;    // of the input, read so far
  std::uint64_t total_mails = 0;
  std::uint64_t total_bytes = 0;
  std::uint64_t Mails() const { return rendered + unchanged + failed + skipped; }
};

// 20000 as "20,000".
std::string GroupedNumber(std::uint64_t number);
// Bytes as "512 B", "12.3 MB", "2.1 GB" (powers of 1000).
std::string ByteSize(std::uint64_t bytes);
// A time span as "0.4 s", "41 s", "12 min 5 s" or "2 h 3 min".
std::string TimeSpan(double seconds);

// "1,234/20,000 mails, 12.3 MB of 44.0 MB, 2,345 mails/s, 41 s left": the
// time left is reckoned from the bytes when their total is known, else from
// the mails; without either total there is none.
std::string ProgressText(const RunCounts& counts, double seconds);
// "20,000 mails: 1,234 rendered, 18,700 unchanged, 66 failed, 0 skipped in 41 s".
std::string SummaryText(const RunCounts& counts, double seconds);

// The progress line of a run on a terminal, redrawn at most ten times a
// second; nothing at all when standard error is no terminal.
class ProgressDisplay {
 public:
  explicit ProgressDisplay(bool shown);
  void Update(const RunCounts& counts);
  double Seconds() const;

 private:
  bool shown_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace quendrix::host
