// Writing a picture file without ever writing into or through what is
// already at its path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "platform/platform.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quendrix::platform {
namespace {

class NewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("quendrix_newfile_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::string Read(const std::string& name) const {
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(Path(name), bytes)) << name;
    return bytes;
  }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::filesystem::path folder_;
};

TEST_F(NewFileTest, MakesAFileWhereNothingIs) {
  const std::string bytes("GIF\0\r\n\x1A\xFF", 8);
  EXPECT_EQ(WriteNewFile(Path("a.gif"), bytes), NewFile::NF_CREATED);
  EXPECT_EQ(Read("a.gif"), bytes);
  EXPECT_EQ(WriteNewFile(Path("empty.gif"), ""), NewFile::NF_CREATED);
  EXPECT_EQ(Read("empty.gif"), "");
}

TEST_F(NewFileTest, AnotherFileIsNeverReplaced) {
  const struct {
    std::string there;
    std::string bytes;
    NewFile result;
  } cases[] = {
      {"same", "same", NewFile::NF_SAME},
      {"", "", NewFile::NF_SAME},
      {"other", "diffs", NewFile::NF_TAKEN},
      {"longer text", "longer", NewFile::NF_TAKEN},
      {"short", "short and more", NewFile::NF_TAKEN},
      {std::string(10000, 'x'), std::string(9999, 'x') + "y", NewFile::NF_TAKEN},
  };
  for (const auto& c : cases) {
    Put("p.png", c.there);
    EXPECT_EQ(WriteNewFile(Path("p.png"), c.bytes), c.result) << c.bytes.substr(0, 20);
    EXPECT_EQ(Read("p.png"), c.there);
  }
}

// A folder where a file belongs is a broken folder, not a name to pass by.
TEST_F(NewFileTest, AFolderOfThatNameFails) {
  std::filesystem::create_directory(folder_ / "d.png");
  EXPECT_EQ(WriteNewFile(Path("d.png"), "x"), NewFile::NF_FAILED);
}

TEST_F(NewFileTest, AMissingFolderFailsAndLeavesNothing) {
  EXPECT_EQ(WriteNewFile(Path("missing/x.png"), "x"), NewFile::NF_FAILED);
  EXPECT_FALSE(FileExists(Path("missing")));
}

#ifndef _WIN32
// A planted link is taken, whatever it points to (even a file with the same
// bytes, or nothing), and nothing is written through it.
TEST_F(NewFileTest, LinksAreNeverFollowed) {
  Put("victim", "keep");
  for (const char* target : {"victim", "nowhere"}) {
    std::filesystem::create_symlink(folder_ / target, folder_ / "photo.png");
    EXPECT_EQ(WriteNewFile(Path("photo.png"), "keep"), NewFile::NF_TAKEN) << target;
    EXPECT_EQ(WriteNewFile(Path("photo.png"), "evil"), NewFile::NF_TAKEN) << target;
    std::filesystem::remove(folder_ / "photo.png");
  }
  EXPECT_EQ(Read("victim"), "keep");
  EXPECT_FALSE(FileExists(Path("nowhere")));
}

// A FIFO would block a writer (and a reader) for ever.
TEST_F(NewFileTest, SpecialFilesAreTakenWithoutBlocking) {
  ASSERT_EQ(mkfifo(Path("fifo.png").c_str(), 0600), 0);
  EXPECT_EQ(WriteNewFile(Path("fifo.png"), "x"), NewFile::NF_TAKEN);
}
#endif

}  // namespace
}  // namespace quendrix::platform
