/*
 * Turns a stream of bytes into decisions. Below, Chance and Bytes all draw through Byte, which
 * alone advances the source and records into used_, so a seeded run can be replayed from its
 * record.
 */
#include "tests/mailgen/choices.h"

namespace quendrix::mailgen {

TChoices::TChoices(std::string_view input) : input_(input) {}

TChoices TChoices::FromSeed(std::uint64_t seed) {
  TChoices choices;
  choices.seeded_ = true;
  choices.state_ = seed;
  return choices;
}

std::uint8_t TChoices::Byte() {
  std::uint8_t byte = 0;
  if (seeded_) {
    // splitmix64: a fixed, portable stream for each seed.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    byte = static_cast<std::uint8_t>((z ^ (z >> 31)) >> 56);
  } else if (next_ < input_.size()) {
    byte = static_cast<std::uint8_t>(input_[next_++]);
  }
  used_ += static_cast<char>(byte);
  return byte;
}

int TChoices::Below(int n) {
  if (n <= 1) return 0;
  unsigned value = Byte();
  // High byte first: n = 1000 with bytes 3 and 5 gives 773.
  if (n > 256) value = value << 8 | Byte();
  return static_cast<int>(value % static_cast<unsigned>(n));
}

bool TChoices::Chance(int percent) {
  // 50 percent gives 128, so bytes from 128 up are true.
  return 255 - Byte() < percent * 256 / 100;
}

std::string TChoices::Bytes(std::size_t n) {
  std::string bytes;
  bytes.reserve(n);
  for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(Byte());
  return bytes;
}

}  // namespace quendrix::mailgen
