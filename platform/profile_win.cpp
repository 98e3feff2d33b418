/*
 * Reads and writes single INI values through the Windows private-profile calls in their ANSI form.
 */
#include <windows.h>

#include <vector>

#include "platform/platform.h"

namespace quendrix::platform {

std::string ProfileReadString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& default_value,
                              std::size_t buffer_size) {
  if (buffer_size == 0) return {};
  std::vector<char> buffer(buffer_size, '\0');
  // The result counts the copied characters without the NUL, so a buffer_size of 256 yields at
  // most 255 and a longer value is cut. A missing key gives default_value, cut the same way.
  const DWORD length =
      GetPrivateProfileStringA(section.c_str(), key.c_str(), default_value.c_str(), buffer.data(),
                               static_cast<DWORD>(buffer_size), file.c_str());
  return std::string(buffer.data(), length);
}

bool ProfileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const std::string& value) {
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
         FALSE;
}

}  // namespace quendrix::platform
