// mbox archives for the batch benchmarks, generated deterministically: the
// same kind, size and seed give the same bytes on every machine.
#pragma once

#include <cstdint>
#include <string>

namespace quendrix::bench {

// One mail of a real-looking mailbox, number n of the archive (seeded by
// it). Most mails are text: plain in us-ascii, Latin-1 or UTF-8, HTML with a
// plain alternative, Japanese, Chinese and Korean mails in their own
// charsets with encoded words in their headers, mailing-list mails with
// long Received chains, replies quoting "From " lines. About one in twelve
// carries pictures (Base64 attachments of 3 to 63 kB, now and then a
// UU-encoded one in the text); some carry other attachments, a signature
// or a forwarded mail. Line ends are LF, as archives store them.
std::string RealLookingMail(std::uint64_t n);
// A small mail (about 3 kB): text, and every tenth one a 1 kB picture.
std::string SmallMail(std::uint64_t n);
// The envelope line of mail n: "From sender date".
std::string EnvelopeLine(std::uint64_t n);
// Appends the mail to the archive as an mbox entry: its envelope line, the
// mail with body lines that start "From " quoted as ">From ", a blank line.
void AppendEntry(std::string& archive, std::uint64_t n, const std::string& mail);

}  // namespace quendrix::bench
