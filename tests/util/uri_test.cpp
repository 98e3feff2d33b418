// Percent escapes and relative references, against the examples of RFC 3986.
#include "util/uri.h"

#include <gtest/gtest.h>

namespace quendrix {
namespace {

// An escape counts only when two hex digits follow the percent sign. Otherwise the sign is kept
// and reading goes on at the next character, so "%%41" keeps its first "%" and decodes "%41",
// giving "%A".
TEST(UriTest, PercentDecode) {
  const struct {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"a%40b", "a@b"},   {"%2f%2F", "//"}, {"%", "%"}, {"%4", "%4"},     {"a%4", "a%4"},
      {"%zz%41", "%zzA"}, {"%%41", "%A"},   {"", ""},   {"100%", "100%"}, {"%C3%A9", "\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentDecode(c.text), c.decoded) << c.text;
  // The expected string is built with a count because a plain literal would end at the NUL and
  // compare as empty.
  EXPECT_EQ(PercentDecode("%00"), std::string(1, '\0'));
}

// RFC 3986 section 5.4: every normal and abnormal example, and the forms
// mail writes (MHTML pages saved from a file).
TEST(UriTest, ResolveAgainstABase) {
  // Merging drops the last segment "d;p", so "g" lands in /b/c/. The query "q" survives only for
  // an empty or fragment-only reference.
  const char* base = "http://a/b/c/d;p?q";
  const struct {
    const char* reference;
    const char* target;
  } cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveUri(base, c.reference), c.target) << c.reference;
  // The empty authority stays, and "C:" is an ordinary path segment.
  EXPECT_EQ(ResolveUri("file:///C:/d/page.htm", "page_files/image001.gif"),
            "file:///C:/d/page_files/image001.gif");
  // A base with a host but no path still needs a slash before the merged name.
  EXPECT_EQ(ResolveUri("http://x", "a.gif"), "http://x/a.gif");
  EXPECT_EQ(ResolveUri("page.htm", "a.gif"), "a.gif");
  EXPECT_EQ(ResolveUri("dir/page.htm", "a.gif"), "dir/a.gif");
  // Without a base there is no root to stop at, so the leading ".." is kept.
  EXPECT_EQ(ResolveUri("", "../a.gif"), "../a.gif");
  // An absolute reference ignores the base but still loses its dot segments.
  EXPECT_EQ(ResolveUri("", "http://x/a/../b.gif"), "http://x/b.gif");
  EXPECT_EQ(ResolveUri("http://x/", "cid:a@b"), "cid:a@b");
}

// Each segment is written once and taken back at most once.
TEST(UriTest, LongPathsResolveWhole) {
  std::string up;
  for (int i = 0; i < 100000; ++i) up += "../";
  // The first "../" takes back "b"; the other 99,999 stop at the root.
  EXPECT_EQ(ResolveUri("http://a/b/c", up + "g"), "http://a/g");
  std::string down;
  for (int i = 0; i < 100000; ++i) down += "x/";
  // Here the 100,000 "x/" segments are all written first, then cancelled one by one, which leaves
  // only "g".
  EXPECT_EQ(ResolveUri("http://a/", down + up + "g"), "http://a/g");
}

}  // namespace
}  // namespace quendrix
