// Module mimeinln: encoded words in header text (RFC 2047) — decoding every
// word of a header value, and encoding free text and mailboxes. Stateless;
// nothing here fails.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "codec/velchar.h"

namespace quendrix {

// The header value with every complete encoded word "=?charset?B|Q?text?="
// decoded and converted to cp. Rules that are easy to get wrong:
//  - blanks and control bytes between two words, or before a first word at
//    the start, disappear; any other text stays exactly as it is;
//  - a word ends at the first "?=" whose "?" is the third or a later "?"
//    after its "=?"; a "=?" without such an end is left as text;
//  - an unknown charset is read as ISO-8859-1; an encoding letter other than
//    B or Q (either case) keeps the whole word unchanged;
//  - in Q, "_" is a blank and "=5F" an underscore;
//  - adjacent words of one charset are converted together, so a character
//    a sender split across two words comes out whole.
// InlineDecode("=?iso-8859-1?q?a?= =?iso-8859-1?b?Yg==?=", ISO_8859_1) == "ab"
// InlineDecode("x =?iso-8859-1?q?a?= y", ISO_8859_1) == "x a y"
std::string InlineDecode(std::string_view value, TMimeChar cp);

// What InlineDecode reads, piece by piece, for a caller that converts the
// pieces itself: text(piece) for each stretch outside encoded words, as it
// stands (the blanks InlineDecode drops are not handed on), and
// word(bytes, charset) for each run of adjacent words of one charset, its
// decoded bytes in the charset the words name. Bytes a word holds raw (an
// 8-bit byte in a Q word) are bytes of that charset too.
using TInlineTextSink = std::function<void(std::string_view text)>;
using TInlineWordSink = std::function<void(std::string_view bytes, TMimeChar charset)>;
void ReadEncodedWords(std::string_view value, const TInlineTextSink& text,
                      const TInlineWordSink& word);

// All of value as one Q-encoded word announced as mime_p: value is converted
// from cp to mime_p, quoted-printable encoded (specials, control and 8-bit
// bytes escaped) and every blank written "=20". No length limit, no
// splitting, never Base64.
// InlineEncode("Re: Hello", ISO_8859_1, ISO_8859_1) == "=?ISO-8859-1?Q?Re=3A=20Hello?="
std::string InlineEncode(std::string_view value, TMimeChar cp, TMimeChar mime_p);

// True if value holds a byte 1-31, a byte 128-255, or a member of
// SpecialChar ("()<>@,;:\/[]?=._ and the double quote). The byte 0 and the
// blank do not count, so "Re: Hello" needs encoding and "Hello World" not.
bool NeedInline(std::string_view value);

// Value unchanged when it needs no encoding, else one encoded word in the
// ISO-8859 set (1 to 10) that loses the fewest characters of value (read as
// cp); text without 8-bit bytes is announced as ISO-8859-1.
// InlineCodeEx("Caf\xE9", CP1252) == "=?ISO-8859-1?Q?Caf=E9?="
std::string InlineCodeEx(std::string_view value, TMimeChar cp);

// A mailbox with its display name encoded where needed: the name, always in
// double quotes, directly followed by the address in angle brackets; the
// bare address when there is no display name. The address keeps a comment
// it carries outside angle brackets.
// InlineEmailEx("John Doe <jd>", cp) == "\"John Doe\"<jd>"
// InlineEmailEx("<jd>", cp) == "jd"; InlineEmailEx("jd (John)", cp) == "\"John\"<jd (John)>"
std::string InlineEmailEx(std::string_view value, TMimeChar cp);

}  // namespace quendrix
