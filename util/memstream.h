// A growable byte buffer with a current position: the decoded body of a part.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace quendrix {

class TMemStream {
 public:
  std::size_t Size() const { return data_.size(); }
  std::size_t Position() const { return position_; }
  void Seek(std::size_t position) { position_ = std::min(position, data_.size()); }
  void Clear() {
    data_.clear();
    position_ = 0;
  }
  // Writes at the position, overwriting and growing as needed.
  void Write(std::string_view bytes) {
    const std::size_t end = position_ + bytes.size();
    if (end > data_.size()) data_.resize(end);
    std::copy(bytes.begin(), bytes.end(), data_.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ = end;
  }
  // Reads up to count bytes from the position onwards.
  std::string Read(std::size_t count) {
    const std::size_t n = std::min(count, data_.size() - position_);
    std::string out = data_.substr(position_, n);
    position_ += n;
    return out;
  }
  // The whole buffer, whatever the position.
  const std::string& Bytes() const { return data_; }
  // Takes the whole buffer out, leaving the stream empty.
  std::string Release() {
    position_ = 0;
    std::string out = std::move(data_);
    data_.clear();
    return out;
  }
  // Replaces the whole buffer and rewinds.
  void Assign(std::string bytes) {
    data_ = std::move(bytes);
    position_ = 0;
  }

 private:
  std::string data_;
  std::size_t position_ = 0;
};

}  // namespace quendrix
