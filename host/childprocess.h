// A child process of the host with a pipe to its standard input and one
// from its standard output: how a render hands mails to its workers. Its
// standard error is the host's own. POSIX and Windows each implement it
// (childprocess_posix.cpp, childprocess_win.cpp); nothing here starts a
// thread, so it runs where a program's threads cannot be trusted (wine on
// qemu-user).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quendrix::host {

class ChildProcess {
 public:
  // How many bytes may wait in the pipe to the child while it works on
  // something else without a send having to wait (0 where the pipe's room
  // is not known).
  static const std::size_t kQueueBytes;

  // Starts program with args (no shell in between); nullptr and the
  // system's reason when it cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::string& program,
                                             const std::vector<std::string>& args,
                                             std::string& reason);
  ~ChildProcess();  // a child still running is killed and waited for
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes all of the pieces to the child's input, one after the other and
  // in one call where the system allows (the child wakes once), waiting
  // while its pipe is full; false when the child is gone (it never stops
  // this process).
  bool Send(std::vector<std::string_view> pieces);
  // Appends what the child has written and this process not yet taken (at
  // least some of it), without waiting; false once its output has ended
  // (it closed it or died).
  bool Receive(std::string& bytes);
  // Ends the child at once (a worker that hangs).
  void Kill();
  // Waits for the child to end and says how it did: "" for exit status 0,
  // else "was killed by signal 11 (Segmentation fault)", "ended with exit
  // status 3" or, on Windows, "crashed (exception 0xC0000005)".
  std::string Wait();

  struct Handles;  // the system's own, in each implementation

 private:
  explicit ChildProcess(std::unique_ptr<Handles> handles);
  std::unique_ptr<Handles> handles_;
  friend std::vector<std::size_t> WaitForOutput(const std::vector<ChildProcess*>& children,
                                                int timeout_ms);
};

// Waits until at least one of the children has output to take or has ended
// its output, or timeout_ms milliseconds have passed (-1: no limit). Gives
// the indexes of the children ready, empty when the time ran out.
std::vector<std::size_t> WaitForOutput(const std::vector<ChildProcess*>& children, int timeout_ms);

// The path of the running program, to start it again as a worker.
std::string OwnProgramPath();

// The number of processors this process may run on, at least 1.
unsigned ProcessorCount();

// Gives the memory freed since back to the system, so that a worker that
// rendered a large mail does not keep its peak while the host writes it.
void ReturnFreeMemory();

// In a worker: its standard input carries bytes as they are, it ends when
// the process that started it does, and it leaves an interrupt from the
// terminal (Ctrl-C) to that process, which ends the run in order.
void PrepareWorker();

}  // namespace quendrix::host
