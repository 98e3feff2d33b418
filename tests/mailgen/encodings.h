// The transfer and header encodings the generator writes mails in. They are
// written here from the RFCs rather than taken from the mail library, so
// that a fault there cannot hide itself in both the mail and its reading.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quendrix::mailgen {

using TLines = std::vector<std::string>;

// RFC 4648 Base64 of bytes, one string.
std::string Base64(std::string_view bytes);
// Base64 of bytes cut into lines of width characters (a multiple of 4).
TLines Base64Lines(std::string_view bytes, std::size_t width);

// Quoted-printable of binary data (RFC 2045 section 6.7): every byte that is
// not a printable character other than "=" is escaped, CR and LF included,
// so the only line breaks are soft ones; lines are at most 76 characters.
// With soft_end the last line ends in "=" too.
TLines QuotedPrintableBytes(std::string_view bytes, bool soft_end);
// Quoted-printable of one text line: the lines it becomes (soft breaks).
TLines QuotedPrintableLine(std::string_view line);

// How the zero value of a UU character is written: a backquote, or a blank
// as the first encoders did; the blanks at a line's end may then be lost.
enum class TUUZero { kBackquote, kBlank, kBlankTrimmed };
// The data lines of bytes in UU encoding, 45 bytes a line, without the
// "begin" and "end" lines and without the empty line before "end".
TLines UULines(std::string_view bytes, TUUZero zero);
// The same in XX encoding.
TLines XXLines(std::string_view bytes);
// The zero-length line that ends UU data.
std::string UUEmptyLine(TUUZero zero);

// An RFC 2047 encoded word of bytes in charset, "B" or "Q" encoded.
std::string EncodedWord(std::string_view charset, char encoding, std::string_view bytes);
// RFC 2231 percent escapes: everything but letters, digits and "-._~".
std::string PercentEscaped(std::string_view bytes);

}  // namespace quendrix::mailgen
