// Random but well-formed mails, built from a byte source (TChoices), with a
// record of everything that was put in: where each part's bytes lie, which
// parts are signed or encrypted content, every top-level header field and
// every picture with the bytes and name its file must get. The property
// check (mailcheck.h) holds a render up against that record.
//
// A mail mixes nested multiparts (mixed, alternative, related) with
// preambles and epilogues, attached messages, S/MIME and PGP/MIME signed
// and encrypted subtrees, text in several charsets and every transfer
// encoding, pictures attached in every encoding under names in many forms
// (RFC 2231 sections, encoded words, paths, no name at all), with every
// disposition and none, with Content-IDs and Content-Locations that the
// mail's HTML parts refer to or not, and pictures UU-encoded inside plain
// text; its headers fold, repeat fields and hold blank-only continuation
// lines.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/mailgen/choices.h"

namespace quendrix::mailgen {

// The render's switches (Enable is always on).
struct TSwitches {
  bool UUEncode = true;
  bool DelUUEncode = false;
  bool NewTabSheet = true;
  bool ConvertText = false;
};

// One MIME entity of the mail: a leaf, a multipart or a message part. Its
// text is mail.Lines[First, Last): its header lines, the empty line that
// ends them, its body; the CR LF before the next delimiter line belongs to
// that delimiter (RFC 2046 section 5.1.1).
struct TEntity {
  enum TKind { kMultipart, kMessage, kPlainText, kHtml, kPicture, kOther };
  TKind Kind = kOther;
  int Parent = -1;
  std::string Path;   // "1.2": the second child of the first child of the root
  std::string Label;  // what it is, for messages: "text/plain 8bit utf-8 uu"
  int First = 0;
  int Last = 0;
  int HeadEnd = 0;  // the empty line that ends its header
  // Signed or encrypted content, or inside it: the render must not change
  // a byte of it.
  bool Protected = false;
  // What the UU scan passes by: "attachment" (or a disposition no reader
  // knows).
  bool PassedByUUScan = false;
  // Lines [first, last) of UU blocks of pictures inside plain text, which
  // DelUUEncode removes.
  std::vector<std::pair<int, int>> PictureBlocks;
  // A multipart's boundary, its first delimiter line and its closing
  // delimiter line.
  std::string Boundary;
  int OpenDelimiter = -1;
  int CloseDelimiter = -1;
};

// A picture the render must write.
struct TPicture {
  std::string Bytes;
  // The file name it must get; empty when only its extension is sure.
  std::string Name;
  std::string Extension;   // lower case, dot included; checked when Name is empty
  std::string NamePrefix;  // and how the name begins then ("picture-")
  bool File = true;        // .tif and .tiff pictures get their HTML but no file
  bool InText = false;     // UU-encoded inside plain text: needs UUEncode
  int Entity = 0;
  std::string Label;  // how it was written, for messages
};

// One field of the top-level header: its physical lines.
struct TTopField {
  enum TKind { kOrdinary, kContent, kWriter, kXFace };
  TKind Kind = kOrdinary;
  std::vector<std::string> Lines;
  // kXFace: the one line the render writes for it.
  std::string Restored;
};

struct TGeneratedMail {
  TSwitches Switches;
  std::vector<std::string> Lines;  // the mail, one entry per line
  std::vector<TEntity> Entities;   // in walk order: the root first, depth first
  std::vector<TPicture> Pictures;
  std::vector<TTopField> TopFields;
  // What the host decodes a raw file-name parameter value to.
  std::map<std::string, std::string> DecodedNames;

  // Lines[first, last) as text, the lines joined by CR LF.
  std::string Join(int first, int last) const;
  // The whole mail, every line followed by CR LF.
  std::string Text() const;
};

// A mail and the switches to render it with, from the choices.
TGeneratedMail Generate(TChoices& choices);

}  // namespace quendrix::mailgen
