// The shared picture rules: image extensions, safe file names, snippets.
#include "picturename.h"
#include "strutil.h"

#include <gtest/gtest.h>

#include <string>

namespace quendrix {
namespace {

TEST(PictureNameTest, ImageExtensions) {
  for (const char* ext : {".JPG", ".Png", ".tiff", ".jpeg", ".jp2", ".gif", ".bmp", ".tif"})
    EXPECT_TRUE(IsImageExt(ext)) << ext;
  for (const char* ext : {".jpe", ".svg", "jpg", "", ".", ".jpg ", ".webp"})
    EXPECT_FALSE(IsImageExt(ext)) << ext;
  EXPECT_TRUE(IsNoFileExt(".TIF"));
  EXPECT_TRUE(IsNoFileExt(".Tiff"));
  EXPECT_FALSE(IsNoFileExt(".png"));
}

TEST(PictureNameTest, Extension) {
  const struct {
    const char* name;
    const char* ext;
  } cases[] = {{"photo.tar.gif", ".gif"},
               {"a.b\\photo", ""},
               {"a.b:c", ""},
               {"noext", ""},
               {".jpg", ".jpg"},
               {"x.", "."},
               {"a.b/photo", ".b/photo"}};
  for (const auto& c : cases) EXPECT_EQ(ExtensionOf(c.name), c.ext) << c.name;
}

TEST(PictureNameTest, HostileNamesBecomeSafe) {
  const struct {
    std::string name;
    std::string safe;
  } cases[] = {
      {"photo.jpg", "photo.jpg"},
      {"../../x.jpg", "x.jpg"},
      {"..\\..\\x.jpg", "x.jpg"},
      {"C:\\Windows\\x.gif", "x.gif"},
      {"a:b.png", "a_b.png"},
      {std::string("a\0b.png", 7), "a_b.png"},
      {"a\rb\nc.png", "a_b_c.png"},
      {"a\tb\x7F.png", "a_b_.png"},
      {"q\"<b>|?*.png", "q__b____.png"},
      {"50% #1.jpg", "50_ _1.jpg"},
      {"CON.jpg", "_CON.jpg"},
      {"nul", "_nul"},
      {"Com1.tar.gif", "_Com1.tar.gif"},
      {"LPT9 .png", "_LPT9.png"},
      {"COM\xB9.png", "_COM\xB9.png"},
      {"CONSOLE.png", "CONSOLE.png"},
      {"COM0.png", "COM0.png"},
      {".jpg", "p7.jpg"},
      {".", "p7"},
      {"..", "p7"},
      {". . .", "p7"},
      {"  ..  ", "p7"},
      {"", "p7"},
      {"dir/", "p7"},
      {".hidden.png", "hidden.png"},
      {"x.jpg.", "x.jpg"},
      {"x. jpg", "x.jpg"},
      {"x.a\"b", "x.a_b"},
      {"x.0123456789abcdef", "x"},
      {"caf\xE9.png", "caf\xE9.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafePictureName(c.name, "p7"), c.safe) << c.name;
}

TEST(PictureNameTest, LongNamesKeepTheirExtension) {
  const std::string name = SafePictureName(std::string(296, 'L') + ".png", "p");
  EXPECT_EQ(name, std::string(kMaxPictureName - 4, 'L') + ".png");
  EXPECT_EQ(SafePictureName("abcdefgh.png", "p", 8), "abcd.png");
  // A double-byte character of an East Asian code page is not split.
  EXPECT_EQ(SafePictureName("a\xC4\xE3\xBA\xC3.png", "p", 8), "a\xC4\xE3.png");
  EXPECT_EQ(SafePictureName("ab\xC4\xE3\xBA\xC3.png", "p", 8), "ab\xC4\xE3.png");
  // A cut that leaves blanks or dots at the end drops them.
  EXPECT_EQ(SafePictureName("ab. .cdef.png", "p", 9), "ab.png");
}

TEST(PictureNameTest, SuffixGoesBeforeTheExtension) {
  EXPECT_EQ(WithSuffix("a.jpg", "-2"), "a-2.jpg");
  EXPECT_EQ(WithSuffix("picture6", "-2"), "picture6-2");
  EXPECT_EQ(WithSuffix("abcdef.jpg", "", 7), "abc.jpg");
  EXPECT_EQ(WithSuffix(std::string(196, 'L') + ".png", "-12"), std::string(193, 'L') + "-12.png");
}

TEST(PictureNameTest, PicturesAlwaysEndInAnImageExtension) {
  const struct {
    const char* name;
    const char* subtype;
    const char* result;
  } cases[] = {
      {"payload.exe", "png", "payload.exe.png"},
      {"launch.hta", "JPEG", "launch.hta.jpg"},
      {"photo.GIF", "png", "photo.GIF"},
      {"scan", "tiff", "scan.tif"},
      {"icon", "x-icon", "icon.png"},
      {"desktop.ini", "x-ms-bmp", "desktop.ini.bmp"},
      // The usual aliases name their own type, not ".png".
      {"photo", "x-jpeg", "photo.jpg"},
      {"photo", "PJPEG", "photo.jpg"},
      {"photo", "jpg", "photo.jpg"},
      {"scan", "x-tiff", "scan.tif"},
      {"scan", "tif", "scan.tif"},
      {"logo", "x-png", "logo.png"},
      {"logo", "gif", "logo.gif"},
      {"map", "bmp", "map.bmp"},
      {"map", "x-bmp", "map.bmp"},
      {"still", "jp2", "still.jp2"},
      {"icon", "webp", "icon.png"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithImageExtension(c.name, ImageExtensionForType(c.subtype)), c.result) << c.name;
  // The stem gives way to the extension when the name is at its limit.
  EXPECT_EQ(WithImageExtension("abcdefgh.exe", ".png", 10), "abcdef.png");
}

TEST(PictureNameTest, HtmlEscape) {
  EXPECT_EQ(EscapeHtml("it's <b>&\"x\""), "it&#39;s &lt;b&gt;&amp;&quot;x&quot;");
  EXPECT_EQ(EscapeHtml("C:\\T\\a.gif"), "C:\\T\\a.gif");
}

TEST(PictureNameTest, SnippetRules) {
  const std::string default_template =
      "\"%n\"\r\n<BR>\r\n<P align=left>\r\n<IMG src=\"%f\" align=baseline border=0>\r\n</P>\r\n"
      "<BR>\r\n";
  EXPECT_EQ(ExpandSnippet(default_template, "a.gif", "C:\\T\\a.gif"),
            "\"a.gif\"\r\n<BR>\r\n<P align=left>\r\n<IMG src=\"C:\\T\\a.gif\" align=baseline "
            "border=0>\r\n</P>\r\n<BR>\r\n");
  const struct {
    const char* html_template;
    const char* snippet;
  } cases[] = {
      {"%n %n %f %f", "N %n F %f"},                              // only the first of each
      {"%f then %n", "F then N"},           {"%N %F", "%N %F"},  // exact case
      {"no placeholder", "no placeholder"}, {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpandSnippet(c.html_template, "N", "F"), c.snippet) << c.html_template;
  // The path search runs after the name went in: a name holding "%f" would
  // take the path, which is why names never keep a "%".
  EXPECT_EQ(ExpandSnippet("%n %f", "x%f", "F"), "xF %f");
  EXPECT_EQ(SafePictureName("x%f.png", "p"), "x_f.png");
}

}  // namespace
}  // namespace quendrix
