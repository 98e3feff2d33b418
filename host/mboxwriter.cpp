#include "host/mboxwriter.h"

#include "host/mboxreader.h"

namespace quendrix::host {

namespace {

constexpr std::size_t kPiece = 1 << 20;

// Whether the line is written with a '>' before it: it reads as an
// envelope, quoted or not.
bool NeedsQuote(std::string_view line) {
  std::size_t marks = 0;
  while (marks < line.size() && line[marks] == '>') ++marks;
  return line.substr(marks, 5) == "From ";
}

// The line without its one line end: LF, CR LF or CR.
std::string_view WithoutLineEnd(std::string_view line) {
  if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n")
    return line.substr(0, line.size() - 2);
  if (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

void MboxWriter::Append(std::string_view bytes) {
  pending_.append(bytes);
  if (pending_.size() >= kPiece) Flush();
}

bool MboxWriter::WriteStored(std::string_view bytes) {
  Append(bytes);
  return ok_;
}

bool MboxWriter::Flush() {
  if (ok_ && !pending_.empty()) ok_ = sink_(pending_);
  pending_.clear();
  return ok_;
}

bool MboxWriter::Write(std::string_view envelope, std::string_view mail) {
  Append(envelope);
  Append(line_end_);
  // Lines that keep their bytes go out in runs; only a line that needs a
  // quote or another line end is written on its own.
  std::size_t run = 0;
  std::size_t at = 0;
  while (at < mail.size()) {
    const std::size_t length = LineLength(mail.substr(at), true);
    const std::string_view line = mail.substr(at, length);
    const std::string_view text = WithoutLineEnd(line);
    const bool kept = line.substr(text.size()) == line_end_ &&
                      ((line[0] != 'F' && line[0] != '>') || !NeedsQuote(text));
    if (!kept) {
      Append(mail.substr(run, at - run));
      if (NeedsQuote(text)) Append(">");
      Append(text);
      Append(line_end_);
      run = at + length;
    }
    at += length;
  }
  Append(mail.substr(run));
  Append(line_end_);
  return ok_;
}

}  // namespace quendrix::host
