// TMimePart: writing the tree back as text, with header folding.
#include <algorithm>

#include "mimepart.h"
#include "strutil.h"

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
  std::string_view rest = header;
  while (!rest.empty()) {
    const bool fits = static_cast<long long>(rest.size()) < max_line_length;
    const std::size_t cut = fits ? rest.size() : FoldCut(rest, max_line_length);
    out.Add(std::string(rest.substr(0, cut)));
    rest.remove_prefix(cut);
  }
}

// The tree is written depth first from an explicit stack: a part's head
// (headers, blank line, preamble) before its children, its tail (closing
// delimiter, PostPart, PartBody) after them, and then its finished Lines are
// appended to its parent's.
void TMimePart::ComposeParts() {
  struct Frame {
    TMimePart* part;
    int next;
    int end;
  };
  std::vector<Frame> stack;
  auto enter = [&stack](TMimePart* part) {
    part->ComposeHead();
    int end = 0;
    if (part->PrimaryCode == MP_MULTIPART) end = part->GetSubPartCount();
    if (part->PrimaryCode == MP_MESSAGE) end = std::min(1, part->GetSubPartCount());
    stack.push_back({part, 0, end});
  };
  enter(this);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.end) {
      TMimePart* parent = top.part;
      TMimePart* child = parent->GetSubPart(top.next++);
      if (parent->PrimaryCode == MP_MULTIPART) parent->Lines.Add("--" + parent->Boundary);
      enter(child);
      continue;
    }
    TMimePart* done = top.part;
    done->ComposeTail();
    stack.pop_back();
    if (!stack.empty()) stack.back().part->Lines.AddLines(done->Lines);
  }
}

void TMimePart::ComposeHead() {
  Lines.Clear();
  for (std::string_view header : Headers) AppendFoldedHeader(header, MaxLineLength, Lines);
  Lines.Add("");
  if (PrimaryCode == MP_MULTIPART) Lines.AddLines(PrePart);
}

// A message part writes its embedded message (its first child) instead of
// PartBody; one without any child writes PartBody, so that its text is not
// lost.
void TMimePart::ComposeTail() {
  if (PrimaryCode == MP_MULTIPART) {
    Lines.Add("--" + Boundary + "--");
    Lines.AddLines(PostPart);
  }
  if (PrimaryCode != MP_MESSAGE || sub_parts_.empty()) Lines.AddLines(PartBody);
}

}  // namespace quendrix
