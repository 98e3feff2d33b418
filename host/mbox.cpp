#include "host/mbox.h"

#include <string_view>

namespace quendrix::host {

namespace {

constexpr std::string_view kEnvelope = "From ";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// ">From ", ">>From " and so on: a quoted envelope.
bool IsQuotedEnvelope(std::string_view line) {
  std::size_t marks = 0;
  while (marks < line.size() && line[marks] == '>') ++marks;
  return marks > 0 && line.substr(marks).substr(0, kEnvelope.size()) == kEnvelope;
}

// The line at `start` and the position after its line end.
std::string_view LineAt(const std::string& bytes, std::size_t start, std::size_t& next) {
  const std::size_t end = bytes.find('\n', start);
  next = end == std::string::npos ? bytes.size() : end + 1;
  return std::string_view(bytes).substr(start, next - start);
}

std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Drops the one blank line that separates a mail from the next envelope.
void DropSeparator(std::string& mail) {
  if (mail.size() >= 4 && mail.compare(mail.size() - 4, 4, "\r\n\r\n") == 0) {
    mail.resize(mail.size() - 2);
  } else if (mail.size() >= 2 && mail.compare(mail.size() - 2, 2, "\n\n") == 0) {
    mail.resize(mail.size() - 1);
  } else if (mail == "\n" || mail == "\r\n") {
    mail.clear();
  }
}

}  // namespace

bool IsEnvelopeLine(std::string_view line) {
  if (line.substr(0, kEnvelope.size()) != kEnvelope) return false;
  const std::string_view sender = SkipBlanks(WithoutLineEnd(line).substr(kEnvelope.size()));
  if (sender.empty() || sender.front() == ':') return false;
  std::size_t end = 0;
  while (end < sender.size() && !IsBlank(sender[end])) ++end;
  const std::string_view date = SkipBlanks(sender.substr(end));
  return date.find_first_of("0123456789") != std::string_view::npos;
}

bool IsMbox(const std::string& bytes) {
  std::string_view text = bytes;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  return IsEnvelopeLine(text.substr(0, text.find('\n')));
}

std::vector<MboxMail> SplitMbox(const std::string& bytes, std::string& line_end) {
  std::vector<MboxMail> mails;
  std::size_t next = 0;
  const std::string_view first = LineAt(bytes, 0, next);
  line_end = first.size() >= 2 && first.substr(first.size() - 2) == "\r\n" ? "\r\n" : "\n";
  for (std::size_t start = 0; start < bytes.size(); start = next) {
    const std::string_view line = LineAt(bytes, start, next);
    // A byte-order mark before the first envelope stays in that envelope,
    // so that it comes back first.
    const bool marked = start == 0 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    if (IsEnvelopeLine(marked ? line.substr(kByteOrderMark.size()) : line)) {
      if (!mails.empty()) DropSeparator(mails.back().mail);
      mails.push_back(MboxMail{std::string(WithoutLineEnd(line)), {}});
    } else if (mails.empty()) {
      continue;  // not an archive: IsMbox says so first
    } else if (IsQuotedEnvelope(line)) {
      mails.back().mail.append(line.substr(1));
    } else {
      mails.back().mail.append(line);
    }
  }
  if (!mails.empty()) DropSeparator(mails.back().mail);
  return mails;
}

void AppendToMbox(std::string& archive, const std::string& envelope, const std::string& mail,
                  const std::string& line_end) {
  archive += envelope;
  archive += line_end;
  std::size_t next = 0;
  for (std::size_t start = 0; start < mail.size(); start = next) {
    const std::string_view line = LineAt(mail, start, next);
    const std::string_view text = WithoutLineEnd(line);
    if (text.substr(0, kEnvelope.size()) == kEnvelope || IsQuotedEnvelope(text)) archive += '>';
    archive.append(text);
    archive += line_end;
  }
  archive += line_end;
}

}  // namespace quendrix::host
