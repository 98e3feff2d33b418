// The frame every end-to-end render test shares: a fake host, a private
// temporary folder nested a few levels deep (so that a name escaping it
// would land in a folder the test can see), the settings a fresh dialog
// gives (every switch on, the default template) and a message catcher.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mime/mimemess.h"
#include "platform/platform.h"
#include "render/rendermail.h"
#include "render/rendersettings.h"
#include "settings/Bksetting.h"
#include "tests/render/fakehost.h"

#include <algorithm>
#include <cctype>

namespace quendrix::testing {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::string ReadSample(const std::string& name) {
  return ReadFile(std::filesystem::path(QUENDRIX_SAMPLES_DIR) / name);
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    base_ = std::filesystem::path(::testing::TempDir()) /
            (std::string("quendrix_render_") + info->name() + "_" +
             std::to_string(std::random_device{}()));
    folder_ = base_ / "a" / "b" / "pics";
    std::filesystem::create_directories(folder_);
    host_.TempFolder =
        folder_.string() + static_cast<char>(std::filesystem::path::preferred_separator);
    settings_.Template = DefaultTemplateText();
    platform::SetMessageSink([this](const std::string& text) { messages_.push_back(text); });
    platform::SetDiagnosticSink([this](const std::string& text) { diagnostics_.push_back(text); });
  }
  void TearDown() override {
    platform::SetMessageSink(nullptr);
    platform::SetDiagnosticSink(nullptr);
    EXPECT_TRUE(host_.Errors.empty()) << host_.Errors.front();
    EXPECT_TRUE(host_.Leaked().empty()) << host_.Leaked().front();
    // A test leaves nothing behind in the temporary folder.
    std::error_code left;
    std::filesystem::remove_all(base_, left);
    EXPECT_FALSE(left) << "could not remove " << base_.string() << ": " << left.message();
  }

  void Render(const std::string& sample) {
    host_.Source = ReadSample(sample);
    RenderMail("42", settings_);
  }

  // Renders source, which must give a new source and show no message, and
  // returns that new source.
  std::string RenderText(const std::string& source) {
    host_.Source = source;
    host_.SetSources.clear();
    RenderMail("42", settings_);
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    if (host_.SetSources.empty()) {
      ADD_FAILURE() << "no new source";
      return {};
    }
    return host_.SetSources.back();
  }

  // The new source the host got, parsed with the project's own reader.
  std::unique_ptr<TMimeMess> Result() {
    auto mess = std::make_unique<TMimeMess>();
    if (host_.SetSources.empty()) {
      ADD_FAILURE() << "no new source";
      return mess;
    }
    mess->Lines.SetText(host_.SetSources.back());
    mess->DecodeMessage();
    return mess;
  }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Picture(const std::string& name) const { return ReadFile(folder_ / name); }
  void ClearFolder() const {
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      std::filesystem::remove(entry.path());
  }

  // The default template filled in for a picture (name and path as the
  // snippet shows them, already escaped).
  std::string Snippet(const std::string& name) const {
    return "\"" + name + "\"\r\n<BR>\r\n<P align=left>\r\n<IMG src=\"" + host_.TempFolder + name +
           "\" align=baseline border=0>\r\n</P>\r\n<BR>\r\n";
  }

  std::filesystem::path base_;
  std::filesystem::path folder_;
  FakeHost host_;
  RenderSettings settings_;
  std::vector<std::string> messages_;
  std::vector<std::string> diagnostics_;  // the reasons behind the messages
};

// The header line of part that begins with name (any case), or "".
inline std::string HeaderLine(const TMimePart& part, const std::string& name) {
  for (std::string_view line : part.Headers)
    if (line.size() >= name.size() &&
        std::equal(name.begin(), name.end(), line.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return std::string(line);
  return {};
}

}  // namespace quendrix::testing
