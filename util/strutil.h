// String utilities of module velutil: splitting header lines and parameter
// lists, addresses, searching from the right, replacing, unquoting, binary
// digits. Everything works on byte strings; no locale is ever consulted.
//
// Shared rules: trimming removes every leading and trailing byte <= 32
// (blanks and all control bytes, CR LF TAB included); case folding changes
// only the ASCII letters; positions are 1-based with 0 meaning not found;
// line-list indexes are 0-based with -1 meaning not found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/linelist.h"

namespace quendrix {

// --- Small shared helpers -------------------------------------------------

// Removes every byte <= 32 from both ends; inner bytes stay.
// Trim("\t a b \r\n") == "a b".
std::string Trim(std::string_view value);
// Removes every byte <= 32 from the front only.
std::string TrimLeft(std::string_view value);
// Removes every byte <= 32 from the end only.
std::string TrimRight(std::string_view value);
// The same view without its leading and trailing bytes <= 32 (no copy).
std::string_view TrimView(std::string_view value);

// Upper-cases a-z only; every other byte (8-bit ones too) is kept.
std::string UpperCase(std::string_view value);
// Lower-cases A-Z only; every other byte (8-bit ones too) is kept.
std::string LowerCase(std::string_view value);
// Equality ignoring the case of ASCII letters only: SameText("Ab", "aB").
bool SameText(std::string_view a, std::string_view b);
// Whether text begins with prefix, ignoring the case of ASCII letters only.
// An empty prefix is always a prefix: StartsWithText("Content-Type", "content-").
// Inline: the readers ask it of every line of a mail, and nearly always the
// first byte already says no.
inline bool StartsWithText(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char a = text[i];
    const char b = prefix[i];
    if (a == b) continue;
    const char upper_a = (a >= 'a' && a <= 'z') ? static_cast<char>(a - 32) : a;
    const char upper_b = (b >= 'a' && b <= 'z') ? static_cast<char>(b - 32) : b;
    if (upper_a != upper_b) return false;
  }
  return true;
}

// --- Splitting --------------------------------------------------------------

// The trimmed text before the first delimiter (case-sensitive); the whole
// trimmed value when the delimiter is missing or empty.
// SeparateLeft(" a : b ", ":") == "a".
std::string SeparateLeft(std::string_view value, std::string_view delimiter);
// The trimmed text after the first delimiter (case-sensitive); the whole
// trimmed value when the delimiter is missing or empty, so the result alone
// cannot tell whether the delimiter was there.
// SeparateRight(" a : b ", ":") == "b"; SeparateRight("a<>b", "<>") == "b".
std::string SeparateRight(std::string_view value, std::string_view delimiter);

// The value of a "name=value" parameter; parameter includes its "=".
// The name is matched ASCII case-insensitively anywhere in the value, with
// no word boundary ("name=" matches inside "filename="). The text after it
// is trimmed; shorter than 2 bytes counts as absent (empty result); it is
// cut before its first ";" (also inside quotes), trimmed again, and then
// unquoted with '"' (a quote left open by the cut is dropped: name="a;b"
// gives a). "boundary=xyz ; x=y" gives "xyz", not "xyz ".
// GetParameter("text/plain; charset=\"iso-8859-2\"", "CHARSET=") == "iso-8859-2".
std::string GetParameter(std::string_view value, std::string_view parameter);

// Index of the first line that begins with value, ASCII case-insensitively;
// -1 if none matches or value is empty. A leading blank in a line prevents
// the match.
int32_t IndexByBegin(std::string_view value, const TLineList& list);

// --- Addresses --------------------------------------------------------------

// The mailbox of an address: the text between the first "<" and the next
// ">", trimmed; without "<" the whole trimmed value (comments stay).
// GetEmailAddr("John <jd>") == "jd"; GetEmailAddr("jd (John)") == "jd (John)".
std::string GetEmailAddr(std::string_view value);
// The display name of an address, trimmed, or empty. Tried in order: the
// text between the first two double quotes (to the end if unclosed); the
// text before the first "<"; the text between "(" and ")" (to the end if
// unclosed). No unescaping.
// GetEmailDesc("John Doe <jd>") == "John Doe"; GetEmailDesc("jd (John)") == "John".
std::string GetEmailDesc(std::string_view value);

// --- Binary digits ----------------------------------------------------------

// The binary digits of a non-negative value, most significant first, padded
// with "0" on the left to at least digits characters, never cut.
// IntToBin(5, 8) == "00000101"; IntToBin(5, 2) == "101"; IntToBin(0, 0) == "0".
// A negative value gives the 32 digits of its two's complement.
std::string IntToBin(int32_t value, uint8_t digits);
// Reads "0"/"1" from the left until any other byte; 0 for an empty value.
// BinToInt("10x1") == 2. More than 32 digits wrap modulo 2^32.
int32_t BinToInt(std::string_view value);

// --- Searching and replacing ------------------------------------------------

// Every non-overlapping occurrence of search, from the left and
// case-sensitive, replaced; inserted text is not searched again. An empty
// value or search gives value. Linear in the size of value and result.
// ReplaceString("aaa", "aa", "b") == "ba".
std::string ReplaceString(std::string_view value, std::string_view search,
                          std::string_view replace);

// 1-based start of the right-most occurrence of sub lying wholly within
// positions 1..from of value, or 0. An empty sub matches at once and gives
// from + 1 (for from >= 0). A from beyond the value's end is taken as its end.
// RPosEx("an", "banana", 4) == 2; RPosEx("x", "abc", 0) == 0.
int32_t RPosEx(std::string_view sub, std::string_view value, int32_t from);
// RPosEx with from = length of value: RPos("a", "banana") == 6.
int32_t RPos(std::string_view sub, std::string_view value);

// --- Consuming fields from the front ------------------------------------------

// Takes the first field of value up to delimiter and returns it trimmed;
// value keeps the trimmed rest. When the delimiter is missing and value was
// already trimmed, value becomes empty; when it had outer blanks, value
// becomes the trimmed text and only a second call empties it.
// value "a;b" -> returns "a", value "b"; value "  b " -> returns "b", value "b".
std::string Fetch(std::string& value, std::string_view delimiter);
// Takes the first field of value up to a delimiter that is not inside a
// quotation, returned trimmed with its quotation characters kept; value
// keeps the untrimmed rest after that delimiter, or becomes empty. An empty
// quotation quotes nothing; an empty delimiter takes everything.
// value "\"Doe, J\" <jd>, x" with "," and "\"" -> returns "\"Doe, J\" <jd>",
// value " x". Linear in the size of value.
std::string FetchEx(std::string& value, std::string_view delimiter, std::string_view quotation);
// The same on a view, which moves past the field instead of losing it from
// the front: splitting a whole list this way is linear in its length.
std::string FetchEx(std::string_view& value, std::string_view delimiter,
                    std::string_view quotation);

// Deletes the empty (length 0) lines at the end of the list; leading empty
// lines and lines of blanks stay. {"", "a", "", ""} -> {"", "a"}.
void StringsTrim(TLineList& list);

// The text of a value that begins with quote: the bytes up to the next
// quote that is not doubled, with each doubled quote reduced to one; what
// follows the closing quote is dropped. A value that does not begin with
// quote, or whose quoted text is empty, comes back unchanged. An unclosed
// quotation gives everything after the opening quote (doubled quotes
// reduced). UnquoteStr("'a''b'c", '\'') == "a'b"; UnquoteStr("''", '\'') == "''".
std::string UnquoteStr(std::string_view value, char quote);

// Text made safe to stand in HTML text or a quoted attribute value: & < > "
// and ' become character references. EscapeHtml("a&b") == "a&amp;b".
std::string EscapeHtml(std::string_view text);

}  // namespace quendrix
