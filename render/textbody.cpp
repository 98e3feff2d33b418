#include "textbody.h"

#include "velcode.h"

namespace quendrix {

namespace {

constexpr std::size_t kBase64Chunk = 54;
constexpr char kEsc = 0x1B;
constexpr char kShiftOut = 0x0E;
constexpr char kShiftIn = 0x0F;

// What a quoted-printable text body escapes: control bytes, "=" and 8-bit
// bytes. Blanks stay readable.
constexpr TSpecials kTextBodySpecials = [] {
  TSpecials set;
  set.AddRange(0, 31);
  set.Add('=');
  set.AddRange(127, 255);
  return set;
}();

void EncodeQuotedPrintableBody(TMimePart& part, std::string_view bytes) {
  const TLineList lines(bytes);
  for (std::string_view line : lines)
    AppendSoftLines(EncodeTriplet(line, '=', kTextBodySpecials), part.MaxLineLength, part.PartBody);
  const bool open_end = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
  if (open_end && !part.PartBody.Empty()) {
    const int last = part.PartBody.Count() - 1;
    part.PartBody.Set(last, std::string(part.PartBody[last]) + "=");
  }
}

std::string EscapeBytes(std::string_view text, bool& changed) {
  std::string out;
  out.reserve(text.size());
  bool double_byte = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == kEsc && i + 1 < text.size()) {
      if (text[i + 1] == '$') double_byte = true;
      if (text[i + 1] == '(') double_byte = false;
    }
    if (c == kShiftOut) double_byte = true;
    if (c == kShiftIn) double_byte = false;
    const char* entity = nullptr;
    if (!double_byte) entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
    if (entity == nullptr) {
      out += c;
      continue;
    }
    out += entity;
    changed = true;
  }
  return out;
}

}  // namespace

bool HasRawTextBody(const TMimePart& part) {
  return part.EncodingCode != ME_UU && part.EncodingCode != ME_XX;
}

std::string DecodeTextBody(const TMimePart& part) {
  switch (part.EncodingCode) {
    case ME_BASE64:
      return DecodeBase64(part.PartBody.Text());
    case ME_QUOTED_PRINTABLE:
      return DecodeQuotedPrintable(part.PartBody.Text());
    default:
      return part.PartBody.Text();
  }
}

void EncodeTextBody(TMimePart& part, std::string_view bytes) {
  part.PartBody.Clear();
  switch (part.EncodingCode) {
    case ME_BASE64:
      for (std::size_t at = 0; at < bytes.size(); at += kBase64Chunk)
        part.PartBody.Add(EncodeBase64(bytes.substr(at, kBase64Chunk)));
      return;
    case ME_QUOTED_PRINTABLE:
      EncodeQuotedPrintableBody(part, bytes);
      return;
    default:
      part.PartBody.SetText(bytes);
  }
}

std::string EscapeHtmlText(std::string_view text, TMimeChar charset, bool& changed) {
  if (charset != UCS_2 && charset != UCS_4) return EscapeBytes(text, changed);
  bool any = false;
  const std::string escaped = EscapeBytes(CharsetConversion(text, charset, UTF_8), any);
  if (!any) return std::string(text);
  changed = true;
  return CharsetConversion(escaped, UTF_8, charset);
}

}  // namespace quendrix
