#include "host/openmail.h"

#include "host/hoststate.h"

namespace quendrix::host {

namespace {

constexpr int kMenuTypeMain = 3;

// The menu command the plug-in registered for the main menu, if any.
BkCommandCallback MenuCommand() {
  for (const RegisteredCommand& command : Host().commands) {
    if (command.menu_type == kMenuTypeMain) return command.callback;
  }
  return nullptr;
}

}  // namespace

MailStatus OpenInPlugIn(const HostOptions& options, const PlugInSession& plugin,
                        const std::string& name, std::string source) {
  Host().ShowMail(name, std::move(source));
  if (options.menu) {
    if (BkCommandCallback command = MenuCommand()) command(nullptr, 0);
  } else {
    plugin.Callbacks().OnOpenMail(name.c_str());
  }
  if (!Host().messages.empty()) return MailStatus::MS_FAILED;
  return Host().source_set ? MailStatus::MS_RENDERED : MailStatus::MS_UNCHANGED;
}

}  // namespace quendrix::host
