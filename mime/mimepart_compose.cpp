// TMimePart: writing the tree back as text, with header folding.
#include <algorithm>

#include "mime/mimepart.h"
#include "util/strutil.h"

namespace quendrix {

namespace {

// Length of the next folded piece of rest, which is at least max_line_length
// long: up to and including the semicolon or comma of the last "; " or ", "
// within the limit, else up to the last blank within it; failing both, up to
// the first blank after the first character, or all of rest.
std::size_t FoldCut(std::string_view rest, int max_line_length) {
  const std::int32_t semicolon = RPosEx("; ", rest, max_line_length);
  const std::int32_t blank = RPosEx(" ", rest, max_line_length);
  const std::int32_t comma = RPosEx(", ", rest, max_line_length);
  if (semicolon > 1 || blank > 1 || comma > 1) {
    if (semicolon > 0) return static_cast<std::size_t>(semicolon);
    if (comma > 0) return static_cast<std::size_t>(comma);
    return static_cast<std::size_t>(blank - 1);
  }
  const std::size_t next_blank = rest.find(' ', 1);
  return next_blank == std::string_view::npos ? rest.size() : next_blank;
}

}  // namespace

void AppendFoldedHeader(std::string_view header, int max_line_length, TLineList& out) {
  // A header that holds line breaks was folded by whoever wrote it. Two
  // searches for one byte each: find_first_of looks up every byte of the
  // header in the set, one call a byte.
  if (header.find('\n') != std::string_view::npos || header.find('\r') != std::string_view::npos) {
    out.AddText(header);
    return;
  }
  std::string_view rest = header;
  while (!rest.empty()) {
    const bool fits = static_cast<long long>(rest.size()) < max_line_length;
    const std::size_t cut = fits ? rest.size() : FoldCut(rest, max_line_length);
    out.Add(std::string(rest.substr(0, cut)));
    rest.remove_prefix(cut);
  }
}

// Where ComposeParts wrote one part: its whole text, and its PrePart,
// PostPart and PartBody within it (-1: not written).
struct TMimePart::Written {
  TMimePart* part;
  int first;
  int last = -1;
  int pre = -1;
  int post = -1;
  int body = -1;
};

// The tree is written depth first from an explicit stack into one new list:
// a part's head (headers, blank line, preamble) before its children, its
// tail (closing delimiter, PostPart, PartBody) after them; a part unchanged
// since it was read, with everything below it, is its lines as read. Lines
// that stay are entries showing the bytes where they already stand. Every
// part below this one then gets as its Lines the range of that list it was
// written to, and PrePart, PostPart and PartBody become ranges of it too, so
// no level copies the text of the levels below it and the entries that
// decomposition made can go. Nothing is changed until the whole text is
// made: running out of memory leaves every list as it was.
void TMimePart::ComposeParts() {
  struct Frame {
    std::size_t written;  // index into written
    int next;
    int end;
    bool as_read;
  };
  MarkUnchanged();
  TLineList out;
  out.Reserve(ComposedLinesEstimate());
  std::vector<Written> written;
  std::vector<Frame> stack;
  auto enter = [&](TMimePart* part) {
    written.push_back({part, out.Count()});
    if (part->unchanged_) {
      out.AddLines(part->as_read_->text);
      stack.push_back({written.size() - 1, 0, 0, true});
      return;
    }
    part->ComposeHead(out, written.back());
    int end = 0;
    if (part->PrimaryCode == MP_MULTIPART) end = part->GetSubPartCount();
    if (part->PrimaryCode == MP_MESSAGE) end = std::min(1, part->GetSubPartCount());
    if (part->IsEncodedMessage() && end > 0) {
      part->ComposeEncodedMessage(out);
      end = 0;
    }
    stack.push_back({written.size() - 1, 0, end, false});
  };
  enter(this);
  while (!stack.empty()) {
    Frame& top = stack.back();
    TMimePart* part = written[top.written].part;
    const bool multipart = part->PrimaryCode == MP_MULTIPART;
    if (top.next < top.end) {
      const int index = top.next++;
      if (multipart) {
        if (index > 0) part->WriteChildTrail(out, index - 1);
        part->WriteChildLead(out, index);
      }
      enter(part->GetSubPart(index));
      continue;
    }
    if (!top.as_read) {
      if (multipart && top.end > 0) part->WriteChildTrail(out, top.end - 1);
      part->ComposeTail(out, written[top.written]);
    }
    written[top.written].last = out.Count();
    stack.pop_back();
  }
  Lines = std::move(out);
  for (const Written& w : written) w.part->ShowComposed(Lines, w, w.part != this);
  head_lines_.Clear();
  has_head_lines_ = false;
}

const TLineList& TMimePart::BodyAsRead() const {
  if (as_read_ && as_read_->raw_body.Count() == PartBody.Count() && PartBody == as_read_->part_body)
    return as_read_->raw_body;
  return PartBody;
}

TLineList TMimePart::TailAsRead() const {
  if (&BodyAsRead() == &PartBody) return {};
  return as_read_->raw_tail;
}

std::string TMimePart::TextAfterBody() const {
  if (&BodyAsRead() == &PartBody) return {};
  std::string text = as_read_->raw_tail.Text();
  for (int i = 0; i < as_read_->empty_after; ++i) text += "\r\n";
  return text;
}

bool TMimePart::UnchangedSinceRead() const {
  MarkUnchanged();
  return unchanged_;
}

TMimePart::FieldsRead TMimePart::Fields() const {
  return {primary_,    Secondary, encoding_, charset_,     Description,
          Disposition, ContentID, FileName,  EncodingCode, CharsetCode};
}

bool TMimePart::FieldsUnchanged(const FieldsRead& read) const {
  return primary_ == read.primary && Secondary == read.secondary && encoding_ == read.encoding &&
         charset_ == read.charset && Description == read.description &&
         Disposition == read.disposition && ContentID == read.content_id &&
         FileName == read.file_name && EncodingCode == read.encoding_code &&
         CharsetCode == read.charset_code;
}

// A content field changed alone counts as a change too, although the
// header lines, which ComposeParts writes, do not show it.
bool TMimePart::SelfUnchanged() const {
  if (!as_read_ || has_head_lines_) return false;
  const AsRead& read = *as_read_;
  return PrimaryCode == read.primary && Boundary == read.boundary && FieldsUnchanged(read.fields) &&
         GetSubPartCount() == read.children && Headers == read.headers &&
         PrePart == read.pre_part && PartBody == read.part_body && PostPart == read.post_part;
}

// Settles unchanged_ for every part below this one, children before their
// parents, without recursion: the parts in breadth-first order, taken from
// the back.
void TMimePart::MarkUnchanged() const {
  std::vector<const TMimePart*> order{this};
  for (std::size_t i = 0; i < order.size(); ++i)
    for (const auto& child : order[i]->sub_parts_) order.push_back(child.get());
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const TMimePart* part = *it;
    bool same = part->SelfUnchanged();
    for (const auto& child : part->sub_parts_) same = same && child->unchanged_;
    part->unchanged_ = same;
  }
}

// The delimiter line before child index: as read (trailing blanks and all)
// while the boundary is the one read, else made from Boundary.
void TMimePart::WriteChildLead(TLineList& out, int index) const {
  const auto at = static_cast<std::size_t>(index);
  if (as_read_ && Boundary == as_read_->boundary && at < as_read_->leads.size() &&
      !as_read_->leads[at].Empty()) {
    out.AddLines(as_read_->leads[at]);
    return;
  }
  out.Add("--" + Boundary);
}

// The empty lines that stood between child index and the next delimiter.
void TMimePart::WriteChildTrail(TLineList& out, int index) const {
  const auto at = static_cast<std::size_t>(index);
  if (as_read_ && Boundary == as_read_->boundary && at < as_read_->trails.size())
    out.AddLines(as_read_->trails[at]);
}

// Points this part's lists at the ranges of composed it was written to; the
// lines are the same, only their entries change.
void TMimePart::ShowComposed(const TLineList& composed, const Written& w, bool lines) {
  auto show = [&composed](TLineList& list, int first) {
    if (first < 0) return;
    const int count = list.Count();
    list.Clear();
    list.AddRange(composed, first, first + count);
  };
  show(PrePart, w.pre);
  show(PostPart, w.post);
  show(PartBody, w.body);
  if (!lines) return;
  Lines.Clear();
  Lines.AddRange(composed, w.first, w.last);
}

// The lines ComposeParts will write, give or take header folding, so that
// its list is allocated about once.
std::size_t TMimePart::ComposedLinesEstimate() {
  std::size_t lines = 0;
  std::vector<const TMimePart*> pending{this};
  while (!pending.empty()) {
    const TMimePart* part = pending.back();
    pending.pop_back();
    lines += 4 + static_cast<std::size_t>(part->Headers.Count()) * 2 +
             static_cast<std::size_t>(part->PrePart.Count() + part->PostPart.Count() +
                                      part->PartBody.Count());
    for (const auto& child : part->sub_parts_) pending.push_back(child.get());
  }
  return lines;
}

// The embedded message as read while it is, else composed by itself (a
// nested call: the depth of such messages is capped when they are read)
// and encoded again.
void TMimePart::ComposeEncodedMessage(TLineList& out) {
  TMimePart* message = sub_parts_.front().get();
  const AsRead* read = as_read_.get();
  if (message->unchanged_ && read != nullptr && read->primary == MP_MESSAGE) {
    out.AddRange(read->text, read->head, read->text.Count());
    return;
  }
  message->ComposeParts();
  AppendEncodedText(message->Lines, EncodingCode, MaxLineLength, out);
}

void TMimePart::ComposeHead(TLineList& out, Written& w) const {
  const AsRead* read = as_read_.get();
  if (has_head_lines_) {
    out.AddLines(head_lines_);
  } else if (read != nullptr && Headers == read->headers) {
    out.AddRange(read->text, 0, read->head);
    if (!read->head_ended) out.Add("");
  } else {
    for (std::string_view header : Headers) AppendFoldedHeader(header, MaxLineLength, out);
    out.Add("");
  }
  if (PrimaryCode != MP_MULTIPART) return;
  if (read != nullptr && read->primary == MP_MULTIPART && PrePart == read->pre_part) {
    out.AddRange(read->text, read->pre_first, read->pre_last);
    return;
  }
  w.pre = out.Count();
  out.AddLines(PrePart);
}

// A message part writes its embedded message (its first child) instead of
// PartBody; one without any child writes PartBody, so that its text is not
// lost.
void TMimePart::ComposeTail(TLineList& out, Written& w) const {
  const AsRead* read = as_read_.get();
  const bool body_as_read = read != nullptr && read->primary == PrimaryCode &&
                            PartBody == read->part_body && PostPart == read->post_part;
  if (PrimaryCode == MP_MULTIPART) {
    if (body_as_read && read->close >= 0 && Boundary == read->boundary) {
      out.AddRange(read->text, read->close, read->text.Count());
      return;
    }
    // A delimiter read on the last line (one lead more than the parts read)
    // that no added part took stays before the closing delimiter made for it.
    if (read != nullptr && Boundary == read->boundary &&
        read->leads.size() > static_cast<std::size_t>(read->children) &&
        sub_parts_.size() < read->leads.size())
      out.AddLines(read->leads.back());
    out.Add("--" + Boundary + "--");
    w.post = out.Count();
    out.AddLines(PostPart);
  }
  if (PrimaryCode == MP_MESSAGE && !sub_parts_.empty()) {
    // The embedded message was read without the empty lines that end it.
    if (read != nullptr && read->primary == MP_MESSAGE)
      for (int i = 0; i < read->message_tail; ++i) out.Add("");
    return;
  }
  if (body_as_read && PrimaryCode != MP_MULTIPART) {
    out.AddRange(read->text, read->head, read->text.Count());
    return;
  }
  w.body = out.Count();
  out.AddLines(PartBody);
}

}  // namespace quendrix
