// What the mail's own HTML shows: the parts its text/html parts refer to by
// a cid: address (RFC 2392) or by their Content-Location (RFC 2557). The
// render leaves those pictures to that HTML, so that none is shown twice.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quendrix {

// The URLs an HTML text refers to: the value of every attribute of every
// tag (src="...", background=..., href='...') and of every CSS url(...),
// with its character references (&amp;, &#64;) decoded, tabs and line
// breaks taken out and blanks trimmed, as a browser reads a URL there.
// Base is the first <base href> of the text, or empty.
struct THtmlUrls {
  std::vector<std::string> Urls;
  std::string Base;
};
THtmlUrls HtmlUrls(std::string_view html);

class THtmlReferences {
 public:
  // Notes what one HTML text refers to; relative URLs also as resolved
  // against the text's <base href>, or else against base (the part's own
  // Content-Location or Content-Base).
  void AddHtml(std::string_view html, std::string_view base);
  // Whether a cid: URL of the notes names this Content-ID: "<a@b>" or, as
  // some mailers write it, "a@b". The URL is taken without "cid:" (in any
  // case) and with its escapes decoded (RFC 2392); the part before the
  // last "@" is compared exactly, the domain after it ignoring case, as in
  // an address. Empty never is.
  bool RefersToContentId(std::string_view content_id) const;
  // Whether a URL of the notes names this Content-Location, taken with
  // its blanks removed (a folded value, RFC 2557 section 4.4) or as it
  // stands, also as resolved against base (the part's own Content-Base);
  // escapes decoded on both sides. Empty never is.
  bool RefersToLocation(std::string_view location, std::string_view base) const;

 private:
  std::unordered_set<std::string> content_ids_;
  std::unordered_set<std::string> locations_;
};

}  // namespace quendrix
