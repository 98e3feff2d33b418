// TMessHeader: the top-level header read from a mail and written back
// (RFC 5322 section 3.6 for the fields).
#include <iterator>
#include <vector>

#include "datetime.h"
#include "mimeinln.h"
#include "mimemess.h"
#include "strutil.h"

namespace quendrix {

namespace {

enum class HeaderKind { XMailer, From, Subject, Organization, To, CC, Date, Content, Custom };

struct HeaderPrefix {
  std::string_view prefix;
  HeaderKind kind;
};

// The first prefix that a header begins with (ignoring case) decides.
constexpr HeaderPrefix kHeaderPrefixes[] = {
    {"X-MAILER:", HeaderKind::XMailer},
    {"FROM:", HeaderKind::From},
    {"SUBJECT:", HeaderKind::Subject},
    {"ORGANIZATION:", HeaderKind::Organization},
    {"TO:", HeaderKind::To},
    {"CC:", HeaderKind::CC},
    {"DATE:", HeaderKind::Date},
    {"MIME-VERSION:", HeaderKind::Content},
    {"CONTENT-TYPE:", HeaderKind::Content},
    {"CONTENT-DESCRIPTION:", HeaderKind::Content},
    {"CONTENT-DISPOSITION:", HeaderKind::Content},
    {"CONTENT-ID:", HeaderKind::Content},
    {"CONTENT-TRANSFER-ENCODING:", HeaderKind::Content},
};

HeaderKind KindOf(std::string_view header) {
  for (const HeaderPrefix& entry : kHeaderPrefixes)
    if (StartsWithText(header, entry.prefix)) return entry.kind;
  return HeaderKind::Custom;
}

// Each address as InlineEmailEx writes it, joined by " , ".
std::string JoinAddresses(const TLineList& list, TMimeChar charset) {
  std::string joined;
  for (int i = 0; i < list.Count(); ++i) {
    if (i > 0) joined += " , ";
    joined += InlineEmailEx(list[i], charset);
  }
  return joined;
}

}  // namespace

TMessHeader::TMessHeader() : CharsetCode(GetCurCP()) {}

void TMessHeader::Clear() {
  From.clear();
  ToList.Clear();
  CCList.Clear();
  Subject.clear();
  Organization.clear();
  CustomHeaders.Clear();
  Date = 0;
  XMailer.clear();
}

void TMessHeader::DecodeHeaders(const TLineList& value) {
  const TMimeChar charset = CharsetCode;
  Clear();
  int x = 0;
  while (x < value.Count()) {
    std::string header = NormalizeHeader(value, x);
    if (header.empty()) break;
    switch (KindOf(header)) {
      case HeaderKind::XMailer:
        XMailer = SeparateRight(header, ":");
        break;
      case HeaderKind::From:
        From = InlineDecode(SeparateRight(header, ":"), charset);
        break;
      case HeaderKind::Subject:
        Subject = InlineDecode(SeparateRight(header, ":"), charset);
        break;
      case HeaderKind::Organization:
        Organization = InlineDecode(SeparateRight(header, ":"), charset);
        break;
      case HeaderKind::To:
        AddAddresses(header, charset, ToList);
        break;
      case HeaderKind::CC:
        AddAddresses(header, charset, CCList);
        break;
      case HeaderKind::Date:
        Date = DecodeRfcDateTime(SeparateRight(header, ":"));
        break;
      case HeaderKind::Content:
        break;
      case HeaderKind::Custom:
        CustomHeaders.Add(std::move(header));
        break;
    }
  }
}

// Splits the comma-separated list after the colon with FetchEx (a comma
// inside double quotes does not split) and adds each non-empty decoded
// address.
void TMessHeader::AddAddresses(const std::string& header, TMimeChar charset, TLineList& list) {
  const std::string text = SeparateRight(header, ":");
  std::string_view rest = text;
  do {
    std::string address = InlineDecode(FetchEx(rest, ",", "\""), charset);
    if (!address.empty()) list.Add(std::move(address));
  } while (!rest.empty());
}

void TMessHeader::EncodeHeaders(TLineList& value) {
  if (Date == 0) Date = Now();
  TLineList lines;
  lines.Reserve(static_cast<std::size_t>(CustomHeaders.Count()) + 8);
  lines.Add("From: " + InlineEmailEx(From, CharsetCode));
  if (std::string to = JoinAddresses(ToList, CharsetCode); !to.empty()) lines.Add("To: " + to);
  if (!Subject.empty()) lines.Add("Subject: " + InlineCodeEx(Subject, CharsetCode));
  lines.Add("Date: " + Rfc822DateTime(Date));
  if (std::string cc = JoinAddresses(CCList, CharsetCode); !cc.empty()) lines.Add("CC: " + cc);
  if (!Organization.empty()) lines.Add("Organization: " + InlineCodeEx(Organization, CharsetCode));
  lines.Add("MIME-Version: 1.0 (produced by Veltran)");
  lines.Add(XMailer.empty() ? std::string(kDefaultMailerLine) : "X-mailer: " + XMailer);
  for (std::string_view custom : CustomHeaders)
    if (!custom.empty()) lines.Add(custom);
  value.InsertLines(0, lines);
}

std::string TMessHeader::FindHeader(std::string_view name) const {
  for (std::string_view line : CustomHeaders)
    if (StartsWithText(line, name)) return SeparateRight(line, ":");
  return {};
}

}  // namespace quendrix
