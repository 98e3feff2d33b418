// A private folder per test for INI and template files, and a catcher of
// messages and diagnostics, shared by the settings tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quendrix::testing_support {

class SettingsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::path(::testing::TempDir()) /
              (std::string("quendrix_settings_") + info->test_suite_name() + "_" + info->name() +
               "_" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    platform::SetMessageSink([this](const std::string& text) { messages_.push_back(text); });
    platform::SetDiagnosticSink([this](const std::string& text) { diagnostics_.push_back(text); });
  }
  void TearDown() override {
    platform::SetMessageSink(nullptr);
    platform::SetDiagnosticSink(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // A path inside the folder, with the system's separator.
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::string Ini() const { return Path("quendrix.ini"); }
  std::string TemplatePath() const { return Path("Quendrix.htm"); }

  std::string Read(const std::string& path) const {
    std::string bytes;
    // ASSERT cannot be used in a function that returns a value, so a failed read is recorded and
    // the test goes on.
    EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
    return bytes;
  }
  std::string Key(const std::string& key) const {
    return platform::ProfileReadString(Ini(), "Setting", key, "<missing>", 1024);
  }

  std::filesystem::path folder_;
  std::vector<std::string> messages_;
  std::vector<std::string> diagnostics_;  // the reasons behind the messages
};

}  // namespace quendrix::testing_support
