// A render of many mails: the files, folders and archives of the command
// line read one mail at a time, the mails rendered in worker processes
// (-j), and every mail handed back in the order of the input, so that the
// outputs, their names and the status lines do not depend on how many
// workers there were.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/inputreader.h"
#include "host/mboxreader.h"
#include "host/progress.h"
#include "host/workerframe.h"
#include "host/workerpool.h"

namespace quendrix::host {

// One file to render, and its place below an output folder: its path below
// the folder argument it was found in, or its own name.
struct MailFile {
  std::string path;
  std::string relative;
};

// One thing of the input, in its order.
struct BatchItem {
  enum class Kind {
    BI_MAIL,         // a mail for the plug-in
    BI_NUL,          // a mail that holds a NUL: kept as it is, with a warning
    BI_NOT_MAIL,     // bytes that are no mail: a complaint; an archive keeps them
    BI_UNREADABLE,   // a file that could not be read: a complaint
    BI_OTHER_SHARD,  // a mail of another shard: it takes its output name, nothing more
    BI_ARCHIVE_END,  // the archive of the items before it has ended
  };
  Kind kind = Kind::BI_MAIL;
  const MailFile* file = nullptr;
  std::string name;       // the mail in status lines: its path, or ARCHIVE#N
  std::string source;     // its bytes, unquoted
  std::string complaint;  // said when the item is handed back (the kinds but BI_MAIL)
  // For a mail of an archive: its entry as it was stored (the mail is in
  // source), its number (1 for the first), the archive's line end, whether
  // more mails follow it.
  bool in_archive = false;
  StoredEntry entry;
  std::uint64_t number = 0;
  std::string line_end;
  bool more_follow = false;
  // A large mail of a file is let go once its worker has it, and read
  // again from offset in its file when it is needed (it came back
  // unchanged, or failed); line_end is then its own line end.
  std::uint64_t offset = 0;
  bool let_go = false;
  // For BI_ARCHIVE_END: the archive could not be read to its end (the
  // complaint says why), so its output would lack mails.
  bool read_failed = false;
};

// Whether the input, at its start, opens an mbox archive (it reads the
// first lines to tell).
bool StartsArchive(InputReader& input);
// "cannot read the mail file PATH: reason" ("standard input" for "-").
std::string ReadComplaint(const std::string& path, const std::string& reason);

// A mail let go (BatchItem::let_go) as it was read: into.source, and for a
// mail of an archive into.entry. False with the reason.
bool ReadAgain(const BatchItem& item, BatchItem& into, std::string& reason);

// What the render command does with each item, in the input's order.
class BatchDelivery {
 public:
  virtual ~BatchDelivery() = default;
  // result is what the plug-in made of a BI_MAIL item (for the others it
  // says unchanged, or failed for a mail the run could not render).
  virtual void Deliver(const BatchItem& item, const MailResult& result) = 0;
};

struct BatchOptions {
  unsigned workers = 1;
  unsigned timeout_seconds = 0;
  // --shard K/N: the mails whose number in the run (1 for the first) is
  // K, K + N, K + 2N ...; N 1 takes them all.
  unsigned shard = 1;
  unsigned shards = 1;
  bool progress = false;  // a progress line on the terminal
};

class BatchRun {
 public:
  // first_input: the first file, opened already (the host read its start
  // to tell whether it is an archive), or nullptr.
  BatchRun(const std::vector<MailFile>& files, const BatchOptions& options, WorkerPool& pool,
           BatchDelivery& delivery, std::unique_ptr<InputReader> first_input = nullptr);
  // Renders everything; the counts of what happened.
  RunCounts Run();
  // Since the run began.
  double Seconds() const { return progress_.Seconds(); }

 private:
  struct Slot {
    std::uint64_t ticket = 0;
    BatchItem item;
    std::optional<MailResult> result;
  };

  // Reads the next item of the input into pending_; false when the input
  // has no more.
  bool ReadNext();
  void Fill(bool& more);
  bool NextFromArchive();
  bool OpenNextFile();
  void Queue(BatchItem item);
  bool Mine();  // whether the next mail belongs to this shard (and counts it)
  bool HasRoom() const;
  void DeliverReady();
  void Count(const BatchItem& item, const MailResult& result);

  const std::vector<MailFile>& files_;
  BatchOptions options_;
  WorkerPool& pool_;
  BatchDelivery& delivery_;
  std::size_t next_file_ = 0;
  std::unique_ptr<InputReader> first_input_;
  std::unique_ptr<InputReader> input_;
  std::unique_ptr<MboxReader> archive_;
  const MailFile* archive_file_ = nullptr;
  std::uint64_t archive_number_ = 0;
  std::uint64_t mails_seen_ = 0;  // of the whole run, for --shard
  std::size_t queue_limit_;
  std::deque<Slot> queue_;
  std::optional<BatchItem> pending_;
  std::uint64_t next_ticket_ = 0;
  std::size_t queued_bytes_ = 0;
  std::uint64_t bytes_before_ = 0;  // of the inputs done
  RunCounts counts_;
  ProgressDisplay progress_;
};

}  // namespace quendrix::host
