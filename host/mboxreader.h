// The mails of an mbox archive one at a time, as its input is read: the
// host never holds more of an archive than the mail it is at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/inputreader.h"
#include "host/mbox.h"

namespace quendrix::host {

// One entry as it was read: the mail for the plug-in, and what it takes to
// write the entry back as it was stored.
struct StoredEntry {
  std::string envelope;      // the envelope line, without its line end
  std::string envelope_end;  // that line end as stored
  std::string mail;          // unquoted, without the blank line that ends it
  std::string separator;     // the line end of that blank line, as stored
  // The entry as stored when it held quoted lines; else it is the four
  // texts above one after the other.
  std::optional<std::string> stored;
};

class MboxReader {
 public:
  // input stands at the start of an archive (IsMbox said so of its start).
  explicit MboxReader(InputReader& input) : input_(input) {}

  // The next entry, its mail as SplitMbox gives it; false when none is left.
  bool Next(StoredEntry& entry);
  // Where the entry Next gave last starts in the input (its envelope line).
  std::uint64_t EntryOffset() const { return entry_offset_; }
  // Whether another entry follows the one Next gave last.
  bool HasMore() const { return envelope_.has_value(); }
  // The archive's line end, from its first line: "\n", "\r\n" or "\r".
  const std::string& LineEnd() const { return line_end_; }

 private:
  void Start();
  // The line at the input's position with its line end; empty at the end.
  // Valid until the input is read again.
  std::string_view PeekLine();
  // Takes the lines from the input's position that need no care (neither
  // an envelope nor quoted) into mail, in one piece.
  void TakePlainLines(StoredEntry& entry);

  InputReader& input_;
  bool started_ = false;
  std::string line_end_ = "\n";
  std::optional<std::string> envelope_;  // of the entry to come
  std::string envelope_end_;
  std::uint64_t envelope_offset_ = 0;  // of the entry to come
  std::uint64_t entry_offset_ = 0;
};

// The length of the line that starts text, with its line end: a LF, a
// CR LF, or a CR alone; npos when its end is not in text yet (and more is
// to come: ended false).
std::size_t LineLength(std::string_view text, bool ended);

}  // namespace quendrix::host
