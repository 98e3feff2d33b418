// Hostile pictures against the render's promises: every render ends, and
// the temporary folder only ever receives picture files of their own, never
// writing over another file or through a link.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "codec/velcode.h"
#include "render/picturename.h"
#include "render/rendertexts.h"
#include "tests/render/render_fixture.h"
#include "util/strutil.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quendrix::testing {
namespace {

using Names = std::vector<std::string>;

// A mail of one text part and pictures of one name, each with other bytes.
std::string SameNamePictures(const std::string& name, int count) {
  std::string mail =
      "From: a@x\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
      "--b\r\nContent-Type: text/plain\r\n\r\nhi\r\n";
  for (int i = 0; i < count; ++i)
    mail +=
        "--b\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename=\"" +
        name + "\"\r\n\r\n" + EncodeBase64("GIF89a" + std::to_string(i)) + "\r\n";
  return mail + "--b--\r\n";
}

// A folder made outside the test's own, gone when the test ends however it ends.
struct RemovedAtEnd {
  std::filesystem::path path;
  ~RemovedAtEnd() {
    std::error_code left;
    std::filesystem::remove_all(path, left);
    EXPECT_FALSE(left) << "could not remove " << path.string() << ": " << left.message();
  }
};

class HostilePicturesTest : public RenderTest {
 protected:
  void RenderText(const std::string& mail) {
    host_.Source = mail;
    RenderMail("42", settings_);
  }
};

// Two pictures whose 8-bit names fill the length limit once they are UTF-8:
// the second name's suffix used to be cut off again, and the render spun.
TEST_F(HostilePicturesTest, LongEightBitNamesTwiceEnd) {
  // A short folder: the names may take their full length.
  folder_ = std::filesystem::path(::testing::TempDir()) /
            ("qlong" + std::to_string(std::random_device{}() % 100000));
  const RemovedAtEnd short_folder{folder_};
  std::filesystem::create_directories(folder_);
  host_.TempFolder =
      folder_.string() + static_cast<char>(std::filesystem::path::preferred_separator);
  ASSERT_LT(host_.TempFolder.size(), 60u);
  Render("render-long-8bit-names-fill-the-limit.eml");
  const Names files = FolderEntries();
  std::map<std::string, std::string> bytes_of;
  for (const std::string& file : files) bytes_of[file] = Picture(file);
  folder_ = base_;
  // Windows names are the 8-bit ones and fit; under wine the Unix file
  // system below may still refuse their UTF-8 form, which is reported.
  if (!platform::FileNamesAreUtf8() && messages_ == Names{RefreshErrorText}) return;
  EXPECT_TRUE(messages_.empty());
  ASSERT_EQ(files.size(), 2u);
  const std::string pictures[] = {ReadSample("pictures/logo.gif"),
                                  ReadSample("pictures/checker.gif")};
  std::vector<std::string> pictures_read;
  for (const std::string& file : files) {
    EXPECT_LE(file.size(), kMaxPictureName);
    EXPECT_TRUE(file.ends_with(".gif")) << file;
    pictures_read.push_back(bytes_of.at(file));
    EXPECT_TRUE(pictures_read.back() == pictures[0] || pictures_read.back() == pictures[1]) << file;
  }
  EXPECT_NE(pictures_read[0], pictures_read[1]);
}

// Windows makes no folder of MAX_PATH - 12 (248) characters or more, and
// MinGW's directory listing, behind std::filesystem, reads past its buffer
// for a folder beyond MAX_PATH. Wine makes such folders all the same, so on
// Windows this test keeps its own folders below that length, as Windows
// would; elsewhere there is no such limit.
#ifdef _WIN32
constexpr std::size_t kLongestFolder = 260 - 12 - 1;
#else
constexpr std::size_t kLongestFolder = std::numeric_limits<std::size_t>::max();
#endif

// Every folder length, from short to beyond what Windows takes, and names of
// 8-bit, ASCII and mixed letters: the render always ends, with one file per
// picture or with the error message.
TEST_F(HostilePicturesTest, UniqueNamesEndForEveryFolderLength) {
  const std::string names[] = {std::string(150, '\xE9') + ".gif", std::string(300, 'a') + ".gif",
                               "a" + std::string(60, '\xE9') + ".gif", "x.gif"};
  for (const std::size_t depth : {0u, 100u, 160u, 220u, 240u, 300u}) {
    std::filesystem::path folder = base_ / "s";
    for (std::size_t length = folder.string().size(); length < depth; length += 50)
      folder /= std::string(48, 'f');
    if (folder.native().size() > kLongestFolder) continue;
    // Windows may refuse the deepest folders themselves.
    std::error_code refused;
    std::filesystem::create_directories(folder, refused);
    if (refused || !std::filesystem::is_directory(folder, refused)) continue;
    host_.TempFolder =
        folder.string() + static_cast<char>(std::filesystem::path::preferred_separator);
    for (const std::string& name : names) {
      messages_.clear();
      RenderText(SameNamePictures(name, 4));
      EXPECT_TRUE(messages_.empty() || messages_ == Names{RefreshErrorText}) << depth;
      // Windows' own calls may not list a folder past MAX_PATH.
      std::error_code unlisted;
      std::vector<std::filesystem::path> files;
      for (std::filesystem::directory_iterator it(folder, unlisted), end; !unlisted && it != end;
           it.increment(unlisted))
        if (it->is_regular_file(unlisted)) files.push_back(it->path());
      if (messages_.empty() && !unlisted) {
        EXPECT_EQ(files.size(), 4u) << depth << " " << name.size();
      }
      for (const auto& file : files) std::filesystem::remove(file, unlisted);
    }
  }
}

// Parts labelled as pictures but named like programs or settings files.
TEST_F(HostilePicturesTest, PicturesAlwaysGetAnImageExtension) {
  Render("render-executable-names-as-pictures.eml");
  // image/x-icon is saved as what it is.
  EXPECT_EQ(FolderEntries(), (Names{"desktop.ini.png", "icon.ico", "launch.hta.png",
                                    "payload.exe.png", "scan.jpg"}));
  EXPECT_EQ(Picture("payload.exe.png"), ReadSample("pictures/logo.png"));
}

// The folder outlives one mail, as in a host that renders mail after mail:
// a picture of another mail under the same name is never replaced, while
// the same bytes reuse their file, so each mail names its pictures the same
// way every time it is rendered, whatever was rendered in between.
TEST_F(HostilePicturesTest, PicturesOfDifferentMailsKeepTheirFiles) {
  Render("render-photo-first-mail.eml");
  Render("render-photo-second-mail.eml");
  EXPECT_EQ(FolderEntries(), (Names{"photo-2.png", "photo.png"}));
  EXPECT_EQ(Picture("photo.png"), ReadSample("pictures/logo.png"));
  EXPECT_EQ(Picture("photo-2.png"), ReadSample("pictures/sunrise.png"));
  EXPECT_NE(host_.SetSources.back().find(EscapeHtml(host_.TempFolder) + "photo-2.png"),
            std::string::npos);
  Render("render-photo-first-mail.eml");
  EXPECT_EQ(FolderEntries().size(), 2u);
  EXPECT_NE(host_.SetSources.back().find(EscapeHtml(host_.TempFolder) + "photo.png\""),
            std::string::npos);
  Render("render-photo-second-mail.eml");
  EXPECT_EQ(FolderEntries().size(), 2u);
  EXPECT_NE(host_.SetSources.back().find(EscapeHtml(host_.TempFolder) + "photo-2.png\""),
            std::string::npos);
  EXPECT_TRUE(messages_.empty());
}

#ifndef _WIN32
// A link planted under a picture's name is taken, never written through;
// a FIFO likewise, without blocking the render.
TEST_F(HostilePicturesTest, PlantedLinksAndSpecialFilesAreNeverWrittenThrough) {
  const std::filesystem::path victim = base_ / "victim.txt";
  std::ofstream(victim) << "keep";
  std::filesystem::create_symlink(victim, folder_ / "photo.png");
  ASSERT_EQ(mkfifo((folder_ / "photo-2.png").c_str(), 0600), 0);
  Render("render-photo-first-mail.eml");
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(ReadFile(victim), "keep");
  EXPECT_EQ(Picture("photo-3.png"), ReadSample("pictures/logo.png"));
}
#endif

}  // namespace
}  // namespace quendrix::testing
