// Module velchar: the character sets of the MIME model, conversion among
// them through 16-bit Unicode, MIME charset names, and the system's charset.
//
// Text is always a byte string. A UCS-2 string holds 2 bytes per character,
// low byte first; a UCS-4 string 4 bytes, least significant first. UTF-8 is
// converted through UCS-4 and UTF-7 through UCS-2. The East Asian sets hold
// a character in one to four bytes (ISO-2022-JP switches sets with escape
// sequences) and are read and written character by character. No function
// here fails: unknown names fall back to ISO_8859_1 and characters the
// target cannot hold become "_".
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace quendrix {

// The known character sets; the ordinal is also the bit number in TMimeSetChar.
// The fixed underlying type keeps a stray value (a cast int) well-defined;
// every function here reads one as ISO_8859_1.
enum TMimeChar : std::int32_t {
  ISO_8859_1,   // 0
  ISO_8859_2,   // 1
  ISO_8859_3,   // 2
  ISO_8859_4,   // 3
  ISO_8859_5,   // 4
  ISO_8859_6,   // 5
  ISO_8859_7,   // 6
  ISO_8859_8,   // 7
  ISO_8859_9,   // 8
  ISO_8859_10,  // 9
  ISO_8859_13,  // 10
  ISO_8859_14,  // 11
  ISO_8859_15,  // 12
  CP1250,       // 13
  CP1251,       // 14
  CP1252,       // 15
  CP1253,       // 16
  CP1254,       // 17
  CP1255,       // 18
  CP1256,       // 19
  CP1257,       // 20
  CP1258,       // 21
  KOI8_R,       // 22
  CP895,        // 23 Czech Kamenicky
  CP852,        // 24
  UCS_2,        // 25 2-byte units, low byte first
  UCS_4,        // 26 4-byte units, least significant byte first
  UTF_8,        // 27 converted through UCS_4
  UTF_7,        // 28 converted through UCS_2
  // The East Asian sets, as the Windows code pages of their systems read them.
  CP932,        // 29 Shift_JIS with the NEC and IBM extensions
  EUC_JP,       // 30 JIS X 0208, half-width katakana and JIS X 0212
  ISO_2022_JP,  // 31 read with the -1 and -2 sets too; written plain
  CP936,        // 32 GBK, which GB2312 text is read as
  CP950,        // 33 Big5
  CP949,        // 34 EUC-KR with the Unified Hangul Code
};

inline constexpr int kMimeCharCount = 35;

// A set of TMimeChar held in 64 bits: bit n is the set of ordinal n.
//   TMimeSetChar{ISO_8859_1, CP1250}.Contains(CP1250) == true
//   TMimeSetChar::Range(ISO_8859_1, ISO_8859_10).Bits() == 0x3FF
class TMimeSetChar {
 public:
  constexpr TMimeSetChar() = default;
  constexpr TMimeSetChar(std::initializer_list<TMimeChar> members) {
    for (const TMimeChar member : members) Include(member);
  }
  // Every set from first to last, both included, by ordinal. Ends outside
  // the 64 bits are clamped, so no stray value makes the loop overflow.
  static constexpr TMimeSetChar Range(TMimeChar first, TMimeChar last) {
    TMimeSetChar set;
    const int from = first < 0 ? 0 : static_cast<int>(first);
    const int to = last > kLastBit ? kLastBit : static_cast<int>(last);
    for (int n = from; n <= to; ++n) set.Include(static_cast<TMimeChar>(n));
    return set;
  }
  // Bits of ordinals 35 to 63 are kept but name no set.
  static constexpr TMimeSetChar FromBits(std::uint64_t bits) {
    TMimeSetChar set;
    set.bits_ = bits;
    return set;
  }

  constexpr bool Contains(TMimeChar value) const {
    return value >= 0 && value <= kLastBit && ((bits_ >> value) & 1u) != 0;
  }
  constexpr void Include(TMimeChar value) {
    if (value >= 0 && value <= kLastBit) bits_ |= std::uint64_t{1} << value;
  }
  constexpr void Exclude(TMimeChar value) {
    if (value >= 0 && value <= kLastBit) bits_ &= ~(std::uint64_t{1} << value);
  }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr std::uint64_t Bits() const { return bits_; }
  constexpr bool operator==(const TMimeSetChar&) const = default;

 private:
  static constexpr int kLastBit = 63;
  std::uint64_t bits_ = 0;
};

// --- Code page tables ------------------------------------------------------
// The Unicode value of each byte 128..255 (index = byte - 128) of an 8-bit
// set; bytes 0..127 are ASCII and have no table. Positions the code page
// leaves undefined hold U+FFFD; the ISO tables map 0x80-0x9F to U+0080-U+009F.
// CharISO_8859_7 is the 1987 edition (0xA4, 0xA5, 0xAA undefined).
using TCodePageTable = std::array<std::uint16_t, 128>;

extern const TCodePageTable CharISO_8859_1;
extern const TCodePageTable CharISO_8859_2;
extern const TCodePageTable CharISO_8859_3;
extern const TCodePageTable CharISO_8859_4;
extern const TCodePageTable CharISO_8859_5;
extern const TCodePageTable CharISO_8859_6;
extern const TCodePageTable CharISO_8859_7;
extern const TCodePageTable CharISO_8859_8;
extern const TCodePageTable CharISO_8859_9;
extern const TCodePageTable CharISO_8859_10;
extern const TCodePageTable CharISO_8859_13;
extern const TCodePageTable CharISO_8859_14;
extern const TCodePageTable CharISO_8859_15;
extern const TCodePageTable CharCP_1250;
extern const TCodePageTable CharCP_1251;
extern const TCodePageTable CharCP_1252;
extern const TCodePageTable CharCP_1253;
extern const TCodePageTable CharCP_1254;
extern const TCodePageTable CharCP_1255;
extern const TCodePageTable CharCP_1256;
extern const TCodePageTable CharCP_1257;
extern const TCodePageTable CharCP_1258;
extern const TCodePageTable CharKOI8_R;
extern const TCodePageTable CharCP_895;
extern const TCodePageTable CharCP_852;

// The table of an 8-bit set; null for UCS_2, UCS_4, UTF_8, UTF_7, the East
// Asian sets and values outside the enumeration.
const TCodePageTable* CodePageTable(TMimeChar value);

// --- Replacement tables ----------------------------------------------------
// Flat (from, to) pairs of Unicode values applied to the characters of an
// 8-bit source. A table of one element (last index 0) replaces nothing.
extern const std::array<std::uint16_t, 1> Replace_None;
// The 30 accented Czech letters (a-acute ... Z-caron) mapped to the same
// letter without its accent: 0x010D (c-caron) -> 'c'.
extern const std::array<std::uint16_t, 60> Replace_Czech;

// --- Conversion ------------------------------------------------------------

// Value converted from char_from to char_to; CharsetConversionEx with
// Replace_None.
//   CharsetConversion("\xE9", ISO_8859_1, UTF_8) == "\xC3\xA9"
//   CharsetConversion("\xE9", ISO_8859_1, ISO_8859_5) == "_"
std::string CharsetConversion(std::string_view value, TMimeChar char_from, TMimeChar char_to);

// Value converted from char_from to char_to, each character of an 8-bit
// or East Asian source above ASCII passed through transform_table first
// (the first pair whose "from" equals it gives its "to"; a table of size
// <= 1 is skipped).
// Rules that are easy to get wrong:
//  - a character above U+FFFF becomes "_" whatever the target (UTF-8 to
//    UTF-8 included); a character the 8-bit or East Asian target lacks
//    becomes "_";
//  - an undefined source byte (U+FFFD), and East Asian bytes that form no
//    character, land on the target's first undefined position if it has
//    one, else "_" (U+FFFD in a wide target);
//  - an incomplete trailing unit of a UCS_2 or UCS_4 source is dropped;
//  - ISO-2022-JP text is written in ASCII, JIS-Roman and JIS X 0208 only,
//    back in ASCII before every line break and at the end.
std::string CharsetConversionEx(std::string_view value, TMimeChar char_from, TMimeChar char_to,
                                std::span<const std::uint16_t> transform_table);

// UTF-8 to UCS-4. Never fails: a lead byte keeps its payload bits and takes
// every following 10xxxxxx byte as a continuation, however many; a stray
// continuation byte, 0xFE or 0xFF starts a character without payload bits.
// Overlong forms give their value: "\xC0\xA9" gives U+0029.
std::string UTF8toUCS4(std::string_view value);

// UCS-4 (4-byte units, least significant first) to UTF-8; values up to
// U+FFFF get the standard encoding (RFC 2279). An incomplete trailing unit
// is dropped.
std::string UCS4toUTF8(std::string_view value);

// UTF-7 (RFC 2152) to UCS-2. "+-" is "+"; a Base64 run ends at "-"
// (consumed) or at any other byte outside the Base64 alphabet (kept as
// text); a run that decodes to an odd number of bytes is kept literally.
//   UTF7toUCS2("A+AOk-B") == UCS-2 of A, U+00E9, B
std::string UTF7toUCS2(std::string_view value);

// UCS-2 (2-byte units, low byte first) to UTF-7. "+" becomes "+-"; every
// run of units >= 128 becomes "+", unpadded Base64 of the big-endian units,
// and "-" (always written). An incomplete trailing unit is dropped.
std::string UCS2toUTF7(std::string_view value);

// The length of the well-formed UTF-8 sequence at text[at] (1 to 4), or 0
// when there is none: the second byte's range rules out overlong forms,
// surrogates and values above U+10FFFF, as RFC 3629's table does.
//   Utf8SequenceLength("\xC3\xA9", 0) == 2; Utf8SequenceLength("\xC0\xA9", 0) == 0
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// --- East Asian text, character by character ---------------------------------

// Whether value is one of the East Asian sets, CP932 to CP949.
bool IsMultiByteCharset(TMimeChar value);

// One character of East Asian text as TMultiByteReader reads it.
struct TMultiByteChar {
  // A designation of ISO-2022-JP: bytes that only switch sets.
  static constexpr char16_t kSwitch = 0xFFFF;

  std::size_t At = 0;    // offset of its first byte
  std::size_t Size = 0;  // its bytes, at least one
  char16_t Value = 0;    // U+FFFD: bytes that form no character; or kSwitch
  // The one byte stands for its ASCII character (in ISO-2022-JP: read in
  // ASCII or JIS-Roman).
  bool Ascii = false;
  // Every reader of the charset takes the bytes for this one character.
  // False for what plain ISO-2022-JP readers (browsers among them) do not
  // know, and so read as ASCII: the sets of ISO-2022-JP-1, -2 and -3, and
  // double-byte sets of unknown designations.
  bool Agreed = true;
};

// Reads East Asian text character by character. A form that the set
// defines counts as one character (U+FFFD when it holds none); a byte that
// starts no complete form stands alone, as U+FFFD, and reading goes on
// after it, so an ASCII byte is never swallowed by the byte before it.
// ISO-2022-JP: ESC ( B, ESC ( J, ESC ( I, ESC $ @, ESC $ B, ESC $ A,
// ESC $ ( C, ESC $ ( D (ESC $ ( O and Q read as JIS X 0208), and
// ESC . A, ESC . F with ESC N; an unknown escape is an ESC of its own;
// control bytes are themselves in every set. A line break keeps the set of
// G0 (RFC 1554: the next line starts in it) and clears G2; since some
// readers go back to ASCII there, a character of another set read past a
// line break before the next designation is not Agreed.
//   TMultiByteReader reader("\", CP932);  // one character, U+8868
class TMultiByteReader {
 public:
  TMultiByteReader(std::string_view text, TMimeChar charset);
  // The next character; false at the end of the text.
  bool Next(TMultiByteChar& out);

 private:
  enum class TSet : std::uint8_t {
    kAscii,
    kRoman,
    kKatakana,
    kJis0208,
    kJis0208Other,  // its long form, and JIS X 0213 plane 1 read for it
    kJis0212,
    kGb2312,
    kKsc5601,
    kUnknownDouble,
  };
  bool NextIso2022(TMultiByteChar& out);
  std::size_t Designation(std::size_t at);

  std::string_view text_;
  TMimeChar charset_;
  std::size_t at_ = 0;
  TSet g0_ = TSet::kAscii;
  bool past_line_ = false;              // a line ended since g0_ was designated
  const TCodePageTable* g2_ = nullptr;  // ISO-8859-1 or -7, after ESC . A or ESC . F
};

// The offset of the last character of text that is one of the ASCII
// characters of set, or npos. In an East Asian charset text is read by
// characters, so a trail byte is never taken for one: in Shift_JIS
// "\x95\x5C" is 表, no backslash. Other charsets are read by bytes.
std::size_t FindLastAsciiOf(std::string_view text, std::string_view set, TMimeChar charset);

// --- Names and the system charset ---------------------------------------------

// The set that a MIME charset name stands for, ASCII case ignored. A name
// is first looked up whole: the names and aliases of IANA's charset
// registry for the sets read ("latin2", "csShiftJIS", "unicode-1-1-utf-7"),
// the names GetIDFromCP writes, the WHATWG Encoding Standard's labels of
// the East Asian sets ("sjis", "gb_2312-80", "cn-big5", "windows-949"),
// and the East Asian names mailers use beside them: cp932, x-euc-jp,
// iso-2022-jp-1 and -3, euc-cn, x-big5, cp950, cp949, uhc. GB2312 is read as GBK, Big5-HKSCS as
// Big5, EUC-KR and KS_C_5601-1987 as code page 949. Any other name goes
// through the rules of the 8-bit and Unicode sets, by prefix or contents
// ("x-cp1251", "iso-8859-2-x", " utf-8"); blanks are not removed. An East
// Asian set is read from its whole names only, so that another charset
// whose name begins like one ("euc-jp-ms", "iso-2022-jp-2004",
// "shift_jis-foo") is not taken for it. Unknown names (ISO-8859-1, US-ASCII, KOI8-U, the empty
// name) give ISO_8859_1.
//   GetCPFromID("x-cp1251") == CP1251, GetCPFromID("cp1251") == ISO_8859_1
TMimeChar GetCPFromID(std::string_view value);

// The MIME charset name written for a set ("WINDOWS-1250", "CP-852",
// "Unicode-1-1-UCS-2", "Shift_JIS", "GBK", "Big5", "EUC-KR"); a value
// outside the enumeration gives "ISO-8859-1".
std::string GetIDFromCP(TMimeChar value);

// The set of a Windows ANSI code page number: 1250, 1251, 1253 ... 1258 give
// CP1250, CP1251, CP1253 ... CP1258; 932, 936, 949 and 950 give CP932,
// CP936, CP949 and CP950; 65001 gives UTF_8; every other number gives CP1252.
TMimeChar MimeCharOfCodePage(std::uint32_t code_page);

// The set of the system's ANSI code page (MimeCharOfCodePage of it).
TMimeChar GetCurCP();

// The member of char_to that holds the bytes >= 128 of value (read as
// char_from; of an East Asian char_from, its characters above ASCII) with
// the fewest "_"; ties go to the lower ordinal. An empty char_to, or one
// whose every member loses 128 or more, gives ISO_8859_1.
//   IdealCharsetCoding("\xE9\x9A", CP1250,
//       TMimeSetChar::Range(ISO_8859_1, ISO_8859_10)) == ISO_8859_2
TMimeChar IdealCharsetCoding(std::string_view value, TMimeChar char_from, TMimeSetChar char_to);

}  // namespace quendrix
