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

// line.starts_with(open) for an open that begins with "--": most lines
// differ in their first byte, which is looked at before any call.
bool OpensWith(std::string_view line, std::string_view open) {
  return !line.empty() && line[0] == '-' && line.starts_with(open);
}

int SkipBlankLines(const TLineList& lines, int x) {
  while (x < lines.Count() && IsBlank(lines[x])) ++x;
  return x;
}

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
  std::vector<Pending> pending{{this, 0}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    next.part->DecomposeOne(next.depth, pending);
  }
}

void TMimePart::DecomposeOne(int depth, std::vector<Pending>& pending) {
  Clear();
  auto read = std::make_shared<AsRead>();
  reading_ = read.get();
  read->text = Lines;
  int x = ReadHeaderBlock();
  DecodePartHeader();
  const bool nests = PrimaryCode == MP_MULTIPART || PrimaryCode == MP_MESSAGE;
  if (nests && !(CanSubPart() && depth < kMaxPartNesting)) PrimaryCode = MP_BINARY;
  if (PrimaryCode == MP_MULTIPART) {
    x = ReadPreamble(x);
    x = ReadBodyParts(x, depth, pending);
  }
  ReadRest(x, depth, pending);
  read->primary = PrimaryCode;
  read->boundary = Boundary;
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
// the delimiter do not hide it.
int TMimePart::ReadPreamble(int x) {
  x = SkipBlankLines(Lines, x);
  const std::string open = "--" + Boundary;
  const int first = x;
  while (x < Lines.Count() && TrimRightView(Lines[x]) != open) ++x;
  PrePart.AddRangeTrimmedRight(Lines, first, x);
  reading_->pre_first = reading_->head;
  reading_->pre_last = x;
  return x < Lines.Count() ? x + 1 : x;
}

// Every line that begins with "--" + Boundary ends a body part; only one that
// is "--" + Boundary + "--", with nothing after it but blanks (RFC 2046's
// transport padding), closes the multipart. Without a closing delimiter the
// last part runs to the end.
int TMimePart::ReadBodyParts(int x, int depth, std::vector<Pending>& pending) {
  const std::string open = "--" + Boundary;
  const std::string close = open + "--";
  const int count = Lines.Count();
  while (true) {
    TMimePart* child = AddSubPart();
    TLineList& lead = reading_->leads.emplace_back();
    if (x > 0 && Lines[x - 1].starts_with(open)) lead.AddRange(Lines, x - 1, x);
    const int first = x;
    while (x < count && !OpensWith(Lines[x], open)) ++x;
    child->Lines.AddRange(Lines, first, x);
    StringsTrim(child->Lines);
    child->empty_lines_after_ = x - first - child->Lines.Count();
    reading_->trails.emplace_back().AddRange(Lines, first + child->Lines.Count(), x);
    pending.push_back({child, depth + 1});
    if (x >= count) break;
    const bool closing = TrimRightView(Lines[x]) == close;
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
void TMimePart::ReadRest(int x, int depth, std::vector<Pending>& pending) {
  if (PrimaryCode == MP_MULTIPART || PrimaryCode == MP_MESSAGE) x = SkipBlankLines(Lines, x);
  if (PrimaryCode == MP_MESSAGE) {
    // Untrimmed, as a multipart's children are: a line of blanks inside the
    // embedded message's header continues a field, where an empty one
    // would end the header there.
    TMimePart* child = AddSubPart();
    child->Lines.AddRange(Lines, x, Lines.Count());
    StringsTrim(child->Lines);
    reading_->message_tail = Lines.Count() - x - child->Lines.Count();
    child->empty_lines_after_ = reading_->message_tail + empty_lines_after_;
    pending.push_back({child, depth + 1});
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

}  // namespace quendrix
