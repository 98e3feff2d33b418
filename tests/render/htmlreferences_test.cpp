// What a mail's own HTML refers to: the URLs of its tags and style sheets,
// and the cid: and Content-Location matches built on them.
#include "render/htmlreferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendrix {
namespace {

using Urls = std::vector<std::string>;

TEST(HtmlReferencesTest, UrlsOfTagsAndStyles) {
  const struct {
    const char* html;
    Urls urls;
  } cases[] = {
      {"<img src=\"cid:a@b\">", {"cid:a@b"}},
      {"<IMG SRC='cid:a@b' ALT=x>", {"cid:a@b", "x"}},
      {"<img src=cid:a@b>", {"cid:a@b"}},
      {"<img src = \"a b.gif\" / >", {"a b.gif"}},
      {"<img\nsrc=\"  cid:a\n@b \"/>", {"cid:a@b"}},
      {"<img src=\"cid:a&amp;b&#64;c&#x2E;d\">", {"cid:a&b@c.d"}},
      {"<img src=\"&#0;&#128;&euro;&#64\">", {"&#0;&#128;&euro;&#64"}},
      {"<td background=bg.gif><p>", {"bg.gif"}},
      {"<img src=\"a>b.gif\">", {"a>b.gif"}},
      {"<!-- <img src=\"hidden.gif\"> --><img src=shown.gif>", {"shown.gif"}},
      {"a < b and c<d e=f", {"f"}},
      {"text src=\"not.gif\"", {}},
      {"<img src=\"unclosed.gif", {"unclosed.gif"}},
      {"<img src=", {}},
      {"<div style=\"background: URL( 'cid:bg@x' )\">",
       {"background: URL( 'cid:bg@x' )", "cid:bg@x"}},
      {"<style>td { background: url(\"t.gif\") }</style>", {"t.gif"}},
      {"body { background: url(cid:x", {"cid:x"}},
      {"<a href=\"page.htm\">", {"page.htm"}},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlUrls(c.html).Urls, c.urls) << c.html;
  EXPECT_EQ(HtmlUrls("<base href=\"http://x/d/\"><BASE HREF=\"http://y/\">").Base, "http://x/d/");
  EXPECT_EQ(HtmlUrls("<img href=\"http://x/\">").Base, "");
}

// RFC 2392: "cid:" and the Content-ID without its angle brackets, escapes
// decoded; the local part exact, the domain in any case.
TEST(HtmlReferencesTest, ContentIds) {
  const struct {
    const char* content_id;
    bool referred;
  } cases[] = {
      {"<part1.0601@example.com>", true},
      {"part1.0601@example.com", true},
      {"  < part1.0601@example.com >  ", true},
      {"<part1.0601@EXAMPLE.COM>", true},
      {"<PART1.0601@example.com>", false},
      {"<foo4%foo1@bar.net>", true},
      {"<foo4%25foo1@bar.net>", false},
      {"<image001.png@01D5A3B2.C4E5F6A0>", true},
      {"<ii_lq2x3y>", true},
      {"<bg@x>", true},
      {"<part1.0601@example.com.au>", false},
      {"<other@example.com>", false},
      {"", false},
      {"<>", false},
      {"   ", false},
  };
  THtmlReferences refs;
  for (const auto& c : cases) refs.AddReferable(c.content_id, "", "");
  refs.AddHtml(
      "<img src=\"cid:part1.0601@example.com\"><img src=\"CID:foo4%25foo1%40bar.net\">"
      "<img src=\"cid:image001.png@01D5A3B2.C4E5F6A0\"><img src=\"cid:ii_lq2x3y\">"
      "<img src=\"cid:\"><p style=\"background:url(cid:bg@X)\">",
      "");
  for (const auto& c : cases)
    EXPECT_EQ(refs.RefersToContentId(c.content_id), c.referred) << c.content_id;
}

// RFC 2557: a Content-Location is referred to by its own text or by a
// relative URL resolved against the HTML's base.
TEST(HtmlReferencesTest, ContentLocations) {
  const struct {
    const char* location;
    const char* base;
    bool referred;
  } cases[] = {
      {"file:///C:/D1A1/page_files/image001.gif", "", true},
      {"page_files/image001.gif", "", true},
      {"file:///C:/D1A1/page_files/image002.gif", "", false},
      {"http://x.org/logo.gif", "", true},
      {"http://x.org/a/../logo.gif", "", true},
      {"http://x.org/Logo.gif", "", false},
      {"file:///C:/D1A1/a b.png", "", true},
      {"file:///C:/D1A1/a%20b.png", "", true},
      {"file:///C:/up.gif", "", true},
      {"http://y.org/dir/pic.jpg", "", true},
      {"http://ignored/pic.jpg", "", false},
      {"pic.jpg", "http://y.org/dir/", true},
      {"plain.gif", "", true},
      {"http://y.org/\r\n dir/pic.jpg", "", true},
      {"cid:c@d", "", false},
      {"", "", false},
      {"  ", "http://y.org/dir/", false},
  };
  THtmlReferences refs;
  for (const auto& c : cases) refs.AddReferable("", c.location, c.base);
  refs.AddHtml(
      "<img src=\"page_files/image001.gif\"><img src=\"http://x.org/logo.gif\">"
      "<img src=\"a%20b.png\"><img src=\"../up.gif\"><img src=\"cid:c@d\">",
      "file:///C:/D1A1/page.htm");
  // The first <base href> counts for the URLs before it too.
  refs.AddHtml("<img src=\"pic.jpg\"><base href=\"http://y.org/dir/\">", "http://ignored/");
  refs.AddHtml("<img src=\"plain.gif\">", "");
  for (const auto& c : cases)
    EXPECT_EQ(refs.RefersToLocation(c.location, c.base), c.referred) << c.location;
  // Only what was noted is known.
  EXPECT_FALSE(refs.RefersToLocation("http://x.org/other.gif", ""));
  THtmlReferences none;
  EXPECT_TRUE(none.Empty());
  none.AddHtml("<img src=\"cid:a@b\">", "");
  EXPECT_FALSE(none.RefersToContentId("<a@b>"));
}

// Nothing in a long or broken text makes the scan go back over it.
TEST(HtmlReferencesTest, HostileTextsEndWhole) {
  const std::string many_tags(200000, '<');
  EXPECT_TRUE(HtmlUrls(many_tags).Urls.empty());
  std::string attributes = "<img";
  for (int i = 0; i < 50000; ++i) attributes += " a=b";
  EXPECT_EQ(HtmlUrls(attributes).Urls.size(), 50000u);
  std::string css;
  for (int i = 0; i < 50000; ++i) css += "url(";
  EXPECT_EQ(HtmlUrls(css).Urls.size(), 1u);
  std::string closed;
  for (int i = 0; i < 50000; ++i) closed += "url(x)";
  EXPECT_EQ(HtmlUrls(closed).Urls.size(), 50000u);
  EXPECT_TRUE(HtmlUrls("<!--" + std::string(100000, '-')).Urls.empty());
}

}  // namespace
}  // namespace quendrix
