// An ordered list of byte strings: the lines of a mail, a header or a body.
#pragma once

#include <cstddef>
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
  std::string& operator[](int index) { return lines_[static_cast<std::size_t>(index)]; }
  const std::string& operator[](int index) const { return lines_[static_cast<std::size_t>(index)]; }

  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Insert(int index, std::string line);
  void Delete(int index);
  void Clear() { lines_.clear(); }
  void Reserve(std::size_t count) { lines_.reserve(count); }
  void AddLines(const TLineList& other);

  // Every line followed by CR LF, the last one included. An entry that
  // itself holds CR LF simply becomes several lines of the text.
  std::string Text() const;
  // Replaces the list with the lines of text, split at CR LF, at a lone CR
  // and at a lone LF. A final line break adds no empty line:
  // "a\r\nb" and "a\r\nb\r\n" both give {"a", "b"}; "" gives {}.
  void SetText(std::string_view text);
  // Appends the lines of text, split as by SetText.
  void AddText(std::string_view text);

  std::vector<std::string>& Lines() { return lines_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  auto begin() { return lines_.begin(); }
  auto end() { return lines_.end(); }
  auto begin() const { return lines_.begin(); }
  auto end() const { return lines_.end(); }

  friend bool operator==(const TLineList&, const TLineList&) = default;

 private:
  std::vector<std::string> lines_;
};

}  // namespace quendrix
