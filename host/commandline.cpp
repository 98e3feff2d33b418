/*
 * Joins program and arguments with spaces, holding backslashes back until what follows them shows
 * whether they must double.
 */
#include "host/commandline.h"

namespace quendrix::host {

namespace {

// One argument quoted the way the C runtime splits a command line.
std::string Quote(const std::string& arg) {
  // Left bare, an empty argument would vanish from the line.
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes three, the third escaping the quote.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // Undoubled, the last one would escape the closing quote.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

}  // namespace

std::string CommandLine(const std::string& program, const std::vector<std::string>& args) {
  std::string line = Quote(program);
  for (const std::string& arg : args) line.append(" ").append(Quote(arg));
  return line;
}

}  // namespace quendrix::host
