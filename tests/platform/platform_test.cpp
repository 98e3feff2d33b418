#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace quendrix::platform {
namespace {

// Waits for the tick to move instead of asserting how far it moved: under a
// loaded machine or a fresh Wine prefix a sleep may last any time at all.
TEST(Platform, TickCountMovesWhileSleeping) {
  const std::uint32_t before = TickCount();
  bool moved = false;
  for (int i = 0; i < 100'000 && !moved; ++i) {
    SleepMilliseconds(1);
    moved = TickCount() != before;
  }
  EXPECT_TRUE(moved);
}

TEST(Platform, LocalOffsetIsWithinAnyRealZone) {
  const std::int32_t offset = LocalUtcOffsetMinutes();
  EXPECT_GE(offset, -14 * 60);
  EXPECT_LE(offset, 14 * 60);
}

TEST(Platform, AnsiCodePageIsKnown) {
  EXPECT_GT(AnsiCodePage(), 0u);
}

#ifndef _WIN32
// The variable is read once, as a Windows process gets its code page once;
// a program that changes it asks for it to be read again.
TEST(Platform, AnsiCodePageIsReadOnceUntilAskedAgain) {
  const char* old = std::getenv("QUENDRIX_ANSI_CODEPAGE");
  const std::string kept = old != nullptr ? old : "";
  setenv("QUENDRIX_ANSI_CODEPAGE", "1251", 1);
  RereadAnsiCodePage();
  EXPECT_EQ(AnsiCodePage(), 1251u);
  setenv("QUENDRIX_ANSI_CODEPAGE", "932", 1);
  EXPECT_EQ(AnsiCodePage(), 1251u);
  RereadAnsiCodePage();
  EXPECT_EQ(AnsiCodePage(), 932u);
  if (old != nullptr) {
    setenv("QUENDRIX_ANSI_CODEPAGE", kept.c_str(), 1);
  } else {
    unsetenv("QUENDRIX_ANSI_CODEPAGE");
  }
  RereadAnsiCodePage();
}
#endif

TEST(Platform, MessageSinkReplacesTheMessageBox) {
  std::vector<std::string> shown;
  SetMessageSink([&](const std::string& text) { shown.push_back(text); });
  ShowMessage("Error in refresh mail!");
  SetMessageSink(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Error in refresh mail!");
}

// The reason of the failure being handled, whatever was thrown; a sink that
// fails in its turn loses the reason and nothing else.
TEST(Platform, ADiagnosticKeepsTheReasonOfTheFailureInFlight) {
  std::vector<std::string> seen;
  SetDiagnosticSink([&](const std::string& text) { seen.push_back(text); });
  try {
    throw std::runtime_error("cannot write the picture file a.png");
  } catch (...) {
    DiagnoseCurrentFailure("rendering a mail");
  }
  try {
    throw 42;
  } catch (...) {
    DiagnoseCurrentFailure("saving the settings");
  }
  DiagnoseCurrentFailure("nothing");
  SetDiagnosticSink([](const std::string&) { throw std::bad_alloc(); });
  try {
    throw std::length_error("line of 1 GiB or more");
  } catch (...) {
    DiagnoseCurrentFailure("rendering a mail");
  }
  SetDiagnosticSink(nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "rendering a mail: cannot write the picture file a.png",
                      "saving the settings: a failure that gives no reason",
                      "nothing: no failure is being handled",
                  }));
}

TEST(Platform, WholeFilesKeepEveryByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  const std::string path = testing::TempDir() + "quendrix_platform_file.bin";
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  ASSERT_TRUE(WriteWholeFile(path, bytes));  // replaces, does not append
  std::string back;
  ASSERT_TRUE(ReadWholeFile(path, back));
  EXPECT_EQ(back, bytes);
  EXPECT_TRUE(FileExists(path));
  std::remove(path.c_str());
  EXPECT_FALSE(FileExists(path));
  EXPECT_FALSE(ReadWholeFile(path, back));
}

// What a large buffer holds below the used end stays, whatever page that end
// falls in, and the rest can be written and read again.
TEST(Platform, ALargeBuffersReleasedTailLeavesItsUsedBytes) {
  constexpr std::size_t kSize = 9 * 1024 * 1024;
  std::vector<char> buffer(kSize);
  AdviseLargeBuffer(buffer.data(), buffer.size());
  for (const std::size_t used : {std::size_t{5 * 1024 * 1024 + 100}, std::size_t{4096}}) {
    for (std::size_t i = 0; i < kSize; ++i) buffer[i] = static_cast<char>(i % 251 + 1);
    ReleaseLargeBufferTail(buffer.data(), used, buffer.size());
    std::size_t kept = 0;
    while (kept < used && buffer[kept] == static_cast<char>(kept % 251 + 1)) ++kept;
    EXPECT_EQ(kept, used);
    buffer[kSize - 1] = 'z';
    buffer[used] = 'y';
    EXPECT_EQ(buffer[kSize - 1], 'z');
    EXPECT_EQ(buffer[used], 'y');
  }
}

TEST(Platform, WritingIntoAMissingFolderFails) {
  EXPECT_FALSE(WriteWholeFile(testing::TempDir() + "no-such-folder/x.bin", "x"));
}

TEST(Platform, OwnModulePathIsKnown) {
  EXPECT_FALSE(OwnModulePath().empty());
}

TEST(Platform, MainModuleLookupFindsNothingUnknown) {
  ModuleHandle main = MainModule();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(FindProcedure(main, "BKA_NoSuchFunction"), nullptr);
  EXPECT_EQ(FindProcedure(nullptr, "x"), nullptr);
}

}  // namespace
}  // namespace quendrix::platform

namespace quendrix::platform {
namespace {

TEST(Platform, AFolderExistsButCannotBeReadAsAFile) {
  std::string bytes = "kept";
  EXPECT_FALSE(ReadWholeFile(testing::TempDir(), bytes));
  EXPECT_TRUE(FileExists(testing::TempDir()));
}

}  // namespace
}  // namespace quendrix::platform

namespace quendrix::platform {
namespace {

// Windows paths are ANSI bytes; a folder named in them must still be found.
TEST(Platform, PathsWithAnsiBytesAreFound) {
  const std::string path = testing::TempDir() + "quendrix_\x80\xE9_probe.bin";
  ASSERT_TRUE(WriteWholeFile(path, "x"));
  EXPECT_TRUE(FileExists(path));
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "x");
  std::remove(path.c_str());
}

}  // namespace
}  // namespace quendrix::platform
