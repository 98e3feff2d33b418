#include "linelist.h"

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

std::string TLineList::Text() const {
  std::size_t total = 0;
  for (const auto& line : lines_) total += line.size() + 2;
  std::string text;
  text.reserve(total);
  for (const auto& line : lines_) {
    text += line;
    text += "\r\n";
  }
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

}  // namespace quendrix
