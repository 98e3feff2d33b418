// The same cases run against the system's profile calls on Windows and
// against our own reader and writer elsewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "platform.h"

namespace quendrix::platform {
namespace {

class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = ::testing::TempDir() + "quendrix_profile_" + info->name() + "_" +
            std::to_string(std::random_device{}()) + ".ini";
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }
  void Write(const std::string& text) { ASSERT_TRUE(WriteWholeFile(path_, text)); }
  std::string Get(const std::string& section, const std::string& key,
                  std::size_t size = 255) const {
    return ProfileReadString(path_, section, key, "dflt", size);
  }
  std::string Bytes() const {
    std::string bytes;
    ReadWholeFile(path_, bytes);
    return bytes;
  }
  std::string path_;
};

TEST_F(Profile, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(Get("Setting", "Enable"), "dflt");
  Write("[Other]\r\nEnable=FALSE\r\n");
  EXPECT_EQ(Get("Setting", "Enable"), "dflt");
  EXPECT_EQ(Get("Other", "Missing"), "dflt");
  EXPECT_EQ(ProfileReadString(path_, "Other", "Missing", "", 10), "");
}

TEST_F(Profile, NamesIgnoreCaseAndValuesAreTrimmedAndUnquoted) {
  Write(
      "; a comment\r\n[ setting ]\r\n  enable = FALSE  \r\nhtml=\"C:\\P\\Quendrix.htm\"\r\n"
      "Empty=\r\nSingle='x'\r\nHalf=\"x\r\n");
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {{"Setting", "Enable", "FALSE"},
               {"SETTING", "ENABLE", "FALSE"},
               {"setting", "html", "C:\\P\\Quendrix.htm"},
               {"Setting", "Empty", ""},
               {"Setting", "Single", "x"},
               {"Setting", "Half", "\"x"}};
  for (const auto& c : cases) EXPECT_EQ(Get(c.section, c.key), c.value) << c.key;
}

TEST_F(Profile, ValuesAreCutToTheBufferLessOne) {
  Write("[Setting]\r\nEnable=" + std::string(1000, 'T') + "\r\n");
  for (std::size_t size : {1u, 2u, 10u, 255u}) {
    EXPECT_EQ(Get("Setting", "Enable", size), std::string(size - 1, 'T'));
  }
  EXPECT_EQ(ProfileReadString(path_, "Setting", "None", "TRUE", 3), "TR");
}

TEST_F(Profile, WritingCreatesTheFileTheSectionAndTheKey) {
  ASSERT_TRUE(ProfileWriteString(path_, "Setting", "Enable", "TRUE"));
  EXPECT_EQ(Get("Setting", "Enable"), "TRUE");
  ASSERT_TRUE(ProfileWriteString(path_, "Setting", "UUEncode", "FALSE"));
  ASSERT_TRUE(ProfileWriteString(path_, "setting", "ENABLE", "FALSE"));
  ASSERT_TRUE(ProfileWriteString(path_, "Second", "html", "C:\\x.htm"));
  EXPECT_EQ(Get("Setting", "Enable"), "FALSE");
  EXPECT_EQ(Get("Setting", "UUEncode"), "FALSE");
  EXPECT_EQ(Get("Second", "html"), "C:\\x.htm");
}

TEST_F(Profile, WritingKeepsTheOtherSectionsAndKeys) {
  Write("[Before]\r\nA=1\r\n\r\n[Setting]\r\nEnable=TRUE\r\nOwn=keep\r\n\r\n[After]\r\nB=2\r\n");
  ASSERT_TRUE(ProfileWriteString(path_, "Setting", "Enable", "FALSE"));
  ASSERT_TRUE(ProfileWriteString(path_, "Setting", "html", "h"));
  EXPECT_EQ(Get("Before", "A"), "1");
  EXPECT_EQ(Get("After", "B"), "2");
  EXPECT_EQ(Get("Setting", "Own"), "keep");
  EXPECT_EQ(Get("Setting", "Enable"), "FALSE");
  EXPECT_EQ(Get("Setting", "html"), "h");
  EXPECT_EQ(Get("After", "html"), "dflt");
}

TEST_F(Profile, WritingIntoAMissingFolderFails) {
  EXPECT_FALSE(
      ProfileWriteString(::testing::TempDir() + "no-such-folder/x.ini", "Setting", "A", "1"));
}

#ifndef _WIN32
// Our own writer changes nothing but the line it writes.
TEST_F(Profile, OurWriterTouchesOnlyItsOwnLine) {
  const std::string before = "; keep me\n[Setting]\nEnable = TRUE\n# odd line\n\n[After]\nB=2";
  Write(before);
  ASSERT_TRUE(ProfileWriteString(path_, "Setting", "enable", "FALSE"));
  EXPECT_EQ(Bytes(), "; keep me\n[Setting]\nEnable=FALSE\n# odd line\n\n[After]\nB=2");
  ASSERT_TRUE(ProfileWriteString(path_, "Setting", "html", "h"));
  EXPECT_EQ(Bytes(), "; keep me\n[Setting]\nEnable=FALSE\n# odd line\nhtml=h\n\n[After]\nB=2");
  ASSERT_TRUE(ProfileWriteString(path_, "After", "C", "3"));
  EXPECT_EQ(Bytes(),
            "; keep me\n[Setting]\nEnable=FALSE\n# odd line\nhtml=h\n\n[After]\nB=2\nC=3\n");
  ASSERT_TRUE(ProfileWriteString(path_, "New", "D", "4"));
  EXPECT_EQ(Bytes().substr(Bytes().size() - 14), "C=3\n[New]\nD=4\n");
}

TEST_F(Profile, AFolderInPlaceOfTheFileReadsAsDefaultsAndIsNotWritten) {
  const std::string folder = path_ + ".d";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(ProfileReadString(folder, "Setting", "Enable", "TRUE", 10), "TRUE");
  EXPECT_FALSE(ProfileWriteString(folder, "Setting", "Enable", "FALSE"));
  std::filesystem::remove(folder);
}

TEST_F(Profile, LineBreaksCannotBeWrittenIntoAValue) {
  EXPECT_FALSE(ProfileWriteString(path_, "Setting", "html", "a\r\n[Evil]"));
  EXPECT_FALSE(ProfileWriteString(path_, "Setting", "a\nb", "x"));
  EXPECT_EQ(Get("Evil", "html"), "dflt");
}
#endif

}  // namespace
}  // namespace quendrix::platform
