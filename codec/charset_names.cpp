// MIME charset names and the system's charset.
#include <algorithm>
#include <array>
#include <string_view>

#include "codec/velchar.h"
#include "platform/platform.h"
#include "util/strutil.h"

namespace quendrix {
namespace {

// A name the registry knows for a set (upper case).
struct ExactName {
  std::string_view name;
  TMimeChar set;
};

constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// name (upper case) against query read with its ASCII letters upper-cased:
// below 0, 0 or above 0. The shorter name comes first, so that most steps
// of a search compare lengths alone; names of one length go in the order
// of their unsigned bytes.
constexpr int CompareFolded(std::string_view name, std::string_view query) {
  if (name.size() != query.size()) return name.size() < query.size() ? -1 : 1;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto a = static_cast<unsigned char>(name[i]);
    const auto b = static_cast<unsigned char>(UpperAscii(query[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// Every name a set is read from as a whole name, tried before any rule: the
// names and aliases of IANA's charset registry for the sets read, the names
// GetIDFromCP writes, the labels the WHATWG Encoding Standard gives the East
// Asian sets (what browsers and the mailers built on them read and write:
// sjis, shift-jis, ms932, gb_2312-80, chinese, cn-big5, ksc5601,
// windows-949), and the names mailers use beside them (cp932, x-euc-jp,
// iso-2022-jp-1 and -3, euc-cn, x-big5, cp950, cp949, uhc). US-ASCII and its aliases read
// as ISO_8859_1, as every name the library does not know. Sorted once, by
// length first, for a binary search that upper-cases nothing.
constexpr auto kExactNames = [] {
  auto names = std::to_array<ExactName>({
      {"ISO-8859-1", ISO_8859_1},
      {"ISO_8859-1:1987", ISO_8859_1},
      {"ISO-IR-100", ISO_8859_1},
      {"ISO_8859-1", ISO_8859_1},
      {"LATIN1", ISO_8859_1},
      {"L1", ISO_8859_1},
      {"IBM819", ISO_8859_1},
      {"CP819", ISO_8859_1},
      {"CSISOLATIN1", ISO_8859_1},
      {"US-ASCII", ISO_8859_1},
      {"ISO-IR-6", ISO_8859_1},
      {"ANSI_X3.4-1968", ISO_8859_1},
      {"ANSI_X3.4-1986", ISO_8859_1},
      {"ISO_646.IRV:1991", ISO_8859_1},
      {"ISO646-US", ISO_8859_1},
      {"US", ISO_8859_1},
      {"IBM367", ISO_8859_1},
      {"CP367", ISO_8859_1},
      {"CSASCII", ISO_8859_1},
      {"ISO-8859-2", ISO_8859_2},
      {"ISO_8859-2:1987", ISO_8859_2},
      {"ISO-IR-101", ISO_8859_2},
      {"ISO_8859-2", ISO_8859_2},
      {"LATIN2", ISO_8859_2},
      {"L2", ISO_8859_2},
      {"CSISOLATIN2", ISO_8859_2},
      {"ISO-8859-3", ISO_8859_3},
      {"ISO_8859-3:1988", ISO_8859_3},
      {"ISO-IR-109", ISO_8859_3},
      {"ISO_8859-3", ISO_8859_3},
      {"LATIN3", ISO_8859_3},
      {"L3", ISO_8859_3},
      {"CSISOLATIN3", ISO_8859_3},
      {"ISO-8859-4", ISO_8859_4},
      {"ISO_8859-4:1988", ISO_8859_4},
      {"ISO-IR-110", ISO_8859_4},
      {"ISO_8859-4", ISO_8859_4},
      {"LATIN4", ISO_8859_4},
      {"L4", ISO_8859_4},
      {"CSISOLATIN4", ISO_8859_4},
      {"ISO-8859-5", ISO_8859_5},
      {"ISO_8859-5:1988", ISO_8859_5},
      {"ISO-IR-144", ISO_8859_5},
      {"ISO_8859-5", ISO_8859_5},
      {"CYRILLIC", ISO_8859_5},
      {"CSISOLATINCYRILLIC", ISO_8859_5},
      {"ISO-8859-6", ISO_8859_6},
      {"ISO_8859-6:1987", ISO_8859_6},
      {"ISO-IR-127", ISO_8859_6},
      {"ISO_8859-6", ISO_8859_6},
      {"ECMA-114", ISO_8859_6},
      {"ASMO-708", ISO_8859_6},
      {"ARABIC", ISO_8859_6},
      {"CSISOLATINARABIC", ISO_8859_6},
      {"ISO-8859-6-E", ISO_8859_6},
      {"ISO_8859-6-E", ISO_8859_6},
      {"CSISO88596E", ISO_8859_6},
      {"ISO-8859-6-I", ISO_8859_6},
      {"ISO_8859-6-I", ISO_8859_6},
      {"CSISO88596I", ISO_8859_6},
      {"ISO-8859-7", ISO_8859_7},
      {"ISO_8859-7:1987", ISO_8859_7},
      {"ISO-IR-126", ISO_8859_7},
      {"ISO_8859-7", ISO_8859_7},
      {"ELOT_928", ISO_8859_7},
      {"ECMA-118", ISO_8859_7},
      {"GREEK", ISO_8859_7},
      {"GREEK8", ISO_8859_7},
      {"CSISOLATINGREEK", ISO_8859_7},
      {"ISO-8859-8", ISO_8859_8},
      {"ISO_8859-8:1988", ISO_8859_8},
      {"ISO-IR-138", ISO_8859_8},
      {"ISO_8859-8", ISO_8859_8},
      {"HEBREW", ISO_8859_8},
      {"CSISOLATINHEBREW", ISO_8859_8},
      {"ISO-8859-8-E", ISO_8859_8},
      {"ISO_8859-8-E", ISO_8859_8},
      {"CSISO88598E", ISO_8859_8},
      {"ISO-8859-8-I", ISO_8859_8},
      {"ISO_8859-8-I", ISO_8859_8},
      {"CSISO88598I", ISO_8859_8},
      {"ISO-8859-9", ISO_8859_9},
      {"ISO_8859-9:1989", ISO_8859_9},
      {"ISO-IR-148", ISO_8859_9},
      {"ISO_8859-9", ISO_8859_9},
      {"LATIN5", ISO_8859_9},
      {"L5", ISO_8859_9},
      {"CSISOLATIN5", ISO_8859_9},
      {"ISO-8859-10", ISO_8859_10},
      {"ISO-IR-157", ISO_8859_10},
      {"L6", ISO_8859_10},
      {"ISO_8859-10:1992", ISO_8859_10},
      {"CSISOLATIN6", ISO_8859_10},
      {"LATIN6", ISO_8859_10},
      {"ISO-8859-13", ISO_8859_13},
      {"CSISO885913", ISO_8859_13},
      {"ISO-8859-14", ISO_8859_14},
      {"ISO-IR-199", ISO_8859_14},
      {"ISO_8859-14:1998", ISO_8859_14},
      {"ISO_8859-14", ISO_8859_14},
      {"LATIN8", ISO_8859_14},
      {"ISO-CELTIC", ISO_8859_14},
      {"L8", ISO_8859_14},
      {"CSISO885914", ISO_8859_14},
      {"ISO-8859-15", ISO_8859_15},
      {"ISO_8859-15", ISO_8859_15},
      {"LATIN-9", ISO_8859_15},
      {"CSISO885915", ISO_8859_15},
      {"WINDOWS-1250", CP1250},
      {"CSWINDOWS1250", CP1250},
      {"WINDOWS-1251", CP1251},
      {"CSWINDOWS1251", CP1251},
      {"WINDOWS-1252", CP1252},
      {"CSWINDOWS1252", CP1252},
      {"WINDOWS-1253", CP1253},
      {"CSWINDOWS1253", CP1253},
      {"WINDOWS-1254", CP1254},
      {"CSWINDOWS1254", CP1254},
      {"WINDOWS-1255", CP1255},
      {"CSWINDOWS1255", CP1255},
      {"WINDOWS-1256", CP1256},
      {"CSWINDOWS1256", CP1256},
      {"WINDOWS-1257", CP1257},
      {"CSWINDOWS1257", CP1257},
      {"WINDOWS-1258", CP1258},
      {"CSWINDOWS1258", CP1258},
      {"KOI8-R", KOI8_R},
      {"CSKOI8R", KOI8_R},
      {"IBM852", CP852},
      {"CP852", CP852},
      {"852", CP852},
      {"CSPCP852", CP852},
      {"CP-852", CP852},
      {"CP-895", CP895},
      {"ISO-10646-UCS-2", UCS_2},
      {"CSUNICODE", UCS_2},
      {"UNICODE-1-1", UCS_2},
      {"CSUNICODE11", UCS_2},
      {"UNICODE-1-1-UCS-2", UCS_2},
      {"ISO-10646-UCS-4", UCS_4},
      {"CSUCS4", UCS_4},
      {"UNICODE-1-1-UCS-4", UCS_4},
      {"UTF-8", UTF_8},
      {"CSUTF8", UTF_8},
      {"UTF-7", UTF_7},
      {"CSUTF7", UTF_7},
      {"UNICODE-1-1-UTF-7", UTF_7},
      {"CSUNICODE11UTF7", UTF_7},
      {"SHIFT_JIS", CP932},
      {"MS_KANJI", CP932},
      {"CSSHIFTJIS", CP932},
      {"WINDOWS-31J", CP932},
      {"CSWINDOWS31J", CP932},
      {"X-SJIS", CP932},
      {"CP932", CP932},
      {"SJIS", CP932},
      {"SHIFT-JIS", CP932},
      {"MS932", CP932},
      {"EUC-JP", EUC_JP},
      {"EXTENDED_UNIX_CODE_PACKED_FORMAT_FOR_JAPANESE", EUC_JP},
      {"CSEUCPKDFMTJAPANESE", EUC_JP},
      {"X-EUC-JP", EUC_JP},
      {"ISO-2022-JP", ISO_2022_JP},
      {"CSISO2022JP", ISO_2022_JP},
      {"ISO-2022-JP-2", ISO_2022_JP},
      {"CSISO2022JP2", ISO_2022_JP},
      {"ISO-2022-JP-1", ISO_2022_JP},
      {"ISO-2022-JP-3", ISO_2022_JP},
      {"GB2312", CP936},
      {"CSGB2312", CP936},
      {"GBK", CP936},
      {"CP936", CP936},
      {"MS936", CP936},
      {"WINDOWS-936", CP936},
      {"CSGBK", CP936},
      {"GB18030", CP936},
      {"CSGB18030", CP936},
      {"X-GBK", CP936},
      {"EUC-CN", CP936},
      {"GB_2312", CP936},
      {"GB_2312-80", CP936},
      {"CSISO58GB231280", CP936},
      {"ISO-IR-58", CP936},
      {"CHINESE", CP936},
      {"BIG5", CP950},
      {"CSBIG5", CP950},
      {"BIG5-HKSCS", CP950},
      {"CSBIG5HKSCS", CP950},
      {"X-BIG5", CP950},
      {"CP950", CP950},
      {"CN-BIG5", CP950},
      {"X-X-BIG5", CP950},
      {"EUC-KR", CP949},
      {"CSEUCKR", CP949},
      {"KS_C_5601-1987", CP949},
      {"ISO-IR-149", CP949},
      {"KS_C_5601-1989", CP949},
      {"KSC_5601", CP949},
      {"KOREAN", CP949},
      {"CSKSC56011987", CP949},
      {"CP949", CP949},
      {"UHC", CP949},
      {"KSC5601", CP949},
      {"WINDOWS-949", CP949},
  });
  std::sort(names.begin(), names.end(), [](const ExactName& a, const ExactName& b) {
    return CompareFolded(a.name, b.name) < 0;
  });
  return names;
}();

constexpr bool Unique(const auto& names) {
  for (std::size_t i = 1; i < names.size(); ++i)
    if (CompareFolded(names[i - 1].name, names[i].name) == 0) return false;
  return true;
}
static_assert(Unique(kExactNames), "a name stands twice in kExactNames");

bool FindExactName(std::string_view name, TMimeChar& set) {
  const auto* found = std::lower_bound(kExactNames.begin(), kExactNames.end(), name,
                                       [](const ExactName& entry, std::string_view query) {
                                         return CompareFolded(entry.name, query) < 0;
                                       });
  if (found == kExactNames.end() || CompareFolded(found->name, name) != 0) return false;
  set = found->set;
  return true;
}

// Translates between charset names, code page numbers and TMimeChar values. A name is upper-cased
// and run down an ordered rule table, while the way back is a plain index into an array of names.
// The two tables agree: a name taken from the array leads through the rules to the set it came
// from, with ISO-8859-1 arriving there by the default. The system's charset takes a separate path,
// from the platform's code page number through a switch. No lookup reports failure; unknown input
// falls back to ISO_8859_1 or, for code pages, to CP1252.
enum class Match { kBegins, kContains };

// One step of the name lookup. A rule's place in the table matters as much as its content:
// "Unicode-1-1-UCS-4" gives UCS_4 only because the "UCS-4" rule stands before the one for
// "UNICODE".
struct NameRule {
  // kBegins lets a suffix through, so "ISO-8859-8-I" still gives ISO_8859_8. kContains also lets a
  // prefix through, so "IBM852" and "CP852" both give CP852.
  Match match;
  // Compared byte for byte with the upper-cased name, so a pattern with a lower-case letter would
  // never match, and an empty one would match every name and cut off the rules after it.
  std::string_view pattern;  // upper case
  TMimeChar result;
};

// For the names no table holds, tried in order on the upper-cased name;
// the first match decides. The longer ISO numbers come first so that
// "ISO-8859-10" is not taken for "ISO-8859-1". Only the 8-bit and Unicode
// sets have rules: an East Asian set is read from its names alone, so that
// a name of another charset that begins like one of them ("euc-jp-ms",
// "iso-2022-jp-2004", "big5hkscs") is not read as it.
constexpr NameRule kNameRules[] = {
    {Match::kBegins, "ISO-8859-10", ISO_8859_10},
    {Match::kBegins, "ISO-8859-13", ISO_8859_13},
    {Match::kBegins, "ISO-8859-14", ISO_8859_14},
    {Match::kBegins, "ISO-8859-15", ISO_8859_15},
    {Match::kBegins, "ISO-8859-2", ISO_8859_2},
    {Match::kBegins, "ISO-8859-3", ISO_8859_3},
    {Match::kBegins, "ISO-8859-4", ISO_8859_4},
    {Match::kBegins, "ISO-8859-5", ISO_8859_5},
    {Match::kBegins, "ISO-8859-6", ISO_8859_6},
    {Match::kBegins, "ISO-8859-7", ISO_8859_7},
    {Match::kBegins, "ISO-8859-8", ISO_8859_8},
    {Match::kBegins, "ISO-8859-9", ISO_8859_9},
    {Match::kBegins, "WINDOWS-1250", CP1250},
    {Match::kBegins, "X-CP1250", CP1250},
    {Match::kBegins, "WINDOWS-1251", CP1251},
    {Match::kBegins, "X-CP1251", CP1251},
    {Match::kBegins, "WINDOWS-1252", CP1252},
    {Match::kBegins, "X-CP1252", CP1252},
    {Match::kBegins, "WINDOWS-1253", CP1253},
    {Match::kBegins, "X-CP1253", CP1253},
    {Match::kBegins, "WINDOWS-1254", CP1254},
    {Match::kBegins, "X-CP1254", CP1254},
    {Match::kBegins, "WINDOWS-1255", CP1255},
    {Match::kBegins, "X-CP1255", CP1255},
    {Match::kBegins, "WINDOWS-1256", CP1256},
    {Match::kBegins, "X-CP1256", CP1256},
    {Match::kBegins, "WINDOWS-1257", CP1257},
    {Match::kBegins, "X-CP1257", CP1257},
    {Match::kBegins, "WINDOWS-1258", CP1258},
    {Match::kBegins, "X-CP1258", CP1258},
    {Match::kBegins, "KOI8-R", KOI8_R},
    {Match::kContains, "KAMENICKY", CP895},
    {Match::kContains, "895", CP895},
    {Match::kContains, "LATIN-2", CP852},
    {Match::kContains, "852", CP852},
    {Match::kBegins, "UTF-7", UTF_7},
    {Match::kContains, "UTF-8", UTF_8},
    {Match::kContains, "UCS-4", UCS_4},
    {Match::kContains, "UCS-2", UCS_2},
    {Match::kBegins, "UNICODE", UCS_2},
};

// Indexed directly by TMimeChar, so the entries must stand in the order of the enum's values. The
// position is not the number in the name: "ISO-8859-10" is at index 9 and "ISO-8859-13" follows at
// 10. An entry too many fails to compile, but one too few leaves an empty name at the end and
// shifts those after the gap.
constexpr std::array<std::string_view, kMimeCharCount> kNames = {
    "ISO-8859-1",
    "ISO-8859-2",
    "ISO-8859-3",
    "ISO-8859-4",
    "ISO-8859-5",
    "ISO-8859-6",
    "ISO-8859-7",
    "ISO-8859-8",
    "ISO-8859-9",
    "ISO-8859-10",
    "ISO-8859-13",
    "ISO-8859-14",
    "ISO-8859-15",
    "WINDOWS-1250",
    "WINDOWS-1251",
    "WINDOWS-1252",
    "WINDOWS-1253",
    "WINDOWS-1254",
    "WINDOWS-1255",
    "WINDOWS-1256",
    "WINDOWS-1257",
    "WINDOWS-1258",
    "KOI8-R",
    "CP-895",
    "CP-852",
    "Unicode-1-1-UCS-2",
    "Unicode-1-1-UCS-4",
    "UTF-8",
    "UTF-7",
    "Shift_JIS",
    "EUC-JP",
    "ISO-2022-JP",
    "GBK",
    "Big5",
    "EUC-KR",
};

}  // namespace

TMimeChar GetCPFromID(std::string_view value) {
  TMimeChar set = ISO_8859_1;
  if (FindExactName(value, set)) return set;
  const std::string name = UpperCase(value);
  const std::string_view upper = name;
  for (const NameRule& rule : kNameRules) {
    const bool matched = rule.match == Match::kBegins ? upper.starts_with(rule.pattern)
                                                      : upper.find(rule.pattern) != upper.npos;
    if (matched) return rule.result;
  }
  return ISO_8859_1;
}

std::string GetIDFromCP(TMimeChar value) {
  // The array's index operator checks nothing, so a value outside the enum, negative or too large,
  // is caught here and named as ISO-8859-1.
  if (value < 0 || value >= kMimeCharCount) return std::string(kNames[ISO_8859_1]);
  return std::string(kNames[value]);
}

TMimeChar MimeCharOfCodePage(std::uint32_t code_page) {
  switch (code_page) {
    case 1250:
      return CP1250;
    case 1251:
      return CP1251;
    case 1253:
      return CP1253;
    case 1254:
      return CP1254;
    case 1255:
      return CP1255;
    case 1256:
      return CP1256;
    case 1257:
      return CP1257;
    case 1258:
      return CP1258;
    case 932:
      return CP932;
    case 936:
      return CP936;
    case 949:
      return CP949;
    case 950:
      return CP950;
    case 65001:
      return UTF_8;  // Windows's "UTF-8 for worldwide language support"
    default:
      return CP1252;  // 1252 and all others
  }
}

// Asks the platform on every call and keeps no copy of the answer.
TMimeChar GetCurCP() {
  return MimeCharOfCodePage(platform::AnsiCodePage());
}

}  // namespace quendrix
