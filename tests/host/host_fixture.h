// End-to-end tests drive the real quendrix-host program with the real
// plug-in module. Each test gets a private work folder (no '.' in its path,
// so the module's INI path rules show plainly) and removes it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/host/run_program.h"

namespace quendrix::testing {

// Paths of the programs under test, as this system writes them.
inline const std::string kHostProgram = QUENDRIX_HOST_PROGRAM;
inline const std::string kOldHostProgram = QUENDRIX_OLD_HOST_PROGRAM;
inline const std::string kIncompleteHostProgram = QUENDRIX_INCOMPLETE_HOST_PROGRAM;
inline const std::string kPlugInModule = QUENDRIX_PLUGIN_MODULE;
inline const std::string kSamplesFolder = QUENDRIX_NATIVE_SAMPLES_DIR;

#if defined(_WIN32)
inline constexpr char kSeparator = '\\';
inline const std::string kModuleName = "quendrix.dll";
#else
inline constexpr char kSeparator = '/';
inline const std::string kModuleName = "quendrix.so";
#endif

// Sets an environment variable for the programs a test starts, and puts
// back what was there when it goes.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old != nullptr) old_ = old;
    Set(value);
  }
  ~ScopedEnvironment() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void Set(const char* value) {
#if defined(_WIN32)
    _putenv_s(name_.c_str(), value != nullptr ? value : "");
#else
    if (value != nullptr) {
      setenv(name_.c_str(), value, 1);
    } else {
      unsetenv(name_.c_str());
    }
#endif
  }

  std::string name_;
  std::optional<std::string> old_;
};

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto base = std::filesystem::temp_directory_path();
    work_ = (base / ("quendrixhost" + std::to_string(std::random_device{}()))).string();
    std::filesystem::remove_all(work_);
    std::filesystem::create_directories(work_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(work_, ignored);
  }

  // The same code page whatever the locale of whoever runs the tests: a
  // UTF-8 locale would make the host play code page 65001.
  ScopedEnvironment locale_{"LC_ALL", "C"};

  // A path in the work folder: Work("a", "b") is WORK/a/b.
  template <typename... Names>
  std::string Work(const Names&... names) const {
    std::string path = work_;
    ((path += kSeparator, path += names), ...);
    return path;
  }
  std::string MakeFolder(const std::string& path) const {
    std::filesystem::create_directories(path);
    return path;
  }

  static std::string Sample(const std::string& name) { return kSamplesFolder + kSeparator + name; }
  static std::string Picture(const std::string& name) {
    return Read(kSamplesFolder + kSeparator + "pictures" + kSeparator + name);
  }
  static std::string Read(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(platform::ReadWholeFile(path, bytes)) << "cannot read " << path;
    return bytes;
  }

  // The host with its private temporary folder; message boxes close themselves.
  ProgramResult Host(std::vector<std::string> args, const std::string& input = "",
                     const std::string& program = kHostProgram) const {
    args.insert(args.begin(), {"--close-messages", "--temp", TempFolder()});
    return RunProgram(program, args, input, work_);
  }
  std::string TempFolder() const { return Work("hosttemp"); }

  // A copy of the module at WORK/relative, to play where its INI file goes.
  std::string CopyModule(const std::string& folder, const std::string& file) const {
    MakeFolder(Work(folder));
    const std::string target = Work(folder, file);
    std::filesystem::copy_file(kPlugInModule, target);
    return target;
  }

  // The names in a folder, sorted.
  static std::vector<std::string> SortedNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string work_;
};

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

}  // namespace quendrix::testing
