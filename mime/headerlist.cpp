// THeaderList: the top header's other lines, each with the identity of the
// header it was read as.
#include <utility>

#include "mime/headerlist.h"

namespace quendrix {

void THeaderList::Set(int index, std::string line) {
  Entry& entry = entries_[static_cast<std::size_t>(index)];
  if (entry.text == line) return;
  entry.text = std::move(line);
  entry.changed = true;
}

void THeaderList::Add(std::string line) {
  entries_.push_back({std::move(line)});
}

void THeaderList::Delete(int index) {
  entries_.erase(entries_.begin() + index);
}

void THeaderList::RemoveIf(const std::function<bool(std::string_view line)>& remove) {
  std::erase_if(entries_, [&remove](const Entry& entry) { return remove(entry.text); });
}

std::vector<std::string> THeaderList::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(entries_.size());
  for (const Entry& entry : entries_) lines.push_back(entry.text);
  return lines;
}

bool operator==(const THeaderList& a, const THeaderList& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

void THeaderList::AddRead(std::string line, std::uint64_t reading, int index) {
  entries_.push_back({std::move(line), reading, index, false});
}

// A line stands for a header read when that reading read it; should a copy
// of the list have put it in twice, the first stands for it and the other
// is new.
std::vector<int> THeaderList::PlacesOf(std::uint64_t reading, int count) const {
  std::vector<int> places(static_cast<std::size_t>(count), -1);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (entry.reading != reading || entry.read < 0 || entry.read >= count) continue;
    int& place = places[static_cast<std::size_t>(entry.read)];
    if (place < 0) place = static_cast<int>(i);
  }
  return places;
}

}  // namespace quendrix
