#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands.h"
#include "host/hoststate.h"
#include "host/hostsystem.h"
#include "host/mailshape.h"
#include "host/mbox.h"
#include "host/outputfile.h"
#include "host/outputplaces.h"
#include "host/preview.h"
#include "platform/platform.h"

namespace quendrix::host {

namespace {

constexpr int kMenuTypeMain = 3;
constexpr char kStandardInput[] = "-";

// One file to render, and its place below an output folder: its path below
// the folder argument it was found in, or its own name.
struct MailFile {
  std::string path;
  std::string relative;
};

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void AddFolder(const std::string& folder, std::vector<MailFile>& mails, int& status) {
  const FolderWalk walk = WalkFolder(folder);
  for (const std::string& problem : walk.unreadable) {
    Complain("cannot read the folder " + problem);
    status = Worse(status, kExitBadInput);
  }
  for (const std::string& repeated : walk.repeated) {
    Complain("warning: skipped " + repeated + ": it leads to a folder already taken (a link)");
  }
  if (walk.files.empty() && walk.unreadable.empty()) {
    Complain("the folder " + folder + " holds no mail files");
    status = Worse(status, kExitBadInput);
  }
  const char last = folder.back();
  const std::size_t skip = folder.size() + (last == '/' || last == PathSeparator() ? 0 : 1);
  for (const std::string& file : walk.files) mails.push_back({file, file.substr(skip)});
}

// The files to render: each MAIL, a folder standing for its files.
std::vector<MailFile> CollectMails(const std::vector<std::string>& args, int& status) {
  std::vector<MailFile> mails;
  for (const std::string& arg : args) {
    if (arg == kStandardInput) {
      mails.push_back({arg, "stdin.eml"});
    } else if (IsFolder(arg)) {
      AddFolder(arg, mails, status);
    } else {
      mails.push_back({arg, BaseName(arg)});
    }
  }
  return mails;
}

bool ReadInput(const std::string& path, std::string& bytes) {
  std::string reason;
  if (path == kStandardInput) {
    if (ReadStandardInput(bytes, reason)) return true;
    Complain("cannot read standard input: " + reason);
    return false;
  }
  if (platform::ReadWholeFile(path, bytes)) return true;
  Complain("cannot read the mail file " + path + ": " +
           (IsFolder(path) ? std::string("Is a directory") : LastErrorText()));
  return false;
}

// Whether the bytes can be handed to the plug-in as a mail; if not, says why.
bool CheckMail(const std::string& name, const std::string& bytes) {
  const std::string what = name == kStandardInput ? "standard input" : name;
  if (bytes.empty()) {
    Complain((name == kStandardInput ? what : "the mail file " + what) + " is empty (0 bytes)");
  } else if (!StartsWithHeaderField(bytes)) {
    Complain(what + " is not a mail: it does not start with a header line");
  } else {
    return true;
  }
  return false;
}

// The plug-in is handed a mail as text that ends at its first NUL: it would
// render the mail cut there, and everything after the NUL would be lost.
bool PassableMail(const std::string& name, const std::string& bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul == std::string::npos) return true;
  Complain("warning: " + name + " holds a NUL byte (byte " + std::to_string(nul + 1) +
           "), where the plug-in would see the mail end: left as it was");
  return false;
}

// The menu command the plug-in registered for the main menu, if any.
BkCommandCallback MenuCommand() {
  for (const RegisteredCommand& command : Host().commands) {
    if (command.menu_type == kMenuTypeMain) return command.callback;
  }
  return nullptr;
}

enum class MailStatus { MS_RENDERED, MS_UNCHANGED, MS_FAILED };

MailStatus OpenInPlugIn(const HostOptions& options, const PlugInSession& plugin,
                        const std::string& name, std::string source) {
  Host().ShowMail(name, std::move(source));
  if (options.menu) {
    if (BkCommandCallback command = MenuCommand()) command(nullptr, 0);
  } else {
    plugin.Callbacks().OnOpenMail(name.c_str());
  }
  if (!Host().messages.empty()) return MailStatus::MS_FAILED;
  return Host().source_set ? MailStatus::MS_RENDERED : MailStatus::MS_UNCHANGED;
}

// Writes the outputs of a run, making their folders; a folder that cannot
// be made is named once, with the system's reason.
class OutputWriter {
 public:
  // False with the problem: "cannot write PATH: reason".
  bool Write(const std::string& path, std::string_view bytes, std::string& problem) {
    const std::string parent = ParentFolder(path);
    // A parent that exists as a file is left for the write to report.
    if (!parent.empty() && !platform::FileExists(parent)) {
      std::string reason;
      const bool known = failed_folders_.count(parent) != 0;
      if (known || !MakeFolders(parent, reason)) {
        if (!known) Complain("cannot make the folder " + parent + ": " + reason);
        failed_folders_.insert(parent);
        problem = "cannot write " + path + ": its folder could not be made";
        return false;
      }
    }
    std::string reason;
    if (WriteOutputFile(path, bytes, reason)) return true;
    problem = "cannot write " + path + ": " + reason;
    return false;
  }

 private:
  std::set<std::string> failed_folders_;
};

// "rendered: MAIL", or "failed: MAIL (why)" when the plug-in did not say.
void ReportStatus(MailStatus status, const std::string& mail, const std::string& problem) {
  static const char* const kWords[] = {"rendered", "unchanged", "failed"};
  if (Quiet() && status != MailStatus::MS_FAILED) return;
  ClearProgressLine();
  const std::string why = problem.empty() ? "" : " (" + problem + ")";
  std::fprintf(stderr, "%s: %s%s\n", kWords[static_cast<int>(status)], mail.c_str(), why.c_str());
  std::fflush(stderr);
}

class RenderRun {
 public:
  RenderRun(const HostOptions& options, const PlugInSession& plugin, bool several)
      : options_(options),
        plugin_(plugin),
        several_(several),
        outs_(options.out, several_, "", "the mails"),
        previews_(options.preview, several_, ".html", "the preview pages") {}

  int status = kExitOk;

  void RenderFile(const MailFile& file) {
    std::string bytes;
    if (!ReadInput(file.path, bytes)) {
      status = Worse(status, kExitBadInput);
      return;
    }
    if (IsMbox(bytes)) {
      RenderArchive(file, bytes);
    } else if (!CheckMail(file.path, bytes)) {
      status = Worse(status, kExitBadInput);
    } else {
      RenderMail(file, std::move(bytes));
    }
  }

 private:
  // Sends a mail's output where it goes (standard output, a file, or
  // nowhere when several mails have no --out); false with the problem.
  bool Deliver(const std::string& out, std::string_view bytes, std::string& problem) {
    if (!out.empty()) return writer_.Write(out, bytes, problem);
    if (several_ || options_.out) return true;
    std::string reason;
    if (SendToStandardOutput(bytes, reason)) return true;
    problem = "cannot write to standard output: " + reason;
    return false;
  }

  // One mail stored alone. The plug-in gets it with CR LF line ends; what
  // it gives back goes out with the line ends the mail was stored with, and
  // a mail it leaves alone goes out as it was read.
  void RenderMail(const MailFile& file, std::string bytes) {
    const std::string line_end(LineEndOf(bytes));
    const bool convert = line_end != "\r\n";
    std::string stored;
    if (convert) stored = std::move(bytes);
    std::string source = convert ? ConvertLineEnds(stored, "\r\n") : std::move(bytes);
    const std::string out = outs_.PathFor(file.relative);
    std::string problem;
    const auto send = [&](std::string_view text) {
      return convert ? Deliver(out, ConvertLineEnds(text, line_end), problem)
                     : Deliver(out, text, problem);
    };
    // Without a preview to make, the new source goes to its destination
    // from within BKA_SetSource: the host keeps no copy of it.
    if (!previews_.Active()) Host().source_sink = send;
    const MailStatus result = Render(file.path, std::move(source));
    Host().source_sink = nullptr;
    if (Host().new_source) {
      send(*Host().new_source);
    } else if (!Host().source_set) {
      if (convert) {
        Deliver(out, stored, problem);
      } else {
        Deliver(out, Host().mail_source, problem);
      }
    }
    WritePreview(file.relative, Shown(), problem);
    Finish(result, file.path, problem);
  }

  // What the host now shows: the new source, or the mail as it was. Valid
  // until the next mail is shown.
  static const std::string& Shown() {
    return Host().new_source ? *Host().new_source : Host().mail_source;
  }

  // Renders one mail; the result is in Host().
  MailStatus Render(const std::string& name, std::string source) {
    if (!PassableMail(name, source)) {
      Host().ShowMail(name, std::move(source));
      return MailStatus::MS_UNCHANGED;
    }
    return OpenInPlugIn(options_, plugin_, name, std::move(source));
  }

  void Finish(MailStatus result, const std::string& name, const std::string& problem) {
    if (!problem.empty()) result = MailStatus::MS_FAILED;
    ReportStatus(result, name, problem);
    if (result == MailStatus::MS_FAILED) status = Worse(status, kExitFailed);
  }

  // Every mail of an archive in turn; the output is an archive again, in the
  // same order and with the same envelope lines. A mail left alone, and a
  // part that is no mail, are written back as they were stored.
  void RenderArchive(const MailFile& file, const std::string& bytes) {
    std::string line_end;
    const std::vector<MboxMail> mails = SplitMbox(bytes, line_end);
    if (mails.size() > 1) previews_.UseFolder();
    std::string archive;
    archive.reserve(bytes.size() + bytes.size() / 8);
    for (std::size_t i = 0; i < mails.size(); ++i) {
      const std::string number = std::to_string(i + 1);
      const std::string name = file.path + "#" + number;
      if (!CheckMail(name, mails[i].mail)) {
        status = Worse(status, kExitBadInput);
        archive.append(mails[i].raw);
        continue;
      }
      const MailStatus result = Render(name, ConvertLineEnds(mails[i].mail, "\r\n"));
      if (Host().new_source) {
        AppendToMbox(archive, mails[i].envelope, *Host().new_source, line_end);
      } else {
        archive.append(mails[i].raw);
      }
      std::string problem;
      WritePreview(file.relative + "-" + number, Shown(), problem);
      Finish(result, name, problem);
    }
    std::string problem;
    if (!Deliver(outs_.PathFor(file.relative), archive, problem)) {
      ReportStatus(MailStatus::MS_FAILED, file.path, problem);
      status = Worse(status, kExitFailed);
    }
  }

  // The page of a mail, where --preview says; a failure is added to problem.
  void WritePreview(const std::string& relative, const std::string& shown, std::string& problem) {
    const std::string path = previews_.PathFor(WithoutUrlSyntax(relative));
    if (path.empty()) return;
    std::string failure;
    if (writer_.Write(path, PreviewPage(shown, Host().temp_folder), failure)) return;
    problem += (problem.empty() ? "" : "; ") + failure;
  }

  const HostOptions& options_;
  const PlugInSession& plugin_;
  bool several_;
  OutputPlaces outs_;
  OutputPlaces previews_;
  OutputWriter writer_;
};

}  // namespace

int RunRender(const HostOptions& options, const PlugInSession& plugin) {
  int collected = kExitOk;
  const std::vector<MailFile> mails = CollectMails(options.mails, collected);
  // Several files, or a folder of them: outputs go into folders.
  bool several = mails.size() > 1;
  for (const std::string& arg : options.mails) several = several || IsFolder(arg);
  RenderRun run(options, plugin, several);
  run.status = collected;
  const bool progress = mails.size() > 1 && StandardErrorIsTerminal();
  for (std::size_t i = 0; i < mails.size(); ++i) {
    if (progress) {
      // Built by append: GCC 12 sees a false overlap in "[" + std::string&& (-Wrestrict).
      std::string line = "[";
      line.append(std::to_string(i)).append("/").append(std::to_string(mails.size()));
      ShowProgressLine(line.append("] ").append(mails[i].path));
    }
    run.RenderFile(mails[i]);
  }
  ClearProgressLine();
  if (Host().blocks_out != 0) {
    Complain("warning: the plug-in left " + std::to_string(Host().blocks_out) +
             " host block(s) unfreed");
  }
  return run.status;
}

}  // namespace quendrix::host
