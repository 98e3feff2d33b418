// A text part's body as bytes in its own charset: transfer decoding and
// encoding only. Going through the program's charset instead (DecodePart,
// EncodePart) would lose every character the ANSI code page lacks, and a
// Base64 body re-encoded in 54-byte chunks would split UTF-8 characters.
#pragma once

#include <string>
#include <string_view>

#include "mime/mimepart.h"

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
// Text of an East Asian charset (any name of the ISO-2022-JP family among
// them) is read by characters and only a character "<", ">" or "&" is
// escaped; in a set that browsers' ISO-2022-JP does not know (ESC $ A,
// ESC $ ( D and the like, which they read as ASCII), the bytes "<", ">" and
// "&" of a character become five-byte numeric references. Of the charsets
// the library does not read, only in ISO-2022-KR and -CN do the bytes of a
// double-byte run stay as they are, from SO to SI once a double-byte set is
// designated (ESC $ ) F). A run never outlasts its line. UCS-2 and UCS-4 text is escaped in its own
// units, and any character holding a "<" byte becomes a numeric reference too (an 8-bit reading of
// the bytes would see a tag); UTF-7 text is escaped through UTF-8 and written back as UTF-7. Sets
// changed when anything was replaced.
std::string EscapeHtmlText(std::string_view text, TMimeChar charset, std::string_view charset_name,
                           bool& changed);

// The charset a viewer reads the part's text in: CharsetCode, but UTF-7 for
// every label that names UTF-7, some of which the model takes for UCS-2.
TMimeChar TextCharsetOf(const TMimePart& part);

// A text in ASCII written in the charset of a text part: UCS-2 and UCS-4
// need it converted, every other charset of a text part takes ASCII as is.
std::string AsciiInCharset(std::string_view ascii, TMimeChar charset);

}  // namespace quendrix
