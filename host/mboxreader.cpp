#include "host/mboxreader.h"

namespace quendrix::host {

namespace {

std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// ">From ", ">>From " and so on: a quoted envelope.
bool IsQuotedEnvelope(std::string_view line) {
  std::size_t marks = 0;
  while (marks < line.size() && line[marks] == '>') ++marks;
  return marks > 0 && line.substr(marks, 5) == "From ";
}

// The length of the line end that ends text[0, end), 0 for none.
std::size_t LineEndBefore(std::string_view text, std::size_t end) {
  if (end >= 2 && text[end - 2] == '\r' && text[end - 1] == '\n') return 2;
  return end >= 1 && (text[end - 1] == '\n' || text[end - 1] == '\r') ? 1 : 0;
}

// Moves the one blank line that separates a mail from the next envelope
// out of the mail into separator.
void DropSeparator(std::string& mail, std::string& separator) {
  const std::size_t last = LineEndBefore(mail, mail.size());
  separator.clear();
  if (last == 0) return;
  const std::size_t kept = mail.size() - last;
  if (kept == 0 || LineEndBefore(mail, kept) != 0) {
    separator.assign(mail, kept, last);
    mail.erase(kept);
  }
}

}  // namespace

std::size_t LineLength(std::string_view text, bool ended) {
  const std::size_t lf = text.find('\n');
  const std::size_t cr = text.substr(0, lf).find('\r');
  if (cr != std::string_view::npos) {
    if (cr + 1 < text.size()) return text[cr + 1] == '\n' ? cr + 2 : cr + 1;
    return ended ? cr + 1 : std::string_view::npos;
  }
  if (lf != std::string_view::npos) return lf + 1;
  return ended ? text.size() : std::string_view::npos;
}

std::string_view MboxReader::PeekLine() {
  while (true) {
    const std::string_view text = input_.Available();
    const std::size_t length = LineLength(text, input_.Ended());
    if (length != std::string_view::npos) return text.substr(0, length);
    input_.Want(text.size() + 1);
  }
}

void MboxReader::TakePlainLines(StoredEntry& entry) {
  const std::string_view text = input_.Available();
  std::size_t at = 0;
  while (at < text.size() && text[at] != 'F' && text[at] != '>') {
    const std::size_t length = LineLength(text.substr(at), input_.Ended());
    if (length == std::string_view::npos) break;
    at += length;
  }
  entry.mail.append(text.substr(0, at));
  if (entry.stored) entry.stored->append(text.substr(0, at));
  input_.Take(at);
}

// The first line is the first entry's envelope, after a byte-order mark
// that stays in its text so that it comes back first.
void MboxReader::Start() {
  started_ = true;
  const std::string_view line = PeekLine();
  if (line.empty()) return;
  const std::string_view end = line.substr(WithoutLineEnd(line).size());
  if (!end.empty()) line_end_ = std::string(end);
  envelope_offset_ = input_.Offset();
  envelope_ = std::string(WithoutLineEnd(line));
  envelope_end_ = std::string(end);
  input_.Take(line.size());
}

bool MboxReader::Next(StoredEntry& entry) {
  if (!started_) Start();
  if (!envelope_) return false;
  entry_offset_ = envelope_offset_;
  entry.envelope = std::move(*envelope_);
  entry.envelope_end = std::move(envelope_end_);
  envelope_.reset();
  entry.mail.clear();
  entry.stored.reset();
  while (true) {
    TakePlainLines(entry);
    const std::string_view line = PeekLine();
    if (line.empty()) break;
    const std::string_view text = WithoutLineEnd(line);
    if (IsEnvelopeLine(text)) {
      envelope_offset_ = input_.Offset();
      envelope_ = std::string(text);
      envelope_end_ = std::string(line.substr(text.size()));
      input_.Take(line.size());
      break;
    }
    // Quoting undone: the stored entry differs from the mail from here on.
    if (IsQuotedEnvelope(line) && !entry.stored)
      entry.stored = entry.envelope + entry.envelope_end + entry.mail;
    entry.mail.append(IsQuotedEnvelope(line) ? line.substr(1) : line);
    if (entry.stored) entry.stored->append(line);
    input_.Take(line.size());
  }
  DropSeparator(entry.mail, entry.separator);
  return true;
}

}  // namespace quendrix::host
