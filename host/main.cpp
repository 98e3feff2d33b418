// quendrix-host: a stand-in mail host that loads the Quendrix plug-in and
// runs its main job on mails from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "hoststate.h"
#include "hostsystem.h"
#include "platform.h"
#include "velchar.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace quendrix::host {

void Complain(const std::string& text) {
  std::fprintf(stderr, "quendrix-host: %s\n", text.c_str());
  std::fflush(stderr);
}

void WriteStandardOutput(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

namespace {

// The temporary folder, made when missing and proved writable.
bool PrepareTempFolder(const HostOptions& options, std::string& folder) {
  folder = AbsolutePath(options.temp ? *options.temp : SystemTempFolder() + "quendrix-host");
  if (!MakeFolders(folder)) {
    Complain("cannot make the temporary folder " + folder);
    return false;
  }
  if (folder.back() != '/' && folder.back() != '\\') folder += PathSeparator();
  const std::string probe = folder + ".quendrix-host-probe";
  if (!platform::WriteWholeFile(probe, "")) {
    Complain("cannot write in the temporary folder " + folder);
    return false;
  }
  std::remove(probe.c_str());
  return true;
}

void SetUpHost(const HostOptions& options) {
  HostState& host = Host();
  if (options.host_version) host.version = *options.host_version;
  host.trace_calls = options.trace_calls;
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
  WatchMessageBoxes(options.close_messages);
  const std::string path = options.plugin ? *options.plugin : ProgramFolder() + ModuleFileName();
  std::string error;
  PlugInSession plugin(path, error);
  if (!plugin.Loaded()) {
    Complain(error);
    return kExitNoPlugIn;
  }
  switch (options.command) {
    case HostCommand::HC_RENDER:
      return RunRender(options, plugin);
    case HostCommand::HC_INFO:
      return RunInfo(plugin);
    case HostCommand::HC_SETUP:
      return RunSetup(options, plugin);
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
  if (options.command == HostCommand::HC_HELP) {
    WriteStandardOutput(HelpText());
    return kExitOk;
  }
  try {
    return Run(options);
  } catch (const std::exception& failure) {
    Complain(std::string("stopped: ") + failure.what());
    return kExitFailed;
  }
}
