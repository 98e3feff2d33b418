// What the mail's own HTML shows: the parts its text/html parts refer to by
// a cid: address (RFC 2392) or by their Content-Location (RFC 2557). The
// render leaves those pictures to that HTML, so that none is shown twice.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quendrix {

// Calls found once for each URL an HTML text refers to, in the order they
// stand: the value of every attribute of every tag (src="...",
// background=..., href='...'), then of every CSS url(...), with its
// character references (&amp;, &#64;) decoded, tabs and line breaks taken
// out and blanks trimmed, as a browser reads a URL there. Returns the first
// <base href> of the text, or empty.
std::string ForEachHtmlUrl(std::string_view html,
                           const std::function<void(const std::string& url)>& found);

// The URLs of ForEachHtmlUrl, for a look at them all.
struct THtmlUrls {
  std::vector<std::string> Urls;
  std::string Base;
};
THtmlUrls HtmlUrls(std::string_view html);

// The parts of one mail that its HTML may refer to, and which of them it
// does. A mail's parts are noted first, then its HTML texts are read for
// them: only what a part could be named by is kept, however long the HTML.
class THtmlReferences {
 public:
  // Notes a part's Content-ID and Content-Location (either may be empty);
  // base is the part's Content-Base, which a relative location is read
  // against.
  void AddReferable(std::string_view content_id, std::string_view location, std::string_view base);
  bool Empty() const { return content_ids_.empty() && locations_.empty(); }
  // Marks the noted parts that one HTML text names. Its relative URLs are
  // also read as resolved against the text's <base href>, or else against
  // base (the HTML part's own Content-Location or Content-Base).
  void AddHtml(std::string_view html, std::string_view base);
  // Whether a cid: URL of the HTML names this noted Content-ID: "<a@b>" or,
  // as some mailers write it, "a@b". The URL is taken without "cid:" (in
  // any case) and with its escapes decoded (RFC 2392); the part before the
  // last "@" is compared exactly, the domain after it ignoring case, as in
  // an address. Empty never is.
  bool RefersToContentId(std::string_view content_id) const;
  // Whether a URL of the HTML names this noted Content-Location, taken with
  // its blanks removed (a folded value, RFC 2557 section 4.4) or as it
  // stands, also as resolved against base (the part's own Content-Base);
  // escapes decoded on both sides. Empty never is.
  bool RefersToLocation(std::string_view location, std::string_view base) const;

 private:
  // Each key a noted part can be named by, and whether the HTML did.
  std::unordered_map<std::string, bool> content_ids_;
  std::unordered_map<std::string, bool> locations_;
};

}  // namespace quendrix
