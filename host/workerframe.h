// What a render's workers and the host say to each other over the worker's
// standard input and output. Each frame is a header line, a letter and
// decimal numbers, followed by as many bytes as it announces:
//   host to worker:  "M NAME_BYTES SOURCE_BYTES CRLF\n" NAME SOURCE
//                                        render this mail, its line ends made
//                                        CR LF first when CRLF is 1
//                    "G 0\n"             the turn to name pictures is the mail's
//                    "W 0\n"             the mail sent last is taken back unbegun
//   worker to host:  "H 0\n"             the plug-in is loaded: mails may come
//                    "L BYTES\n" LINES   lines for standard error, as they come
//                    "T 0\n"             the mail is about to name its first
//                                        picture: it waits for its turn ("G")
//                    "P 0\n"             the mail's pictures are named: the
//                                        turn may go on
//                    "S BYTES\n" SOURCE  the new source, when the plug-in set one
//                    "R STATUS\n"        the mail is done: 0 rendered, 1
//                                        unchanged, 2 failed
// Lines come as soon as they are written, so that a worker that crashes
// still leaves the host the messages it showed first.
//
// The turn: a picture takes a name that is free in the temporary folder,
// or holds its bytes already, so the names of one mail's pictures depend on
// the files of the mails before it. The host gives a mail the turn once
// every mail before it in the input has named its pictures ("P", or its
// end), so that every number of workers names them as one worker does,
// while the rest of each render goes on side by side. A "G" may come after
// the next mail's "M", which was sent while the worker rendered. That mail
// would wait for the turn's holder and the rest of its render, and every
// later mail with pictures for it: so the host takes it back ("W", sent
// before the "G") when the mail before it asks for the turn, and hands it
// to the next worker free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendrix::host {

enum class MailStatus { MS_RENDERED, MS_UNCHANGED, MS_FAILED };

// The longest header line any frame has.
inline constexpr std::size_t kMaxFrameHeader = 64;

std::string MailFrameHeader(std::size_t name_bytes, std::size_t source_bytes, bool crlf);
std::string LinesFrameHeader(std::size_t bytes);
std::string SourceFrameHeader(std::size_t bytes);
std::string DoneFrame(MailStatus status);
std::string ReadyFrame();
std::string TurnAskedFrame();
std::string PicturesPlacedFrame();
std::string TurnFrame();
std::string WithdrawFrame();

// What the host gets back for one mail.
struct MailResult {
  MailStatus status = MailStatus::MS_FAILED;
  std::string lines;                      // for standard error, each ending in '\n'
  std::optional<std::string> new_source;  // what the plug-in set, if it did
  // Why the worker gave no status, to follow "the worker rendering it":
  // "was killed by signal 11 (...)"; "" when it gave one.
  std::string failure;
};

// Reads a worker's frames as its bytes come, in pieces of any size.
class ResultFrames {
 public:
  // Takes what it can from the front of bytes, which keeps the rest (at
  // most the start of a header line). True once the mail's "R" frame came;
  // false when more is needed. Bytes that are no frame set Broken().
  bool Take(std::string_view& bytes);
  bool Broken() const { return broken_; }
  // The worker said it is ready ("H").
  bool Ready() const { return ready_; }
  // The mail asked for its turn ("T"); its pictures are named ("P").
  bool TurnAsked() const { return turn_asked_; }
  bool PicturesPlaced() const { return pictures_placed_; }
  MailResult& Result() { return result_; }
  // Starts over for the worker's next mail.
  void Reset();

 private:
  bool TakeHeader(std::string_view& bytes);

  MailResult result_;
  char kind_ = '\0';           // the frame whose payload is being read; '\0' between frames
  std::size_t remaining_ = 0;  // of its payload
  bool broken_ = false;
  bool ready_ = false;
  bool turn_asked_ = false;
  bool pictures_placed_ = false;
};

// The worker's side: reads the header of the next "M" frame from a header
// line (without its '\n'); false for anything else.
bool ParseMailFrameHeader(std::string_view line, std::size_t& name_bytes, std::size_t& source_bytes,
                          bool& crlf);
// Whether a header line (without its '\n') is the turn's "G", the
// withdrawal's "W".
bool IsTurnFrameHeader(std::string_view line);
bool IsWithdrawFrameHeader(std::string_view line);

}  // namespace quendrix::host
