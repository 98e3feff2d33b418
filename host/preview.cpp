#include "preview.h"

#include <vector>

#include "hostsystem.h"
#include "mimemess.h"
#include "velutil.h"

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

// The text parts of the tree in walk order, without recursion.
std::vector<TMimePart*> TextParts(TMimePart& root, const char* secondary) {
  std::vector<TMimePart*> found;
  std::vector<TMimePart*> pending{&root};
  while (!pending.empty()) {
    TMimePart* part = pending.back();
    pending.pop_back();
    if (part->GetSubPartCount() == 0 && IsText(*part, secondary)) found.push_back(part);
    for (int i = part->GetSubPartCount() - 1; i >= 0; --i) pending.push_back(part->GetSubPart(i));
  }
  return found;
}

std::string Decoded(TMimePart& part) {
  part.TargetCharset = UTF_8;
  part.DecodePart();
  return part.DecodedLines.Bytes();
}

std::string HeaderRows(const TMessHeader& header) {
  std::string to;
  for (int i = 0; i < header.ToList.Count(); ++i) {
    if (i > 0) to += ", ";
    to += std::string(header.ToList[i]);
  }
  const std::string date = header.Date != 0 ? Rfc822DateTime(header.Date) : std::string();
  std::string rows;
  for (const auto& [name, value] : {std::pair<const char*, std::string>{"From", header.From},
                                    {"To", to},
                                    {"Subject", header.Subject},
                                    {"Date", date}}) {
    rows += "<tr><th>" + std::string(name) + "</th><td>" + EscapeHtml(value) + "</td></tr>\n";
  }
  return rows;
}

// What the page and every mail document inside it may do: nothing runs,
// nothing is fetched but the local pictures (file:) and inline styles, no
// form posts, no frame loads a page, and no <base> moves the links.
constexpr const char* kPolicy =
    "default-src 'none'; img-src file: data:; style-src 'unsafe-inline'; frame-src 'none'; "
    "form-action 'none'; base-uri 'none'";

std::string PolicyMeta() {
  return std::string("<meta http-equiv=\"Content-Security-Policy\" content=\"") + kPolicy + "\">";
}

// One HTML part as its own document in a sandboxed frame, as a careful mail
// client shows it: the sandbox forbids scripts, forms, plug-ins, the
// navigation of the top page and refreshing; the policy, remote loads. The
// frame keeps the page's origin (without scripts that gives it no power) so
// that it may show the pictures from the local folder. Its document carries
// the policy too, so the policy holds wherever it is shown.
std::string MailFrame(const std::string& html) {
  const std::string document =
      "<!DOCTYPE html>\n<meta charset=\"utf-8\">" + PolicyMeta() + "\n" + html;
  return "<iframe class=\"part\" sandbox=\"allow-same-origin\" title=\"HTML part\" srcdoc=\"" +
         EscapeHtml(document) + "\"></iframe>\n";
}

std::string Body(TMimeMess& mail, const std::string& temp_folder) {
  std::string body;
  const auto html_parts = TextParts(mail.MessagePart, "html");
  for (TMimePart* part : html_parts)
    body += MailFrame(ReplaceAll(Decoded(*part), temp_folder, FileUrl(temp_folder)));
  if (!html_parts.empty()) return body;
  for (TMimePart* part : TextParts(mail.MessagePart, "plain")) {
    body += "<pre class=\"part\">" + EscapeHtml(Decoded(*part)) + "</pre>\n";
  }
  return body;
}

}  // namespace

std::string PreviewPage(const std::string& source, const std::string& temp_folder) {
  std::string rows;
  std::string body;
  try {
    TMimeMess mail;
    mail.Header.CharsetCode = UTF_8;
    mail.Lines.SetText(source);
    mail.DecodeMessage();
    rows = HeaderRows(mail.Header);
    body = Body(mail, temp_folder);
  } catch (const std::exception& error) {
    body = "<p>This mail cannot be shown: " + EscapeHtml(error.what()) + "</p>";
  }
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">" + PolicyMeta() +
         "<title>Quendrix preview</title>\n"
         "<style>th{text-align:left;padding-right:1em}.part{border:0;border-top:1px solid #999;"
         "margin-top:1em;display:block;width:100%}iframe.part{height:40em}</style></head>\n"
         "<body>\n<table class=\"header\">\n" +
         rows + "</table>\n" + body + "</body></html>\n";
}

}  // namespace quendrix::host
