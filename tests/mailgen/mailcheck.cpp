#include "tests/mailgen/mailcheck.h"

#include <algorithm>
#include <optional>

#include "tests/mailgen/mailgen_internal.h"

namespace quendrix::mailgen {

namespace {

constexpr std::string_view kHtmlPartMark = "Content-Description: HTML (Quendrix)";

// A break at the very end adds no empty line: "a\r\n" gives one line, "a\r\n\r\n" gives "a" and an
// empty one. Splitting and joining therefore loses a final break, which WhyBytesDiffer allows for.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t at = text.find("\r\n", from);
    if (at == std::string::npos) {
      lines.push_back(text.substr(from));
      break;
    }
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + lines[i];
  return text;
}

// text without the blanks at its end; with controls, without every byte
// up to 32 there, as a reader that trims text lines does.
std::string TrimRight(std::string text, bool controls = false) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' ||
                           (controls && static_cast<unsigned char>(text.back()) < 32)))
    text.pop_back();
  return text;
}

bool EndsWithLower(const std::string& name, const std::string& ext) {
  return name.size() >= ext.size() && SameLower(name.substr(name.size() - ext.size()), ext);
}

// The boundary parameter of an unfolded Content-Type field.
std::string BoundaryOf(const std::string& field) {
  // The lowered copy only serves the search for the name; the value is cut from field, because the
  // case of a boundary counts.
  const std::string lower = LowerAscii(field);
  std::size_t at = lower.find("boundary=");
  if (at == std::string::npos) return {};
  at += 9;
  if (at < field.size() && field[at] == '"') {
    // Without a closing quote the rest of the field is taken.
    const std::size_t end = field.find('"', at + 1);
    return field.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  }
  const std::size_t end = field.find_first_of("; \t", at);
  return field.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// What a reader that trims text may have done to lines: the first empty
// lines dropped, the blanks (with control bytes: up to 32) at each line's
// end dropped, the last empty lines dropped. Flags pick which.
enum : unsigned { kDropFirstEmpty = 1, kTrimLineEnds = 2, kDropLastEmpty = 4, kAllTrims = 7 };

// Lines, each with a mark that drops it once the trims are done (a UU
// block that DelUUEncode removes).
using TMarkedLines = std::vector<std::pair<std::string, bool>>;

// The order matters: line ends go first, so that lines of blanks only become empty and can then be
// dropped at either end. Marked lines stay until last, so they still shield their neighbours: from
// an empty line, a marked line, an empty line and "x", kDropFirstEmpty takes only the first, and
// the result is an empty line and "x".
std::vector<std::string> Trimmed(TMarkedLines lines, unsigned flags) {
  if (flags & kTrimLineEnds)
    for (auto& line : lines) line.first = TrimRight(line.first, true);
  if (flags & kDropLastEmpty)
    while (!lines.empty() && lines.back().first.empty()) lines.pop_back();
  if (flags & kDropFirstEmpty) {
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [](const auto& line) { return !line.first.empty(); });
    lines.erase(lines.begin(), first);
  }
  std::vector<std::string> kept;
  for (auto& [line, dropped] : lines)
    if (!dropped) kept.push_back(std::move(line));
  return kept;
}

TMarkedLines Unmarked(const std::vector<std::string>& lines) {
  TMarkedLines marked;
  for (const std::string& line : lines) marked.emplace_back(line, false);
  return marked;
}

std::string TrimsNamed(unsigned flags) {
  std::string text;
  if (flags & kDropFirstEmpty) text += "first empty lines dropped, ";
  if (flags & kTrimLineEnds) text += "blanks at line ends dropped, ";
  if (flags & kDropLastEmpty) text += "last empty lines dropped, ";
  // Each phrase brings its own ", ", so the last one is cut off. Empty text is returned as it is,
  // since size() - 2 would wrap round.
  return text.empty() ? text : text.substr(0, text.size() - 2);
}

// The fewest trims of lines after which matches holds, or none.
template <typename Matches>
std::optional<unsigned> FewestTrims(const TMarkedLines& lines, Matches matches) {
  // Ordered by the number of bits set, single trims before pairs and all three last, so the first
  // match is one with the fewest trims.
  for (const unsigned flags : {1u, 2u, 4u, 3u, 5u, 6u, 7u})
    if (matches(Trimmed(lines, flags))) return flags;
  return std::nullopt;
}

// Text of a part as pieces, so that a mismatch can be placed.
struct TPieces {
  std::string before, head, body, after;
  std::string Text() const { return before + head + body + after; }
};

class TChecker {
 public:
  TChecker(const TGeneratedMail& mail, const TRenderResult& result)
      : mail_(mail), result_(result) {}

  std::vector<TViolation> Run();

 private:
  void Fail(std::string property, std::string detail, std::string cause = {}) {
    violations_.push_back({std::move(property), std::move(detail), std::move(cause)});
  }
  bool Found(const std::string& text) const { return out_.find(text) != std::string::npos; }
  const TEntity& At(int e) const { return mail_.Entities[static_cast<std::size_t>(e)]; }
  int Count() const { return static_cast<int>(mail_.Entities.size()); }
  std::string Where(int e) const { return At(e).Path + " (" + At(e).Label + ")"; }
  // The first word of the label; without a blank find gives npos and the label is taken whole.
  std::string Kind(int e) const { return At(e).Label.substr(0, At(e).Label.find(' ')); }
  std::string Before(int e) const {
    return At(e).First > 0 ? mail_.Lines[static_cast<std::size_t>(At(e).First - 1)] + "\r\n"
                           : std::string();
  }
  // What follows a part in any render: the line break and the start of its
  // parent's next delimiter (the next part may be a new one, before the
  // closing delimiter), or what follows the part it ends.
  std::string After(int e) const {
    // A child of a message ends where the message ends, so the search climbs until it meets a
    // multipart, or passes the root and settles for a line break.
    const int parent = At(e).Parent;
    if (parent < 0) return "\r\n";
    if (At(parent).Kind == TEntity::kMultipart) return "\r\n--" + At(parent).Boundary;
    return After(parent);
  }
  // The part's text between its context: its header block (up to the
  // empty line that ends it, that line's break included) and its body.
  TPieces Pieces(int e, const std::vector<std::string>& body) const;
  std::vector<std::string> BodyLines(int e) const;
  std::vector<std::string> BodyWithoutBlocks(int e) const;
  // Fails property unless the pieces are in the output, naming where the
  // longest run of them that is stops.
  void Expect(const TPieces& pieces, const std::string& property, int e);

  void CheckGeneratedDelimiters();
  void DecideChanges();
  void CheckPictures();
  void CheckPicture(const TPicture& picture, std::map<std::string, std::string>& files);
  void CheckParts();
  void CheckContainer(int e);
  void CheckRoot();
  void CheckLeaf(int e);
  void CheckUURemoval(int e);
  void CheckTopHeader();
  void CheckHtmlPart();
  bool AddedHtmlPart() const;
  std::vector<std::string> PicturePaths(const std::string& source) const;
  void CheckRepeat();

  const TGeneratedMail& mail_;
  const TRenderResult& result_;
  // The new source, whole for searches that span lines and split for the scans of single lines.
  // Run fills both only once it knows there is a source.
  std::string out_;
  std::vector<std::string> out_lines_;
  std::vector<TViolation> violations_;
  // Per entity: the render may convert it, remove its UU pictures, put the
  // snippet into it; and whether anything in its subtree may change.
  std::vector<bool> convert_, del_uu_, snippet_, subtree_;
};

// A line inside a multipart may not open with "--" and its boundary (RFC
// 2046 section 5.1.1); our reader ends the part there, others take it as
// data. A generated mail holding one is the generator's fault, whatever the
// render then does.
void TChecker::CheckGeneratedDelimiters() {
  // Marks the true delimiter lines first, so that the scan below reports only data lines that look
  // like one.
  std::vector<bool> delimiter(mail_.Lines.size(), false);
  for (int e = 0; e < Count(); ++e) {
    const int parent = At(e).Parent;
    // The line just above a child of a multipart is the delimiter that opens it.
    if (parent >= 0 && At(parent).Kind == TEntity::kMultipart && At(e).First > 0)
      delimiter[static_cast<std::size_t>(At(e).First - 1)] = true;
    if (At(e).Kind != TEntity::kMultipart) continue;
    for (const int line : {At(e).OpenDelimiter, At(e).CloseDelimiter})
      if (line >= 0) delimiter[static_cast<std::size_t>(line)] = true;
  }
  for (std::size_t i = 0; i < mail_.Lines.size(); ++i) {
    const std::string& line = mail_.Lines[i];
    if (delimiter[i] || !line.starts_with("--")) continue;
    const int at = static_cast<int>(i);
    for (int e = 0; e < Count(); ++e) {
      const TEntity& m = At(e);
      // Only the start of the line is compared, so with boundary "b1" the line "--b10" is reported
      // as well. The starts_with test above also makes position 2 valid, without which compare
      // would throw. A line inside nested multiparts is held against each of them.
      if (m.Kind == TEntity::kMultipart && at > m.OpenDelimiter && at < m.CloseDelimiter &&
          line.compare(2, m.Boundary.size(), m.Boundary) == 0)
        Fail("generated line opens like a delimiter",
             "line " + std::to_string(at + 1) + " inside " + Where(e) + ": " + line.substr(0, 80),
             "mail generator");
    }
  }
}

std::vector<TViolation> TChecker::Run() {
  const TSwitches& s = mail_.Switches;
  CheckGeneratedDelimiters();
  const bool pictures = std::any_of(mail_.Pictures.begin(), mail_.Pictures.end(),
                                    [&s](const TPicture& p) { return !p.InText || s.UUEncode; });
  for (const std::string& text : result_.Messages) Fail("message box", text);
  for (const std::string& text : result_.HostErrors) Fail("host misused", text);
  if (!pictures) {
    if (result_.Source) Fail("render without pictures", "the host got a new source");
    for (const auto& [name, bytes] : result_.Files) Fail("file without pictures", name);
    return violations_;
  }
  CheckPictures();
  if (!result_.Source) {
    Fail("no render", "the mail has pictures, the host got no new source");
    return violations_;
  }
  out_ = *result_.Source;
  out_lines_ = SplitCrLf(out_);
  DecideChanges();
  CheckParts();
  CheckRoot();
  CheckTopHeader();
  CheckHtmlPart();
  if (result_.SecondSource)
    Fail("second render changes", "the new source rendered again gave a source");
  if (result_.SecondChangedFolder)
    Fail("second render changes", "the new source rendered again wrote files");
  for (const std::string& text : result_.SecondMessages)
    Fail("message box", "second render: " + text);
  CheckRepeat();
  return violations_;
}

// Every picture path a rendered source's snippets name, in order.
std::vector<std::string> TChecker::PicturePaths(const std::string& source) const {
  std::vector<std::string> paths;
  const std::string src = "src=\"" + result_.TempFolder;
  for (std::size_t at = source.find(src); at != std::string::npos; at = source.find(src, at + 1)) {
    const std::size_t from = at + 5;
    paths.push_back(source.substr(from, source.find('"', from) - from));
  }
  return paths;
}

// The same mail rendered again into the same folder names its pictures
// the same way and writes nothing new.
void TChecker::CheckRepeat() {
  for (const std::string& text : result_.RepeatMessages)
    Fail("message box", "repeated render: " + text);
  if (!result_.RepeatSource) {
    Fail("repeated render differs", "the mail rendered again gave no source");
    return;
  }
  if (PicturePaths(*result_.RepeatSource) != PicturePaths(out_))
    Fail("repeated render names pictures otherwise", "the snippets name other files");
  if (result_.RepeatChangedFolder)
    Fail("repeated render changes the folder", "the mail rendered again wrote files");
}

void TChecker::DecideChanges() {
  const TSwitches& s = mail_.Switches;
  const int count = Count();
  bool html_outside = false;
  const bool root_has_children = count > 1;
  for (int e = 0; e < count; ++e) html_outside |= At(e).Kind == TEntity::kHtml && !At(e).Protected;
  convert_.assign(static_cast<std::size_t>(count), false);
  del_uu_ = snippet_ = subtree_ = convert_;
  int target = -1;
  for (int e = 0; e < count; ++e) {
    const TEntity& part = At(e);
    const auto i = static_cast<std::size_t>(e);
    const bool plain = part.Kind == TEntity::kPlainText && !part.Protected;
    convert_[i] = s.ConvertText && plain && !html_outside && (root_has_children || e == 0);
    del_uu_[i] =
        s.UUEncode && s.DelUUEncode && plain && !part.PassedByUUScan && !part.PictureBlocks.empty();
    const bool html = part.Kind == TEntity::kHtml && !part.Protected;
    if (target < 0 && !s.NewTabSheet && (html || convert_[i])) target = e;
  }
  if (target >= 0) snippet_[static_cast<std::size_t>(target)] = true;
  for (int e = count - 1; e >= 0; --e) {
    const auto i = static_cast<std::size_t>(e);
    subtree_[i] = subtree_[i] || convert_[i] || del_uu_[i] || snippet_[i];
    if (subtree_[i] && At(e).Parent >= 0) subtree_[static_cast<std::size_t>(At(e).Parent)] = true;
  }
}

std::vector<std::string> TChecker::BodyLines(int e) const {
  const auto first = mail_.Lines.begin() + At(e).HeadEnd + 1;
  return {first, mail_.Lines.begin() + std::max(At(e).HeadEnd + 1, At(e).Last)};
}

std::vector<std::string> TChecker::BodyWithoutBlocks(int e) const {
  std::vector<std::string> body;
  const TEntity& part = At(e);
  for (int line = part.HeadEnd + 1; line < part.Last; ++line) {
    const bool dropped =
        std::any_of(part.PictureBlocks.begin(), part.PictureBlocks.end(),
                    [line](const auto& b) { return line >= b.first && line < b.second; });
    if (!dropped) body.push_back(mail_.Lines[static_cast<std::size_t>(line)]);
  }
  return body;
}

TPieces TChecker::Pieces(int e, const std::vector<std::string>& body) const {
  TPieces pieces;
  pieces.before = e == 0 ? "\r\n" : Before(e);
  // The root's header is the mail's, which the render rewrites: its body
  // only, after the empty line.
  if (e > 0) pieces.head = mail_.Join(At(e).First, At(e).HeadEnd + 1);
  // The break that opens the body is left out when there are no lines, so head and after then
  // adjoin. For a root with the single line "Hi" the pieces add up to "\r\n\r\nHi\r\n": the end of
  // the last header line, the empty line, the text and its break.
  pieces.body = body.empty() ? std::string() : "\r\n" + JoinCrLf(body);
  pieces.after = After(e);
  return pieces;
}

void TChecker::Expect(const TPieces& pieces, const std::string& property, int e) {
  const std::string want = pieces.Text();
  if (Found(want)) return;
  // The longest start of want that the output holds: where they part.
  std::size_t low = 0, high = want.size();
  // Binary search over the length of the start: if the output holds some start of want, it holds
  // every shorter one too. The start of length low is always held, beginning with the empty one.
  // Rounding mid up is what ends the loop: with low 4 and high 5 it tries 5, while rounding down
  // would try 4 for ever.
  while (low < high) {
    const std::size_t mid = (low + high + 1) / 2;
    if (Found(want.substr(0, mid)))
      low = mid;
    else
      high = mid - 1;
  }
  const std::size_t head_at = pieces.before.size();
  const std::size_t body_at = head_at + pieces.head.size();
  const std::size_t after_at = body_at + pieces.body.size();
  // Turns the offset into the name of a piece: with 10 characters before and 30 of header, a match
  // that stops at 12 differs in the header.
  const char* where = low < head_at    ? "line before"
                      : low < body_at  ? "header"
                      : low < after_at ? "body"
                                       : "what follows";
  const std::size_t line_start = low < 2 ? 0 : want.rfind("\r\n", low - 1);
  const std::size_t from = line_start == std::string::npos || low < 2 ? 0 : line_start + 2;
  // If no further break follows, find gives npos; npos - from is still at least as long as the
  // rest, so substr takes all of it.
  std::string line = want.substr(from, want.find("\r\n", from) - from);
  if (line.size() > 70) line = line.substr(0, 70) + "...";
  Fail(property, Where(e) + ": " + where + " differs at line \"" + line + "\"",
       Kind(e) + " " + where);
}

void TChecker::CheckPictures() {
  std::map<std::string, std::string> files = result_.Files;
  // The surest expectations take their files first: a sure name, then a
  // name's beginning ("picture-"), then an extension alone. One known less
  // well would otherwise take another's file where both hold the same bytes.
  const auto sureness = [](const TPicture& picture) {
    if (!picture.Name.empty()) return 0;
    return picture.NamePrefix.empty() ? 2 : 1;
  };
  for (const int sure : {0, 1, 2}) {
    for (const TPicture& picture : mail_.Pictures) {
      if ((picture.InText && !mail_.Switches.UUEncode) || !picture.File) continue;
      if (sureness(picture) != sure) continue;
      CheckPicture(picture, files);
    }
  }
  for (const auto& [name, file] : files) {
    // clang 14 captures no structured binding.
    const std::string& bytes = file;
    const bool tiff =
        std::any_of(mail_.Pictures.begin(), mail_.Pictures.end(),
                    [&bytes](const TPicture& p) { return !p.File && p.Bytes == bytes; });
    Fail("file nobody asked for", name + " (" + std::to_string(bytes.size()) + " bytes)",
         tiff ? "a TIFF picture written" : "");
  }
}

// What a picture's file holds instead of its bytes, guessed.
std::string WhyBytesDiffer(const TPicture& picture, const std::string& got) {
  const std::string& want = picture.Bytes;
  if (got == want + "\r\n") return "CR LF added at the end";
  if (got.starts_with("begin ")) return "UU body written as it stands";
  // A full UU line holds 45 bytes, so a shortfall of 45, 90 and so on suggests that whole lines
  // went missing.
  if (got.size() < want.size() && (want.size() - got.size()) % 45 == 0 &&
      picture.Label.find("blanks") != std::string::npos)
    return "full UU lines of zero bytes lost";
  // Last try: treats the picture as lines of text and looks for trims that give the bytes found.
  // Both forms are compared because SplitCrLf forgets whether the text ended in a break.
  const auto trims =
      FewestTrims(Unmarked(SplitCrLf(want)), [&got](const std::vector<std::string>& lines) {
        return JoinCrLf(lines) == got || JoinCrLf(lines) + "\r\n" == got;
      });
  if (trims) return "body text trimmed: " + TrimsNamed(*trims);
  return "bytes differ";
}

void TChecker::CheckPicture(const TPicture& picture, std::map<std::string, std::string>& files) {
  const auto fits = [&picture](const std::string& name) {
    if (!picture.Name.empty()) return name == picture.Name;
    return EndsWithLower(name, picture.Extension) && name.starts_with(picture.NamePrefix);
  };
  const auto exact = std::find_if(files.begin(), files.end(), [&](const auto& file) {
    return file.second == picture.Bytes && fits(file.first);
  });
  if (exact != files.end()) {
    files.erase(exact);
    return;
  }
  const std::string what = Where(picture.Entity) + (picture.InText ? ", " + picture.Label : "") +
                           ", " + std::to_string(picture.Bytes.size()) + " bytes";
  const std::string wanted =
      picture.Name.empty() ? picture.NamePrefix + "*" + picture.Extension : picture.Name;
  const auto same_bytes = std::find_if(
      files.begin(), files.end(), [&](const auto& file) { return file.second == picture.Bytes; });
  const auto same_name =
      std::find_if(files.begin(), files.end(), [&](const auto& file) { return fits(file.first); });
  if (same_bytes != files.end()) {
    Fail("picture under another name", what + ": wanted " + wanted + ", got " + same_bytes->first);
    files.erase(same_bytes);
  } else if (same_name != files.end()) {
    Fail("picture bytes differ",
         what + ": " + same_name->first + " holds " + std::to_string(same_name->second.size()) +
             " bytes",
         WhyBytesDiffer(picture, same_name->second));
    files.erase(same_name);
  } else {
    Fail("picture not written", what + ": wanted " + wanted);
  }
}

// Deepest parts first: a part that changed is named, not every part
// around it.
void TChecker::CheckParts() {
  std::vector<bool> failed(static_cast<std::size_t>(Count()), false);
  // Children have higher indexes than their parents, so each part is judged after all parts inside
  // it. The loop stops before 0 because the root has a check of its own.
  for (int e = Count() - 1; e >= 1; --e) {
    const TEntity& part = At(e);
    const auto i = static_cast<std::size_t>(e);
    const std::size_t before = violations_.size();
    if (!subtree_[i]) {
      // The text of a part includes that of its children, so one of them failing would make this
      // comparison fail as well.
      if (!failed[i])
        Expect(Pieces(e, BodyLines(e)),
               part.Protected ? "signed or encrypted content changed" : "part changed", e);
    } else if (part.Kind == TEntity::kMultipart) {
      CheckContainer(e);
    } else if (part.Kind == TEntity::kMessage) {
      // Only the header is compared, up to its empty line; what the message holds is checked as
      // entities of their own.
      TPieces head = Pieces(e, {});
      head.after = "\r\n";
      Expect(head, "message head changed", e);
    } else {
      CheckLeaf(e);
    }
    // A growing count tells that this part failed. The mark moves up parent by parent, so one
    // fault is not repeated for each unchanged part around it.
    if (failed[i] || violations_.size() > before)
      failed[static_cast<std::size_t>(part.Parent)] = true;
  }
}

void TChecker::CheckContainer(int e) {
  const TEntity& part = At(e);
  {
    // Its header, preamble and first delimiter; its closing delimiter and
    // epilogue.
    TPieces head = Pieces(e, {});
    // Runs from the first line after the header through the first delimiter, and asks only for a
    // break after it, since the first child may have changed.
    head.body = "\r\n" + mail_.Join(part.HeadEnd + 1, part.OpenDelimiter + 1);
    head.after = "\r\n";
    Expect(head, "multipart head changed", e);
    // Asks for no more than a break before the closing delimiter, because a new part may have been
    // put in above it.
    Expect({"\r\n", "", mail_.Join(part.CloseDelimiter, part.Last), After(e)},
           "multipart tail changed", e);
  }
}

// A leaf the render may change: only what the change leaves alone.
void TChecker::CheckLeaf(int e) {
  const auto i = static_cast<std::size_t>(e);
  if (convert_[i]) return;  // relabelled and rewrapped: nothing is left as it was
  // Only plain text has blocks to remove, and plain text gets the snippet only when converted, so
  // past the return above a part never has both flags.
  if (del_uu_[i] && !snippet_[i]) {
    CheckUURemoval(e);
    return;
  }
  if (snippet_[i] && !del_uu_[i]) {
    // The snippet goes into the body, which leaves the header and its empty line as the text to
    // compare.
    TPieces head = Pieces(e, {});
    head.after = "\r\n";
    Expect(head, "header of the HTML part given the pictures changed", e);
  }
}

// DelUUEncode takes out the picture blocks and nothing else.
void TChecker::CheckUURemoval(int e) {
  const std::vector<std::string> body = BodyWithoutBlocks(e);
  // The clean case: the blocks are gone and every other line is still there, byte for byte.
  if (Found(Pieces(e, body).Text())) return;
  // A reader that trims the text before the blocks go.
  TMarkedLines marked;
  // Unlike body, marked still holds the block lines. An empty line just above a block that ends
  // the part therefore survives a drop of the last empty lines, as it would for a reader that
  // trims first.
  const TEntity& part = At(e);
  for (int line = part.HeadEnd + 1; line < part.Last; ++line) {
    const bool block =
        std::any_of(part.PictureBlocks.begin(), part.PictureBlocks.end(),
                    [line](const auto& b) { return line >= b.first && line < b.second; });
    marked.emplace_back(mail_.Lines[static_cast<std::size_t>(line)], block);
  }
  const auto trims = FewestTrims(marked, [&](const std::vector<std::string>& lines) {
    return Found(Pieces(e, lines).Text());
  });
  if (trims) {
    Fail("DelUUEncode changed more than the UU pictures", Where(e) + ": " + TrimsNamed(*trims),
         "rest of the text trimmed: " + TrimsNamed(*trims));
    return;
  }
  // No set of trims explains the difference, so Expect searches once more, fails and names the
  // place.
  Expect(Pieces(e, body), "DelUUEncode changed more than the UU pictures", e);
}

void TChecker::CheckRoot() {
  const TEntity& root = At(0);
  if (root.Kind == TEntity::kMultipart) {
    // The first break ends the last header line and the one in the body is the empty line. The
    // fields themselves are left to CheckTopHeader.
    Expect({"\r\n", "", "\r\n" + mail_.Join(root.HeadEnd + 1, root.OpenDelimiter + 1), "\r\n"},
           "multipart head changed", 0);
    Expect({"\r\n", "", mail_.Join(root.CloseDelimiter, root.Last), "\r\n"},
           "multipart tail changed", 0);
    return;
  }
  if (root.Kind == TEntity::kMessage) return;
  // A root that is a single part and may not change must keep its whole body, wherever in the new
  // source it now stands.
  if (!convert_[0] && !del_uu_[0] && !snippet_[0])
    Expect(Pieces(0, BodyLines(0)),
           root.Protected ? "signed or encrypted content changed" : "part changed", 0);
  if (del_uu_[0] && !convert_[0] && !snippet_[0]) CheckUURemoval(0);
}

void TChecker::CheckTopHeader() {
  std::vector<std::string> head;
  for (const std::string& line : out_lines_) {
    if (line.empty()) break;
    head.push_back(line);
  }
  const TEntity& root = At(0);
  const bool mixed = root.Kind == TEntity::kMultipart && root.Label == "multipart/mixed";
  const bool wrapped = !mixed && AddedHtmlPart();
  std::size_t from = 0;
  for (const TTopField& field : mail_.TopFields) {
    if (field.Kind == TTopField::kWriter || (wrapped && field.Kind == TTopField::kContent))
      continue;
    // A one-part plain text made HTML is relabelled.
    if (convert_[0] && SameLower(field.Lines.front().substr(0, 13), "content-type:")) continue;
    if (field.Kind == TTopField::kXFace) {
      if (std::find(head.begin(), head.end(), field.Restored) == head.end())
        Fail("top header line lost", field.Lines.front().substr(0, 60), "X-Face");
      continue;
    }
    bool found = false;
    for (std::size_t at = from; at + field.Lines.size() <= head.size() && !found; ++at) {
      if (std::equal(field.Lines.begin(), field.Lines.end(),
                     head.begin() + static_cast<std::ptrdiff_t>(at))) {
        from = at + field.Lines.size();
        found = true;
      }
    }
    if (found) continue;
    std::string text;
    for (const std::string& line : field.Lines) text += (text.empty() ? "" : " | ") + line;
    const bool elsewhere =
        std::search(head.begin(), head.end(), field.Lines.begin(), field.Lines.end()) != head.end();
    Fail("top header line lost", text.substr(0, 120),
         elsewhere ? "moved"
                   : (field.Kind == TTopField::kContent ? "content field" : "field") +
                         std::string(field.Lines.size() > 1 ? ", folded" : ""));
  }
  if (wrapped && !convert_[0] && !Found("\r\n" + mail_.Join(0, root.HeadEnd + 1) + "\r\n"))
    Fail("wrapped part lacks the root's header", "the first part of the new root");
}

// Whether the render added the pictures' HTML part: its mark, as a line of
// its own, more often than in the mail. The mail's bytes may hold the mark's
// words too (inside a quoted-printable line, or as a line of a text part)
// where nothing was added.
bool TChecker::AddedHtmlPart() const {
  const auto marks = [](const std::vector<std::string>& lines) {
    return std::count(lines.begin(), lines.end(), kHtmlPartMark);
  };
  return marks(out_lines_) > marks(mail_.Lines);
}

void TChecker::CheckHtmlPart() {
  if (!AddedHtmlPart()) return;
  std::size_t mark = out_lines_.size();
  for (std::size_t i = 0; i < out_lines_.size(); ++i) {
    if (out_lines_[i] == kHtmlPartMark) {
      mark = i;
      break;
    }
  }
  // The root's Content-Type, unfolded.
  std::string type;
  for (std::size_t i = 0; i < out_lines_.size() && !out_lines_[i].empty(); ++i) {
    if (LowerAscii(out_lines_[i].substr(0, 13)) != "content-type:") continue;
    type = out_lines_[i];
    while (i + 1 < out_lines_.size() &&
           (out_lines_[i + 1].starts_with(' ') || out_lines_[i + 1].starts_with('\t')))
      type += out_lines_[++i];
    break;
  }
  const std::string boundary = BoundaryOf(type);
  bool closed = false;
  for (std::size_t i = 0; i < mark && !closed; ++i)
    closed = TrimRight(out_lines_[i]) == "--" + boundary + "--";
  if (boundary.empty() || closed)
    Fail("pictures' HTML part outside the root multipart", "boundary \"" + boundary + "\"");
  // One snippet per picture, the default template naming each by its path.
  std::size_t snippets = 0;
  const std::string src = "src=\"" + result_.TempFolder;
  for (std::size_t at = out_.find(src); at != std::string::npos; at = out_.find(src, at + 1))
    ++snippets;
  std::size_t shown = 0;
  for (const TPicture& picture : mail_.Pictures)
    shown += !picture.InText || mail_.Switches.UUEncode;
  if (snippets != shown)
    Fail("snippet count",
         std::to_string(snippets) + " snippets for " + std::to_string(shown) + " pictures");
}

}  // namespace

// An empty list means that no check failed.
std::vector<TViolation> CheckRender(const TGeneratedMail& mail, const TRenderResult& result) {
  return TChecker(mail, result).Run();
}

// Puts the four switches on the first line, then one indented line per violation, with its cause
// in brackets where one is known.
std::string Describe(const TGeneratedMail& mail, const std::vector<TViolation>& violations) {
  const TSwitches& s = mail.Switches;
  std::string text = std::string("switches: UUEncode ") + (s.UUEncode ? "on" : "off") +
                     ", DelUUEncode " + (s.DelUUEncode ? "on" : "off") + ", NewTabSheet " +
                     (s.NewTabSheet ? "on" : "off") + ", ConvertText " +
                     (s.ConvertText ? "on" : "off") + "\n";
  for (const TViolation& v : violations) {
    text += "  " + v.Property + ": " + v.Detail;
    if (!v.Cause.empty()) text += " [" + v.Cause + "]";
    text += "\n";
  }
  return text;
}

}  // namespace quendrix::mailgen
