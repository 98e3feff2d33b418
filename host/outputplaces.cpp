/*
 * Turns the user's output option into a path for each mail. In folder mode the object remembers
 * the paths it gave out, which keeps them distinct; otherwise every call returns the option
 * itself, or an empty path without one.
 */
#include "host/outputplaces.h"

#include "host/commands.h"
#include "host/hostsystem.h"

namespace quendrix::host {

namespace {

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '/' || path.back() == PathSeparator());
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

OutputPlaces::OutputPlaces(const std::optional<std::string>& option, bool several,
                           std::string suffix, std::string what)
    : option_(option), suffix_(std::move(suffix)), what_(std::move(what)) {
  folder_mode_ = option_ && (several || EndsWithSeparator(*option_));
}

std::string OutputPlaces::PathFor(const std::string& relative) {
  if (!option_) return {};
  if (!folder_mode_) return *option_;
  std::string folder = *option_;
  if (!told_ && !EndsWithSeparator(folder) && !IsFolder(folder)) {
    Notify("several mails: " + what_ + " go into the folder " + folder + PathSeparator());
  }
  // Set by the first folder path even when no notice was due, so later calls skip the check.
  told_ = true;
  while (EndsWithSeparator(folder) && folder.size() > 1) folder.pop_back();
  const std::string wanted = folder + PathSeparator() + relative + suffix_;
  std::string path = wanted;
  // insert fails for a path already given out: a second in/a.html becomes in/2-a.html and a third
  // in/3-a.html, the number going on the file name.
  for (int n = 2; !used_.insert(path).second; ++n) {
    path = ParentFolder(wanted) + PathSeparator() + std::to_string(n) + "-" + BaseName(wanted);
  }
  return path;
}

std::string WithoutUrlSyntax(std::string relative) {
  for (char& c : relative) {
    if (c == '#' || c == '?' || c == '%') c = '_';
  }
  return relative;
}

}  // namespace quendrix::host
