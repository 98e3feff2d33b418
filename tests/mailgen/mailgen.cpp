// The MIME tree of a generated mail. Parts are written line by line into
// one list, in walk order, and each records the range of lines it became.
#include "tests/mailgen/mailgen.h"

#include "tests/mailgen/mailgen_builder.h"

namespace quendrix::mailgen {

namespace {

// Entity draws only leaf parts from this depth on, which ends the recursion. The root is depth 0
// and each multipart or message adds one, so a mail is at most four containers deep.
constexpr int kMaxDepth = 4;

}  // namespace

// Joins the half-open range [first, last), with CRLF between lines but none after the last. In
// MIME the line break before a delimiter belongs to the delimiter, so this gives a part's own
// bytes. An empty range and a single empty line both give an empty string.
std::string TGeneratedMail::Join(int first, int last) const {
  std::string text;
  for (int i = first; i < last; ++i) {
    if (i > first) text += "\r\n";
    text += Lines[static_cast<std::size_t>(i)];
  }
  return text;
}

// Unlike Join, ends the last line with CRLF too; Build corrects pictures that reach the end of the
// mail for this.
std::string TGeneratedMail::Text() const {
  std::string text;
  for (const std::string& line : Lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

TGeneratedMail Generate(TChoices& choices) {
  return TBuilder(choices).Build();
}

// Runs once per builder, since it moves mail_ out at the end. Each choice is drawn from c_ in
// turn, so adding or reordering a draw changes the mail that the same input gives.
TGeneratedMail TBuilder::Build() {
  // The switches come first, so that a zero byte gives the usual ones.
  const std::uint8_t switches = c_.Byte();
  // Bits 1 and 4 turn a switch off, bits 2 and 8 turn one on. A byte of 10 (2 + 8) therefore sets
  // all four switches, while 5 (1 + 4) clears them all.
  mail_.Switches.UUEncode = (switches & 1) == 0;
  mail_.Switches.DelUUEncode = (switches & 2) != 0;
  mail_.Switches.NewTabSheet = (switches & 4) == 0;
  mail_.Switches.ConvertText = (switches & 8) != 0;
  // Has to precede Root, because the parts draw on these ids and locations while they are being
  // written.
  MakeReferables();
  Root();
  // A picture whose part runs to the last line of the mail also gets the CRLF that Text writes
  // there; anywhere else that CRLF belongs to the delimiter that follows. Whether a part is last
  // is known only after Root. The indices point into mail_.Pictures, so this must come before
  // pictures are dropped.
  for (const std::size_t i : open_ended_) {
    TPicture& picture = mail_.Pictures[i];
    if (mail_.Entities[static_cast<std::size_t>(picture.Entity)].Last == LineCount())
      picture.Bytes += "\r\n";
  }
  // Waits until the whole tree is written, since an HTML part may name a picture that comes before
  // or after it.
  DropPicturesTheHtmlShows();
  return std::move(mail_);
}

// Fixes the ids and locations that HTML can refer to before any part exists. The domain is in
// mixed case so that a reference with a lower-case domain is a different spelling of the same id.
void TBuilder::MakeReferables() {
  site_ = "http://example.com/m" + std::to_string(Next()) + "/";
  const int ids = c_.Below(4);
  for (int k = 0; k < ids; ++k) {
    const std::string n = std::to_string(Next());
    const std::string r = std::to_string(c_.Between(1000, 99999));
    referable_ids_.push_back("part" + n + "." + r + "@Example.COM");
  }
  const int locations = c_.Below(3);
  for (int k = 0; k < locations; ++k)
    referable_locations_.push_back(site_ + "pic" + std::to_string(Next()) + ".gif");
  // The flag vectors run parallel to the two lists, so they are sized only once the lists are
  // complete. Flag k speaks for id or location k.
  named_ids_.assign(referable_ids_.size(), false);
  taken_ids_ = named_ids_;
  named_locations_.assign(referable_locations_.size(), false);
  taken_locations_ = named_locations_;
}

// Returns the URLs an HTML part is to use and marks each one as named. The base is set only if a
// location exists and the draw allows it; otherwise the caller's string is left as it was.
std::vector<std::string> TBuilder::HtmlReferences(std::string& base) {
  std::vector<std::string> urls;
  const bool has_base = !referable_locations_.empty() && c_.Chance(50);
  if (has_base) base = site_ + "index.html";
  for (std::size_t k = 0; k < referable_ids_.size(); ++k) {
    if (!c_.Chance(50)) continue;
    // Never cleared again, so the flags add up over all HTML parts of the mail.
    named_ids_[k] = true;
    const std::string& id = referable_ids_[k];
    const std::size_t at = id.rfind('@');
    // RFC 2392: the scheme in any case, escapes decoded, the domain of
    // the id compared as an address's.
    switch (c_.Below(4)) {
      case 0:
        urls.push_back("CID:" + id);
        break;
      case 1:
        urls.push_back("cid:" + id.substr(0, at) + "%40" + id.substr(at + 1));
        break;
      case 2:
        urls.push_back("cid:" + id.substr(0, at + 1) + LowerAscii(id.substr(at + 1)));
        break;
      default:
        urls.push_back("cid:" + id);
    }
  }
  for (std::size_t k = 0; k < referable_locations_.size(); ++k) {
    if (!c_.Chance(50)) continue;
    named_locations_[k] = true;
    const std::string& location = referable_locations_[k];
    // Every location starts with site_, so cutting that off leaves a name such as pic9.gif, which
    // resolves against the base to the full URL again. Without a base it could not be resolved, so
    // the full URL is used.
    const bool relative = has_base && c_.Chance(60);
    urls.push_back(relative ? location.substr(site_.size()) : location);
  }
  return urls;
}

// Takes the pictures that some HTML part refers to out of the list of expected files. They are
// marked first and removed afterwards, because showable_ holds indices into the list as it stood.
void TBuilder::DropPicturesTheHtmlShows() {
  std::vector<bool> shown(mail_.Pictures.size(), true);
  for (const TShowable& s : showable_) {
    // A negative index means the picture has no such id or location. Being named by either one is
    // enough.
    const bool named = (s.Id >= 0 && named_ids_[static_cast<std::size_t>(s.Id)]) ||
                       (s.Location >= 0 && named_locations_[static_cast<std::size_t>(s.Location)]);
    if (!named) continue;
    shown[s.Picture] = false;
    At(mail_.Pictures[s.Picture].Entity).Label += " (shown by the mail's HTML)";
  }
  std::vector<TPicture> kept;
  for (std::size_t i = 0; i < mail_.Pictures.size(); ++i)
    if (shown[i]) kept.push_back(std::move(mail_.Pictures[i]));
  mail_.Pictures = std::move(kept);
}

// Opens a part at the current line and returns its index. Callers keep the index and go through
// At, because a reference into Entities would dangle once a nested part makes the vector grow.
// Parents are added before their children, which gives the walk order; End must close each part.
int TBuilder::Begin(int parent, const std::string& path, bool is_protected) {
  TEntity entity;
  entity.Parent = parent;
  entity.Path = path;
  entity.First = LineCount();
  entity.Protected = is_protected;
  mail_.Entities.push_back(entity);
  return static_cast<int>(mail_.Entities.size()) - 1;
}

// HeadEnd is the index of the empty line that closes the header, so the body starts one line
// later. Only the mail's own header is recorded in TopFields, with the lines exactly as folded
// here.
void TBuilder::WriteHeader(int e, const TFields& fields, bool top) {
  for (const TField& field : fields) {
    TLines lines;
    if (field.Kind == TTopField::kXFace) {
      // Folded where its text says: the render writes it back unfolded.
      for (std::size_t from = 0, at = 0; at != std::string::npos; from = at + 2) {
        // A text of "X-Face: ab\r\n cd" gives the lines "X-Face: ab" and " cd". When no CRLF is
        // left, the rest is taken as the last line and the loop ends.
        at = field.Text.find("\r\n", from);
        lines.push_back(field.Text.substr(from, at == std::string::npos ? at : at - from));
      }
    } else {
      lines = Fold(c_, field.Text);
    }
    if (top) mail_.TopFields.push_back({field.Kind, lines, field.Restored});
    AddAll(lines);
  }
  At(e).HeadEnd = LineCount();
  Add("");
}

std::string TBuilder::Boundary() {
  const std::string n = std::to_string(Next());
  const std::string r = std::to_string(c_.Between(1000, 99999));
  switch (c_.Below(6)) {
    case 1:
      return "----=_Part_" + n + "_" + r + ".1700000000000";
    case 2:
      return "Apple-Mail=_" + r + "-" + n + "-4C5D-8E9F";
    case 3:
      return "b " + n + "_(quoted) boundary";  // needs its quotes
    case 4:
      return "=_" + n + "_" + r + "'()+_,-./:=?";
    case 5:
      return "000000000000" + r + "05e" + n + "_";
    default:
      return "=_b" + n + "_" + r;
  }
}

// Writes exactly one line; the callers work out OpenDelimiter and CloseDelimiter from that.
void TBuilder::Delimiter(const std::string& boundary, bool closing) {
  // Transport padding after a delimiter is legal (RFC 2046 section 5.1.1).
  const char* padding = c_.Chance(4) ? (c_.Chance(50) ? " " : " \t ") : "";
  Add("--" + boundary + (closing ? "--" : "") + padding);
}

void TBuilder::Preamble(const char* usual) {
  switch (c_.Below(5)) {
    case 1:
    case 2:
      Add(usual);
      if (c_.Chance(60)) Add("");
      break;
    case 3:
      Add("");
      break;
    case 4:
      Add("This preamble is ignored by readers that know MIME.");
      Add("  It may hold several lines.  ");
      Add("");
      break;
    default:
      break;
  }
}

void TBuilder::Epilogue() {
  switch (c_.Below(6)) {
    case 1:
    case 2:
      Add("");
      break;
    case 3:
      Add("This is the epilogue.  It is also to be ignored.");
      break;
    case 4:
      Add("");
      Add("epilogue after an empty line");
      Add("");
      break;
    default:
      break;
  }
}

// Writes one drawn part of any kind, header included. The extra fields go into the part's own
// header, which is how an embedded message gets its message fields.
void TBuilder::Entity(int parent, const std::string& path, int depth, bool is_protected,
                      TFields extra) {
  const int e = Begin(parent, path, is_protected);
  const bool deep = depth >= kMaxDepth;
  int pick = c_.Below(100);
  // Draws below 62 are the leaf kinds and the rest are containers. At full depth a draw of 80,
  // which would be a message, is drawn again among the leaves, so their relative weights stay the
  // same.
  if (deep && pick >= 62) pick = c_.Below(62);
  if (pick < 20)
    PlainText(e, std::move(extra), false, true);
  else if (pick < 30)
    Html(e, std::move(extra));
  else if (pick < 54)
    Picture(e, std::move(extra), false, false);
  else if (pick < 59)
    Other(e, std::move(extra));
  else if (pick < 62)
    Pkcs7(e, std::move(extra));
  else if (pick < 78)
    Multipart(e, depth, std::move(extra),
              c_.Chance(60) ? "mixed" : (c_.Chance(50) ? "alternative" : "related"));
  else if (pick < 85)
    Message(e, depth, std::move(extra));
  else if (pick < 96)
    Signed(e, depth, std::move(extra));
  else
    Encrypted(e, depth, std::move(extra));
  End(e);
}

// Passes depth 0 or a true flag to the writers, which marks the header as the mail's own.
void TBuilder::Root() {
  const int e = Begin(-1, "root", false);
  TFields top = TopFields(c_, Next());
  const int pick = c_.Below(100);
  if (pick < 45)
    Multipart(e, 0, std::move(top), "mixed");
  else if (pick < 60)
    Signed(e, 0, std::move(top));
  else if (pick < 68)
    Multipart(e, 0, std::move(top), "alternative");
  else if (pick < 74)
    Multipart(e, 0, std::move(top), "related");
  else if (pick < 90)
    PlainText(e, std::move(top), true, true);
  else if (pick < 95)
    Picture(e, std::move(top), true, false);
  else
    Message(e, 0, std::move(top));
  End(e);
}

// The root's name is left out: its second child is "2", and the first child of that is "2.1".
std::string TBuilder::ChildPath(int e, int depth, int k) {
  return (depth == 0 ? std::string() : At(e).Path + ".") + std::to_string(k);
}

void TBuilder::Multipart(int e, int depth, TFields extra, const std::string& subtype) {
  const std::string boundary = Boundary();
  // A space or one of these characters is not allowed in an unquoted parameter value. Of the forms
  // Boundary makes, only the one starting with zeros has none of them, so only that one is ever
  // written without quotes.
  const bool needs_quotes = boundary.find_first_of(" '()+,/:=?") != std::string::npos;
  std::string type = (c_.Chance(10) ? "Multipart/" : "multipart/") + subtype;
  if (subtype == "related" && c_.Chance(50)) type += "; type=\"text/html\"";
  type += c_.Chance(15) ? "; BOUNDARY=" : "; boundary=";
  type += needs_quotes || c_.Chance(60) ? "\"" + boundary + "\"" : boundary;
  AddContentFields(c_, extra, {"Content-Type: " + type}, depth == 0);
  At(e).Kind = TEntity::kMultipart;
  At(e).Boundary = boundary;
  At(e).Label = "multipart/" + subtype;
  WriteHeader(e, extra, depth == 0);
  Preamble("This is a multi-part message in MIME format.");
  const int children =
      subtype == "alternative" ? c_.Between(2, 3) : c_.Between(1, depth == 0 ? 4 : 3);
  const bool is_protected = At(e).Protected;
  for (int k = 1; k <= children; ++k) {
    const std::string child_path = ChildPath(e, depth, k);
    Delimiter(boundary, false);
    // The delimiter has just been written, so its index is one less than the count. CloseDelimiter
    // is read before its line is written and needs no such step.
    if (k == 1) At(e).OpenDelimiter = LineCount() - 1;
    if (subtype == "alternative" && k == 1) {
      const int child = Begin(e, child_path, is_protected);
      PlainText(child, {}, false, true);
      End(child);
    } else if (subtype == "alternative" && k == 2) {
      const int child = Begin(e, child_path, is_protected);
      Html(child, {});
      End(child);
    } else if (subtype == "related" && k == 1) {
      const int child = Begin(e, child_path, is_protected);
      Html(child, {});
      End(child);
    } else if (subtype == "related" && c_.Chance(70)) {
      const int child = Begin(e, child_path, is_protected);
      Picture(child, {}, false, true);
      End(child);
    } else {
      Entity(e, child_path, depth + 1, is_protected, {});
    }
  }
  At(e).CloseDelimiter = LineCount();
  Delimiter(boundary, true);
  Epilogue();
}

void TBuilder::Signed(int e, int depth, TFields extra) {
  const bool pgp = c_.Chance(50);
  const std::string boundary = Boundary();
  const std::string protocol =
      pgp ? "application/pgp-signature"
          : (c_.Chance(70) ? "application/pkcs7-signature" : "application/x-pkcs7-signature");
  AddContentFields(c_, extra,
                   {"Content-Type: multipart/signed; protocol=\"" + protocol + "\"; micalg=" +
                    (pgp ? "pgp-sha256" : "sha-256") + "; boundary=\"" + boundary + "\""},
                   depth == 0);
  At(e).Kind = TEntity::kMultipart;
  At(e).Boundary = boundary;
  At(e).Label = pgp ? "multipart/signed (PGP)" : "multipart/signed (S/MIME)";
  // Set here because the part may have been opened as unprotected. The children are given true
  // directly, and multiparts and messages hand it on, so the whole subtree is protected.
  At(e).Protected = true;
  WriteHeader(e, extra, depth == 0);
  Preamble(pgp ? "This is an OpenPGP/MIME signed message (RFC 4880 and 3156)"
               : "This is an S/MIME signed message");
  Delimiter(boundary, false);
  At(e).OpenDelimiter = LineCount() - 1;
  // The bytes the signature covers: any part, often a whole subtree.
  Entity(e, ChildPath(e, depth, 1), depth + 1, true, {});
  Delimiter(boundary, false);
  const int signature = Begin(e, ChildPath(e, depth, 2), true);
  Signature(signature, pgp);
  End(signature);
  At(e).CloseDelimiter = LineCount();
  Delimiter(boundary, true);
  Epilogue();
}

// PGP/MIME wants the control part first and the encrypted data second, so their order is fixed.
void TBuilder::Encrypted(int e, int depth, TFields extra) {
  const std::string boundary = Boundary();
  AddContentFields(c_, extra,
                   {"Content-Type: multipart/encrypted; protocol=\"application/pgp-encrypted\"; "
                    "boundary=\"" +
                    boundary + "\""},
                   depth == 0);
  At(e).Kind = TEntity::kMultipart;
  At(e).Boundary = boundary;
  At(e).Label = "multipart/encrypted";
  At(e).Protected = true;
  WriteHeader(e, extra, depth == 0);
  Preamble("This is an OpenPGP/MIME encrypted message (RFC 4880 and 3156)");
  Delimiter(boundary, false);
  At(e).OpenDelimiter = LineCount() - 1;
  const int control = Begin(e, ChildPath(e, depth, 1), true);
  WriteHeader(control,
              {{"Content-Type: application/pgp-encrypted"},
               {"Content-Description: PGP/MIME version identification"}},
              false);
  Add("Version: 1");
  At(control).Label = "application/pgp-encrypted";
  End(control);
  Delimiter(boundary, false);
  const int data = Begin(e, ChildPath(e, depth, 2), true);
  WriteHeader(data,
              {{"Content-Type: application/octet-stream; name=\"encrypted.asc\""},
               {"Content-Disposition: inline; filename=\"encrypted.asc\""}},
              false);
  Add("-----BEGIN PGP MESSAGE-----");
  Add("");
  AddAll(Base64Lines(c_.Bytes(static_cast<std::size_t>(c_.Between(40, 300))), 64));
  // Three bytes make four Base64 characters without padding, the shape of an armor checksum line.
  // They are drawn, not computed from the data above.
  Add("=" + Base64(c_.Bytes(3)));
  Add("-----END PGP MESSAGE-----");
  At(data).Label = "application/octet-stream (PGP message)";
  End(data);
  if (c_.Chance(15)) {
    // Not what PGP/MIME writes, but no less encrypted content: plain text
    // that no conversion may touch.
    Delimiter(boundary, false);
    const int text = Begin(e, ChildPath(e, depth, 3), true);
    PlainText(text, {}, false, false);
    End(text);
  }
  At(e).CloseDelimiter = LineCount();
  Delimiter(boundary, true);
  Epilogue();
}

void TBuilder::Message(int e, int depth, TFields extra) {
  std::vector<std::string> fields = {"Content-Type: message/rfc822"};
  if (c_.Chance(40)) fields[0] += "; name=\"forwarded " + std::to_string(Next()) + ".eml\"";
  if (c_.Chance(40))
    fields.push_back(c_.Chance(50) ? "Content-Disposition: attachment"
                                   : "Content-Disposition: inline");
  AddContentFields(c_, extra, fields, depth == 0);
  At(e).Kind = TEntity::kMessage;
  At(e).Label = "message/rfc822";
  WriteHeader(e, extra, depth == 0);
  // The embedded message is the only child and has no delimiters: it starts right after the empty
  // line of this header. Its depth is at least 1, so its fields are not recorded as top-level
  // ones.
  Entity(e, ChildPath(e, depth, 1), depth + 1, At(e).Protected, MessageFields(c_, Next()));
}

}  // namespace quendrix::mailgen
