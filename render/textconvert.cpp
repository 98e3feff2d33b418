// Plain text shown as HTML, and the collected pictures put into an HTML part.
#include "codec/velcode.h"
#include "render/renderstate.h"
#include "render/snippetcharset.h"
#include "render/textbody.h"
#include "util/strutil.h"

namespace quendrix {

namespace {

constexpr std::string_view kOpening = "<HTML><BODY><PRE>";
constexpr std::string_view kClosing = "</PRE></BODY></HTML>";

// The part's Content-Type made text/html, keeping the charset its text was
// read and escaped in (without it a UTF-8 text would show as garbage); the
// other parameters go. Every line that begins "Content-Type", with its
// folded continuation, gives way to the one new line: a second or a
// malformed one, whose charset the model did not read, would give a viewer
// another charset than the one the text was escaped for.
void RelabelAsHtml(TMimePart& part) {
  const int first = IndexByBegin("CONTENT-TYPE", part.Headers);
  std::string line = "CONTENT-TYPE: text/html;";
  if (first < 0) {
    part.Headers.Add(std::move(line));
    return;
  }
  std::string charset = part.Charset();
  std::erase(charset, '"');
  // The reader upper-cases the name; the label keeps it as the mail wrote it.
  for (std::string_view header : part.Headers) {
    if (!StartsWithText(header, "CONTENT-TYPE:")) continue;
    std::string written = GetParameter(header, "charset=");
    std::erase(written, '"');
    if (SameText(written, charset)) charset = written;
  }
  if (!charset.empty()) line += " charset=\"" + charset + "\"";
  TLineList headers;
  const int count = part.Headers.Count();
  for (int i = 0; i < count; ++i) {
    if (!StartsWithText(part.Headers[i], "CONTENT-TYPE")) {
      headers.Add(std::string(part.Headers[i]));
      continue;
    }
    if (i == first) headers.Add(line);
    while (i + 1 < count &&
           (part.Headers[i + 1].starts_with(' ') || part.Headers[i + 1].starts_with('\t')))
      ++i;
  }
  part.Headers = std::move(headers);
}

// Mail text cannot become live markup in the host's view: its "<", ">" and
// "&" are escaped.
void EscapeBody(TMimePart& part) {
  if (!HasRawTextBody(part)) return;
  bool changed = false;
  const std::string escaped =
      EscapeHtmlText(DecodeTextBody(part), TextCharsetOf(part), part.Charset(), changed);
  if (changed) EncodeTextBody(part, escaped);
}

// A UU or XX text body decoded to its bytes and the part made Base64, so
// that its text is escaped like any other: a viewer that decodes it would
// otherwise show the mail's markup live.
void RecodeAsBase64(TMimePart& part) {
  std::string bytes;
  if (part.EncodingCode == ME_UU) {
    bytes = DecodeUULines(part.PartBody);
  } else {
    for (std::string_view line : part.PartBody) bytes += DecodeXX(line);
  }
  part.SetEncoding("base64");
  const int index = IndexByBegin("CONTENT-TRANSFER-ENCODING", part.Headers);
  if (index >= 0)
    part.Headers.Set(index, "Content-Transfer-Encoding: base64");
  else
    part.Headers.Add("Content-Transfer-Encoding: base64");
  EncodeTextBody(part, bytes);
}

// The whole body wrapped and written again in one go: a Base64 body, and
// any UCS-2 or UCS-4 body, whose wrappers are text of the part's own
// charset. A trailing half unit is no character and would shift the
// closing text off its units; a byte-order mark stays first.
void WrapWholeBody(TMimePart& part) {
  const TMimeChar charset = TextCharsetOf(part);
  bool changed = false;
  std::string body = EscapeHtmlText(DecodeTextBody(part), charset, part.Charset(), changed);
  std::string_view mark;
  if (charset == UCS_2 || charset == UCS_4) {
    const std::size_t unit = charset == UCS_2 ? 2 : 4;
    body.resize(body.size() - body.size() % unit);
    const std::string bom =
        charset == UCS_2 ? std::string("\xFF\xFE") : std::string("\xFF\xFE\0\0", 4);
    if (body.starts_with(bom)) mark = std::string_view(body).substr(0, unit);
  }
  std::string text(mark);
  text += AsciiInCharset(kOpening, charset);
  text.append(body, mark.size());
  text += AsciiInCharset(kClosing, charset);
  EncodeTextBody(part, text);
}

}  // namespace

void TRenderState::ConvertTextPart(TMimePart& Sender, const TWalkContext& Context) {
  if (!SameText(Sender.Primary(), "text") || !SameText(Sender.Secondary, "plain")) return;
  if (Context.Sealed) return;
  HasHtml = true;
  RelabelAsHtml(Sender);
  Sender.Secondary = "html";
  if (!HasRawTextBody(Sender)) RecodeAsBase64(Sender);
  const TMimeChar charset = TextCharsetOf(Sender);
  const bool wide = charset == UCS_2 || charset == UCS_4;
  if (Sender.EncodingCode == ME_BASE64 || (wide && HasRawTextBody(Sender))) {
    WrapWholeBody(Sender);
    return;
  }
  EscapeBody(Sender);
  const bool qp = Sender.EncodingCode == ME_QUOTED_PRINTABLE;
  Sender.PartBody.Insert(0, qp ? EncodeQuotedPrintable(kOpening) : std::string(kOpening));
  Sender.PartBody.Add(qp ? EncodeQuotedPrintable(kClosing) : std::string(kClosing));
}

void TRenderState::InsertHtml(TMimePart& Sender, const TWalkContext& Context) {
  if (HtmlInserted) return;
  if (!SameText(Sender.Primary(), "text") || !SameText(Sender.Secondary, "html")) return;
  // A sealed HTML part takes no snippet: the pictures get a part of their own.
  if (Context.Sealed) return;
  HtmlInserted = true;
  if (!HasRawTextBody(Sender)) {
    Sender.DecodePart();
    Sender.DecodedLines.Assign(Sender.DecodedLines.Bytes() + Html);
    Sender.EncodePart();
    return;
  }
  std::string text = DecodeTextBody(Sender);
  text += SnippetsInCharset(Html, Sender.Charset());
  EncodeTextBody(Sender, text);
}

}  // namespace quendrix
