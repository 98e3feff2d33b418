#include "render/picturename.h"

#include <algorithm>
#include <array>
#include <utility>

#include "util/strutil.h"

namespace quendrix {

namespace {

// Extensions longer than this are not kept in a file name: no picture type
// has one, and the stem must keep room.
constexpr std::size_t kMaxExtension = 16;

bool IsUnsafeByte(unsigned char c) {
  if (c < 32 || c == 127) return true;
  switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
    case '%':
    case '#':
    case '\\':
    case '/':
      return true;
    default:
      return false;
  }
}

// In an East Asian code page a name is read by characters: a trail byte
// that equals "\" is half of a character, and bytes that form no
// character become "_" (a converter might take a lone lead byte and the dot
// or separator after it for one character).
std::string ReplaceUnsafe(std::string_view text, TMimeChar charset) {
  std::string out;
  out.reserve(text.size());
  if (charset == UTF_8) {
    // A UTF-8 system (code page 65001): bytes that form no character become
    // "_", each, as on a system whose code page has none for them.
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t length = Utf8SequenceLength(text, at);
      if (length == 0 || (length == 1 && IsUnsafeByte(static_cast<unsigned char>(text[at])))) {
        out += '_';
      } else {
        out += text.substr(at, length);
      }
      at += length == 0 ? 1 : length;
    }
    return out;
  }
  if (!IsMultiByteCharset(charset)) {
    for (const char c : text) out += IsUnsafeByte(static_cast<unsigned char>(c)) ? '_' : c;
    return out;
  }
  TMultiByteReader reader(text, charset);
  TMultiByteChar c;
  while (reader.Next(c)) {
    if (c.Ascii)
      out += IsUnsafeByte(static_cast<unsigned char>(c.Value)) ? '_' : static_cast<char>(c.Value);
    else if (c.Value == 0xFFFD)
      out += '_';
    else
      out += text.substr(c.At, c.Size);
  }
  return out;
}

// Blanks (bytes <= 32 are already "_") and dots trimmed from both ends.
std::string_view TrimDotsAndBlanks(std::string_view text) {
  const auto keep = [](char c) { return c != ' ' && c != '.'; };
  while (!text.empty() && !keep(text.front())) text.remove_prefix(1);
  while (!text.empty() && !keep(text.back())) text.remove_suffix(1);
  return text;
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9 (also with the superscript digits 1-3
// of the ANSI code page, which Windows takes too) before the first dot.
bool IsDeviceName(std::string_view stem) {
  std::string_view head = stem.substr(0, stem.find('.'));
  while (!head.empty() && head.back() == ' ') head.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
    if (SameText(head, device)) return true;
  if (head.size() != 4) return false;
  if (!SameText(head.substr(0, 3), "COM") && !SameText(head.substr(0, 3), "LPT")) return false;
  const unsigned char digit = static_cast<unsigned char>(head[3]);
  return (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

// The first size bytes of text, without a split character: an East Asian
// code page is cut between characters. In an 8-bit one the cut is one byte
// shorter where a double-byte character could be split (an odd run of
// 8-bit bytes at the cut), for a name the host gave in another code page.
std::string_view CutBytes(std::string_view text, std::size_t size, TMimeChar charset) {
  if (text.size() <= size) return text;
  if (charset == UTF_8) {
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t length = std::max<std::size_t>(1, Utf8SequenceLength(text, at));
      if (at + length > size) break;
      at += length;
      end = at;
    }
    return text.substr(0, end);
  }
  if (IsMultiByteCharset(charset)) {
    std::size_t end = 0;
    TMultiByteReader reader(text, charset);
    TMultiByteChar c;
    while (reader.Next(c) && c.At + c.Size <= size) end = c.At + c.Size;
    return text.substr(0, end);
  }
  std::size_t run = 0;
  while (run < size && static_cast<unsigned char>(text[size - 1 - run]) >= 0x80) ++run;
  return text.substr(0, run % 2 == 1 ? size - 1 : size);
}

// A cut stem may end in blanks or dots, which Windows drops from a name.
std::string Join(std::string_view stem, std::string_view suffix, std::string_view ext,
                 std::size_t limit, TMimeChar charset) {
  const std::size_t used = ext.size() + suffix.size();
  const std::size_t room = limit > used ? limit - used : 0;
  std::string_view cut = CutBytes(stem, room, charset);
  while (cut.size() > 1 && (cut.back() == ' ' || cut.back() == '.')) cut.remove_suffix(1);
  std::string out(cut);
  out += suffix;
  out += ext;
  return out;
}

}  // namespace

std::string ExtensionOf(std::string_view name, TMimeChar charset) {
  const std::size_t dot = FindLastAsciiOf(name, ".", charset);
  if (dot == std::string_view::npos) return {};
  const std::size_t stop = FindLastAsciiOf(name, "\\:", charset);
  if (stop != std::string_view::npos && stop > dot) return {};
  return std::string(name.substr(dot));
}

bool IsImageExt(std::string_view ext) {
  static constexpr std::array<std::string_view, 8> kImageExts = {".jpeg", ".jpg", ".jp2",  ".gif",
                                                                 ".bmp",  ".tif", ".tiff", ".png"};
  for (std::string_view known : kImageExts)
    if (SameText(ext, known)) return true;
  return false;
}

bool IsNoFileExt(std::string_view ext) {
  return SameText(ext, ".tif") || SameText(ext, ".tiff");
}

std::string SafePictureName(std::string_view name, std::string_view fallback_stem,
                            std::size_t limit, TMimeChar charset) {
  const std::size_t slash = FindLastAsciiOf(name, "\\/", charset);
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = FindLastAsciiOf(name, ".", charset);
  std::string_view stem_part = dot == std::string_view::npos ? name : name.substr(0, dot);
  std::string_view ext_part = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  const std::string stem_text = ReplaceUnsafe(stem_part, charset);
  const std::string ext_text = ReplaceUnsafe(ext_part, charset);
  std::string stem(TrimDotsAndBlanks(stem_text));
  const std::string_view ext_body = TrimDotsAndBlanks(ext_text);
  std::string ext;
  if (!ext_body.empty() && ext_body.size() < kMaxExtension) {
    ext += '.';
    ext += ext_body;
  }
  if (stem.empty()) stem = fallback_stem;
  const std::string_view device_guard = IsDeviceName(stem) ? "_" : "";
  return Join(std::string(device_guard) + stem, "", ext, limit, charset);
}

std::string WithSuffix(std::string_view name, std::string_view suffix, std::size_t limit,
                       TMimeChar charset) {
  const std::size_t dot = FindLastAsciiOf(name, ".", charset);
  if (dot == std::string_view::npos || dot == 0) return Join(name, suffix, "", limit, charset);
  return Join(name.substr(0, dot), suffix, name.substr(dot), limit, charset);
}

std::string ImageExtensionForType(std::string_view subtype) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kTypes = {{
      {"jpeg", ".jpg"},    {"jpg", ".jpg"},      {"pjpeg", ".jpg"},
      {"x-jpeg", ".jpg"},  {"gif", ".gif"},      {"bmp", ".bmp"},
      {"x-bmp", ".bmp"},   {"x-ms-bmp", ".bmp"}, {"tiff", ".tif"},
      {"x-tiff", ".tif"},  {"tif", ".tif"},      {"jp2", ".jp2"},
      {"png", ".png"},     {"x-png", ".png"},    {"webp", ".webp"},
      {"svg+xml", ".svg"}, {"heic", ".heic"},    {"heif", ".heic"},
      {"avif", ".avif"},   {"x-icon", ".ico"},   {"vnd.microsoft.icon", ".ico"},
  }};
  for (const auto& [type, ext] : kTypes)
    if (SameText(subtype, type)) return std::string(ext);
  return ".png";
}

std::string WithImageExtension(std::string_view name, std::string_view ext, std::size_t limit,
                               TMimeChar charset) {
  const std::string own = ExtensionOf(name, charset);
  // HEIF pictures are saved as .heic and .heif alike.
  const auto heif = [](std::string_view e) { return SameText(e, ".heic") || SameText(e, ".heif"); };
  if (IsImageExt(own) || SameText(own, ext) || (heif(own) && heif(ext))) return std::string(name);
  return Join(name, "", ext, limit, charset);
}

std::string NameFromContentId(std::string_view content_id) {
  std::string_view id = TrimView(content_id);
  if (id.starts_with('<')) {
    id.remove_prefix(1);
    id = id.substr(0, id.find('>'));
  }
  return Trim(id.substr(0, id.rfind('@')));
}

std::string ExpandSnippet(std::string_view html_template, std::string_view name,
                          std::string_view path) {
  std::string out(html_template);
  const std::size_t n = out.find("%n");
  if (n != std::string::npos) out.replace(n, 2, name);
  const std::size_t f = out.find("%f");
  if (f != std::string::npos) out.replace(f, 2, path);
  return out;
}

}  // namespace quendrix
