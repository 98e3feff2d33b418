// Picture names and converted text on Japanese, Chinese and Korean systems:
// a render table of the system's code page (played with
// QUENDRIX_ANSI_CODEPAGE, so POSIX only) against names written in each
// charset, pinned to the file on disk (UTF-8) and the snippet (the system's
// bytes); and East Asian text escaped by its characters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "codec/velchar.h"
#include "platform/platform.h"
#include "tests/render/render_fixture.h"
#include "util/strutil.h"

namespace quendrix::testing {
namespace {

#ifndef _WIN32

// A mail of one text part and one picture whose name the given header
// lines carry.
std::string MailWithPicture(const std::string& picture_headers) {
  return "From: a@x\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
         "--b\r\nContent-Type: text/plain\r\n\r\nhi\r\n"
         "--b\r\n" +
         picture_headers +
         "\r\nContent-Transfer-Encoding: base64\r\n\r\nR0lGODlhAQABAAAAACw=\r\n--b--\r\n";
}

// Plays a system code page for the life of the object.
class CodePage {
 public:
  explicit CodePage(int code_page) {
    if (const char* old = std::getenv(kName)) old_ = old;
    setenv(kName, std::to_string(code_page).c_str(), 1);
    platform::RereadAnsiCodePage();
  }
  ~CodePage() {
    if (old_)
      setenv(kName, old_->c_str(), 1);
    else
      unsetenv(kName);
    platform::RereadAnsiCodePage();
  }
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

 private:
  static constexpr const char* kName = "QUENDRIX_ANSI_CODEPAGE";
  std::optional<std::string> old_;
};

constexpr int kCodePages[] = {1252, 1251, 932, 936, 949, 950};

struct NameRow {
  const char* what;
  std::string headers;
  // The file's name on disk for each of kCodePages, as UTF-8.
  std::vector<std::string> on_disk;
};

const NameRow kNames[] = {
    {"an RFC 2231 name in UTF-8 (朝日)",
     "Content-Type: image/gif\r\n"
     "Content-Disposition: attachment; filename*=UTF-8''%E6%9C%9D%E6%97%A5.gif",
     {"__.gif", "__.gif", "朝日.gif", "朝日.gif", "朝日.gif", "朝日.gif"}},
    {"a Shift_JIS word whose trail bytes are backslashes (表ソ能)",
     "Content-Type: image/gif; name=\"=?shift_jis?B?lVyDXJRc?=.gif\"\r\n"
     "Content-Disposition: attachment",
     {"___.gif", "___.gif", "表ソ能.gif", "表ソ能.gif", "表ソ能.gif", "表_能.gif"}},
    {"a GB2312 word (表)",
     "Content-Type: image/gif; name=\"=?gb2312?B?se0=?=.gif\"\r\nContent-Disposition: attachment",
     {"_.gif", "_.gif", "表.gif", "表.gif", "表.gif", "表.gif"}},
    {"a Big5 word whose trail bytes are backslashes (許功)",
     "Content-Type: image/gif; name=\"=?big5?B?s1ylXA==?=.gif\"\r\n"
     "Content-Disposition: attachment",
     {"__.gif", "__.gif", "許功.gif", "許功.gif", "許功.gif", "許功.gif"}},
    {"an EUC-KR word (한국)",
     "Content-Type: image/gif; name=\"=?euc-kr?B?x9GxuQ==?=.gif\"\r\n"
     "Content-Disposition: attachment",
     {"__.gif", "__.gif", "__.gif", "__.gif", "한국.gif", "__.gif"}},
    {"an ISO-2022-JP word (朝日)",
     "Content-Type: image/gif; name=\"=?iso-2022-jp?B?GyRCRCtGfBsoQg==?=.gif\"\r\n"
     "Content-Disposition: attachment",
     {"__.gif", "__.gif", "朝日.gif", "朝日.gif", "朝日.gif", "朝日.gif"}},
    {"a Latin-1 word (café)",
     "Content-Type: image/gif; name=\"=?iso-8859-1?Q?caf=E9?=.gif\"\r\n"
     "Content-Disposition: attachment",
     {"café.gif", "caf_.gif", "caf_.gif", "café.gif", "caf_.gif", "caf_.gif"}},
    // The host hands the raw bytes over as they are: on a Japanese system
    // they are 表, elsewhere a backslash may end a folder name, or a lead
    // byte stand alone.
    {"raw Shift_JIS bytes of 表",
     "Content-Type: image/gif\r\nContent-Disposition: attachment; filename=\"\x95\x5C.gif\"",
     {"picture-1.gif", "picture-1.gif", "表.gif", "昞.gif", "picture-1.gif", "_.gif"}},
};

class EastAsianNamesTest : public RenderTest {
 protected:
  // Every file under the test's base folder, outside the temporary folder.
  std::vector<std::string> FilesOutsideTheFolder() const {
    std::vector<std::string> outside;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(base_))
      if (!entry.is_directory() && entry.path().parent_path() != folder_)
        outside.push_back(entry.path().string());
    return outside;
  }
};

TEST_F(EastAsianNamesTest, EachCodePageWritesEachName) {
  for (const NameRow& row : kNames) {
    for (std::size_t i = 0; i < std::size(kCodePages); ++i) {
      const CodePage code_page(kCodePages[i]);
      const TMimeChar system = GetCurCP();
      SCOPED_TRACE(std::string(row.what) + " on code page " + std::to_string(kCodePages[i]));
      std::filesystem::remove_all(folder_);
      std::filesystem::create_directories(folder_);
      host_.Charset = GetIDFromCP(system);
      host_.SetSources.clear();
      host_.Source = MailWithPicture(row.headers);
      RenderMail("42", settings_);
      ASSERT_EQ(host_.SetSources.size(), 1u);
      const std::string& disk = row.on_disk[i];
      EXPECT_EQ(FolderEntries(), std::vector<std::string>{disk});
      EXPECT_TRUE(FilesOutsideTheFolder().empty());
      // The snippet names the picture in the system's own bytes.
      const std::string name = CharsetConversion(disk, UTF_8, system);
      EXPECT_EQ(CharsetConversion(name, system, UTF_8), disk) << "not a name of the system";
      EXPECT_NE(host_.SetSources[0].find(Snippet(name)), std::string::npos);
    }
  }
  EXPECT_TRUE(messages_.empty());
}

// The snippet's bytes for the Japanese system, spelled out.
TEST_F(EastAsianNamesTest, JapaneseSnippetHoldsShiftJisBytes) {
  const CodePage code_page(932);
  host_.Charset = "Shift_JIS";
  host_.Source = MailWithPicture(kNames[1].headers);
  RenderMail("42", settings_);
  ASSERT_EQ(host_.SetSources.size(), 1u);
  EXPECT_NE(host_.SetSources[0].find(Snippet("\x95\x5C\x83\x5C\x94\x5C.gif")), std::string::npos);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"\xE8\xA1\xA8\xE3\x82\xBD\xE8\x83\xBD.gif"});
}

// Pictures whose names differ only in a trail byte are two pictures, not
// one name cut at a backslash.
TEST_F(EastAsianNamesTest, TrailBackslashesNeverJoinTwoNames) {
  const CodePage code_page(932);
  host_.Charset = "Shift_JIS";
  host_.Source =
      "From: a@x\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nhi\r\n"
      "--b\r\nContent-Type: image/gif; name=\"=?shift_jis?B?lVwuZ2lm?=\"\r\n"  // 表.gif
      "Content-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\n"
      "R0lGODlhAQABAAAAACw=\r\n"
      "--b\r\nContent-Type: image/gif; name=\"=?shift_jis?B?g1wuZ2lm?=\"\r\n"  // ソ.gif
      "Content-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\n"
      "R0lGODlhAgACAAAAACw=\r\n--b--\r\n";
  RenderMail("42", settings_);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"ソ.gif", "表.gif"}));
  EXPECT_TRUE(FilesOutsideTheFolder().empty());
}

#endif  // _WIN32

class EastAsianTextTest : public RenderTest {};

// ESC $ A designates GB2312 in ISO-2022-JP-2, but a browser reading the part
// as ISO-2022-JP knows no such escape and reads the bytes after it as ASCII:
// they were left unescaped as "double-byte", and the script ran.
TEST_F(EastAsianTextTest, Iso2022JpSetsBrowsersDoNotKnowAreEscaped) {
  Render("render-iso2022jp-gb-designation-script-escaped.eml");
  const auto mess = Result();
  const TMimePart& text = *mess->MessagePart.GetSubPart(0);
  EXPECT_EQ(text.PartBody.Lines(), (std::vector<std::string>{
                                       "<HTML><BODY><PRE>",
                                       "\x1B$A&#60;script&#62;alert(1)&#60;/script&#62;\x1B(B",
                                       "\x1B$(D&#60;b&#62;\x1B(B &lt;i&gt;",
                                       "\x1B$BF|K\\8l\x1B(B &lt;u&gt; \x1B(I<\x1B(B",
                                       "</PRE></BODY></HTML>",
                                   }));
}

}  // namespace
}  // namespace quendrix::testing
