// TMessHeader: the top-level header read from a mail and written back
// (RFC 5322 section 3.6 for the fields).
#include <iterator>
#include <vector>

#include "codec/mimeinln.h"
#include "mime/mimemess.h"
#include "util/datetime.h"
#include "util/strutil.h"

namespace quendrix {

enum class THeaderKind : std::uint8_t {
  XMailer,
  From,
  Subject,
  Organization,
  To,
  CC,
  Date,
  MimeVersion,
  Content,
  Custom
};

namespace {

using TKind = THeaderKind;

struct HeaderPrefix {
  std::string_view prefix;
  TKind kind;
  int content;  // for content lines, the place in EncodeMessage's order
};

// The first prefix that a header begins with (ignoring case) decides.
constexpr HeaderPrefix kHeaderPrefixes[] = {
    {"X-MAILER:", TKind::XMailer, -1},
    {"FROM:", TKind::From, -1},
    {"SUBJECT:", TKind::Subject, -1},
    {"ORGANIZATION:", TKind::Organization, -1},
    {"TO:", TKind::To, -1},
    {"CC:", TKind::CC, -1},
    {"DATE:", TKind::Date, -1},
    {"MIME-VERSION:", TKind::MimeVersion, -1},
    {"CONTENT-TYPE:", TKind::Content, 0},
    {"CONTENT-DESCRIPTION:", TKind::Content, 1},
    {"CONTENT-DISPOSITION:", TKind::Content, 2},
    {"CONTENT-ID:", TKind::Content, 3},
    {"CONTENT-TRANSFER-ENCODING:", TKind::Content, 4},
};

const HeaderPrefix* PrefixOf(std::string_view header) {
  for (const HeaderPrefix& entry : kHeaderPrefixes)
    if (StartsWithText(header, entry.prefix)) return &entry;
  return nullptr;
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

constexpr std::string_view kMimeVersionLine = "MIME-Version: 1.0 (produced by Veltran)";

// The named fields in the order a new mail gets them.
constexpr TKind kRuleOrder[] = {TKind::From, TKind::To, TKind::Subject,
                                TKind::Date, TKind::CC, TKind::Organization};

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
  decoded_ = false;
  read_.Clear();
  fields_read_.clear();
  custom_read_.Clear();
  content_read_.Clear();
  from_read_.clear();
  to_read_.Clear();
  cc_read_.Clear();
  subject_read_.clear();
  organization_read_.clear();
  date_read_ = 0;
}

void TMessHeader::DecodeHeaders(const TLineList& value) {
  const TMimeChar charset = CharsetCode;
  Clear();
  int x = 0;
  while (x < value.Count()) {
    const int first = x;
    std::string header = NormalizeHeader(value, x);
    if (header.empty()) break;
    const HeaderPrefix* prefix = PrefixOf(header);
    const TKind kind = prefix == nullptr ? TKind::Custom : prefix->kind;
    const int index = prefix == nullptr ? CustomHeaders.Count() : prefix->content;
    int text = -1;
    switch (kind) {
      case TKind::XMailer:
        XMailer = SeparateRight(header, ":");
        break;
      case TKind::From:
        From = InlineDecode(SeparateRight(header, ":"), charset);
        break;
      case TKind::Subject:
        Subject = InlineDecode(SeparateRight(header, ":"), charset);
        break;
      case TKind::Organization:
        Organization = InlineDecode(SeparateRight(header, ":"), charset);
        break;
      case TKind::To:
        AddAddresses(header, charset, ToList);
        break;
      case TKind::CC:
        AddAddresses(header, charset, CCList);
        break;
      case TKind::Date:
        // A date the calendar lacks is a fault of one header line, not of
        // the mail: the field stays unset and the line is written back as
        // it came.
        try {
          Date = DecodeRfcDateTime(SeparateRight(header, ":"));
        } catch (const EConvertError&) {
          Date = 0;
        }
        break;
      case TKind::MimeVersion:
        break;
      case TKind::Content:
        text = content_read_.Count();
        content_read_.Add(std::move(header));
        break;
      case TKind::Custom:
        CustomHeaders.Add(std::move(header));
        break;
    }
    fields_read_.push_back({kind, first, x, index, text});
  }
  decoded_ = true;
  read_.AddRange(value, 0, x);
  custom_read_ = CustomHeaders;
  from_read_ = From;
  to_read_ = ToList;
  cc_read_ = CCList;
  subject_read_ = Subject;
  organization_read_ = Organization;
  date_read_ = Date;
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

bool TMessHeader::Unchanged(TKind kind) const {
  switch (kind) {
    case TKind::From:
      return From == from_read_;
    case TKind::To:
      return ToList == to_read_;
    case TKind::CC:
      return CCList == cc_read_;
    case TKind::Subject:
      return Subject == subject_read_;
    case TKind::Organization:
      return Organization == organization_read_;
    case TKind::Date:
      return Date == date_read_;
    default:
      return false;
  }
}

// The line the rules write for a named field, if they write one.
void TMessHeader::AddRuleLine(TKind kind, std::vector<TFieldWritten>& out) {
  switch (kind) {
    case TKind::From:
      out.push_back({"From: " + InlineEmailEx(From, CharsetCode)});
      break;
    case TKind::To:
      if (std::string to = JoinAddresses(ToList, CharsetCode); !to.empty())
        out.push_back({"To: " + to});
      break;
    case TKind::Subject:
      if (!Subject.empty()) out.push_back({"Subject: " + InlineCodeEx(Subject, CharsetCode)});
      break;
    case TKind::Date:
      if (Date == 0) Date = Now();
      out.push_back({"Date: " + Rfc822DateTime(Date)});
      break;
    case TKind::CC:
      if (std::string cc = JoinAddresses(CCList, CharsetCode); !cc.empty())
        out.push_back({"CC: " + cc});
      break;
    case TKind::Organization:
      if (!Organization.empty())
        out.push_back({"Organization: " + InlineCodeEx(Organization, CharsetCode)});
      break;
    default:
      break;
  }
}

std::vector<TMessHeader::TFieldWritten> TMessHeader::WriteFields(const TLineList* root_headers) {
  // The content lines are known by the names the reader knows them by, so
  // that "Content-Typeface:" stays the custom header it was read as.
  TContentLines content;
  if (root_headers != nullptr) {
    for (const std::string_view line : *root_headers) {
      const HeaderPrefix* prefix = PrefixOf(line);
      if (prefix != nullptr && prefix->kind == TKind::Content)
        content[static_cast<std::size_t>(prefix->content)].push_back(line);
    }
  }
  std::vector<TFieldWritten> out;
  out.reserve(static_cast<std::size_t>(CustomHeaders.Count()) + fields_read_.size() + 8);
  if (decoded_) {
    WriteFieldsAsRead(root_headers == nullptr ? nullptr : &content, out);
    return out;
  }
  if (Date == 0) Date = Now();
  for (const TKind kind : kRuleOrder) AddRuleLine(kind, out);
  out.push_back({std::string(kMimeVersionLine)});
  out.push_back({XMailer.empty() ? std::string(kDefaultMailerLine) : "X-mailer: " + XMailer});
  for (std::string_view custom : CustomHeaders)
    if (!custom.empty()) out.push_back({std::string(custom)});
  for (const auto& lines : content)
    if (!lines.empty()) out.push_back({std::string(lines.front())});
  return out;
}

std::vector<int> TMessHeader::BlankLinesOf(const TFieldRead& field) const {
  std::vector<int> blanks;
  for (int i = field.first + 1; i < field.last; ++i) {
    const std::string_view line = read_[i];
    if (!line.empty() && line.find_first_not_of(" \t") == std::string_view::npos)
      blanks.push_back(i);
  }
  return blanks;
}

// Walks the fields in the order they were read. Custom headers are matched
// against CustomHeaders in order, one step each, so the walk stays linear:
// an entry equal to the one read is written as read; a blanked entry, or one
// whose place the next line read took, was removed; anything else replaced
// the line read at its place. Content lines are matched by kind and count.
// A field not written as read leaves its lines of blanks where it stood,
// after what replaced it, or alone; only a content line no longer written
// takes them along (it moved into the wrapped root, or went).
void TMessHeader::WriteFieldsAsRead(const TContentLines* content, std::vector<TFieldWritten>& out) {
  auto as_read = [&](const TFieldRead& field) {
    std::string text;
    for (int i = field.first; i < field.last; ++i) {
      if (i > field.first) text += "\r\n";
      text += read_[i];
    }
    out.push_back({std::move(text), field.first, field.last});
  };
  // The mailer line stands where the mail's MIME-Version (or X-Mailer) was;
  // an X-Mailer line read elsewhere moves there, its lines of blanks too.
  std::size_t mailer_at = 0;
  std::vector<int> mailer_blanks;
  auto mailer_lines = [&] {
    out.push_back({std::string(kMimeVersionLine)});
    out.push_back({XMailer.empty() ? std::string(kDefaultMailerLine) : "X-mailer: " + XMailer});
    mailer_at = out.size() - 1;
    out.back().blanks = std::move(mailer_blanks);
  };
  // The lines of blanks of a field that is not written as read.
  auto keep_blanks = [&](const TFieldRead& field, std::size_t written_before) {
    std::vector<int> blanks = BlankLinesOf(field);
    if (blanks.empty()) return;
    if (out.size() > written_before) {
      auto& last = out.back().blanks;
      last.insert(last.end(), blanks.begin(), blanks.end());
    } else if (!out.empty()) {  // never first: a line of blanks there ends the header
      out.emplace_back(std::string()).blanks = std::move(blanks);
    }
  };
  bool written[static_cast<int>(TKind::Custom) + 1] = {};
  std::size_t content_used[5] = {};
  bool content_read[5] = {};
  bool has_mime_version = false;
  for (const TFieldRead& field : fields_read_) {
    if (field.kind == TKind::MimeVersion) has_mime_version = true;
    if (field.kind == TKind::Content) content_read[field.index] = true;
  }
  const TKind mailer_place = has_mime_version ? TKind::MimeVersion : TKind::XMailer;
  bool mailer_written = false;
  int next_custom = 0;
  const int custom_count = CustomHeaders.Count();

  for (const TFieldRead& field : fields_read_) {
    const int k = static_cast<int>(field.kind);
    const std::size_t before = out.size();
    switch (field.kind) {
      case TKind::From:
      case TKind::To:
      case TKind::CC:
      case TKind::Subject:
      case TKind::Organization:
      case TKind::Date:
        if (Unchanged(field.kind)) {
          as_read(field);
          written[k] = true;
          continue;
        }
        if (!written[k]) AddRuleLine(field.kind, out);
        written[k] = true;
        break;
      case TKind::MimeVersion:
      case TKind::XMailer:
        if (field.kind == mailer_place && !mailer_written) {
          mailer_lines();
          mailer_written = true;
        } else {
          // A second MIME-Version or X-Mailer goes; its lines of blanks join
          // the mailer line rather than fold into the field read before.
          const std::vector<int> blanks = BlankLinesOf(field);
          std::vector<int>& to = mailer_written ? out[mailer_at].blanks : mailer_blanks;
          to.insert(to.end(), blanks.begin(), blanks.end());
          continue;
        }
        break;
      case TKind::Content: {
        const auto at = static_cast<std::size_t>(field.index);
        if (content == nullptr || content_used[at] >= (*content)[at].size()) continue;
        const std::string_view line = (*content)[at][content_used[at]++];
        if (line == content_read_[field.text]) {
          as_read(field);
          continue;
        }
        out.push_back({std::string(line)});
        break;
      }
      case TKind::Custom: {
        std::string_view read = custom_read_[field.index];
        if (next_custom >= custom_count) break;
        std::string_view now = CustomHeaders[next_custom];
        if (now == read) {
          as_read(field);
          ++next_custom;
          continue;
        }
        if (now.empty()) {
          ++next_custom;
        } else if (field.index + 1 < custom_read_.Count() && now == custom_read_[field.index + 1]) {
          // removed: the next line read stands here now
        } else {
          out.push_back({std::string(now)});
          ++next_custom;
        }
        break;
      }
    }
    keep_blanks(field, before);
  }
  for (const TKind kind : kRuleOrder)
    if (!written[static_cast<int>(kind)] && !Unchanged(kind)) AddRuleLine(kind, out);
  if (!mailer_written) mailer_lines();
  for (; next_custom < custom_count; ++next_custom)
    if (!CustomHeaders[next_custom].empty())
      out.push_back({std::string(CustomHeaders[next_custom])});
  if (content == nullptr) return;
  // Of a kind the mail lacked, the first line comes last.
  for (std::size_t i = 0; i < content->size(); ++i)
    if (!content_read[i] && !(*content)[i].empty()) out.push_back({std::string((*content)[i][0])});
}

void TMessHeader::EncodeHeaders(TLineList& value) {
  std::vector<TFieldWritten> fields = WriteFields(nullptr);
  TLineList lines;
  lines.Reserve(fields.size());
  for (TFieldWritten& field : fields) {
    for (const int blank : field.blanks) {
      if (!field.text.empty()) field.text += "\r\n";
      field.text += read_[blank];
    }
    lines.Add(std::move(field.text));
  }
  value.InsertLines(0, lines);
}

std::string TMessHeader::FindHeader(std::string_view name) const {
  for (std::string_view line : CustomHeaders)
    if (StartsWithText(line, name)) return SeparateRight(line, ":");
  return {};
}

}  // namespace quendrix
