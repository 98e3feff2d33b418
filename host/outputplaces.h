// Where the outputs or the preview pages of a run go: one file, or one file
// per mail in a folder, and no two of them at the same path.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace quendrix::host {

class OutputPlaces {
 public:
  // option: the path the user named, if any; several: the run has several
  // mails; what: the outputs' name for the notice ("the mails").
  OutputPlaces(const std::optional<std::string>& option, bool several, std::string suffix,
               std::string what);

  bool Active() const { return option_.has_value(); }
  // The pages of an archive's several mails need a folder too.
  void UseFolder() { folder_mode_ = option_.has_value(); }

  // The path for a mail's output at relative below the folder (its own
  // name for one file); "" when there is no option. A name taken earlier
  // in this run gets "2-", "3-" ... in front. The first time a name that
  // does not say so becomes a folder, the host says so.
  std::string PathFor(const std::string& relative);

 private:
  const std::optional<std::string>& option_;
  std::string suffix_;
  std::string what_;
  bool folder_mode_ = false;
  bool told_ = false;
  std::set<std::string> used_;
};

// relative without the bytes a browser reads as a URL's syntax ('#', '?',
// '%'), so that the file: address of a page opens as it is printed.
std::string WithoutUrlSyntax(std::string relative);

}  // namespace quendrix::host
