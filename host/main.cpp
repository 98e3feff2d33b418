// quendrix-host: a stand-in mail host that loads the Quendrix plug-in and
// runs its main job on mails from the command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "codec/velchar.h"
#include "host/commands.h"
#include "host/errorlines.h"
#include "host/hoststate.h"
#include "host/hostsystem.h"
#include "host/outputfile.h"
#include "platform/platform.h"
// The host is released with the plug-in and carries its version.
#include "plugin/version.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace quendrix::host {

namespace {
bool progress_shown = false;
bool output_failed = false;
std::string output_failure;
bool quiet_run = false;
}  // namespace

int Worse(int a, int b) {
  const auto rank = [](int status) {
    switch (status) {
      case kExitOk:
        return 0;
      case kExitBadInput:
        return 1;
      case kExitFailed:
        return 2;
      default:
        return 3;  // the plug-in could not be loaded
    }
  };
  return rank(b) > rank(a) ? b : a;
}

void ShowProgressLine(const std::string& text) {
  std::fprintf(stderr, "\r\x1b[K%s", text.c_str());
  std::fflush(stderr);
  progress_shown = true;
}

void ClearProgressLine() {
  if (!progress_shown) return;
  std::fputs("\r\x1b[K", stderr);
  progress_shown = false;
}

void Complain(const std::string& text) {
  WriteErrorLine("quendrix-host: " + text);
}

void Notify(const std::string& text) {
  if (!quiet_run) Complain(text);
}

void SetQuiet(bool quiet) {
  quiet_run = quiet;
}

bool Quiet() {
  return quiet_run;
}

void ReportFileError(const std::string& path, const std::string& reason) {
  Complain("cannot write the picture " + path + ": " + reason);
}

bool SendToStandardOutput(std::string_view bytes, std::string& reason) {
  if (output_failed) {
    reason = output_failure;
    return false;
  }
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
      std::fflush(stdout) == 0) {
    return true;
  }
  output_failed = true;
  output_failure = errno != 0 ? std::strerror(errno) : "write error";
  reason = output_failure;
  return false;
}

bool WriteStandardOutput(std::string_view bytes) {
  const bool failed_before = output_failed;
  std::string reason;
  if (SendToStandardOutput(bytes, reason)) return true;
  if (!failed_before) Complain("cannot write to standard output: " + reason);
  return false;
}

namespace {

// The temporary folder, made when missing and proved writable. The default
// one is this user's alone, and must stay so: anyone who could plant links
// in it could have pictures written anywhere.
bool PrepareTempFolder(const HostOptions& options, std::string& folder) {
  folder = AbsolutePath(options.temp ? *options.temp : DefaultTempFolder());
  std::string reason;
  if (!options.temp) {
    const std::string problem = MakePrivateFolder(folder);
    if (!problem.empty()) {
      Complain("refusing the temporary folder " + folder + ": " + problem +
               "; remove it, or name another with --temp DIR");
      return false;
    }
  } else if (!MakeFolders(folder, reason, true)) {
    Complain("cannot make the temporary folder " + folder + ": " + reason);
    return false;
  }
  if (folder.back() != '/' && folder.back() != '\\') folder += PathSeparator();
  if (!ProbeFolder(folder, reason)) {
    Complain("cannot write in the temporary folder " + folder + ": " + reason);
    return false;
  }
  return true;
}

std::string DefaultPlugIn() {
  return ProgramFolder() + ModuleFileName();
}

// The plug-in refuses to load when its settings path would not fit its
// 260-byte buffer: say so rather than blame the host.
std::string RefusalText(const std::string& path, const std::string& error) {
  constexpr std::size_t kSettingsPathLimit = 260;
  const std::string settings = SettingsPathOf(AbsolutePath(path));
  if (settings.size() < kSettingsPathLimit) return error;
  return "the plug-in " + path + " refused to load: its settings path " + settings + " is " +
         std::to_string(settings.size()) + " bytes long and does not fit (at most " +
         std::to_string(kSettingsPathLimit - 1) +
         "); put the plug-in in a folder with a shorter path";
}

void SetUpHost(const HostOptions& options) {
  HostState& host = Host();
  if (options.host_version) host.version = *options.host_version;
  host.trace_calls = options.trace_calls;
  host.debug = options.debug;
  host.charset = options.charset ? *options.charset : GetIDFromCP(GetCurCP());
  if (options.same_folder) {
    host.folder = "C:\\Box\\";
    host.mailbox = "c:\\box\\";
  }
}

int Run(const HostOptions& options) {
  std::string temp;
  // A worker's folder is the host's, made and proved already; what it would
  // say while it starts (traced calls), the host has said itself.
  if (options.worker && options.temp) {
    temp = *options.temp;
    SendErrorLinesTo([](std::string_view) {});
  } else if (options.command == HostCommand::HC_RENDER && !PrepareTempFolder(options, temp)) {
    return kExitBadInput;
  }
  Host().temp_folder = temp;
  if (options.command == HostCommand::HC_VERSION)
    WriteStandardOutput(std::string("quendrix-host ") + QUENDRIX_VERSION_TEXT + "\n");
  SetUpHost(options);
  // A render runs unattended: any box that still shows is answered at once.
  WatchMessageBoxes(options.close_messages || options.command == HostCommand::HC_RENDER);
  const std::string path = options.plugin ? *options.plugin : DefaultPlugIn();
  std::string error;
  bool refused = false;
  PlugInSession plugin(path, error, refused);
  if (!plugin.Loaded()) {
    Complain(refused ? RefusalText(path, error) : error);
    return kExitNoPlugIn;
  }
  switch (options.command) {
    case HostCommand::HC_RENDER:
      return options.worker ? RunWorker(options, plugin) : RunRender(options, plugin);
    case HostCommand::HC_INFO:
      return RunInfo(plugin, options.debug);
    case HostCommand::HC_VERSION:
      return RunVersion(plugin, path);
    case HostCommand::HC_SETUP:
      return RunSetup(options, plugin, path);
    case HostCommand::HC_HELP:
      break;
  }
  return kExitOk;
}

// A render without any MAIL reads standard input, unless a person would
// have to type the mail.
bool ChooseMails(HostOptions& options, std::string& error) {
  if (options.command != HostCommand::HC_RENDER || !options.mails.empty() || options.worker)
    return true;
  if (StandardInputIsTerminal()) {
    error = "render needs at least one MAIL, or a mail on standard input";
    return false;
  }
  options.mails.push_back("-");
  return true;
}

int RunCommand(const HostOptions& options) {
  if (options.command == HostCommand::HC_HELP) {
    const std::string plugin = DefaultPlugIn();
    WriteStandardOutput(
        HelpText(HelpDefaults{plugin, SettingsPathOf(plugin), TemplatePathOf(plugin),
                              DefaultTempFolder(), DefaultTempFolderRule()}));
    return kExitOk;
  }
  try {
    return Run(options);
  } catch (const std::exception& failure) {
    Complain(std::string("stopped: ") + failure.what());
    return kExitFailed;
  }
}

}  // namespace
}  // namespace quendrix::host

int main(int argc, char** argv) {
  using namespace quendrix::host;
#if defined(_WIN32)
  // Mails go out byte for byte, and status lines end in LF as everywhere.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  RemoveTemporaryFilesOnInterrupt();
  // Before anything asks for the code page: the answer is kept.
  ChooseCodePage();
  HostOptions options;
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error) ||
      !ChooseMails(options, error)) {
    Complain(error + " (see --help)");
    return kExitBadInput;
  }
  SetQuiet(options.quiet);
  int status = RunCommand(options);
  // Output that never reached its file is lost data: say so, and fail.
  std::string reason;
  if (!CloseStandardOutput(reason) && !output_failed) {
    Complain("cannot write to standard output: " + reason);
    output_failed = true;
  }
  if (output_failed) {
    status = Worse(status, options.command == HostCommand::HC_RENDER ? kExitFailed : kExitBadInput);
  }
  return status;
}
