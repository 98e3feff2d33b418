#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "commands.h"
#include "hoststate.h"
#include "hostsystem.h"
#include "platform.h"
#include "preview.h"

namespace quendrix::host {

namespace {

constexpr int kMenuTypeMain = 3;

// The files to render: each MAIL, a folder standing for its files.
std::vector<std::string> CollectMails(const std::vector<std::string>& args, int& status) {
  std::vector<std::string> mails;
  for (const std::string& arg : args) {
    if (!IsFolder(arg)) {
      mails.push_back(arg);
      continue;
    }
    const std::vector<std::string> files = ListFilesRecursively(arg);
    if (files.empty()) {
      Complain("the folder " + arg + " holds no mail files");
      status = kExitBadInput;
    }
    mails.insert(mails.end(), files.begin(), files.end());
  }
  return mails;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A mail starts with a header field ("Name: value") or an mbox "From " line.
bool LooksLikeMail(const std::string& bytes) {
  if (bytes.find('\0') < 4096) return false;
  const std::size_t end = bytes.find_first_of("\r\n");
  const std::string first = bytes.substr(0, end);
  if (first.rfind("From ", 0) == 0) return true;
  const std::size_t colon = first.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(first[i]);
    if (c <= 32 || c >= 127) return false;
  }
  return true;
}

// Reads a mail file; a problem is named and gives false.
bool ReadMail(const std::string& path, std::string& bytes) {
  if (!platform::ReadWholeFile(path, bytes)) {
    Complain("cannot read the mail file " + path);
  } else if (bytes.empty()) {
    Complain("the mail file " + path + " is empty (0 bytes)");
  } else if (!LooksLikeMail(bytes)) {
    Complain(path + " is not a mail: it does not start with a header line");
  } else {
    return true;
  }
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
                        const std::string& path, std::string source) {
  Host().ShowMail(path, std::move(source));
  if (options.menu) {
    if (BkCommandCallback command = MenuCommand()) command(nullptr, 0);
  } else {
    plugin.Callbacks().OnOpenMail(path.c_str());
  }
  if (!Host().messages.empty()) return MailStatus::MS_FAILED;
  return Host().new_source ? MailStatus::MS_RENDERED : MailStatus::MS_UNCHANGED;
}

// Where one mail's output and preview go: files for one mail, one file per
// mail in folders for several, under unique names.
class OutputPlaces {
 public:
  OutputPlaces(const HostOptions& options, std::size_t mail_count)
      : options_(options), several_(mail_count > 1) {}

  bool Prepare() {
    for (const auto& folder : {options_.out, options_.preview}) {
      if (several_ && folder && !MakeFolders(*folder)) {
        Complain("cannot make the output folder " + *folder);
        return false;
      }
    }
    return true;
  }

  // "" when the source goes to standard output or nowhere.
  std::string OutPath(const std::string& mail) { return Place(options_.out, mail, ""); }
  std::string PreviewPath(const std::string& mail) {
    return Place(options_.preview, mail, ".html");
  }

 private:
  std::string Place(const std::optional<std::string>& option, const std::string& mail,
                    const std::string& suffix) {
    if (!option) return {};
    if (!several_) return *option;
    std::string name = BaseName(mail) + suffix;
    const int seen = ++names_[*option + name];
    if (seen > 1) name = std::to_string(seen) + "-" + name;
    return *option + PathSeparator() + name;
  }

  const HostOptions& options_;
  bool several_;
  std::map<std::string, int> names_;
};

// Writes what the host now shows: the new source, or the mail as it was.
bool WriteOutputs(OutputPlaces& places, const std::string& mail, bool several) {
  const std::string& shown = Host().new_source ? *Host().new_source : Host().mail_source;
  const std::string out = places.OutPath(mail);
  bool ok = true;
  if (!out.empty()) {
    if (!platform::WriteWholeFile(out, shown)) {
      Complain("cannot write " + out);
      ok = false;
    }
  } else if (!several) {
    WriteStandardOutput(shown);
  }
  const std::string preview = places.PreviewPath(mail);
  if (!preview.empty() &&
      !platform::WriteWholeFile(preview, PreviewPage(shown, Host().temp_folder))) {
    Complain("cannot write the preview " + preview);
    ok = false;
  }
  return ok;
}

void ReportStatus(MailStatus status, const std::string& mail) {
  static const char* const kWords[] = {"rendered", "unchanged", "failed"};
  std::fprintf(stderr, "%s: %s\n", kWords[static_cast<int>(status)], mail.c_str());
  std::fflush(stderr);
}

void ShowProgress(std::size_t done, std::size_t total, const std::string& mail) {
  std::fprintf(stderr, "\r\x1b[K[%zu/%zu] %s", done, total, mail.c_str());
  if (done == total) std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
}

int Worse(int a, int b) {
  if (a == kExitOk) return b;
  if (b == kExitOk) return a;
  return std::min(a, b);
}

}  // namespace

int RunRender(const HostOptions& options, const PlugInSession& plugin) {
  int status = kExitOk;
  const std::vector<std::string> mails = CollectMails(options.mails, status);
  OutputPlaces places(options, mails.size());
  if (!places.Prepare()) return kExitBadInput;
  const bool progress = mails.size() > 1 && StandardErrorIsTerminal();
  for (std::size_t i = 0; i < mails.size(); ++i) {
    if (progress) ShowProgress(i, mails.size(), mails[i]);
    std::string source;
    if (!ReadMail(mails[i], source)) {
      status = Worse(status, kExitBadInput);
      continue;
    }
    const MailStatus result = OpenInPlugIn(options, plugin, mails[i], std::move(source));
    if (progress) std::fputs("\r\x1b[K", stderr);
    ReportStatus(result, mails[i]);
    if (result == MailStatus::MS_FAILED) status = Worse(status, kExitFailed);
    if (!WriteOutputs(places, mails[i], mails.size() > 1)) status = Worse(status, kExitBadInput);
  }
  if (progress) ShowProgress(mails.size(), mails.size(), "");
  if (Host().blocks_out != 0) {
    Complain("warning: the plug-in left " + std::to_string(Host().blocks_out) +
             " host block(s) unfreed");
  }
  return status;
}

}  // namespace quendrix::host
