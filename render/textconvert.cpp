// Plain text shown as HTML, and the collected pictures put into an HTML part.
#include "renderstate.h"
#include "strutil.h"
#include "textbody.h"
#include "velcode.h"

namespace quendrix {

namespace {

constexpr std::string_view kOpening = "<HTML><BODY><PRE>";
constexpr std::string_view kClosing = "</PRE></BODY></HTML>";

// The part's Content-Type line made text/html, keeping the charset the text
// is written in (without it a UTF-8 text would show as garbage); the other
// parameters of the old line go.
void RelabelAsHtml(TMimePart& part) {
  const int index = IndexByBegin("CONTENT-TYPE", part.Headers);
  std::string line = "CONTENT-TYPE: text/html;";
  if (index >= 0) {
    std::string charset = GetParameter(part.Headers[index], "charset=");
    std::erase(charset, '"');
    if (!charset.empty()) line += " charset=\"" + charset + "\"";
    part.Headers.Set(index, std::move(line));
  } else {
    part.Headers.Add(std::move(line));
  }
}

// Mail text cannot become live markup in the host's view: its "<", ">" and
// "&" are escaped. A UU or XX body is left as it came (its lines are code).
void EscapeBody(TMimePart& part) {
  if (!HasRawTextBody(part)) return;
  bool changed = false;
  const std::string escaped = EscapeHtmlText(DecodeTextBody(part), part.CharsetCode, changed);
  if (changed) EncodeTextBody(part, escaped);
}

}  // namespace

void TRenderState::ConvertTextPart(TMimePart& Sender) {
  if (!SameText(Sender.Primary(), "text") || !SameText(Sender.Secondary, "plain")) return;
  HasHtml = true;
  RelabelAsHtml(Sender);
  Sender.Secondary = "html";
  if (Sender.EncodingCode == ME_BASE64) {
    bool changed = false;
    std::string text(kOpening);
    text += EscapeHtmlText(DecodeTextBody(Sender), Sender.CharsetCode, changed);
    text += kClosing;
    EncodeTextBody(Sender, text);
    return;
  }
  EscapeBody(Sender);
  const bool qp = Sender.EncodingCode == ME_QUOTED_PRINTABLE;
  Sender.PartBody.Insert(0, qp ? EncodeQuotedPrintable(kOpening) : std::string(kOpening));
  Sender.PartBody.Add(qp ? EncodeQuotedPrintable(kClosing) : std::string(kClosing));
}

void TRenderState::InsertHtml(TMimePart& Sender) {
  if (HtmlInserted) return;
  if (!SameText(Sender.Primary(), "text") || !SameText(Sender.Secondary, "html")) return;
  HtmlInserted = true;
  if (!HasRawTextBody(Sender)) {
    Sender.DecodePart();
    Sender.DecodedLines.Assign(Sender.DecodedLines.Bytes() + Html);
    Sender.EncodePart();
    return;
  }
  // ISO_8859_1 also stands for every charset the model does not know (GBK
  // among them): the ANSI bytes are then kept as they are.
  std::string text = DecodeTextBody(Sender);
  text += Sender.CharsetCode == ISO_8859_1
              ? Html
              : CharsetConversion(Html, Sender.TargetCharset, Sender.CharsetCode);
  EncodeTextBody(Sender, text);
}

}  // namespace quendrix
