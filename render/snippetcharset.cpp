#include "render/snippetcharset.h"

#include <cstdint>

#include "platform/platform.h"
#include "util/strutil.h"

namespace quendrix {

namespace {

// The labels the model reads as ISO_8859_1 because they name it, rather
// than because it does not know them.
bool NamesLatin1(std::string_view name) {
  const std::string label = UpperCase(Trim(name));
  return label == "ISO-8859-1" || label == "ISO_8859-1" || label == "LATIN1" ||
         label == "ISO8859-1";
}

// Plain text turned into HTML keeps its label, most often US-ASCII.
bool NamesAscii(std::string_view name) {
  const std::string label = UpperCase(Trim(name));
  return label == "US-ASCII" || label == "ASCII" || label == "ANSI_X3.4-1968";
}

// The system's code page as a set of the model, where the model has one:
// every code page without a table of its own stands as CP1252 there, and
// its bytes read as CP1252 would come out as other characters.
bool SystemCharset(TMimeChar& charset) {
  const std::uint32_t code_page = platform::AnsiCodePage();
  charset = MimeCharOfCodePage(code_page);
  return charset != CP1252 || code_page == 1252;
}

// Whether the set to holds the one character of unit (UCS-2): it comes
// back from to as itself.
bool Holds(std::string_view unit, TMimeChar to) {
  return CharsetConversion(CharsetConversion(unit, UCS_2, to), to, UCS_2) == unit;
}

// Whether every byte below 128 reads, in from, and is written, in to, as
// that very ASCII character: not so for the wide sets, for UTF-7 ("+"), nor
// for ISO-2022-JP read (an escape sequence switches sets).
bool KeepsAscii(TMimeChar from, TMimeChar to) {
  const auto wide = [](TMimeChar set) { return set == UCS_2 || set == UCS_4 || set == UTF_7; };
  return !wide(from) && !wide(to) && from != ISO_2022_JP;
}

bool AllAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// ansi written in to, each character >= 128 a reference when ascii_only.
std::string Referenced(std::string_view ansi, TMimeChar from, TMimeChar to, bool ascii_only) {
  // Most templates and picture names are ASCII: they go over as they are.
  if (KeepsAscii(from, to) && AllAscii(ansi)) return std::string(ansi);
  const std::string wide = CharsetConversion(ansi, from, UCS_2);
  const std::string_view units(wide);
  std::string out;
  // Characters the target holds go over in runs, so that a charset that
  // shifts between sets shifts once per run, not once per character.
  std::size_t run = 0;
  for (std::size_t at = 0; at + 1 < units.size(); at += 2) {
    const std::string_view unit = units.substr(at, 2);
    const unsigned value = static_cast<unsigned char>(unit[0]) |
                           static_cast<unsigned>(static_cast<unsigned char>(unit[1])) << 8;
    if (value < 0x80 || (!ascii_only && Holds(unit, to))) continue;
    out += CharsetConversion(units.substr(run, at - run), UCS_2, to);
    run = at + 2;
    // append rather than "..." + text: GCC 12 for i686 warns of a false overlap there.
    out += CharsetConversion(std::string("&#").append(std::to_string(value)).append(";"),
                             ISO_8859_1, to);
  }
  out += CharsetConversion(units.substr(run, units.size() / 2 * 2 - run), UCS_2, to);
  return out;
}

}  // namespace

bool NamesUtf7(std::string_view name) {
  for (std::size_t at = name.find_first_of("uU"); at != std::string_view::npos;
       at = name.find_first_of("uU", at + 1)) {
    const std::string_view rest = name.substr(at);
    if (StartsWithText(rest, "UTF-7") || StartsWithText(rest, "UTF7")) return true;
  }
  return false;
}

TMimeChar CharsetOfLabel(std::string_view name) {
  return NamesUtf7(name) ? UTF_7 : GetCPFromID(name);
}

std::string WithCharacterReferences(std::string_view ansi, TMimeChar from, TMimeChar to) {
  return Referenced(ansi, from, to, false);
}

std::string SnippetsInCharset(std::string_view ansi_html, std::string_view charset_name) {
  TMimeChar system = CP1252;
  if (!SystemCharset(system)) return std::string(ansi_html);
  const TMimeChar target = CharsetOfLabel(charset_name);
  if (target != ISO_8859_1 || NamesLatin1(charset_name))
    return Referenced(ansi_html, system, target, false);
  if (NamesAscii(charset_name)) return Referenced(ansi_html, system, ISO_8859_1, true);
  return std::string(ansi_html);
}

}  // namespace quendrix
