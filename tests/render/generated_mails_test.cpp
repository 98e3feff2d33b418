// A property test over generated mails (tests/mailgen): random MIME trees
// with every transfer encoding, pictures attached and UU-encoded in text,
// signed and encrypted subtrees and odd but legal headers, each rendered
// with random switches. Every byte the render may not change must come
// back, every picture must be written as it was sent, and a second render
// must change nothing (mailcheck.h lists the properties).
//
// QUENDRIX_GEN_SEED and QUENDRIX_GEN_MAILS pick other seeds; a failing seed
// is shown in full, and shrunk, by build/.../tests/mailgen/mailgen_survey.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "tests/mailgen/encodings.h"
#include "tests/mailgen/render_generated.h"

namespace quendrix::testing {
namespace {

using namespace quendrix::mailgen;

// A mail costs some ten times as much under wine as natively, and some
// twenty-five times under wine's 32-bit loader where qemu runs it, so the
// Windows builds try fewer mails.
#ifdef _WIN32
constexpr std::uint64_t kMails = 150;
#else
constexpr std::uint64_t kMails = 500;
#endif
// Failures shown in full; the rest are counted.
constexpr int kShown = 10;

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

class GeneratedMails : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = std::filesystem::path(::testing::TempDir()) /
            ("quendrix_generated_" + std::to_string(std::random_device{}()));
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
  }
  std::filesystem::path base_;
};

TEST_F(GeneratedMails, RenderKeepsWhatItMayNotChange) {
  const std::uint64_t first = FromEnvironment("QUENDRIX_GEN_SEED", 1);
  const std::uint64_t count = FromEnvironment("QUENDRIX_GEN_MAILS", kMails);
  TMailRenderer renderer(base_ / "temp");
  int failing = 0;
  for (std::uint64_t seed = first; seed < first + count; ++seed) {
    const TTrial trial = renderer.RunSeed(seed);
    if (trial.Violations.empty()) continue;
    if (++failing <= kShown)
      ADD_FAILURE() << "seed " << seed << ", " << Describe(trial.Mail, trial.Violations);
  }
  EXPECT_EQ(failing, 0) << "mails with a broken property, of " << count << " from seed " << first;
}

// The generator itself: a mail is fixed by its bytes.
TEST_F(GeneratedMails, BytesFixTheMail) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    TChoices first = TChoices::FromSeed(seed);
    TChoices again = TChoices::FromSeed(seed);
    const std::string text = Generate(first).Text();
    EXPECT_EQ(Generate(again).Text(), text) << "seed " << seed;
    TChoices replay(first.Used());
    EXPECT_EQ(Generate(replay).Text(), text) << "seed " << seed << " from its bytes";
  }
  TChoices zeros("");
  EXPECT_FALSE(Generate(zeros).Text().empty());
}

// The same seed gives the same mail whatever compiler built the generator
// and whatever the machine: no two choices are read in one expression,
// whose operands a compiler may evaluate in any order. A change to the
// generator changes the fingerprint; take the new one then.
TEST_F(GeneratedMails, SeedsGiveTheSameMailsEverywhere) {
  std::uint64_t fingerprint = 14695981039346656037u;  // FNV-1a
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    TChoices choices = TChoices::FromSeed(seed);
    const std::string text = Generate(choices).Text() + choices.Used();
    for (const char c : text) {
      fingerprint ^= static_cast<unsigned char>(c);
      fingerprint *= 1099511628211u;
    }
  }
  EXPECT_EQ(fingerprint, 0x16a3571173e05536u);
}

// The generator writes its own encodings; they follow the RFCs.
TEST_F(GeneratedMails, GeneratorEncodingsFollowTheirRfcs) {
  // RFC 4648 section 10.
  EXPECT_EQ(Base64(""), "");
  EXPECT_EQ(Base64("f"), "Zg==");
  EXPECT_EQ(Base64("foob"), "Zm9vYg==");
  EXPECT_EQ(Base64("foobar"), "Zm9vYmFy");
  // A full UU line of zeros: "M" and 60 zero characters, which a blank
  // writes too and a transport may then trim.
  const std::string zeros(45, '\0');
  EXPECT_EQ(UULines(zeros, TUUZero::kBackquote), TLines{"M" + std::string(60, '`')});
  EXPECT_EQ(UULines(zeros, TUUZero::kBlank), TLines{"M" + std::string(60, ' ')});
  EXPECT_EQ(UULines(zeros, TUUZero::kBlankTrimmed), TLines{"M"});
  EXPECT_EQ(UULines("Cat", TUUZero::kBackquote), TLines{"#0V%T"});
  EXPECT_EQ(XXLines("Cat"), TLines{"1Eq3o"});
  // RFC 2045 section 6.7: no blank ends a line, escapes stay whole.
  EXPECT_EQ(QuotedPrintableLine("a=b \t"), TLines{"a=3Db =09"});
  EXPECT_EQ(QuotedPrintableBytes("\r\n\x01", true), TLines{"=0D=0A=01="});
  const TLines soft = QuotedPrintableLine(std::string(70, 'x') + " " + std::string(10, 'y'));
  for (const std::string& line : soft) EXPECT_LE(line.size(), 76u) << line;
  // Picture bytes may hold "--" and a boundary; no line may open with it.
  EXPECT_EQ(QuotedPrintableBytes("--b", false), TLines{"=2D-b"});
  EXPECT_EQ(QuotedPrintableBytes(std::string(75, 'x') + "--b", false),
            (TLines{std::string(75, 'x') + "=", "=2D-b"}));
  EXPECT_EQ(EncodedWord("utf-8", 'Q', "a b\xC3\xA9"), "=?utf-8?Q?a_b=C3=A9?=");
  EXPECT_EQ(PercentEscaped("a b.jpg"), "a%20b.jpg");
}

}  // namespace
}  // namespace quendrix::testing
