/*
 * Looks at a mail's bytes without parsing it: whether it opens with a header line, and how its
 * lines end. CR LF, a lone LF and a lone CR each count as one line end. LineEndAt measures them
 * for the two functions after it.
 */
#include "host/mailshape.h"

namespace quendrix::host {

bool StartsWithHeaderField(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::string_view first = text.substr(0, text.find_first_of("\r\n"));
  // Blanks before the colon are allowed, within the name they are not: "Subject : x" passes, "From
  // a b 10:00" fails.
  const std::size_t colon = first.find(':');
  if (colon == std::string_view::npos || first.find('\0') != std::string_view::npos) return false;
  std::size_t name_end = colon;
  while (name_end > 0 && (first[name_end - 1] == ' ' || first[name_end - 1] == '\t')) --name_end;
  if (name_end == 0) return false;
  for (std::size_t i = 0; i < name_end; ++i) {
    const unsigned char c = static_cast<unsigned char>(first[i]);
    if (c <= 32 || c >= 127) return false;
  }
  return true;
}

// Gives the length of the line end at that place, 0 when there is none or at is past the text.
std::size_t LineEndAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == '\n') return 1;
  if (text[at] != '\r') return 0;
  return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

std::string_view LineEndOf(std::string_view text) {
  const std::size_t at = text.find_first_of("\r\n");
  if (at == std::string_view::npos) return "\r\n";
  return text.substr(at, LineEndAt(text, at));
}

std::string ConvertLineEnds(std::string_view text, std::string_view line_end) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  // One search for the LF that ends a line and one for a CR before it, not
  // a look at every byte: a mailbox's worth of mails goes through here.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t at = text.find('\n', start);
    if (at == std::string_view::npos) at = text.size();
    const std::size_t cr = text.substr(0, at).find('\r', start);
    // The CR comes earlier and so ends the line first: "a\rb\n" holds two lines, while in "a\r\nb"
    // LineEndAt returns 2 and both bytes are passed together.
    if (cr != std::string_view::npos) at = cr;
    if (at == text.size()) break;
    out.append(text, start, at - start);
    out.append(line_end);
    start = at + LineEndAt(text, at);
  }
  out.append(text, start, std::string_view::npos);
  return out;
}

}  // namespace quendrix::host
