#include "host/batchrun.h"

#include <filesystem>

#include "host/hostsystem.h"
#include "host/mailcheck.h"
#include "host/mailshape.h"

namespace quendrix::host {

namespace {

// How much the host keeps of mails read ahead or waiting for their turn:
// enough for every worker to go on while one mail takes long, little
// beside the largest mail.
constexpr std::size_t kQueuedBytes = 16 << 20;
constexpr std::size_t kQueuedPerWorker = 256;
// A mail this large is not kept while its worker renders it, where it can
// be read again: the host would hold it beside the worker's copy and the
// new source.
constexpr std::size_t kLargeMail = 8 << 20;

std::uint64_t TotalBytes(const std::vector<MailFile>& files) {
  std::uint64_t total = 0;
  for (const MailFile& file : files) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file.path, error);
    if (error || file.path == "-") return 0;
    total += static_cast<std::uint64_t>(size);
  }
  return total;
}

// What the run does with what it read: another shard's mail takes its
// names only; bytes that are no mail, or a mail that holds a NUL, are kept
// as they are, with a word.
void Judge(BatchItem& item, bool mine) {
  if (!mine) {
    item.kind = BatchItem::Kind::BI_OTHER_SHARD;
    item.source = std::string();
    item.entry = StoredEntry();
  } else if (item.kind != BatchItem::Kind::BI_MAIL) {
    return;
  } else if (!(item.complaint = WhyNoMail(item.name, item.source)).empty()) {
    item.kind = BatchItem::Kind::BI_NOT_MAIL;
  } else if (!(item.complaint = NulWarning(item.name, item.source)).empty()) {
    item.kind = BatchItem::Kind::BI_NUL;
  }
}

}  // namespace

std::string ReadComplaint(const std::string& path, const std::string& reason) {
  if (path == "-") return "cannot read standard input: " + reason;
  return "cannot read the mail file " + path + ": " +
         (IsFolder(path) ? std::string("Is a directory") : reason);
}

bool ReadAgain(const BatchItem& item, BatchItem& into, std::string& reason) {
  InputReader input;
  if (!input.OpenAt(item.file->path, item.offset, reason)) return false;
  if (item.in_archive) {
    MboxReader archive(input);
    if (!archive.Next(into.entry)) reason = "it ended before the mail";
    into.source = std::move(into.entry.mail);
    into.entry.mail = std::string();
  } else {
    into.source = input.TakeRest();
  }
  if (input.Failed()) reason = input.Error();
  return reason.empty();
}

// The first line and the start of the next tell: "From sender" without a
// date is an envelope only before a header field.
bool StartsArchive(InputReader& input) {
  const auto lines_there = [&input](std::size_t count) {
    std::string_view text = input.Available();
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t length = LineLength(text, input.Ended());
      if (length == std::string_view::npos) return false;
      text.remove_prefix(length);
    }
    return true;
  };
  while (!lines_there(2)) input.Want(input.Available().size() + 1);
  return IsMbox(input.Available());
}

BatchRun::BatchRun(const std::vector<MailFile>& files, const BatchOptions& options,
                   WorkerPool& pool, BatchDelivery& delivery,
                   std::unique_ptr<InputReader> first_input)
    : files_(files),
      options_(options),
      pool_(pool),
      delivery_(delivery),
      first_input_(std::move(first_input)),
      queue_limit_(kQueuedPerWorker * WorkerCount(options.workers) + 2),
      progress_(options.progress) {
  counts_.total_bytes = TotalBytes(files);
  counts_.total_mails = options.shards == 1 ? files.size() : 0;
}

bool BatchRun::Mine() {
  ++mails_seen_;
  return (mails_seen_ - 1) % options_.shards == options_.shard - 1;
}

void BatchRun::Queue(BatchItem item) {
  Slot& slot = queue_.emplace_back();
  slot.ticket = next_ticket_++;
  slot.item = std::move(item);
  queued_bytes_ += slot.item.source.size();
  if (slot.item.kind == BatchItem::Kind::BI_MAIL) {
    BatchItem& mail = slot.item;
    const bool crlf = mail.in_archive || LineEndOf(mail.source) != "\r\n";
    pool_.Render(slot.ticket, mail.name, mail.source, crlf);
    // Handed over whole: a large mail goes, to be read again if need be.
    if (mail.source.size() >= kLargeMail && mail.file->path != "-") {
      if (!mail.in_archive) mail.line_end = std::string(LineEndOf(mail.source));
      queued_bytes_ -= mail.source.size();
      std::string().swap(mail.source);  // an assignment would keep the block
      mail.entry = StoredEntry();
      mail.let_go = true;
    }
  } else {
    slot.result.emplace();
    slot.result->status = MailStatus::MS_UNCHANGED;
  }
}

bool BatchRun::OpenNextFile() {
  const MailFile& file = files_[next_file_++];
  BatchItem item;
  item.file = &file;
  item.name = file.path;
  std::string reason;
  bool opened = true;
  if (first_input_) {
    input_ = std::move(first_input_);
  } else {
    input_ = std::make_unique<InputReader>();
    opened = input_->Open(file.path, reason);
  }
  if (opened && StartsArchive(*input_)) {
    archive_ = std::make_unique<MboxReader>(*input_);
    archive_file_ = &file;
    archive_number_ = 0;
    counts_.total_mails = 0;  // an archive's mails are counted as they come
    return NextFromArchive();
  }
  if (opened) item.source = input_->TakeRest();
  if (!opened || input_->Failed()) {
    item.kind = BatchItem::Kind::BI_UNREADABLE;
    item.complaint = ReadComplaint(file.path, opened ? input_->Error() : reason);
    item.source.clear();
  }
  bytes_before_ += input_->Offset();
  input_.reset();
  Judge(item, Mine());
  pending_.emplace(std::move(item));
  return true;
}

bool BatchRun::NextFromArchive() {
  BatchItem item;
  item.file = archive_file_;
  item.in_archive = true;
  const bool got = archive_->Next(item.entry);
  item.line_end = archive_->LineEnd();  // known once the first line is read
  if (!got) {
    item.kind = BatchItem::Kind::BI_ARCHIVE_END;
    item.name = archive_file_->path;
    item.read_failed = input_->Failed();
    if (item.read_failed) item.complaint = ReadComplaint(archive_file_->path, input_->Error());
    bytes_before_ += input_->Offset();
    archive_.reset();
    input_.reset();
    pending_.emplace(std::move(item));
    return true;
  }
  item.number = ++archive_number_;
  item.offset = archive_->EntryOffset();
  item.name = archive_file_->path + "#" + std::to_string(item.number);
  item.more_follow = archive_->HasMore();
  item.source = std::move(item.entry.mail);
  item.entry.mail = std::string();
  Judge(item, Mine());
  pending_.emplace(std::move(item));
  return true;
}

bool BatchRun::ReadNext() {
  if (archive_) return NextFromArchive();
  if (next_file_ >= files_.size()) return false;
  return OpenNextFile();
}

bool BatchRun::HasRoom() const {
  if (queue_.empty()) return true;
  return queued_bytes_ < kQueuedBytes && queue_.size() < queue_limit_;
}

void BatchRun::Count(const BatchItem& item, const MailResult& result) {
  switch (item.kind) {
    case BatchItem::Kind::BI_MAIL:
      if (result.status == MailStatus::MS_RENDERED) ++counts_.rendered;
      if (result.status == MailStatus::MS_UNCHANGED) ++counts_.unchanged;
      if (result.status == MailStatus::MS_FAILED) ++counts_.failed;
      break;
    case BatchItem::Kind::BI_NUL:
      ++counts_.unchanged;
      break;
    case BatchItem::Kind::BI_NOT_MAIL:
    case BatchItem::Kind::BI_UNREADABLE:
      ++counts_.skipped;
      break;
    case BatchItem::Kind::BI_OTHER_SHARD:
    case BatchItem::Kind::BI_ARCHIVE_END:
      break;
  }
}

void BatchRun::DeliverReady() {
  while (!queue_.empty() && queue_.front().result) {
    Slot slot = std::move(queue_.front());
    queue_.pop_front();
    queued_bytes_ -= slot.item.source.size();
    delivery_.Deliver(slot.item, *slot.result);
    Count(slot.item, *slot.result);
    counts_.bytes = bytes_before_ + (input_ ? input_->Offset() : 0);
    progress_.Update(counts_);
  }
}

// Reads ahead and hands out mails while there is room; a mail read waits
// in pending_ until a worker can take it.
void BatchRun::Fill(bool& more) {
  while (true) {
    if (!pending_) {
      if (!more || !HasRoom()) return;
      more = ReadNext();
      if (!pending_) return;
    }
    if (pending_->kind == BatchItem::Kind::BI_MAIL && !pool_.CanTake(pending_->source.size()))
      return;
    Queue(std::move(*pending_));
    pending_.reset();
  }
}

RunCounts BatchRun::Run() {
  progress_.Update(counts_);
  bool more = true;
  while (true) {
    Fill(more);
    DeliverReady();
    if (queue_.empty() && !pending_ && !more) break;
    if ((!queue_.empty() && queue_.front().result) || !pool_.Busy()) continue;
    for (auto& [ticket, result] : pool_.Wait()) {
      queue_[static_cast<std::size_t>(ticket - queue_.front().ticket)].result = std::move(result);
    }
  }
  counts_.bytes = bytes_before_;
  return counts_;
}

}  // namespace quendrix::host
