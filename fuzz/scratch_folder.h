// A private folder in the system's temporary folder for the harnesses that
// work on files. It is made once per process, emptied of what one input left
// behind before the next, and removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace quendrix::fuzzing {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix)
      : path_(std::filesystem::temp_directory_path() /
              (prefix + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Removes everything inside; aborts if that fails, since the next input
  // would then see files it did not make.
  void Empty() const {
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      std::error_code error;
      std::filesystem::remove_all(entry.path(), error);
      if (error) std::abort();
    }
  }
  const std::filesystem::path& Path() const { return path_; }
  // A file in the folder, as a path string for the platform seam.
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace quendrix::fuzzing
