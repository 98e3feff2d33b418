// The generator's building blocks: texts in many charsets, header fields in
// their odd but legal forms, picture bytes and picture names.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/mailgen/choices.h"
#include "tests/mailgen/encodings.h"
#include "tests/mailgen/mailgen.h"

namespace quendrix::mailgen {

// --- Texts ------------------------------------------------------------------

// A charset, as a mail names it, and a phrase of text in it.
struct TCharsetText {
  const char* Name;
  const char* Phrase;
  bool SevenBit;  // the phrase is 7-bit (us-ascii, ISO-2022-JP)
};
const TCharsetText& PickCharset(TChoices& c);

// One line of text in charset: words, the charset's phrase, now and then
// markup, a signature separator, a long line or trailing blanks. No line
// begins with "begin" or "end" in any case, which the UU scan would take for
// the edges of a block.
std::string TextLine(TChoices& c, const TCharsetText& charset);
// The lines of a plain text: a few lines, sometimes starting or ending with
// empty lines.
TLines TextLines(TChoices& c, const TCharsetText& charset);
// The lines of an HTML text that names each of urls in a tag or a style:
// an <img src>, a background, a CSS url().
TLines HtmlLines(TChoices& c, const TCharsetText& charset, const std::vector<std::string>& urls);
// Whether a line would open or close a UU block in a text scan.
bool LooksLikeUUEdge(std::string_view line);

// --- Headers ----------------------------------------------------------------

// A header field as physical lines, folded now and then: before some of its
// blanks (with a blank or a tab to begin the continuation), and sometimes
// with a continuation line that holds only blanks.
TLines Fold(TChoices& c, const std::string& field);
// A mailbox in one of its forms: bare, with a display name (quoted, with a
// comma, as encoded words in several charsets), with a comment.
std::string Mailbox(TChoices& c, int n);
// A subject: plain, long, or encoded words in several charsets.
std::string Subject(TChoices& c, int n);
// A valid date in one of its forms.
std::string DateText(TChoices& c);

// One header field as one unfolded text, and what it is in a top header.
struct TField {
  TField(std::string text, TTopField::TKind kind = TTopField::kOrdinary, std::string restored = {})
      : Text(std::move(text)), Kind(kind), Restored(std::move(restored)) {}
  std::string Text;
  TTopField::TKind Kind;
  std::string Restored;  // kXFace: the line the render writes for it
};
using TFields = std::vector<TField>;

// The header fields of a mail's top header other than its content fields,
// in a realistic order: trace fields, addresses, subject, date, ids,
// MIME-Version and mailer, and now and then duplicates, empty values,
// an X-Face and obsolete forms.
TFields TopFields(TChoices& c, int n);
// The fields of a message embedded in another.
TFields MessageFields(TChoices& c, int n);
// Adds a part's content fields to the fields before them: at the end, or
// for a top header now and then among the others (some mailers write
// MIME-Version and Content-Type first), now and then twice.
void AddContentFields(TChoices& c, TFields& fields, const std::vector<std::string>& content,
                      bool top);

// --- Pictures ---------------------------------------------------------------

// The bytes of a picture: its magic number, then random bytes with runs of
// zero and 0xFF bytes (which UU writes as blanks and backquotes); sizes
// around the line lengths of the encodings.
std::string PictureBytes(TChoices& c, std::string_view extension);

// A picture's file name as written in its part's header. Values is what
// the parameters say; Expected is what the name must come out as (empty
// when only the extension is sure); RawEncodedWords are values the host is
// asked to decode, with their decoded text.
struct TNameParameters {
  std::string TypeParameter;         // "; name=..." for Content-Type, or empty
  std::string DispositionParameter;  // "; filename=..." for Content-Disposition, or empty
  std::string Expected;
  std::vector<std::pair<std::string, std::string>> RawEncodedWords;
  std::string Label;
};
// The name parameters for name, in one of many forms. serial makes the
// plain fallback names that stand beside RFC 2231 ones unique.
TNameParameters NameParameters(TChoices& c, const std::string& name, int serial);

// --- Names ------------------------------------------------------------------

// Whether two texts are equal when upper-case ASCII letters of text are
// taken as lower-case ones.
bool SameLower(std::string_view text, std::string_view lower);
std::string LowerAscii(std::string text);
// The extension of a name: from its last dot on, when no "\" or ":" follows.
std::string ExtensionOf(std::string_view name);
// .jpeg .jpg .jp2 .gif .bmp .tif .tiff .png, in any case.
bool IsImageExtension(std::string_view ext);
// .tif and .tiff: pictures that get their HTML but no file.
bool IsNoFileExtension(std::string_view ext);
// The extension a picture of an image subtype is saved with when its own
// name has none: the type's own extension where it has one (jpeg, pjpeg
// and x-jpeg are .jpg; tiff and x-tiff are .tif), ".png" for the rest (of
// the types the generator writes).
std::string TypeExtension(std::string_view subtype);

}  // namespace quendrix::mailgen
