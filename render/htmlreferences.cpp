#include "render/htmlreferences.h"

#include <algorithm>
#include <array>
#include <utility>

#include "util/strutil.h"
#include "util/uri.h"

namespace quendrix {

namespace {

bool IsHtmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The ASCII character of the reference at text[0] ("&amp;", "&#64;",
// "&#x40;") and the reference's length; length 0 when it is none of them.
// Other characters stay written as references: no URL of a mail's part
// needs them.
std::pair<char, std::size_t> CharacterReference(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> kNamed = {
      {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}}};
  for (const auto& [name, c] : kNamed)
    if (StartsWithText(text, name)) return {c, name.size()};
  if (!text.starts_with("&#")) return {0, 0};
  const bool hex = text.size() > 2 && (text[2] == 'x' || text[2] == 'X');
  unsigned value = 0;
  std::size_t i = hex ? 3 : 2;
  const std::size_t digits_from = i;
  for (; i < text.size() && i < digits_from + 6; ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    const bool hex_letter = hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
    if (!digit && !hex_letter) break;
    const int d = digit ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * (hex ? 16u : 10u) + static_cast<unsigned>(d);
  }
  if (i == digits_from || i >= text.size() || text[i] != ';' || value == 0 || value > 127)
    return {0, 0};
  return {static_cast<char>(value), i + 1};
}

// A URL as a browser reads it from an attribute value.
std::string CleanUrl(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\t' || value[i] == '\n' || value[i] == '\r') continue;
    const auto [c, size] =
        value[i] == '&' ? CharacterReference(value.substr(i)) : std::pair<char, std::size_t>{0, 0};
    if (size == 0) {
      out += value[i];
      continue;
    }
    out += c;
    i += size - 1;
  }
  return Trim(out);
}

std::size_t SkipSpaces(std::string_view html, std::size_t i) {
  while (i < html.size() && IsHtmlSpace(html[i])) ++i;
  return i;
}

// The value of an attribute from html[i] on, quoted or not; i moves past it.
std::string_view AttributeValue(std::string_view html, std::size_t& i) {
  if (html[i] == '"' || html[i] == '\'') {
    const std::size_t end = html.find(html[i], i + 1);
    const std::size_t from = i + 1;
    i = end == std::string_view::npos ? html.size() : end + 1;
    return html.substr(from, (end == std::string_view::npos ? html.size() : end) - from);
  }
  const std::size_t from = i;
  while (i < html.size() && !IsHtmlSpace(html[i]) && html[i] != '>') ++i;
  return html.substr(from, i - from);
}

// What a scan of an HTML text hands on: each URL, and the first base.
struct TUrlSink {
  const std::function<void(const std::string&)>& Found;
  std::string Base;
  bool HasBase = false;
};

// Reads the tag that opens at html[i] ("<"), its attribute values going to
// sink; returns where the text after it starts. A "<" that opens no tag
// ("a < b") is passed by.
std::size_t ReadTag(std::string_view html, std::size_t i, TUrlSink& sink) {
  if (html.substr(i).starts_with("<!--")) {
    const std::size_t end = html.find("-->", i + 4);
    return end == std::string_view::npos ? html.size() : end + 3;
  }
  std::size_t j = i + 1 < html.size() && html[i + 1] == '/' ? i + 2 : i + 1;
  const std::size_t name_from = j;
  while (j < html.size() && IsAlnum(html[j])) ++j;
  if (j == name_from) return i + 1;
  const bool base_tag = SameText(html.substr(name_from, j - name_from), "base");
  while (j < html.size()) {
    while (j < html.size() && (IsHtmlSpace(html[j]) || html[j] == '/')) ++j;
    if (j >= html.size() || html[j] == '>') return j + 1;
    const std::size_t attribute_from = j;
    while (j < html.size() && !IsHtmlSpace(html[j]) && html[j] != '=' && html[j] != '>' &&
           html[j] != '/')
      ++j;
    const std::string_view attribute = html.substr(attribute_from, j - attribute_from);
    j = SkipSpaces(html, j);
    if (j >= html.size() || html[j] != '=') continue;
    j = SkipSpaces(html, j + 1);
    if (j >= html.size()) break;
    const std::string url = CleanUrl(AttributeValue(html, j));
    if (base_tag && !sink.HasBase && SameText(attribute, "href")) {
      sink.Base = url;
      sink.HasBase = true;
    }
    sink.Found(url);
  }
  return html.size();
}

// Whether html holds "url(" just before position paren, its letters in any
// case.
bool OpensCssUrl(std::string_view html, std::size_t paren) {
  return paren >= 3 && SameText(html.substr(paren - 3, 3), "url");
}

// The CSS url(...) values of the text, in style sheets and style
// attributes alike, their quotes taken off. A value runs to the next ")",
// and the search goes on after it.
void AddCssUrls(std::string_view html, TUrlSink& sink) {
  std::size_t paren = html.find('(');
  while (paren != std::string_view::npos) {
    if (!OpensCssUrl(html, paren)) {
      paren = html.find('(', paren + 1);
      continue;
    }
    const std::size_t from = paren + 1;
    const std::size_t end = std::min(html.find(')', from), html.size());
    std::string url = CleanUrl(html.substr(from, end - from));
    if (url.size() >= 2 && (url.front() == '"' || url.front() == '\'') && url.back() == url.front())
      url = Trim(std::string_view(url).substr(1, url.size() - 2));
    sink.Found(url);
    paren = end < html.size() ? html.find('(', end + 1) : std::string_view::npos;
  }
}

// A Content-ID as the notes hold it: without its angle brackets, the part
// before the last "@" as it is, the domain in lower case.
std::string ContentIdKey(std::string_view id) {
  id = TrimView(id);
  if (id.starts_with('<')) {
    id.remove_prefix(1);
    id = TrimView(id.substr(0, id.find('>')));
  }
  const std::size_t at = id.rfind('@');
  if (at == std::string_view::npos) return std::string(id);
  return std::string(id.substr(0, at + 1)).append(LowerCase(id.substr(at + 1)));
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text)
    if (static_cast<unsigned char>(c) > 32) out += c;
  return out;
}

// Calls key for each key a location is known by: with its blanks removed
// (folding may have put them into the URL) and as it stands (a mailer may
// have written a name with blanks), each also as resolved against base,
// escapes decoded.
template <typename Key>
void LocationKeys(std::string_view location, std::string_view base_text, Key key) {
  const std::string base = WithoutBlanks(base_text);
  for (const std::string& text : {WithoutBlanks(location), Trim(location)}) {
    if (text.empty()) continue;
    key(PercentDecode(text));
    key(PercentDecode(ResolveUri(base, text)));
  }
}

}  // namespace

std::string ForEachHtmlUrl(std::string_view html,
                           const std::function<void(const std::string& url)>& found) {
  TUrlSink sink{found, {}, false};
  for (std::size_t i = html.find('<'); i < html.size(); i = html.find('<', i))
    i = ReadTag(html, i, sink);
  AddCssUrls(html, sink);
  return sink.Base;
}

THtmlUrls HtmlUrls(std::string_view html) {
  THtmlUrls found;
  found.Base =
      ForEachHtmlUrl(html, [&found](const std::string& url) { found.Urls.push_back(url); });
  return found;
}

void THtmlReferences::AddReferable(std::string_view content_id, std::string_view location,
                                   std::string_view base) {
  const std::string id = ContentIdKey(content_id);
  if (!id.empty()) content_ids_.try_emplace(id, false);
  LocationKeys(location, base,
               [this](std::string key) { locations_.try_emplace(std::move(key), false); });
}

void THtmlReferences::AddHtml(std::string_view html, std::string_view base) {
  if (Empty()) return;
  // The first <base href> counts for every URL of the text, also one before
  // it; only a location is read against it.
  const std::string own_base =
      locations_.empty() ? std::string() : ForEachHtmlUrl(html, [](const std::string&) {});
  const std::string resolve_against = WithoutBlanks(own_base.empty() ? base : own_base);
  const auto mark = [](std::unordered_map<std::string, bool>& keys, const std::string& key) {
    const auto found = keys.find(key);
    if (found != keys.end()) found->second = true;
  };
  ForEachHtmlUrl(html, [&](const std::string& url) {
    if (url.empty()) return;
    if (StartsWithText(url, "cid:")) {
      mark(content_ids_, ContentIdKey(PercentDecode(std::string_view(url).substr(4))));
      return;
    }
    if (locations_.empty()) return;
    mark(locations_, PercentDecode(url));
    mark(locations_, PercentDecode(ResolveUri(resolve_against, url)));
  });
}

bool THtmlReferences::RefersToContentId(std::string_view content_id) const {
  const auto found = content_ids_.find(ContentIdKey(content_id));
  return found != content_ids_.end() && found->second;
}

bool THtmlReferences::RefersToLocation(std::string_view location, std::string_view base) const {
  bool named = false;
  LocationKeys(location, base, [this, &named](const std::string& key) {
    const auto found = locations_.find(key);
    named = named || (found != locations_.end() && found->second);
  });
  return named;
}

}  // namespace quendrix
