// Throughput of the body decoders and encoders on multi-megabyte inputs,
// each next to a plain memcpy of about as many bytes in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "codec/velcode.h"

namespace quendrix {
namespace {

constexpr std::size_t kSize = 8u << 20;

// Deterministic bytes: a linear congruential generator, high bits only.
std::string RandomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (char& c : bytes) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    c = static_cast<char>(state >> 56);
  }
  return bytes;
}

// Mostly printable text with a sprinkling of 8-bit letters and line breaks,
// like a Latin-1 mail body.
std::string MailText(std::size_t size) {
  static constexpr char kPlain[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ,.0123456789 -";
  std::string text = RandomBytes(size);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto r = static_cast<unsigned char>(text[i]);
    if (i % 72 == 70) {
      text[i] = '\r';
    } else if (i % 72 == 71) {
      text[i] = '\n';
    } else if (r < 8) {
      text[i] = static_cast<char>(0xE0 + r);
    } else {
      text[i] = kPlain[r % (sizeof kPlain - 1)];
    }
  }
  return text;
}

// Breaks encoded text into lines of at most width characters with CR LF,
// optionally ending each broken line with a soft line break.
std::string BreakLines(std::string_view encoded, std::size_t width, bool soft) {
  std::string out;
  out.reserve(encoded.size() + encoded.size() / width * 3 + 3);
  std::size_t at = 0;
  while (at < encoded.size()) {
    std::size_t take = std::min(width, encoded.size() - at);
    // A quoted-printable escape is never split.
    if (soft && at + take < encoded.size()) {
      if (encoded[at + take - 1] == '=')
        take -= 1;
      else if (take >= 2 && encoded[at + take - 2] == '=')
        take -= 2;
    }
    out.append(encoded.substr(at, take));
    at += take;
    if (at < encoded.size()) out.append(soft ? "=\r\n" : "\r\n");
  }
  return out;
}

const std::string& Base64Text() {
  static const std::string text = BreakLines(EncodeBase64(RandomBytes(kSize / 4 * 3)), 76, false);
  return text;
}

const std::string& QuotedPrintableText() {
  static const std::string text =
      BreakLines(EncodeQuotedPrintable(MailText(kSize * 4 / 5)), 75, true);
  return text;
}

// UU lines of 45 bytes each ("M" and 60 characters), CR LF after each.
const std::vector<std::string>& UULines() {
  static const std::vector<std::string> lines = [] {
    const std::string bytes = RandomBytes(kSize / 62 * 45);
    std::vector<std::string> out;
    for (std::size_t at = 0; at < bytes.size(); at += 45) {
      const std::string chunk = bytes.substr(at, 45);
      out.push_back(TableUU[chunk.size()] + Encode3to4(chunk, TableUU).substr(0, 60));
    }
    return out;
  }();
  return lines;
}

void BM_Memcpy(benchmark::State& state) {
  const std::string source = RandomBytes(kSize);
  std::string dest(kSize, '\0');
  for (auto _ : state) {
    std::memcpy(dest.data(), source.data(), source.size());
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

// A copy into a new string: the memcpy plus the allocation and first touch
// of fresh pages that every decoder pays for its result.
void BM_CopyString(benchmark::State& state) {
  const std::string source = RandomBytes(kSize);
  for (auto _ : state) {
    std::string copy(source);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void BM_DecodeBase64(benchmark::State& state) {
  const std::string& text = Base64Text();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeBase64(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_EncodeBase64(benchmark::State& state) {
  const std::string bytes = RandomBytes(kSize);
  for (auto _ : state) benchmark::DoNotOptimize(EncodeBase64(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_DecodeQuotedPrintable(benchmark::State& state) {
  const std::string& text = QuotedPrintableText();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeQuotedPrintable(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_EncodeQuotedPrintable(benchmark::State& state) {
  const std::string text = MailText(kSize);
  for (auto _ : state) benchmark::DoNotOptimize(EncodeQuotedPrintable(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The way a UU block is read: line by line, the results concatenated.
void BM_DecodeUU(benchmark::State& state) {
  const std::vector<std::string>& lines = UULines();
  std::size_t input = 0;
  for (const auto& line : lines) input += line.size() + 2;
  for (auto _ : state) {
    std::string decoded;
    decoded.reserve(lines.size() * 45);
    for (const auto& line : lines) decoded += DecodeUU(line);
    benchmark::DoNotOptimize(decoded.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input));
}

BENCHMARK(BM_Memcpy)->Name("BM_Memcpy/8MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyString)->Name("BM_CopyString/8MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBase64)->Name("BM_DecodeBase64/8MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeBase64)->Name("BM_EncodeBase64/8MB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeQuotedPrintable)
    ->Name("BM_DecodeQuotedPrintable/8MB")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeQuotedPrintable)
    ->Name("BM_EncodeQuotedPrintable/8MB")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeUU)->Name("BM_DecodeUU/8MB")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quendrix
