#include "util/linelist.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/platform.h"

namespace quendrix {

namespace {

// Lines at least this long get a buffer of their own (moved in when the
// caller hands over a std::string); shorter ones share growing chunks.
constexpr std::size_t kOwnBufferLine = 1024;
constexpr std::size_t kFirstChunk = 256;
constexpr std::size_t kLargestChunk = 256 * 1024;

// Calls line(start, size) for each line of text, split as SetText says, in
// one pass. memchr finds the next LF; the CRs are looked for only before it.
// The LF found is kept until the lines pass it, so a text of lone CRs (no
// LF at all) is still searched once, not once per line.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine line) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t start = 0;
  std::size_t lf = 0;
  bool lf_known = false;
  while (start < size) {
    if (!lf_known || lf < start) {
      const void* found = std::memchr(data + start, '\n', size - start);
      lf = found == nullptr ? size
                            : static_cast<std::size_t>(static_cast<const char*>(found) - data);
      lf_known = true;
    }
    const void* cr_found = lf == start ? nullptr : std::memchr(data + start, '\r', lf - start);
    if (cr_found != nullptr) {
      const std::size_t cr = static_cast<std::size_t>(static_cast<const char*>(cr_found) - data);
      line(start, cr - start);
      start = cr + 1;
      if (start == lf) ++start;  // CR LF
      continue;
    }
    if (lf == size) {
      line(start, size - start);
      return;
    }
    line(start, lf - start);
    start = lf + 1;
  }
}

}  // namespace

TLineList::TLineList(TLineList&& other) noexcept
    : store_(std::move(other.store_)), first_(other.first_), count_(other.count_) {
  other.first_ = 0;
  other.count_ = 0;
}

TLineList& TLineList::operator=(TLineList&& other) noexcept {
  if (this != &other) {
    store_ = std::move(other.store_);
    first_ = other.first_;
    count_ = other.count_;
    other.first_ = 0;
    other.count_ = 0;
  }
  return *this;
}

TLineList::Store& TLineList::Own() {
  if (!store_) {
    store_ = std::make_shared<Store>();
    first_ = 0;
    count_ = 0;
    return *store_;
  }
  if (store_.use_count() > 1) {
    auto fresh = std::make_shared<Store>();
    const auto from = store_->entries.begin() + static_cast<std::ptrdiff_t>(first_);
    fresh->entries.assign(from, from + static_cast<std::ptrdiff_t>(count_));
    AdoptBuffersOf(*fresh, *store_);
    store_ = std::move(fresh);
    first_ = 0;
    return *store_;
  }
  Store& store = *store_;
  if (first_ != 0 || first_ + count_ != store.entries.size()) {
    const auto begin = store.entries.begin();
    const auto from = begin + static_cast<std::ptrdiff_t>(first_);
    const auto to = from + static_cast<std::ptrdiff_t>(count_);
    store.entries.erase(to, store.entries.end());
    store.entries.erase(begin, from);
    first_ = 0;
  }
  return store;
}

TLineList::Entry TLineList::MakeEntry(const char* data, std::size_t size, bool crlf_follows) {
  if (size > kMaxLine) throw std::length_error("line of 1 GiB or more");
  const bool ends_in_blank = size > 0 && static_cast<unsigned char>(data[size - 1]) <= 32;
  return {data, static_cast<std::uint32_t>(size) | (crlf_follows ? kCrLfFollows : 0u) |
                    (ends_in_blank ? kEndsInBlank : 0u)};
}

TLineList::Entry TLineList::Keep(Store& store, std::string&& line) {
  if (line.size() < kOwnBufferLine) return Keep(store, std::string_view(line));
  auto buffer = std::make_shared<std::string>(std::move(line));
  store.own.push_back(buffer);
  return MakeEntry(buffer->data(), buffer->size());
}

// Chunks are filled only within the capacity they were made with, so the
// bytes of a kept line never move.
TLineList::Entry TLineList::Keep(Store& store, std::string_view line) {
  if (line.size() >= kOwnBufferLine) return Keep(store, std::string(line));
  std::string* chunk = store.own.empty() ? nullptr : store.own.back().get();
  if (chunk == nullptr || chunk->capacity() - chunk->size() < line.size() ||
      chunk->capacity() < kFirstChunk) {
    const std::size_t last = chunk == nullptr ? 0 : chunk->capacity();
    const std::size_t capacity =
        std::max(line.size(), std::clamp(last * 2, kFirstChunk, kLargestChunk));
    auto fresh = std::make_shared<std::string>();
    fresh->reserve(capacity);
    store.own.push_back(fresh);
    chunk = fresh.get();
  }
  const char* data = chunk->data() + chunk->size();
  chunk->append(line);
  return MakeEntry(data, line.size());
}

void TLineList::AddForeign(Store& store, const std::vector<Buffer>& buffers) {
  store.foreign.insert(store.foreign.end(), buffers.begin(), buffers.end());
  if (store.foreign.size() <= 2 * store.foreign_unique + 16) return;
  std::sort(store.foreign.begin(), store.foreign.end());
  store.foreign.erase(std::unique(store.foreign.begin(), store.foreign.end()), store.foreign.end());
  store.foreign_unique = store.foreign.size();
}

void TLineList::AdoptBuffersOf(Store& store, const Store& other) {
  AddForeign(store, other.foreign);
  AddForeign(store, std::vector<Buffer>(other.own.begin(), other.own.end()));
}

void TLineList::Set(int index, std::string line) {
  Store& store = Own();
  const Entry entry = Keep(store, std::move(line));
  Entry& old = store.entries[static_cast<std::size_t>(index)];
  old = entry;
}

void TLineList::Add(std::string line) {
  Store& store = Own();
  store.entries.push_back(Keep(store, std::move(line)));
  ++count_;
}

void TLineList::Add(std::string_view line) {
  Store& store = Own();
  store.entries.push_back(Keep(store, line));
  ++count_;
}

void TLineList::Insert(int index, std::string line) {
  Store& store = Own();
  const Entry entry = Keep(store, std::move(line));
  store.entries.insert(store.entries.begin() + index, entry);
  ++count_;
}

void TLineList::Delete(int index) {
  if (count_ == 1) {
    Clear();
    return;
  }
  if (index == 0) {
    ++first_;
    --count_;
    return;
  }
  if (static_cast<std::size_t>(index) + 1 == count_) {
    --count_;
    return;
  }
  Store& store = Own();
  store.entries.erase(store.entries.begin() + index);
  --count_;
}

void TLineList::Clear() {
  store_.reset();
  first_ = 0;
  count_ = 0;
}

void TLineList::Reserve(std::size_t count) {
  Own().entries.reserve(count);
}

void TLineList::AddLines(const TLineList& other) {
  AddRange(other, 0, other.Count());
}

void TLineList::AddRange(const TLineList& other, int first, int last) {
  if (first >= last) return;
  // A list with room reserved keeps it: sharing would drop the room, and
  // the lines that follow would grow a store of their own from nothing.
  if (count_ == 0 && !store_ && this != &other) {
    store_ = other.store_;
    first_ = other.first_ + static_cast<std::size_t>(first);
    count_ = static_cast<std::size_t>(last - first);
    return;
  }
  InsertRange(Count(), other, first, last);
}

void TLineList::InsertLines(int index, const TLineList& other) {
  InsertRange(index, other, 0, other.Count());
}

// Lines first .. last - 1 of other (which may be this list) before index.
// The entries go straight from other's store into this one; only when both
// are the same store, which Own() may change under them, are they copied
// aside first.
void TLineList::InsertRange(int index, const TLineList& other, int first, int last) {
  if (first >= last) return;
  // Held so that other's entries and buffers outlive the changes below.
  const std::shared_ptr<Store> source = other.store_;
  const auto n = static_cast<std::ptrdiff_t>(last - first);
  const auto from = source->entries.begin() + static_cast<std::ptrdiff_t>(other.first_ + first);
  if (source == store_) {
    const std::vector<Entry> added(from, from + n);
    Store& store = Own();
    store.entries.insert(store.entries.begin() + index, added.begin(), added.end());
  } else {
    Store& store = Own();
    AdoptBuffersOf(store, *source);
    store.entries.insert(store.entries.begin() + index, from, from + n);
  }
  count_ += static_cast<std::size_t>(n);
}

void TLineList::AddRangeTrimmedRight(const TLineList& other, int first, int last) {
  if (first >= last) return;
  const Entry* from = other.store_->entries.data() + other.first_;
  bool clean = true;
  for (int i = first; i < last && clean; ++i) clean = !from[i].EndsInBlank();
  if (clean) {
    AddRange(other, first, last);
    return;
  }
  const std::size_t at = count_;
  InsertRange(Count(), other, first, last);
  // InsertRange left the store this list's alone, starting at first_ == 0.
  for (std::size_t i = at; i < count_; ++i) {
    Entry& e = store_->entries[i];
    if (!e.EndsInBlank()) continue;
    std::size_t size = e.Size();
    while (size > 0 && static_cast<unsigned char>(e.data[size - 1]) <= 32) --size;
    e = MakeEntry(e.data, size);
  }
}

std::size_t TLineList::TextSize() const {
  std::size_t total = 2 * count_;
  for (std::size_t i = 0; i < count_; ++i) total += store_->entries[first_ + i].Size();
  return total;
}

// Lines that follow one another in their buffer with CR LF between them, as
// the untouched lines of a mail read from text do, make one run.
template <typename OnRun>
void TLineList::ForEachRun(OnRun run) const {
  if (!store_) return;
  const Entry* e = store_->entries.data() + first_;
  const Entry* const end = e + count_;
  while (e != end) {
    const char* const start = e->data;
    while (e + 1 != end && e->CrLfFollows() && e[1].data == e->data + e->Size() + 2) ++e;
    run(std::string_view(start, static_cast<std::size_t>(e->data + e->Size() - start)));
    ++e;
  }
}

// Reserved, then appended: a resize would zero every byte first.
void TLineList::AppendText(std::string& out) const {
  out.reserve(out.size() + TextSize());
  ForEachRun([&out](std::string_view run) {
    out.append(run);
    out.append("\r\n", 2);
  });
}

TLineList::TTextRuns TLineList::TextRuns() const {
  TTextRuns text;
  if (!store_) return text;
  ForEachRun([&text](std::string_view run) {
    text.runs.push_back(run);
    text.size += run.size() + 2;
  });
  text.buffers = store_->foreign;
  text.buffers.insert(text.buffers.end(), store_->own.begin(), store_->own.end());
  return text;
}

void TLineList::TTextRuns::AppendTo(std::string& out) const {
  out.reserve(out.size() + size);
  for (const std::string_view run : runs) {
    out.append(run);
    out.append("\r\n", 2);
  }
}

std::optional<std::string_view> TLineList::ContiguousText() const {
  if (count_ == 0) return std::nullopt;
  const Entry* e = store_->entries.data() + first_;
  const Entry* const last = e + count_ - 1;
  const char* const start = e->data;
  for (; e != last; ++e) {
    if (!e->CrLfFollows() || e[1].data != e->data + e->Size() + 2) return std::nullopt;
  }
  return std::string_view(start, static_cast<std::size_t>(last->data + last->Size() - start));
}

std::string TLineList::Text() const {
  std::string text;
  AppendText(text);
  return text;
}

void TLineList::SetText(std::string_view text) {
  SetText(std::string(text));
}

void TLineList::SetText(std::string&& text) {
  Clear();
  if (text.empty()) return;
  const auto owner = std::make_shared<const std::string>(std::move(text));
  SplitInto(owner, *owner);
}

void TLineList::SetTextView(std::string_view text) {
  Clear();
  if (text.empty()) return;
  SplitInto(nullptr, text);
}

void TLineList::SetTextView(std::string_view text, std::shared_ptr<const void> owner) {
  Clear();
  if (text.empty()) return;
  SplitInto(owner, text);
}

void TLineList::AddText(std::string_view text) {
  if (text.empty()) return;
  const auto owner = std::make_shared<const std::string>(text);
  SplitInto(owner, *owner);
}

// Appends the lines of text in one pass. The entries are reserved from a
// guess of the line count (mail lines are rarely under 40 bytes) and grow
// as a vector does when the guess is short.
void TLineList::SplitInto(const Buffer& keep_alive, std::string_view text) {
  Store& store = Own();
  const std::size_t guess = store.entries.size() + text.size() / 40 + 1;
  const bool reserved = store.entries.capacity() < guess;
  if (reserved) {
    store.entries.reserve(std::max(guess, 2 * store.entries.size()));
    platform::AdviseLargeBuffer(store.entries.data(), store.entries.capacity() * sizeof(Entry));
  }
  if (keep_alive != nullptr) AddForeign(store, {keep_alive});
  const char* data = text.data();
  const std::size_t before = store.entries.size();
  const std::size_t text_size = text.size();
  ForEachLine(text, [&](std::size_t start, std::size_t size) {
    const std::size_t after = start + size;
    const bool crlf = text_size - after >= 2 && data[after] == '\r' && data[after + 1] == '\n';
    store.entries.push_back(MakeEntry(data + start, size, crlf));
  });
  count_ += store.entries.size() - before;
  // The guess is mostly high: the room it left beyond the last entry goes.
  if (!reserved) return;
  platform::ReleaseLargeBufferTail(store.entries.data(), store.entries.size() * sizeof(Entry),
                                   store.entries.capacity() * sizeof(Entry));
}

std::vector<std::string> TLineList::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(count_);
  for (std::string_view line : *this) lines.emplace_back(line);
  return lines;
}

// A list is mostly compared with the one it was read as: the same entries,
// or entries showing the same bytes, need no look at the bytes.
bool operator==(const TLineList& a, const TLineList& b) {
  if (a.count_ != b.count_) return false;
  if (a.count_ == 0 || (a.store_ == b.store_ && a.first_ == b.first_)) return true;
  const TLineList::Entry* x = a.store_->entries.data() + a.first_;
  const TLineList::Entry* y = b.store_->entries.data() + b.first_;
  for (std::size_t i = 0; i < a.count_; ++i) {
    const bool same_bytes = x[i].data == y[i].data && x[i].Size() == y[i].Size();
    if (!same_bytes && TLineList::View(x[i]) != TLineList::View(y[i])) return false;
  }
  return true;
}

}  // namespace quendrix
