// Module velcode: the transfer encodings of mail. Quoted-printable (through
// the generic escape coder), Base64, and the line-oriented UU and XX forms
// (through the generic 4-to-3 coder). Every function is pure, never fails and
// never reads past its input: malformed input is decoded as far as it goes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quendrix {

// A set of byte values (any subset of 0-255): the bytes EncodeTriplet escapes.
class TSpecials {
 public:
  constexpr TSpecials() = default;
  constexpr TSpecials(std::initializer_list<unsigned char> bytes) {
    for (unsigned char b : bytes) Add(b);
  }

  constexpr bool Contains(unsigned char byte) const {
    return ((words_[byte >> 6] >> (byte & 63)) & 1U) != 0;
  }
  constexpr void Add(unsigned char byte) { words_[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
  // Adds every byte from first to last, both included.
  constexpr void AddRange(unsigned char first, unsigned char last) {
    for (unsigned b = first; b <= last; ++b) Add(static_cast<unsigned char>(b));
  }
  constexpr TSpecials operator|(const TSpecials& other) const {
    TSpecials joined = *this;
    for (std::size_t i = 0; i < words_.size(); ++i) joined.words_[i] |= other.words_[i];
    return joined;
  }
  friend constexpr bool operator==(const TSpecials&, const TSpecials&) = default;

 private:
  std::array<std::uint64_t, 4> words_{};
};

// The 17 bytes that encoded header words and quoted-printable must escape:
// "()<>@,;:\/[]?=._ and the double quote. The blank is not a member.
inline constexpr TSpecials SpecialChar{'"', '(', ')', ',', '.', '/',  ':', ';', '<',
                                       '=', '>', '?', '@', '[', '\\', ']', '_'};

// The quoted-printable escape set: SpecialChar, the control bytes 0-31 (CR,
// LF and TAB included) and 127-255. The blank is not escaped.
inline constexpr TSpecials QuotedPrintableSpecials = [] {
  TSpecials set = SpecialChar;
  set.AddRange(0, 31);
  set.AddRange(127, 255);
  return set;
}();

// The Base64 alphabet of RFC 2045 section 6.8; the 65th character "=" is
// written for a missing sextet.
inline constexpr std::string_view TableBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
// The traditional uuencode alphabet with the backquote for 0, then "!".."_"
// for 1-63. The blank is not in it (it decodes to 0 like any stranger).
inline constexpr std::string_view TableUU =
    "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
// The traditional xxencode alphabet; the 65th character "_" has value 64,
// the pad marker.
inline constexpr std::string_view TableXX =
    "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";

// A decode table for Decode4to3Ex, indexed by byte value - 33 for the bytes
// 33-127: the sextet 0-63, or 64 for a byte outside the alphabet.
using TDecodeTable = std::array<std::uint8_t, 95>;

// The Base64 decode table; "=" maps to 64 like every non-alphabet byte.
inline constexpr TDecodeTable DecodeTableBase64 = [] {
  TDecodeTable table{};
  table.fill(64);
  for (std::size_t i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(TableBase64[i]) - 33] = static_cast<std::uint8_t>(i);
  return table;
}();

// Replaces each delimiter-hex-hex escape by its byte (hex digits of either
// case) and removes each delimiter-line-break soft break (CR, LF, CR LF or
// LF CR). A delimiter followed by anything else stays and the bytes after it
// are read as ordinary text; a delimiter with fewer than two bytes after it
// is dropped along with that byte. Ordinary line breaks pass through.
// DecodeTriplet("a=3Db=\r\nc", '=') == "a=bc"; DecodeTriplet("a=G1", '=') == "a=G1";
// DecodeTriplet("abc=4", '=') == "abc".
std::string DecodeTriplet(std::string_view value, char delimiter);
// Writes every member of specials as delimiter and two upper-case hex digits;
// all other bytes unchanged. Never breaks lines.
// EncodeTriplet("a b.c", '=', SpecialChar) == "a b=2Ec".
std::string EncodeTriplet(std::string_view value, char delimiter, const TSpecials& specials);

// DecodeTriplet with "=": line breaks of a whole body pass through.
std::string DecodeQuotedPrintable(std::string_view value);
// EncodeTriplet with "=" and QuotedPrintableSpecials: CR LF becomes "=0D=0A";
// splitting into lines is the caller's job.
std::string EncodeQuotedPrintable(std::string_view value);

// The grouped decoder of UU and XX. Four characters at a time, each valued
// by its first index in table (a stranger counts 0; a slot past the input's
// end is the pad marker 64). A 64 in the third slot ends the group after one
// byte, in the fourth after two; the next group starts four characters on.
std::string Decode4to3(std::string_view value, std::string_view table);
// The streaming decoder of Base64: every byte whose table value is above 63
// (blanks, line breaks, "=", any stranger; bytes outside 33-127 always) is
// skipped wherever it stands, and "=" does not end decoding. Leftover
// sextets at the end give 2 bytes (three sextets), 1 byte (two) or none.
// Decode4to3Ex("YQ==YQ==", DecodeTableBase64) == "a\x06\x10" (YQYQ is one group).
std::string Decode4to3Ex(std::string_view value, const TDecodeTable& table);
// Encodes groups of three bytes as four table characters; a short last group
// is padded with table[64] ("=" for Base64). The output is exactly
// 4 * ceil(n / 3) characters, without line breaks. Table needs 65
// characters; a missing entry is written as "=".
std::string Encode3to4(std::string_view value, std::string_view table);

// Decode4to3Ex with the Base64 table: a whole body, line breaks and all.
// DecodeBase64("YW\r\n Jj") == "abc"; DecodeBase64("YQ") == "a".
std::string DecodeBase64(std::string_view value);
// DecodeBase64 of a body handed over in pieces (its lines, say): the pieces
// decode, one after the other, to exactly what DecodeBase64 gives for them
// joined, once DecodeBase64End has added the bytes of the sextets left
// over; a group may span pieces. Each writes to dest and returns the end of
// what it wrote: room for Base64DecodedBound of all the pieces' sizes
// together is enough.
//   TSextetState s; char out[8]; char* end = out;
//   end = DecodeBase64Piece("YW", s, end); end = DecodeBase64Piece("Jj", s, end);
//   end = DecodeBase64End(s, end);  // out holds "abc"
struct TSextetState {
  std::uint32_t accumulator = 0;
  int pending = 0;  // sextets in accumulator, 0-3
  // A body's Base64 ends at its padding (RFC 2045 section 6.8): an "=" that
  // completes a group of two or three sextets ("YQ==", "YWI=") ends the
  // data, and every later piece decodes to nothing, as readers do. An "="
  // that completes no group is skipped like any stranger. Off, "=" never
  // ends decoding (DecodeBase64).
  bool ends_at_padding = false;
  int pads = 0;        // "=" seen since the last sextet
  bool ended = false;  // the padding came: nothing more decodes
};
constexpr std::size_t Base64DecodedBound(std::size_t encoded) {
  return encoded / 4 * 3 + 3;
}
char* DecodeBase64Piece(std::string_view piece, TSextetState& state, char* dest);
char* DecodeBase64End(TSextetState& state, char* dest);
// DecodeBase64 of a whole body, which ends at its padding (see
// TSextetState): DecodeBase64Body("YQ==YWJj") == "a", where DecodeBase64
// gives "a\x06\x16\x26".
std::string DecodeBase64Body(std::string_view value);
// Encode3to4 with the Base64 alphabet: EncodeBase64("a") == "YQ==".
std::string EncodeBase64(std::string_view value);

// The bytes of one line of a UU block, or empty. Header, trailer and table
// lines ("begin", "end", "table" in any case), empty and blank lines give
// nothing; a whole data line that merely opens with "END" (the length "E",
// then "ND") is data. The first byte is the length L (its UU value; a byte
// outside the alphabet, like a blank or a lower-case letter, gives nothing);
// the next 4*(L div 3) data characters, plus 2 or 3 when L mod 3 is 1 or 2,
// are decoded (missing ones count as 0, extra ones such as checksums are
// ignored) and the result has exactly L bytes.
// DecodeUU("#86)C") == "abc"; DecodeUU("#86)") == "ab@".
std::string DecodeUU(std::string_view value);
// Appends DecodeUU(value) to out: a block decodes line by line into one
// buffer, without a string per line.
void AppendDecodedUU(std::string_view value, std::string& out);
// Whether line closes a UU block: it begins with "end" in any case and is
// not a whole data line that opens with those letters.
bool IsUUTrailer(std::string_view line);
// DecodeUU with the XX alphabet; only "begin" and "end" lines are skipped.
// A "_" among the data is the pad marker and ends its group early.
std::string DecodeXX(std::string_view value);

}  // namespace quendrix
