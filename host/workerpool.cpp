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
      workers_(WorkerCount(workers)) {}

bool WorkerPool::CanTake(std::size_t bytes) const {
  for (const Worker& w : workers_) {
    if (w.jobs.empty()) return true;
  }
  // Only what fits the pipe while the worker renders, so that handing it
  // over never waits for the worker.
  if (bytes + kMaxFrameHeader > ChildProcess::kQueueBytes) return false;
  return std::any_of(workers_.begin(), workers_.end(), [](const Worker& w) {
    return w.jobs.size() == 1 && w.process && w.frames.Ready() &&
           w.jobs.front().source.size() + kMaxFrameHeader <= ChildProcess::kQueueBytes;
  });
}

bool WorkerPool::Busy() const {
  return std::any_of(workers_.begin(), workers_.end(),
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
  }
  // A send that fails means the worker died; Wait then finds its output ended.
  const std::string header = MailFrameHeader(job.name->size(), job.source.size(), job.crlf);
  if (worker.process) worker.process->Send({header, *job.name, job.source});
}

void WorkerPool::Render(std::uint64_t ticket, const std::string& name, std::string_view source,
                        bool crlf) {
  auto chosen = std::find_if(workers_.begin(), workers_.end(),
                             [](const Worker& w) { return w.jobs.empty(); });
  if (chosen == workers_.end()) {
    chosen = std::find_if(workers_.begin(), workers_.end(),
                          [](const Worker& w) { return w.jobs.size() == 1; });
  }
  if (chosen == workers_.end()) return;
  chosen->jobs.push_back(Job{ticket, &name, source, crlf});
  Send(*chosen, chosen->jobs.back());
}

void WorkerPool::Collect(Worker& worker, std::vector<std::pair<std::uint64_t, MailResult>>& done) {
  const bool open = worker.process->Receive(worker.inbox);
  std::string_view bytes = worker.inbox;
  while (!worker.jobs.empty() && worker.frames.Take(bytes)) {
    done.emplace_back(worker.jobs.front().ticket, std::move(worker.frames.Result()));
    worker.frames.Reset();
    worker.jobs.pop_front();
    worker.started = Clock::now();  // the next mail's turn has come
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
  worker.jobs.pop_front();
  worker.process.reset();
  // The mail that waited behind it was never begun: a new worker takes it.
  if (!worker.jobs.empty()) Send(worker, worker.jobs.front());
}

Clock::time_point WorkerPool::Deadline(const Worker& worker) const {
  return worker.started + timeout_ + (worker.starting ? kStartAllowance : std::chrono::minutes(0));
}

int WorkerPool::MillisecondsToFirstDeadline() const {
  if (timeout_.count() == 0) return -1;
  const auto now = Clock::now();
  auto first = Clock::duration::max();
  for (const Worker& w : workers_) {
    if (!w.jobs.empty()) first = std::min(first, Deadline(w) - now);
  }
  if (first == Clock::duration::max()) return -1;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(first).count();
  return static_cast<int>(std::clamp<long long>(ms + 1, 0, 60'000));
}

void WorkerPool::CutOverdue(std::vector<std::pair<std::uint64_t, MailResult>>& done) {
  if (timeout_.count() == 0) return;
  const auto now = Clock::now();
  for (Worker& w : workers_) {
    if (w.jobs.empty() || now < Deadline(w)) continue;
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
  return done;
}

}  // namespace quendrix::host
