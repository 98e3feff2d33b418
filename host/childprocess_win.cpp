#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "host/childprocess.h"
#include "host/commandline.h"
#include "host/hostsystem.h"

namespace quendrix::host {

// The child's output comes through a named pipe read with overlapped calls,
// so that one wait watches every worker at once without a thread; its input
// is a plain pipe, written while the worker waits for its next mail.
struct ChildProcess::Handles {
  HANDLE process = nullptr;
  HANDLE input = nullptr;   // this end writes the child's standard input
  HANDLE output = nullptr;  // this end reads the child's standard output
  OVERLAPPED overlapped{};
  char buffer[65536];
  bool reading = false;  // a read is under way into buffer
  bool ended = false;    // the output has ended
  DWORD exit_code = 0;
  bool waited = false;
};

namespace {

// Every worker lives in this job, which ends them when the host ends,
// however it ends.
HANDLE WorkerJob() {
  static HANDLE job = [] {
    HANDLE made = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (made)
      SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return made;
  }();
  return job;
}

// A pipe for the child's output: the child's end (inheritable, blocking)
// and this end (overlapped, in output). False with the system's reason.
bool MakeOutputPipe(HANDLE& child_end, HANDLE& output, std::string& reason) {
  static LONG counter = 0;
  char name[96];
  std::snprintf(name, sizeof name, "\\\\.\\pipe\\quendrix-host-%lu-%ld", GetCurrentProcessId(),
                InterlockedIncrement(&counter));
  output = CreateNamedPipeA(
      name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    reason = LastErrorText();
    return false;
  }
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  child_end = CreateFileA(name, GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
  if (child_end == INVALID_HANDLE_VALUE) {
    reason = LastErrorText();
    CloseHandle(output);
    return false;
  }
  return true;
}

// Starts one read of the child's output; false when the output has ended.
bool StartRead(ChildProcess::Handles& h) {
  if (h.reading || h.ended) return !h.ended;
  ResetEvent(h.overlapped.hEvent);
  if (ReadFile(h.output, h.buffer, sizeof h.buffer, nullptr, &h.overlapped) ||
      GetLastError() == ERROR_IO_PENDING) {
    h.reading = true;
    return true;
  }
  h.ended = true;
  return false;
}

}  // namespace

// A pipe's room is the system's to choose: a second mail never waits in it.
const std::size_t ChildProcess::kQueueBytes = 0;

ChildProcess::ChildProcess(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& args,
                                                  std::string& reason) {
  auto h = std::make_unique<Handles>();
  HANDLE child_out = nullptr;
  if (!MakeOutputPipe(child_out, h->output, reason)) return nullptr;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE child_in = nullptr;
  HANDLE child_err = nullptr;
  CreatePipe(&child_in, &h->input, &inherit, 0);
  SetHandleInformation(h->input, HANDLE_FLAG_INHERIT, 0);
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(),
                  &child_err, 0, TRUE, DUPLICATE_SAME_ACCESS);
  std::string command_line = CommandLine(program, args);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_in;
  startup.hStdOutput = child_out;
  startup.hStdError = child_err;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &process);
  if (!started) reason = LastErrorText();
  CloseHandle(child_in);
  CloseHandle(child_out);
  if (child_err != nullptr) CloseHandle(child_err);
  if (!started) {
    CloseHandle(h->input);
    CloseHandle(h->output);
    return nullptr;
  }
  if (HANDLE job = WorkerJob()) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  h->process = process.hProcess;
  h->overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(h)));
}

ChildProcess::~ChildProcess() {
  Handles& h = *handles_;
  if (!h.waited) {
    Kill();
    Wait();
  }
  if (h.reading) {
    CancelIo(h.output);
    DWORD ignored = 0;
    GetOverlappedResult(h.output, &h.overlapped, &ignored, TRUE);
  }
  CloseHandle(h.input);
  CloseHandle(h.output);
  CloseHandle(h.overlapped.hEvent);
  CloseHandle(h.process);
}

bool ChildProcess::Send(std::vector<std::string_view> pieces) {
  for (std::string_view bytes : pieces) {
    while (!bytes.empty()) {
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
      DWORD wrote = 0;
      if (!WriteFile(handles_->input, bytes.data(), chunk, &wrote, nullptr) || wrote == 0)
        return false;
      bytes.remove_prefix(wrote);
    }
  }
  return true;
}

bool ChildProcess::Receive(std::string& bytes) {
  Handles& h = *handles_;
  while (StartRead(h)) {
    DWORD got = 0;
    if (!GetOverlappedResult(h.output, &h.overlapped, &got, FALSE)) {
      if (GetLastError() == ERROR_IO_INCOMPLETE) return true;
      h.reading = false;
      h.ended = true;
      return false;
    }
    h.reading = false;
    bytes.append(h.buffer, got);
  }
  return false;
}

void ChildProcess::Kill() {
  if (!handles_->waited) TerminateProcess(handles_->process, 1);
}

std::string ChildProcess::Wait() {
  Handles& h = *handles_;
  if (!h.waited) {
    WaitForSingleObject(h.process, INFINITE);
    GetExitCodeProcess(h.process, &h.exit_code);
    h.waited = true;
  }
  if (h.exit_code == 0) return {};
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(h.exit_code));
  if (h.exit_code >= 0xC0000000u) return std::string("crashed (exception ") + code + ")";
  return "ended with exit status " + std::to_string(h.exit_code);
}

std::vector<std::size_t> WaitForOutput(const std::vector<ChildProcess*>& children, int timeout_ms) {
  std::vector<HANDLE> events;
  std::vector<std::size_t> ready;
  for (std::size_t i = 0; i < children.size(); ++i) {
    ChildProcess::Handles& h = *children[i]->handles_;
    // An ended output is ready at once: its end is news to take.
    if (!StartRead(h)) ready.push_back(i);
    events.push_back(h.overlapped.hEvent);
  }
  if (!ready.empty() || events.empty()) return ready;
  const DWORD count =
      static_cast<DWORD>(std::min<std::size_t>(events.size(), MAXIMUM_WAIT_OBJECTS));
  const DWORD woke = WaitForMultipleObjects(
      count, events.data(), FALSE, timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
  if (woke >= WAIT_OBJECT_0 + count) return ready;
  for (std::size_t i = 0; i < count; ++i) {
    if (WaitForSingleObject(events[i], 0) == WAIT_OBJECT_0) ready.push_back(i);
  }
  return ready;
}

std::string OwnProgramPath() {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

unsigned ProcessorCount() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

void ReturnFreeMemory() {
  _heapmin();
}

void PrepareWorker() {
  _setmode(_fileno(stdin), _O_BINARY);
  // The job of the host ends its workers; Ctrl-C is the host's to handle.
  SetConsoleCtrlHandler(nullptr, TRUE);
}

}  // namespace quendrix::host
