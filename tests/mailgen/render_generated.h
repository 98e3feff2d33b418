// Renders generated mails the way the render tests do: RenderMail with the
// switches each mail says and the default template, against the fake host
// of tests/render (fakehost.h), which serves the mail, a temporary folder
// and the decoded picture names, and records what the render hands back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "tests/mailgen/mailcheck.h"
#include "tests/mailgen/mailgen.h"

namespace quendrix::mailgen {

// A mail and what its render broke.
struct TTrial {
  TGeneratedMail Mail;
  TRenderResult Result;
  std::vector<TViolation> Violations;
};

class TMailRenderer {
 public:
  // folder is the host's temporary folder (made when missing).
  explicit TMailRenderer(std::filesystem::path folder);
  ~TMailRenderer();
  TMailRenderer(const TMailRenderer&) = delete;
  TMailRenderer& operator=(const TMailRenderer&) = delete;

  // Empties the folder, renders mail into it, then renders the new source
  // again into the same folder, then the mail itself.
  TRenderResult Render(const TGeneratedMail& mail);
  // The mail of a seed, or of input bytes, rendered and checked.
  TTrial RunSeed(std::uint64_t seed);
  TTrial RunInput(std::string_view input);

 private:
  std::filesystem::path folder_;
};

}  // namespace quendrix::mailgen
