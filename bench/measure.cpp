/*
 * Supplies the measuring tools behind the shared benchmark command line: memory and processor time
 * readings, file input, the copy baseline and mail generation. Failures in the readers end the
 * process with an exit code, so no timing is printed for a run that did not finish.
 */
#include "bench/measure.h"

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>

#include "bench/mailgen.h"
#include "platform/platform.h"

namespace quendrix::bench {

// Compares whole words, so key needs its colon. The value is in kB: 5120 gives 5,242,880. An
// unopened file also ends in -1.
long long StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      long long kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return -1;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::string ReadOrDie(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(2);
  }
  return bytes;
}

std::size_t CopyOnce(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) std::exit(2);
  std::fseek(file, 0, SEEK_END);
  // Sized before reading, so the buffer never regrows and adds no extra peak memory.
  std::string source(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::fseek(file, 0, SEEK_SET);
  if (std::fread(source.data(), 1, source.size(), file) != source.size()) std::exit(2);
  std::fclose(file);
  std::string copy = source;
  if (copy.size() != source.size()) std::exit(3);
  return source.size();
}

void Stage(const char* name, std::size_t size) {
  // Set on the first call, so the first stage shows about zero time.
  static auto last = std::chrono::steady_clock::now();
  if (std::getenv("QUENDRIX_STAGES") == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  std::fprintf(stderr, "%-8s %7.3f s  rss %.2f x-mail\n", name,
               std::chrono::duration<double>(now - last).count(),
               static_cast<double>(StatusBytes("VmRSS:")) / static_cast<double>(size));
  // Read again after printing, which keeps the cost of the report out of the next stage.
  last = std::chrono::steady_clock::now();
}

int GenerateFile(const std::string& workload, const std::string& scale, const std::string& path) {
  const std::string mail = GenerateMail(workload, std::atoi(scale.c_str()));
  if (mail.empty() || !platform::WriteWholeFile(path, mail)) return 2;
  return 0;
}

}  // namespace quendrix::bench
