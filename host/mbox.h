// mbox archives: many mails in one file, each after an envelope line
// "From sender date". A body line that would read as an envelope is quoted
// with '>' (">From ", ">>From " for one already quoted), and unquoted again
// on reading, so that every mail comes back byte for byte. Lines end in LF,
// CR LF or, in old Mac archives, a lone CR.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quendrix::host {

struct MboxMail {
  std::string envelope;  // the "From " line, without its line end
  std::string mail;      // the mail, unquoted, without the blank line that ends it
  std::string_view raw;  // its entry as stored, envelope and blank line included
};

// Whether a line is an envelope that parts mails: "From ", a sender and a
// date (a time of day and a four-digit year), with no colon after the
// first word. "From ann@example.org Sat Dec 12 09:30:00 2026" is one;
// "From  : John Doe <jdoe@machine.example>" is a header field written with
// blanks before its colon (RFC 5322 section 4.5.3), and "From here on, 5
// of us" has no date.
bool IsEnvelopeLine(std::string_view line);
// Whether the bytes are an archive: they start with an envelope line, after
// an optional UTF-8 byte-order mark; or with "From sender" without a date
// followed by a header field, a single mail with its envelope.
bool IsMbox(std::string_view bytes);
// Splits at the first line and every envelope line after it. A byte-order
// mark before the first stays in its envelope text. line_end gets the
// archive's line end, taken from its first line.
std::vector<MboxMail> SplitMbox(std::string_view bytes, std::string& line_end);
// One archive entry: the envelope line, the mail quoted and with its line
// ends made line_end, and the blank line that ends it.
void AppendToMbox(std::string& archive, const std::string& envelope, const std::string& mail,
                  const std::string& line_end);

}  // namespace quendrix::host
