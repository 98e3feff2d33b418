/*
 * Chooses the charset of a text part or header value and turns the text into well-formed UTF-8.
 * TextPartCharset and HeaderToUtf8 share UnlabelledCharset, which judges by the bytes alone where
 * no label helps. ToUtf8 then converts, and RepairUtf8 goes over the result, so a wrong choice can
 * give wrong characters but not ill-formed output.
 */
#include "host/preview_text.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "codec/mimeinln.h"
#include "codec/velchar.h"
#include "util/strutil.h"

namespace quendrix::host {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";
constexpr char kEscape = '\x1B';

bool HasEightBit(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The ISO-2022 set for 7-bit text with escapes: legacy when it is one
// (ISO-2022-KR mail stays Korean), else ISO-2022-JP, by far the most common.
TMimeChar Iso2022Charset(TMimeChar legacy) {
  if (StartsWithText(GetIDFromCP(legacy), "ISO-2022-")) return legacy;
  return GetCPFromID("ISO-2022-JP");
}

// The charset of unlabelled text, judged by its bytes.
TMimeChar UnlabelledCharset(std::string_view text, TMimeChar legacy) {
  const bool eight_bit = HasEightBit(text);
  // ESC is tested before UTF-8 because ISO-2022 text has no byte above 0x7F and would pass as
  // plain ASCII, its escapes left unread.
  if (!eight_bit && text.find(kEscape) != std::string_view::npos) return Iso2022Charset(legacy);
  if (!eight_bit || IsUtf8(text)) return UTF_8;
  return legacy;
}

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.' ||
         c == ':';
}

// The name after "charset" in one <meta> tag (lower case), or empty.
std::string CharsetOfTag(std::string_view tag) {
  const std::size_t at = tag.find("charset");
  if (at == std::string_view::npos) return {};
  std::size_t i = at + 7;
  const auto skip_blanks = [&] {
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n'))
      ++i;
  };
  skip_blanks();
  if (i >= tag.size() || tag[i] != '=') return {};
  ++i;
  skip_blanks();
  // In the http-equiv form the quote stands before the whole content value, so none follows the
  // equals sign; the closing quote ends the name because IsNameChar refuses it.
  if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) ++i;
  const std::size_t start = i;
  while (i < tag.size() && IsNameChar(tag[i])) ++i;
  return std::string(tag.substr(start, i - start));
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string RepairUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) {
      out += kReplacement;
      // Just one byte is passed over, so good text after a broken sequence survives: \xE2\x82z
      // gives two replacement characters and then z.
      ++at;
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}

std::string ToUtf8(std::string_view text, TMimeChar charset) {
  if (charset == UTF_8) return RepairUtf8(text);
  // UCS-2 and UTF-7 may carry lone surrogates, which UTF-8 must not.
  return RepairUtf8(CharsetConversion(text, charset, UTF_8));
}

std::string MetaCharset(std::string_view html) {
  const std::string head = LowerCase(html.substr(0, std::min<std::size_t>(html.size(), 1024)));
  const std::string_view view = head;
  for (std::size_t meta = view.find("<meta"); meta != std::string_view::npos;
       meta = view.find("<meta", meta + 5)) {
    const std::size_t end = view.find('>', meta);
    const std::string_view tag =
        view.substr(meta, end == std::string_view::npos ? std::string_view::npos : end - meta);
    std::string name = CharsetOfTag(tag);
    // A tag without a charset, such as one for the viewport, does not end the search.
    if (!name.empty()) return name;
  }
  return {};
}

TMimeChar TextPartCharset(std::string_view declared, std::string_view body, bool html,
                          TMimeChar legacy) {
  const bool ascii_label = declared.empty() || SameText(declared, "us-ascii");
  // ESC counts as a sign of another charset although it is itself ASCII: ISO-2022 text has no
  // 8-bit byte to show it by.
  const bool plain_bytes = !HasEightBit(body) && body.find(kEscape) == std::string_view::npos;
  // Without such bytes the declared name stands, even an empty one.
  if (!ascii_label || plain_bytes) return GetCPFromID(declared);
  if (html) {
    const std::string named = MetaCharset(body);
    if (!named.empty()) return GetCPFromID(named);
  }
  return UnlabelledCharset(body, legacy);
}

std::string HeaderToUtf8(std::string_view value, TMimeChar legacy) {
  // The pieces first: the text outside the words is judged as a whole.
  struct Piece {
    std::string bytes;
    TMimeChar charset;
    bool word;
  };
  std::vector<Piece> pieces;
  std::string outside;
  ReadEncodedWords(
      value,
      [&](std::string_view text) {
        outside += text;
        // ISO_8859_1 only fills the field here; the loop below reads a piece that is no word in
        // text_charset.
        pieces.push_back({std::string(text), ISO_8859_1, false});
      },
      [&](std::string_view bytes, TMimeChar charset) {
        pieces.push_back({std::string(bytes), charset, true});
      });
  // This has to wait until ReadEncodedWords has handed over the whole value. If one raw stretch is
  // UTF-8 and another holds a lone \xE9, the joined text is not UTF-8, and both are read in
  // legacy.
  const TMimeChar text_charset = UnlabelledCharset(outside, legacy);
  std::string out;
  for (const Piece& piece : pieces)
    out += ToUtf8(piece.bytes, piece.word ? piece.charset : text_charset);
  return RepairUtf8(out);
}

bool IsLegacyCharset(TMimeChar charset) {
  return charset != UTF_8 && charset != UTF_7 && charset != UCS_2 && charset != UCS_4;
}

}  // namespace quendrix::host
