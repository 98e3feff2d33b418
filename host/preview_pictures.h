// The pictures an HTML part of the preview page shows: those the mail's
// HTML names by Content-ID, and the TIFF pictures no browser can show.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "mime/mimepart.h"

namespace quendrix::host {

// The image parts of a mail by Content-ID (RFC 2392), for the cid:
// addresses of its HTML parts.
class TCidPictures {
 public:
  // Every image part below root that has a Content-ID. The parts must
  // outlive this object.
  explicit TCidPictures(TMimePart& root);
  // html (UTF-8) with every cid: address that names one of the pictures
  // replaced by a data: address of its bytes, which the sandboxed frame
  // may load; a TIFF picture gets the placeholder that names it. An
  // address of no picture of the mail stays as it is.
  //   <img src="cid:logo@x"> -> <img src="data:image/png;base64,iVBO...">
  std::string Resolve(std::string_view html);

 private:
  std::string DataAddress(TMimePart& part);

  std::map<std::string, TMimePart*, std::less<>> parts_;
  std::map<TMimePart*, std::string> addresses_;  // made once per picture
};

// html with every picture address that begins with folder_url and names a
// TIFF picture (.tif or .tiff, which the render gives no file) replaced by
// the placeholder that names it.
std::string WithTiffPlaceholders(std::string_view html, std::string_view folder_url);

// A data: address of a picture that says "TIFF picture" and the name
// (UTF-8), where a browser would show a broken image.
std::string TiffPlaceholder(std::string_view name);

}  // namespace quendrix::host
