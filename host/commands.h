// The host's three commands, run on a started plug-in. Each returns the
// program's exit status (see HelpText).
#pragma once

#include <string_view>

#include "host/hostoptions.h"
#include "host/plugin_session.h"

namespace quendrix::host {

inline constexpr int kExitOk = 0;
inline constexpr int kExitNoPlugIn = 1;
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitFailed = 3;

int RunRender(const HostOptions& options, const PlugInSession& plugin);
int RunInfo(const PlugInSession& plugin);
// module: the plug-in's path, to name its settings files when saving fails.
int RunSetup(const HostOptions& options, const PlugInSession& plugin, const std::string& module);

// Prints "quendrix-host: TEXT" on standard error, on a line of its own.
void Complain(const std::string& text);
// Writes bytes to standard output unchanged (no line-end translation). A
// failed write is reported once and makes the program end with 2.
bool WriteStandardOutput(std::string_view bytes);
// Shows or replaces the progress line of a terminal; Complain and the status
// lines clear it first, so that no two run together.
void ShowProgressLine(const std::string& text);
void ClearProgressLine();

}  // namespace quendrix::host
