// A text part's text made inert in HTML, in the part's own charset.
#pragma once

#include <string>
#include <string_view>

#include "mime/mimepart.h"

namespace quendrix {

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
