// TMimePart: construction, the sub-part list, the setters, Clear and Assign.
#include <utility>

#include "mime/mimepart.h"
#include "util/strutil.h"

namespace quendrix {

TMimePart::TMimePart() : TargetCharset(GetCurCP()) {}

TMimePart::~TMimePart() {
  // Runs before the members are destroyed, so sub_parts_ is already empty when its own destructor
  // would start the recursion.
  ClearSubParts();
}

// The new part stays owned by this one. The returned pointer survives later additions, since the
// list moves only the unique_ptrs, but not ClearSubParts.
TMimePart* TMimePart::AddSubPart() {
  auto child = std::make_unique<TMimePart>();
  child->DefaultCharset = DefaultCharset;
  child->SubLevel = SubLevel + 1;
  sub_parts_.push_back(std::move(child));
  return sub_parts_.back().get();
}

TMimePart* TMimePart::GetSubPart(int index) const {
  if (index < 0 || index >= GetSubPartCount()) return nullptr;
  return sub_parts_[static_cast<std::size_t>(index)].get();
}

// Destroying a unique_ptr chain recurses once per level, which a deep tree
// turns into a stack overflow. Detach every grandchild before its parent dies
// instead, so each destructor meets an empty list.
void TMimePart::ClearSubParts() {
  std::vector<std::unique_ptr<TMimePart>> doomed = std::move(sub_parts_);
  sub_parts_.clear();
  while (!doomed.empty()) {
    std::unique_ptr<TMimePart> last = std::move(doomed.back());
    doomed.pop_back();
    // The grandchildren join the same work list, so the tree is taken apart in a loop, and last
    // dies childless at the end of each pass.
    for (auto& grandchild : last->sub_parts_) doomed.push_back(std::move(grandchild));
    last->sub_parts_.clear();
  }
}

void TMimePart::SetPrimary(std::string_view value) {
  primary_ = std::string(value);
  // Any other type, such as "image", stays MP_BINARY; primary_ keeps the name as given.
  PrimaryCode = MP_BINARY;
  if (StartsWithText(value, "TEXT")) PrimaryCode = MP_TEXT;
  if (StartsWithText(value, "MULTIPART")) PrimaryCode = MP_MULTIPART;
  if (StartsWithText(value, "MESSAGE")) PrimaryCode = MP_MESSAGE;
}

void TMimePart::SetEncoding(std::string_view value) {
  encoding_ = std::string(value);
  // An unknown or empty encoding name counts as 7bit.
  EncodingCode = ME_7BIT;
  if (StartsWithText(value, "8BIT")) EncodingCode = ME_8BIT;
  if (StartsWithText(value, "QUOTED-PRINTABLE")) EncodingCode = ME_QUOTED_PRINTABLE;
  if (StartsWithText(value, "BASE64")) EncodingCode = ME_BASE64;
  // Mailers name UU "x-uuencode", "x-uue", "uuencode" or "uue".
  if (StartsWithText(value, "X-UU") || StartsWithText(value, "UUE")) EncodingCode = ME_UU;
  if (StartsWithText(value, "X-XX")) EncodingCode = ME_XX;
}

void TMimePart::SetCharset(std::string_view value) {
  charset_ = std::string(value);
  CharsetCode = GetCPFromID(value);
}

// Lines, DefaultCharset, InDigest, SubLevel and empty_lines_after_ are left alone: DecomposeOne
// calls this first and then reads them as its input.
void TMimePart::Clear() {
  primary_.clear();
  encoding_.clear();
  charset_.clear();
  PrimaryCode = MP_TEXT;
  EncodingCode = ME_7BIT;
  CharsetCode = ISO_8859_1;
  TargetCharset = GetCurCP();
  Secondary.clear();
  Description.clear();
  Disposition.clear();
  ContentID.clear();
  Boundary.clear();
  FileName.clear();
  PartBody.Clear();
  Headers.Clear();
  PrePart.Clear();
  PostPart.Clear();
  DecodedLines.Clear();
  ClearSubParts();
  // Not AI_UNKNOWN, which would make AttachInside look into as_read_, reset just below.
  // DecomposeOne sets AI_UNKNOWN once a new record is in place.
  attach_inside_ = TAttach::AI_NO;
  as_read_.reset();
  head_lines_.Clear();
  has_head_lines_ = false;
}

// Sub-parts and SubLevel are not copied; the target keeps its own.
void TMimePart::Assign(const TMimePart& value) {
  if (&value == this) return;
  SetPrimary(value.primary_);
  SetEncoding(value.encoding_);
  SetCharset(value.charset_);
  DefaultCharset = value.DefaultCharset;
  InDigest = value.InDigest;
  // The codes are copied after the setters because they can differ from the names: a multipart
  // read as plain text has MP_TEXT beside a primary_ of "MULTIPART", from which SetPrimary derives
  // MP_MULTIPART again.
  PrimaryCode = value.PrimaryCode;
  EncodingCode = value.EncodingCode;
  CharsetCode = value.CharsetCode;
  TargetCharset = value.TargetCharset;
  Secondary = value.Secondary;
  Description = value.Description;
  Disposition = value.Disposition;
  ContentID = value.ContentID;
  Boundary = value.Boundary;
  FileName = value.FileName;
  Lines = value.Lines;
  PartBody = value.PartBody;
  Headers = value.Headers;
  PrePart = value.PrePart;
  PostPart = value.PostPart;
  MaxLineLength = value.MaxLineLength;
  attach_inside_ = value.attach_inside_;
  // Both parts now share one record; decomposing either puts a new one in its place and leaves the
  // other's as it was.
  as_read_ = value.as_read_;
}

}  // namespace quendrix
