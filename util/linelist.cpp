#include "linelist.h"

#include <algorithm>

namespace quendrix {

void TLineList::Insert(int index, std::string line) {
  lines_.insert(lines_.begin() + index, std::move(line));
}

void TLineList::Delete(int index) {
  lines_.erase(lines_.begin() + index);
}

void TLineList::AddLines(const TLineList& other) {
  lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
}

void TLineList::AddRange(const TLineList& other, int first, int last) {
  lines_.insert(lines_.end(), other.lines_.begin() + first, other.lines_.begin() + last);
}

void TLineList::InsertLines(int index, const TLineList& other) {
  lines_.insert(lines_.begin() + index, other.lines_.begin(), other.lines_.end());
}

std::size_t TLineList::TextSize() const {
  std::size_t total = 0;
  for (const auto& line : lines_) total += line.size() + 2;
  return total;
}

void TLineList::AppendText(std::string& out) const {
  for (const auto& line : lines_) {
    out += line;
    out += "\r\n";
  }
}

std::string TLineList::Text() const {
  std::string text;
  text.reserve(TextSize());
  AppendText(text);
  return text;
}

void TLineList::SetText(std::string_view text) {
  lines_.clear();
  AddText(text);
}

void TLineList::AddText(std::string_view text) {
  std::size_t start = 0;
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    lines_.emplace_back(text.substr(start, i - start));
    if (c == '\r' && i + 1 < size && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < size) lines_.emplace_back(text.substr(start));
}

bool operator==(const TLineList& a, const TLineList& b) {
  return a.Count() == b.Count() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace quendrix
