#include "host/hostoptions.h"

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
  if (arg == "--debug") return options.debug = true;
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
    } else if (!only_operands && arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos &&
               ValueOptions().count(arg.substr(0, arg.find('='))) != 0) {
      const std::size_t equals = arg.find('=');
      if (equals + 1 == arg.size()) {
        error = arg.substr(0, equals) + " needs a value";
        return false;
      }
      options.*ValueOptions().at(arg.substr(0, equals)) = arg.substr(equals + 1);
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

std::string HelpText(const HelpDefaults& defaults) {
  return R"(Usage: quendrix-host [OPTIONS] COMMAND [MAIL...]

A stand-in mail host: it loads the Quendrix plug-in module, starts it, builds
its menu (type code 3), then runs the command.

Commands:
  render MAIL...   Open each mail in the plug-in (BKC_OnOpenMail) and keep
                   the source it hands back. A MAIL may be a folder: its
                   files are taken recursively, in name order (a folder
                   reached twice through links is taken once). A file that
                   starts with an mbox envelope line ("From ", a sender and
                   a date) is an mbox archive: each mail in it is rendered.
                   "-" reads one mail from standard input.
  info             Print the plug-in's name, vendor, version, description
                   and the menu item it registered.
  setup            Show the plug-in's settings dialog (BKC_OnPlugInSetup).

Options (a value may also follow '=': --out=FILE):
  --out PATH           Where the rendered source goes: a file for one mail
                       (default: standard output), a folder for several or
                       when PATH ends in a separator. In the folder each
                       mail keeps its path below the folder it was found in;
                       a name already written in this run gets a "2-" (and so
                       on) in front. An mbox archive gives an mbox of its
                       rendered mails, envelope lines kept. A mail left
                       unchanged is written as it was. Each file is written
                       beside its place and renamed over it, so a failure
                       leaves what was there. Missing folders are made.
  --preview PATH       Also write an HTML page per mail showing From, To,
                       Subject, Date and the HTML part(s) with their
                       pictures: a file for one mail, a folder for several.
  --temp DIR           The host's temporary folder, where the pictures go.
                       Default: )" +
         defaults.temp_folder + R"(
                       (from TMPDIR; on Windows from TMP or TEMP). On POSIX
                       systems it is made private to you when missing, and
                       refused when it is not yours or others can write in it.
  --plugin PATH        The module to load. Default: the one beside the host,
                       )" +
         defaults.plugin + R"(
  --host-version TEXT  What BKA_GetVersion answers (default 2.81.05).
  --charset NAME       What BKA_GetCharSet writes. Default: the MIME name of
                       the ANSI code page's charset.
  --same-folder        The current folder equals the mailbox, so the plug-in
                       leaves every mail alone.
  --menu               Render through the plug-in's menu command instead of
                       the open-mail callback.
  --trace-calls        Print each call of the plug-in into the host on
                       standard error: "call: BKA_GetSource".
  --debug              Print on standard error why the plug-in failed where
                       it shows only a fixed message: "debug: rendering a
                       mail: cannot write the picture file ...".
  --close-messages     Test mode for setup: press OK in the settings dialog
                       as soon as it shows.
  --help               This text.

The plug-in keeps its settings beside its module, named after it:
  settings  )" +
         defaults.settings + R"(
  template  )" +
         defaults.html_template + R"(
QUENDRIX_ANSI_CODEPAGE names the ANSI code page the plug-in assumes on
systems that have none (default 1252; 936 for GBK). Windows uses its own.

Standard error gets "message: TEXT" for each message box the plug-in shows,
with a display or without; no box waits for a click: each is answered as by
pressing OK, so a render goes on. One line per mail follows: "rendered: MAIL", "unchanged: MAIL", or "failed: MAIL"
when a message box was shown while it was rendered (a mail of an mbox
archive is named ARCHIVE#N).

Exit status: 0 every mail rendered or unchanged; 3 at least one failed;
2 bad usage, an unreadable or empty mail or folder, a file that is no mail,
or an output that could not be written (the other mails are still done);
1 the plug-in could not be loaded or refused to load. When several apply,
the lowest non-zero one is given.
)";
}

}  // namespace quendrix::host
