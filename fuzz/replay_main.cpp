// Runs a fuzz harness over files instead of under libFuzzer, so the seed
// corpus and every finding are replayed by ctest on every build.
// Usage: <harness> FILE_OR_FOLDER...
// Every input runs in two states. First alone: in a child process of its
// own that no other input has touched (where there is fork; Windows, which
// has none, runs this round in order in the one process). Then in this one
// process after the whole corpus: all inputs once, then each again. A
// result that depends on what ran before, as under libFuzzer, shows up in
// the second round.
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENDRIX_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUENDRIX_SANITIZED 1
#endif
#ifdef QUENDRIX_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The input being run, named when the process dies of it.
const char* current_input = nullptr;

void NameCurrentInput() {
  if (current_input == nullptr) return;
  std::fputs("while replaying ", stderr);
  std::fputs(current_input, stderr);
  std::fputs("\n", stderr);
}

extern "C" void OnAbort(int) {
  NameCurrentInput();
  std::signal(SIGABRT, SIG_DFL);
  std::raise(SIGABRT);
}

std::vector<std::filesystem::path> Inputs(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path root(argv[i]);
    if (!std::filesystem::is_directory(root)) {
      inputs.push_back(root);
      continue;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  return inputs;
}

bool RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  const std::string name = path.string();
  current_input = name.c_str();
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  current_input = nullptr;
  return true;
}

// The input in a state no other input has touched; false when it failed.
bool RunAlone(const std::filesystem::path& path) {
#ifdef _WIN32
  return RunFile(path);
#else
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return false;
  }
  // exit, not _exit: the harness's folders go and leak checks run.
  if (child == 0) std::exit(RunFile(path) ? 0 : 1);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  std::fprintf(stderr, "%s fails alone (%s %d)\n", path.string().c_str(),
               WIFSIGNALED(status) ? "signal" : "exit status",
               WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
  return false;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGABRT, OnAbort);
#ifdef QUENDRIX_SANITIZED
  __sanitizer_set_death_callback(NameCurrentInput);
#endif
  const std::vector<std::filesystem::path> inputs = Inputs(argc, argv);
  int failures = 0;
  for (const auto& input : inputs) failures += RunAlone(input) ? 0 : 1;
  // From here on one process: every input after all the others.
  for (int round = 0; round < 2; ++round)
    for (const auto& input : inputs) failures += RunFile(input) ? 0 : 1;
  // An empty input is always worth a run: it is the classic first crash.
  LLVMFuzzerTestOneInput(nullptr, 0);
  std::printf("replayed %zu inputs alone and twice after the whole corpus\n", inputs.size());
  return failures == 0 ? 0 : 1;
}
