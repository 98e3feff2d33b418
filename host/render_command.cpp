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
#include "host/mbox.h"
#include "host/preview.h"
#include "platform/platform.h"

namespace quendrix::host {

namespace {

constexpr int kMenuTypeMain = 3;
constexpr char kStandardInput[] = "-";

int Worse(int a, int b) {
  if (a == kExitOk) return b;
  if (b == kExitOk) return a;
  return std::min(a, b);
}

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

// A mail starts with a header field ("Name: value", or "Name : value" in
// the obsolete form RFC 5322 section 4.5.3 lets readers accept). Only its
// first line is judged: a NUL further on is the body's business. A UTF-8
// byte-order mark before it is allowed, as some programs write one.
bool LooksLikeMail(const std::string& bytes) {
  const std::size_t start = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  const std::size_t end = bytes.find_first_of("\r\n", start);
  const std::string first = bytes.substr(start, end == std::string::npos ? end : end - start);
  if (first.find('\0') != std::string::npos) return false;
  const std::size_t colon = first.find(':');
  if (colon == std::string::npos) return false;
  std::size_t name_end = colon;
  while (name_end > 0 && (first[name_end - 1] == ' ' || first[name_end - 1] == '\t')) --name_end;
  if (name_end == 0) return false;
  for (std::size_t i = 0; i < name_end; ++i) {
    const unsigned char c = static_cast<unsigned char>(first[i]);
    if (c <= 32 || c >= 127) return false;
  }
  return true;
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
  if (bytes.empty()) {
    Complain("the mail file " + name + " is empty (0 bytes)");
  } else if (!LooksLikeMail(bytes)) {
    Complain(name + " is not a mail: it does not start with a header line");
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

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '/' || path.back() == PathSeparator());
}

// Where outputs and previews go: a file for one mail, or one file per mail
// in a folder. No two outputs of one run get the same path.
class OutputPlaces {
 public:
  OutputPlaces(const std::optional<std::string>& option, bool several, std::string suffix)
      : option_(option), suffix_(std::move(suffix)) {
    folder_mode_ = option_ && (several || EndsWithSeparator(*option_));
  }

  bool Active() const { return option_.has_value(); }
  bool FolderMode() const { return folder_mode_; }
  void UseFolder() { folder_mode_ = option_.has_value(); }

  // The path for a mail's output; "" when there is no option.
  std::string PathFor(const std::string& relative) {
    if (!option_) return {};
    if (!folder_mode_) return *option_;
    std::string folder = *option_;
    while (EndsWithSeparator(folder) && folder.size() > 1) folder.pop_back();
    const std::string wanted = folder + PathSeparator() + relative + suffix_;
    std::string path = wanted;
    // A name taken earlier in this run gets "2-", "3-" ... in front.
    for (int n = 2; !used_.insert(path).second; ++n) {
      const std::string parent = ParentFolder(wanted);
      path = parent + PathSeparator() + std::to_string(n) + "-" + BaseName(wanted);
    }
    return path;
  }

 private:
  const std::optional<std::string>& option_;
  std::string suffix_;
  bool folder_mode_ = false;
  std::set<std::string> used_;
};

// Writes a whole output file, making its folder first; false is reported.
bool WriteOutput(const std::string& path, std::string_view bytes, const char* what) {
  const std::string parent = ParentFolder(path);
  // A parent that exists as a file is left for the write to report.
  if (!parent.empty() && !platform::FileExists(parent) && !MakeFolders(parent)) {
    Complain(std::string("cannot make the folder ") + parent + " for " + what + " " + path + ": " +
             LastErrorText());
    return false;
  }
  std::string reason;
  if (WriteFileByRename(path, bytes, reason)) return true;
  Complain(std::string("cannot write ") + what + (*what != '\0' ? " " : "") + path + ": " + reason);
  return false;
}

void ReportStatus(MailStatus status, const std::string& mail) {
  static const char* const kWords[] = {"rendered", "unchanged", "failed"};
  ClearProgressLine();
  std::fprintf(stderr, "%s: %s\n", kWords[static_cast<int>(status)], mail.c_str());
  std::fflush(stderr);
}

class RenderRun {
 public:
  RenderRun(const HostOptions& options, const PlugInSession& plugin, bool several)
      : options_(options),
        plugin_(plugin),
        several_(several),
        outs_(options.out, several_, ""),
        previews_(options.preview, several_, ".html") {}

  int status = kExitOk;

  void RenderFile(const MailFile& file) {
    std::string bytes;
    if (!ReadInput(file.path, bytes)) {
      status = Worse(status, kExitBadInput);
      return;
    }
    if (IsMbox(bytes)) {
      RenderArchive(file, bytes);
      return;
    }
    const std::string name = file.path;
    if (!CheckMail(name, bytes)) {
      status = Worse(status, kExitBadInput);
      return;
    }
    const std::string out = outs_.PathFor(file.relative);
    const bool to_output = !out.empty() || (!several_ && !options_.out);
    // Without a preview to make, the new source goes to its destination
    // from within BKA_SetSource: the host keeps no copy of it.
    if (to_output && !previews_.Active()) {
      Host().source_sink = [&out](std::string_view text) {
        return out.empty() ? WriteStandardOutput(text) : WriteOutput(out, text, "");
      };
    }
    const std::string& shown = Render(name, std::move(bytes));
    Host().source_sink = nullptr;
    if (Host().source_set && !Host().new_source) {
      if (!Host().sink_ok) status = Worse(status, kExitBadInput);
    } else if (!out.empty()) {
      if (!WriteOutput(out, shown, "")) status = Worse(status, kExitBadInput);
    } else if (!several_ && !options_.out) {
      if (!WriteStandardOutput(shown)) status = Worse(status, kExitBadInput);
    }
    WritePreview(file.relative, shown);
  }

 private:
  // Renders one mail and gives what the host now shows: the new source, or
  // the mail as it was. Valid until the next mail is shown.
  const std::string& Render(const std::string& name, std::string source) {
    if (!PassableMail(name, source)) {
      Host().ShowMail(name, std::move(source));
      ReportStatus(MailStatus::MS_UNCHANGED, name);
      return Host().mail_source;
    }
    const MailStatus result = OpenInPlugIn(options_, plugin_, name, std::move(source));
    ReportStatus(result, name);
    if (result == MailStatus::MS_FAILED) status = Worse(status, kExitFailed);
    return Host().new_source ? *Host().new_source : Host().mail_source;
  }

  // Every mail of an archive in turn; the output is an archive again, in the
  // same order and with the same envelope lines. A part that is no mail is
  // reported and kept as it was.
  void RenderArchive(const MailFile& file, const std::string& bytes) {
    std::string line_end;
    const std::vector<MboxMail> mails = SplitMbox(bytes, line_end);
    if (mails.size() > 1) previews_.UseFolder();
    std::string archive;
    for (std::size_t i = 0; i < mails.size(); ++i) {
      const std::string name = file.path + "#" + std::to_string(i + 1);
      if (!CheckMail(name, mails[i].mail)) {
        status = Worse(status, kExitBadInput);
        AppendToMbox(archive, mails[i].envelope, mails[i].mail, line_end);
        continue;
      }
      const std::string& shown = Render(name, mails[i].mail);
      AppendToMbox(archive, mails[i].envelope, shown, line_end);
      WritePreview(file.relative + "#" + std::to_string(i + 1), shown);
    }
    const std::string out = outs_.PathFor(file.relative);
    if (!out.empty()) {
      if (!WriteOutput(out, archive, "")) status = Worse(status, kExitBadInput);
    } else if (!several_ && !options_.out) {
      if (!WriteStandardOutput(archive)) status = Worse(status, kExitBadInput);
    }
  }

  void WritePreview(const std::string& relative, const std::string& shown) {
    const std::string path = previews_.PathFor(relative);
    if (!path.empty() &&
        !WriteOutput(path, PreviewPage(shown, Host().temp_folder), "the preview")) {
      status = Worse(status, kExitBadInput);
    }
  }

  const HostOptions& options_;
  const PlugInSession& plugin_;
  bool several_;
  OutputPlaces outs_;
  OutputPlaces previews_;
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
