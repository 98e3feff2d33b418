// Module mimepart: one MIME entity of a mail and the tree of its sub-parts.
// A part holds its source text (Lines), its unfolded header lines, the values
// read from its Content- headers, its body in transfer-encoded form
// (PartBody), its decoded body (DecodedLines) and its owned children.
//
// Nothing here reports an error: unknown names fall back (MP_BINARY, ME_7BIT,
// ISO_8859_1) and malformed structure lands in the fallbacks that
// DecomposeParts describes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codec/velchar.h"
#include "util/linelist.h"
#include "util/memstream.h"

namespace quendrix {

// The class of a part's primary media type.
enum TMimePrimary : std::uint8_t {
  MP_TEXT,
  MP_MULTIPART,
  MP_MESSAGE,
  MP_BINARY,  // everything else: image, application, audio, ...
};

// The class of a part's content transfer encoding.
enum TMimeEncoding : std::uint8_t {
  ME_7BIT,
  ME_8BIT,
  ME_QUOTED_PRINTABLE,
  ME_BASE64,
  ME_UU,
  ME_XX,
};

class TMimePart;

// Where a walk met a part: what a hook needs to know of the parts above it.
struct TWalkContext {
  // The part whose child this one is; null for the part the walk began at.
  TMimePart* Parent = nullptr;
  // The part seals its content (SealsItsContent) or lies inside a part that
  // does: a signature covers its bytes, or they are encrypted.
  bool Sealed = false;
  // A delimiter line follows the part: it is a multipart's child, or the
  // message embedded in such a part (which ends where that part ends).
  bool Delimited = false;
};

// The hook of the walk with context, called once per part.
using TWalkHook = std::function<void(TMimePart& Sender, const TWalkContext& Context)>;

// The hook WalkPart calls once per visited part; a bound callable (for
// example a lambda capturing the caller's state object).
using THookWalkPart = std::function<void(TMimePart& Sender)>;

// How deep DecomposeParts builds the tree: the depth careful readers allow.
// A child's text is a range of its parent's, so a level costs a few entries
// of its own rather than a copy of what lies below it; the cap only bounds
// the work a hostile mail can ask for. Beyond it a multipart or message part
// is kept whole as an opaque body (see DecomposeParts). Real mails stay far
// below it: mixed, related and alternative take three levels, and a message
// forwarded as an attachment adds two.
inline constexpr int kMaxPartNesting = 100;

// How many attached messages sent in Base64 or quoted-printable one inside
// the other DecomposeParts decodes: each is decoded from the text of the
// one around it, so the cap bounds that work at a few times the mail.
inline constexpr int kMaxEncodedNesting = 4;

class TMimePart {
 public:
  TMimePart();
  virtual ~TMimePart();
  TMimePart(const TMimePart&) = delete;
  TMimePart& operator=(const TMimePart&) = delete;

  // --- Fields and their texts ------------------------------------------------

  // Primary media type text (before the slash), as found or as set.
  const std::string& Primary() const { return primary_; }
  TMimePrimary PrimaryCode = MP_TEXT;
  std::string Secondary;
  // Transfer-encoding text, as found or as set.
  const std::string& Encoding() const { return encoding_; }
  TMimeEncoding EncodingCode = ME_7BIT;
  // Charset assumed for a part without a Content-Type header.
  std::string DefaultCharset = "US-ASCII";
  // A part of a multipart/digest, which is message/rfc822 when it has no
  // Content-Type (RFC 2046 section 5.1.5). Set by the decomposition of the
  // digest; kept by Clear, copied by Assign.
  bool InDigest = false;
  // Charset name of a text part.
  const std::string& Charset() const { return charset_; }
  TMimeChar CharsetCode = ISO_8859_1;
  // The program's side: decoded text is converted into it, text to encode
  // out of it, file names are decoded into it and encoded from it.
  TMimeChar TargetCharset;
  std::string Description;
  std::string Disposition;  // disposition type without parameters
  std::string ContentID;    // as written, angle brackets included
  std::string Boundary;     // without the leading "--"
  std::string FileName;     // decoded, without any path

  TLineList Lines;     // the whole source: headers, blank line, body
  TLineList PartBody;  // body lines, transfer-encoded
  TLineList Headers;   // one entry per unfolded header
  TLineList PrePart;   // multipart preamble
  TLineList PostPart;  // written after a multipart's closing delimiter
  TMemStream DecodedLines;

  THookWalkPart OnWalkPart;
  // Line length limit for folding header lines and breaking QP lines.
  std::int32_t MaxLineLength = 78;
  std::int32_t SubLevel = 0;      // depth in the tree; the root is 0
  std::int32_t MaxSubLevel = -1;  // depth limit for decomposition; -1: none
  // A line of the body, preamble or epilogue read opened a UU-encoded file.
  // Looked for at the first call, in the lines decomposition read, so that a
  // part nobody asks about (a picture) is not read twice.
  bool AttachInside() const;

  // Store the text and derive its code. SetPrimary("textual") gives MP_TEXT,
  // SetPrimary("") MP_BINARY; SetEncoding("x-uuencode"), "uuencode", "uue"
  // and "x-uue" (any case) give ME_UU, SetEncoding("binary") ME_7BIT;
  // SetCharset maps through GetCPFromID.
  void SetPrimary(std::string_view value);
  void SetEncoding(std::string_view value);
  void SetCharset(std::string_view value);

  // --- Sub-parts --------------------------------------------------------------

  // A new last child with the construction defaults, the parent's
  // DefaultCharset and SubLevel + 1; the parent keeps ownership.
  TMimePart* AddSubPart();
  int GetSubPartCount() const { return static_cast<int>(sub_parts_.size()); }
  // The child at index (0-based), or null outside 0 .. count - 1.
  TMimePart* GetSubPart(int index) const;
  // Destroys every child with its subtree, however deep, without recursion.
  void ClearSubParts();

  // --- Fields and headers -------------------------------------------------------

  // Resets the content fields, empties every list but Lines, destroys the
  // children. Keeps Lines, DefaultCharset, OnWalkPart, MaxLineLength,
  // SubLevel and MaxSubLevel; TargetCharset goes back to GetCurCP.
  void Clear();
  // Copies the fields and lists (not DecodedLines, the children, SubLevel,
  // MaxSubLevel or OnWalkPart); the source's codes win over the ones the
  // setters derive from its texts.
  void Assign(const TMimePart& value);
  // Sets the content fields from Headers. Type and subtype come out upper
  // case ("IMAGE", "JPEG"); without a Content-Type line the part is
  // "text"/"plain" in DefaultCharset (in a digest "message"/"rfc822"). A
  // text type without a charset parameter gets an empty Charset. The
  // Content-Type name wins over the disposition's file name, which loses
  // any path ("C:\dir\x.gif" -> "x.gif").
  // Parts that are read as text although their type is not text keep the
  // type as written in Primary() and Secondary, with PrimaryCode MP_TEXT:
  //  - a Content-Type that is not of the form type/subtype ("text",
  //    "application-x-gzip", an empty one) is text/plain, Secondary
  //    "PLAIN" (RFC 2045 section 5.2);
  //  - the message types that hold no message but text: delivery-status
  //    (RFC 3464), disposition-notification (RFC 3798), feedback-report
  //    (RFC 5965), external-body and partial (RFC 2046 section 5.2), and
  //    the global- forms of RFC 6533, which are UTF-8. Every other message
  //    type (rfc822, global, news, any unknown one) holds a message.
  // A part the mail labels text is the one whose Primary() says so.
  void DecodePartHeader();
  // Whether the part is read as text although its type says otherwise:
  // PrimaryCode MP_TEXT with a Primary() that is not text (see
  // DecodePartHeader, and a multipart whose first delimiter never comes).
  bool ReadAsText() const;
  // A message part whose body is sent in Base64 or quoted-printable: its
  // embedded message is read from the decoded text.
  bool IsEncodedMessage() const;
  // Rebuilds Headers from the fields, in the order Content-type,
  // Content-Transfer-Encoding (text and binary parts only), Content-ID,
  // Content-Disposition, Content-Description. Fills an empty Secondary
  // ("plain", "mixed", "rfc822", "octet-stream"). Lines are not folded.
  void EncodePartHeader();

  // --- Tree -----------------------------------------------------------------------

  // Whether decomposition may give this part children: MaxSubLevel is -1 or
  // SubLevel is below it.
  bool CanSubPart() const;
  // Whether a text line opens a UU-encoded file: "begin" in any case, a
  // blank, then something more. IsUUcode("BEGIN 644 a.gif"); not "begin  ".
  bool IsUUcode(std::string_view value) const;
  // Parses Lines into Headers, the content fields, PrePart, PartBody and a
  // new subtree (the old one is destroyed); Lines is kept, DecodedLines is
  // left empty. Each part remembers the lines it was read from, for
  // ComposeParts. Body lines lose trailing blanks; bodies lose trailing
  // blank lines, and start right after the blank line that ends the header
  // (a second one is the body's first line); an epilogue and an embedded
  // message lose leading blank lines too. A multipart's epilogue lands in
  // PartBody. A part
  // that may get no children (CanSubPart false, or kMaxPartNesting reached)
  // but is multipart or message keeps its whole body text in PartBody and
  // gets PrimaryCode MP_BINARY, so that nothing splits or converts it and
  // ComposeParts writes it back as it came.
  // Delimiters (RFC 2046 section 5.1.1): a line "--" + Boundary, blanks
  // after it allowed, opens a part; the boundary is matched as written,
  // blanks at its end included or lost in transport; "--" + Boundary +
  // "--" closes. A multipart whose first delimiter never comes (or that
  // names no boundary) has no parts: it is read as text/plain, its body in
  // PartBody (ReadAsText).
  // An attached message sent in Base64 or quoted-printable, which RFC 2046
  // forbids but mailers write, is decoded and its text read as the
  // message; within kMaxEncodedNesting such messages, deeper ones stay
  // opaque as at the nesting cap. Never recurses.
  void DecomposeParts();
  // Rebuilds Lines of this part and of every part below it from Headers
  // (folded), PrePart, the children, PostPart and PartBody, written as they
  // stand. Never recurses.
  // A part read by DecomposeParts keeps its bytes where nobody changed it:
  // a part whose Headers, PrePart, PartBody, PostPart, Boundary, type and
  // children are as read (its children likewise) is written as the lines it
  // was read from, so a signed part still verifies. In a changed part, the
  // header block, the preamble, the delimiter lines, the blank lines after
  // a child and the closing delimiter with the epilogue are each written as
  // read when what they stand for is unchanged. Copies made by Assign share
  // what their source read. An attached message read from Base64 or
  // quoted-printable that changed is written anew in that encoding.
  // Never recurses but for such messages, at most kMaxEncodedNesting deep.
  void ComposeParts();
  // Whether ComposeParts would write this part and everything below it as
  // the lines it was read from: its lists, its children and its content
  // fields are as read.
  bool UnchangedSinceRead() const;
  // PartBody's lines as they stood in the mail, blanks at their ends
  // included, while PartBody is still the body read; else PartBody. Bytes
  // sent as 7bit or 8bit are data to the last blank.
  const TLineList& BodyAsRead() const;
  // The lines between BodyAsRead and the next delimiter (or the end of the
  // mail), each with its line break: lines of blanks or empty ones, which
  // decomposition drops. Empty once PartBody has changed.
  std::string TextAfterBody() const;
  // Of those, the lines within this part's Lines (the rest are its
  // parent's to write).
  TLineList TailAsRead() const;
  // Deep copy of value and its subtree, appended after the children this
  // part already has. Copies take SubLevel from their new place.
  void AssignSubParts(const TMimePart& value);
  // Calls hook for this part, then, depth first in list order, for every
  // part below it, each with where it was met. Children the hook adds to
  // the part it is visiting are visited too. A part's context comes from
  // the parts above it as they stood when the walk met them and from the
  // part as it stands then: what a hook changes in the part it visits is no
  // part of any context. Never recurses.
  void WalkPart(const TWalkHook& hook);
  // The walk above with OnWalkPart: calls it for this part, handing each
  // child its parent's hook first. Without a hook nothing is visited.
  void WalkPart();

  // --- Body -------------------------------------------------------------------------

  // Fills DecodedLines from PartBody (position 0). Text parts are converted
  // from CharsetCode to TargetCharset; 7bit and 8bit bodies come out as
  // their lines each followed by CR LF; UU bodies as DecodeUULines gives;
  // Base64 bodies end at their padding (DecodeBase64Body).
  void DecodePart();
  // DecodePart into storage's memory: its bytes are dropped and its capacity
  // used again, so that a caller decoding parts one after another can hand
  // back the buffer of the last one (DecodedLines.Release()).
  void DecodePart(std::string storage);
  // DecodePart without the charset conversion of text parts: the bytes as
  // sent, for a picture however its part is labelled.
  void DecodeBytes(std::string storage = {});
  // Refills PartBody from all of DecodedLines in the part's encoding and
  // charset; UU and XX parts become Base64. Headers are not touched.
  void EncodePart();

  // A text part's body as bytes in its own charset: transfer decoding and
  // encoding only. Going through the program's charset instead (DecodePart,
  // EncodePart) would lose every character the ANSI code page lacks, and a
  // Base64 body encoded again in 54-byte chunks would split UTF-8
  // characters.
  //
  // Whether EncodeTextBody writes the body's own transfer encoding: 7bit,
  // 8bit, quoted-printable and Base64 (not UU or XX).
  bool HasRawTextBody() const;
  // The body's bytes: 7bit and 8bit bodies as their lines each ended by
  // CR LF; quoted-printable, Base64 (to its padding, DecodeBase64Body), UU
  // and XX decoded. No charset conversion.
  std::string DecodeTextBody() const;
  // Refills PartBody from bytes in the part's transfer encoding, no charset
  // conversion: lines for 7bit and 8bit; quoted-printable text lines with
  // control bytes, "=" and 8-bit bytes escaped, soft-broken at MaxLineLength
  // (a text without a final line break ends in a soft break, so nothing is
  // added); Base64 lines of 54 bytes. UU and XX bodies are written as lines:
  // Recode such a part first.
  void EncodeTextBody(std::string_view bytes);

  // --- Edits: a field and its header line together ----------------------------------
  //
  // The content fields are what the header lines say when the part is read;
  // ComposeParts writes the header lines. A field changed alone therefore
  // never reaches the mail: edits that must reach it go through these.

  // Relabels the part type ("text/html"): Secondary takes the subtype (and
  // Primary the primary type, where it differs in more than letter case),
  // and the one line "CONTENT-TYPE: " + type + ";" takes the place of every
  // header line that begins "Content-Type" (any case), with the lines
  // folded into it. The line keeps the charset the text is read in:
  // ' charset="' + Charset + '"', spelled as a Content-Type line of the
  // mail wrote it and without quotes; no other parameter stays. A part
  // without a Content-Type line gets the line appended, without a charset.
  // Charset and the codes do not change.
  void RelabelType(std::string_view type);
  // The body in another transfer encoding ("base64"): decoded from its own
  // (DecodeTextBody), Encoding set, the first Content-Transfer-Encoding
  // line replaced by "Content-Transfer-Encoding: " + encoding (or added),
  // then written again (EncodeTextBody).
  void Recode(std::string_view encoding);

 private:
  // A part whose Lines are filled and that waits for DecomposeParts, with
  // its depth below the part DecomposeParts was called on and the number of
  // attached messages decoded from Base64 or quoted-printable above it.
  struct Pending {
    TMimePart* part;
    int depth;
    int encoded;
  };
  // One step of DecomposeParts: this part alone; its new children go to
  // pending.
  void DecomposeOne(const Pending& at, std::vector<Pending>& pending);
  int ReadHeaderBlock();
  // DecodePartHeader's reading of one Content-Type line (upper: the line
  // upper-cased): type, subtype, charset name, boundary and name.
  void ReadContentType(std::string_view line, const std::string& upper, std::string& charset,
                       std::string& name_extended);
  // The index of the line that opens the first part, from x on; -1 if none.
  int FindFirstDelimiter(int x) const;
  void ReadAsPlainText();
  int ReadPreamble(int x, int open);
  int ReadBodyParts(int x, const Pending& at, std::vector<Pending>& pending);
  void ReadRest(int x, const Pending& at, std::vector<Pending>& pending);
  void ReadEmbeddedMessage(int x, const Pending& at, std::vector<Pending>& pending);
  // The bytes of body lines in a transfer encoding (DecodePart's decoding,
  // without any charset conversion).
  static std::string DecodeTransfer(const TLineList& lines, TMimeEncoding encoding);
  void DecodeInto(std::string storage, bool convert);
  struct Written;
  // Writes this part's own lines up to its children to out (ComposeParts).
  void ComposeHead(TLineList& out, Written& w) const;
  // Writes this part's own lines after its children to out (ComposeParts).
  void ComposeTail(TLineList& out, Written& w) const;
  // Writes the changed embedded message of an encoded message part to out,
  // composed and encoded again in the part's encoding.
  void ComposeEncodedMessage(TLineList& out);
  void ShowComposed(const TLineList& composed, const Written& w, bool lines);
  std::size_t ComposedLinesEstimate();
  void EncodeBase64Body();
  void EncodeLineBody();
  void EncodeQuotedPrintableText(std::string_view bytes);
  // The charset label the Content-Type lines give Charset.
  std::string CharsetAsWritten() const;

  // The content fields as DecodePartHeader read them; PrimaryCode and
  // Boundary are kept beside them.
  struct FieldsRead {
    std::string primary, secondary, encoding, charset;
    std::string description, disposition, content_id, file_name;
    TMimeEncoding encoding_code = ME_7BIT;
    TMimeChar charset_code = ISO_8859_1;
  };
  FieldsRead Fields() const;
  bool FieldsUnchanged(const FieldsRead& read) const;
  // What DecomposeParts read; shared by the copies Assign makes.
  struct AsRead {
    TLineList text;           // the part's Lines when it was read
    int head = 0;             // lines of text that are the header block
    bool head_ended = false;  // the last of them is the blank line ending it
    TMimePrimary primary = MP_TEXT;
    std::string boundary;
    FieldsRead fields;
    TLineList headers, pre_part, part_body, post_part;
    TLineList raw_body;               // part_body's lines before their blanks were cut
    TLineList raw_tail;               // the lines after raw_body, in text
    int empty_after = 0;              // and the empty lines the parent dropped after them
    int message_tail = 0;             // message: empty lines after its embedded one
    int pre_first = 0, pre_last = 0;  // multipart: the preamble in text
    int close = -1;                   // multipart: the closing delimiter
    int children = 0;
    std::vector<TLineList> leads;   // per child: the delimiter line before it
    std::vector<TLineList> trails;  // per child: the empty lines after it
  };
  friend class TMimeMess;
  bool SelfUnchanged() const;
  void MarkUnchanged() const;
  void WriteChildLead(TLineList& out, int index) const;
  void WriteChildTrail(TLineList& out, int index) const;

  std::shared_ptr<const AsRead> as_read_;
  AsRead* reading_ = nullptr;  // as_read_ while DecomposeParts fills it
  // Set by ComposeParts' first pass: this part and all below it as read.
  mutable bool unchanged_ = false;
  // A header block TMimeMess made for the next ComposeParts of the root,
  // written as it stands (blank line included) instead of folded Headers.
  TLineList head_lines_;
  bool has_head_lines_ = false;
  std::string primary_;
  std::string encoding_;
  std::string charset_;
  // AttachInside's answer; unknown until asked, for a part read.
  enum class TAttach : std::uint8_t { AI_NO, AI_YES, AI_UNKNOWN };
  mutable TAttach attach_inside_ = TAttach::AI_NO;
  // Empty lines the parent dropped from the end of Lines before this part
  // was decomposed: a multipart's child's, or an embedded message's.
  int empty_lines_after_ = 0;
  std::vector<std::unique_ptr<TMimePart>> sub_parts_;
};

// The header that starts at line index of value, its continuation lines
// (those beginning with a blank or tab) joined with one blank each, trimmed
// right; index moves past every line used. An empty result ends the header
// block (the blank line is consumed). The last line of the list is never
// taken as a continuation. {"Subject: a", "\tb", "X: y"} gives "Subject: a b"
// and leaves index on "X: y". A UTF-8 byte-order mark that opens the list is
// not part of the header. Only an empty line or one of blanks and tabs gives
// an empty result: a line of other control bytes ("\x01") is returned as it
// stands, a header line that no reader can use.
std::string NormalizeHeader(const TLineList& value, int& index);

// Appends header to out, folded for max_line_length (RFC 5322 section 2.2.3):
// cut after the last "; " or ", " within the limit, else before its last
// blank, so every line after the first begins with a blank. One long word
// with no blank stays one over-long line. An empty header adds nothing; one
// that holds line breaks is folded already and adds its lines as they stand.
void AppendFoldedHeader(std::string_view header, int max_line_length, TLineList& out);

// The longest line quoted-printable may write (RFC 2045 section 6.7).
inline constexpr int kMaxQuotedPrintableLine = 76;

// Appends one quoted-printable encoded line to out as soft lines of at most
// max_line_length characters, and never more than 76, the soft break
// included (RFC 2045 section 6.7): each piece but the last ends with "=",
// cut before the last "=" that fits (escapes stay whole) or before the last
// blank. An empty line adds one empty line.
//   AppendSoftLines(80 x "a", 78) adds 75 x "a" + "=", then "aaaaa"
void AppendSoftLines(std::string_view line, int max_line_length, TLineList& out);

// The value of parameter name ("filename", "name") of a header line in the
// form of RFC 2231: name*=charset'language'%XX..., or continued over
// sections name*0, name*1, ... (each with a "*" of its own when it holds
// escapes), joined in section order, the escapes decoded and the text
// converted from its charset into target. Empty when the line has none, or
// when its value is broken: a section missing (filename*1 without
// filename*0), or nothing left once decoded. A caller then takes the plain
// parameter beside it.
// GetExtendedParameter("x; filename*=UTF-8''a%20b.jpg", "filename", UTF_8) == "a b.jpg".
std::string GetExtendedParameter(std::string_view line, std::string_view name, TMimeChar target);

// Appends text (an embedded message's lines) to out in encoding: Base64 in
// lines of 72 characters, else quoted-printable line by line as a text
// body is written, a blank or tab that ends a line escaped so that it stays.
void AppendEncodedText(const TLineList& text, TMimeEncoding encoding, int max_line_length,
                       TLineList& out);

// The value of parameter name (RFC 2045 section 5.1): its name matched
// whole, ignoring case, among the parameters after the first ";"; a
// quoted value unquoted, blanks inside the quotes kept, a ";" inside them
// no end. Empty when the line has none.
// GetWholeParameter("multipart/mixed; x-boundary=a; boundary=\"b;c \"", "boundary") == "b;c ".
std::string GetWholeParameter(std::string_view line, std::string_view name);

// The bytes of the lines of a UU body. A data line shorter than a full one
// (61 characters for 45 bytes) may have lost its trailing blanks in
// transport, blanks being UU's zero: the characters its length character
// asks for and that are missing count as zero, also when none is left
// ("M" alone is 45 zero bytes). Header, trailer and blank lines give nothing.
std::string DecodeUULines(const TLineList& lines);

// Whether the part's content is sealed: multipart/signed (RFC 1847: the
// first child is the bytes the signature covers, the second the
// signature), multipart/encrypted, and S/MIME's enveloped or opaque-signed
// application/pkcs7-mime (RFC 8551), under its old x- name too. Decided by
// the type's texts, so a part kept whole past the nesting cap still counts.
// An attached message sent in Base64 or quoted-printable counts too: what
// is read of it is its decoded text, and a change would have to be encoded
// anew, so its bytes are better left as they came.
bool SealsItsContent(const TMimePart& part);

// A fresh multipart boundary of 34 characters: 8 upper-case hex digits of
// the tick count, "_", 8 of a random number, "_Veltran_boundary". Waits for
// the tick count to move, so two calls in a row never agree.
std::string GenerateBoundary();

}  // namespace quendrix
