// A random-access iterator over a list whose lines are views handed out by
// index (list[index]), so that a range-for and the standard algorithms
// walk the lines the list makes on demand.
#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace quendrix {

template <typename List>
class TIndexIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = std::string_view;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = std::string_view;
  TIndexIterator() = default;
  TIndexIterator(const List* list, int index) : list_(list), index_(index) {}
  std::string_view operator*() const { return (*list_)[index_]; }
  TIndexIterator& operator++() {
    ++index_;
    return *this;
  }
  TIndexIterator operator++(int) {
    TIndexIterator old = *this;
    ++index_;
    return old;
  }
  TIndexIterator& operator--() {
    --index_;
    return *this;
  }
  TIndexIterator& operator+=(difference_type n) {
    index_ += static_cast<int>(n);
    return *this;
  }
  TIndexIterator operator+(difference_type n) const {
    return {list_, index_ + static_cast<int>(n)};
  }
  difference_type operator-(TIndexIterator other) const { return index_ - other.index_; }
  std::string_view operator[](difference_type n) const {
    return (*list_)[index_ + static_cast<int>(n)];
  }
  bool operator==(const TIndexIterator& other) const { return index_ == other.index_; }
  auto operator<=>(const TIndexIterator& other) const { return index_ <=> other.index_; }

 private:
  const List* list_ = nullptr;
  int index_ = 0;
};

}  // namespace quendrix
