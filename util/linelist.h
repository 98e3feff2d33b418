// An ordered list of byte strings: the lines of a mail, a header or a body.
//
// A line is a view of bytes that some buffer owns. The list shares its
// entries and buffers with the lists it was copied or cut from, and only
// lines that are really added or changed get new bytes: loading a mail keeps
// one buffer and one small entry per line; a copy, or a range of another
// list taken into an empty one, costs no entries at all. The first change of
// a shared list gives it entries of its own (copy on write), still pointing
// at the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/indexiterator.h"

namespace quendrix {

class TLineList {
 public:
  TLineList() = default;
  explicit TLineList(std::string_view text) { SetText(text); }
  TLineList(const TLineList& other) = default;
  TLineList(TLineList&& other) noexcept;
  TLineList& operator=(const TLineList& other) = default;
  TLineList& operator=(TLineList&& other) noexcept;
  ~TLineList() = default;

  int Count() const { return static_cast<int>(count_); }
  bool Empty() const { return count_ == 0; }
  // A view of one line; it stays valid until that line is replaced or
  // deleted, or the list is cleared, assigned or destroyed. Const, so that
  // `list[i] = "x"` does not compile: use Set.
  const std::string_view operator[](int index) const {
    return View(store_->entries[first_ + static_cast<std::size_t>(index)]);
  }
  // The last line; the list must not be empty.
  std::string_view Back() const { return (*this)[Count() - 1]; }

  void Set(int index, std::string line);
  void Add(std::string line);
  void Add(std::string_view line);
  void Add(const char* line) { Add(std::string_view(line)); }
  void Insert(int index, std::string line);
  // Removing the first or the last line of a shared list only narrows it.
  void Delete(int index);
  void Clear();
  void Reserve(std::size_t count);
  void AddLines(const TLineList& other);
  // Appends lines first .. last - 1 of other. Into an empty list without
  // reserved room this shares other's entries instead of copying them.
  void AddRange(const TLineList& other, int first, int last);
  // Appends lines first .. last - 1 of other without their trailing bytes
  // of codes 0-32; the lines still show other's bytes, only shorter. Into an
  // empty list, when no line has such bytes, other's entries are shared.
  void AddRangeTrimmedRight(const TLineList& other, int first, int last);
  // Inserts every line of other before index, in order.
  void InsertLines(int index, const TLineList& other);

  // Every line followed by CR LF, the last one included. An entry that
  // itself holds CR LF simply becomes several lines of the text.
  std::string Text() const;
  // Appends the text form to out.
  void AppendText(std::string& out) const;
  // The size of the text form in bytes.
  std::size_t TextSize() const;
  // The bytes from the first line's start to the last line's end, when every
  // line stands right after the one before in one buffer with CR LF between
  // them, as the lines of a mail read from text do; empty otherwise, and for
  // an empty list. A decoder that skips line breaks can read them at once.
  std::optional<std::string_view> ContiguousText() const;

  // The text form as runs of the buffers it is made of, each to be followed
  // by CR LF, with those buffers kept alive: a caller can let the list go
  // before it writes them, so that the entries are never alive beside the
  // text written.
  struct TTextRuns {
    std::vector<std::string_view> runs;
    std::vector<std::shared_ptr<const void>> buffers;
    std::size_t size = 0;  // of the text form
    void AppendTo(std::string& out) const;
  };
  TTextRuns TextRuns() const;
  // Replaces the list with the lines of text, split at CR LF, at a lone CR
  // and at a lone LF. A final line break adds no empty line:
  // "a\r\nb" and "a\r\nb\r\n" both give {"a", "b"}; "" gives {}.
  // The string_view form copies text once; the std::string&& form takes the
  // string over and copies nothing.
  void SetText(std::string_view text);
  void SetText(std::string&& text);
  void SetText(const char* text) { SetText(std::string_view(text)); }
  // Replaces the list with the lines of text, split as by SetText, without
  // copying text: the caller keeps those bytes alive and unchanged for as
  // long as this list, or any list copied or cut from it, exists. For a
  // mail held by someone else until the work on it is done.
  void SetTextView(std::string_view text);
  // As above, the bytes held alive by owner, which the lines and every
  // list copied or cut from them share: the bytes go when the last of them
  // and every other holder of owner have gone, in whatever order.
  void SetTextView(std::string_view text, std::shared_ptr<const void> owner);
  // Appends the lines of text, split as by SetText.
  void AddText(std::string_view text);

  // A copy of the lines as owned strings (tests and small lists).
  std::vector<std::string> Lines() const;

  using const_iterator = TIndexIterator<TLineList>;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, Count()}; }

  friend bool operator==(const TLineList& a, const TLineList& b);

 private:
  // Whatever keeps a buffer's bytes alive.
  using Buffer = std::shared_ptr<const void>;
  // One line: where its bytes are, how many (below 1 GiB), whether its last
  // byte is a blank or control byte (trimming looks no further than the
  // entries), and whether the buffer holds CR LF right after it, as a mail
  // read from text mostly does: runs of such lines are written out as one
  // piece of their buffer. Packed to 4 bytes so that a line costs 12 bytes
  // on 64-bit systems (8 on 32-bit) beside its text.
#pragma pack(push, 4)
  struct Entry {
    const char* data;
    std::uint32_t bits;
    std::size_t Size() const { return bits & kSizeMask; }
    bool CrLfFollows() const { return (bits & kCrLfFollows) != 0; }
    bool EndsInBlank() const { return (bits & kEndsInBlank) != 0; }
  };
#pragma pack(pop)
  static constexpr std::uint32_t kCrLfFollows = 0x80000000u;
  static constexpr std::uint32_t kEndsInBlank = 0x40000000u;
  static constexpr std::uint32_t kSizeMask = 0x3FFFFFFFu;
  static constexpr std::uint64_t kMaxLine = kSizeMask;
  // Throws for a line of 1 GiB or more.
  static Entry MakeEntry(const char* data, std::size_t size, bool crlf_follows = false);
  static std::string_view View(const Entry& e) {
    return {e.data, e.Size()};
  }

  // The entries and the buffers their bytes live in: buffers shared with
  // other lists (foreign), and the store's own, which it fills with the
  // lines added to it (appended within their capacity, so bytes never move).
  // Bytes of replaced or deleted lines stay until the store goes: a view
  // of a line stays valid as long as the line is there.
  struct Store {
    std::vector<Entry> entries;
    std::vector<Buffer> foreign;
    std::size_t foreign_unique = 0;  // foreign is free of duplicates up to here
    std::vector<std::shared_ptr<std::string>> own;
  };

  // Makes the store this list's alone and exactly its range, so it may change.
  Store& Own();
  // An entry for line, its bytes copied into (or, when large, moved into) an
  // own buffer of store.
  static Entry Keep(Store& store, std::string&& line);
  static Entry Keep(Store& store, std::string_view line);
  static void AddForeign(Store& store, const std::vector<Buffer>& buffers);
  static void AdoptBuffersOf(Store& store, const Store& other);
  // Appends the lines of text, whose bytes keep_alive keeps (null: the
  // caller does).
  void SplitInto(const Buffer& keep_alive, std::string_view text);
  void InsertRange(int index, const TLineList& other, int first, int last);
  // Calls run(bytes) for each run of lines that follow one another in
  // their buffer with CR LF between them.
  template <typename OnRun>
  void ForEachRun(OnRun run) const;

  std::shared_ptr<Store> store_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace quendrix
