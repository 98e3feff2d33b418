// UU-encoded pictures inside plain text ("begin 644 name" ... "end").
#include "picturename.h"
#include "platform.h"
#include "renderstate.h"
#include "rendertexts.h"
#include "strutil.h"
#include "velcode.h"

namespace quendrix {

namespace {

// A full UU data line encodes 45 bytes in 61 characters; a shorter one may
// have lost trailing blanks in transport, which "`" stands in for.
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

void TRenderState::ScanUUBlocks(TMimePart& Part) {
  const bool del = settings_.DelUUCheckBox->Checked();
  try {
    TLineList kept;
    const TLineList& body = Part.PartBody;
    int i = 0;
    while (i < body.Count()) {
      if (!StartsWithText(body[i], "BEGIN")) {
        if (del) kept.Add(body[i]);
        ++i;
        continue;
      }
      ScanOneBlock(body, i, del, kept);
      ++i;
    }
    if (del) Part.PartBody = std::move(kept);
  } catch (...) {
    platform::ShowMessage(UUDecodeErrorText);
  }
}

// From the header line at i to its trailer (or the body's end), leaving i
// on the trailer. Lines of a block that is no picture are kept when del is
// on; a picture's lines never are.
void TRenderState::ScanOneBlock(const TLineList& body, int& i, bool del, TLineList& kept) {
  const std::string name = UUBlockName(body[i]);
  const bool image = IsImageExt(ExtensionOf(name));
  const bool keep = del && !image;
  if (keep) kept.Add(body[i]);
  const int header = i++;
  for (; i < body.Count(); ++i) {
    if (keep) kept.Add(body[i]);
    if (!StartsWithText(body[i], "END")) continue;
    if (image) SaveUUPicture(body, header + 1, i, name);
    break;
  }
}

// Decodes data lines first .. last - 1 and writes the picture; a file that
// cannot be written is reported and the scan goes on.
void TRenderState::SaveUUPicture(const TLineList& body, int first, int last,
                                 const std::string& name) {
  // One buffer serves every picture of the render, reserved for the block
  // at once: a block's bytes are at most three quarters of its characters.
  std::string& bytes = picture_bytes_;
  bytes.clear();
  std::size_t characters = 0;
  for (int k = first; k < last; ++k) characters += body[k].size() + 4;
  bytes.reserve(characters / 4 * 3);
  std::string line;
  for (int k = first; k < last; ++k) {
    const std::string_view data = body[k];
    if (data.size() >= kFullUULine) {
      AppendDecodedUU(data, bytes);
      continue;
    }
    line.assign(data);
    line += '`';
    AppendDecodedUU(line, bytes);
  }
  // A UU block is a picture by its name's image extension, so the type's
  // extension is never needed here.
  const TPictureFile file = PlacePicture(name, ImageExtensionForType(""), bytes);
  if (file.Saved)
    ImagesFound = true;
  else
    platform::ShowMessage(SaveFailedText);
  AppendSnippet(file);
}

}  // namespace quendrix
