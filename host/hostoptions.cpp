#include "hostoptions.h"

#include <map>

namespace quendrix::host {

namespace {

using ValueOption = std::optional<std::string> HostOptions::*;

const std::map<std::string, ValueOption>& ValueOptions() {
  static const std::map<std::string, ValueOption> options = {
      {"--out", &HostOptions::out},
      {"--preview", &HostOptions::preview},
      {"--temp", &HostOptions::temp},
      {"--plugin", &HostOptions::plugin},
      {"--host-version", &HostOptions::host_version},
      {"--charset", &HostOptions::charset},
  };
  return options;
}

bool SetFlag(const std::string& arg, HostOptions& options) {
  if (arg == "--same-folder") return options.same_folder = true;
  if (arg == "--menu") return options.menu = true;
  if (arg == "--close-messages") return options.close_messages = true;
  if (arg == "--trace-calls") return options.trace_calls = true;
  return false;
}

bool SetCommand(const std::string& word, HostOptions& options, std::string& error) {
  if (word == "render") {
    options.command = HostCommand::HC_RENDER;
  } else if (word == "info") {
    options.command = HostCommand::HC_INFO;
  } else if (word == "setup") {
    options.command = HostCommand::HC_SETUP;
  } else {
    error = "unknown command '" + word + "' (render, info or setup)";
    return false;
  }
  return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, HostOptions& options,
                      std::string& error) {
  bool have_command = false;
  bool only_operands = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!only_operands && arg == "--") {
      only_operands = true;
    } else if (!only_operands && (arg == "--help" || arg == "-h")) {
      options.command = HostCommand::HC_HELP;
      return true;
    } else if (!only_operands && ValueOptions().count(arg) != 0) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      options.*ValueOptions().at(arg) = args[++i];
    } else if (!only_operands && arg.size() > 1 && arg[0] == '-') {
      if (!SetFlag(arg, options)) {
        error = "unknown option " + arg;
        return false;
      }
    } else if (!have_command) {
      if (!SetCommand(arg, options, error)) return false;
      have_command = true;
    } else if (options.command == HostCommand::HC_RENDER) {
      options.mails.push_back(arg);
    } else {
      error = "unexpected argument '" + arg + "'";
      return false;
    }
  }
  if (!have_command) {
    error = "no command given (render, info or setup)";
    return false;
  }
  if (options.command == HostCommand::HC_RENDER && options.mails.empty()) {
    error = "render needs at least one MAIL";
    return false;
  }
  return true;
}

std::string HelpText() {
  return R"(Usage: quendrix-host [OPTIONS] COMMAND [MAIL...]

A stand-in mail host: it loads the Quendrix plug-in module, starts it, builds
its menu (type code 3), then runs the command.

Commands:
  render MAIL...   Open each mail in the plug-in (BKC_OnOpenMail) and keep
                   the source it hands back. A MAIL may be a folder: its
                   files are taken recursively, in name order.
  info             Print the plug-in's name, vendor, version, description
                   and the menu item it registered.
  setup            Show the plug-in's settings dialog (BKC_OnPlugInSetup).

Options:
  --out PATH           Where the rendered source goes: a file for one mail
                       (default: standard output), a folder for several (one
                       file per mail, under its own name). A mail left
                       unchanged is written as it was.
  --preview PATH       Also write an HTML page per mail showing From, To,
                       Subject, Date and the HTML part(s) with their
                       pictures: a file for one mail, a folder for several.
  --temp DIR           The host's temporary folder, where the pictures go.
                       Default: quendrix-host in the system's temporary
                       folder, made when missing.
  --plugin PATH        The module to load. Default: the one beside the host.
  --host-version TEXT  What BKA_GetVersion answers (default 2.81.05).
  --charset NAME       What BKA_GetCharSet writes. Default: the MIME name of
                       the ANSI code page's charset.
  --same-folder        The current folder equals the mailbox, so the plug-in
                       leaves every mail alone.
  --menu               Render through the plug-in's menu command instead of
                       the open-mail callback.
  --trace-calls        Print each call of the plug-in into the host on
                       standard error: "call: BKA_GetSource".
  --close-messages     Test mode: close every message box as soon as it
                       shows (its text is still reported); setup presses OK.
  --help               This text.

Standard error gets "message: TEXT" for each message box the plug-in shows,
and one line per mail: "rendered: MAIL", "unchanged: MAIL", or "failed: MAIL"
when a message box was shown while it was rendered.

Exit status: 0 every mail rendered or unchanged; 3 at least one failed;
2 bad usage or an unreadable or empty mail, or a file that is no mail (the
other mails are still done); 1 the plug-in could not be loaded or refused to
load. When several apply, the lowest non-zero one is given.
)";
}

}  // namespace quendrix::host
