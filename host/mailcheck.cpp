/*
 * Puts what is wrong with the bytes read into words for the user, or returns "" when there is
 * nothing to say; the bytes stay unchanged.
 */
#include "host/mailcheck.h"

#include "host/mailshape.h"

namespace quendrix::host {

std::string WhyNoMail(const std::string& name, const std::string& bytes) {
  const std::string what = name == "-" ? "standard input" : name;
  // Tested first, because an empty mail would fail the header test too and get a less exact
  // reason.
  if (bytes.empty()) return (name == "-" ? what : "the mail file " + what) + " is empty (0 bytes)";
  if (!StartsWithHeaderField(bytes))
    return what + " is not a mail: it does not start with a header line";
  return {};
}

std::string NulWarning(const std::string& name, const std::string& bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul == std::string::npos) return {};
  return "warning: " + name + " holds a NUL byte (byte " + std::to_string(nul + 1) +
         "), where the plug-in would see the mail end: left as it was";
}

}  // namespace quendrix::host
