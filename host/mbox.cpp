#include "host/mbox.h"

#include "host/mailshape.h"

namespace quendrix::host {

namespace {

constexpr std::string_view kEnvelope = "From ";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// The next blank-separated word of text, taken off its front.
std::string_view NextWord(std::string_view& text) {
  text = SkipBlanks(text);
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// "9:30", "09:30" or "09:30:00".
bool IsTimeOfDay(std::string_view word) {
  const std::size_t colon = word.find(':');
  if (colon == 0 || colon > 2 || word.size() < colon + 3) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (!(IsDigit(word[i]) || (word[i] == ':' && (i == colon || i == colon + 3)))) return false;
  }
  return word.size() == colon + 3 || (word.size() == colon + 6 && word[colon + 3] == ':');
}

bool IsYear(std::string_view word) {
  return word.size() == 4 && IsDigit(word[0]) && IsDigit(word[1]) && IsDigit(word[2]) &&
         IsDigit(word[3]);
}

// ">From ", ">>From " and so on: a quoted envelope.
bool IsQuotedEnvelope(std::string_view line) {
  std::size_t marks = 0;
  while (marks < line.size() && line[marks] == '>') ++marks;
  return marks > 0 && line.substr(marks).substr(0, kEnvelope.size()) == kEnvelope;
}

// The line at `start`, its line end included, and the position after it.
std::string_view LineAt(std::string_view bytes, std::size_t start, std::size_t& next) {
  const std::size_t end = bytes.find_first_of("\r\n", start);
  next = end == std::string_view::npos ? bytes.size() : end + LineEndAt(bytes, end);
  return bytes.substr(start, next - start);
}

std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// "From sender": an envelope without a date, whose first word is no
// header field's name.
bool IsDatelessEnvelope(std::string_view line) {
  if (line.substr(0, kEnvelope.size()) != kEnvelope) return false;
  std::string_view rest = WithoutLineEnd(line).substr(kEnvelope.size());
  const std::string_view sender = NextWord(rest);
  return !sender.empty() && sender.front() != ':';
}

// The length of the line end that ends text[0, end), 0 for none.
std::size_t LineEndBefore(const std::string& text, std::size_t end) {
  if (end >= 2 && text[end - 2] == '\r' && text[end - 1] == '\n') return 2;
  return end >= 1 && (text[end - 1] == '\n' || text[end - 1] == '\r') ? 1 : 0;
}

// Drops the one blank line that separates a mail from the next envelope.
void DropSeparator(std::string& mail) {
  const std::size_t last = LineEndBefore(mail, mail.size());
  if (last == 0) return;
  if (last != mail.size() && LineEndBefore(mail, mail.size() - last) == 0) return;
  // pop_back, not resize: GCC 12 for i686 sees a false overlap there (-Wrestrict).
  for (std::size_t i = 0; i < last; ++i) mail.pop_back();
}

}  // namespace

bool IsEnvelopeLine(std::string_view line) {
  if (!IsDatelessEnvelope(line)) return false;
  std::string_view rest = WithoutLineEnd(line).substr(kEnvelope.size());
  NextWord(rest);  // the sender
  bool time = false;
  bool year = false;
  for (std::string_view word = NextWord(rest); !word.empty(); word = NextWord(rest)) {
    time = time || IsTimeOfDay(word);
    year = year || IsYear(word);
  }
  return time && year;
}

bool IsMbox(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  std::size_t next = 0;
  const std::string_view first = LineAt(text, 0, next);
  if (IsEnvelopeLine(first)) return true;
  return IsDatelessEnvelope(first) && StartsWithHeaderField(text.substr(next));
}

std::vector<MboxMail> SplitMbox(std::string_view bytes, std::string& line_end) {
  std::vector<MboxMail> mails;
  line_end = std::string(LineEndOf(bytes));
  std::size_t next = 0;
  std::size_t entry = 0;
  for (std::size_t start = 0; start < bytes.size(); start = next) {
    const std::string_view line = LineAt(bytes, start, next);
    // The first line is the first envelope (IsMbox says so), a byte-order
    // mark before it included, so that it comes back first.
    if (start == 0 || IsEnvelopeLine(line)) {
      if (!mails.empty()) {
        DropSeparator(mails.back().mail);
        mails.back().raw = bytes.substr(entry, start - entry);
      }
      entry = start;
      mails.push_back(MboxMail{std::string(WithoutLineEnd(line)), {}, {}});
    } else if (IsQuotedEnvelope(line)) {
      mails.back().mail.append(line.substr(1));
    } else {
      mails.back().mail.append(line);
    }
  }
  if (!mails.empty()) {
    DropSeparator(mails.back().mail);
    mails.back().raw = bytes.substr(entry);
  }
  return mails;
}

void AppendToMbox(std::string& archive, const std::string& envelope, const std::string& mail,
                  const std::string& line_end) {
  archive += envelope;
  archive += line_end;
  std::size_t next = 0;
  for (std::size_t start = 0; start < mail.size(); start = next) {
    const std::string_view text = WithoutLineEnd(LineAt(mail, start, next));
    if (text.substr(0, kEnvelope.size()) == kEnvelope || IsQuotedEnvelope(text)) archive += '>';
    archive.append(text);
    archive += line_end;
  }
  archive += line_end;
}

}  // namespace quendrix::host
