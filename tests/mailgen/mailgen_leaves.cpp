// The leaves of a generated mail: text, HTML, pictures, other attachments,
// signatures and S/MIME blobs.
#include <algorithm>
#include <array>

#include "tests/mailgen/mailgen_builder.h"

namespace quendrix::mailgen {

namespace {

// Each call spends one draw, and an option listed twice is twice as likely. The result refers into
// options, so a caller that passes a temporary array must copy or use it within the same
// statement.
template <typename T, std::size_t N>
const T& Pick(TChoices& c, const std::array<T, N>& options) {
  return options[static_cast<std::size_t>(c.Below(static_cast<int>(N)))];
}

// Looks at the half-open range first to last. A last beyond the end of lines does no harm, since
// the loop also stops at lines.size().
bool AnyUUEdge(const TLines& lines, std::size_t first, std::size_t last) {
  for (std::size_t i = first; i < last && i < lines.size(); ++i)
    if (LooksLikeUUEdge(lines[i])) return true;
  return false;
}

// A picture's file as lines of text (7bit, 8bit, binary bodies): the
// bytes are the lines joined by CR LF. No CR, LF or NUL can be in them,
// and no line opens like a delimiter.
TLines LineBytes(TChoices& c, bool eight_bit) {
  TLines lines;
  // Leading empty lines make the file itself begin with CR LF, and the one added at the end makes
  // it end with CR LF: {"", "ab", ""} joins to "\r\nab\r\n".
  if (c.Chance(25)) lines.emplace_back();
  if (c.Chance(10)) lines.emplace_back();
  const int count = c.Between(1, 6);
  for (int k = 0; k < count; ++k) {
    std::string line;
    const int size = c.Below(81);
    for (int i = 0; i < size; ++i) {
      int byte = eight_bit ? c.Between(1, 255) : c.Between(32, 126);
      // A CR or LF kept here would split the line in the mail, and the bytes recorded for the
      // picture would no longer match its body.
      if (byte == '\r' || byte == '\n') byte = 'x';
      line += static_cast<char>(byte);
    }
    if (line.starts_with("--")) line[0] = 'x';
    lines.push_back(line);
  }
  if (c.Chance(15)) lines.emplace_back();
  return lines;
}

// CR LF goes between lines only, not after the last one: {"a", "b"} gives "a\r\nb", and no lines
// give an empty string.
std::string Joined(const TLines& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + lines[i];
  return text;
}

TCteForm PictureCte(TChoices& c) {
  static constexpr std::array<const char*, 6> kUU = {"x-uuencode", "uuencode",   "uue",
                                                     "x-uue",      "X-UUENCODE", "x-UUE"};
  // One draw of 0 to 99 is cut into shares by rising limits: 66 in 100 for base64, 8 for
  // quoted-printable, 12 for UU and so on. The order of the tests matters, since each relies on
  // those above having returned. An empty name stands for no Content-Transfer-Encoding field.
  const int pick = c.Below(100);
  if (pick < 66)
    return {TCte::kBase64, Pick(c, std::array<const char*, 3>{"base64", "base64", "BASE64"})};
  if (pick < 74) return {TCte::kQuotedPrintable, "quoted-printable"};
  if (pick < 86) return {TCte::kUU, Pick(c, kUU)};
  if (pick < 88) return {TCte::kXX, "x-xxencode"};
  if (pick < 92) return {TCte::k7bit, "7bit"};
  if (pick < 96) return {TCte::k8bit, "8bit"};
  if (pick < 98) return {TCte::kBinary, "binary"};
  return {TCte::kNone, ""};
}

// An image type for an extension: its usual name, an alias mailers write,
// or octet-stream.
std::string ImageType(TChoices& c, const std::string& ext, bool& image_type) {
  const std::string lower = LowerAscii(ext);
  // The other extensions only lose their dot, so ".Png" gives "png". An empty ext would make
  // substr throw.
  std::string subtype = lower == ".jpg" || lower == ".jpeg"   ? "jpeg"
                        : lower == ".tif" || lower == ".tiff" ? "tiff"
                                                              : lower.substr(1);
  // The same draw settles type, alias and case. For ".png", 12 gives IMAGE/x-png, 24 gives
  // IMAGE/png, 50 gives image/png and 90 gives application/octet-stream. Types such as gif and jp2
  // have no alias here and keep their usual name.
  const int pick = c.Below(100);
  image_type = pick < 85;
  if (!image_type) return "application/octet-stream";
  if (pick < 20) {
    if (subtype == "jpeg")
      subtype = Pick(c, std::array<const char*, 3>{"x-jpeg", "pjpeg", "jpg"});
    else if (subtype == "png")
      subtype = "x-png";
    else if (subtype == "bmp")
      subtype = Pick(c, std::array<const char*, 2>{"x-bmp", "x-ms-bmp"});
    else if (subtype == "tiff")
      subtype = "x-tiff";
  }
  if (pick < 28) return "IMAGE/" + subtype;
  return "image/" + subtype;
}

}  // namespace

// A charset that needs eight bits gets neither 7bit nor a missing field, because a mail part
// without the field counts as 7bit. A seven-bit charset may go under any of the forms, 8bit and
// binary included.
TCteForm TBuilder::TextCte(bool seven_bit) {
  const int pick = c_.Below(100);
  if (seven_bit) {
    if (pick < 15) return {TCte::kNone, ""};
    if (pick < 55) return {TCte::k7bit, "7bit"};
    if (pick < 60) return {TCte::k7bit, "7BIT"};
    if (pick < 75) return {TCte::kQuotedPrintable, "quoted-printable"};
    if (pick < 85) return {TCte::kBase64, "base64"};
    if (pick < 95) return {TCte::k8bit, "8bit"};
    return {TCte::kBinary, "binary"};
  }
  if (pick < 45) return {TCte::k8bit, "8bit"};
  if (pick < 50) return {TCte::kBinary, "binary"};
  if (pick < 75) return {TCte::kQuotedPrintable, "quoted-printable"};
  if (pick < 80) return {TCte::kQuotedPrintable, "Quoted-Printable"};
  return {TCte::kBase64, "base64"};
}

// Quoted-printable is done line by line, and one line may become several. Base64 runs over the
// whole text, with CR LF after the last line too. Other encodings return the lines as they are, so
// only then do line indexes into the input still hold for the result.
TLines TBuilder::EncodeText(const TLines& lines, TCte cte) {
  if (cte == TCte::kQuotedPrintable) {
    TLines out;
    for (const std::string& line : lines) {
      for (std::string& soft : QuotedPrintableLine(line)) out.push_back(std::move(soft));
    }
    return out;
  }
  if (cte == TCte::kBase64) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return Base64Lines(text, Pick(c_, std::array<std::size_t, 3>{76, 72, 64}));
  }
  return lines;
}

// Rewrites lines with one or two UU blocks put in, and returns a half-open pair of indexes into
// the new lines for each block that counts as a picture. With found false the blocks still go into
// the text, but no picture is recorded and nothing is returned.
std::vector<std::pair<int, int>> TBuilder::AddUUBlocks(int e, TLines& lines, bool found) {
  static constexpr std::array<const char*, 11> kExtensions = {
      ".gif", ".png", ".jpg", ".JPG", ".jpeg", ".bmp", ".tif", ".Png", ".GIF", ".txt", ".zip"};
  static constexpr std::array<TUUZero, 3> kZeros = {TUUZero::kBackquote, TUUZero::kBlank,
                                                    TUUZero::kBlankTrimmed};
  const int count = c_.Between(1, 2);
  std::vector<std::size_t> places;
  // The + 1 lets a block stand after the last line as well as before the first; the same place may
  // be drawn twice.
  for (int k = 0; k < count; ++k)
    places.push_back(static_cast<std::size_t>(c_.Below(static_cast<int>(lines.size()) + 1)));
  // The merge below walks the lines once and moves next only forward, so the places must be in
  // ascending order.
  std::sort(places.begin(), places.end());
  TLines out;
  std::vector<std::pair<int, int>> blocks;
  std::size_t next = 0;
  // The extra round with i equal to lines.size() writes the blocks placed after the last line; it
  // has no line of its own to copy.
  for (std::size_t i = 0; i <= lines.size(); ++i) {
    // A loop, not a single test, so that two blocks drawn for the same place are both written, one
    // after the other.
    while (next < places.size() && places[next] == i) {
      ++next;
      const std::string ext = Pick(c_, kExtensions);
      const bool picture = IsImageExtension(ext);
      const std::string name = "uu" + std::to_string(Next()) +
                               Pick(c_, std::array<const char*, 4>{"", " scan", "_photo", "-(1)"}) +
                               ext;
      const TUUZero zero = Pick(c_, kZeros);
      std::string bytes = PictureBytes(c_, LowerAscii(ext));
      TLines data = UULines(bytes, zero);
      // A data line that looks like the edge of a block could break it up for a reader. The first
      // byte is stepped and everything encoded again, at most 100 times, so bytes and data stay in
      // step for the record made below.
      for (int tries = 0; AnyUUEdge(data, 0, data.size()) && tries < 100; ++tries) {
        bytes[0] = static_cast<char>(bytes[0] + 1);
        data = UULines(bytes, zero);
      }
      if (c_.Chance(30)) out.emplace_back();
      // Taken after the optional blank line, so first is the index of the begin line.
      const int first = static_cast<int>(out.size());
      // One choice a statement: the operands of + are evaluated in an order
      // compilers choose, and the same bytes must give the same mail.
      const std::string begin = Pick(c_, std::array<const char*, 3>{"begin", "BEGIN", "Begin"});
      const std::string mode = Pick(c_, std::array<const char*, 4>{"644", "600", "666", "755"});
      out.push_back(begin + " " + mode + " " + name);
      for (std::string& line : data) out.push_back(std::move(line));
      // In 15 of 100 blocks the zero-length line before the end line is left out.
      if (!c_.Chance(15)) out.push_back(UUEmptyLine(zero));
      out.emplace_back(c_.Chance(90) ? "end" : "END");
      const char* form = zero == TUUZero::kBackquote ? "backquotes"
                         : zero == TUUZero::kBlank   ? "blanks"
                                                     : "blanks trimmed";
      // Blocks named .txt or .zip stay in the text without a record. All draws for the block are
      // done by now, so whether it is recorded does not shift the choices that follow.
      if (!picture || !found) continue;
      // The second index is one past the end line: a block at the top with begin, three data
      // lines, the zero-length line and end gives (0, 6).
      blocks.emplace_back(first, static_cast<int>(out.size()));
      TPicture shown;
      shown.Bytes = bytes;
      shown.Name = name;
      shown.Extension = LowerAscii(ext);
      shown.File = !IsNoFileExtension(ext);
      shown.InText = true;
      shown.Entity = e;
      shown.Label = std::string("UU block in text (") + form + ")";
      mail_.Pictures.push_back(shown);
    }
    if (i < lines.size()) out.push_back(lines[i]);
  }
  lines = std::move(out);
  return blocks;
}

// Settles charset and encoding first, then the fields, then the lines with any UU blocks. The
// label names those blocks, so it is built after them. The header goes out before the body's start
// is known, which is why the block positions are stored last.
void TBuilder::PlainText(int e, TFields extra, bool top, bool allow_uu) {
  const TCharsetText& charset = PickCharset(c_);
  const TCteForm cte = TextCte(charset.SevenBit);
  std::vector<std::string> content;
  const std::string name = charset.Name;
  switch (c_.Below(6)) {
    case 0:
      // Leaves content empty for US-ASCII only; any other charset has to be named, so it falls
      // through to the next case.
      if (name == "us-ascii") break;  // no Content-Type: text/plain in US-ASCII
      [[fallthrough]];
    case 1:
      content.push_back("Content-Type: text/plain; charset=" + name);
      break;
    case 2:
      content.push_back("Content-Type: text/plain; charset=\"" + name + "\"; format=flowed");
      break;
    case 3:
      content.push_back("Content-Type: TEXT/PLAIN; CHARSET=" + name);
      break;
    default:
      content.push_back("Content-Type: text/plain; charset=\"" + name + "\"");
  }
  if (!cte.Name.empty()) content.push_back("Content-Transfer-Encoding: " + cte.Name);
  // Of the ten values, 0 to 7 write no Content-Disposition, 8 writes inline and 9 an attachment.
  const int disposition = c_.Below(10);
  if (disposition == 8) content.push_back("Content-Disposition: inline");
  if (disposition == 9)
    content.push_back("Content-Disposition: attachment; filename=\"notes" + std::to_string(Next()) +
                      ".txt\"");
  At(e).Kind = TEntity::kPlainText;
  // Must be set before AddUUBlocks is called, which gets its negation as found: UU blocks in an
  // attached text are written but not expected as pictures.
  At(e).PassedByUUScan = disposition == 9;
  TLines lines = TextLines(c_, charset);
  std::vector<std::pair<int, int>> blocks;
  // UU blocks go only into bodies written as they are. Quoted-printable and base64 change the
  // lines, so the indexes of the blocks would no longer fit.
  const bool raw = cte.Cte != TCte::kQuotedPrintable && cte.Cte != TCte::kBase64;
  if (allow_uu && raw && c_.Chance(40)) blocks = AddUUBlocks(e, lines, !At(e).PassedByUUScan);
  At(e).Label = "text/plain " + name + " " + (cte.Name.empty() ? "(no encoding)" : cte.Name) +
                (disposition == 8   ? " inline"
                 : disposition == 9 ? " attachment"
                                    : "") +
                (blocks.empty() ? "" : " with UU pictures");
  AddContentFields(c_, extra, content, top);
  WriteHeader(e, extra, top);
  // Read between header and body, so it is the line where the body starts. With a body at 12, a
  // block (3, 9) is stored as (15, 21).
  const int body = LineCount();
  AddAll(EncodeText(lines, cte.Cte));
  for (const auto& [first, last] : blocks)
    At(e).PictureBlocks.emplace_back(body + first, body + last);
}

void TBuilder::Html(int e, TFields extra) {
  const TCharsetText& charset = PickCharset(c_);
  TCteForm cte = TextCte(charset.SevenBit);
  // The field below is written without a test for an empty name, so the form without an encoding
  // is turned into a plain 7bit.
  if (cte.Cte == TCte::kNone) cte = {TCte::k7bit, "7bit"};
  std::vector<std::string> content = {
      "Content-Type: text/html; charset=\"" + std::string(charset.Name) + "\"",
      "Content-Transfer-Encoding: " + cte.Name};
  // Filled in by HtmlReferences, so that call has to come before the test of base. The URLs it
  // returns go into the body at the end.
  std::string base;
  const std::vector<std::string> urls = HtmlReferences(base);
  if (!base.empty()) content.push_back("Content-Location: " + base);
  At(e).Kind = TEntity::kHtml;
  At(e).Label = "text/html " + std::string(charset.Name) + " " + cte.Name +
                (urls.empty() ? "" : " naming " + std::to_string(urls.size()) + " parts");
  AddContentFields(c_, extra, content, false);
  WriteHeader(e, extra, false);
  AddAll(EncodeText(HtmlLines(c_, charset, urls), cte.Cte));
}

// Returns the raw name, empty for an unnamed picture, and adds any oddity to label. Only a part
// with an image type may lack a name or an image extension, as otherwise nothing would mark it as
// a picture. For other types a draw below 14 falls through to the UTF-8 name.
std::string TBuilder::PictureName(const std::string& ext, bool image_type, std::string& label) {
  const std::string n = std::to_string(Next());
  const int pick = c_.Below(100);
  if (image_type && pick < 6) {
    label += " unnamed";
    return {};
  }
  if (image_type && pick < 14) {
    label += " named without an image extension";
    return c_.Chance(50) ? "scan" + n : "scan" + n + ".dat";
  }
  if (pick < 22) {
    label += " named in UTF-8";
    // PictureData recognises this name by its \xE5 byte, so a change of these characters must be
    // matched there.
    return "\xE5\x86\x99\xE7\x9C\x9F" + n + ext;
  }
  const std::string stem =
      Pick(c_, std::array<const char*, 5>{"photo", "My Photo ", "IMG_", "scan-", "p"});
  const std::string tail = Pick(c_, std::array<const char*, 3>{"", " (1)", "_final"});
  // With number 7, "My Photo ", " (1)" and ".png" give "My Photo 7 (1).png".
  return stem + n + tail + ext;
}

// Attachments are shown; inline parts and parts without a disposition
// too, unless the mail's HTML names their Content-ID or Content-Location.
// A disposition no reader knows is an attachment's.
TPictureSpec::TDisposition TBuilder::PictureDisposition(bool in_related) {
  // The values in braces are Value, ContentId and Location. The branches share one draw, so in a
  // related part the draws from 75 up reach only the last three: no disposition, with or without a
  // Content-ID, or x-preview. A picture there is never an attachment.
  TPictureSpec::TDisposition d;
  const int pick = c_.Below(100);
  if (in_related && pick < 75) {
    d = {"inline", true, false};
  } else if (pick < 45) {
    // One choice a statement: the same bytes must give the same mail.
    d.Value = c_.Chance(10) ? "ATTACHMENT" : "attachment";
    d.ContentId = c_.Chance(8);
  } else if (pick < 60) {
    d = {c_.Chance(20) ? "Inline" : "inline", false, false};
  } else if (pick < 72) {
    d = {"inline", true, false};
  } else if (pick < 84) {
    d = {"", false, false};
  } else if (pick < 97) {
    d = {"", true, false};
  } else {
    d = {"x-preview", true, false};
  }
  // Set last, because the branches that assign the whole of d reset Location to false.
  d.Location = c_.Chance(15);
  return d;
}

// The Content-ID and Content-Location: now and then one an HTML part may
// name, each taken by one picture at most.
void TBuilder::PictureReferences(TPictureSpec& plan) {
  // Gives the index of an untaken entry, or -1 when none is left or the chance fails. With none
  // left it spends no draw. It does not mark the entry; the caller does that, so one id or
  // location cannot go to two pictures.
  const auto free_one = [this](const std::vector<bool>& taken) {
    std::vector<int> free;
    for (std::size_t k = 0; k < taken.size(); ++k)
      if (!taken[k]) free.push_back(static_cast<int>(k));
    if (free.empty() || !c_.Chance(60)) return -1;
    return free[static_cast<std::size_t>(c_.Below(static_cast<int>(free.size())))];
  };
  const std::string n = std::to_string(Next());
  if (plan.Disposition.ContentId) {
    plan.ReferableId = free_one(taken_ids_);
    if (plan.ReferableId >= 0) {
      taken_ids_[static_cast<std::size_t>(plan.ReferableId)] = true;
      const std::string& id = referable_ids_[static_cast<std::size_t>(plan.ReferableId)];
      // One in ten goes without angle brackets; RecordPicture accepts both forms.
      plan.ContentId = c_.Chance(10) ? id : "<" + id + ">";
    } else {
      // Outlook's form holds a picture's name.
      plan.ContentId =
          c_.Chance(30) ? "<image" + n + ".png@01D5A3B2.C4E5F6A0>" : "<img" + n + "@example>";
    }
  }
  if (plan.Disposition.Location) {
    plan.ReferableLocation = free_one(taken_locations_);
    plan.Location = plan.ReferableLocation >= 0
                        ? referable_locations_[static_cast<std::size_t>(plan.ReferableLocation)]
                        : "http://example.com/other/pic" + n + ".gif";
  }
  // Runs even when no Location was wanted, so ReferableLocation must be negative in a fresh plan.
  if (plan.ReferableLocation >= 0)
    taken_locations_[static_cast<std::size_t>(plan.ReferableLocation)] = true;
}

// The picture's bytes and its body lines, written so that no data line
// would end a UU block early.
void TBuilder::PictureData(TPictureSpec& plan, TLines& body) {
  const TCte cte = plan.Cte.Cte;
  plan.OpenEnd =
      cte == TCte::k7bit || cte == TCte::k8bit || cte == TCte::kBinary || cte == TCte::kNone;
  // Without an encoding the bytes must survive as lines of the mail, so the lines are made first
  // and the bytes taken from them. For the other encodings the bytes come first, and PictureBody
  // sets OpenEnd anew.
  if (plan.OpenEnd) {
    body = LineBytes(c_, cte == TCte::k8bit || cte == TCte::kBinary);
    plan.Bytes = Joined(body);
    return;
  }
  plan.Bytes = PictureBytes(c_, LowerAscii(plan.Extension));
  // A name that is missing or in UTF-8 is not put on the begin line; "picture" with the extension,
  // such as "picture.png", stands in for it.
  const bool plain_name = !plan.Name.empty() && plan.Name.find('\xE5') == std::string::npos;
  const std::string uu_name = plain_name ? plan.Name : "picture" + plan.Extension;
  std::string form;
  body = PictureBody(plan.Bytes, plan.Cte, uu_name, form, plan.OpenEnd);
  // The range from 1 to size - 1 leaves out the begin and end lines, which are meant to be edges.
  // Every try draws the form of the zeros again, as PictureBody does so on each call.
  for (int tries = 0;
       (cte == TCte::kUU || cte == TCte::kXX) && AnyUUEdge(body, 1, body.size() - 1) && tries < 100;
       ++tries) {
    plan.Bytes[0] = static_cast<char>(plan.Bytes[0] + 1);
    // PictureBody appends to form, so without this the label would collect the note of every try.
    form.clear();
    body = PictureBody(plan.Bytes, plan.Cte, uu_name, form, plan.OpenEnd);
  }
  plan.Label += form;
}

void TBuilder::Picture(int e, TFields extra, bool top, bool in_related) {
  static constexpr std::array<const char*, 10> kExtensions = {
      ".jpg", ".JPG", ".jpeg", ".png", ".Png", ".gif", ".bmp", ".tif", ".tiff", ".jp2"};
  TPictureSpec plan;
  plan.Extension = Pick(c_, kExtensions);
  plan.Type = ImageType(c_, plan.Extension, plan.ImageType);
  plan.Cte = PictureCte(c_);
  // Only the type changes here: ImageType stays false, so RecordPicture still goes by the name's
  // extension.
  if (!plan.ImageType && (plan.Cte.Cte == TCte::k7bit || plan.Cte.Cte == TCte::kNone) &&
      c_.Chance(40))
    plan.Type = "application/mac-binhex40";
  plan.Label = plan.Type + " " + (plan.Cte.Name.empty() ? "(no encoding)" : plan.Cte.Name);
  plan.Name = PictureName(plan.Extension, plan.ImageType, plan.Label);
  plan.Disposition = PictureDisposition(in_related);
  PictureReferences(plan);
  const std::string& disposition = plan.Disposition.Value;
  plan.Label += disposition.empty() ? " no disposition" : " " + disposition;
  if (!plan.ContentId.empty()) plan.Label += " with Content-ID " + plan.ContentId;
  if (!plan.Location.empty()) plan.Label += " with Content-Location";
  if (!plan.Name.empty()) {
    plan.Names = NameParameters(c_, plan.Name, Next());
    // With no Content-Disposition the name can stand only in Content-Type, so it is put there if
    // the chosen form left it out, and the other parameter is dropped.
    if (disposition.empty()) {
      if (plan.Names.TypeParameter.empty())
        plan.Names.TypeParameter = "; name=\"" + plan.Name + "\"";
      plan.Names.DispositionParameter.clear();
    }
    plan.Label += plan.Names.Label;
    for (const auto& [raw, decoded] : plan.Names.RawEncodedWords) mail_.DecodedNames[raw] = decoded;
  }
  std::vector<std::string> content = {"Content-Type: " + plan.Type + plan.Names.TypeParameter};
  if (!plan.Cte.Name.empty()) content.push_back("Content-Transfer-Encoding: " + plan.Cte.Name);
  if (!disposition.empty())
    content.push_back("Content-Disposition: " + disposition + plan.Names.DispositionParameter);
  if (!plan.ContentId.empty()) content.push_back("Content-ID: " + plan.ContentId);
  if (!plan.Location.empty()) content.push_back("Content-Location: " + plan.Location);
  if (c_.Chance(10)) content.push_back("X-Attachment-Id: f_" + std::to_string(Next()));
  // Now and then Content-Type is not the first field. With a single field the swap changes
  // nothing.
  if (c_.Chance(5)) std::swap(content.front(), content.back());
  TLines body;
  // Has to run before the label is copied and the picture recorded, since it fills in Bytes and
  // OpenEnd and may add to the label.
  PictureData(plan, body);
  At(e).Kind = TEntity::kPicture;
  // True for attachment in any case and for x-preview; false for inline in any case and for no
  // disposition.
  At(e).PassedByUUScan = !disposition.empty() && !SameLower(disposition, "inline");
  At(e).Label = plan.Label;
  AddContentFields(c_, extra, content, top);
  WriteHeader(e, extra, top);
  AddAll(body);
  RecordPicture(e, plan);
}

// A picture the render must write: an image by its type or its name's
// extension, unless the mail's HTML shows it (DropPicturesTheHtmlShows). A
// name without an image extension gets the type's; a picture without a name
// takes its Content-ID's, or "picture-N".
void TBuilder::RecordPicture(int e, const TPictureSpec& plan) {
  const std::string own_ext = ExtensionOf(plan.Name);
  if (!(plan.ImageType || IsImageExtension(own_ext))) return;
  // Takes what follows the slash, "x-png" from "IMAGE/x-png". It matters only when the name has no
  // image extension, as the name's own extension wins over the type.
  const std::string subtype = plan.ImageType ? plan.Type.substr(plan.Type.find('/') + 1) : "";
  std::string ext = IsImageExtension(own_ext) ? own_ext : TypeExtension(subtype);
  TPicture shown;
  shown.Bytes = plan.Bytes;
  shown.Entity = e;
  shown.Label = plan.Label;
  const std::string& expected = plan.Names.Expected;
  // A name such as "scan7.dat" keeps its ending and gets the type's extension after it.
  if (!expected.empty()) shown.Name = IsImageExtension(own_ext) ? expected : expected + ext;
  if (plan.Name.empty() && plan.ContentId.empty()) shown.NamePrefix = "picture-";
  if (plan.Name.empty() && !plan.ContentId.empty()) {
    std::string id = plan.ContentId.front() == '<'
                         ? plan.ContentId.substr(1, plan.ContentId.size() - 2)
                         : plan.ContentId;
    // "<img7@example>" loses its brackets and then everything from the last @, leaving "img7".
    // Without an @, rfind gives npos and the whole id stays.
    id = id.substr(0, id.rfind('@'));
    const std::string id_ext = ExtensionOf(id);
    const bool keeps = IsImageExtension(id_ext) || SameLower(id_ext, LowerAscii(ext));
    shown.Name = keeps ? id : id + ext;
    // Read back from the final name, because an id like "image7.png" keeps its own extension even
    // when the type is another one.
    ext = ExtensionOf(shown.Name);
  }
  shown.Extension = LowerAscii(ext);
  shown.File = !IsNoFileExtension(ext);
  // The size before push_back is the index this picture will get, so this line and the one for
  // showable_ must stay ahead of the push at the end.
  if (plan.OpenEnd) open_ended_.push_back(mail_.Pictures.size());
  const std::string& disposition = plan.Disposition.Value;
  // Only inline pictures and those without a disposition are noted as ones the HTML can show; an
  // attachment stays expected even if its id is named.
  const bool showable = disposition.empty() || SameLower(disposition, "inline");
  if (showable && (plan.ReferableId >= 0 || plan.ReferableLocation >= 0))
    showable_.push_back({mail_.Pictures.size(), plan.ReferableId, plan.ReferableLocation});
  mail_.Pictures.push_back(shown);
}

// Appends the form it drew to label and sets open_end, which is true only for quoted-printable
// without a final soft break: there the encoding does not tell the file's last bytes from the line
// break after them.
TLines TBuilder::PictureBody(const std::string& bytes, const TCteForm& form,
                             const std::string& uu_name, std::string& label, bool& open_end) {
  open_end = false;
  switch (form.Cte) {
    case TCte::kQuotedPrintable: {
      const bool soft_end = c_.Chance(50);
      open_end = !soft_end;
      if (soft_end) label += " (ends in a soft break)";
      return QuotedPrintableBytes(bytes, soft_end);
    }
    case TCte::kUU: {
      const TUUZero zero = Pick(
          c_, std::array<TUUZero, 3>{TUUZero::kBackquote, TUUZero::kBlank, TUUZero::kBlankTrimmed});
      label += zero == TUUZero::kBackquote ? " (backquotes)"
               : zero == TUUZero::kBlank   ? " (blanks)"
                                           : " (blanks trimmed)";
      TLines lines = {"begin 644 " + uu_name};
      for (std::string& line : UULines(bytes, zero)) lines.push_back(std::move(line));
      // Must use the same zero form as the data lines, or one block would mix two ways of writing
      // zero.
      lines.push_back(UUEmptyLine(zero));
      lines.emplace_back("end");
      return lines;
    }
    case TCte::kXX: {
      TLines lines = {"begin 644 " + uu_name};
      for (std::string& line : XXLines(bytes)) lines.push_back(std::move(line));
      // The zero-length line of XX encoding, whose alphabet starts with "+".
      lines.emplace_back("+");
      lines.emplace_back("end");
      return lines;
    }
    default:
      return Base64Lines(bytes, Pick(c_, std::array<std::size_t, 5>{76, 72, 64, 60, 76}));
  }
}

void TBuilder::Other(int e, TFields extra) {
  const std::string n = std::to_string(Next());
  std::vector<std::string> content;
  TLines body;
  switch (c_.Below(5)) {
    case 1:
      content = {"Content-Type: text/calendar; method=REQUEST; charset=UTF-8",
                 "Content-Transfer-Encoding: 7bit"};
      body = {"BEGIN:VCALENDAR",      "VERSION:2.0", "BEGIN:VEVENT",
              "SUMMARY:meeting " + n, "END:VEVENT",  "END:VCALENDAR"};
      break;
    case 2:
      content = {"Content-Type: text/x-vcard; name=\"card" + n + ".vcf\"",
                 "Content-Disposition: attachment; filename=\"card" + n + ".vcf\""};
      body = {"BEGIN:VCARD", "VERSION:3.0", "FN:Ann Example", "END:VCARD"};
      break;
    case 3:
      content = {"Content-Type: application/zip; name=\"files" + n + ".zip\"",
                 "Content-Transfer-Encoding: base64",
                 "Content-Disposition: attachment; filename=\"files" + n + ".zip\""};
      // The size may be 0, which makes an attachment with no content.
      body = Base64Lines(c_.Bytes(static_cast<std::size_t>(c_.Between(0, 300))), 76);
      break;
    case 4:
      content = {"Content-Type: application/octet-stream; name=\"data" + n + ".bin\"",
                 "Content-Transfer-Encoding: base64", "Content-Disposition: attachment"};
      body = Base64Lines(c_.Bytes(static_cast<std::size_t>(c_.Between(0, 300))), 72);
      break;
    default:
      content = {"Content-Type: application/pdf; name=\"doc" + n + ".pdf\"",
                 "Content-Transfer-Encoding: base64",
                 "Content-Disposition: attachment; filename=\"doc" + n + ".pdf\""};
      body = Base64Lines("%PDF-1.4\n" + c_.Bytes(static_cast<std::size_t>(c_.Between(0, 300))), 76);
  }
  At(e).Kind = TEntity::kOther;
  // Cuts off "Content-Type: ", which is 14 characters, so every case above must put that field
  // first.
  At(e).Label = content.front().substr(14);
  AddContentFields(c_, extra, content, false);
  WriteHeader(e, extra, false);
  AddAll(body);
}

// The blob is random bytes under S/MIME headers, not a real envelope. Protected marks the entity,
// and no picture is recorded for it.
void TBuilder::Pkcs7(int e, TFields extra) {
  const char* type = c_.Chance(70) ? "application/pkcs7-mime" : "application/x-pkcs7-mime";
  AddContentFields(
      c_, extra,
      {std::string("Content-Type: ") + type + "; smime-type=enveloped-data; name=\"smime.p7m\"",
       "Content-Transfer-Encoding: base64",
       "Content-Disposition: attachment; filename=\"smime.p7m\""},
      false);
  At(e).Kind = TEntity::kOther;
  At(e).Label = type;
  At(e).Protected = true;
  WriteHeader(e, extra, false);
  AddAll(Base64Lines(c_.Bytes(static_cast<std::size_t>(c_.Between(100, 600))), 64));
}

// Takes no extra fields, unlike the other leaves. The PGP form writes its armor as plain lines and
// returns early; the S/MIME form is base64 throughout. Both hold random bytes, so neither
// signature would verify.
void TBuilder::Signature(int e, bool pgp) {
  At(e).Kind = TEntity::kOther;
  if (pgp) {
    At(e).Label = "application/pgp-signature";
    WriteHeader(e,
                {{"Content-Type: application/pgp-signature; name=\"signature.asc\""},
                 {"Content-Description: OpenPGP digital signature"},
                 {"Content-Disposition: attachment; filename=\"signature.asc\""}},
                false);
    Add("-----BEGIN PGP SIGNATURE-----");
    Add("");
    AddAll(Base64Lines(c_.Bytes(static_cast<std::size_t>(c_.Between(60, 300))), 64));
    // Three bytes make exactly four base64 characters without padding, the shape of an armor
    // checksum; being random, it is not computed from the data above.
    Add("=" + Base64(c_.Bytes(3)));
    Add("-----END PGP SIGNATURE-----");
    return;
  }
  At(e).Label = "application/pkcs7-signature";
  WriteHeader(e,
              {{"Content-Type: application/pkcs7-signature; name=\"smime.p7s\""},
               {"Content-Transfer-Encoding: base64"},
               {"Content-Disposition: attachment; filename=\"smime.p7s\""},
               {"Content-Description: S/MIME Cryptographic Signature"}},
              false);
  AddAll(Base64Lines(c_.Bytes(static_cast<std::size_t>(c_.Between(200, 900))), 76));
}

}  // namespace quendrix::mailgen
