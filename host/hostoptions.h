// The command line of quendrix-host: a contract that users and tests rely on.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quendrix::host {

enum class HostCommand { HC_RENDER, HC_INFO, HC_SETUP, HC_HELP, HC_VERSION };

struct HostOptions {
  HostCommand command = HostCommand::HC_HELP;
  std::vector<std::string> mails;  // files or folders, as given
  std::optional<std::string> out;
  std::optional<std::string> preview;
  std::optional<std::string> temp;
  std::optional<std::string> plugin;
  std::optional<std::string> host_version;
  std::optional<std::string> charset;
  std::optional<std::string> jobs;     // -j: the number of worker processes, 0 one per processor
  std::optional<std::string> timeout;  // seconds a mail may take in its worker, 0 no limit
  std::optional<std::string> shard;    // K/N: every N-th mail from the K-th on
  bool same_folder = false;
  bool menu = false;
  bool trace_calls = false;
  bool debug = false;  // the plug-in's reasons for its failures; info: what it wrote, its commands
  bool close_messages = false;  // test mode: message boxes close themselves
  bool quiet = false;           // status lines only for failures
  bool worker = false;          // a render's worker, started by the host itself
  bool sole_worker = false;     // ... and the only one: it takes no turns to name pictures

  // What jobs, timeout and shard say, once ParseCommandLine has checked them.
  unsigned workers = 1;
  unsigned timeout_seconds = 300;
  unsigned shard_number = 1;
  unsigned shard_count = 1;
};

// The arguments that start a worker of this render: the options that
// change how a mail is rendered, with the temporary folder made absolute.
std::vector<std::string> WorkerArguments(const HostOptions& options,
                                         const std::string& temp_folder);

// Parses argv[1..]. Options may stand anywhere; "--" ends them; a value
// follows its option as the next argument or after '=' ("--out=FILE"), a
// short option's also right after it ("-oFILE"). An error names the
// offending argument: "unknown option --x", "--out needs a value". A MAIL
// "-" is standard input; render without any MAIL leaves mails empty.
bool ParseCommandLine(const std::vector<std::string>& args, HostOptions& options,
                      std::string& error);

// What --help names as the defaults on this system.
struct HelpDefaults {
  std::string plugin;
  std::string settings;
  std::string html_template;
  std::string temp_folder;
  std::string temp_folder_rule;  // how the default is chosen on this system
};

// The text of --help.
std::string HelpText(const HelpDefaults& defaults);

}  // namespace quendrix::host
