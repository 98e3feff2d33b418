// The worker processes of a render: each runs the host program again, loads
// the plug-in in its own process (the plug-in keeps state per process and
// is not made for threads) and renders the mails it is handed one at a
// time. Workers start when first needed; one that crashes or hangs is
// replaced, and its mail comes back failed with the reason. The mails name
// their pictures one after the other, in the order they were handed over
// (the turn of host/workerframe.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/childprocess.h"
#include "host/workerframe.h"

namespace quendrix::host {

class WorkerPool {
 public:
  // program and args start one worker; timeout_seconds 0 lets a mail take
  // as long as it takes.
  WorkerPool(std::string program, std::vector<std::string> args, unsigned workers,
             unsigned timeout_seconds);

  // Whether a mail of this many bytes can be handed over now: a worker is
  // free, or a small mail can wait behind the one a worker renders, so that
  // the worker goes on without waiting for this process.
  bool CanTake(std::size_t bytes) const;
  bool Busy() const;
  // Hands the mail to a worker (which makes its line ends CR LF first when
  // crlf is set); its result comes back with ticket, which is larger than
  // every ticket before it: the mails take their turns to name pictures in
  // the order of their tickets. name and source must stay until then.
  void Render(std::uint64_t ticket, const std::string& name, std::string_view source, bool crlf);
  // Waits until at least one mail is done (rendered, failed, or cut for its
  // time) and gives those done, in any order.
  std::vector<std::pair<std::uint64_t, MailResult>> Wait();

 private:
  struct Job {
    std::uint64_t ticket = 0;
    const std::string* name = nullptr;
    std::string_view source;
    bool crlf = false;
  };
  struct Worker {
    std::unique_ptr<ChildProcess> process;
    std::deque<Job> jobs;  // the first is being rendered, the next waits for it
    // When the first job's time began: when it was handed over or its turn
    // came, or, for a worker still starting, when it said it was ready.
    std::chrono::steady_clock::time_point started;
    bool starting = false;
    // Its first mail's turn to name pictures, and since when it waits for
    // it: that time is not the mail's own.
    enum class Turn { T_NOT_ASKED, T_WAITING, T_TAKEN, T_OVER } turn = Turn::T_NOT_ASKED;
    std::chrono::steady_clock::time_point waiting_since;
    std::string inbox;  // bytes received and not yet taken as frames
    ResultFrames frames;
    std::string start_failure;
  };

  void Send(Worker& worker, const Job& job);
  // Takes the worker's output; the mails it finished go to done.
  void Collect(Worker& worker, std::vector<std::pair<std::uint64_t, MailResult>>& done);
  // Ends a worker whose first mail is over without a status and says why;
  // the mail waiting behind it goes to a new worker.
  void Abandon(Worker& worker, const std::string& why,
               std::vector<std::pair<std::uint64_t, MailResult>>& done);
  static bool CanWaitBehind(const Worker& worker, std::size_t bytes);
  // The index of a free worker, or else of one a mail of this many bytes
  // can wait behind; the number of workers when none can take it.
  std::size_t WorkerFor(std::size_t bytes) const;
  // Follows the turn of the worker's first mail as its frames tell.
  void FollowTurn(Worker& worker);
  // Takes back the mail waiting behind the worker's first, which has asked
  // for the turn.
  void Withdraw(Worker& worker);
  // Hands the mails taken back to workers that can take them, first first.
  void HandOutWithdrawn();
  // The first mail has ended: the next one is the worker's first.
  void EndFirstMail(Worker& worker);
  // Gives the turn to the first mail whose pictures are not yet named, if
  // it waits for it.
  void PassTurn();
  static bool Timed(const Worker& worker);
  std::chrono::steady_clock::time_point Deadline(const Worker& worker) const;
  int MillisecondsToFirstDeadline() const;
  void CutOverdue(std::vector<std::pair<std::uint64_t, MailResult>>& done);

  std::string program_;
  std::vector<std::string> args_;
  std::chrono::seconds timeout_;
  std::vector<Worker> workers_;
  // The tickets of the mails handed over whose pictures are not yet named
  // (or not known to be none), smallest first.
  std::set<std::uint64_t> naming_;
  // Mails taken back from a worker and not yet handed out again, smallest
  // ticket first.
  std::deque<Job> withdrawn_;
};

// The number of workers "-j N" asks for: N, or for 0 the processors here,
// at most kMaxWorkers.
inline constexpr unsigned kMaxWorkers = 64;
unsigned WorkerCount(unsigned asked);

}  // namespace quendrix::host
