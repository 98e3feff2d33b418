// TMimePart: decoding PartBody into DecodedLines and encoding it back
// (RFC 2045 sections 6.7 and 6.8).
#include <algorithm>
#include <optional>

#include "codec/velcode.h"
#include "mime/mimepart.h"
#include "platform/platform.h"
#include "util/strutil.h"

namespace quendrix {

namespace {

// Base64 bodies are written 54 bytes to a line: 72 characters.
constexpr std::size_t kBase64Chunk = 54;

// What a quoted-printable text body escapes: control bytes, "=" and 8-bit
// bytes. Blanks and the other specials stay readable.
constexpr TSpecials kTextBodySpecials = [] {
  TSpecials set;
  set.AddRange(0, 31);
  set.Add('=');
  set.AddRange(127, 255);
  return set;
}();

// Length of the next soft line taken from rest, at least max_line_length
// long: before the last "=" within the limit (an escape stays whole) or the
// last blank, whichever is later; at the limit when neither helps.
std::size_t SoftCut(std::string_view rest, int max_line_length) {
  const std::int32_t equals = RPosEx("=", rest, max_line_length);
  const std::int32_t blank = RPosEx(" ", rest, max_line_length);
  std::int32_t cut = max_line_length;
  if (equals != 0 || blank != 0) cut = (equals > blank ? equals : blank) - 1;
  if (cut == 0) cut = max_line_length;
  return static_cast<std::size_t>(cut);
}

std::string DecodeEachLine(const TLineList& lines, std::string (*decode)(std::string_view)) {
  std::string out;
  for (std::string_view line : lines) out += decode(line);
  return out;
}

// DecodeBase64Body of the text form, read where the lines stand: at once
// where they stand back to back in the mail (the decoder skips the line
// breaks between them as it skips every byte outside the alphabet), else
// line by line. The data ends at its padding. The bytes go through a small
// buffer that stays in the cache and are appended to a reserved string: a
// zero-filled string of the whole size would cost one more pass over memory.
void DecodeBase64Lines(const TLineList& lines, std::string& out) {
  constexpr std::size_t kStage = 4096;
  constexpr std::size_t kPiece = kStage / 3 * 4;  // decodes to at most kStage bytes
  const std::optional<std::string_view> whole = lines.ContiguousText();
  const std::size_t breaks = 2 * static_cast<std::size_t>(lines.Count());
  out.clear();
  out.reserve(Base64DecodedBound(whole ? whole->size() : lines.TextSize() - breaks));
  platform::AdviseLargeBuffer(out.data(), out.capacity());
  char stage[2 * kStage];
  char* end = stage;
  TSextetState state;
  state.ends_at_padding = true;
  auto decode = [&](std::string_view text) {
    while (!text.empty() && !state.ended) {
      const std::string_view piece = text.substr(0, kPiece);
      text.remove_prefix(piece.size());
      end = DecodeBase64Piece(piece, state, end);
      if (end - stage < static_cast<std::ptrdiff_t>(kStage)) continue;
      out.append(stage, end);
      end = stage;
    }
  };
  if (whole) {
    decode(*whole);
  } else {
    for (std::string_view line : lines) decode(line);
  }
  end = DecodeBase64End(state, end);
  out.append(stage, end);
}

// DecodeQuotedPrintable of the text form, decoded some lines at a time: an
// escape or a soft break never reaches past its line's own CR LF, so the
// text may be cut between any two lines.
std::string DecodeQuotedPrintableLines(const TLineList& lines) {
  constexpr std::size_t kBatch = 64 * 1024;
  std::string out;
  out.reserve(lines.TextSize());
  std::string batch;
  for (int i = 0; i < lines.Count(); ++i) {
    batch += lines[i];
    batch += "\r\n";
    if (batch.size() < kBatch && i + 1 < lines.Count()) continue;
    out += DecodeQuotedPrintable(batch);
    batch.clear();
  }
  return out;
}

// A full UU data line: the length character and 60 for 45 bytes.
constexpr std::size_t kFullUULine = 61;

}  // namespace

std::string DecodeUULines(const TLineList& lines) {
  std::string out;
  out.reserve(lines.TextSize() / 4 * 3);
  std::string short_line;
  for (std::string_view line : lines) {
    if (line.size() >= kFullUULine) {
      AppendDecodedUU(line, out);
      continue;
    }
    // "`" is UU's other zero: it stands in for the lost blanks, which the
    // decoder then pads on as zeros.
    short_line.assign(line);
    short_line += '`';
    AppendDecodedUU(short_line, out);
  }
  return out;
}

void AppendSoftLines(std::string_view line, int max_line_length, TLineList& out) {
  // RFC 2045 section 6.7 allows 76 characters a line, the soft break's "="
  // included, whatever the header lines may take; below four a piece could
  // not hold an escape and its soft break.
  const int limit = std::clamp(max_line_length, 4, kMaxQuotedPrintableLine);
  std::string_view rest = line;
  do {
    if (static_cast<long long>(rest.size()) <= limit) {
      out.Add(std::string(rest));
      return;
    }
    const std::size_t cut = SoftCut(rest, limit - 1);
    std::string piece(rest.substr(0, cut));
    rest.remove_prefix(cut);
    if (!rest.empty()) piece += '=';
    out.Add(std::move(piece));
  } while (!rest.empty());
}

bool TMimePart::HasRawTextBody() const {
  return EncodingCode != ME_UU && EncodingCode != ME_XX;
}

std::string TMimePart::DecodeTextBody() const {
  return DecodeTransfer(PartBody, EncodingCode);
}

void TMimePart::EncodeTextBody(std::string_view bytes) {
  PartBody.Clear();
  switch (EncodingCode) {
    case ME_BASE64:
      for (std::size_t at = 0; at < bytes.size(); at += kBase64Chunk)
        PartBody.Add(EncodeBase64(bytes.substr(at, kBase64Chunk)));
      return;
    case ME_QUOTED_PRINTABLE:
      EncodeQuotedPrintableText(bytes);
      return;
    default:
      PartBody.SetText(bytes);
  }
}

// Every line of the text escaped and soft-broken; a text without a final
// line break ends in a soft break, so that decoding adds none.
void TMimePart::EncodeQuotedPrintableText(std::string_view bytes) {
  const TLineList lines(bytes);
  for (std::string_view line : lines)
    AppendSoftLines(EncodeTriplet(line, '=', kTextBodySpecials), MaxLineLength, PartBody);
  const bool open_end = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
  if (open_end && !PartBody.Empty()) {
    const int last = PartBody.Count() - 1;
    PartBody.Set(last, std::string(PartBody[last]) + "=");
  }
}

void TMimePart::DecodePart() {
  DecodePart(std::string());
}

void TMimePart::DecodePart(std::string storage) {
  DecodeInto(std::move(storage), PrimaryCode == MP_TEXT);
}

void TMimePart::DecodeBytes(std::string storage) {
  DecodeInto(std::move(storage), false);
}

void TMimePart::DecodeInto(std::string storage, bool convert) {
  DecodedLines.Clear();
  std::string decoded = std::move(storage);
  decoded.clear();
  if (EncodingCode == ME_BASE64) {
    // The lines as read stand where the mail has them; the blanks at
    // their ends are no digits either.
    DecodeBase64Lines(BodyAsRead(), decoded);
  } else if (EncodingCode == ME_7BIT || EncodingCode == ME_8BIT) {
    decoded = BodyAsRead().Text();
  } else {
    decoded = DecodeTransfer(PartBody, EncodingCode);
  }
  if (convert) decoded = CharsetConversion(decoded, CharsetCode, TargetCharset);
  DecodedLines.Assign(std::move(decoded));
}

std::string TMimePart::DecodeTransfer(const TLineList& lines, TMimeEncoding encoding) {
  std::string decoded;
  switch (encoding) {
    case ME_QUOTED_PRINTABLE:
      return DecodeQuotedPrintableLines(lines);
    case ME_BASE64:
      DecodeBase64Lines(lines, decoded);
      return decoded;
    case ME_UU:
      return DecodeUULines(lines);
    case ME_XX:
      return DecodeEachLine(lines, DecodeXX);
    case ME_7BIT:
    case ME_8BIT:
      break;
  }
  return lines.Text();
}

void AppendEncodedText(const TLineList& text, TMimeEncoding encoding, int max_line_length,
                       TLineList& out) {
  if (encoding == ME_BASE64) {
    const std::string bytes = text.Text();
    for (std::size_t at = 0; at < bytes.size(); at += kBase64Chunk)
      out.Add(EncodeBase64(std::string_view(bytes).substr(at, kBase64Chunk)));
    return;
  }
  for (std::string_view line : text) {
    std::string escaped = EncodeTriplet(line, '=', kTextBodySpecials);
    // A blank at a line's end is transport padding to a reader (RFC 2045
    // section 6.7 rule 3): written as an escape, it stays.
    if (escaped.ends_with(' ') || escaped.ends_with('\t')) {
      const char last = escaped.back();
      escaped.pop_back();
      escaped += last == ' ' ? "=20" : "=09";
    }
    AppendSoftLines(escaped, max_line_length, out);
  }
}

void TMimePart::EncodePart() {
  if (EncodingCode == ME_UU || EncodingCode == ME_XX) SetEncoding("base64");
  PartBody.Clear();
  DecodedLines.Seek(0);
  if (PrimaryCode == MP_MULTIPART || PrimaryCode == MP_MESSAGE) {
    PartBody.SetText(DecodedLines.Bytes());
  } else if (EncodingCode == ME_BASE64) {
    EncodeBase64Body();
  } else {
    EncodeLineBody();
  }
  DecodedLines.Seek(DecodedLines.Size());
}

// Each chunk is converted by itself, so a multi-byte character cut by a
// chunk boundary is handled as the converter handles a broken character.
void TMimePart::EncodeBase64Body() {
  const std::string_view bytes = DecodedLines.Bytes();
  PartBody.Reserve((bytes.size() + kBase64Chunk - 1) / kBase64Chunk);
  for (std::size_t at = 0; at < bytes.size(); at += kBase64Chunk) {
    const std::string_view chunk = bytes.substr(at, kBase64Chunk);
    if (PrimaryCode == MP_TEXT) {
      PartBody.Add(EncodeBase64(CharsetConversion(chunk, TargetCharset, CharsetCode)));
    } else {
      PartBody.Add(EncodeBase64(chunk));
    }
  }
}

// 7bit, 8bit and quoted-printable: a text part line by line, a binary part as
// one line holding every byte. A 7bit text part is written unconverted.
void TMimePart::EncodeLineBody() {
  TLineList source;
  if (PrimaryCode == MP_TEXT) {
    source.SetText(DecodedLines.Bytes());
  } else {
    source.Add(DecodedLines.Bytes());
  }
  const bool quoted = EncodingCode == ME_QUOTED_PRINTABLE;
  for (int i = 0; i < source.Count(); ++i) {
    std::string line(source[i]);
    if (PrimaryCode == MP_TEXT && EncodingCode != ME_7BIT)
      line = CharsetConversion(line, TargetCharset, CharsetCode);
    if (!quoted) {
      PartBody.Add(std::move(line));
    } else if (PrimaryCode == MP_TEXT) {
      AppendSoftLines(EncodeTriplet(line, '=', kTextBodySpecials), MaxLineLength, PartBody);
    } else {
      AppendSoftLines(EncodeQuotedPrintable(line), MaxLineLength, PartBody);
    }
  }
  // A binary body ends with a soft break, so decoding adds no line break.
  if (PrimaryCode != MP_TEXT && quoted) {
    const int last = PartBody.Count() - 1;
    PartBody.Set(last, std::string(PartBody[last]) + '=');
  }
}

}  // namespace quendrix
