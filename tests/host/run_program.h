// Runs a program to its end, as a user would from a shell, and keeps what it
// wrote: the end-to-end tests drive quendrix-host through it.
#pragma once

#include <string>
#include <vector>

namespace quendrix::testing {

struct ProgramResult {
  int status = -1;  // exit status; -1 when it could not run or was killed
  std::string out;
  std::string err;
};

// Runs program with args (no shell in between), standard input reading
// input, standard output and error caught in files under work_folder. The
// program gets this process's environment less the variables named in
// unset (DISPLAY: a program under wine then has no display).
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, const std::string& work_folder,
                         const std::vector<std::string>& unset = {});

}  // namespace quendrix::testing
