#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/childprocess.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

extern char** environ;

namespace quendrix::host {

// One socket serves both directions: sending on it with MSG_NOSIGNAL never
// raises SIGPIPE, so a worker that died cannot take the host with it, and
// the host's own SIGPIPE (standard output closed by `| head`) stays as it is.
struct ChildProcess::Handles {
  pid_t pid = -1;
  int socket = -1;
  bool ended = false;  // waited for
  int status = 0;
};

// Well inside the room a local socket gives by default (about 200 kB).
const std::size_t ChildProcess::kQueueBytes = 48 * 1024;

ChildProcess::ChildProcess(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& args,
                                                  std::string& reason) {
  int ends[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  auto handles = std::make_unique<Handles>();
  const int failed =
      posix_spawn(&handles->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  if (failed != 0) {
    close(ends[0]);
    reason = std::strerror(failed);
    return nullptr;
  }
  handles->socket = ends[0];
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(handles)));
}

ChildProcess::~ChildProcess() {
  if (!handles_->ended) {
    Kill();
    Wait();
  }
  if (handles_->socket >= 0) close(handles_->socket);
}

bool ChildProcess::Send(std::vector<std::string_view> pieces) {
  std::size_t first = 0;
  while (first < pieces.size()) {
    std::vector<iovec> parts;
    for (std::size_t i = first; i < pieces.size(); ++i)
      parts.push_back(iovec{const_cast<char*>(pieces[i].data()), pieces[i].size()});
    msghdr message{};
    message.msg_iov = parts.data();
    message.msg_iovlen = parts.size();
    ssize_t sent = sendmsg(handles_->socket, &message, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) return false;
    // A short send: on from where it stopped.
    while (first < pieces.size() && static_cast<std::size_t>(sent) >= pieces[first].size()) {
      sent -= static_cast<ssize_t>(pieces[first].size());
      ++first;
    }
    if (first < pieces.size()) pieces[first].remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool ChildProcess::Receive(std::string& bytes) {
  // One call for what is there: a call that would only learn that nothing
  // more came costs as much as a small mail.
  static char piece[256 * 1024];
  ssize_t got = -1;
  do {
    got = recv(handles_->socket, piece, sizeof piece, MSG_DONTWAIT);
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    bytes.append(piece, static_cast<std::size_t>(got));
    return true;
  }
  return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

void ChildProcess::Kill() {
  if (!handles_->ended && handles_->pid > 0) kill(handles_->pid, SIGKILL);
}

std::string ChildProcess::Wait() {
  Handles& h = *handles_;
  if (!h.ended) {
    while (waitpid(h.pid, &h.status, 0) < 0 && errno == EINTR) {
    }
    h.ended = true;
  }
  if (WIFSIGNALED(h.status)) {
    const int number = WTERMSIG(h.status);
    return "was killed by signal " + std::to_string(number) + " (" + strsignal(number) + ")";
  }
  if (WIFEXITED(h.status) && WEXITSTATUS(h.status) != 0)
    return "ended with exit status " + std::to_string(WEXITSTATUS(h.status));
  return {};
}

std::vector<std::size_t> WaitForOutput(const std::vector<ChildProcess*>& children, int timeout_ms) {
  std::vector<pollfd> watched;
  for (const ChildProcess* child : children)
    watched.push_back(pollfd{child->handles_->socket, POLLIN, 0});
  std::vector<std::size_t> ready;
  const int count = poll(watched.data(), watched.size(), timeout_ms);
  if (count <= 0) return ready;  // the time ran out, or a signal came
  for (std::size_t i = 0; i < watched.size(); ++i) {
    if ((watched[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) ready.push_back(i);
  }
  return ready;
}

std::string OwnProgramPath() {
  char path[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "quendrix-host";
}

unsigned ProcessorCount() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void PrepareWorker() {
  // The host hands out the mails and writes them: when it waits for a
  // processor, every worker soon waits for it.
  if (nice(1) == -1) {
  }
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
#if defined(__linux__)
  const pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have gone before the call above took hold.
  if (getppid() != parent) _exit(1);
#endif
}

}  // namespace quendrix::host
