// The attachment walk: which parts are pictures, and writing them out.
#include <stdexcept>
#include <utility>

#include "hostapi/beckyapi.h"
#include "platform/platform.h"
#include "render/picturename.h"
#include "render/renderstate.h"
#include "util/strutil.h"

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

void TRenderState::ExtractImages(TMimePart& Sender, const TWalkContext& Context) {
  const bool is_text = SameText(Sender.Primary(), "text");
  if (is_text && SameText(Sender.Secondary, "html")) HasHtml = true;
  if (!IsCandidate(Sender)) {
    if (is_text && SameText(Sender.Secondary, "plain") && settings_.UUEncode)
      ScanUUBlocks(Sender, Context);
    return;
  }
  const std::string name = PictureName(Sender);
  const bool image_type = SameText(Sender.Primary(), "image");
  if (!image_type && !IsImageExt(ExtensionOf(name))) return;
  ImagesFound = true;
  // A picture is its bytes, whatever its part is labelled: a part read as
  // text (a broken Content-Type) is no text to convert.
  Sender.DecodeBytes(std::move(picture_bytes_));
  std::string bytes = Sender.DecodedLines.Release();
  // The line break before a delimiter belongs to the delimiter (RFC 2046
  // section 5.1.1), not to a picture sent as lines of text; at the end of
  // the mail it is the picture's own.
  const bool line_based = Sender.EncodingCode == ME_7BIT || Sender.EncodingCode == ME_8BIT ||
                          Sender.EncodingCode == ME_QUOTED_PRINTABLE;
  if (line_based) {
    // Blanks at the end of a quoted-printable line are no data (RFC 2045).
    const std::string after = Sender.TextAfterBody();
    if (Sender.EncodingCode == ME_QUOTED_PRINTABLE) {
      for (const char c : after)
        if (c == '\n') bytes += "\r\n";
    } else {
      bytes += after;
    }
    // A quoted-printable body that ends in a soft break has no line break
    // of its own there: a CR LF before it is data (=0D=0A=).
    const TLineList& body = Sender.PartBody;
    const bool soft_end = Sender.EncodingCode == ME_QUOTED_PRINTABLE && after.empty() &&
                          !body.Empty() && body[body.Count() - 1].ends_with('=');
    if (Context.Delimited && !soft_end && bytes.ends_with("\r\n")) bytes.resize(bytes.size() - 2);
  }
  const std::string type_ext = ImageExtensionForType(image_type ? Sender.Secondary : "");
  const TPictureFile file = PlacePicture(name, type_ext, bytes);
  if (!file.Saved) throw std::runtime_error("cannot write the picture file " + file.Path);
  AppendSnippet(file);
  // Nothing later in the render reads a picture's bytes once they are on
  // disk (an HTML part is decoded afresh where the pictures' HTML goes in):
  // the buffer goes back to serve the next picture, instead of every
  // picture staying decoded until the render ends.
  picture_bytes_ = std::move(bytes);
}

}  // namespace quendrix
