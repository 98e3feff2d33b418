#include "host/workerpool.h"

#include <algorithm>

namespace quendrix::host {

namespace {

using Clock = std::chrono::steady_clock;

// A worker still loading the plug-in is given minutes more: a start under
// an emulator can be slow, and its mail's time has not begun.
constexpr std::chrono::minutes kStartAllowance{5};

}  // namespace

unsigned WorkerCount(unsigned asked) {
  const unsigned count = asked == 0 ? ProcessorCount() : asked;
  return std::clamp(count, 1u, kMaxWorkers);
}

WorkerPool::WorkerPool(std::string program, std::vector<std::string> args, unsigned workers,
                       unsigned timeout_seconds)
    : program_(std::move(program)),
      args_(std::move(args)),
      timeout_(timeout_seconds),
      workers_(WorkerCount(workers)) {
  // A worker alone names its mails' pictures in their order anyway: it has
  // no turn to ask for, and saves the round trip for every picture mail.
  if (workers_.size() == 1) args_.insert(args_.begin(), "--sole-worker");
}

// Only what fits the pipe while the worker renders, so that handing it over
// never waits for the worker; and only behind a mail that has not asked for
// the turn to name pictures, whose rest may be long (the boundaries' waits
// for the clock).
bool WorkerPool::CanWaitBehind(const Worker& worker, std::size_t bytes) {
  return worker.jobs.size() == 1 && worker.process && worker.frames.Ready() &&
         worker.turn == Worker::Turn::T_NOT_ASKED &&
         bytes + kMaxFrameHeader <= ChildProcess::kQueueBytes;
}

std::size_t WorkerPool::WorkerFor(std::size_t bytes) const {
  const auto free = std::find_if(workers_.begin(), workers_.end(),
                                 [](const Worker& w) { return w.jobs.empty(); });
  if (free != workers_.end()) return static_cast<std::size_t>(free - workers_.begin());
  const auto behind = std::find_if(workers_.begin(), workers_.end(),
                                   [bytes](const Worker& w) { return CanWaitBehind(w, bytes); });
  return static_cast<std::size_t>(behind - workers_.begin());
}

bool WorkerPool::CanTake(std::size_t bytes) const {
  // Mails taken back go first: they are before every mail not yet handed over.
  if (!withdrawn_.empty()) return false;
  return WorkerFor(bytes) < workers_.size();
}

bool WorkerPool::Busy() const {
  return !withdrawn_.empty() || std::any_of(workers_.begin(), workers_.end(),
                                            [](const Worker& w) { return !w.jobs.empty(); });
}

void WorkerPool::Send(Worker& worker, const Job& job) {
  if (!worker.process) {
    worker.frames = ResultFrames();
    worker.inbox.clear();
    worker.start_failure.clear();
    worker.process = ChildProcess::Start(program_, args_, worker.start_failure);
    if (!worker.process) worker.start_failure = "could not be started: " + worker.start_failure;
  }
  if (worker.jobs.size() == 1) {
    worker.started = Clock::now();
    worker.starting = !worker.frames.Ready();
    worker.turn = Worker::Turn::T_NOT_ASKED;
  }
  // A send that fails means the worker died; Wait then finds its output ended.
  const std::string header = MailFrameHeader(job.name->size(), job.source.size(), job.crlf);
  if (worker.process) worker.process->Send({header, *job.name, job.source});
}

void WorkerPool::Render(std::uint64_t ticket, const std::string& name, std::string_view source,
                        bool crlf) {
  const std::size_t chosen = WorkerFor(source.size());
  if (chosen == workers_.size()) return;
  workers_[chosen].jobs.push_back(Job{ticket, &name, source, crlf});
  naming_.insert(naming_.end(), ticket);
  Send(workers_[chosen], workers_[chosen].jobs.back());
}

void WorkerPool::HandOutWithdrawn() {
  while (!withdrawn_.empty()) {
    const std::size_t chosen = WorkerFor(withdrawn_.front().source.size());
    if (chosen == workers_.size()) return;
    workers_[chosen].jobs.push_back(withdrawn_.front());
    withdrawn_.pop_front();
    Send(workers_[chosen], workers_[chosen].jobs.back());
  }
}

void WorkerPool::Collect(Worker& worker, std::vector<std::pair<std::uint64_t, MailResult>>& done) {
  const bool open = worker.process->Receive(worker.inbox);
  std::string_view bytes = worker.inbox;
  while (!worker.jobs.empty()) {
    const bool ended = worker.frames.Take(bytes);
    FollowTurn(worker);
    if (!ended) break;
    done.emplace_back(worker.jobs.front().ticket, std::move(worker.frames.Result()));
    EndFirstMail(worker);
  }
  worker.inbox.erase(0, worker.inbox.size() - bytes.size());
  if (worker.starting && worker.frames.Ready()) {
    worker.starting = false;
    worker.started = Clock::now();
  }
  if (worker.jobs.empty()) return;
  if (worker.frames.Broken()) {
    Abandon(worker, "wrote what the host cannot read", done);
  } else if (!open) {
    Abandon(worker, "", done);
  }
}

void WorkerPool::FollowTurn(Worker& worker) {
  using Turn = Worker::Turn;
  if (worker.frames.PicturesPlaced() && worker.turn != Turn::T_OVER) {
    naming_.erase(worker.jobs.front().ticket);
    worker.turn = Turn::T_OVER;
  } else if (worker.frames.TurnAsked() && worker.turn == Turn::T_NOT_ASKED) {
    worker.turn = Turn::T_WAITING;
    worker.waiting_since = Clock::now();
    if (worker.jobs.size() == 2) Withdraw(worker);
  }
}

// The worker reads the "W" before the "G" it waits for, so it never begins
// the mail taken back.
void WorkerPool::Withdraw(Worker& worker) {
  const std::string frame = WithdrawFrame();
  if (worker.process) worker.process->Send({frame});
  const Job job = worker.jobs.back();
  worker.jobs.pop_back();
  const auto place = std::find_if(withdrawn_.begin(), withdrawn_.end(),
                                  [&job](const Job& other) { return other.ticket > job.ticket; });
  withdrawn_.insert(place, job);
}

void WorkerPool::EndFirstMail(Worker& worker) {
  naming_.erase(worker.jobs.front().ticket);
  worker.frames.Reset();
  worker.jobs.pop_front();
  worker.started = Clock::now();  // the next mail's time has come
  worker.turn = Worker::Turn::T_NOT_ASKED;
}

// Only the first mail not done naming can have the turn. It is a worker's
// first mail; or it waits behind one that has not asked for the turn,
// which ends or asks, and then it is taken back; or it was taken back, and
// goes to the next worker free before any mail after it, and a worker does
// come free: the one it was taken from renders an earlier mail, which needs
// no later turn. So no mail waits for a later one's turn.
void WorkerPool::PassTurn() {
  if (naming_.empty()) return;
  const std::uint64_t first = *naming_.begin();
  for (Worker& w : workers_) {
    if (w.jobs.empty() || w.jobs.front().ticket != first) continue;
    if (w.turn != Worker::Turn::T_WAITING) return;
    w.turn = Worker::Turn::T_TAKEN;
    w.started += Clock::now() - w.waiting_since;
    // A send that fails means the worker died; Wait then finds its output ended.
    const std::string frame = TurnFrame();
    if (w.process) w.process->Send({frame});
    return;
  }
}

void WorkerPool::Abandon(Worker& worker, const std::string& why,
                         std::vector<std::pair<std::uint64_t, MailResult>>& done) {
  MailResult result = std::move(worker.frames.Result());
  result.status = MailStatus::MS_FAILED;
  result.new_source.reset();
  std::string ending = worker.start_failure;
  if (worker.process) {
    worker.process->Kill();
    ending = worker.process->Wait();
  }
  result.failure = !why.empty() ? why : !ending.empty() ? ending : "ended without a word";
  done.emplace_back(worker.jobs.front().ticket, std::move(result));
  naming_.erase(worker.jobs.front().ticket);
  worker.jobs.pop_front();
  worker.process.reset();
  // The mail that waited behind it was never begun: a new worker takes it.
  if (!worker.jobs.empty()) Send(worker, worker.jobs.front());
}

// A mail that waits for its turn has no deadline: the time is that of the
// mails before it, which have their own.
bool WorkerPool::Timed(const Worker& worker) {
  return !worker.jobs.empty() && worker.turn != Worker::Turn::T_WAITING;
}

Clock::time_point WorkerPool::Deadline(const Worker& worker) const {
  return worker.started + timeout_ + (worker.starting ? kStartAllowance : std::chrono::minutes(0));
}

int WorkerPool::MillisecondsToFirstDeadline() const {
  if (timeout_.count() == 0) return -1;
  const auto now = Clock::now();
  auto first = Clock::duration::max();
  for (const Worker& w : workers_) {
    if (Timed(w)) first = std::min(first, Deadline(w) - now);
  }
  if (first == Clock::duration::max()) return -1;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(first).count();
  return static_cast<int>(std::clamp<long long>(ms + 1, 0, 60'000));
}

void WorkerPool::CutOverdue(std::vector<std::pair<std::uint64_t, MailResult>>& done) {
  if (timeout_.count() == 0) return;
  const auto now = Clock::now();
  for (Worker& w : workers_) {
    if (!Timed(w) || now < Deadline(w)) continue;
    Abandon(w,
            "took longer than --timeout " + std::to_string(timeout_.count()) + " s and was stopped",
            done);
  }
}

std::vector<std::pair<std::uint64_t, MailResult>> WorkerPool::Wait() {
  std::vector<std::pair<std::uint64_t, MailResult>> done;
  for (Worker& w : workers_) {
    // A worker that could not be started fails its mails at once.
    while (!w.jobs.empty() && !w.process) Abandon(w, "", done);
  }
  while (done.empty() && Busy()) {
    HandOutWithdrawn();
    PassTurn();
    std::vector<Worker*> busy;
    std::vector<ChildProcess*> children;
    for (Worker& w : workers_) {
      if (w.jobs.empty()) continue;
      busy.push_back(&w);
      children.push_back(w.process.get());
    }
    for (const std::size_t ready : WaitForOutput(children, MillisecondsToFirstDeadline()))
      Collect(*busy[ready], done);
    CutOverdue(done);
  }
  HandOutWithdrawn();
  PassTurn();
  return done;
}

}  // namespace quendrix::host
