// Showing one mail to the plug-in as the mail program does when the user
// opens it: the one render step that the host's own process and its workers
// share.
#pragma once

#include <string>

#include "host/hostoptions.h"
#include "host/plugin_session.h"
#include "host/workerframe.h"

namespace quendrix::host {

// Shows the mail under the identifier name and has the plug-in render it,
// through its open-mail callback or, with --menu, its menu command. Failed
// when the plug-in showed a message box; rendered when it set a new source.
MailStatus OpenInPlugIn(const HostOptions& options, const PlugInSession& plugin,
                        const std::string& name, std::string source);

}  // namespace quendrix::host
