#include "render/textbody.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "codec/velchar.h"
#include "render/snippetcharset.h"
#include "util/strutil.h"

namespace quendrix {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kShiftOut = 0x0E;
constexpr char kShiftIn = 0x0F;

// How a charset the library does not read marks the double-byte runs that
// the escape leaves alone.
enum class TRuns { kNone, kShifts, kShiftsPerLine };

// ISO-2022-KR shifts to the set it designated once for the whole text;
// ISO-2022-CN (and -CN-EXT) shifts too, but forgets its designations at
// every line end.
TRuns RunsOf(std::string_view charset_name) {
  const std::string name = LowerCase(Trim(charset_name));
  if (name == "iso-2022-kr") return TRuns::kShifts;
  if (name.starts_with("iso-2022-cn")) return TRuns::kShiftsPerLine;
  return TRuns::kNone;
}

bool IsFinalByte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

// Follows the shift state of an ISO-2022 text byte by byte.
class TRunTracker {
 public:
  explicit TRunTracker(TRuns runs) : runs_(runs) {}
  // Whether the byte at i is inside a double-byte run, given the bytes
  // before it were fed in order.
  bool InRun(std::string_view text, std::size_t i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      double_byte_ = false;
      if (runs_ == TRuns::kShiftsPerLine) designated_ = false;
      return false;
    }
    if (runs_ == TRuns::kShifts || runs_ == TRuns::kShiftsPerLine) {
      if (c == kEsc && text.substr(i + 1, 2) == "$)" && i + 3 < text.size() &&
          IsFinalByte(text[i + 3]))
        designated_ = true;
      if (c == kShiftOut && designated_) double_byte_ = true;
      if (c == kShiftIn) double_byte_ = false;
    }
    return double_byte_;
  }

 private:
  TRuns runs_;
  bool designated_ = false;
  bool double_byte_ = false;
};

std::string EscapeBytes(std::string_view text, TRuns runs, bool& changed) {
  std::string out;
  out.reserve(text.size());
  TRunTracker tracker(runs);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool in_run = runs != TRuns::kNone && tracker.InRun(text, i);
    const char* entity = nullptr;
    if (!in_run) entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
    if (entity == nullptr) {
      out += c;
      continue;
    }
    out += entity;
    changed = true;
  }
  return out;
}

// Text of an East Asian charset escaped character by character: only a
// "<", ">" or "&" that stands for itself becomes a reference, so no byte of
// a double-byte character is touched and nothing is lost. The bytes of
// characters that browsers' ISO-2022-JP does not know (the sets of -1, -2
// and -3, and unknown ones) are ASCII to them: a "<", ">" or "&" there
// becomes a numeric reference of five bytes, an odd count that keeps the
// rest of the run in step for a reader that knows the set.
std::string EscapeCharacters(std::string_view text, TMimeChar charset, bool& changed) {
  std::string out;
  out.reserve(text.size());
  TMultiByteReader reader(text, charset);
  TMultiByteChar c;
  while (reader.Next(c)) {
    const std::string_view bytes = text.substr(c.At, c.Size);
    if (c.Ascii && (c.Value == '<' || c.Value == '>' || c.Value == '&')) {
      out += c.Value == '<' ? "&lt;" : c.Value == '>' ? "&gt;" : "&amp;";
      changed = true;
    } else if (!c.Agreed && bytes.find_first_of("<>&") != std::string_view::npos) {
      for (const char b : bytes) {
        const char* reference = b == '<' ? "&#60;" : b == '>' ? "&#62;" : b == '&' ? "&#38;" : "";
        if (*reference != '\0')
          out += reference;
        else
          out += b;
      }
      changed = true;
    } else {
      out += bytes;
    }
  }
  return out;
}

// A character of UCS-2 or UCS-4 text (low byte first) at text[at]: its
// value and its size in bytes (a UCS-2 surrogate pair is one character);
// size 0 for an incomplete last unit.
std::uint32_t WideCharAt(std::string_view text, std::size_t at, std::size_t unit,
                         std::size_t& size) {
  const auto value_at = [&](std::size_t from) {
    std::uint32_t value = 0;
    for (std::size_t k = unit; k-- > 0;)
      value = value << 8 | static_cast<unsigned char>(text[from + k]);
    return value;
  };
  size = 0;
  if (text.size() - at < unit) return 0;
  size = unit;
  const std::uint32_t value = value_at(at);
  if (unit == 2 && value >= 0xD800 && value <= 0xDBFF && text.size() - at >= 4) {
    const std::uint32_t low = value_at(at + 2);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      size = 4;
      return 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  return value;
}

// UCS-2 and UCS-4 text escaped character by character, in its own units:
// "<", ">" and "&" become references, and so does every other character
// that holds a "<" byte, which a viewer that does not know the label and
// reads the bytes as 8-bit text would take for the start of a tag (the
// reference shows the same character). An incomplete last unit stays.
std::string EscapeWide(std::string_view text, std::size_t unit, bool& changed) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t size = 0;
    const std::uint32_t value = WideCharAt(text, at, unit, size);
    if (size == 0) break;
    const std::string_view bytes = text.substr(at, size);
    at += size;
    std::string reference;
    if (value == '<' || value == '>' || value == '&') {
      reference = value == '<' ? "&lt;" : value == '>' ? "&gt;" : "&amp;";
    } else if (bytes.find('<') != std::string_view::npos) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "&#x%X;", static_cast<unsigned>(value));
      reference = hex;
    }
    if (reference.empty()) {
      out += bytes;
      continue;
    }
    changed = true;
    for (const char c : reference) {
      out += c;
      out.append(unit - 1, '\0');
    }
  }
  out += text.substr(at);
  return out;
}

// UTF-7 hides markup in its encoded runs: it is escaped as UTF-8. It goes
// first even when its label names another charset as well
// ("iso-2022-jp=utf-7"), since viewers take any label naming UTF-7 for it.
// What comes back holds no "<" byte at all (a raw one reads as itself in
// UTF-7 too), so no other reading of the label finds a tag in it either.
std::string EscapeUtf7(std::string_view text, bool& changed) {
  bool any = false;
  const std::string escaped = EscapeBytes(CharsetConversion(text, UTF_7, UTF_8), TRuns::kNone, any);
  if (!any) return std::string(text);
  changed = true;
  return CharsetConversion(escaped, UTF_8, UTF_7);
}

}  // namespace

std::string EscapeHtmlText(std::string_view text, TMimeChar charset, std::string_view charset_name,
                           bool& changed) {
  if (charset == UCS_2 || charset == UCS_4)
    return EscapeWide(text, charset == UCS_2 ? 2 : 4, changed);
  if (charset == UTF_7) return EscapeUtf7(text, changed);
  if (IsMultiByteCharset(charset)) return EscapeCharacters(text, charset, changed);
  // A name of the ISO-2022-JP family that the library did not take for it
  // (blanks around it): a viewer still may.
  if (LowerCase(Trim(charset_name)).starts_with("iso-2022-jp"))
    return EscapeCharacters(text, ISO_2022_JP, changed);
  return EscapeBytes(text, RunsOf(charset_name), changed);
}

// Viewers take every label that names UTF-7 as UTF-7
// ("x-unicode-2-0-utf-7"), although the model reads some of them as
// another set. A relabelled part's Content-Type is written without the
// quotes inside its label, so that form counts too: `utf"7` comes out as
// "utf7". The part's own code was looked up once, when it was read.
TMimeChar TextCharsetOf(const TMimePart& part) {
  std::string label = part.Charset();
  std::erase(label, '"');
  return NamesUtf7(label) ? UTF_7 : part.CharsetCode;
}

std::string AsciiInCharset(std::string_view ascii, TMimeChar charset) {
  if (charset != UCS_2 && charset != UCS_4) return std::string(ascii);
  return CharsetConversion(ascii, ISO_8859_1, charset);
}

}  // namespace quendrix
