/*
 * Compares two strings by the Windows user's locale, with or without case, up to the first NUL.
 */
#include <windows.h>

#include "platform/platform.h"

namespace quendrix::platform {

int AnsiCompare(const std::string& a, const std::string& b) {
  return lstrcmpA(a.c_str(), b.c_str());
}

int AnsiCompareText(const std::string& a, const std::string& b) {
  return lstrcmpiA(a.c_str(), b.c_str());
}

}  // namespace quendrix::platform
