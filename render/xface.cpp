#include "render/xface.h"

#include <cstdio>
#include <random>

#include "util/calendar.h"
#include "util/datetime.h"
#include "util/strutil.h"

namespace quendrix {

namespace {

// Random tags run below this bound, so at most this many lines get one.
constexpr int kTagRange = 200000;
constexpr std::size_t kTagSize = 6;

// The local time as "yymmddhhnnsszzz": 15 digits.
std::string TimeStamp() {
  const TDateParts t = DecodeDateTime(Now());
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d%03d", t.Year % 100, t.Month, t.Day,
                t.Hour, t.Minute, t.Second, t.Millisecond);
  return text;
}

std::string Tag(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(value));
  return text;
}

// "X-Face: v" comes back as "X-Face:v"; a line the prefix caught that is not
// an X-Face line comes back unchanged.
std::string RestoredLine(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !SameText(TrimView(line.substr(0, colon)), "X-Face"))
    return std::string(line);
  return std::string("X-Face:").append(Trim(line.substr(colon + 1)));
}

}  // namespace

TXFaceGuard::TXFaceGuard(THeaderList& headers) {
  const std::string first = TimeStamp();
  // append rather than "..." + text: GCC 12 for i686 warns of a false overlap there.
  stem_ = std::string("X-Face:").append(TimeStamp());
  tail_ = first;
  // Seeded only for a mail that has X-Face lines: opening the system's
  // random source cost more than the whole render of a plain mail.
  int start = -1;
  int used = 0;
  for (int i = 0; i < headers.Count() && used < kTagRange; ++i) {
    if (!StartsWithText(headers[i], "X-FACE")) continue;
    if (start < 0) {
      std::random_device seed;
      start = std::uniform_int_distribution<int>(0, kTagRange - 1)(seed);
    }
    const std::string tag = Tag((start + used++) % kTagRange);
    lines_.emplace(tag, RestoredLine(headers[i]));
    headers.Set(i, stem_ + tag + tail_);
  }
}

void TXFaceGuard::Restore(std::string& text) const {
  if (lines_.empty()) return;
  const std::size_t size = stem_.size() + kTagSize + tail_.size();
  std::unordered_map<std::string, bool> done;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(stem_); at != std::string::npos; at = text.find(stem_, at + 1)) {
    if (at < from || at + size > text.size()) continue;
    if (text.compare(at + stem_.size() + kTagSize, tail_.size(), tail_) != 0) continue;
    const std::string tag = text.substr(at + stem_.size(), kTagSize);
    const auto line = lines_.find(tag);
    if (line == lines_.end() || !done.emplace(tag, true).second) continue;
    out.append(text, from, at - from);
    out += line->second;
    from = at + size;
  }
  out.append(text, from);
  text = std::move(out);
}

}  // namespace quendrix
