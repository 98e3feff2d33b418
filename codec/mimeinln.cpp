#include "codec/mimeinln.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "codec/velcode.h"
#include "util/strutil.h"

namespace quendrix {
namespace {

// Ten ISO-8859 sets an encoded header is announced in; never the wider ones.
constexpr TMimeSetChar kHeaderCharsets = TMimeSetChar::Range(ISO_8859_1, ISO_8859_10);

bool OnlyBlanks(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

// Index of the "?" that closes the word opened by "=?" at `open`: the first
// "?" after the opener that is the third or a later one and stands before
// "=". npos when the word never closes.
std::size_t FindWordEnd(std::string_view value, std::size_t open) {
  int marks = 0;
  for (std::size_t i = open + 2; i + 1 < value.size(); ++i) {
    if (value[i] != '?') continue;
    ++marks;
    if (marks >= 3 && value[i + 1] == '=') return i;
  }
  return std::string_view::npos;
}

// The Q form: "_" is a blank, then quoted-printable (RFC 2047, 4.2).
std::string DecodeQWord(std::string_view text) {
  std::string spaced(text);
  for (char& c : spaced) {
    if (c == '_') c = ' ';
  }
  return DecodeQuotedPrintable(spaced);
}

// The bytes a word "=?charset?letter?text?=" carries and its charset; false
// when its letter is not B or Q or is not followed by "?".
bool DecodeWord(std::string_view word, std::string& bytes, TMimeChar& charset) {
  const std::string_view inner = word.substr(2, word.size() - 4);
  const std::size_t mark = inner.find('?');
  if (mark == std::string_view::npos || mark + 2 >= inner.size() || inner[mark + 2] != '?') {
    return false;
  }
  const char letter = inner[mark + 1];
  const std::string_view text = inner.substr(mark + 3);
  if (letter == 'B' || letter == 'b') {
    bytes = DecodeBase64(text);
  } else if (letter == 'Q' || letter == 'q') {
    bytes = DecodeQWord(text);
  } else {
    return false;
  }
  charset = GetCPFromID(inner.substr(0, mark));
  return true;
}

// Decoded bytes of a run of adjacent words in one charset, handed on as a
// whole: senders split a multi-byte character across two words, and
// converting each half alone would turn it into control bytes.
class TWordRun {
 public:
  explicit TWordRun(const TInlineWordSink& word) : word_(word) {}
  void Add(const std::string& bytes, TMimeChar charset) {
    if (!bytes_.empty() && charset != charset_) Flush();
    charset_ = charset;
    bytes_ += bytes;
  }
  void Flush() {
    if (!bytes_.empty()) word_(bytes_, charset_);
    bytes_.clear();
  }

 private:
  const TInlineWordSink& word_;
  TMimeChar charset_ = ISO_8859_1;
  std::string bytes_;
};

}  // namespace

void ReadEncodedWords(std::string_view value, const TInlineTextSink& text,
                      const TInlineWordSink& word) {
  TWordRun run(word);
  std::string bytes;
  TMimeChar charset = ISO_8859_1;
  std::size_t rest = 0;
  auto plain = [&](std::string_view piece) {
    run.Flush();
    if (!piece.empty()) text(piece);
  };
  while (true) {
    const std::size_t open = value.find("=?", rest);
    if (open == std::string_view::npos) break;
    const std::size_t close = FindWordEnd(value, open);
    if (close == std::string_view::npos) break;
    const std::string_view before = value.substr(rest, open - rest);
    if (!OnlyBlanks(before)) plain(before);
    const std::string_view encoded = value.substr(open, close + 2 - open);
    if (DecodeWord(encoded, bytes, charset)) {
      run.Add(bytes, charset);
    } else {
      plain(encoded);
    }
    rest = close + 2;
  }
  plain(value.substr(rest));
}

std::string InlineDecode(std::string_view value, TMimeChar cp) {
  std::string result;
  result.reserve(value.size());
  ReadEncodedWords(
      value, [&result](std::string_view text) { result += text; },
      [&result, cp](std::string_view bytes, TMimeChar charset) {
        result += CharsetConversion(bytes, charset, cp);
      });
  return result;
}

bool NeedInline(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 1 && byte <= 31) || byte >= 128 || SpecialChar.Contains(byte)) return true;
  }
  return false;
}

std::string InlineEncode(std::string_view value, TMimeChar cp, TMimeChar mime_p) {
  const std::string escaped = EncodeQuotedPrintable(CharsetConversion(value, cp, mime_p));
  const std::string charset = GetIDFromCP(mime_p);
  std::string word;
  word.reserve(escaped.size() * 3 + charset.size() + 7);
  word += "=?";
  word += charset;
  word += "?Q?";
  // Blanks go out as "=20"; the Q form's "_" for a blank is never written.
  for (const char c : escaped) {
    if (c == ' ') {
      word += "=20";
    } else {
      word += c;
    }
  }
  word += "?=";
  return word;
}

std::string InlineCodeEx(std::string_view value, TMimeChar cp) {
  if (!NeedInline(value)) return std::string(value);
  return InlineEncode(value, cp, IdealCharsetCoding(value, cp, kHeaderCharsets));
}

std::string InlineEmailEx(std::string_view value, TMimeChar cp) {
  const std::string name = GetEmailDesc(value);
  std::string address = GetEmailAddr(value);
  if (name.empty()) return address;
  const std::string encoded = InlineCodeEx(name, cp);
  std::string result;
  result.reserve(encoded.size() + address.size() + 4);
  result.append(1, '"').append(encoded).append("\"<").append(address).append(1, '>');
  return result;
}

}  // namespace quendrix
