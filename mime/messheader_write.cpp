// TMessHeader: the top-level header written back, every header nobody
// changed as its lines were read.
#include <utility>
#include <vector>

#include "codec/mimeinln.h"
#include "mime/mimemess.h"
#include "util/datetime.h"
#include "util/strutil.h"

namespace quendrix {

namespace {

using TKind = THeaderKind;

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

// Where the writing of a decoded header stands.
struct TMessHeader::TWriting {
  TWriting(std::vector<TFieldWritten>& written_out, const TContentLines* content_lines)
      : out(written_out), content(content_lines) {}
  std::vector<TFieldWritten>& out;
  const TContentLines* content;
  // Per kind: a line for it was written (as read or by the rules).
  std::array<bool, kHeaderKinds> written{};
  std::array<std::size_t, 5> content_used{};
  std::array<bool, 5> content_read{};
  // The mailer line stands where the mail's MIME-Version (or X-Mailer) was.
  TKind mailer_place = TKind::XMailer;
  bool mailer_written = false;
  std::size_t mailer_at = 0;
  std::vector<int> mailer_blanks;  // of mailer lines read before it is written
  // Per custom header read: the line of CustomHeaders that stands for it.
  std::vector<int> custom_places;
};

// The line the rules write for a named field, if they write one.
void TMessHeader::AddRuleLine(TKind kind, std::vector<TFieldWritten>& out) {
  switch (kind) {
    case TKind::From:
      out.push_back({"From: " + InlineEmailEx(From(), CharsetCode)});
      break;
    case TKind::To:
      if (std::string to = JoinAddresses(ToList(), CharsetCode); !to.empty())
        out.push_back({"To: " + to});
      break;
    case TKind::Subject:
      if (!Subject().empty()) out.push_back({"Subject: " + InlineCodeEx(Subject(), CharsetCode)});
      break;
    case TKind::Date:
      if (Date() == 0) SetDate(Now());
      out.push_back({"Date: " + Rfc822DateTime(Date())});
      break;
    case TKind::CC:
      if (std::string cc = JoinAddresses(CCList(), CharsetCode); !cc.empty())
        out.push_back({"CC: " + cc});
      break;
    case TKind::Organization:
      if (!Organization().empty())
        out.push_back({"Organization: " + InlineCodeEx(Organization(), CharsetCode)});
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
    for (const std::string_view line : *root_headers)
      if (const int kind = ContentKindOf(line); kind >= 0)
        content[static_cast<std::size_t>(kind)].push_back(line);
  }
  std::vector<TFieldWritten> out;
  out.reserve(static_cast<std::size_t>(CustomHeaders.Count()) + fields_read_.size() + 8);
  if (decoded_) {
    WriteFieldsAsRead(root_headers == nullptr ? nullptr : &content, out);
    return out;
  }
  if (Date() == 0) SetDate(Now());
  for (const TKind kind : kRuleOrder) AddRuleLine(kind, out);
  out.push_back({std::string(kMimeVersionLine)});
  out.push_back({XMailer().empty() ? std::string(kDefaultMailerLine) : "X-mailer: " + XMailer()});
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

void TMessHeader::WriteAsRead(const TFieldRead& field, TWriting& w) const {
  std::string text;
  for (int i = field.first; i < field.last; ++i) {
    if (i > field.first) text += "\r\n";
    text += read_[i];
  }
  w.out.push_back({std::move(text), field.first, field.last});
}

// An X-Mailer line read elsewhere moves to the mailer line, its lines of
// blanks too.
void TMessHeader::WriteMailerLines(TWriting& w) {
  w.out.push_back({std::string(kMimeVersionLine)});
  w.out.push_back({XMailer().empty() ? std::string(kDefaultMailerLine) : "X-mailer: " + XMailer()});
  w.mailer_at = w.out.size() - 1;
  w.out.back().blanks = std::move(w.mailer_blanks);
  w.mailer_written = true;
}

// A field not written as read leaves its lines of blanks where it stood,
// after what replaced it, or alone; never first, where a line of blanks
// would end the header.
void TMessHeader::KeepBlanks(const TFieldRead& field, std::size_t written_before,
                             TWriting& w) const {
  std::vector<int> blanks = BlankLinesOf(field);
  if (blanks.empty()) return;
  if (w.out.size() > written_before) {
    auto& last = w.out.back().blanks;
    last.insert(last.end(), blanks.begin(), blanks.end());
  } else if (!w.out.empty()) {
    w.out.emplace_back(std::string()).blanks = std::move(blanks);
  }
}

// A custom header read: as read while its line stands unchanged, its new
// text where it stood when changed, nothing when taken out or emptied.
bool TMessHeader::WriteCustomRead(const TFieldRead& field, TWriting& w) {
  const int place = w.custom_places[static_cast<std::size_t>(field.index)];
  if (place < 0) return false;
  const THeaderList::Entry& line = CustomHeaders.entries_[static_cast<std::size_t>(place)];
  if (!line.changed) {
    WriteAsRead(field, w);
    return true;
  }
  if (!line.text.empty()) w.out.push_back({line.text});
  return false;
}

bool TMessHeader::WriteFieldRead(const TFieldRead& field, TWriting& w) {
  auto& written = w.written[static_cast<std::size_t>(field.kind)];
  switch (field.kind) {
    case TKind::MimeVersion:
    case TKind::XMailer: {
      if (field.kind == w.mailer_place && !w.mailer_written) {
        WriteMailerLines(w);
        return false;
      }
      // A second MIME-Version or X-Mailer goes; its lines of blanks join
      // the mailer line rather than fold into the field read before.
      const std::vector<int> blanks = BlankLinesOf(field);
      std::vector<int>& to = w.mailer_written ? w.out[w.mailer_at].blanks : w.mailer_blanks;
      to.insert(to.end(), blanks.begin(), blanks.end());
      return true;
    }
    case TKind::Content: {
      // Matched by kind and count: the n-th line of a kind in the root's
      // Headers stands for the n-th one read. A line read that no line
      // stands for any more took its lines of blanks along (it moved into
      // the wrapped root, or went).
      const auto at = static_cast<std::size_t>(field.index);
      if (w.content == nullptr || w.content_used[at] >= (*w.content)[at].size()) return true;
      const std::string_view line = (*w.content)[at][w.content_used[at]++];
      if (line == content_read_[field.text]) {
        WriteAsRead(field, w);
        return true;
      }
      w.out.push_back({std::string(line)});
      return false;
    }
    case TKind::Custom:
      return WriteCustomRead(field, w);
    default:
      if (!Changed(field.kind)) {
        WriteAsRead(field, w);
        written = true;
        return true;
      }
      if (!written) AddRuleLine(field.kind, w.out);
      written = true;
      return false;
  }
}

// The fields in the order they were read; then the named fields the mail
// lacked and the caller set, the mailer lines if the mail had neither, the
// custom headers added, and the content kinds the mail lacked.
void TMessHeader::WriteFieldsAsRead(const TContentLines* content, std::vector<TFieldWritten>& out) {
  TWriting w{out, content};
  for (const TFieldRead& field : fields_read_) {
    if (field.kind == TKind::MimeVersion) w.mailer_place = TKind::MimeVersion;
    if (field.kind == TKind::Content) w.content_read[static_cast<std::size_t>(field.index)] = true;
  }
  w.custom_places = CustomHeaders.PlacesOf(reading_, customs_read_);
  for (const TFieldRead& field : fields_read_) {
    const std::size_t before = out.size();
    if (!WriteFieldRead(field, w)) KeepBlanks(field, before, w);
  }
  for (const TKind kind : kRuleOrder)
    if (!w.written[static_cast<std::size_t>(kind)] && Changed(kind)) AddRuleLine(kind, out);
  if (!w.mailer_written) WriteMailerLines(w);
  const auto& lines = CustomHeaders.entries_;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const THeaderList::Entry& line = lines[i];
    const bool stands_for_one_read =
        line.reading == reading_ && line.read >= 0 && line.read < customs_read_ &&
        w.custom_places[static_cast<std::size_t>(line.read)] == static_cast<int>(i);
    if (!stands_for_one_read && !line.text.empty()) out.push_back({line.text});
  }
  if (content == nullptr) return;
  for (std::size_t i = 0; i < content->size(); ++i)
    if (!w.content_read[i] && !(*content)[i].empty())
      out.push_back({std::string((*content)[i][0])});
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

}  // namespace quendrix
