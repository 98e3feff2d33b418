// MIME charset names and the system's charset.
#include <array>
#include <string_view>

#include "codec/velchar.h"
#include "platform/platform.h"
#include "util/strutil.h"

namespace quendrix {
namespace {

enum class Match { kBegins, kContains };

struct NameRule {
  Match match;
  std::string_view pattern;  // upper case
  TMimeChar result;
};

// Tried in order on the upper-cased name; the first match decides. The
// longer ISO numbers come first so that "ISO-8859-1" itself matches nothing
// and "ISO-8859-10" is not taken for Latin-1.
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
    // The East Asian names come last, so that no name the rules above took
    // changes its set.
    {Match::kBegins, "SHIFT_JIS", CP932},
    {Match::kBegins, "SHIFT-JIS", CP932},
    {Match::kBegins, "X-SJIS", CP932},
    {Match::kBegins, "SJIS", CP932},
    {Match::kBegins, "MS_KANJI", CP932},
    {Match::kBegins, "CSSHIFTJIS", CP932},
    {Match::kBegins, "WINDOWS-31J", CP932},
    {Match::kBegins, "CSWINDOWS31J", CP932},
    {Match::kBegins, "CP932", CP932},
    {Match::kBegins, "MS932", CP932},
    {Match::kBegins, "EUC-JP", EUC_JP},
    {Match::kBegins, "X-EUC-JP", EUC_JP},
    {Match::kBegins, "EUCJP", EUC_JP},
    {Match::kBegins, "CSEUCPKDFMTJAPANESE", EUC_JP},
    {Match::kBegins, "ISO-2022-JP", ISO_2022_JP},
    {Match::kBegins, "CSISO2022JP", ISO_2022_JP},
    {Match::kBegins, "GB2312", CP936},
    {Match::kBegins, "GB_2312", CP936},
    {Match::kBegins, "CSGB2312", CP936},
    {Match::kBegins, "EUC-CN", CP936},
    {Match::kBegins, "X-EUC-CN", CP936},
    {Match::kBegins, "GBK", CP936},
    {Match::kBegins, "X-GBK", CP936},
    {Match::kBegins, "CP936", CP936},
    {Match::kBegins, "MS936", CP936},
    {Match::kBegins, "WINDOWS-936", CP936},
    {Match::kBegins, "GB18030", CP936},
    {Match::kBegins, "BIG5", CP950},
    {Match::kBegins, "BIG-5", CP950},
    {Match::kBegins, "X-BIG5", CP950},
    {Match::kBegins, "CN-BIG5", CP950},
    {Match::kBegins, "CSBIG5", CP950},
    {Match::kBegins, "CP950", CP950},
    {Match::kBegins, "WINDOWS-950", CP950},
    {Match::kBegins, "EUC-KR", CP949},
    {Match::kBegins, "CSEUCKR", CP949},
    {Match::kBegins, "KS_C_5601", CP949},
    {Match::kBegins, "KSC_5601", CP949},
    {Match::kBegins, "KSC5601", CP949},
    {Match::kBegins, "CP949", CP949},
    {Match::kBegins, "MS949", CP949},
    {Match::kBegins, "WINDOWS-949", CP949},
    {Match::kBegins, "UHC", CP949},
    {Match::kBegins, "CSKSC56011987", CP949},
};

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

TMimeChar GetCurCP() {
  return MimeCharOfCodePage(platform::AnsiCodePage());
}

}  // namespace quendrix
