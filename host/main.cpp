// quendrix-host: a stand-in mail host that loads the Quendrix plug-in and
// runs its main job on mails from the command line.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "codec/velchar.h"
#include "host/commands.h"
#include "host/hoststate.h"
#include "host/hostsystem.h"
#include "platform/platform.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace quendrix::host {

namespace {
bool progress_shown = false;
bool output_failed = false;
}  // namespace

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
  ClearProgressLine();
  std::fprintf(stderr, "quendrix-host: %s\n", text.c_str());
  std::fflush(stderr);
}

bool WriteStandardOutput(std::string_view bytes) {
  if (output_failed) return false;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
      std::fflush(stdout) == 0) {
    return true;
  }
  output_failed = true;
  Complain(std::string("cannot write to standard output: ") +
           (errno != 0 ? std::strerror(errno) : "write error"));
  return false;
}

namespace {

std::string DefaultTempFolder() {
  return SystemTempFolder() + "quendrix-host";
}

// The temporary folder, made when missing and proved writable. The default
// one sits in a shared place, so it must be this user's alone: anyone who
// could plant links in it could have pictures written anywhere.
bool PrepareTempFolder(const HostOptions& options, std::string& folder) {
  folder = AbsolutePath(options.temp ? *options.temp : DefaultTempFolder());
  if (!options.temp) {
    const std::string problem = MakePrivateFolder(folder);
    if (!problem.empty()) {
      Complain("refusing the temporary folder " + folder + ": " + problem +
               "; remove it, or name another with --temp DIR");
      return false;
    }
  } else if (!MakeFolders(folder)) {
    Complain("cannot make the temporary folder " + folder + ": " + LastErrorText());
    return false;
  }
  if (folder.back() != '/' && folder.back() != '\\') folder += PathSeparator();
  const std::string probe = folder + ".quendrix-host-probe";
  std::string reason;
  if (!WriteFileByRename(probe, "", reason)) {
    Complain("cannot write in the temporary folder " + folder + ": " + reason);
    return false;
  }
  std::remove(probe.c_str());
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
  if (options.command == HostCommand::HC_RENDER && !PrepareTempFolder(options, temp)) {
    return kExitBadInput;
  }
  Host().temp_folder = temp;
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
      return RunRender(options, plugin);
    case HostCommand::HC_INFO:
      return RunInfo(plugin);
    case HostCommand::HC_SETUP:
      return RunSetup(options, plugin, path);
    case HostCommand::HC_HELP:
      break;
  }
  return kExitOk;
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
  HostOptions options;
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    Complain(error + " (see --help)");
    return kExitBadInput;
  }
  int status = kExitOk;
  if (options.command == HostCommand::HC_HELP) {
    const std::string plugin = DefaultPlugIn();
    WriteStandardOutput(HelpText(
        HelpDefaults{plugin, SettingsPathOf(plugin), TemplatePathOf(plugin), DefaultTempFolder()}));
  } else {
    try {
      status = Run(options);
    } catch (const std::exception& failure) {
      Complain(std::string("stopped: ") + failure.what());
      status = kExitFailed;
    }
  }
  // Output that never reached its file is lost data: say so, and fail.
  std::string reason;
  if (!CloseStandardOutput(reason) && !output_failed) {
    Complain("cannot write to standard output: " + reason);
    output_failed = true;
  }
  if (output_failed && (status == kExitOk || status > kExitBadInput)) status = kExitBadInput;
  return status;
}
