// TMessHeader: the top-level header read from a mail, its named fields
// decoded when asked for (RFC 5322 section 3.6 for the fields).
#include <atomic>
#include <utility>

#include "codec/mimeinln.h"
#include "mime/mimemess.h"
#include "util/datetime.h"
#include "util/strutil.h"

namespace quendrix {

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

// Every decoding gets its own number, so that a line of CustomHeaders read
// by one is never taken for a header read by another.
std::uint64_t NextReading() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

TMessHeader::TMessHeader() : CharsetCode(GetCurCP()), decode_charset_(CharsetCode) {
  last_of_.fill(-1);
}

void TMessHeader::Clear() {
  from_.reset();
  to_.reset();
  cc_.reset();
  subject_.reset();
  organization_.reset();
  xmailer_.reset();
  date_.reset();
  changed_.fill(false);
  CustomHeaders.Clear();
  decoded_ = false;
  reading_ = 0;
  read_.Clear();
  fields_read_.clear();
  customs_read_ = 0;
  last_of_.fill(-1);
  content_read_.Clear();
}

// Only the kind of each header is settled here, from its unfolded text;
// the custom and content lines keep that text, the named fields are
// decoded from their lines when asked for.
void TMessHeader::DecodeHeaders(const TLineList& value) {
  const TMimeChar charset = CharsetCode;
  Clear();
  decode_charset_ = charset;
  reading_ = NextReading();
  int x = 0;
  while (x < value.Count()) {
    const int first = x;
    std::string header = NormalizeHeader(value, x);
    if (header.empty()) break;
    const HeaderPrefix* prefix = PrefixOf(header);
    TFieldRead field{prefix == nullptr ? TKind::Custom : prefix->kind, first, x, -1, -1};
    if (field.kind == TKind::Content) {
      field.index = prefix->content;
      field.text = content_read_.Count();
      content_read_.Add(std::move(header));
    } else if (field.kind == TKind::Custom) {
      field.index = customs_read_++;
      CustomHeaders.AddRead(std::move(header), reading_, field.index);
    }
    last_of_[static_cast<std::size_t>(field.kind)] = static_cast<int>(fields_read_.size());
    fields_read_.push_back(field);
  }
  decoded_ = true;
  read_.AddRange(value, 0, x);
}

int TMessHeader::ContentKindOf(std::string_view header) {
  const HeaderPrefix* prefix = PrefixOf(header);
  return prefix != nullptr && prefix->kind == TKind::Content ? prefix->content : -1;
}

std::string TMessHeader::LastValue(TKind kind) const {
  const int at = last_of_[static_cast<std::size_t>(kind)];
  if (at < 0) return {};
  int line = fields_read_[static_cast<std::size_t>(at)].first;
  return SeparateRight(NormalizeHeader(read_, line), ":");
}

namespace {

// Splits the comma-separated list after the colon with FetchEx (a comma
// inside double quotes does not split) and adds each non-empty decoded
// address.
void AddAddresses(const std::string& header, TMimeChar charset, TLineList& list) {
  const std::string text = SeparateRight(header, ":");
  std::string_view rest = text;
  do {
    std::string address = InlineDecode(FetchEx(rest, ",", "\""), charset);
    if (!address.empty()) list.Add(std::move(address));
  } while (!rest.empty());
}

}  // namespace

const std::string& TMessHeader::From() const {
  if (!from_) from_ = InlineDecode(LastValue(TKind::From), decode_charset_);
  return *from_;
}

const std::string& TMessHeader::Subject() const {
  if (!subject_) subject_ = InlineDecode(LastValue(TKind::Subject), decode_charset_);
  return *subject_;
}

const std::string& TMessHeader::Organization() const {
  if (!organization_) organization_ = InlineDecode(LastValue(TKind::Organization), decode_charset_);
  return *organization_;
}

const std::string& TMessHeader::XMailer() const {
  if (!xmailer_) xmailer_ = LastValue(TKind::XMailer);
  return *xmailer_;
}

// Several To or CC lines add to the same list.
TLineList TMessHeader::AddressesRead(TKind kind) const {
  TLineList list;
  for (const TFieldRead& field : fields_read_) {
    if (field.kind != kind) continue;
    int line = field.first;
    AddAddresses(NormalizeHeader(read_, line), decode_charset_, list);
  }
  return list;
}

const TLineList& TMessHeader::ToList() const {
  if (!to_) to_ = AddressesRead(TKind::To);
  return *to_;
}

const TLineList& TMessHeader::CCList() const {
  if (!cc_) cc_ = AddressesRead(TKind::CC);
  return *cc_;
}

// A date the calendar lacks is a fault of one header line, not of the
// mail: the field stays unset and the line is written back as it came.
TDateTime TMessHeader::Date() const {
  if (!date_) {
    date_ = 0;
    if (last_of_[static_cast<std::size_t>(TKind::Date)] >= 0) {
      try {
        date_ = DecodeRfcDateTime(LastValue(TKind::Date));
      } catch (const EConvertError&) {
        date_ = 0;
      }
    }
  }
  return *date_;
}

void TMessHeader::SetFrom(std::string value) {
  if (value != From()) MarkChanged(TKind::From);
  from_ = std::move(value);
}

void TMessHeader::SetSubject(std::string value) {
  if (value != Subject()) MarkChanged(TKind::Subject);
  subject_ = std::move(value);
}

void TMessHeader::SetOrganization(std::string value) {
  if (value != Organization()) MarkChanged(TKind::Organization);
  organization_ = std::move(value);
}

void TMessHeader::SetXMailer(std::string value) {
  xmailer_ = std::move(value);
}

void TMessHeader::SetToList(TLineList value) {
  if (!(value == ToList())) MarkChanged(TKind::To);
  to_ = std::move(value);
}

void TMessHeader::SetCCList(TLineList value) {
  if (!(value == CCList())) MarkChanged(TKind::CC);
  cc_ = std::move(value);
}

void TMessHeader::SetDate(TDateTime value) {
  if (value != Date()) MarkChanged(TKind::Date);
  date_ = value;
}

std::string TMessHeader::FindHeader(std::string_view name) const {
  for (std::string_view line : CustomHeaders)
    if (StartsWithText(line, name)) return SeparateRight(line, ":");
  return {};
}

}  // namespace quendrix
