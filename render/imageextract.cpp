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

// What the UU scan passes by: an attachment, or a part of a disposition no
// reader knows, which readers take for one (RFC 2183 section 2.8). An inline
// text is the mail's own text, as mailers label their bodies (mutt does), so
// its pictures are searched for as in a text without a disposition.
bool PassedByUUScan(const TMimePart& part) {
  return !part.Disposition.empty() && !SameText(part.Disposition, "inline");
}

// The value of the part's first header field of this name, trimmed; empty
// without one.
std::string_view HeaderValue(const TMimePart& part, std::string_view name) {
  for (std::string_view line : part.Headers) {
    if (line.size() > name.size() && line[name.size()] == ':' && StartsWithText(line, name))
      return TrimView(line.substr(name.size() + 1));
  }
  return {};
}

// The base a part's relative URLs are read against (RFC 2557 section 5):
// its Content-Location, or else its Content-Base (RFC 2110).
std::string_view BaseOf(const TMimePart& part) {
  const std::string_view location = HeaderValue(part, "Content-Location");
  return location.empty() ? HeaderValue(part, "Content-Base") : location;
}

bool IsHtml(const TMimePart& part) {
  return SameText(part.Primary(), "text") && SameText(part.Secondary, "html");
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

void TRenderState::NoteHtmlReferences(TMimePart& root) {
  root.WalkPart([this](TMimePart& part, const TWalkContext&) {
    html_references_.AddReferable(part.ContentID, HeaderValue(part, "Content-Location"),
                                  HeaderValue(part, "Content-Base"));
  });
  // Most mails have no part an HTML part could refer to: their HTML is not
  // decoded for nothing. The URLs that name parts are ASCII, so its bytes
  // are read as sent, in no charset: a conversion would cost the text's
  // size several times over.
  if (html_references_.Empty()) return;
  root.WalkPart([this](TMimePart& part, const TWalkContext&) {
    if (!IsHtml(part)) return;
    part.DecodeBytes(std::move(picture_bytes_));
    picture_bytes_ = part.DecodedLines.Release();
    html_references_.AddHtml(picture_bytes_, BaseOf(part));
  });
}

// An attachment, and a part of a disposition no reader knows, which RFC
// 2183 section 2.8 has readers take for one; an inline part, and a leaf
// without a disposition, unless the mail's own HTML shows it through its
// Content-ID or its Content-Location. A multipart or a message without a
// disposition only holds parts.
bool TRenderState::IsPictureCandidate(const TMimePart& part) const {
  const bool absent = part.Disposition.empty();
  if (!absent && !SameText(part.Disposition, "inline")) return true;
  if (absent &&
      (StartsWithText(part.Primary(), "multipart") || StartsWithText(part.Primary(), "message")))
    return false;
  if (html_references_.RefersToContentId(part.ContentID)) return false;
  const std::string_view location = HeaderValue(part, "Content-Location");
  return !html_references_.RefersToLocation(location, HeaderValue(part, "Content-Base"));
}

void TRenderState::ExtractImages(TMimePart& Sender, const TWalkContext& Context) {
  if (IsHtml(Sender)) HasHtml = true;
  if (IsPictureCandidate(Sender) && ShowPicture(Sender, Context)) return;
  if (PassedByUUScan(Sender) || !settings_.UUEncode) return;
  if (SameText(Sender.Primary(), "text") && SameText(Sender.Secondary, "plain"))
    ScanUUBlocks(Sender, Context);
}

bool TRenderState::ShowPicture(TMimePart& part, const TWalkContext& context) {
  std::string name = PictureName(part);
  const bool image_type = SameText(part.Primary(), "image");
  if (!image_type && !IsImageExt(ExtensionOf(name))) return false;
  if (name.empty()) name = NameFromContentId(part.ContentID);
  ImagesFound = true;
  std::string bytes = PictureBytes(part, context);
  const std::string type_ext = ImageExtensionForType(image_type ? part.Secondary : "");
  const TPictureFile file = PlacePicture(name, type_ext, bytes);
  if (!file.Saved) throw std::runtime_error("cannot write the picture file " + file.Path);
  AppendSnippet(file);
  // Nothing later in the render reads a picture's bytes once they are on
  // disk (an HTML part is decoded afresh where the pictures' HTML goes in):
  // the buffer goes back to serve the next picture, instead of every
  // picture staying decoded until the render ends.
  picture_bytes_ = std::move(bytes);
  return true;
}

std::string TRenderState::PictureBytes(TMimePart& part, const TWalkContext& context) {
  // A picture is its bytes, whatever its part is labelled: a part read as
  // text (a broken Content-Type) is no text to convert.
  part.DecodeBytes(std::move(picture_bytes_));
  std::string bytes = part.DecodedLines.Release();
  // The line break before a delimiter belongs to the delimiter (RFC 2046
  // section 5.1.1), not to a picture sent as lines of text; at the end of
  // the mail it is the picture's own.
  const bool line_based = part.EncodingCode == ME_7BIT || part.EncodingCode == ME_8BIT ||
                          part.EncodingCode == ME_QUOTED_PRINTABLE;
  if (!line_based) return bytes;
  // Blanks at the end of a quoted-printable line are no data (RFC 2045).
  const std::string after = part.TextAfterBody();
  if (part.EncodingCode == ME_QUOTED_PRINTABLE) {
    for (const char c : after)
      if (c == '\n') bytes += "\r\n";
  } else {
    bytes += after;
  }
  // A quoted-printable body that ends in a soft break has no line break
  // of its own there: a CR LF before it is data (=0D=0A=).
  const TLineList& body = part.PartBody;
  const bool soft_end = part.EncodingCode == ME_QUOTED_PRINTABLE && after.empty() &&
                        !body.Empty() && body[body.Count() - 1].ends_with('=');
  if (context.Delimited && !soft_end && bytes.ends_with("\r\n")) bytes.resize(bytes.size() - 2);
  return bytes;
}

}  // namespace quendrix
