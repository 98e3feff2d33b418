/*
 * Turns the arguments of quendrix-host into a HostOptions, builds the argument list for a worker
 * process, and composes the help text. ParseCommandLine walks the arguments once, sorting them
 * into value options, flags, a command and mails. Value options are stored as plain text at first;
 * the numeric ones are converted by CheckNumbers after the walk. Failures come back as false with
 * a message in error, and a false with an empty error is how TakeValue passes an argument on.
 * WorkerArguments writes the syntax that ParseCommandLine reads, so the two must change together.
 */
#include "host/hostoptions.h"

#include <map>
#include <optional>

namespace quendrix::host {

namespace {

using ValueOption = std::optional<std::string> HostOptions::*;

// Maps the long name of an option that takes a value to the field that stores it, as a pointer to
// member, so TakeValue can fill whichever is named with one assignment. Short forms are not keys;
// LongFormOf translates them first. A new value option needs a field and an entry here, and a
// place in WorkerArguments if it changes how a worker renders.
const std::map<std::string, ValueOption>& ValueOptions() {
  static const std::map<std::string, ValueOption> options = {
      {"--out", &HostOptions::out},
      {"--preview", &HostOptions::preview},
      {"--temp", &HostOptions::temp},
      {"--plugin", &HostOptions::plugin},
      {"--host-version", &HostOptions::host_version},
      {"--charset", &HostOptions::charset},
      {"--jobs", &HostOptions::jobs},
      {"--timeout", &HostOptions::timeout},
      {"--shard", &HostOptions::shard},
  };
  return options;
}

// Each match assigns true and returns the assigned value, so one statement sets the field and
// reports success. The whole argument must match: "--menu=1" ends in false, which ParseCommandLine
// reports as an unknown option.
bool SetFlag(const std::string& arg, HostOptions& options) {
  if (arg == "--same-folder") return options.same_folder = true;
  if (arg == "--menu") return options.menu = true;
  if (arg == "--close-messages") return options.close_messages = true;
  if (arg == "--trace-calls") return options.trace_calls = true;
  if (arg == "-q" || arg == "--quiet") return options.quiet = true;
  if (arg == "--debug") return options.debug = true;
  if (arg == "--worker") return options.worker = true;
  if (arg == "--sole-worker") return options.sole_worker = true;
  return false;
}

// The short forms of value options: "-o FILE", "-oFILE", "-j 4", "-j4".
const char* LongFormOf(const std::string& arg) {
  // Only the start is compared, so "-j" and "-j4" both give "--jobs", while "--out" does not match
  // because its second character is '-'.
  if (arg.rfind("-o", 0) == 0) return "--out";
  if (arg.rfind("-j", 0) == 0) return "--jobs";
  return nullptr;
}

// A whole decimal number of at most six digits.
bool ParseCount(const std::string& text, unsigned& number) {
  // Signs and spaces are refused here because std::stoul would accept them in front. With six
  // digits at most the largest value is 999999, so the conversion does not throw for its size.
  // Leading zeros are fine: "007" gives 7. On failure number keeps its old value.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  number = static_cast<unsigned>(std::stoul(text));
  return true;
}

// -j, --timeout and --shard as numbers; false with the error.
bool CheckNumbers(HostOptions& options, std::string& error) {
  // An option that was not given is skipped, and its numeric field keeps the default set in
  // HostOptions. The first bad option ends the check, so error describes one problem.
  if (options.jobs && !ParseCount(*options.jobs, options.workers)) {
    error = "-j/--jobs needs a number of worker processes (0: one per processor), not '" +
            *options.jobs + "'";
    return false;
  }
  if (options.timeout && !ParseCount(*options.timeout, options.timeout_seconds)) {
    error = "--timeout needs a number of seconds (0: no limit), not '" + *options.timeout + "'";
    return false;
  }
  if (!options.shard) return true;
  // "2/4" has its slash at 1, giving "2" and "4". The test for a missing slash must come first,
  // since the parts are cut at that position. "/4" fails on its empty part and "1/2/3" on the
  // second slash. With K at least 1 and at most N, an accepted shard_count is never 0.
  const std::size_t slash = options.shard->find('/');
  if (slash == std::string::npos ||
      !ParseCount(options.shard->substr(0, slash), options.shard_number) ||
      !ParseCount(options.shard->substr(slash + 1), options.shard_count) ||
      options.shard_number < 1 || options.shard_number > options.shard_count) {
    error = "--shard needs K/N, the K-th of N shards (1 <= K <= N, such as 2/4), not '" +
            *options.shard + "'";
    return false;
  }
  return true;
}

// Receives only the first operand, so in "render info" the second word is a mail named "info", not
// a command. An unknown word leaves options.command as it was.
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

namespace {

// Takes the value option at args[i] (moving i past its value); false with
// the error when it has none. Other arguments are left: false, no error.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, HostOptions& options,
               std::string& error) {
  // A copy, because the steps below reduce it to the option's long name while args must stay
  // unchanged.
  std::string name = args[i];
  std::optional<std::string> value;
  if (const char* long_form = LongFormOf(name); long_form != nullptr && name.size() > 2) {
    // Short form with its value attached: "-j4" becomes name "--jobs" and value "4". A '=' has no
    // special meaning here, so "-o=a" gives the value "=a".
    value = name.substr(2);
    name = long_form;
  } else if (long_form != nullptr) {
    // A bare "-o" or "-j" has no value yet; it is taken from the next argument below.
    name = long_form;
  } else if (const std::size_t equals = name.find('=');
             name.rfind("--", 0) == 0 && equals != std::string::npos) {
    // Cut at the first '=', so "--out=a=b" gives "--out" and "a=b". The value must be copied
    // before name is shortened.
    value = name.substr(equals + 1);
    name.resize(equals);
    // An empty value counts as none, and the error is raised right here; otherwise "--out=" would
    // go on to swallow the next argument as its value.
    if (value->empty()) value.reset();
    if (ValueOptions().count(name) != 0 && !value) {
      error = name + " needs a value";
      return false;
    }
  }
  // Flags and unknown options leave here with i and error untouched, which tells the caller to try
  // SetFlag.
  if (ValueOptions().count(name) == 0) return false;
  if (!value && i + 1 >= args.size()) {
    error = name + " needs a value";
    return false;
  }
  // The next argument is taken as it stands, even when it begins with '-': "--out --menu" stores
  // "--menu" as the path. Only this case moves i; an attached value leaves it on the option
  // itself. A repeated option replaces the earlier value.
  options.*ValueOptions().at(name) = value ? *value : args[++i];
  return true;
}

// The lines of text after the first indented as option texts are.
std::string Indented(const std::string& text) {
  std::string out;
  for (const char c : text) {
    out += c;
    // 23 spaces reach the column where the option descriptions start in HelpText. "a\nb" puts b in
    // that column; the first line gets no indent because the caller has already placed it.
    if (c == '\n') out += std::string(23, ' ');
  }
  return out;
}

}  // namespace

// error must be empty on entry: after TakeValue returns false, text left in it would be read as a
// failure of the current option. On a false return options may already be partly filled.
bool ParseCommandLine(const std::vector<std::string>& args, HostOptions& options,
                      std::string& error) {
  bool have_command = false;
  bool only_operands = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!only_operands && arg == "--") {
      // From here on the rest are operands, a second "--" included, so a mail whose name begins
      // with '-' can be given.
      only_operands = true;
    } else if (!only_operands && (arg == "--help" || arg == "-h")) {
      // Ends the parse at once: later arguments are not looked at and the numbers are not checked.
      // An error in an earlier argument has already won.
      options.command = HostCommand::HC_HELP;
      return true;
    } else if (!only_operands && arg == "--version") {
      options.command = HostCommand::HC_VERSION;
      // Parsing goes on, so later options and the numbers are still checked. Since this counts as
      // the command, a word after it is refused: "--version info" gives "unexpected argument
      // 'info'".
      have_command = true;
    } else if (!only_operands && arg.size() > 1 && arg[0] == '-') {
      // On success i already stands on the last argument used, and the loop steps past it. Value
      // options go first; the error test must precede SetFlag, or "--out needs a value" would be
      // replaced by "unknown option --out".
      if (TakeValue(args, i, options, error)) continue;
      if (!error.empty()) return false;
      if (!SetFlag(arg, options)) {
        error = "unknown option " + arg;
        return false;
      }
    } else if (!have_command) {
      if (!SetCommand(arg, options, error)) return false;
      have_command = true;
    } else if (options.command == HostCommand::HC_RENDER) {
      // A lone "-" arrives here as a mail, because the option branch asks for more than one
      // character.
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
  // Checked only now, when repeated options have settled: "-j x -j 4" passes, as the last value is
  // the one kept.
  return CheckNumbers(options, error);
}

std::vector<std::string> WorkerArguments(const HostOptions& options,
                                         const std::string& temp_folder) {
  // The folder comes from the parameter, not from options.temp, so a worker gets one even when the
  // user named none.
  std::vector<std::string> args = {"--worker", "--temp", temp_folder};
  const std::pair<const char*, const std::optional<std::string>*> values[] = {
      {"--plugin", &options.plugin},
      {"--host-version", &options.host_version},
      {"--charset", &options.charset}};
  for (const auto& [name, value] : values) {
    // Name and value go as two arguments, which TakeValue accepts whatever the value looks like;
    // joined with '=', an empty value would be refused.
    if (*value) args.insert(args.end(), {name, **value});
  }
  const std::pair<const char*, bool> flags[] = {{"--same-folder", options.same_folder},
                                                {"--menu", options.menu},
                                                {"--trace-calls", options.trace_calls},
                                                {"--close-messages", options.close_messages},
                                                {"--quiet", options.quiet},
                                                {"--debug", options.debug}};
  for (const auto& [name, on] : flags) {
    if (on) args.emplace_back(name);
  }
  // The command goes last and without mails, so the worker's parse ends with an empty mails list.
  args.emplace_back("render");
  return args;
}

// The paths come from defaults, but the numbers in the text, such as 300 seconds and one worker,
// are written by hand and must be kept equal to the initial values in HostOptions.
std::string HelpText(const HelpDefaults& defaults) {
  // Quotes and backslashes can stand as they are in these raw strings, but a ')' directly followed
  // by a double quote would end the literal.
  return R"(Usage: quendrix-host [OPTIONS] render [MAIL...]
       quendrix-host [OPTIONS] info | setup
       quendrix-host --help | --version

Runs the Quendrix plug-in the way the mail program does, from the command
line: it opens mails in the plug-in, which writes their pictures to a
folder and gives each mail back with the pictures shown in it.

Commands:
  render MAIL...   Opens each mail in the plug-in and writes what it gives
                   back. A MAIL may be a file, a folder (its files, in name
                   order, sub-folders included), an mbox archive (each of
                   its mails), or "-" for standard input, which is also
                   read when no MAIL is given and it is not a terminal.
  info             The plug-in's name, version and menu item.
  setup            The plug-in's settings (on a terminal: a text form).

Options (a value may also follow '=': --out=FILE, or a short option: -oFILE):
  -o, --out PATH       Where the mails go. Default: standard output for one
                       mail. A file for one mail or archive; a folder for
                       several, or when PATH ends in "/": there each mail
                       keeps its path below the folder it came from, and a
                       name written before in the same run gets "2-" and so
                       on in front. A file is written under a hidden name
                       beside it and renamed over it at the end, so a failure
                       leaves what was there. A symbolic link keeps pointing
                       where it did; the file it leads to is written. A
                       device, named pipe or socket (/dev/stdout, a FIFO) is
                       written straight into and never replaced. Missing
                       folders are made.
  --preview PATH       Also write a page per mail showing it as a mail program
                       would: a file for one mail, a folder for several (the
                       host says so when PATH does not end in "/"). The
                       mails of an archive get ARCHIVE-1.html, -2 ...
  --temp DIR           Where the pictures go. Default: )" +
         defaults.temp_folder + R"(
                       ()" +
         Indented(defaults.temp_folder_rule) + R"(),
                       made when missing and refused when it is not yours
                       alone. A DIR the host makes is made private to you.
  --plugin PATH        The plug-in to load. Default: the one beside the host,
                       )" +
         defaults.plugin + R"(
  -q, --quiet          Status lines only for the mails that failed; no
                       progress line, no summary.
  -j, --jobs N         Renders in N worker processes at once (default 1; 0:
                       one per processor). The outputs, their names and the
                       status lines are the same as with one, in the order
                       of the input.
  --timeout SECONDS    A mail that takes longer in its worker is stopped and
                       reported failed; the run goes on (default 300; 0: no
                       limit).
  --shard K/N          Renders the K-th mail of the run and every N-th one
                       after it, to share a run among N machines: the shards'
                       outputs joined hold the whole run's, under the same
                       names.
  --debug              Also print why the plug-in failed where it shows only
                       a fixed message ("debug: rendering a mail: cannot
                       write the picture file ..."); info also shows which
                       bytes the plug-in wrote when it described itself, its
                       commands and its menu's flags.
  --help               This text.
  --version            The versions of the host and of the plug-in.

Options for testing the plug-in:
  --host-version TEXT  The mail program's version the host claims to be
                       (default 2.81.05); the plug-in refuses some.
  --charset NAME       The charset the host reports for the HTML part the
                       plug-in adds. Default: that of the system's code page.
  --same-folder        Plays a mail shown in the mailbox's own folder, which
                       the plug-in leaves alone.
  --menu               Renders through the plug-in's menu item instead of
                       by opening the mail.
  --trace-calls        Prints each call of the plug-in into the host on
                       standard error ("call: ...").
  --close-messages     Presses OK in the settings as soon as they show.

The plug-in keeps its settings beside its module, named after it:
  settings  )" +
         defaults.settings + R"(
  template  )" +
         defaults.html_template + R"(

Environment:
  QUENDRIX_ANSI_CODEPAGE  The Windows code page the plug-in plays on a system
                       that has none (1252 Western, 1251 Cyrillic, 932
                       Japanese, 936 Chinese, 949 Korean, 65001 UTF-8). By
                       default UTF-8 under a UTF-8 locale, else 1252; on
                       Windows the system's own is used.
  TMPDIR, XDG_RUNTIME_DIR  Where the default folder for the pictures is.

Standard error gets a line for each mail: "rendered: MAIL", "unchanged:
MAIL" (no pictures, or rendered before), or "failed: MAIL" when the plug-in
reported an error ("message: TEXT") or the mail's output could not be
written (the line says why). A mail of an archive is named ARCHIVE#N.
A run of several mails ends with a summary ("20,000 mails: 1,234 rendered,
18,700 unchanged, 66 failed, 0 skipped in 41 s"); on a terminal a progress
line shows how far it is. Several mails, an archive, -j or --timeout: the
mails are rendered in worker processes, each with the plug-in loaded, so
that a mail that crashes or hangs the plug-in fails alone and is written
as it was. Archives and folders are read and written a mail at a time.

Exit status, the worst outcome of the run:
  1  the plug-in could not be loaded, or refused to load
  2  bad usage, or a picture folder that cannot be used (nothing was done)
  3  at least one mail failed
  2  a MAIL could not be read, or is no mail (the others are still done)
  0  every mail rendered or unchanged
An interrupt (Ctrl-C, SIGTERM, SIGHUP) removes the file being written and
ends the host with 128 plus the signal's number.
)";
}

}  // namespace quendrix::host
