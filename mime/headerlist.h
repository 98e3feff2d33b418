// THeaderList: the top header's other lines, each remembering the header
// it was read as.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/indexiterator.h"

namespace quendrix {

class TMessHeader;

// The top header's other lines, one header each, unfolded, in order. A line
// read from a mail keeps the identity of the header it was read as, and a
// mark when it is changed: the writer gives back every header nobody
// changed as its lines came, where they stood, and writes anew only what
// changed here (the way GMime keeps a header's raw value beside a reformat
// flag, and MimeKit its Header.RawValue).
class THeaderList {
 public:
  int Count() const { return static_cast<int>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  std::string_view operator[](int index) const {
    return entries_[static_cast<std::size_t>(index)].text;
  }
  // The last line; the list must not be empty.
  std::string_view Back() const { return entries_.back().text; }
  // Replaces a line's text. A line read is then written anew where it
  // stood, or, made empty, not at all; the same text changes nothing.
  void Set(int index, std::string line);
  // A new header, written after the headers read.
  void Add(std::string line);
  // Takes a line out: the header it was read as is not written.
  void Delete(int index);
  // Takes out, in one pass, every line that remove holds for.
  void RemoveIf(const std::function<bool(std::string_view line)>& remove);
  void Clear() { entries_.clear(); }
  // A copy of the texts (tests and small lists).
  std::vector<std::string> Lines() const;

  using const_iterator = TIndexIterator<THeaderList>;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, Count()}; }

  // Equal texts in the same order; where they were read does not count.
  friend bool operator==(const THeaderList& a, const THeaderList& b);

 private:
  friend class TMessHeader;
  struct Entry {
    std::string text;
    std::uint64_t reading = 0;  // which decoding read it; 0: added
    int read = -1;              // its place among the custom headers read
    bool changed = false;
  };
  // A header of decoding reading, the index-th custom header it read.
  void AddRead(std::string line, std::uint64_t reading, int index);
  // For each of the count custom headers decoding reading read, the line
  // that still stands for it, or -1 when it was taken out.
  std::vector<int> PlacesOf(std::uint64_t reading, int count) const;

  std::vector<Entry> entries_;
};

}  // namespace quendrix
