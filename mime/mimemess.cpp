// TMimeMess: a whole mail decoded into header and part tree and encoded back.
#include <iterator>
#include <utility>
#include <vector>

#include "mime/mimemess.h"
#include "util/strutil.h"

namespace quendrix {

void TMimeMess::DecodeMessage() {
  Header.Clear();
  Header.DecodeHeaders(Lines);
  MessagePart.Lines = Lines;
  MessagePart.DecomposeParts();
}

// A decoded header writes the fields it did not see changed as their lines
// read; those lines go into the root's header block as they stand, and only
// the fields written by the rules are folded.
void TMimeMess::EncodeMessage() {
  std::vector<TMessHeader::TFieldWritten> fields = Header.WriteFields(&MessagePart.Headers);
  TLineList headers;
  headers.Reserve(fields.size());
  TLineList& head = MessagePart.head_lines_;
  head.Clear();
  const bool as_read = Header.decoded_;
  for (TMessHeader::TFieldWritten& field : fields) {
    if (!as_read) {
      headers.Add(std::move(field.text));
      continue;
    }
    if (field.first >= 0) {
      // The root's Headers hold one unfolded entry per header, as read.
      head.AddRange(Header.read_, field.first, field.last);
      int at = field.first;
      headers.Add(NormalizeHeader(Header.read_, at));
    } else if (!field.text.empty()) {
      AppendFoldedHeader(field.text, MessagePart.MaxLineLength, head);
      headers.Add(std::move(field.text));
    }
    for (const int blank : field.blanks) head.AddRange(Header.read_, blank, blank + 1);
  }
  if (as_read) head.Add("");
  MessagePart.has_head_lines_ = as_read;
  MessagePart.Headers = std::move(headers);
  MessagePart.ComposeParts();
  Lines = MessagePart.Lines;
}

TMimePart* TMimeMess::AddPart(TMimePart* parent) {
  TMimePart* part = parent == nullptr ? &MessagePart : parent->AddSubPart();
  part->Clear();
  return part;
}

TMimePart* TMimeMess::AddPartMultipart(std::string_view subtype, TMimePart* parent) {
  TMimePart* part = AddPart(parent);
  part->SetPrimary("Multipart");
  part->Secondary = std::string(subtype);
  part->Description = "Multipart message";
  part->Boundary = GenerateBoundary();
  part->EncodePartHeader();
  return part;
}

}  // namespace quendrix
