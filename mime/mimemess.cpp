// TMimeMess: a whole mail decoded into header and part tree and encoded back.
#include <utility>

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

void TMimeMess::EncodeMessage() {
  TLineList headers;
  Header.EncodeHeaders(headers);
  for (const std::string_view name : kRootContentHeaders) {
    const int found = IndexByBegin(name, MessagePart.Headers);
    if (found >= 0) headers.Add(MessagePart.Headers[found]);
  }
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
