#include "host/preview_pictures.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "codec/velcode.h"
#include "host/preview_text.h"
#include "util/strutil.h"

namespace quendrix::host {

namespace {

// Where an address in HTML ends: at the quote or bracket around it, at a
// blank, or where a tag or a CSS url() closes.
bool EndsAddress(char c) {
  return c == '"' || c == '\'' || c == ')' || c == '<' || c == '>' ||
         static_cast<unsigned char>(c) <= 32;
}

std::size_t AddressEnd(std::string_view html, std::size_t at) {
  while (at < html.size() && !EndsAddress(html[at])) ++at;
  return at;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A cid: address names its Content-ID with %XX escapes (RFC 2392).
std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The Content-ID without blanks and angle brackets: "<a@b>" -> "a@b".
std::string BareId(std::string_view id) {
  std::string_view bare = TrimView(id);
  if (bare.size() >= 2 && bare.front() == '<' && bare.back() == '>')
    bare = TrimView(bare.substr(1, bare.size() - 2));
  return std::string(bare);
}

// The picture's type for its data: address, spelled in the characters of
// a MIME token only: the address stands inside the mail's own markup, which
// a quote or a blank from the mail's Content-Type would break out of. A
// type of other characters is "image/png": a browser shows a picture by
// its content.
std::string DataType(const TMimePart& part) {
  const std::string subtype = LowerCase(part.Secondary);
  const bool token = !subtype.empty() && std::all_of(subtype.begin(), subtype.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '+' || c == '-';
  });
  return std::string("image/").append(token ? subtype : std::string("png"));
}

bool IsTiffName(std::string_view name) {
  const std::string lower = LowerCase(name);
  return lower.ends_with(".tif") || lower.ends_with(".tiff");
}

bool IsTiff(const TMimePart& part) {
  return SameText(part.Secondary, "tiff") || SameText(part.Secondary, "x-tiff") ||
         SameText(part.Secondary, "tif") || IsTiffName(part.FileName);
}

// The character of one of the named references that escaping a name gives,
// or "". (A view: GCC 12 for i686 warns of a false overlap when a literal
// is assigned to a std::string.)
std::string_view NamedCharacter(std::string_view entity) {
  if (entity == "amp") return "&";
  if (entity == "lt") return "<";
  if (entity == "gt") return ">";
  if (entity == "quot") return "\"";
  if (entity == "#39") return "'";
  return {};
}

// The references HTML writes in attribute values: numeric ones, and the
// five that escaping a name gives.
std::string HtmlUnescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // No reference is longer than "&#65535;": the search looks no further.
    const std::size_t semicolon =
        text[i] == '&' ? text.substr(0, i + 9).find(';', i) : std::string_view::npos;
    const std::string_view entity =
        semicolon == std::string_view::npos ? "" : text.substr(i + 1, semicolon - i - 1);
    std::string character(NamedCharacter(entity));
    if (entity.size() >= 2 && entity.size() <= 7 && entity[0] == '#' &&
        std::all_of(entity.begin() + 1, entity.end(), [](char c) { return std::isdigit(c); })) {
      const unsigned long value = std::stoul(std::string(entity.substr(1)));
      if (value > 0 && value < 0x10000)
        character = CharsetConversion(
            std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}, UCS_2,
            UTF_8);
    }
    if (character.empty()) {
      out += text[i];
      continue;
    }
    out += character;
    i = semicolon;
  }
  return out;
}

// Text for XML, with the five characters it reserves escaped.
std::string XmlEscaped(std::string_view text) {
  return EscapeHtml(text);
}

// Every byte but letters, digits and a few marks as %XX, for a data:
// address that may stand in any attribute or CSS url().
std::string PercentEncoded(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' ||
        c == ':' || c == '=') {
      out += c;
      continue;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

}  // namespace

TCidPictures::TCidPictures(TMimePart& root) {
  std::vector<TMimePart*> pending{&root};
  while (!pending.empty()) {
    TMimePart* part = pending.back();
    pending.pop_back();
    for (int i = 0; i < part->GetSubPartCount(); ++i) pending.push_back(part->GetSubPart(i));
    const std::string id = BareId(part->ContentID);
    if (id.empty() || !SameText(part->Primary(), "image") || part->GetSubPartCount() > 0) continue;
    parts_.emplace(id, part);  // the first of one Content-ID wins
  }
}

std::string TCidPictures::DataAddress(TMimePart& part) {
  auto made = addresses_.find(&part);
  if (made != addresses_.end()) return made->second;
  std::string address;
  if (IsTiff(part)) {
    const std::string name = ToUtf8(part.FileName, part.TargetCharset);
    address = TiffPlaceholder(name.empty() ? BareId(part.ContentID) : name);
  } else {
    part.DecodeBytes();
    address = std::string("data:").append(DataType(part)).append(";base64,");
    address.append(EncodeBase64(part.DecodedLines.Release()));
  }
  return addresses_.emplace(&part, std::move(address)).first->second;
}

std::string TCidPictures::Resolve(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  std::size_t copied = 0;
  const std::string lower = LowerCase(html);
  // Each search goes on after the address it found, so that no byte is
  // read twice however the addresses follow each other.
  for (std::size_t at = lower.find("cid:"), end = 0; at != std::string::npos;
       at = lower.find("cid:", end)) {
    end = at + 4;
    if (at > 0 && std::isalnum(static_cast<unsigned char>(html[at - 1])) != 0) continue;
    end = AddressEnd(html, at + 4);
    const std::string id = PercentDecoded(html.substr(at + 4, end - at - 4));
    const auto found = parts_.find(id);
    if (found == parts_.end()) continue;
    out.append(html, copied, at - copied);
    out += DataAddress(*found->second);
    copied = end;
  }
  out.append(html, copied, std::string_view::npos);
  return out;
}

std::string WithTiffPlaceholders(std::string_view html, std::string_view folder_url) {
  if (folder_url.empty()) return std::string(html);
  std::string out;
  out.reserve(html.size());
  std::size_t copied = 0;
  for (std::size_t at = html.find(folder_url), end = 0; at != std::string_view::npos;
       at = html.find(folder_url, end)) {
    end = AddressEnd(html, at + folder_url.size());
    const std::string name =
        HtmlUnescaped(html.substr(at + folder_url.size(), end - at - folder_url.size()));
    if (!IsTiffName(name)) continue;
    out.append(html, copied, at - copied);
    out += TiffPlaceholder(name);
    copied = end;
  }
  out.append(html, copied, std::string_view::npos);
  return out;
}

// Appended rather than "..." + text: GCC 12 for i686 warns of a false
// overlap there.
std::string TiffPlaceholder(std::string_view name) {
  std::string label("TIFF picture \xE2\x80\x9C");
  label.append(RepairUtf8(name)).append("\xE2\x80\x9D");
  const std::size_t width = std::clamp<std::size_t>(label.size() * 8 + 24, 160, 800);
  std::string svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
  svg.append(std::to_string(width))
      .append("\" height=\"40\"><rect x=\".5\" y=\".5\" width=\"")
      .append(std::to_string(width - 1))
      .append(
          "\" height=\"39\" fill=\"#f4f4f4\" stroke=\"#999\"/><text x=\"12\" y=\"25\" "
          "font-family=\"sans-serif\" font-size=\"14\" fill=\"#333\">")
      .append(XmlEscaped(label))
      .append("</text></svg>");
  return std::string("data:image/svg+xml,").append(PercentEncoded(svg));
}

}  // namespace quendrix::host
