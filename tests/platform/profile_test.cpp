// The same cases run against the system's profile calls on Windows and
// against our own reader and writer elsewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "platform/platform.h"

namespace quendrix::platform {
namespace {

// Each test works on an ini file of its own, which does not exist until the test writes it. Get
// passes "dflt" as the default, so "dflt" means that nothing was found, while an empty string
// means that the key is there without a value.
class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and a random number keep tests and parallel runs that share the temporary
    // folder out of each other's files.
    path_ = ::testing::TempDir() + "quendrix_profile_" + info->name() + "_" +
            std::to_string(std::random_device{}()) + ".ini";
    std::remove(path_.c_str());
  }
  void TearDown() override { std::remove(path_.c_str()); }
  // Replaces the whole file, so a test can call it again for a fresh start. A failed ASSERT here
  // leaves only this helper; the test itself goes on.
  void Write(const std::string& text) { ASSERT_TRUE(WriteWholeFile(path_, text)); }
  // The size counts a closing NUL as the system's call does, so the usual 255 gives at most 254
  // characters.
  std::string Get(const std::string& section, const std::string& key,
                  std::size_t size = 255) const {
    return ProfileReadString(path_, section, key, "dflt", size);
  }
  // The raw file, for what Get cannot show: line breaks, spacing, the spelling of keys and the
  // order of lines.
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
  // Blanks inside the brackets and around the key and value are dropped. Quotes go only as a pair,
  // single or double, so the lone one in Half stays part of the value.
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

// What the settings rely on, read the same way by the system and by our own
// reader: the first of duplicate sections and keys, any line break, and the
// odd bytes a hand-edited file can hold.
TEST_F(Profile, ReadsFilesAsTheSystemDoes) {
  // The text is a std::string so that the NUL case can carry bytes past its NUL: its 25 bytes are
  // the 24 spelled out and the literal's own closing NUL. A header without ']' opens no section,
  // so B after "[Other" still belongs to Setting.
  const struct {
    const char* what;
    std::string text;
    const char* key;
    const char* value;
  } cases[] = {
      {"comment", "[Setting]\r\n;Enable=FALSE\r\n", "Enable", "dflt"},
      {"later duplicate section", "[Setting]\r\nA=1\r\n[O]\r\n[setting]\r\nB=2\r\n", "B", "dflt"},
      {"first duplicate section", "[Setting]\r\nA=1\r\n[Setting]\r\nA=2\r\n", "A", "1"},
      {"duplicate key", "[Setting]\r\nA=1\r\na=2\r\n", "A", "1"},
      {"LF", "[Setting]\nA=1\nB=2\n", "B", "2"},
      {"lone CR", "[Setting]\rA=1\rB=2\r", "B", "2"},
      {"no last break", "[Setting]\r\nA=1\r\nB=2", "B", "2"},
      {"no '='", "[Setting]\r\nA\r\nA=1\r\n", "A", "dflt"},
      {"empty value", "[Setting]\r\nA=\r\n", "A", ""},
      {"'=' in the value", "[Setting]\r\nA = =x=y\r\n", "A", "=x=y"},
      {"NUL ends the value", std::string("[Setting]\r\nA=TRUE\0junk\r\n", 25), "A", "TRUE"},
      {"header without ']'", "[Setting]\r\nA=1\r\n[Other\r\nB=2\r\n", "B", "2"},
      {"only a header without ']'", "[Setting\r\nA=1\r\n", "A", "dflt"},
      {"text after the header", "[Setting] x\r\nA=1\r\n", "A", "1"},
      {"byte order mark", "\xEF\xBB\xBF[Setting]\r\nA=1\r\n", "A", "1"},
      {"Ctrl-Z", "[Setting]\r\nA=TRUE\x1A\r\n\x1A", "A", "TRUE"},
      {"tabs", "[Setting]\r\n\tA\t=\t\"TRUE\"\t\r\n", "A", "TRUE"},
      {"key before any section", "A=0\r\n[Setting]\r\nB=1\r\n", "A", "dflt"},
      {"blank lines", "\r\n\r\n[Setting]\r\n\r\nA=1\r\n", "A", "1"},
      {"8-bit bytes", "[Setting]\r\nA=\xB2\xCE\xFF\r\n", "A", "\xB2\xCE\xFF"},
  };
  for (const auto& c : cases) {
    Write(c.text);
    EXPECT_EQ(Get("Setting", c.key), c.value) << c.what;
  }
}

TEST_F(Profile, GarbageAndHugeFilesReadWithoutHarm) {
  std::string garbage;
  // A fixed seed gives the same garbage on every run, so a failure can be repeated.
  std::minstd_rand random(7);
  for (int i = 0; i < 200000; ++i) garbage.push_back(static_cast<char>(random()));
  Write(garbage);
  // Only the length is checked, since it must hold whether the garbage yields a value or the
  // default: size 10 leaves room for 9 characters.
  EXPECT_LE(ProfileReadString(path_, "Setting", "Enable", "TRUE", 10).size(), 9u);
  Write(std::string(1 << 20, '\n') + "[Setting]\r\nEnable=" + std::string(1 << 20, 'x') + "\r\n");
  EXPECT_EQ(Get("Setting", "Enable", 10), std::string(9, 'x'));
  Write(garbage);
  // A value written into garbage must still be found again by the reader.
  EXPECT_TRUE(ProfileWriteString(path_, "Setting", "Enable", "FALSE"));
  EXPECT_EQ(Get("Setting", "Enable"), "FALSE");
}

TEST_F(Profile, ValuesAreCutToTheBufferLessOne) {
  Write("[Setting]\r\nEnable=" + std::string(1000, 'T') + "\r\n");
  // Size 1 has room for the closing NUL alone and gives an empty string; size 10 gives nine T's.
  for (std::size_t size : {1u, 2u, 10u, 255u}) {
    EXPECT_EQ(Get("Setting", "Enable", size), std::string(size - 1, 'T'));
  }
  // The default is cut like a value: size 3 leaves "TR" of "TRUE".
  EXPECT_EQ(ProfileReadString(path_, "Setting", "None", "TRUE", 3), "TR");
}

TEST_F(Profile, WritingCreatesTheFileTheSectionAndTheKey) {
  ASSERT_TRUE(ProfileWriteString(path_, "Setting", "Enable", "TRUE"));
  EXPECT_EQ(Get("Setting", "Enable"), "TRUE");
  ASSERT_TRUE(ProfileWriteString(path_, "Setting", "UUEncode", "FALSE"));
  // Another case must replace the value, not add a line: the first of duplicate keys wins, so an
  // added one would leave Enable at TRUE.
  ASSERT_TRUE(ProfileWriteString(path_, "setting", "ENABLE", "FALSE"));
  ASSERT_TRUE(ProfileWriteString(path_, "Second", "html", "C:\\x.htm"));
  EXPECT_EQ(Get("Setting", "Enable"), "FALSE");
  EXPECT_EQ(Get("Setting", "UUEncode"), "FALSE");
  EXPECT_EQ(Get("Second", "html"), "C:\\x.htm");
}

TEST_F(Profile, WritingKeepsTheOtherSectionsAndKeys) {
  Write("[Before]\r\nA=1\r\n\r\n[Setting]\r\nEnable=TRUE\r\nOwn=keep\r\n\r\n[After]\r\nB=2\r\n");
  ASSERT_TRUE(ProfileWriteString(path_, "Setting", "Enable", "FALSE"));
  // The new key has to land inside Setting although After follows it; at the end of the file it
  // would be read as After's.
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
  // The file's spelling of the key stays, not the caller's "enable", but the blanks around '=' go.
  EXPECT_EQ(Bytes(), "; keep me\n[Setting]\nEnable=FALSE\n# odd line\n\n[After]\nB=2");
  ASSERT_TRUE(ProfileWriteString(path_, "Setting", "html", "h"));
  // A new key follows the section's last line that is not blank, so the blank line before the next
  // header stays where it was.
  EXPECT_EQ(Bytes(), "; keep me\n[Setting]\nEnable=FALSE\n# odd line\nhtml=h\n\n[After]\nB=2");
  ASSERT_TRUE(ProfileWriteString(path_, "After", "C", "3"));
  // The last line had no break, so it gets one first; otherwise the two would run together as
  // "B=2C=3".
  EXPECT_EQ(Bytes(),
            "; keep me\n[Setting]\nEnable=FALSE\n# odd line\nhtml=h\n\n[After]\nB=2\nC=3\n");
  ASSERT_TRUE(ProfileWriteString(path_, "New", "D", "4"));
  // The last 14 bytes are 4 for "C=3", 6 for "[New]" and 4 for "D=4", breaks included: a new
  // section goes to the end with no blank line before it.
  EXPECT_EQ(Bytes().substr(Bytes().size() - 14), "C=3\n[New]\nD=4\n");
}

TEST_F(Profile, AFolderInPlaceOfTheFileReadsAsDefaultsAndIsNotWritten) {
  const std::string folder = path_ + ".d";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(ProfileReadString(folder, "Setting", "Enable", "TRUE", 10), "TRUE");
  EXPECT_FALSE(ProfileWriteString(folder, "Setting", "Enable", "FALSE"));
  // TearDown removes only path_, so the folder has to go here.
  std::filesystem::remove(folder);
}

TEST_F(Profile, OurWriterUsesTheFirstSectionAndTheLineThatNamesTheKey) {
  // A line "A" without '=' reads as a missing key, yet the writer fills it in rather than adding
  // another. B exists only in the second Setting, which the reader never reaches, so it is added
  // to the first.
  Write("[Setting]\r\nA\r\n[O]\r\nX=1\r\n[Setting]\r\nB=2\r\n");
  ASSERT_TRUE(ProfileWriteString(path_, "Setting", "A", "1"));
  ASSERT_TRUE(ProfileWriteString(path_, "Setting", "B", "3"));
  EXPECT_EQ(Bytes(), "[Setting]\r\nA=1\r\nB=3\r\n[O]\r\nX=1\r\n[Setting]\r\nB=2\r\n");
  // The byte order mark and the lone CR breaks must survive a write.
  Write("\xEF\xBB\xBF[Setting]\rA=1\r");
  ASSERT_TRUE(ProfileWriteString(path_, "Setting", "A", "2"));
  EXPECT_EQ(Bytes(), "\xEF\xBB\xBF[Setting]\rA=2\r");
}

TEST_F(Profile, LineBreaksCannotBeWrittenIntoAValue) {
  // Written as it stands, this value would end its line and start a section named Evil. The call
  // refuses it whole, and a key with a break likewise.
  EXPECT_FALSE(ProfileWriteString(path_, "Setting", "html", "a\r\n[Evil]"));
  EXPECT_FALSE(ProfileWriteString(path_, "Setting", "a\nb", "x"));
  EXPECT_EQ(Get("Evil", "html"), "dflt");
}
#endif

}  // namespace
}  // namespace quendrix::platform
