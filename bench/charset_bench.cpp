// Charset conversion must cost the same per character whatever the text's
// length: 1 MB and 10 MB are measured side by side, next to a memcpy of the
// same bytes, so both the ratio and the linearity show in one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "codec/velchar.h"

namespace quendrix {
namespace {

// Central European text in CP1250: ASCII with a sprinkling of accented letters.
std::string Cp1250Text(std::size_t size) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz \x9A\x9E\xE8\xF8\xE1\xED";
  std::string text(size, '\0');
  std::uint64_t state = 0x2545F4914F6CDD1Du;
  for (char& c : text) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    c = kLetters[(state >> 40) % (sizeof kLetters - 1)];
  }
  return text;
}

void BM_Memcpy(benchmark::State& state) {
  const std::string text = Cp1250Text(static_cast<std::size_t>(state.range(0)) << 20);
  std::string copy(text.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), text.data(), text.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Convert(benchmark::State& state, TMimeChar from, TMimeChar to, bool via_utf8) {
  std::string text = Cp1250Text(static_cast<std::size_t>(state.range(0)) << 20);
  if (via_utf8) text = CharsetConversion(text, CP1250, UTF_8);
  for (auto _ : state) {
    std::string out = CharsetConversion(text, from, to);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Cp1250ToIso88592(benchmark::State& state) {
  Convert(state, CP1250, ISO_8859_2, false);
}
void BM_Cp1250ToUtf8(benchmark::State& state) {
  Convert(state, CP1250, UTF_8, false);
}
void BM_Utf8ToCp1250(benchmark::State& state) {
  Convert(state, UTF_8, CP1250, true);
}
void BM_Cp1250ToUtf7(benchmark::State& state) {
  Convert(state, CP1250, UTF_7, false);
}

BENCHMARK(BM_Memcpy)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cp1250ToIso88592)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cp1250ToUtf8)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToCp1250)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cp1250ToUtf7)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quendrix
