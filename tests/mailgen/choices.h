// The bytes that drive the mail generator. Every decision the generator
// makes reads from here, so a mail is fixed by its bytes: a fuzzer's input
// or the pseudo-random stream of a seed. A zero byte always picks the
// simplest option, and an input that runs out reads as zeros, so shrinking
// an input towards zeros shrinks the mail towards the plainest one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quendrix::mailgen {

class TChoices {
 public:
  // The bytes of an input, then zeros for ever.
  explicit TChoices(std::string_view input);
  // An endless stream, the same for the same seed on every machine.
  static TChoices FromSeed(std::uint64_t seed);

  std::uint8_t Byte();
  // 0 .. n-1 (n >= 1); a zero byte gives 0.
  int Below(int n);
  // min .. max inclusive; a zero byte gives min.
  int Between(int min, int max) { return min + Below(max - min + 1); }
  // True with about this chance in percent; a zero byte gives false.
  bool Chance(int percent);
  // n bytes as they come.
  std::string Bytes(std::size_t n);

  // Every byte read so far: fed to TChoices(input) it gives the same mail.
  const std::string& Used() const { return used_; }

 private:
  TChoices() = default;
  std::string input_;
  std::size_t next_ = 0;
  bool seeded_ = false;
  std::uint64_t state_ = 0;
  std::string used_;
};

}  // namespace quendrix::mailgen
