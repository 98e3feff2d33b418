// A render's worker: the host program started by the host with --worker.
// It renders the mails that come on standard input, one at a time, and
// answers each on standard output (host/workerframe.h).
#include <algorithm>
#include <cstdio>
#include <string>

#include "host/childprocess.h"
#include "host/commands.h"
#include "host/errorlines.h"
#include "host/hoststate.h"
#include "host/mailshape.h"
#include "host/openmail.h"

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

// The next mail the host hands over; false when it has no more (or died).
// The plug-in reads and writes CR LF: a mail stored otherwise is handed to
// it so, as the host's own render does.
bool ReadMail(std::string& name, std::string& source) {
  std::string header;
  std::size_t name_bytes = 0;
  std::size_t source_bytes = 0;
  bool crlf = false;
  return ReadHeaderLine(header) && ParseMailFrameHeader(header, name_bytes, source_bytes, crlf) &&
         ReadExactly(name_bytes, name) &&
         (crlf ? ReadWithCrLf(source_bytes, source) : ReadExactly(source_bytes, source));
}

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
  WriteOut(ReadyFrame());
  std::fflush(stdout);
  std::string name;
  std::string source;
  while (ReadMail(name, source)) {
    const bool large = source.size() >= kLargeMail;
    const MailStatus status = OpenInPlugIn(options, plugin, name, std::move(source));
    source = std::string();
    if (!WriteOut(DoneFrame(status)) || std::fflush(stdout) != 0) break;
    if (large) ReturnFreeMemory();
  }
  SendErrorLinesTo(nullptr);
  if (Host().blocks_out != 0) {
    Complain("warning: the plug-in left " + std::to_string(Host().blocks_out) +
             " host block(s) unfreed");
  }
  return kExitOk;
}

}  // namespace quendrix::host
