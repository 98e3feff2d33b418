// The whole render on generated mails: the input bytes drive the mail
// generator of tests/mailgen (the first byte picks the switches), the mail
// is rendered through the fake host of the render tests, and every property
// of tests/mailgen/mailcheck.h is checked: untouched parts and signed
// content byte for byte, every top-level header line, every picture's file,
// a second render that changes nothing. A broken property aborts, after
// the mail's violations are printed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/scratch_folder.h"
#include "tests/mailgen/render_generated.h"

using namespace quendrix;

namespace {

struct Scratch {
  fuzzing::ScratchFolder folder{"quendrix_generated_fuzz_"};
  mailgen::TMailRenderer renderer{folder.Path() / "temp"};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const mailgen::TTrial trial = scratch.renderer.RunInput(input);
  if (trial.Violations.empty()) return 0;
  std::fprintf(stderr, "%s", mailgen::Describe(trial.Mail, trial.Violations).c_str());
  std::abort();
}
