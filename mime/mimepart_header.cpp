// TMimePart: header unfolding, and the Content- headers read into fields
// and written back from them.
#include <algorithm>
#include <utility>

#include "codec/mimeinln.h"
#include "mime/mimepart.h"
#include "util/strutil.h"

namespace quendrix {

namespace {

constexpr char kQuote = '"';

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += kQuote;
  out += text;
  out += kQuote;
  return out;
}

// The file name without any path: the text after the last backslash or colon.
// "/" is no separator here, as in the names Windows mailers write. A name in
// an East Asian charset is read by characters: the trail byte 0x5C of 表 in
// Shift_JIS is no backslash.
std::string WithoutPath(const std::string& name, TMimeChar charset) {
  const std::size_t cut = FindLastAsciiOf(name, "\\:", charset);
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

const char* EncodingName(TMimeEncoding code) {
  switch (code) {
    case ME_8BIT:
      return "8bit";
    case ME_QUOTED_PRINTABLE:
      return "Quoted-printable";
    case ME_BASE64:
      return "Base64";
    case ME_UU:
      return "x-uuencode";
    case ME_XX:
      return "x-xxencode";
    case ME_7BIT:
      break;
  }
  return "7bit";
}

const char* DefaultSubtype(TMimePrimary code) {
  switch (code) {
    case MP_MULTIPART:
      return "mixed";
    case MP_MESSAGE:
      return "rfc822";
    case MP_BINARY:
      return "octet-stream";
    case MP_TEXT:
      break;
  }
  return "plain";
}

// Whether type (the Content-Type value before its parameters) has the form
// type/subtype: one "/" between two names without blanks or control bytes
// in them; blanks may stand around the "/" (RFC 822's structured fields).
bool IsMediaType(std::string_view type) {
  const std::size_t slash = type.find('/');
  if (slash == std::string_view::npos || type.find('/', slash + 1) != std::string_view::npos)
    return false;
  for (const std::string_view name : {type.substr(0, slash), type.substr(slash + 1)}) {
    const std::string_view trimmed = TrimView(name);
    if (trimmed.empty()) return false;
    for (const char c : trimmed)
      if (static_cast<unsigned char>(c) <= 32 || c == 127) return false;
  }
  return true;
}

// The message types whose body is text, not a message: delivery-status
// (RFC 3464), disposition-notification (RFC 3798), feedback-report (RFC
// 5965), external-body and partial (RFC 2046 section 5.2), and the global
// forms of RFC 6533.
bool IsTextLikeMessage(std::string_view subtype) {
  for (const char* text :
       {"DELIVERY-STATUS", "DISPOSITION-NOTIFICATION", "FEEDBACK-REPORT", "EXTERNAL-BODY",
        "PARTIAL", "GLOBAL-DELIVERY-STATUS", "GLOBAL-DISPOSITION-NOTIFICATION", "GLOBAL-HEADERS"})
    if (SameText(subtype, text)) return true;
  return false;
}

}  // namespace

std::string NormalizeHeader(const TLineList& value, int& index) {
  if (index < 0 || index >= value.Count()) return {};
  std::string_view first = value[index];
  // Some mail files begin with a UTF-8 byte-order mark; it is no part of the
  // first field's name. The line itself keeps it, so it is written back.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (index == 0 && first.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    first.remove_prefix(kByteOrderMark.size());
  std::string header(first);
  ++index;
  if (!header.empty()) {
    // The last line of the text continues a field too: a part whose body
    // is empty ends with its header.
    while (index < value.Count()) {
      std::string_view next = value[index];
      if (next.empty() || (next.front() != ' ' && next.front() != '\t')) break;
      header += ' ';
      const std::size_t start = header.size();
      header += TrimView(next);
      std::replace(header.begin() + static_cast<std::ptrdiff_t>(start), header.end(), '\t', ' ');
      ++index;
    }
  }
  std::size_t end = header.size();
  while (end > 0 && static_cast<unsigned char>(header[end - 1]) <= 32) --end;
  // Only an empty line or one of blanks ends the header block. A line of
  // other control bytes (a stray ^A) is a header line no reader can use,
  // and it is kept as such, so that it comes back as it came.
  if (end == 0 && header.find_first_not_of(" \t") != std::string::npos)
    end = header.find_last_not_of(" \t") + 1;
  header.resize(end);
  return header;
}

void TMimePart::DecodePartHeader() {
  SetPrimary(InDigest ? "message" : "text");
  Secondary = InDigest ? "rfc822" : "plain";
  Description.clear();
  std::string charset = DefaultCharset;
  FileName.clear();
  SetEncoding("7BIT");
  Disposition.clear();
  ContentID.clear();
  std::string disposition_name;
  // RFC 2231 forms, already decoded; each wins over the plain form beside it.
  std::string type_name_extended;
  std::string disposition_name_extended;

  for (std::string_view line : Headers) {
    if (line.empty()) continue;
    const std::string upper = UpperCase(line);
    if (upper.starts_with("CONTENT-TYPE:"))
      ReadContentType(line, upper, charset, type_name_extended);
    if (upper.starts_with("CONTENT-TRANSFER-ENCODING:")) SetEncoding(SeparateRight(upper, ":"));
    if (upper.starts_with("CONTENT-DESCRIPTION:")) Description = SeparateRight(line, ":");
    if (upper.starts_with("CONTENT-DISPOSITION:")) {
      Disposition = Trim(SeparateLeft(SeparateRight(upper, ":"), ";"));
      disposition_name = GetParameter(line, "FileName=");
      disposition_name_extended = GetExtendedParameter(line, "filename", TargetCharset);
    }
    if (upper.starts_with("CONTENT-ID:")) ContentID = SeparateRight(line, ":");
  }
  SetCharset(charset);

  if (!type_name_extended.empty()) {
    FileName = std::move(type_name_extended);
  } else if (!FileName.empty()) {
    FileName = InlineDecode(FileName, TargetCharset);
  } else if (!disposition_name_extended.empty()) {
    FileName = std::move(disposition_name_extended);
  } else {
    FileName = InlineDecode(disposition_name, TargetCharset);
  }
  FileName = WithoutPath(FileName, TargetCharset);
}

// Every later Content-Type line overrides the one before it. A text part
// without a charset parameter gets an empty charset name.
void TMimePart::ReadContentType(std::string_view line, const std::string& upper,
                                std::string& charset, std::string& name_extended) {
  const std::string type = SeparateLeft(SeparateRight(upper, ":"), ";");
  SetPrimary(SeparateLeft(type, "/"));
  Secondary = SeparateRight(type, "/");
  if (Secondary == primary_ && type.find('/') == std::string::npos) Secondary.clear();
  const bool global = StartsWithText(Secondary, "GLOBAL-");
  if (!IsMediaType(type)) {
    PrimaryCode = MP_TEXT;
    Secondary = "PLAIN";
  } else if (PrimaryCode == MP_MESSAGE && IsTextLikeMessage(Secondary)) {
    PrimaryCode = MP_TEXT;
  }
  if (PrimaryCode == MP_TEXT) {
    charset = UpperCase(GetParameter(line, "charset="));
    if (charset.empty() && global && !StartsWithText(primary_, "TEXT")) charset = "UTF-8";
  }
  if (PrimaryCode == MP_MULTIPART) {
    // A long boundary may come in sections (RFC 2231 section 3).
    Boundary = GetExtendedParameter(line, "boundary", ISO_8859_1);
    if (Boundary.empty()) Boundary = GetWholeParameter(line, "boundary");
  }
  if (PrimaryCode == MP_TEXT || PrimaryCode == MP_BINARY) {
    FileName = GetParameter(line, "name=");
    name_extended = GetExtendedParameter(line, "name", TargetCharset);
  }
}

void TMimePart::EncodePartHeader() {
  Headers.Clear();
  if (Secondary.empty()) Secondary = DefaultSubtype(PrimaryCode);

  std::string type = primary_ + "/" + Secondary;
  if (PrimaryCode == MP_TEXT) type += "; charset=" + Quoted(GetIDFromCP(CharsetCode));
  if (PrimaryCode == MP_MULTIPART) type += "; boundary=" + Quoted(Boundary);
  if (!FileName.empty()) type += "; name=" + Quoted(InlineCodeEx(FileName, TargetCharset));
  Headers.Add("Content-type: " + type);

  if (PrimaryCode == MP_TEXT || PrimaryCode == MP_BINARY)
    Headers.Add(std::string("Content-Transfer-Encoding: ") + EncodingName(EncodingCode));
  if (!ContentID.empty()) Headers.Add("Content-ID: " + ContentID);
  if (!Disposition.empty()) {
    std::string line = "Content-Disposition: " + LowerCase(Disposition);
    if (!FileName.empty()) line += "; FileName=" + Quoted(InlineCodeEx(FileName, TargetCharset));
    Headers.Add(std::move(line));
  }
  if (!Description.empty()) Headers.Add("Content-Description: " + Description);
}

// The reader upper-cases the name; the label keeps it as the mail wrote it.
std::string TMimePart::CharsetAsWritten() const {
  std::string charset = charset_;
  std::erase(charset, kQuote);
  for (std::string_view header : Headers) {
    if (!StartsWithText(header, "CONTENT-TYPE:")) continue;
    std::string written = GetParameter(header, "charset=");
    std::erase(written, kQuote);
    if (SameText(written, charset)) charset = written;
  }
  return charset;
}

// Without its charset a UTF-8 text would show as garbage. Every
// Content-Type line gives way to the one new line: a second or a malformed
// one, whose charset the model did not read, would tell a reader another
// charset than the one the text is in.
void TMimePart::RelabelType(std::string_view type) {
  const std::size_t slash = type.find('/');
  const std::string_view primary = type.substr(0, slash);
  if (!SameText(primary, primary_)) SetPrimary(primary);
  Secondary = slash == std::string_view::npos ? std::string() : std::string(type.substr(slash + 1));
  std::string line = "CONTENT-TYPE: ";
  line.append(type).append(";");
  const int first = IndexByBegin("CONTENT-TYPE", Headers);
  if (first < 0) {
    Headers.Add(std::move(line));
    return;
  }
  if (const std::string charset = CharsetAsWritten(); !charset.empty())
    line += " charset=" + Quoted(charset);
  TLineList headers;
  const int count = Headers.Count();
  for (int i = 0; i < count; ++i) {
    if (!StartsWithText(Headers[i], "CONTENT-TYPE")) {
      headers.Add(std::string(Headers[i]));
      continue;
    }
    if (i == first) headers.Add(line);
    while (i + 1 < count && (Headers[i + 1].starts_with(' ') || Headers[i + 1].starts_with('\t')))
      ++i;
  }
  Headers = std::move(headers);
}

void TMimePart::Recode(std::string_view encoding) {
  const std::string bytes = DecodeTextBody();
  SetEncoding(encoding);
  std::string line = "Content-Transfer-Encoding: ";
  line.append(encoding);
  const int index = IndexByBegin("CONTENT-TRANSFER-ENCODING", Headers);
  if (index >= 0)
    Headers.Set(index, std::move(line));
  else
    Headers.Add(std::move(line));
  EncodeTextBody(bytes);
}

}  // namespace quendrix
