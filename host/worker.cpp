// A render's worker: the host program started by the host with --worker.
// It renders the mails that come on standard input, one at a time, and
// answers each on standard output (host/workerframe.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

#include "host/childprocess.h"
#include "host/commands.h"
#include "host/errorlines.h"
#include "host/hoststate.h"
#include "host/mailshape.h"
#include "host/openmail.h"
#include "host/workerframe.h"

namespace quendrix::host {

namespace {

// After a mail this large the worker gives back what it freed.
constexpr std::size_t kLargeMail = 8 << 20;

bool WriteOut(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

// The header line of the next frame, without its '\n'; false at the end.
bool ReadHeaderLine(std::string& line) {
  line.clear();
  for (int c = std::getc(stdin); c != EOF; c = std::getc(stdin)) {
    if (c == '\n') return true;
    if (line.size() > 64) return false;
    line += static_cast<char>(c);
  }
  return false;
}

bool ReadExactly(std::size_t size, std::string& bytes) {
  bytes.resize(size);
  return std::fread(bytes.data(), 1, size, stdin) == size;
}

// The mail made CR LF as it is read, a piece at a time, so that the worker
// never holds it twice. A CR at a piece's end waits for the next piece,
// which may begin with its LF.
bool ReadWithCrLf(std::size_t size, std::string& mail) {
  constexpr std::size_t kPiece = 1 << 20;
  mail.clear();
  mail.reserve(size + size / 16 + 2);
  static std::string piece(kPiece + 1, '\0');  // made once: every mail comes through here
  std::size_t held = 0;                        // 1 when a CR waits at piece[0]
  while (size > 0) {
    const std::size_t count = std::min(size, kPiece);
    if (std::fread(piece.data() + held, 1, count, stdin) != count) return false;
    size -= count;
    std::size_t length = held + count;
    held = size > 0 && piece[length - 1] == '\r' ? 1 : 0;
    length -= held;
    mail.append(ConvertLineEnds(std::string_view(piece).substr(0, length), "\r\n"));
    if (held == 1) piece[0] = '\r';
  }
  return true;
}

// What the host hands over: mails, and the turns to name their pictures.
// A mail that comes while the one before it waits for its turn waits here.
class HostInput {
 public:
  // The next mail; false when the host has no more (or died).
  bool NextMail(std::string& name, std::string& source) {
    if (early_.empty()) return ReadMail(name, source);
    name = std::move(early_.front().first);
    source = std::move(early_.front().second);
    early_.pop_front();
    return true;
  }
  // Waits for the host's "G"; false when the host died or wrote no frame.
  // A mail sent meanwhile waits, unless the host takes it back.
  bool AwaitTurn() {
    std::string header;
    while (ReadHeaderLine(header)) {
      if (IsTurnFrameHeader(header)) return true;
      if (IsWithdrawFrameHeader(header)) {
        if (early_.empty()) return false;
        early_.pop_back();
        continue;
      }
      auto& [name, source] = early_.emplace_back();
      if (!ReadMailAfter(header, name, source)) return false;
    }
    return false;
  }

 private:
  // The plug-in reads and writes CR LF: a mail stored otherwise is handed
  // to it so, as the host's own render does.
  static bool ReadMailAfter(const std::string& header, std::string& name, std::string& source) {
    std::size_t name_bytes = 0;
    std::size_t source_bytes = 0;
    bool crlf = false;
    return ParseMailFrameHeader(header, name_bytes, source_bytes, crlf) &&
           ReadExactly(name_bytes, name) &&
           (crlf ? ReadWithCrLf(source_bytes, source) : ReadExactly(source_bytes, source));
  }
  static bool ReadMail(std::string& name, std::string& source) {
    std::string header;
    return ReadHeaderLine(header) && ReadMailAfter(header, name, source);
  }

  std::deque<std::pair<std::string, std::string>> early_;
};

// The mail's turn to name pictures, asked for before its first picture and
// handed on once the plug-in says they are all placed (or the mail is
// done). A picture after that (from a plug-in that says so too early) is
// named out of turn: asking again would wait for the mails after it.
class PictureTurn {
 public:
  explicit PictureTurn(HostInput& input) : input_(input) {}
  void NextMail() { asked_ = placed_ = false; }
  void BeforePicture() {
    if (asked_) return;
    asked_ = true;
    if (WriteOut(TurnAskedFrame()) && std::fflush(stdout) == 0 && input_.AwaitTurn()) return;
    // The host is gone: nothing would take this mail's pictures or its end.
    std::_Exit(kExitFailed);
  }
  void PicturesPlaced() {
    if (!asked_ || placed_) return;
    placed_ = true;
    WriteOut(PicturesPlacedFrame());
    std::fflush(stdout);
  }

 private:
  HostInput& input_;
  bool asked_ = false;
  bool placed_ = false;
};

}  // namespace

int RunWorker(const HostOptions& options, const PlugInSession& plugin) {
  PrepareWorker();
  // Large buffers: a mail, and the next one waiting behind it, in a call.
  static char out_buffer[1 << 16];
  static char in_buffer[1 << 18];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  std::setvbuf(stdin, in_buffer, _IOFBF, sizeof in_buffer);
  // Lines go out at once: a crash on the next call must not take them along.
  SendErrorLinesTo([](std::string_view line) {
    WriteOut(LinesFrameHeader(line.size() + 1));
    WriteOut(line);
    WriteOut("\n");
    std::fflush(stdout);
  });
  // The new source goes out from within BKA_SetSource: no copy stays here.
  Host().source_sink = [](std::string_view text) {
    return WriteOut(SourceFrameHeader(text.size())) && WriteOut(text);
  };
  HostInput input;
  PictureTurn turn(input);
  if (!options.sole_worker) Host().before_pictures = [&turn] { turn.BeforePicture(); };
  Host().pictures_placed = [&turn] { turn.PicturesPlaced(); };
  WriteOut(ReadyFrame());
  std::fflush(stdout);
  std::string name;
  std::string source;
  while (input.NextMail(name, source)) {
    turn.NextMail();
    const bool large = source.size() >= kLargeMail;
    const MailStatus status = OpenInPlugIn(options, plugin, name, std::move(source));
    source = std::string();
    if (!WriteOut(DoneFrame(status)) || std::fflush(stdout) != 0) break;
    if (large) ReturnFreeMemory();
  }
  SendErrorLinesTo(nullptr);
  Host().before_pictures = nullptr;
  Host().pictures_placed = nullptr;
  if (Host().blocks_out != 0) {
    Complain("warning: the plug-in left " + std::to_string(Host().blocks_out) +
             " host block(s) unfreed");
  }
  return kExitOk;
}

}  // namespace quendrix::host
