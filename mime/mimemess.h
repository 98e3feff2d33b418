// Module mimemess: a whole mail — its top-level header as separate values
// (TMessHeader) and its MIME structure as a tree of TMimePart (TMimeMess).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/velchar.h"
#include "mime/headerlist.h"
#include "mime/mimepart.h"
#include "util/calendar.h"
#include "util/linelist.h"

namespace quendrix {

// The mailer line written when XMailer is empty.
inline constexpr std::string_view kDefaultMailerLine =
    "X-mailer: Veltran - Quendrix message writer";

// What a top-level header line is to TMessHeader: a named field, one of
// the lines the writer makes itself, a content line of the root part, or
// any other (custom) header.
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
inline constexpr int kHeaderKinds = 10;

// The top-level header of a mail: sender, recipients, subject, organization,
// date, mailer, and every other header line as text. The content headers
// (Content-Type and the like) belong to the root part, not here.
//
// A decoded header decodes its named fields only when they are asked for
// (encoded words, address lists and dates cost), so a mail that goes back
// unchanged never decodes them. A field set is marked changed and written
// anew; every other header goes back as its lines were read.
class TMessHeader {
 public:
  TMessHeader();
  virtual ~TMessHeader() = default;
  TMessHeader(const TMessHeader&) = delete;
  TMessHeader& operator=(const TMessHeader&) = delete;

  // The named fields. A setter marks the field changed when the value
  // differs from the one it holds.
  const std::string& From() const;  // decoded: display name and address as one text
  void SetFrom(std::string value);
  const TLineList& ToList() const;  // one decoded address per line
  void SetToList(TLineList value);
  const TLineList& CCList() const;  // one decoded address per line
  void SetCCList(TLineList value);
  const std::string& Subject() const;  // decoded
  void SetSubject(std::string value);
  const std::string& Organization() const;  // decoded
  void SetOrganization(std::string value);
  TDateTime Date() const;  // local time; 0 means not set
  void SetDate(TDateTime value);
  const std::string& XMailer() const;  // not decoded
  void SetXMailer(std::string value);
  // Every other header line, unfolded, in order.
  THeaderList CustomHeaders;
  // The charset of the program's texts: encoded words are decoded into it
  // and header texts encoded from it. Kept by Clear; the named fields of a
  // decoded header are decoded into the one it had when DecodeHeaders ran.
  TMimeChar CharsetCode;

  // Empties every value but CharsetCode; Date becomes 0. The object then
  // counts as never decoded (see EncodeHeaders).
  void Clear();
  // Clears, then reads the header block at the top of value, up to its first
  // blank line. Names are matched as exact prefixes ignoring case: "To:"
  // and "CC:" lines add to their lists (a comma inside double quotes does
  // not split), a second From, Subject, Organization, Date or X-Mailer line
  // replaces the first, the content lines and MIME-Version are skipped, and
  // everything else ("Bcc:", "Reply-To:", "To :") is a custom header.
  // A Date the calendar does not have ("30 Feb") leaves Date 0. The lines
  // read are remembered for EncodeHeaders (and decoded from when a field
  // is asked for); value's bytes must outlive them.
  void DecodeHeaders(const TLineList& value);
  // Inserts the header lines at the top of value.
  // Never decoded: in this order From (always), To, Subject, Date, CC,
  // Organization, MIME-Version, X-mailer, the non-empty custom headers.
  // Recipients are joined with " , ". Lines are not folded. A Date of 0 is
  // set to now first (the field keeps it).
  // Decoded: the fields in the order they were read. A field not changed
  // since decoding is written as it was read, its folded lines joined by
  // CR LF in one entry; a changed one is written as above, where the field
  // first stood (or after the fields read, when the mail had none). A
  // field the mail did not have and the caller did not set is not written:
  // no From, no Date. MIME-Version and X-mailer are always the lines above,
  // where the mail had its MIME-Version (or X-Mailer) line. A custom header
  // read is written as read while its line stands unchanged in
  // CustomHeaders, anew where it stood when changed, not at all when taken
  // out or emptied; new ones follow the fields read. Mail content lines are
  // not written here.
  void EncodeHeaders(TLineList& value);
  // The value of the first custom header beginning with name, ignoring
  // case; empty if none. A prefix match: "X-Face" also finds "X-Face-Other:".
  std::string FindHeader(std::string_view name) const;

 private:
  friend class TMimeMess;
  using TKind = THeaderKind;
  // One header field of the block read, and where its lines are in read_.
  struct TFieldRead {
    TKind kind;
    int first;  // index into read_
    int last;   // one past its last line
    int index;  // custom: its place among the custom headers; content: its kind 0-4
    int text;   // content: index into content_read_
  };
  // One header field as written: the text for the part's Headers, and for
  // a field written as read the range of read_ its lines are (first < 0:
  // written by the rules, folded when the message is composed). blanks:
  // lines of read_ that hold only blanks and follow the text as read (the
  // text may be empty: they stand alone).
  struct TFieldWritten {
    TFieldWritten(std::string written, int read_first = -1, int read_last = -1)
        : text(std::move(written)), first(read_first), last(read_last) {}
    std::string text;
    int first;
    int last;
    std::vector<int> blanks;
  };
  // The root's content lines by kind (Content-Type, -Description,
  // -Disposition, -ID, -Transfer-Encoding), in the order they stand.
  using TContentLines = std::array<std::vector<std::string_view>, 5>;
  struct TWriting;
  // The fields as written. root_headers, when given, are the root part's
  // Headers, whose content lines a decoded header puts where the mail had
  // lines of their kind, and a kind the mail lacked after everything; a
  // header never decoded writes the first of each kind last.
  std::vector<TFieldWritten> WriteFields(const TLineList* root_headers);
  void WriteFieldsAsRead(const TContentLines* content, std::vector<TFieldWritten>& out);
  // Writes one field read; false when what stands for it (or nothing) is
  // written anew, so that its lines of blanks stay where it stood.
  bool WriteFieldRead(const TFieldRead& field, TWriting& w);
  bool WriteCustomRead(const TFieldRead& field, TWriting& w);
  void WriteAsRead(const TFieldRead& field, TWriting& w) const;
  void WriteMailerLines(TWriting& w);
  void KeepBlanks(const TFieldRead& field, std::size_t written_before, TWriting& w) const;
  // The lines of field read that hold only blanks: they fold into it but
  // carry nothing of it, so they stay where they stood when it is rewritten.
  std::vector<int> BlankLinesOf(const TFieldRead& field) const;
  void AddRuleLine(TKind kind, std::vector<TFieldWritten>& out);
  bool Changed(TKind kind) const { return changed_[static_cast<int>(kind)]; }
  void MarkChanged(TKind kind) { changed_[static_cast<int>(kind)] = true; }
  // The text after the colon of the last field of kind read; "" for none.
  std::string LastValue(TKind kind) const;
  // The addresses of every field of kind read, decoded.
  TLineList AddressesRead(TKind kind) const;
  // A root content line's place in the writer's order (Content-Type,
  // -Description, -Disposition, -ID, -Transfer-Encoding: 0-4), by the
  // names the reader knows them by; -1 for any other line.
  static int ContentKindOf(std::string_view header);

  // What DecodeHeaders read; empty fields_read_ and decoded_ false for an
  // object never decoded.
  bool decoded_ = false;
  std::uint64_t reading_ = 0;  // which decoding this is, for CustomHeaders
  TMimeChar decode_charset_;   // CharsetCode when it ran
  TLineList read_;             // the header block's lines as they were read
  std::vector<TFieldRead> fields_read_;
  int customs_read_ = 0;
  std::array<int, kHeaderKinds> last_of_{};  // per kind: its last field in fields_read_, or -1
  TLineList content_read_;                   // the content lines as read, unfolded
  // The named fields' values; empty until asked for or set.
  mutable std::optional<std::string> from_, subject_, organization_, xmailer_;
  mutable std::optional<TLineList> to_, cc_;
  mutable std::optional<TDateTime> date_;
  std::array<bool, kHeaderKinds> changed_{};
};

// A whole mail: its text, its top-level header and its part tree.
// Use: fill Lines, DecodeMessage, edit Header and the tree, EncodeMessage,
// read Lines.
class TMimeMess {
 public:
  TMimeMess() = default;
  virtual ~TMimeMess() = default;
  TMimeMess(const TMimeMess&) = delete;
  TMimeMess& operator=(const TMimeMess&) = delete;

  // The root part: after decoding it holds every header line of the mail in
  // Headers and the whole MIME tree.
  TMimePart MessagePart;
  // The mail, one line per entry without line breaks.
  TLineList Lines;
  TMessHeader Header;

  // Parses Lines into Header and the part tree; Lines is unchanged and its
  // bytes must outlive the message (what was read is written back from
  // them). Reports nothing: a Date the calendar lacks stays unset.
  void DecodeMessage();
  // Rebuilds Lines: the header lines from Header, then the first line of
  // each content kind found in MessagePart.Headers (Content-Type,
  // -Description, -Disposition, -ID, -Transfer-Encoding, in that order, as
  // they stand), then the composed tree. Other lines of
  // MessagePart.Headers are dropped. For a decoded mail, the header lines
  // keep the order they were read in, every content line read included
  // (a second Content-Type too): the n-th content line of a kind in
  // MessagePart.Headers takes the place of the n-th one read, as read when
  // equal to it; a line read whose kind has fewer lines now is gone; a kind
  // the mail lacked comes last, its first line only. Fields written as read
  // keep their folding, the others are folded, and the lines of blanks that
  // folded into a field rewritten stay after it. Parts nobody changed keep
  // their lines (ComposeParts).
  void EncodeMessage();
  // A cleared part to fill: a new last child of parent, or the root itself
  // (whose whole tree is destroyed) when parent is null.
  TMimePart* AddPart(TMimePart* parent);
  // As AddPart, made an empty multipart of the subtype with a fresh
  // boundary, the description "Multipart message" and the two header lines
  // that say so.
  TMimePart* AddPartMultipart(std::string_view subtype, TMimePart* parent);
};

}  // namespace quendrix
