// Writing an mbox archive one entry at a time into an output that takes
// its bytes as they come, so that the host never holds the archive.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quendrix::host {

class MboxWriter {
 public:
  // sink takes the archive's bytes in pieces; false stops the writing.
  MboxWriter(std::function<bool(std::string_view)> sink, std::string line_end)
      : sink_(std::move(sink)), line_end_(std::move(line_end)) {}

  // One entry as AppendToMbox makes it: the envelope line, the mail with
  // its lines quoted and ended by the archive's line end, a blank line.
  // False once the sink has refused bytes.
  bool Write(std::string_view envelope, std::string_view mail);
  // Bytes of the archive as they were stored, written as they are.
  bool WriteStored(std::string_view bytes);
  // Hands over what is still held; false when the sink refused bytes.
  bool Flush();

 private:
  void Append(std::string_view bytes);

  std::function<bool(std::string_view)> sink_;
  std::string line_end_;
  std::string pending_;
  bool ok_ = true;
};

}  // namespace quendrix::host
