// The attachment walk: which parts are pictures, and writing them out.
#include <stdexcept>
#include <utility>

#include "beckyapi.h"
#include "picturename.h"
#include "platform.h"
#include "renderstate.h"
#include "strutil.h"

namespace quendrix {

namespace {

// An attachment, or an inline part without a Content-ID: an inline part
// that has one is shown by the mail's own HTML.
bool IsCandidate(const TMimePart& part) {
  if (SameText(part.Disposition, "attachment")) return true;
  return SameText(part.Disposition, "inline") && TrimView(part.ContentID).empty();
}

// The picture's name: the first header line with a filename parameter gives
// it. Its form of RFC 2231 (filename*=, filename*0*= ...) wins over a plain
// filename= beside it, in any order, as RFC 6266 section 4.3 has readers
// do; a plain value is decoded by the host (it knows the mail's encoded
// words). When no line has one, or it gives nothing, the part's own decoded
// FileName.
std::string PictureName(const TMimePart& part) {
  for (std::string_view line : part.Headers) {
    const std::string upper = UpperCase(line);
    const bool plain = upper.find("FILENAME=") != std::string::npos;
    const bool extended = upper.find("FILENAME*") != std::string::npos;
    if (!plain && !extended) continue;
    if (extended) {
      const std::string name = Trim(GetExtendedParameter(line, "filename", part.TargetCharset));
      if (!name.empty()) return name;
    }
    if (plain) {
      const std::string value = GetParameter(line, "filename=");
      const char* decoded = BeckyApi.BKA_MIMEHeader(value.c_str(), nullptr, 0, 0);
      const std::string name = decoded == nullptr ? std::string() : Trim(decoded);
      if (!name.empty()) return name;
    }
    break;
  }
  return part.FileName;
}

}  // namespace

void TRenderState::ExtractImages(TMimePart& Sender) {
  const bool is_text = SameText(Sender.Primary(), "text");
  if (is_text && SameText(Sender.Secondary, "html")) HasHtml = true;
  if (!IsCandidate(Sender)) {
    if (is_text && SameText(Sender.Secondary, "plain") && settings_.UUCheckBox->Checked())
      ScanUUBlocks(Sender);
    return;
  }
  const std::string name = PictureName(Sender);
  const bool image_type = SameText(Sender.Primary(), "image");
  if (!image_type && !IsImageExt(ExtensionOf(name))) return;
  ImagesFound = true;
  Sender.DecodePart(std::move(picture_bytes_));
  const std::string& bytes = Sender.DecodedLines.Bytes();
  const std::string type_ext = ImageExtensionForType(image_type ? Sender.Secondary : "");
  const TPictureFile file = PlacePicture(name, type_ext, bytes);
  if (!file.Saved) throw std::runtime_error("cannot write a picture file");
  AppendSnippet(file);
  // Nothing later in the render reads a picture's bytes once they are on
  // disk (an HTML part is decoded afresh where the pictures' HTML goes in):
  // the buffer goes back to serve the next picture, instead of every
  // picture staying decoded until the render ends.
  picture_bytes_ = Sender.DecodedLines.Release();
}

}  // namespace quendrix
