/*
 * Builds and parses the header lines that the worker and the host exchange. The writers return a
 * header, or a whole frame where no payload follows; the sender adds any payload itself.
 * ResultFrames is a state machine over the worker's output: Take alternates between TakeHeader and
 * copying payload, and keeps its place between calls, so a frame may arrive split anywhere.
 */
#include "host/workerframe.h"

#include <algorithm>
#include <charconv>

namespace quendrix::host {

namespace {

std::string Header(char kind, std::size_t bytes) {
  std::string header(1, kind);
  header += ' ';
  header += std::to_string(bytes);
  header += '\n';
  return header;
}

// The whole text must be decimal digits: "12x", "-1", an empty text and a number too large for
// size_t all fail.
bool ParseNumber(std::string_view text, std::size_t& number) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string MailFrameHeader(std::size_t name_bytes, std::size_t source_bytes, bool crlf) {
  return "M " + std::to_string(name_bytes) + " " + std::to_string(source_bytes) +
         (crlf ? " 1\n" : " 0\n");
}

std::string LinesFrameHeader(std::size_t bytes) {
  return Header('L', bytes);
}

std::string SourceFrameHeader(std::size_t bytes) {
  return Header('S', bytes);
}

// The enum's values go over the pipe, and TakeHeader refuses one above MS_FAILED, so a status
// added after it needs that check changed.
std::string DoneFrame(MailStatus status) {
  return Header('R', static_cast<std::size_t>(status));
}

std::string ReadyFrame() {
  return Header('H', 0);
}

std::string TurnAskedFrame() {
  return Header('T', 0);
}

std::string PicturesPlacedFrame() {
  return Header('P', 0);
}

std::string TurnFrame() {
  return Header('G', 0);
}

std::string WithdrawFrame() {
  return Header('W', 0);
}

bool IsTurnFrameHeader(std::string_view line) {
  return line == "G 0";
}

bool IsWithdrawFrameHeader(std::string_view line) {
  return line == "W 0";
}

bool ParseMailFrameHeader(std::string_view line, std::size_t& name_bytes, std::size_t& source_bytes,
                          bool& crlf) {
  if (line.substr(0, 2) != "M ") return false;
  line.remove_prefix(2);
  const std::size_t first = line.find(' ');
  // For "5 1200 1" the spaces are at 1 and 6. With no space at all, first + 1 wraps to 0 and this
  // search finds nothing either.
  const std::size_t second = line.find(' ', first + 1);
  std::size_t flag = 0;
  if (second == std::string_view::npos || !ParseNumber(line.substr(0, first), name_bytes) ||
      !ParseNumber(line.substr(first + 1, second - first - 1), source_bytes) ||
      !ParseNumber(line.substr(second + 1), flag) || flag > 1) {
    return false;
  }
  crlf = flag == 1;
  return true;
}

void ResultFrames::Reset() {
  // broken_ stays as well: after bytes that are no frame, the next header cannot be found.
  result_ = MailResult{};  // Ready() stays: it is the worker's, not the mail's
  kind_ = '\0';
  remaining_ = 0;
  turn_asked_ = false;
  pictures_placed_ = false;
}

bool ResultFrames::TakeHeader(std::string_view& bytes) {
  const std::size_t end = bytes.find('\n');
  if (end == std::string_view::npos) {
    broken_ = broken_ || bytes.size() > kMaxFrameHeader;
    return false;
  }
  std::size_t number = 0;
  const std::string_view line = bytes.substr(0, end);
  if (line.size() < 3 || line[1] != ' ' || !ParseNumber(line.substr(2), number)) {
    broken_ = true;
    return false;
  }
  kind_ = line[0];
  remaining_ = number;
  bytes.remove_prefix(end + 1);
  if (kind_ == 'S') {
    // Set even for "S 0", so an empty new source differs from none.
    result_.new_source.emplace();
    result_.new_source->reserve(remaining_);
  } else if (kind_ == 'R') {
    broken_ = number > static_cast<std::size_t>(MailStatus::MS_FAILED);
    result_.status = static_cast<MailStatus>(number);
    // The number was the status, not a length: no payload follows.
    remaining_ = 0;
  } else if (kind_ == 'H' || kind_ == 'T' || kind_ == 'P') {
    bool& flag = kind_ == 'H' ? ready_ : kind_ == 'T' ? turn_asked_ : pictures_placed_;
    flag = true;
    kind_ = '\0';
    remaining_ = 0;
    broken_ = number != 0;
  } else if (kind_ != 'L') {
    broken_ = true;
  }
  return !broken_;
}

bool ResultFrames::Take(std::string_view& bytes) {
  while (!broken_) {
    if (kind_ == '\0' && !TakeHeader(bytes)) return false;
    // Bytes behind the "R" stay with the caller, who calls Reset before taking the next mail's
    // frames.
    if (kind_ == 'R') {
      kind_ = '\0';
      return true;
    }
    const std::size_t taken = std::min(remaining_, bytes.size());
    std::string& into = kind_ == 'S' ? *result_.new_source : result_.lines;
    into.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    remaining_ -= taken;
    // With "L 10" and 4 bytes here, 6 remain and kind_ stays 'L', so the next call goes on with
    // the payload.
    if (remaining_ > 0) return false;
    kind_ = '\0';
  }
  return false;
}

}  // namespace quendrix::host
