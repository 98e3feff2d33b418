// Module mimemess: a whole mail — its top-level header as separate values
// (TMessHeader) and its MIME structure as a tree of TMimePart (TMimeMess).
#pragma once

#include <string>
#include <string_view>

#include "calendar.h"
#include "linelist.h"
#include "mimepart.h"
#include "velchar.h"

namespace quendrix {

// The mailer line written when XMailer is empty.
inline constexpr std::string_view kDefaultMailerLine =
    "X-mailer: Veltran - Quendrix message writer";

// The top-level header of a mail: sender, recipients, subject, organization,
// date, mailer, and every other header line as text. The content headers
// (Content-Type and the like) belong to the root part, not here.
class TMessHeader {
 public:
  TMessHeader();
  virtual ~TMessHeader() = default;
  TMessHeader(const TMessHeader&) = delete;
  TMessHeader& operator=(const TMessHeader&) = delete;

  std::string From;          // decoded: display name and address as one text
  TLineList ToList;          // one decoded address per line
  TLineList CCList;          // one decoded address per line
  std::string Subject;       // decoded
  std::string Organization;  // decoded
  TLineList CustomHeaders;   // every other header line, unfolded, in order
  TDateTime Date = 0;        // local time; 0 means not set
  std::string XMailer;       // not decoded
  // The charset of the program's texts: encoded words are decoded into it
  // and header texts encoded from it. Kept by Clear.
  TMimeChar CharsetCode;

  // Empties every value but CharsetCode; Date becomes 0.
  void Clear();
  // Clears, then reads the header block at the top of value, up to its first
  // blank line. Names are matched as exact prefixes ignoring case: "To:"
  // and "CC:" lines add to their lists (a comma inside double quotes does
  // not split), a second From, Subject, Organization, Date or X-Mailer line
  // replaces the first, the content lines and MIME-Version are skipped, and
  // everything else ("Bcc:", "Reply-To:", "To :") is a custom header.
  // Throws EConvertError for a Date the calendar does not have.
  void DecodeHeaders(const TLineList& value);
  // Inserts the header lines at the top of value, in this order: From
  // (always), To, Subject, Date, CC, Organization, MIME-Version, X-mailer,
  // the non-empty custom headers. Recipients are joined with " , ". Lines
  // are not folded. A Date of 0 is set to now first (the field keeps it).
  void EncodeHeaders(TLineList& value);
  // The value of the first custom header beginning with name, ignoring
  // case; empty if none. A prefix match: "X-Face" also finds "X-Face-Other:".
  std::string FindHeader(std::string_view name) const;

 private:
  void AddAddresses(const std::string& header, TMimeChar charset, TLineList& list);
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

  // Parses Lines into Header and the part tree; Lines is unchanged.
  // Throws EConvertError for a Date the calendar does not have; nothing else
  // leaves it.
  void DecodeMessage();
  // Rebuilds Lines: the header lines from Header, then the first line of
  // each content kind found in MessagePart.Headers (Content-Type,
  // -Description, -Disposition, -ID, -Transfer-Encoding, in that order, as
  // they stand), then the composed tree. Other lines of
  // MessagePart.Headers are dropped.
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
