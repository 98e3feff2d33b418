/*
 * Resolves a relative URI reference against a base and decodes percent escapes. ResolveUri drives
 * the resolution: Split cuts both texts into parts, Merge joins a relative path to the base's,
 * RemoveDotSegments normalises it and Compose writes a new string. The parts are views into the
 * caller's texts, which must outlive them. PercentDecode stands apart: resolution leaves escapes
 * as they are.
 */
#include "util/uri.h"

#include <optional>

namespace quendrix {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The five components of a URI reference (RFC 3986 appendix B); an absent
// one differs from an empty one.
struct TUriParts {
  std::optional<std::string_view> Scheme, Authority, Query, Fragment;
  std::string_view Path;
};

// The first delimiter must be a colon, so "a/b:c" has no scheme; nor does "1a:b", which starts
// with a digit.
std::optional<std::string_view> SchemeOf(std::string_view text) {
  const std::size_t colon = text.find_first_of(":/?#");
  if (colon == std::string_view::npos || colon == 0 || text[colon] != ':') return std::nullopt;
  if (!IsAlpha(text[0])) return std::nullopt;
  for (const char c : text.substr(0, colon))
    if (!IsAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
      return std::nullopt;
  return text.substr(0, colon);
}

TUriParts Split(std::string_view text) {
  TUriParts parts;
  // The fragment is cut first because it may itself hold a "?": "a#b?c" has the fragment "b?c" and
  // no query.
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    parts.Fragment = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  if (const std::size_t mark = text.find('?'); mark != std::string_view::npos) {
    parts.Query = text.substr(mark + 1);
    text = text.substr(0, mark);
  }
  parts.Scheme = SchemeOf(text);
  if (parts.Scheme) text.remove_prefix(parts.Scheme->size() + 1);
  if (text.starts_with("//")) {
    const std::size_t end = text.find('/', 2);
    parts.Authority = text.substr(2, end == std::string_view::npos ? end : end - 2);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  }
  parts.Path = text;
  return parts;
}

// RFC 3986 section 5.2.4. Each segment is written once and taken back at
// most once, so the work stays linear in the path.
std::string RemoveDotSegments(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  const auto drop_last = [&out] {
    const std::size_t slash = out.rfind('/');
    out.resize(slash == std::string::npos ? 0 : slash);
  };
  while (!in.empty()) {
    if (in.starts_with("../")) {
      in.remove_prefix(3);
    } else if (in.starts_with("./")) {
      in.remove_prefix(2);
    } else if (in.starts_with("/./")) {
      in.remove_prefix(2);
    } else if (in == "/.") {
      in = "/";
    } else if (in.starts_with("/../")) {
      // Removing three characters leaves the second slash to start the next segment. For
      // "/a/b/../c", out shrinks from "/a/b" to "/a", then grows to "/a/c". At the root out is
      // already empty and stays so.
      in.remove_prefix(3);
      drop_last();
    } else if (in == "/..") {
      in = "/";
      drop_last();
    } else if (in == "." || in == "..") {
      in = {};
    } else {
      // The search starts at 1 to pass over the segment's own leading slash.
      const std::size_t next = in.find('/', 1);
      const std::size_t size = next == std::string_view::npos ? in.size() : next;
      out.append(in.substr(0, size));
      in.remove_prefix(size);
    }
  }
  return out;
}

std::string Merge(const TUriParts& base, std::string_view path) {
  // append rather than "/" + text: GCC 12 for i686 warns of a false overlap there.
  if (base.Authority && base.Path.empty()) return std::string("/").append(path);
  const std::size_t slash = base.Path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  return std::string(base.Path.substr(0, slash + 1)).append(path);
}

// Writes path in place of parts.Path. A present but empty query or fragment still gets its "?" or
// "#".
std::string Compose(const TUriParts& parts, std::string_view path) {
  std::string out;
  if (parts.Scheme) out.append(*parts.Scheme).append(":");
  if (parts.Authority) out.append("//").append(*parts.Authority);
  out.append(path);
  if (parts.Query) out.append("?").append(*parts.Query);
  if (parts.Fragment) out.append("#").append(*parts.Fragment);
  return out;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // This length test covers both digits, since low is read only when high is valid.
    const int high = text[i] == '%' && i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
    if (low < 0) {
      // Only one character is copied, so the next is examined afresh: "%%41" gives "%A".
      out += text[i];
      continue;
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string ResolveUri(std::string_view base_text, std::string_view reference) {
  const TUriParts ref = Split(reference);
  if (ref.Scheme) return Compose(ref, RemoveDotSegments(ref.Path));
  if (base_text.empty()) return std::string(reference);
  const TUriParts base = Split(base_text);
  // Starting from ref keeps its fragment; the base's is never carried over.
  TUriParts target = ref;
  target.Scheme = base.Scheme;
  if (ref.Authority) return Compose(target, RemoveDotSegments(ref.Path));
  target.Authority = base.Authority;
  if (ref.Path.empty()) {
    // A bare "?" counts as a present query, so it replaces the base's with an empty one.
    if (!ref.Query) target.Query = base.Query;
    return Compose(target, base.Path);
  }
  const std::string path =
      ref.Path.starts_with('/') ? std::string(ref.Path) : Merge(base, ref.Path);
  return Compose(target, RemoveDotSegments(path));
}

}  // namespace quendrix
