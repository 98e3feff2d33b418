/*
 * Writes bytes as text in the encodings mails use, holding no state between calls. Base64, UU and
 * XX share Sextets, which cuts three bytes into four 6-bit values, and differ in their alphabets
 * and in how they tell the true length. Both quoted-printable functions first turn each byte into
 * a whole piece, plain or escaped, and leave the breaking of lines to AppendSoftLines. Lines come
 * back without their line breaks.
 */
#include "tests/mailgen/encodings.h"

namespace quendrix::mailgen {

namespace {

constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kXX = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kHex = "0123456789ABCDEF";
constexpr std::size_t kQPLine = 76;
constexpr std::size_t kUULineBytes = 45;

// Past the end it reads 0, which fills up a last group of one or two bytes.
unsigned At(std::string_view bytes, std::size_t i) {
  return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u;
}

// "=" is byte 61, high half 3 and low half 13, so it becomes "=3D". The parameter is unsigned
// because a negative char would index before kHex.
std::string Escape(unsigned char byte) {
  return {'=', kHex[byte >> 4], kHex[byte & 15]};
}

// Appends pieces (each whole: a character or an escape) as soft lines of at
// most kQPLine characters, the "=" of a soft break included.
void AppendSoftLines(const std::vector<std::string>& pieces, bool soft_end, TLines& out) {
  std::string line;
  for (const std::string& piece : pieces) {
    // One place is kept for the "=": 75 characters and the soft break make 76. Pieces are never
    // split, so an escape stays on one line.
    if (line.size() + piece.size() > kQPLine - 1) {
      // A blank must not end a line (transport drops it): it goes on the
      // next line, escaped.
      std::string carried;
      // Blanks come off the back and go in at the front, which keeps their order: a line ending in
      // blank, tab carries "=20=09".
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
        carried.insert(0, Escape(static_cast<unsigned char>(line.back())));
        line.pop_back();
      }
      out.push_back(line + "=");
      line = carried;
    }
    // Data that happens to hold "--" and an enclosing boundary would end
    // the part there if a line opened with it, so no line opens with "-".
    line += line.empty() && piece == "-" ? Escape('-') : piece;
  }
  if (soft_end) line += "=";
  // Runs even without pieces, so empty input gives one line: empty, or "=" with soft_end.
  out.push_back(line);
}

// Four 6-bit values of up to three bytes at i.
void Sextets(std::string_view bytes, std::size_t i, unsigned (&v)[4]) {
  // "Man" (77, 97, 110) gives 19, 22, 5, 46; "M" alone gives 19, 16, 0, 0.
  const unsigned b0 = At(bytes, i), b1 = At(bytes, i + 1), b2 = At(bytes, i + 2);
  v[0] = b0 >> 2;
  v[1] = ((b0 & 3) << 4) | (b1 >> 4);
  v[2] = ((b1 & 15) << 2) | (b2 >> 6);
  v[3] = b2 & 63;
}

}  // namespace

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v[4];
    Sextets(bytes, i, v);
    out += kBase64[v[0]];
    out += kBase64[v[1]];
    // "=" stands where the group had no byte, so that padding is not read as zeros: "M" becomes
    // "TQ==".
    out += i + 1 < bytes.size() ? kBase64[v[2]] : '=';
    out += i + 2 < bytes.size() ? kBase64[v[3]] : '=';
  }
  return out;
}

TLines Base64Lines(std::string_view bytes, std::size_t width) {
  const std::string text = Base64(bytes);
  TLines lines;
  // width must not be 0, or the loop would never advance. Empty input gives no lines.
  for (std::size_t at = 0; at < text.size(); at += width) lines.push_back(text.substr(at, width));
  return lines;
}

TLines QuotedPrintableBytes(std::string_view bytes, bool soft_end) {
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    // A blank is escaped only as the last byte, where it would end the line; a tab always is,
    // unlike in QuotedPrintableLine.
    const bool plain =
        (byte > 32 && byte < 127 && byte != '=') || (byte == ' ' && i + 1 < bytes.size());
    pieces.push_back(plain ? std::string(1, static_cast<char>(byte)) : Escape(byte));
  }
  TLines lines;
  AppendSoftLines(pieces, soft_end, lines);
  return lines;
}

TLines QuotedPrintableLine(std::string_view line) {
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    const bool last = i + 1 == line.size();
    const bool plain = (byte >= 32 && byte < 127 && byte != '=' && !(last && byte == ' ')) ||
                       (byte == '\t' && !last);
    pieces.push_back(plain ? std::string(1, static_cast<char>(byte)) : Escape(byte));
  }
  TLines lines;
  AppendSoftLines(pieces, false, lines);
  return lines;
}

std::string UUEmptyLine(TUUZero zero) {
  // The character for length 0. With kBlankTrimmed that blank is itself lost, leaving an empty
  // line.
  return zero == TUUZero::kBackquote ? "`" : zero == TUUZero::kBlank ? " " : "";
}

TLines UULines(std::string_view bytes, TUUZero zero) {
  const char zero_char = zero == TUUZero::kBackquote ? '`' : ' ';
  const auto encode = [zero_char](unsigned value) {
    return value == 0 ? zero_char : static_cast<char>(32 + value);
  };
  TLines lines;
  for (std::size_t at = 0; at < bytes.size(); at += kUULineBytes) {
    const std::string_view chunk = bytes.substr(at, kUULineBytes);
    // The length character counts the real bytes, since the last group is always written as four
    // characters. A full line of 45 opens with "M" (32 + 45 = 77); the single byte "M" becomes
    // "!30``" with backquotes and "!30" when trimmed.
    std::string line(1, encode(static_cast<unsigned>(chunk.size())));
    for (std::size_t i = 0; i < chunk.size(); i += 3) {
      unsigned v[4];
      Sextets(chunk, i, v);
      for (unsigned value : v) line += encode(value);
    }
    if (zero == TUUZero::kBlankTrimmed) {
      while (line.size() > 1 && line.back() == ' ') line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

TLines XXLines(std::string_view bytes) {
  TLines lines;
  for (std::size_t at = 0; at < bytes.size(); at += kUULineBytes) {
    const std::string_view chunk = bytes.substr(at, kUULineBytes);
    // Length and data use the same alphabet here: a full line opens with kXX[45], "h", and zero is
    // "+", so no blanks arise that could be lost.
    std::string line(1, kXX[chunk.size()]);
    for (std::size_t i = 0; i < chunk.size(); i += 3) {
      unsigned v[4];
      Sextets(chunk, i, v);
      for (unsigned value : v) line += kXX[value];
    }
    lines.push_back(line);
  }
  return lines;
}

// Makes one word however long it gets, so the caller must limit the bytes. Any encoding letter but
// "B" or "b" is written as given, with the bytes Q encoded: "a b=" becomes "a_b=3D". A real "_" is
// escaped, as it would read back as a blank.
std::string EncodedWord(std::string_view charset, char encoding, std::string_view bytes) {
  std::string word = "=?" + std::string(charset) + "?" + encoding + "?";
  if (encoding == 'B' || encoding == 'b') {
    word += Base64(bytes);
  } else {
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte == ' ')
        word += '_';
      else if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
               (byte >= 'a' && byte <= 'z') || byte == '.' || byte == '-')
        word += c;
      else
        word += Escape(byte);
    }
  }
  return word + "?=";
}

std::string PercentEscaped(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    // Unsigned, so that bytes from 128 up index kHex rightly: 0xE9 becomes "%E9".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= 'a' && byte <= 'z') || byte == '-' || byte == '.' || byte == '_' || byte == '~')
      out += c;
    else
      out += {'%', kHex[byte >> 4], kHex[byte & 15]};
  }
  return out;
}

}  // namespace quendrix::mailgen
