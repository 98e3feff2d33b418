// How a stored mail looks before the plug-in sees it: whether it starts as a
// mail does, and which line ends it was stored with. The plug-in reads and
// writes CR LF; a mail stored otherwise goes back the way it came.
#pragma once

#include <string>
#include <string_view>

namespace quendrix::host {

// Whether the text starts with a header field ("Name: value", or
// "Name : value" in the obsolete form RFC 5322 section 4.5.3 lets readers
// accept), after an optional UTF-8 byte-order mark. Only the first line is
// judged: a NUL further on is the body's business.
bool StartsWithHeaderField(std::string_view text);

// The line end a text was stored with: that of its first line ("\r\n",
// "\n", or a lone "\r" as on old Macs); "\r\n" when it has none.
std::string_view LineEndOf(std::string_view text);

// A line end at text[at] ("\r\n", "\n" or a lone "\r"): its length, else 0.
std::size_t LineEndAt(std::string_view text, std::size_t at);

// Every line end made line_end: "\r\n", a lone "\n" and a lone "\r" alike.
// ConvertLineEnds("a\nb\r\nc\r", "\r\n") == "a\r\nb\r\nc\r\n".
std::string ConvertLineEnds(std::string_view text, std::string_view line_end);

}  // namespace quendrix::host
