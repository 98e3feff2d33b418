// Keeping X-Face header lines intact through re-encoding: their long values
// must not be folded, so each line waits under a placeholder of its own.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "mime/headerlist.h"

namespace quendrix {

class TXFaceGuard {
 public:
  // Replaces every line of headers whose upper-cased text begins with
  // "X-FACE" by a placeholder of 43 characters: "X-Face:", a 15-digit time
  // stamp, 6 hex digits that differ per line, a second time stamp.
  explicit TXFaceGuard(THeaderList& headers);

  // Replaces the first occurrence of each placeholder in text, in one pass.
  // An "X-Face" line comes back as "X-Face:" and its trimmed value; any
  // other line the prefix caught ("X-Face-Other: v") as it stood.
  void Restore(std::string& text) const;

 private:
  std::string stem_;  // "X-Face:" and the later time stamp
  std::string tail_;  // the second time stamp
  // The original line, keyed by the 6 hex digits of its placeholder.
  std::unordered_map<std::string, std::string> lines_;
};

}  // namespace quendrix
