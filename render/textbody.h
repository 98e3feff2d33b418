// A text part's body as bytes in its own charset: transfer decoding and
// encoding only. Going through the program's charset instead (DecodePart,
// EncodePart) would lose every character the ANSI code page lacks, and a
// Base64 body re-encoded in 54-byte chunks would split UTF-8 characters.
#pragma once

#include <string>
#include <string_view>

#include "mimepart.h"

namespace quendrix {

// Whether the body's transfer encoding is one this file rewrites exactly:
// 7bit, 8bit, quoted-printable and Base64 (not UU or XX).
bool HasRawTextBody(const TMimePart& part);

// The body's bytes: 7bit and 8bit bodies as their lines each ended by CR LF,
// quoted-printable and Base64 decoded. No charset conversion.
std::string DecodeTextBody(const TMimePart& part);

// Refills PartBody from bytes in the part's transfer encoding, no charset
// conversion: lines for 7bit and 8bit; quoted-printable text lines with
// control bytes, "=" and 8-bit bytes escaped, soft-broken at MaxLineLength
// (a text without a final line break ends in a soft break, so nothing is
// added); Base64 lines of 54 bytes.
void EncodeTextBody(TMimePart& part, std::string_view bytes);

// Text made inert in HTML: "&", "<" and ">" become character references.
// Bytes inside an ISO-2022 double-byte run (after ESC "$" up to ESC "(", or
// between SO and SI) are halves of characters and stay. UCS-2 and UCS-4
// text is escaped through UTF-8. Sets changed when anything was replaced.
std::string EscapeHtmlText(std::string_view text, TMimeChar charset, bool& changed);

}  // namespace quendrix
