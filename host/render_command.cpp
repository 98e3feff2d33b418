#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/batchrun.h"
#include "host/childprocess.h"
#include "host/commands.h"
#include "host/errorlines.h"
#include "host/hoststate.h"
#include "host/hostsystem.h"
#include "host/mailcheck.h"
#include "host/mailshape.h"
#include "host/mbox.h"
#include "host/mboxwriter.h"
#include "host/openmail.h"
#include "host/outputfile.h"
#include "host/outputplaces.h"
#include "host/preview.h"
#include "platform/platform.h"

namespace quendrix::host {

namespace {

constexpr char kStandardInput[] = "-";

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

// Whether the bytes can be handed to the plug-in as a mail; if not, says why.
bool CheckMail(const std::string& name, const std::string& bytes) {
  const std::string why = WhyNoMail(name, bytes);
  if (!why.empty()) Complain(why);
  return why.empty();
}

bool PassableMail(const std::string& name, const std::string& bytes) {
  const std::string warning = NulWarning(name, bytes);
  if (!warning.empty()) Complain(warning);
  return warning.empty();
}

// Writes the outputs of a run, making their folders; a folder that cannot
// be made is named once, with the system's reason.
class OutputWriter {
 public:
  // False with the problem: "cannot write PATH: reason".
  bool Write(const std::string& path, std::string_view bytes, std::string& problem) {
    if (!MakeFolderFor(path, problem)) return false;
    std::string reason;
    if (WriteOutputFile(path, bytes, reason)) return true;
    problem = "cannot write " + path + ": " + reason;
    return false;
  }

  // Makes the folder an output goes into when it is missing; false with
  // the problem.
  bool MakeFolderFor(const std::string& path, std::string& problem) {
    const std::string parent = ParentFolder(path);
    // A parent that exists as a file is left for the write to report.
    if (parent.empty() || platform::FileExists(parent)) return true;
    std::string reason;
    const bool known = failed_folders_.count(parent) != 0;
    if (!known && MakeFolders(parent, reason)) return true;
    if (!known) Complain("cannot make the folder " + parent + ": " + reason);
    failed_folders_.insert(parent);
    problem = "cannot write " + path + ": its folder could not be made";
    return false;
  }

 private:
  std::set<std::string> failed_folders_;
};

// "rendered: MAIL", or "failed: MAIL (why)" when the plug-in did not say.
void ReportStatus(MailStatus status, const std::string& mail, const std::string& problem) {
  static const char* const kWords[] = {"rendered", "unchanged", "failed"};
  if (Quiet() && status != MailStatus::MS_FAILED) return;
  std::string line = kWords[static_cast<int>(status)];
  line.append(": ").append(mail);
  if (!problem.empty()) line.append(" (").append(problem).append(")");
  WriteErrorLine(line);
}

class RenderRun : public BatchDelivery {
 public:
  RenderRun(const HostOptions& options, const PlugInSession& plugin, bool several)
      : options_(options),
        plugin_(plugin),
        several_(several),
        outs_(options.out, several_, "", "the mails"),
        previews_(options.preview, several_, ".html", "the preview pages") {}

  int status = kExitOk;

  // One mail alone, rendered in this process; false when the file is an
  // archive after all, for a run of many mails (input then stands at its
  // start).
  bool RenderAlone(const MailFile& file, InputReader& input) {
    std::string reason;
    if (!input.Open(file.path, reason)) {
      Complain(ReadComplaint(file.path, reason));
      status = Worse(status, kExitBadInput);
      return true;
    }
    if (StartsArchive(input)) return false;
    std::string bytes = input.TakeRest();
    if (input.Failed()) {
      Complain(ReadComplaint(file.path, input.Error()));
      status = Worse(status, kExitBadInput);
    } else if (!CheckMail(file.path, bytes)) {
      status = Worse(status, kExitBadInput);
    } else {
      RenderMail(file, std::move(bytes));
    }
    return true;
  }

  // One thing of a run of many mails, in the input's order.
  void Deliver(const BatchItem& item, const MailResult& result) override {
    using Kind = BatchItem::Kind;
    if (item.kind != Kind::BI_ARCHIVE_END && !item.complaint.empty()) Complain(item.complaint);
    switch (item.kind) {
      case Kind::BI_UNREADABLE:
        status = Worse(status, kExitBadInput);
        break;
      case Kind::BI_NOT_MAIL:
        status = Worse(status, kExitBadInput);
        if (item.in_archive) WriteEntry(item, nullptr);
        break;
      case Kind::BI_OTHER_SHARD:
        TakeNames(item);
        break;
      case Kind::BI_ARCHIVE_END:
        EndArchive(item);
        break;
      case Kind::BI_NUL:
      case Kind::BI_MAIL:
        DeliverMail(item, result);
        break;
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

  // The page of a mail, where --preview says; a failure is added to problem.
  void WritePreview(const std::string& relative, const std::string& shown, std::string& problem) {
    const std::string path = previews_.PathFor(WithoutUrlSyntax(relative));
    if (path.empty()) return;
    std::string failure;
    if (writer_.Write(path, PreviewPage(shown, Host().temp_folder), failure)) return;
    problem += (problem.empty() ? "" : "; ") + failure;
  }

  // A mail of a run of many, rendered by a worker: its output, its page,
  // its status line, after the lines the worker wrote for it.
  void DeliverMail(const BatchItem& given, const MailResult& result) {
    WriteErrorLines(result.lines);
    std::string problem;
    if (!result.failure.empty())
      problem = "the worker rendering it " + result.failure + "; the mail is kept as it was";
    const std::string* made = result.new_source ? &*result.new_source : nullptr;
    // A large mail let go while it was rendered is read again when it is
    // written as it was.
    BatchItem again;
    if (given.let_go && made == nullptr) {
      again = given;
      std::string reason;
      if (!ReadAgain(given, again, reason)) {
        Finish(MailStatus::MS_FAILED, given.name,
               "cannot read it again to write it as it was: " + reason);
        return;
      }
    }
    const BatchItem& item = given.let_go && made == nullptr ? again : given;
    if (item.in_archive) {
      if (item.number == 1 && item.more_follow) previews_.UseFolder();
      WriteEntry(item, made);
      WriteBatchPreview(item, made, item.file->relative + "-" + std::to_string(item.number),
                        problem);
    } else {
      const std::string out = outs_.PathFor(item.file->relative);
      const std::string_view line_end = given.let_go ? given.line_end : LineEndOf(item.source);
      if (made == nullptr) {
        Deliver(out, item.source, problem);
      } else if (line_end != "\r\n") {
        Deliver(out, ConvertLineEnds(*made, line_end), problem);
      } else {
        Deliver(out, *made, problem);
      }
      WriteBatchPreview(item, made, item.file->relative, problem);
    }
    const MailStatus shown =
        item.kind == BatchItem::Kind::BI_NUL ? MailStatus::MS_UNCHANGED : result.status;
    Finish(shown, item.name, problem);
  }

  void WriteBatchPreview(const BatchItem& item, const std::string* made,
                         const std::string& relative, std::string& problem) {
    if (!previews_.Active()) return;
    // The page shows what the plug-in was shown, as the host's own render does.
    WritePreview(relative, made != nullptr ? *made : ConvertLineEnds(item.source, "\r\n"), problem);
  }

  // The names a mail of another shard would take, so that this shard's
  // outputs are named as in the whole run.
  void TakeNames(const BatchItem& item) {
    if (item.in_archive) {
      if (item.number == 1 && item.more_follow) previews_.UseFolder();
      previews_.PathFor(WithoutUrlSyntax(item.file->relative + "-" + std::to_string(item.number)));
      OpenArchive(item);
      return;
    }
    outs_.PathFor(item.file->relative);
    previews_.PathFor(WithoutUrlSyntax(item.file->relative));
  }

  // The archive's output opens with its first entry: a file, standard
  // output, or nowhere.
  void OpenArchive(const BatchItem& item) {
    if (archive_file_ == item.file) return;
    archive_file_ = item.file;
    archive_out_.reset();
    archive_problem_.clear();
    const std::string out = outs_.PathFor(item.file->relative);
    if (out.empty() && (several_ || options_.out)) return;
    std::string reason;
    if (!out.empty() && writer_.MakeFolderFor(out, archive_problem_)) {
      archive_out_ = std::make_unique<OutputStream>();
      if (!archive_out_->Open(out, reason)) {
        archive_problem_ = "cannot write " + out + ": " + reason;
        archive_out_.reset();
      }
    }
    archive_path_ = out;
    archive_writer_ = std::make_unique<MboxWriter>(
        [this](std::string_view bytes) {
          std::string failure;
          if (archive_out_ ? archive_out_->Write(bytes, failure)
                           : SendToStandardOutput(bytes, failure))
            return true;
          archive_problem_ = archive_out_ ? "cannot write " + archive_path_ + ": " + failure
                                          : "cannot write to standard output: " + failure;
          return false;
        },
        item.line_end);
    if (!archive_problem_.empty()) archive_writer_.reset();
  }

  // An entry of the archive's output: the plug-in's new source, or the
  // entry as it was stored.
  void WriteEntry(const BatchItem& item, const std::string* made) {
    OpenArchive(item);
    if (!archive_writer_) return;
    if (made != nullptr) {
      archive_writer_->Write(item.entry.envelope, *made);
    } else if (item.entry.stored) {
      archive_writer_->WriteStored(*item.entry.stored);
    } else {
      for (const std::string* piece :
           {&item.entry.envelope, &item.entry.envelope_end, &item.source, &item.entry.separator})
        archive_writer_->WriteStored(*piece);
    }
  }

  // The archive has been read: its output takes its place, whole, unless
  // it could not be read or written to its end.
  void EndArchive(const BatchItem& item) {
    if (archive_file_ != item.file) OpenArchive(item);  // an archive of no mail of this shard
    std::string problem = archive_problem_;
    if (archive_writer_ && !archive_writer_->Flush()) problem = archive_problem_;
    if (item.read_failed) {
      Complain(item.complaint + "; " +
               (archive_out_ ? archive_path_ + " is left as it was" : "the output lacks its end"));
      status = Worse(status, kExitBadInput);
    } else if (problem.empty() && archive_out_ && !archive_out_->Finish(problem)) {
      problem = "cannot write " + archive_path_ + ": " + problem;
    }
    if (!problem.empty() && !item.read_failed) {
      ReportStatus(MailStatus::MS_FAILED, item.file->path, problem);
      status = Worse(status, kExitFailed);
    }
    archive_writer_.reset();
    archive_out_.reset();
    archive_file_ = nullptr;
  }

  const HostOptions& options_;
  const PlugInSession& plugin_;
  bool several_;
  OutputPlaces outs_;
  OutputPlaces previews_;
  OutputWriter writer_;
  // The output of the archive being written, in a run of many mails.
  const MailFile* archive_file_ = nullptr;
  std::string archive_path_;
  std::unique_ptr<OutputStream> archive_out_;
  std::unique_ptr<MboxWriter> archive_writer_;
  std::string archive_problem_;
};

void WarnOfUnfreedBlocks() {
  if (Host().blocks_out != 0) {
    Complain("warning: the plug-in left " + std::to_string(Host().blocks_out) +
             " host block(s) unfreed");
  }
}

}  // namespace

// A run of one mail is rendered in this process, as the mail program does;
// a run of many (several files, a folder, an archive), or one that asks
// for workers or a time limit, in worker processes.
int RunRender(const HostOptions& options, const PlugInSession& plugin) {
  int collected = kExitOk;
  const std::vector<MailFile> mails = CollectMails(options.mails, collected);
  // Several files, or a folder of them: outputs go into folders.
  bool several = mails.size() > 1;
  for (const std::string& arg : options.mails) several = several || IsFolder(arg);
  RenderRun run(options, plugin, several);
  run.status = collected;
  auto first_input = std::make_unique<InputReader>();
  if (mails.size() == 1 && !several && !options.jobs && !options.timeout && !options.shard &&
      run.RenderAlone(mails.front(), *first_input)) {
    WarnOfUnfreedBlocks();
    return run.status;
  }
  if (mails.size() != 1 || several || options.jobs || options.timeout || options.shard)
    first_input.reset();
  BatchOptions batch;
  batch.workers = options.workers;
  batch.timeout_seconds = options.timeout_seconds;
  batch.shard = options.shard_number;
  batch.shards = options.shard_count;
  batch.progress = !options.quiet && StandardErrorIsTerminal();
  WorkerPool pool(OwnProgramPath(), WorkerArguments(options, Host().temp_folder), batch.workers,
                  batch.timeout_seconds);
  BatchRun batch_run(mails, batch, pool, run, std::move(first_input));
  const RunCounts counts = batch_run.Run();
  ClearProgressLine();
  if (!options.quiet) Notify(SummaryText(counts, batch_run.Seconds()));
  return run.status;
}

}  // namespace quendrix::host
