// What the whole-pipeline benchmarks share beside their mails: the command
// line they all take, peak memory from /proc, and the baseline.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace quendrix::bench {

// A line of /proc/self/status in bytes ("VmHWM:" is the peak resident set,
// "VmRSS:" the current one); -1 when there is no such line.
long long StatusBytes(const char* key);

// The whole file, or exit code 2 with a message.
std::string ReadOrDie(const std::string& path);

// The baseline: reads the file at its size with stdio and copies it once;
// returns its size. It stays the same yardstick whatever the library's own
// reader does.
std::size_t CopyOnce(const std::string& path);

// With QUENDRIX_STAGES set, prints to stderr the time since the last stage
// and the resident set now, in mails of size bytes.
void Stage(const char* name, std::size_t size);

// The processor time (user and system) the process has used so far, in
// seconds: on a shared machine it varies less than the elapsed time.
double CpuSeconds();

// Runs step (which returns the mail's size) repeat times and prints
// "seconds=S peak_x_mail=P mail_bytes=B cpu_seconds=C": the elapsed time of
// all runs, the process's peak resident set over the mail's size, and the
// processor time of all runs. Returns 0.
template <typename Step>
int Measure(int repeat, Step step) {
  const double cpu_start = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  std::size_t size = 0;
  for (int i = 0; i < repeat; ++i) size = step();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds() - cpu_start;
  const long long peak = StatusBytes("VmHWM:");
  std::printf("seconds=%.4f peak_x_mail=%.2f mail_bytes=%zu cpu_seconds=%.4f\n", seconds,
              static_cast<double>(peak) / static_cast<double>(size), size, cpu);
  return 0;
}

// The command line every pipeline program shares:
//   PROGRAM gen WORKLOAD SCALE FILE   write a generated mail
//   PROGRAM run FILE OUTDIR [REPEAT]  run(FILE, OUTDIR), REPEAT times
//   PROGRAM copy FILE [REPEAT]        the baseline, REPEAT times
// run returns the mail's size. Anything else: usage, exit code 2.
template <typename Run>
int PipelineMain(const char* program, const std::vector<std::string>& args, Run run);

// gen's work: writes the workload's mail to path; 0, or 2 on failure.
int GenerateFile(const std::string& workload, const std::string& scale, const std::string& path);

template <typename Run>
int PipelineMain(const char* program, const std::vector<std::string>& args, Run run) {
  const auto repeat_at = [&](std::size_t at) { return args.size() > at ? std::stoi(args[at]) : 1; };
  if (args.size() == 4 && args[0] == "gen") return GenerateFile(args[1], args[2], args[3]);
  if (args.size() >= 3 && args[0] == "run")
    return Measure(repeat_at(3), [&] { return run(args[1], args[2]); });
  if (args.size() >= 2 && args[0] == "copy")
    return Measure(repeat_at(2), [&] { return CopyOnce(args[1]); });
  std::fprintf(stderr, "usage: %s gen|run|copy ...\n", program);
  return 2;
}

}  // namespace quendrix::bench
