/*
 * Routes a message to the installed sink, or to the system's own message box while the sink is
 * empty.
 */
#include "platform/platform.h"

#include <utility>

namespace quendrix::platform {

namespace detail {
void ShowMessageBox(const std::string& ansi_text);  // per OS
}

namespace {
MessageSink& Sink() {
  // Constructed on first use, so it does not depend on static initialization order.
  static MessageSink sink;
  return sink;
}
}  // namespace

void SetMessageSink(MessageSink sink) {
  Sink() = std::move(sink);
}

void ShowMessage(const std::string& ansi_text) {
  if (Sink()) {
    Sink()(ansi_text);
    return;
  }
  detail::ShowMessageBox(ansi_text);
}

}  // namespace quendrix::platform
