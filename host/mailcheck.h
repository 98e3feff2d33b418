// Whether what the host read can go to the plug-in as a mail, and if not,
// what the host says about it.
#pragma once

#include <string>

namespace quendrix::host {

// Why the bytes read under name ("-": standard input) are no mail: "the
// mail file NAME is empty (0 bytes)", "NAME is not a mail: ..."; "" when
// they are one.
std::string WhyNoMail(const std::string& name, const std::string& bytes);
// The plug-in is handed a mail as text that ends at its first NUL: it would
// render the mail cut there, and everything after the NUL would be lost.
// The warning that says so, or "" when the mail holds no NUL.
std::string NulWarning(const std::string& name, const std::string& bytes);

}  // namespace quendrix::host
