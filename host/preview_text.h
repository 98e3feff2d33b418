// A mail's texts made ready for the UTF-8 preview page: each read in the
// charset its writer used, whatever the system's charset is.
#pragma once

#include <string>
#include <string_view>

#include "codec/velchar.h"

namespace quendrix::host {

// Whether text is well-formed UTF-8 (RFC 3629): no overlong form, no
// surrogate, nothing above U+10FFFF, no sequence cut short.
//   IsUtf8("caf\xC3\xA9") == true, IsUtf8("caf\xE9") == false
bool IsUtf8(std::string_view text);

// Text with every ill-formed UTF-8 sequence replaced by U+FFFD, so a page
// that says it is UTF-8 is: RepairUtf8("a\xE9z") == "a\xEF\xBF\xBDz".
std::string RepairUtf8(std::string_view text);

// Text written in charset, as UTF-8. UTF-8 text is kept as it was written
// (repaired), so characters above U+FFFF survive; every other charset goes
// through the library's conversion.
std::string ToUtf8(std::string_view text, TMimeChar charset);

// The charset an HTML document names for itself in a <meta> tag within its
// first 1024 bytes, where browsers look for it (<meta charset="x"> or the
// http-equiv form "text/html; charset=x"); empty when it names none.
//   MetaCharset("<meta charset=koi8-r>") == "koi8-r"
std::string MetaCharset(std::string_view html);

// The charset a text part is read in: the one its Content-Type names,
// unless it names none or only US-ASCII and the body has other bytes; then
// the HTML document's own <meta>, else UTF-8 when the bytes are UTF-8,
// else the system's charset (legacy).
TMimeChar TextPartCharset(std::string_view declared, std::string_view body, bool html,
                          TMimeChar legacy);

// A raw header value (after the field name, unfolded) as UTF-8 text. Bytes
// outside encoded words are read as UTF-8 when they are UTF-8 (RFC 6532),
// a 7-bit value with ESC as ISO-2022 (the old way of Japanese mail:
// legacy's own ISO-2022 set, else ISO-2022-JP), else in legacy, the
// charset of the mail's text or the system's. Each encoded word is read
// in the charset it names (RFC 2047), raw 8-bit bytes inside it too; a
// UTF-8 word keeps every character, those beyond U+FFFF included.
std::string HeaderToUtf8(std::string_view value, TMimeChar legacy);

// Whether charset is one a writer picks for 8-bit text of a language
// (not UTF-8, UTF-7 or a UCS form), so it may stand for raw header bytes.
bool IsLegacyCharset(TMimeChar charset);

}  // namespace quendrix::host
