#include "platform.h"

namespace quendrix::platform {

// Placeholder until the INI reader and writer land.
std::string ProfileReadString(const std::string&, const std::string&, const std::string&,
                              const std::string& default_value, std::size_t buffer_size) {
  if (buffer_size == 0) return {};
  return default_value.substr(0, buffer_size - 1);
}

bool ProfileWriteString(const std::string&, const std::string&, const std::string&,
                        const std::string&) {
  return false;
}

}  // namespace quendrix::platform
