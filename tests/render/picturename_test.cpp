// The shared picture rules: image extensions, safe file names, snippets.
#include "render/picturename.h"
#include "util/strutil.h"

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

// Names in the East Asian code pages are read by characters. 表, ソ and 能
// end in the byte 0x5C in Shift_JIS, as 許 and 功 do in Big5 and many
// characters in GBK: the name stays whole, nothing is cut off as a folder.
TEST(PictureNameTest, EastAsianNamesAreReadByCharacters) {
  const struct {
    TMimeChar charset;
    std::string name;
    std::string safe;
  } cases[] = {
      {CP932, "\x95\x5C.png", "\x95\x5C.png"},                                  // 表.png
      {CP932, "\x83\x5C\x83\x74\x83\x67.jpg", "\x83\x5C\x83\x74\x83\x67.jpg"},  // ソフト.jpg
      {CP932, "\x94\x5C\x95\x5C.gif", "\x94\x5C\x95\x5C.gif"},                  // 能表.gif
      {CP932, "..\\..\\\x95\x5C.png", "\x95\x5C.png"},                          // a real separator
      {CP932, "\x95\x5C\\\x83\x5C.png", "\x83\x5C.png"},
      {CP932, "\x95\x7C.png", "\x95\x7C.png"},  // 閏: a trail byte "|" is no pipe
      {CP932, "\xB1\xB2.png", "\xB1\xB2.png"},  // half-width katakana stand alone
      {CP932, "a\x95.png", "a_.png"},           // a lead byte before the dot
      {CP932, "a\x95", "a_"},                   // and at the end
      {CP932, "a\x95\\b.png", "a\x95\\b.png"},  // a表b.png
      {CP932, "\x85\x40.png", "_.png"},         // a form without a character
      {CP932, "a\xFD.png", "a_.png"},
      {CP936, "\xB1\xED\x5C.png", "p.png"},                     // 表 then a real separator
      {CP936, "\xC4\xDC\xB1\xED.png", "\xC4\xDC\xB1\xED.png"},  // 能表
      {CP936, "\x81\x30\x81\x30.png", "_.png"},                 // GB18030's four-byte form
      {CP950, "\xB3\x5C\xA5\x5C.png", "\xB3\x5C\xA5\x5C.png"},  // 許功
      {CP949, "\xC7\xD1.png", "\xC7\xD1.png"},                  // 한
      {CP932, "\x83\x5C.\x95\x5C", "\x83\x5C.\x95\x5C"},  // an extension of East Asian letters
  };
  for (const auto& c : cases)
    EXPECT_EQ(SafePictureName(c.name, "p", kMaxPictureName, c.charset), c.safe)
        << ::testing::PrintToString(c.name);
  // Read as 8-bit text the same bytes hold a backslash.
  EXPECT_EQ(SafePictureName("\x95\x5C.png", "p", kMaxPictureName, CP1252), "p.png");
  EXPECT_EQ(ExtensionOf("a.\x95\x5C", CP932), ".\x95\x5C");
  EXPECT_EQ(ExtensionOf("a.\x95\x5C", CP1252), "");
  EXPECT_EQ(ExtensionOf("\x95\x5C.png", CP932), ".png");
}

// A cut never splits a character, whatever its trail byte.
TEST(PictureNameTest, EastAsianNamesAreCutBetweenCharacters) {
  const std::string hyo = "\x95\x5C";  // 表
  const std::string so = "\x83\x5C";   // ソ
  const std::string ka = "\xB6";       // ｶ, one byte
  EXPECT_EQ(SafePictureName(ka + hyo + so + ".png", "p", 8, CP932), ka + hyo + ".png");
  EXPECT_EQ(SafePictureName(ka + hyo + so + ".png", "p", 6, CP932), ka + ".png");
  EXPECT_EQ(SafePictureName(hyo + so + ".png", "p", 7, CP932), hyo + ".png");
  EXPECT_EQ(WithSuffix(hyo + so + ".png", "-2", 9, CP932), hyo + "-2.png");
  EXPECT_EQ(WithImageExtension(hyo + so + hyo, ".png", 9, CP932), hyo + so + ".png");
  // Every cut of a long name of such characters ends on a character.
  std::string long_name;
  for (int i = 0; i < 150; ++i) long_name += i % 3 == 0 ? ka : i % 3 == 1 ? hyo : so;
  for (std::size_t limit = 5; limit < 60; ++limit) {
    const std::string safe = SafePictureName(long_name + ".jpg", "p", limit, CP932);
    EXPECT_LE(safe.size(), limit);
    EXPECT_TRUE(safe.ends_with(".jpg"));
    EXPECT_EQ(CharsetConversion(safe, CP932, UTF_8).find("\xEF\xBF\xBD"), std::string::npos)
        << limit;
  }
}

// On a UTF-8 system (code page 65001) names are read as UTF-8: its letters
// stay, bytes that form no character become "_" each, and a cut ends on a
// character.
TEST(PictureNameTest, Utf8NamesAreReadAndCutByCharacters) {
  const std::string fuji = "\xE5\xAF\x8C\xE5\xA3\xAB\xE5\xB1\xB1";  // 富士山
  const struct {
    std::string name;
    std::string safe;
  } cases[] = {
      {fuji + ".png", fuji + ".png"},
      {"\xD0\xB4\xD0\xB0\xD1\x87\xD0\xB0.gif", "\xD0\xB4\xD0\xB0\xD1\x87\xD0\xB0.gif"},
      {"caf\xE9.gif", "caf_.gif"},           // Latin-1 bytes, no UTF-8
      {"\xC0\xAE\xC0\xAE.png", "____.png"},  // overlong dots
      {"a\xE5\xAF.png", "a__.png"},          // a character cut short
      {"..\\" + fuji + ".png", fuji + ".png"},
      {"\xF0\x9F\x8C\x85.jpg", "\xF0\x9F\x8C\x85.jpg"},  // beyond 16 bits
  };
  for (const auto& c : cases)
    EXPECT_EQ(SafePictureName(c.name, "p", kMaxPictureName, UTF_8), c.safe)
        << ::testing::PrintToString(c.name);
  std::string long_name;
  for (int i = 0; i < 80; ++i) long_name += fuji;
  for (std::size_t limit = 5; limit < 40; ++limit) {
    const std::string safe = SafePictureName(long_name + ".jpg", "p", limit, UTF_8);
    EXPECT_LE(safe.size(), limit);
    EXPECT_EQ((safe.size() - 4) % 3, 0u) << limit;
    EXPECT_TRUE(safe.ends_with(".jpg"));
  }
}

TEST(PictureNameTest, SuffixGoesBeforeTheExtension) {
  EXPECT_EQ(WithSuffix("a.jpg", "-2"), "a-2.jpg");
  EXPECT_EQ(WithSuffix("picture-6", "-2"), "picture-6-2");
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
      {"icon", "x-icon", "icon.ico"},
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
      // A type no image extension names keeps its own, and a name that
      // has it keeps it: IMG_1.HEIC is no IMG_1.HEIC.png.
      {"icon", "webp", "icon.webp"},
      {"photo.webp", "WEBP", "photo.webp"},
      {"drawing", "svg+xml", "drawing.svg"},
      {"logo.SVG", "svg+xml", "logo.SVG"},
      {"IMG_1.HEIC", "heic", "IMG_1.HEIC"},
      {"IMG_2.heif", "heic", "IMG_2.heif"},
      {"IMG_3.heic", "heif", "IMG_3.heic"},
      {"IMG_4", "heif", "IMG_4.heic"},
      {"still", "avif", "still.avif"},
      {"favicon.ico", "vnd.microsoft.icon", "favicon.ico"},
      {"favicon", "vnd.microsoft.icon", "favicon.ico"},
      // Only the type's own: another type's extension is no picture's here.
      {"x.svg", "png", "x.svg.png"},
      {"x.heic", "jpeg", "x.heic.jpg"},
      {"x.ico", "webp", "x.ico.webp"},
      {"odd", "x-xbitmap", "odd.png"},
      {"odd.svg", "", "odd.svg.png"},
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
