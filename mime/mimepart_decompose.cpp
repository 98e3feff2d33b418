// TMimePart: splitting a part's source text into headers, preamble, body and
// a tree of sub-parts (RFC 2046 section 5.1.1 for the delimiter lines).
//
// Nesting: decomposition works from an explicit list of parts still to do,
// so no mail can drive it into deep recursion. Depth is capped at
// kMaxPartNesting below the part decomposed; a multipart or message part at
// the cap keeps its whole body as an opaque PartBody.
//
// Copies: a child's Lines is a range of its parent's, and PrePart, PartBody
// and trimmed lines show the same bytes, so the mail's text is held once
// however deep the tree.
#include <algorithm>
#include <utility>

#include "mime/mimepart.h"
#include "util/strutil.h"

namespace quendrix {

namespace {

bool IsBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

std::string_view TrimRightView(std::string_view line) {
  std::size_t size = line.size();
  while (size > 0 && static_cast<unsigned char>(line[size - 1]) <= 32) --size;
  return line.substr(0, size);
}

int SkipBlankLines(const TLineList& lines, int x) {
  while (x < lines.Count() && IsBlank(lines[x])) ++x;
  return x;
}

// The delimiter lines of a boundary as the mail may write them (RFC 2046
// section 5.1.1). RFC 2046 lets no boundary end in a blank, but mailers
// write such ones: the delimiter lines carry the blanks, or lost them in
// transport, which drops blanks at line ends. Blanks may follow either
// line (transport padding).
class TDelimiters {
 public:
  explicit TDelimiters(std::string_view boundary)
      : open_("--" + std::string(TrimRightView(boundary))),
        close_(open_ + "--"),
        close_as_written_("--" + std::string(boundary) + "--") {}
  // A line that ends a body part: it begins with the delimiter. Most lines
  // differ in their first byte, which is looked at before any call.
  bool Ends(std::string_view line) const {
    return !line.empty() && line[0] == '-' && line.starts_with(open_);
  }
  // A line that opens the first part.
  bool Opens(std::string_view line) const { return TrimRightView(line) == open_; }
  bool Closes(std::string_view line) const {
    const std::string_view trimmed = TrimRightView(line);
    return trimmed == close_ || trimmed == close_as_written_;
  }

 private:
  std::string open_;
  std::string close_;
  std::string close_as_written_;
};

}  // namespace

bool TMimePart::CanSubPart() const {
  return MaxSubLevel == -1 || SubLevel < MaxSubLevel;
}

bool TMimePart::IsUUcode(std::string_view value) const {
  if (value.size() < 6 || !StartsWithText(value.substr(0, 6), "BEGIN ")) return false;
  return !TrimView(value.substr(6)).empty();
}

bool TMimePart::AttachInside() const {
  if (attach_inside_ == TAttach::AI_UNKNOWN) {
    auto opens = [this](std::string_view line) { return IsUUcode(line); };
    const bool found = std::any_of(as_read_->pre_part.begin(), as_read_->pre_part.end(), opens) ||
                       std::any_of(as_read_->part_body.begin(), as_read_->part_body.end(), opens);
    attach_inside_ = found ? TAttach::AI_YES : TAttach::AI_NO;
  }
  return attach_inside_ == TAttach::AI_YES;
}

void TMimePart::DecomposeParts() {
  std::vector<Pending> pending{{this, 0, 0}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    next.part->DecomposeOne(next, pending);
  }
}

bool TMimePart::IsEncodedMessage() const {
  return PrimaryCode == MP_MESSAGE &&
         (EncodingCode == ME_BASE64 || EncodingCode == ME_QUOTED_PRINTABLE);
}

void TMimePart::DecomposeOne(const Pending& at, std::vector<Pending>& pending) {
  Clear();
  auto read = std::make_shared<AsRead>();
  reading_ = read.get();
  read->text = Lines;
  int x = ReadHeaderBlock();
  DecodePartHeader();
  const bool nests = PrimaryCode == MP_MULTIPART || PrimaryCode == MP_MESSAGE;
  const bool too_deep = !CanSubPart() || at.depth >= kMaxPartNesting ||
                        (IsEncodedMessage() && at.encoded >= kMaxEncodedNesting);
  if (nests && too_deep) PrimaryCode = MP_BINARY;
  if (PrimaryCode == MP_MULTIPART) {
    const int open = FindFirstDelimiter(x);
    if (open < 0) {
      ReadAsPlainText();
    } else {
      x = ReadPreamble(x, open);
      x = ReadBodyParts(x, at, pending);
    }
  }
  ReadRest(x, at, pending);
  read->primary = PrimaryCode;
  read->boundary = Boundary;
  read->fields = Fields();
  read->headers = Headers;
  read->pre_part = PrePart;
  read->part_body = PartBody;
  read->post_part = PostPart;
  read->children = GetSubPartCount();
  reading_ = nullptr;
  as_read_ = std::move(read);
  attach_inside_ = TAttach::AI_UNKNOWN;
}

int TMimePart::ReadHeaderBlock() {
  int x = 0;
  while (x < Lines.Count()) {
    std::string header = NormalizeHeader(Lines, x);
    if (header.empty()) {
      reading_->head_ended = true;
      break;
    }
    Headers.Add(std::move(header));
  }
  reading_->head = x;
  return x;
}

// The preamble ends at the first opening delimiter; trailing blanks after
// the delimiter do not hide it. A multipart without a boundary has no
// delimiter at all.
int TMimePart::FindFirstDelimiter(int x) const {
  if (TrimView(Boundary).empty()) return -1;
  const TDelimiters delimiters(Boundary);
  for (; x < Lines.Count(); ++x)
    if (delimiters.Opens(Lines[x])) return x;
  return -1;
}

// What a reader makes of a multipart that has no parts: its body is text
// (RFC 2046 gives no other reading; readers show it).
void TMimePart::ReadAsPlainText() {
  PrimaryCode = MP_TEXT;
  Secondary = "PLAIN";
  SetCharset("");
}

bool TMimePart::ReadAsText() const {
  return PrimaryCode == MP_TEXT && !StartsWithText(primary_, "TEXT");
}

int TMimePart::ReadPreamble(int x, int open) {
  x = SkipBlankLines(Lines, x);
  const int first = std::min(x, open);
  PrePart.AddRangeTrimmedRight(Lines, first, open);
  reading_->pre_first = reading_->head;
  reading_->pre_last = open;
  return open + 1;
}

// Every line that begins with "--" + Boundary ends a body part; only one that
// is "--" + Boundary + "--", with nothing after it but blanks (RFC 2046's
// transport padding), closes the multipart. Without a closing delimiter the
// last part runs to the end.
int TMimePart::ReadBodyParts(int x, const Pending& at, std::vector<Pending>& pending) {
  const TDelimiters delimiters(Boundary);
  const bool digest = SameText(Secondary, "DIGEST");
  const int count = Lines.Count();
  while (true) {
    TMimePart* child = AddSubPart();
    child->InDigest = digest;
    TLineList& lead = reading_->leads.emplace_back();
    if (x > 0 && delimiters.Ends(Lines[x - 1])) lead.AddRange(Lines, x - 1, x);
    const int first = x;
    while (x < count && !delimiters.Ends(Lines[x])) ++x;
    child->Lines.AddRange(Lines, first, x);
    StringsTrim(child->Lines);
    child->empty_lines_after_ = x - first - child->Lines.Count();
    reading_->trails.emplace_back().AddRange(Lines, first + child->Lines.Count(), x);
    pending.push_back({child, at.depth + 1, at.encoded});
    if (x >= count) break;
    const bool closing = delimiters.Closes(Lines[x]);
    if (closing) reading_->close = x;
    ++x;
    // A delimiter on the last line opens no part; it is kept, as read, for
    // the next part written there.
    if (x >= count && !closing) reading_->leads.emplace_back().AddRange(Lines, x - 1, x);
    if (x >= count || closing) break;
  }
  return x;
}

// What follows the header block (or a multipart's closing delimiter): the
// embedded message of a message part, or the body of any other part. A body
// starts right after the blank line that ends its header (RFC 2046 section
// 5.1.1): an empty line after that one is the body's own first line. Only an
// epilogue and an embedded message, whose leading blank lines carry
// nothing, skip them.
void TMimePart::ReadRest(int x, const Pending& at, std::vector<Pending>& pending) {
  if (PrimaryCode == MP_MULTIPART || PrimaryCode == MP_MESSAGE) x = SkipBlankLines(Lines, x);
  if (PrimaryCode == MP_MESSAGE) {
    ReadEmbeddedMessage(x, at, pending);
    return;
  }
  PartBody.AddRangeTrimmedRight(Lines, x, Lines.Count());
  StringsTrim(PartBody);
  reading_->raw_body.AddRange(Lines, x, x + PartBody.Count());
  reading_->raw_tail.AddRange(Lines, x + PartBody.Count(), Lines.Count());
  // Where the parent dropped the blank line that ends the header with the
  // empty lines after it, that line is no part of the body.
  reading_->empty_after = std::max(0, empty_lines_after_ - (reading_->head_ended ? 0 : 1));
}

// The embedded message: the lines after the header, untrimmed, as a
// multipart's children are (a line of blanks inside the embedded message's
// header continues a field, where an empty one would end the header
// there). Sent in Base64 or quoted-printable, it is the decoded text, which
// the child owns; its end is the end of that text, no delimiter's.
void TMimePart::ReadEmbeddedMessage(int x, const Pending& at, std::vector<Pending>& pending) {
  TMimePart* child = AddSubPart();
  const int count = Lines.Count();
  if (IsEncodedMessage()) {
    // Blanks at line ends are no Base64 digits, and transport padding to
    // quoted-printable (RFC 2045 section 6.7).
    TLineList body;
    if (EncodingCode == ME_BASE64) {
      body.AddRange(Lines, x, count);
    } else {
      body.AddRangeTrimmedRight(Lines, x, count);
    }
    child->Lines.SetText(DecodeTransfer(body, EncodingCode));
    const int decoded = child->Lines.Count();
    StringsTrim(child->Lines);
    child->empty_lines_after_ = decoded - child->Lines.Count();
    pending.push_back({child, at.depth + 1, at.encoded + 1});
    return;
  }
  child->Lines.AddRange(Lines, x, count);
  StringsTrim(child->Lines);
  reading_->message_tail = count - x - child->Lines.Count();
  child->empty_lines_after_ = reading_->message_tail + empty_lines_after_;
  pending.push_back({child, at.depth + 1, at.encoded});
}

}  // namespace quendrix
