// A Windows command line: CreateProcess takes one string, which the child's
// C runtime splits into its arguments again.
#pragma once

#include <string>
#include <vector>

namespace quendrix::host {

// program and args, each quoted so that the child's C runtime gives them
// back as they are (spaces, tabs, quotes, backslashes before a quote).
std::string CommandLine(const std::string& program, const std::vector<std::string>& args);

}  // namespace quendrix::host
