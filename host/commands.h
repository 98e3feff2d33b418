// The host's commands, run on a started plug-in. Each returns the program's
// exit status (see HelpText).
#pragma once

#include <string>
#include <string_view>

#include "host/hostoptions.h"
#include "host/plugin_session.h"

namespace quendrix::host {

inline constexpr int kExitOk = 0;
inline constexpr int kExitNoPlugIn = 1;
inline constexpr int kExitBadInput = 2;  // also bad usage, which stops at once
inline constexpr int kExitFailed = 3;
// The worse of two outcomes: a plug-in that cannot load, then a mail that
// failed, then an input that is no mail, then success. Not the larger
// number: a failed render (3) is worse than an unreadable file (2).
int Worse(int a, int b);

int RunRender(const HostOptions& options, const PlugInSession& plugin);
// A render's worker (--worker): renders the mails the host hands it on
// standard input, one at a time, and answers on standard output.
int RunWorker(const HostOptions& options, const PlugInSession& plugin);
int RunInfo(const PlugInSession& plugin, bool debug);
// The host's version and the plug-in's (module: where it was loaded from).
int RunVersion(const PlugInSession& plugin, const std::string& module);
// module: the plug-in's path, to name its settings files when saving fails.
int RunSetup(const HostOptions& options, const PlugInSession& plugin, const std::string& module);

// Prints "quendrix-host: TEXT" on standard error, on a line of its own.
void Complain(const std::string& text);
// The same for what is only news (not shown with --quiet).
void Notify(const std::string& text);
void SetQuiet(bool quiet);
bool Quiet();
// Says which file the plug-in could not write and why (its own message
// names neither).
void ReportFileError(const std::string& path, const std::string& reason);
// Writes bytes to standard output unchanged (no line-end translation). A
// failed write is reported once; every later one fails too.
bool WriteStandardOutput(std::string_view bytes);
// The same without the report: false with the reason.
bool SendToStandardOutput(std::string_view bytes, std::string& reason);
// Shows or replaces the progress line of a terminal; Complain and the status
// lines clear it first, so that no two run together.
void ShowProgressLine(const std::string& text);
void ClearProgressLine();

}  // namespace quendrix::host
