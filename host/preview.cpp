#include "host/preview.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "host/hostsystem.h"
#include "host/preview_pictures.h"
#include "host/preview_text.h"
#include "mime/mimemess.h"
#include "util/velutil.h"

namespace quendrix::host {

namespace {

// Every occurrence of from in text replaced by to, in one pass.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start);
    out += to;
    start = at + from.size();
  }
  out.append(text, start, std::string::npos);
  return out;
}

bool IsText(const TMimePart& part, const char* secondary) {
  return part.PrimaryCode == MP_TEXT && SameText(part.Secondary, secondary);
}

// A text/html or text/plain part, or one read as text though its type is
// not (a delivery report's status, a broken Content-Type, a multipart
// without parts), which is shown as plain text.
bool IsShownText(const TMimePart& part) {
  return part.GetSubPartCount() == 0 &&
         (IsText(part, "html") || IsText(part, "plain") || part.ReadAsText());
}

// The alternative of a multipart/alternative that is shown: the last one
// this page can show (RFC 2046, 5.1.4), a text or a nested multipart.
TMimePart* ChosenAlternative(const TMimePart& alternative) {
  for (int i = alternative.GetSubPartCount() - 1; i >= 0; --i) {
    TMimePart* child = alternative.GetSubPart(i);
    if (child->GetSubPartCount() > 0 || IsShownText(*child)) return child;
  }
  return nullptr;
}

// The text parts the page shows, in the order of the mail, without
// recursion: every text/html and text/plain part, but of the alternatives
// of a multipart/alternative only the one chosen.
std::vector<TMimePart*> ShownParts(TMimePart& root) {
  std::vector<TMimePart*> found;
  std::vector<TMimePart*> pending{&root};
  while (!pending.empty()) {
    TMimePart* part = pending.back();
    pending.pop_back();
    if (IsShownText(*part)) found.push_back(part);
    if (part->PrimaryCode == MP_MULTIPART && SameText(part->Secondary, "alternative")) {
      if (TMimePart* chosen = ChosenAlternative(*part)) pending.push_back(chosen);
      continue;
    }
    for (int i = part->GetSubPartCount() - 1; i >= 0; --i) pending.push_back(part->GetSubPart(i));
  }
  return found;
}

// The body with its transfer encoding undone, still in its own charset.
std::string RawBody(TMimePart& part) {
  part.DecodeBytes();
  return part.DecodedLines.Release();
}

// The charset raw 8-bit header bytes are read in: the first a text part of
// the mail names, as the writer's program most likely used it for the
// header too, else the system's.
TMimeChar LegacyCharset(const std::vector<TMimePart*>& parts) {
  for (const TMimePart* part : parts) {
    if (part->Charset().empty() || SameText(part->Charset(), "us-ascii")) continue;
    if (IsLegacyCharset(part->CharsetCode)) return part->CharsetCode;
  }
  return GetCurCP();
}

// Every value of the header field name (ignoring case), joined with ", ":
// a second From or Subject is shown too, not hidden behind the first.
std::string FieldText(const TLineList& headers, std::string_view name, TMimeChar legacy) {
  std::string text;
  for (const std::string_view line : headers) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !SameText(TrimView(line.substr(0, colon)), name))
      continue;
    const std::string value = Trim(HeaderToUtf8(line.substr(colon + 1), legacy));
    if (value.empty()) continue;
    if (!text.empty()) text += ", ";
    text += value;
  }
  return text;
}

// From, To, Cc, Subject and Date as the mail has them, decoded, each only
// when the mail has it. The Date is the mail's own text: rewriting it would
// move it into another zone and drop what the parser does not keep.
std::string HeaderRows(const TLineList& headers, TMimeChar legacy) {
  std::string rows;
  for (const char* name : {"From", "To", "Cc", "Subject", "Date"}) {
    const std::string value = FieldText(headers, name, legacy);
    if (value.empty()) continue;
    rows += "<tr><th>" + std::string(name) + "</th><td>" + EscapeHtml(value) + "</td></tr>\n";
  }
  return rows.empty() ? rows : "<table class=\"header\">\n" + rows + "</table>\n";
}

// What the mail documents inside the page may do: nothing runs, nothing is
// fetched but the local pictures (file:) and inline styles, no form posts,
// no frame loads a page, and no <base> moves the links.
constexpr const char* kFramePolicy =
    "default-src 'none'; img-src file: data:; style-src 'unsafe-inline'; frame-src 'none'; "
    "form-action 'none'; base-uri 'none'";

// The page's own script: after the page has loaded, and when the window is
// resized, each frame gets the height of its content. It reaches into the
// frames because they keep the page's origin; no script of the mail runs
// there, so nothing in them can answer.
constexpr const char* kFitScript = R"JS((() => {
  // Read through the prototype: a mail's <img name="documentElement"> would
  // shadow the document's own property.
  const rootOf = Object.getOwnPropertyDescriptor(Document.prototype, "documentElement").get;
  const fit = (frame) => {
    const doc = frame.contentDocument;
    const root = doc && rootOf.call(doc);
    if (!root) return;
    frame.style.height = "0";
    const height = root.scrollHeight;
    frame.style.height = height + "px";
    // A horizontal scroll bar takes its height from the content.
    frame.style.height = height + frame.clientHeight - root.clientHeight + "px";
  };
  const fitAll = () => {
    for (const frame of document.querySelectorAll("iframe.part")) {
      try {
        fit(frame);
      } catch (error) {
        // A frame that cannot be measured keeps the height it has.
      }
    }
  };
  addEventListener("load", fitAll);
  addEventListener("resize", fitAll);
})();
)JS";

// The page's policy: the frames' one, and the fit script alone, pinned by
// its SHA-256 (base64); any other script, the mail's included, is refused.
// A frame's document is under both policies, its own naming no script.
// Change kFitScript and this changes: the Chromium test says to what.
constexpr const char* kFitScriptHash = "'sha256-7QOQt84lvdU1z+SiJ3QkvEi/lXGiqncRfp9OCo5K3i8='";

std::string PolicyMeta(const std::string& policy) {
  return "<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\">";
}

// One HTML part as its own document in a sandboxed frame, as a careful mail
// client shows it: the sandbox forbids scripts, forms, plug-ins, the
// navigation of the top page and refreshing; the policy, remote loads. The
// frame keeps the page's origin (without scripts that gives it no power) so
// that it may show the pictures from the local folder and the page can
// measure it. Its document carries the policy too, so the policy holds
// wherever it is shown.
std::string MailFrame(const std::string& html) {
  const std::string document =
      "<!DOCTYPE html>\n<meta charset=\"utf-8\">" + PolicyMeta(kFramePolicy) + "\n" + html;
  return "<iframe class=\"part\" sandbox=\"allow-same-origin\" title=\"HTML part\" srcdoc=\"" +
         EscapeHtml(document) + "\"></iframe>\n";
}

// An HTML part as UTF-8, its picture paths made file: URLs. The paths are
// found in the forms the temporary folder can take in the converted text:
// read in the part's charset, in the system's, or as UTF-8.
std::string HtmlForFrame(const std::string& body, TMimeChar charset, const std::string& folder) {
  std::string html = ToUtf8(body, charset);
  std::vector<std::string> forms{ToUtf8(folder, charset), ToUtf8(folder, GetCurCP())};
  if (IsUtf8(folder)) forms.push_back(folder);
  std::sort(forms.begin(), forms.end());
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
  for (const std::string& form : forms) html = ReplaceAll(html, form, FileUrl(folder));
  return html;
}

// The parts as the page shows them. HTML drops a line break right after
// <pre>: one more is written, so that an empty first line is not lost. The
// pictures an HTML part names by Content-ID load as data: addresses;
// TIFF pictures, which browsers cannot show, become placeholders.
std::string Body(const std::vector<TMimePart*>& parts, TMimeChar legacy,
                 const std::string& temp_folder, TCidPictures& pictures) {
  std::string body;
  for (TMimePart* part : parts) {
    const bool html = IsText(*part, "html") && !part->ReadAsText();
    const std::string raw = RawBody(*part);
    const TMimeChar charset = TextPartCharset(part->Charset(), raw, html, legacy);
    if (html) {
      const std::string shown = pictures.Resolve(HtmlForFrame(raw, charset, temp_folder));
      body += MailFrame(WithTiffPlaceholders(shown, FileUrl(temp_folder)));
    } else {
      body += "<pre class=\"part\">\n" + EscapeHtml(ToUtf8(raw, charset)) + "</pre>\n";
    }
  }
  return body;
}

}  // namespace

std::string PreviewPage(const std::string& source, const std::string& temp_folder) {
  std::string rows;
  std::string body;
  std::string title;
  try {
    TMimeMess mail;
    mail.Lines.SetText(source);
    mail.DecodeMessage();
    const std::vector<TMimePart*> parts = ShownParts(mail.MessagePart);
    const TMimeChar legacy = LegacyCharset(parts);
    rows = HeaderRows(mail.MessagePart.Headers, legacy);
    title = FieldText(mail.MessagePart.Headers, "Subject", legacy);
    TCidPictures pictures(mail.MessagePart);
    body = Body(parts, legacy, temp_folder, pictures);
  } catch (const std::exception& error) {
    body = "<p>This mail cannot be shown: " + EscapeHtml(error.what()) + "</p>";
  }
  // The title is the mail's Subject, as a mail client names its window.
  if (title.empty()) title = "Quendrix preview";
  const std::string policy = std::string(kFramePolicy) + "; script-src " + kFitScriptHash;
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">" + PolicyMeta(policy) + "<title>" +
         EscapeHtml(title) +
         "</title>\n"
         "<style>th{text-align:left;vertical-align:top;padding-right:1em}"
         ".part{border:0;border-top:1px solid #999;margin:1em 0 0;padding:0;display:block;"
         "width:100%}iframe.part{height:40em}"
         "pre.part{padding-top:.5em;white-space:pre-wrap;overflow-wrap:anywhere}</style></head>\n"
         "<body>\n" +
         rows + body + "<script>" + kFitScript + "</script>\n</body></html>\n";
}

}  // namespace quendrix::host
