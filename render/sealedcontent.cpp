// Content a signature covers, or that is encrypted: the render shows its
// pictures but changes none of its bytes.
#include <utility>
#include <vector>

#include "render/renderstate.h"
#include "util/strutil.h"

namespace quendrix {

namespace {

// A part whose content is sealed: multipart/signed (RFC 1847: the first
// child is the bytes the signature covers, the second the signature),
// multipart/encrypted, and S/MIME's enveloped or opaque-signed
// application/pkcs7-mime (RFC 8551), under its old x- name too.
bool SealsItsContent(const TMimePart& part) {
  if (SameText(part.Primary(), "multipart"))
    return SameText(part.Secondary, "signed") || SameText(part.Secondary, "encrypted");
  return SameText(part.Primary(), "application") &&
         (SameText(part.Secondary, "pkcs7-mime") || SameText(part.Secondary, "x-pkcs7-mime"));
}

}  // namespace

void TRenderState::NoteSealedContent(const TMimePart& root) {
  sealed_.clear();
  std::vector<std::pair<const TMimePart*, bool>> pending{{&root, false}};
  while (!pending.empty()) {
    const auto [part, inside] = pending.back();
    pending.pop_back();
    const bool sealed = inside || SealsItsContent(*part);
    if (sealed) sealed_.insert(part);
    for (int i = 0; i < part->GetSubPartCount(); ++i)
      pending.emplace_back(part->GetSubPart(i), sealed);
  }
}

}  // namespace quendrix
