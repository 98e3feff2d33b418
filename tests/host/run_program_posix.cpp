/*
 * Runs the child with its three standard streams tied to files, so no pipe has to be drained while
 * it runs. RunProgram writes the input file, lists the redirections, builds the argument and
 * environment arrays, spawns, waits, and then reads both output files back. The files have fixed
 * names, so runs at the same time need separate work folders.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>

#include "platform/platform.h"
#include "tests/host/run_program.h"

extern char** environ;

namespace quendrix::testing {

namespace {

// The result points into environ's own strings and copies none, so it holds only while the
// environment stays unchanged. Whole names are compared, with case: unset {"DISPLAY"} drops
// "DISPLAY=:0" and keeps "DISPLAY_X=1".
std::vector<char*> EnvironmentWithout(const std::vector<std::string>& unset) {
  std::vector<char*> kept;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    bool drop = false;
    for (const std::string& gone : unset) drop = drop || name == gone;
    if (!drop) kept.push_back(*entry);
  }
  kept.push_back(nullptr);
  return kept;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, const std::string& work_folder,
                         const std::vector<std::string>& unset) {
  const std::string in_path = work_folder + "/stdin.txt";
  const std::string out_path = work_folder + "/stdout.txt";
  const std::string err_path = work_folder + "/stderr.txt";
  platform::WriteWholeFile(in_path, input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ProgramResult result;
  pid_t pid = 0;
  std::vector<char*> envp = EnvironmentWithout(unset);
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Returns before the files are read, as they may still hold an earlier run's output.
  if (spawned != 0) return result;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal keeps status -1, though what it wrote is still read.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  platform::ReadWholeFile(out_path, result.out);
  platform::ReadWholeFile(err_path, result.err);
  return result;
}

}  // namespace quendrix::testing
