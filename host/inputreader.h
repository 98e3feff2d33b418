// Reading a render's input a block at a time: a file, or standard input,
// whose size the host never needs to hold at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace quendrix::host {

class InputReader {
 public:
  // block: how much one read asks for (tests make it small, to cut lines
  // and mails at every place).
  explicit InputReader(std::size_t block = 1 << 20) : block_(block) {}
  ~InputReader();
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  // Opens the file, or standard input for "-"; false with the reason.
  bool Open(const std::string& path, std::string& reason);
  // Opens the file to read it from offset on (a mail read before, again).
  bool OpenAt(const std::string& path, std::uint64_t offset, std::string& reason);
  // Reads until at least count bytes are there past the current position,
  // or the input ended; false when it ended before (Available() then holds
  // what is left).
  bool Want(std::size_t count);
  // The bytes read and not yet taken.
  std::string_view Available() const { return std::string_view(buffer_).substr(position_); }
  // Moves past count bytes of Available().
  void Take(std::size_t count);
  // Reads to the end and gives all that was not taken; the reader is then
  // empty.
  std::string TakeRest();
  bool Ended() const { return ended_; }
  // A read failed: the input is not whole. The reason is the system's.
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  // The bytes taken so far, and the input's size when it is a file (else 0).
  std::uint64_t Offset() const { return offset_; }
  std::uint64_t Size() const { return size_; }

 private:
  void AppendTheRest();

  std::size_t block_;
  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::string buffer_;
  std::size_t position_ = 0;
  bool ended_ = false;
  std::string error_;
  std::uint64_t offset_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace quendrix::host
