// Trimming, ASCII case folding, splitting, searching and unquoting.
#include "util/strutil.h"

#include <algorithm>
#include <cstddef>

namespace quendrix {

namespace {

// Without the unsigned cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
// text would lose its ends.
constexpr bool IsTrimmed(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// 1-based start of the first occurrence of sub in value; 0 if none or sub is empty.
std::size_t Pos(std::string_view sub, std::string_view value) {
  if (sub.empty()) return 0;
  const std::size_t at = value.find(sub);
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace

// The result points into value's bytes and must not outlive them. When all bytes are blank, first
// meets last and the view is empty.
std::string_view TrimView(std::string_view value) {
  std::size_t first = 0;
  std::size_t last = value.size();
  while (first < last && IsTrimmed(value[first])) ++first;
  while (last > first && IsTrimmed(value[last - 1])) --last;
  return value.substr(first, last - first);
}

std::string Trim(std::string_view value) {
  return std::string(TrimView(value));
}

std::string TrimLeft(std::string_view value) {
  std::size_t first = 0;
  while (first < value.size() && IsTrimmed(value[first])) ++first;
  return std::string(value.substr(first));
}

std::string TrimRight(std::string_view value) {
  std::size_t last = value.size();
  while (last > 0 && IsTrimmed(value[last - 1])) --last;
  return std::string(value.substr(0, last));
}

std::string UpperCase(std::string_view value) {
  std::string out(value);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::string LowerCase(std::string_view value) {
  std::string out(value);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithText(a, b);
}

std::string SeparateLeft(std::string_view value, std::string_view delimiter) {
  const std::size_t x = Pos(delimiter, value);
  if (x == 0) return Trim(value);
  return Trim(value.substr(0, x - 1));
}

// Without the delimiter the whole trimmed value comes back, as from SeparateLeft, not an empty
// string. Fetch and GetEmailAddr depend on this.
std::string SeparateRight(std::string_view value, std::string_view delimiter) {
  const std::size_t x = Pos(delimiter, value);
  if (x == 0) return Trim(value);
  return Trim(value.substr(x - 1 + delimiter.size()));
}

std::string GetParameter(std::string_view value, std::string_view parameter) {
  // Both sides are folded to ignore case. UpperCase keeps the length, so x also fits the original
  // value, from which the result is cut with its case intact.
  const std::size_t x = Pos(UpperCase(parameter), UpperCase(value));
  if (x == 0) return {};
  std::string_view text = TrimView(value.substr(x - 1 + parameter.size()));
  if (text.size() < 2) return {};
  const std::size_t semicolon = text.find(';');
  // Blanks before the ";" belong to no value (RFC 2045 allows them there),
  // and a boundary kept with them would never match its delimiter lines.
  if (semicolon != std::string_view::npos) text = TrimView(text.substr(0, semicolon));
  return UnquoteStr(text, '"');
}

// The index is 0-based, with -1 for no match; an empty value is refused up front and matches no
// line.
int32_t IndexByBegin(std::string_view value, const TLineList& list) {
  if (value.empty()) return -1;
  for (int i = 0; i < list.Count(); ++i) {
    if (StartsWithText(list[i], value)) return i;
  }
  return -1;
}

// "Ann <box>" becomes "box>" after the inner call and "box" after the outer one. With no angle
// brackets both calls pass the trimmed text through, so a bare address is returned whole.
std::string GetEmailAddr(std::string_view value) {
  return SeparateLeft(SeparateRight(value, "<"), ">");
}

// The order of the tests sets the priority: quoted text, then whatever precedes "<", then text in
// parentheses. '"Ann" <box>', "Ann <box>" and "box (Ann)" all give "Ann"; a bare "box" gives an
// empty string.
std::string GetEmailDesc(std::string_view value) {
  const std::string_view trimmed = TrimView(value);
  auto between = [trimmed](std::size_t open, char close) {
    const std::size_t end = trimmed.find(close, open + 1);
    // With no closing character the text runs to the end of the value.
    const std::size_t stop = end == std::string_view::npos ? trimmed.size() : end;
    return Trim(trimmed.substr(open + 1, stop - open - 1));
  };
  if (const std::size_t quote = trimmed.find('"'); quote != std::string_view::npos) {
    return between(quote, '"');
  }
  if (const std::size_t angle = trimmed.find('<'); angle != std::string_view::npos) {
    return Trim(trimmed.substr(0, angle));
  }
  if (const std::size_t paren = trimmed.find('('); paren != std::string_view::npos) {
    return between(paren, ')');
  }
  return {};
}

std::string IntToBin(int32_t value, uint8_t digits) {
  // Division of the unsigned form keeps negative values finite: their 32
  // two's-complement digits.
  auto rest = static_cast<uint32_t>(value);
  char buffer[32];
  std::size_t count = 0;
  // The body runs at least once so that 0 yields one digit. Digits come out lowest first: 6 fills
  // buffer with 0, 1, 1, and the loop below writes them from the right, giving "0110" for digits
  // 4. A larger value is not cut to digits.
  do {
    buffer[count++] = (rest % 2 == 1) ? '1' : '0';
    rest /= 2;
  } while (rest != 0);
  const std::size_t width = std::max<std::size_t>(count, digits);
  std::string out(width, '0');
  for (std::size_t i = 0; i < count; ++i) out[width - 1 - i] = buffer[i];
  return out;
}

// Reading stops at the first character other than 0 or 1, so "101x" gives 5 and an empty value 0.
// The unsigned sum wraps past 32 digits, and 32 ones give -1, which reverses IntToBin for negative
// values.
int32_t BinToInt(std::string_view value) {
  uint32_t result = 0;
  for (char c : value) {
    if (c != '0' && c != '1') break;
    result = result * 2 + static_cast<uint32_t>(c == '1');
  }
  return static_cast<int32_t>(result);
}

std::string UnquoteStr(std::string_view value, char quote) {
  if (value.empty() || value[0] != quote) return std::string(value);
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (value[i] == quote) {
      // A doubled quote stands for one quote character; a single one ends the text, and what
      // follows is dropped: '"a""b"c' gives 'a"b'.
      if (i + 1 >= value.size() || value[i + 1] != quote) break;
      ++i;
    }
    out.push_back(value[i]);
  }
  if (out.empty()) return std::string(value);
  return out;
}

// Only lines of no bytes at all are removed; one holding just blanks stops the loop. Deleting the
// last line merely narrows the list, so shared entries are not copied.
void StringsTrim(TLineList& list) {
  while (!list.Empty() && list[list.Count() - 1].empty()) list.Delete(list.Count() - 1);
}

// Each source character is handled once, so the "&" of an entity just written is not escaped
// again.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace quendrix
