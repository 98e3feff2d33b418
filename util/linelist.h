// An ordered list of byte strings: the lines of a mail, a header or a body.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace quendrix {

class TLineList {
 public:
  TLineList() = default;
  explicit TLineList(std::string_view text) { SetText(text); }

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  // A view of one line; it stays valid until that line is replaced or
  // deleted, or the list is cleared, assigned or destroyed. Const, so that
  // `list[i] = "x"` does not compile: use Set.
  const std::string_view operator[](int index) const {
    return lines_[static_cast<std::size_t>(index)];
  }
  // The last line; the list must not be empty.
  std::string_view Back() const { return lines_.back(); }

  void Set(int index, std::string line) {
    lines_[static_cast<std::size_t>(index)] = std::move(line);
  }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Add(std::string_view line) { lines_.emplace_back(line); }
  void Add(const char* line) { lines_.emplace_back(line); }
  void Insert(int index, std::string line);
  void Delete(int index);
  void Clear() { lines_.clear(); }
  void Reserve(std::size_t count) { lines_.reserve(count); }
  void AddLines(const TLineList& other);
  // Appends lines first .. last - 1 of other.
  void AddRange(const TLineList& other, int first, int last);
  // Inserts every line of other before index, in order.
  void InsertLines(int index, const TLineList& other);

  // Every line followed by CR LF, the last one included. An entry that
  // itself holds CR LF simply becomes several lines of the text.
  std::string Text() const;
  // Appends the text form to out.
  void AppendText(std::string& out) const;
  // The size of the text form in bytes.
  std::size_t TextSize() const;
  // Replaces the list with the lines of text, split at CR LF, at a lone CR
  // and at a lone LF. A final line break adds no empty line:
  // "a\r\nb" and "a\r\nb\r\n" both give {"a", "b"}; "" gives {}.
  void SetText(std::string_view text);
  // Appends the lines of text, split as by SetText.
  void AddText(std::string_view text);

  // A copy of the lines as owned strings (tests and small lists).
  std::vector<std::string> Lines() const { return {lines_.begin(), lines_.end()}; }

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    const_iterator() = default;
    const_iterator(const TLineList* list, int index) : list_(list), index_(index) {}
    std::string_view operator*() const { return (*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++index_;
      return old;
    }
    const_iterator& operator--() {
      --index_;
      return *this;
    }
    const_iterator& operator+=(difference_type n) {
      index_ += static_cast<int>(n);
      return *this;
    }
    const_iterator operator+(difference_type n) const {
      return {list_, index_ + static_cast<int>(n)};
    }
    difference_type operator-(const_iterator other) const { return index_ - other.index_; }
    std::string_view operator[](difference_type n) const {
      return (*list_)[index_ + static_cast<int>(n)];
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }
    auto operator<=>(const const_iterator& other) const { return index_ <=> other.index_; }

   private:
    const TLineList* list_ = nullptr;
    int index_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, Count()}; }

  friend bool operator==(const TLineList& a, const TLineList& b);

 private:
  std::vector<std::string> lines_;
};

}  // namespace quendrix
