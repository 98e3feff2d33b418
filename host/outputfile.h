// Writing an output the host was asked for (--out, --preview, the files of
// an output folder) without ever replacing what it does not own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace quendrix::host {

// Writes bytes to the output named path:
//  - a regular file, or nothing yet: a new file beside it under a hidden
//    name, renamed over it at the end, so that the path holds either its
//    old bytes or all the new ones;
//  - a symbolic link: the same for the file it leads to (the new file
//    beside that one); the link stays;
//  - a character device, FIFO or socket (/dev/null, a named pipe, NUL on
//    Windows): written straight into it, never renamed over or removed;
//  - a folder: refused.
// False with the reason: the system's words, or what stands in the way.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& reason);

// An output written in pieces as they come, by the same rules: into the
// hidden file beside a regular file, which takes its place only when the
// stream is finished; straight into a device, FIFO or socket. Destroyed
// unfinished (a failure, an interrupt), it leaves the old file as it was.
class OutputStream {
 public:
  OutputStream();
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // Each false with the reason, as WriteOutputFile gives it.
  bool Open(const std::string& path, std::string& reason);
  bool Write(std::string_view bytes, std::string& reason);
  bool Finish(std::string& reason);

  struct State;  // each system's own

 private:
  std::unique_ptr<State> state_;
};

// A file of the host's own in folder that nobody else has: made, then
// removed again. False with the system's reason when it cannot be made.
bool ProbeFolder(const std::string& folder, std::string& reason);

// From now on an interrupt (SIGINT, SIGTERM, SIGHUP; Ctrl-C or a closed
// console on Windows) first removes the hidden file being written, so
// that nothing half-written stays behind, and then ends the program as the
// signal would (exit status 128 + its number). Outputs already renamed into
// place stay whole.
void RemoveTemporaryFilesOnInterrupt();

}  // namespace quendrix::host
