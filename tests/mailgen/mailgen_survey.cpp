// Runs the property check of generated mails over many seeds and sorts what
// fails by property, so that each kind of fault is seen once with its
// smallest examples; shrinks a failing mail to a small one that still shows
// the fault.
//   mailgen_survey run FIRST COUNT      seeds FIRST .. FIRST+COUNT-1
//   mailgen_survey list FIRST COUNT     each failing seed with what it broke
//   mailgen_survey show SEED            the mail of a seed, its record and result
//   mailgen_survey shrink SEED PROPERTY [OUT]
//                                       the smallest input found that still
//                                       breaks PROPERTY; its bytes go to OUT
//   mailgen_survey replay FILE          an input file (a fuzz corpus entry)
//   mailgen_survey save SEED OUT        the bytes of a seed's mail as an input file
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>

#include "tests/mailgen/render_generated.h"

using namespace quendrix::mailgen;

namespace {

std::filesystem::path Scratch() {
  return std::filesystem::temp_directory_path() /
         ("mailgen_survey_" + std::to_string(std::random_device{}())) / "temp";
}

void Show(const TTrial& trial) {
  const TGeneratedMail& mail = trial.Mail;
  std::printf("%s\n", mail.Text().c_str());
  std::printf("---- parts\n");
  for (const TEntity& e : mail.Entities) {
    std::printf("%-8s lines %d-%d%s%s  %s\n", e.Path.c_str(), e.First + 1, e.Last,
                e.Protected ? " protected" : "", e.PassedByUUScan ? " not UU-scanned" : "",
                e.Label.c_str());
  }
  std::printf("---- pictures\n");
  for (const TPicture& p : mail.Pictures) {
    std::printf("%s %zu bytes -> %s%s  %s\n",
                mail.Entities[static_cast<std::size_t>(p.Entity)].Path.c_str(), p.Bytes.size(),
                p.Name.empty() ? ("*" + p.Extension).c_str() : p.Name.c_str(),
                p.File ? "" : " (no file)", p.Label.c_str());
  }
  std::printf("---- rendered\n%s\n", trial.Result.Source ? trial.Result.Source->c_str() : "(none)");
  std::printf("---- files\n");
  for (const auto& [name, bytes] : trial.Result.Files)
    std::printf("%s %zu bytes\n", name.c_str(), bytes.size());
  std::printf("---- %s", Describe(mail, trial.Violations).c_str());
}

// property is a property's name, or its name and cause as "run" shows them.
bool Breaks(const TTrial& trial, const std::string& property) {
  return std::any_of(
      trial.Violations.begin(), trial.Violations.end(), [&property](const TViolation& v) {
        return v.Property == property || v.Property + " [" + v.Cause + "]" == property;
      });
}

// Greedy shrinking of the input bytes: cut chunks out, zero chunks, lower
// single bytes; keep each step that still breaks the property and makes
// the mail no longer.
std::string Shrink(TMailRenderer& renderer, std::string input, const std::string& property) {
  std::size_t best = renderer.RunInput(input).Mail.Text().size();
  const auto better = [&](const std::string& candidate) {
    const TTrial trial = renderer.RunInput(candidate);
    if (!Breaks(trial, property) || trial.Mail.Text().size() > best) return false;
    best = trial.Mail.Text().size();
    return true;
  };
  for (bool progress = true; progress;) {
    progress = false;
    for (std::size_t chunk = std::max<std::size_t>(1, input.size() / 2); chunk >= 1; chunk /= 2) {
      for (std::size_t at = 0; at + chunk <= input.size();) {
        std::string cut = input;
        cut.erase(at, chunk);
        if (better(cut)) {
          input = cut;
          progress = true;
        } else {
          std::string zeroed = input;
          std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(at),
                    zeroed.begin() + static_cast<std::ptrdiff_t>(at + chunk), '\0');
          if (zeroed != input && better(zeroed)) {
            input = zeroed;
            progress = true;
          }
          at += chunk;
        }
      }
      if (chunk == 1) break;
    }
    for (std::size_t at = 0; at < input.size(); ++at) {
      for (int value : {0, 1, static_cast<unsigned char>(input[at]) / 2}) {
        if (value >= static_cast<unsigned char>(input[at])) continue;
        std::string lowered = input;
        lowered[at] = static_cast<char>(value);
        if (better(lowered)) {
          input = lowered;
          progress = true;
          break;
        }
      }
    }
  }
  return input;
}

int Run(TMailRenderer& renderer, std::uint64_t first, std::uint64_t count) {
  struct TSeen {
    std::size_t mails = 0;
    std::multimap<std::size_t, std::string> examples;  // mail size, seed and detail
  };
  std::map<std::string, TSeen> seen;
  std::size_t failing = 0;
  for (std::uint64_t seed = first; seed < first + count; ++seed) {
    const TTrial trial = renderer.RunSeed(seed);
    if (trial.Violations.empty()) continue;
    ++failing;
    std::set<std::string> properties;
    for (const TViolation& v : trial.Violations) {
      if (!properties.insert(v.Property + v.Cause).second) continue;
      TSeen& s = seen[v.Cause.empty() ? v.Property : v.Property + " [" + v.Cause + "]"];
      ++s.mails;
      s.examples.emplace(trial.Mail.Text().size(), std::to_string(seed) + ": " + v.Detail);
      if (s.examples.size() > 8) s.examples.erase(std::prev(s.examples.end()));
    }
  }
  std::printf("%llu mails, %zu with a broken property\n", static_cast<unsigned long long>(count),
              failing);
  for (const auto& [property, s] : seen) {
    std::printf("\n%s: %zu mails; smallest:\n", property.c_str(), s.mails);
    for (const auto& [size, example] : s.examples)
      std::printf("  %6zu bytes  seed %s\n", size, example.c_str());
  }
  return failing == 0 ? 0 : 1;
}

int List(TMailRenderer& renderer, std::uint64_t first, std::uint64_t count) {
  int failing = 0;
  for (std::uint64_t seed = first; seed < first + count; ++seed) {
    const TTrial trial = renderer.RunSeed(seed);
    if (trial.Violations.empty()) continue;
    ++failing;
    std::set<std::string> seen;
    std::string line;
    for (const TViolation& v : trial.Violations) {
      const std::string what = v.Cause.empty() ? v.Property : v.Property + " [" + v.Cause + "]";
      if (seen.insert(what).second) line += (line.empty() ? "" : "; ") + what;
    }
    std::printf("%llu: %s\n", static_cast<unsigned long long>(seed), line.c_str());
  }
  return failing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const std::filesystem::path folder = Scratch();
  int status = 2;
  {
    TMailRenderer renderer(folder);
    if (command == "run" && argc == 4) {
      status =
          Run(renderer, std::strtoull(argv[2], nullptr, 10), std::strtoull(argv[3], nullptr, 10));
    } else if (command == "list" && argc == 4) {
      status =
          List(renderer, std::strtoull(argv[2], nullptr, 10), std::strtoull(argv[3], nullptr, 10));
    } else if (command == "show" && argc == 3) {
      Show(renderer.RunSeed(std::strtoull(argv[2], nullptr, 10)));
      status = 0;
    } else if (command == "shrink" && (argc == 4 || argc == 5)) {
      TChoices choices = TChoices::FromSeed(std::strtoull(argv[2], nullptr, 10));
      Generate(choices);
      const std::string input = Shrink(renderer, choices.Used(), argv[3]);
      Show(renderer.RunInput(input));
      if (argc == 5) std::ofstream(argv[4], std::ios::binary) << input;
      status = 0;
    } else if (command == "save" && argc == 4) {
      TChoices choices = TChoices::FromSeed(std::strtoull(argv[2], nullptr, 10));
      Generate(choices);
      std::ofstream(argv[3], std::ios::binary) << choices.Used();
      status = 0;
    } else if (command == "replay" && argc == 3) {
      std::ifstream in(argv[2], std::ios::binary);
      const std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      const TTrial trial = renderer.RunInput(input);
      Show(trial);
      status = trial.Violations.empty() ? 0 : 1;
    } else {
      std::fprintf(
          stderr,
          "usage: mailgen_survey run|list FIRST COUNT | show SEED | shrink SEED PROPERTY [OUT] "
          "| replay FILE | save SEED OUT\n");
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder.parent_path(), ignored);
  return status;
}
