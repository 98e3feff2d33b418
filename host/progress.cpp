/*
 * Draws the progress line from the counts given, timed by a clock that never runs backwards.
 */
#include "host/progress.h"

#include "host/commands.h"

namespace quendrix::host {

ProgressDisplay::ProgressDisplay(bool shown)
    : shown_(shown), start_(std::chrono::steady_clock::now()), last_(start_) {}

double ProgressDisplay::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void ProgressDisplay::Update(const RunCounts& counts) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // With no mails counted yet the wait is skipped, so the line shows at once.
  if (now - last_ < std::chrono::milliseconds(100) && counts.Mails() > 0) return;
  last_ = now;
  ShowProgressLine(ProgressText(counts, Seconds()));
}

}  // namespace quendrix::host
