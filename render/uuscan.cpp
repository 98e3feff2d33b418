// UU-encoded pictures inside plain text ("begin 644 name" ... "end").
#include "codec/velcode.h"
#include "platform/platform.h"
#include "render/picturename.h"
#include "render/renderstate.h"
#include "render/rendertexts.h"
#include "util/strutil.h"

namespace quendrix {

namespace {

constexpr std::size_t kFullUULine = 61;

// The file name of a header line: the first "begin " (any case) removed, the
// rest trimmed, its first three characters (the mode) skipped whatever they
// are, trimmed again. "begin 0644 x.jpg" gives "4 x.jpg".
std::string UUBlockName(std::string_view header) {
  std::string line(header);
  const std::size_t at = UpperCase(line).find("BEGIN ");
  if (at != std::string::npos) line.erase(at, 6);
  const std::string rest = Trim(line);
  return rest.size() <= 3 ? std::string() : Trim(std::string_view(rest).substr(3));
}

}  // namespace

void TRenderState::ScanUUBlocks(TMimePart& Part, const TWalkContext& Context) {
  // A signature covers the text of a sealed part: its pictures stay in it.
  const bool del = settings_.DelUUEncode && !Context.Sealed;
  try {
    TLineList kept;
    const TLineList& body = Part.PartBody;
    // What stays is kept as it was sent, blanks at line ends included.
    const TLineList& sent = Part.BodyAsRead();
    int i = 0;
    while (i < body.Count()) {
      if (!StartsWithText(body[i], "BEGIN")) {
        if (del) kept.Add(sent[i]);
        ++i;
        continue;
      }
      ScanOneBlock(body, sent, i, del, kept);
      ++i;
    }
    if (del) {
      kept.AddLines(Part.TailAsRead());
      Part.PartBody = std::move(kept);
    }
  } catch (...) {
    platform::DiagnoseCurrentFailure("UU-decoding a picture");
    platform::ShowMessage(UUDecodeErrorText);
  }
}

// From the header line at i to its trailer (or the body's end), leaving i
// on the trailer. Lines of a block that is no picture are kept when del is
// on; a picture's lines never are. A picture's lines are decoded as the
// trailer is looked for, so that the block is read once; a block without a
// trailer is no picture and its bytes are dropped.
void TRenderState::ScanOneBlock(const TLineList& body, const TLineList& sent, int& i, bool del,
                                TLineList& kept) {
  const std::string name = UUBlockName(body[i]);
  const bool image = IsImageExt(ExtensionOf(name));
  const bool keep = del && !image;
  if (keep) kept.Add(sent[i]);
  picture_bytes_.clear();
  if (image) {
    // Room for the run of full data lines that starts the block, measured
    // from the line lengths alone: the bytes are read once, below.
    std::size_t characters = 0;
    for (int k = i + 1; k < body.Count() && body[k].size() >= kFullUULine; ++k)
      characters += body[k].size();
    picture_bytes_.reserve(characters / 4 * 3 + kFullUULine);
  }
  std::string short_line;
  for (++i; i < body.Count(); ++i) {
    const std::string_view line = body[i];
    if (keep) kept.Add(sent[i]);
    if (IsUUTrailer(line)) {
      if (image) SaveUUPicture(name);
      return;
    }
    if (image) AppendUULine(line, short_line);
  }
  picture_bytes_.clear();
}

// Decodes one data line into picture_bytes_. A full UU data line encodes 45
// bytes in 61 characters; a shorter one may have lost trailing blanks in
// transport, which "`" stands in for.
void TRenderState::AppendUULine(std::string_view line, std::string& scratch) {
  if (line.size() >= kFullUULine) {
    AppendDecodedUU(line, picture_bytes_);
    return;
  }
  scratch.assign(line);
  scratch += '`';
  AppendDecodedUU(scratch, picture_bytes_);
}

// Writes the picture decoded into picture_bytes_; a file that cannot be
// written is reported and the scan goes on.
void TRenderState::SaveUUPicture(const std::string& name) {
  // A UU block is a picture by its name's image extension, so the type's
  // extension is never needed here.
  const TPictureFile file = PlacePicture(name, ImageExtensionForType(""), picture_bytes_);
  if (file.Saved)
    ImagesFound = true;
  else
    platform::ShowMessage(SaveFailedText);
  AppendSnippet(file);
}

}  // namespace quendrix
