/*
 * Compares two strings by the C library's current locale, with or without case, up to the first
 * NUL.
 */
#include <strings.h>

#include <cstring>

#include "platform/platform.h"

namespace quendrix::platform {

int AnsiCompare(const std::string& a, const std::string& b) {
  return std::strcoll(a.c_str(), b.c_str());
}

int AnsiCompareText(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str());
}

}  // namespace quendrix::platform
