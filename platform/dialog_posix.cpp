#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "platform/dialog.h"

namespace quendrix::platform {

namespace {

// A person at a terminal gets their editor for the template; a script on a
// pipe types the lines instead.
std::string TerminalEditor() {
  if (isatty(STDIN_FILENO) == 0) return {};
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

bool RunModalDialog(const DialogDescription& dialog, const DialogEvents& events) {
  RunTextDialog(dialog, events, std::cin, std::cout, TerminalEditor());
  return true;
}

// A terminal shows no windows to look at.
bool FindShownDialog(const std::string&, std::uint32_t, ShownDialog&) {
  return false;
}
bool PressShownControl(const std::string&, const std::string&) {
  return false;
}
bool TypeIntoShownEdit(const std::string&, const std::string&) {
  return false;
}

}  // namespace quendrix::platform
