#include "host/errorlines.h"

#include <cstdio>
#include <string>

#include "host/commands.h"

namespace quendrix::host {

namespace {
std::function<void(std::string_view)>& Sink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}
}  // namespace

void WriteErrorLine(std::string_view line) {
  if (Sink()) {
    Sink()(line);
    return;
  }
  ClearProgressLine();
  // One write for the line and its end: standard error has no buffer.
  std::string whole(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), stderr);
}

void WriteErrorLines(std::string_view lines) {
  if (lines.empty()) return;
  ClearProgressLine();
  std::fwrite(lines.data(), 1, lines.size(), stderr);
}

void SendErrorLinesTo(std::function<void(std::string_view)> sink) {
  Sink() = std::move(sink);
}

}  // namespace quendrix::host
