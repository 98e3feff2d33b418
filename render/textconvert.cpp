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

// Mail text cannot become live markup in the host's view: its "<", ">" and
// "&" are escaped.
void EscapeBody(TMimePart& part) {
  if (!part.HasRawTextBody()) return;
  bool changed = false;
  const std::string escaped =
      EscapeHtmlText(part.DecodeTextBody(), TextCharsetOf(part), part.Charset(), changed);
  if (changed) part.EncodeTextBody(escaped);
}

// The whole body wrapped and written again in one go: a Base64 body, and
// any UCS-2 or UCS-4 body, whose wrappers are text of the part's own
// charset. A trailing half unit is no character and would shift the
// closing text off its units; a byte-order mark stays first.
void WrapWholeBody(TMimePart& part) {
  const TMimeChar charset = TextCharsetOf(part);
  bool changed = false;
  std::string body = EscapeHtmlText(part.DecodeTextBody(), charset, part.Charset(), changed);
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
  part.EncodeTextBody(text);
}

}  // namespace

void TRenderState::ConvertTextPart(TMimePart& Sender, const TWalkContext& Context) {
  if (!SameText(Sender.Primary(), "text") || !SameText(Sender.Secondary, "plain")) return;
  if (Context.Sealed) return;
  HasHtml = true;
  Sender.RelabelType("text/html");
  // A UU or XX text body is made Base64, so that its text is escaped like
  // any other: a viewer that decodes it would otherwise show the mail's
  // markup live.
  if (!Sender.HasRawTextBody()) Sender.Recode("base64");
  const TMimeChar charset = TextCharsetOf(Sender);
  const bool wide = charset == UCS_2 || charset == UCS_4;
  if (Sender.EncodingCode == ME_BASE64 || (wide && Sender.HasRawTextBody())) {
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
  if (!Sender.HasRawTextBody()) {
    Sender.DecodePart();
    Sender.DecodedLines.Assign(Sender.DecodedLines.Bytes() + Html);
    Sender.EncodePart();
    return;
  }
  std::string text = Sender.DecodeTextBody();
  text += SnippetsInCharset(Html, Sender.Charset());
  Sender.EncodeTextBody(text);
}

}  // namespace quendrix
