// TMimeMess: a whole mail decoded into header and part tree and encoded back.
#include <iterator>
#include <utility>
#include <vector>

#include "mimemess.h"
#include "strutil.h"

namespace quendrix {

namespace {

// The content lines of the root that EncodeMessage keeps, in the order it
// writes them; only the first line of each kind counts.
constexpr std::string_view kRootContentHeaders[] = {
    "CONTENT-TYPE", "CONTENT-DESCRIPTION",       "CONTENT-DISPOSITION",
    "CONTENT-ID",   "CONTENT-TRANSFER-ENCODING",
};

}  // namespace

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
  std::vector<std::string> content;
  content.reserve(std::size(kRootContentHeaders));
  for (const std::string_view name : kRootContentHeaders) {
    const int found = IndexByBegin(name, MessagePart.Headers);
    content.emplace_back(found >= 0 ? MessagePart.Headers[found] : std::string_view());
  }
  std::vector<TMessHeader::TFieldWritten> fields = Header.WriteFields(&content);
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
    if (field.first < 0) {
      AppendFoldedHeader(field.text, MessagePart.MaxLineLength, head);
      headers.Add(std::move(field.text));
      continue;
    }
    // The root's Headers hold one unfolded entry per header, as read.
    head.AddRange(Header.read_, field.first, field.last);
    int at = field.first;
    headers.Add(NormalizeHeader(Header.read_, at));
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
