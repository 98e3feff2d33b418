// Fixture mails of samples/ for the MIME tests.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "util/linelist.h"

namespace quendrix::testing {

// The bytes of samples/<name>; empty when the file is missing.
inline std::string ReadSample(const std::string& name) {
  std::ifstream file(std::string(QUENDRIX_SAMPLES_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline TLineList SampleLines(const std::string& name) {
  return TLineList(ReadSample(name));
}

}  // namespace quendrix::testing
