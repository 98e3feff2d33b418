// Searching from the right, replacing, and consuming fields from the front.
#include <algorithm>
#include <cstddef>

#include "util/strutil.h"

namespace quendrix {

// Matches are taken left to right without overlap, and inserted text is not searched again: "aaa"
// with "aa" replaced by "b" gives "ba". The first pass only counts, so that the second fills a
// string of the exact final size.
std::string ReplaceString(std::string_view value, std::string_view search,
                          std::string_view replace) {
  if (value.empty() || search.empty()) return std::string(value);
  std::size_t count = 0;
  for (std::size_t at = value.find(search); at != std::string_view::npos;
       at = value.find(search, at + search.size())) {
    ++count;
  }
  if (count == 0) return std::string(value);
  std::string out;
  // The counted matches all lie inside value, so the subtraction cannot wrap. For "a,b,c" with ","
  // replaced by "--" this is 5 - 2 + 4 = 7.
  out.resize(value.size() - count * search.size() + count * replace.size());
  char* dest = out.data();
  std::size_t start = 0;
  for (std::size_t at = value.find(search); at != std::string_view::npos;
       at = value.find(search, start)) {
    dest = std::copy(value.begin() + static_cast<std::ptrdiff_t>(start),
                     value.begin() + static_cast<std::ptrdiff_t>(at), dest);
    dest = std::copy(replace.begin(), replace.end(), dest);
    start = at + search.size();
  }
  std::copy(value.begin() + static_cast<std::ptrdiff_t>(start), value.end(), dest);
  return out;
}

// Searches only the first from bytes, so a match must end within them; the result is 1-based, 0
// for none. "a" in "banana" with from 5 looks at "banan" and gives 4.
int32_t RPosEx(std::string_view sub, std::string_view value, int32_t from) {
  if (from < 0) return 0;
  const std::size_t end = std::min(static_cast<std::size_t>(from), value.size());
  if (sub.size() > end) return 0;
  const std::size_t at = value.substr(0, end).rfind(sub);
  return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

int32_t RPos(std::string_view sub, std::string_view value) {
  return RPosEx(sub, value, static_cast<int32_t>(std::min<std::size_t>(value.size(), INT32_MAX)));
}

std::string Fetch(std::string& value, std::string_view delimiter) {
  std::string field = SeparateLeft(value, delimiter);
  std::string rest = SeparateRight(value, delimiter);
  // An unchanged rest means no delimiter and nothing trimmed: all was taken.
  if (rest == value) {
    value.clear();
  } else {
    value = std::move(rest);
  }
  return field;
}

// Each quotation found flips quoted, and a delimiter splits only outside quotes. The quotes stay
// in the field: '"a,b",c' split at "," gives '"a,b"' and leaves "c". An unclosed quote takes
// everything to the end.
std::string FetchEx(std::string_view& value, std::string_view delimiter,
                    std::string_view quotation) {
  const std::string_view text = value;
  auto begins_with = [text](std::size_t at, std::string_view what) {
    return !what.empty() && text.substr(at, what.size()) == what;
  };
  bool quoted = false;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    if (!quoted && begins_with(i, delimiter)) break;
    if (begins_with(i, quotation)) quoted = !quoted;
  }
  value = i == text.size() ? std::string_view{} : text.substr(i + delimiter.size());
  return Trim(text.substr(0, i));
}

std::string FetchEx(std::string& value, std::string_view delimiter, std::string_view quotation) {
  std::string_view rest = value;
  std::string field = FetchEx(rest, delimiter, quotation);
  // rest is a suffix of value, or empty, so the difference in length is what was consumed.
  value.erase(0, value.size() - rest.size());
  return field;
}

}  // namespace quendrix
