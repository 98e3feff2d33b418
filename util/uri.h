// URI references as mail and HTML write them: percent escapes and the
// resolution of a relative reference against a base (RFC 3986).
#pragma once

#include <string>
#include <string_view>

namespace quendrix {

// The bytes of text with every %XX escape decoded (RFC 3986 section 2.1,
// hex digits in either case); a "%" without two hex digits after it stays
// as it is. PercentDecode("a%40b%2") == "a@b%2".
std::string PercentDecode(std::string_view text);

// The target of reference resolved against base, as RFC 3986 section 5.2.2
// gives it (the non-strict form), with its dot segments removed: an
// absolute reference comes back with its dot segments removed, and a
// relative one against an empty base comes back as it is.
// ResolveUri("file:///C:/d/page.htm", "page_files/a.gif") ==
//     "file:///C:/d/page_files/a.gif";
// ResolveUri("http://x/a/b", "../c?q") == "http://x/c?q".
std::string ResolveUri(std::string_view base, std::string_view reference);

}  // namespace quendrix
