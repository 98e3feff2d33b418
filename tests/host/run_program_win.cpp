/*
 * Runs the child with inheritable file handles as its standard streams and reads the files back
 * once it has ended. RunProgram creates the child suspended, puts it in a job, and only then lets
 * it run and waits without a time limit. When the start fails, status stays -1 and the clean-up
 * and reading below still happen.
 */
#include <windows.h>

#include <cstring>

#include "host/commandline.h"
#include "platform/platform.h"
#include "tests/host/run_program.h"

namespace quendrix::testing {

namespace {

// The handle must be inheritable, or the child could not use it as a standard stream.
// CREATE_ALWAYS empties a file left by an earlier run.
HANDLE OpenInherited(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// This process's environment block less the variables named in unset
// (names ignore case, as Windows has them).
std::string EnvironmentWithout(const std::vector<std::string>& unset) {
  std::string block;
  char* strings = GetEnvironmentStringsA();
  for (const char* entry = strings; entry != nullptr && *entry != '\0';
       entry += std::strlen(entry) + 1) {
    const std::string text(entry);
    // The search starts at 1 because Windows keeps entries such as "=C:=C:\dir", whose names open
    // with "=". From 0 their name would be empty; this way it is "=C:".
    const std::string name = text.substr(0, text.find('=', 1));
    bool drop = false;
    for (const std::string& gone : unset) drop = drop || lstrcmpiA(name.c_str(), gone.c_str()) == 0;
    if (!drop) block.append(text).push_back('\0');
  }
  if (strings != nullptr) FreeEnvironmentStringsA(strings);
  // Each entry carries its own null; this further one ends the block.
  block.push_back('\0');
  return block;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, const std::string& work_folder,
                         const std::vector<std::string>& unset) {
  const std::string in_path = work_folder + "\\stdin.txt";
  const std::string out_path = work_folder + "\\stdout.txt";
  const std::string err_path = work_folder + "\\stderr.txt";
  platform::WriteWholeFile(in_path, input);
  std::string command_line = host::CommandLine(program, args);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = OpenInherited(in_path, false);
  startup.hStdOutput = OpenInherited(out_path, true);
  startup.hStdError = OpenInherited(err_path, true);
  PROCESS_INFORMATION process{};
  ProgramResult result;
  // The child runs in a job that dies with this process: a test killed for
  // its time takes the host it started along.
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job) SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  std::string environment = EnvironmentWithout(unset);
  // Suspended, the child cannot run or start processes of its own before it is in the job. Handle
  // inheritance (TRUE) is needed for the standard handles in startup to reach it.
  const BOOL started =
      CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                     environment.data(), nullptr, &startup, &process);
  if (started) {
    if (job) AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    // Codes from 0x80000000 up turn negative: 0xC0000005 becomes -1073741819.
    result.status = static_cast<int>(code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  // Closing the job's last handle ends whatever the child left running in it, so this must come
  // after the wait.
  if (job) CloseHandle(job);
  // Closed before the reading below: an open write handle makes an open that does not share
  // writing fail.
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  platform::ReadWholeFile(out_path, result.out);
  platform::ReadWholeFile(err_path, result.err);
  return result;
}

}  // namespace quendrix::testing
