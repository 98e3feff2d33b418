// The floor under the whole render: the least work any program doing the
// same job must do. It reads the mail once into an uninitialised block,
// decodes every Base64 body with a plain loop, writes each one to a file in
// OUTDIR and writes the mail's bytes to standard output, as the render's
// new source would be (with FLOOR_NEW_TEXT set, from a copy made first).
// Its big buffers are on large pages where the system has them, as the
// render's are, so that page faults weigh the same on both. No parsing
// beyond finding those bodies. Same command line and output as the other
// pipeline programs (see measure.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/measure.h"
#include "platform/platform.h"

namespace {

struct Block {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
};

Block ReadFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) std::exit(2);
  std::fseek(file, 0, SEEK_END);
  Block block;
  block.size = static_cast<std::size_t>(std::ftell(file));
  std::fseek(file, 0, SEEK_SET);
  block.bytes.reset(new char[block.size]);
  quendrix::platform::AdviseLargeBuffer(block.bytes.get(), block.size);
  if (std::fread(block.bytes.get(), 1, block.size, file) != block.size) std::exit(2);
  std::fclose(file);
  return block;
}

// The value of each Base64 character; 64 for every other byte.
struct SextetTable {
  unsigned char value[256];
  SextetTable() {
    std::memset(value, 64, sizeof value);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
      value[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
  }
};
const SextetTable kSextets;

// Decodes the Base64 lines from text on up to the first empty line or
// delimiter line into out (room for three quarters of the text); returns
// where it stopped and sets written.
std::size_t DecodeBody(std::string_view text, std::size_t at, unsigned char* out,
                       std::size_t& written) {
  unsigned char* dest = out;
  std::uint32_t bits = 0;
  int count = 0;
  while (at < text.size()) {
    const void* lf = std::memchr(text.data() + at, '\n', text.size() - at);
    const std::size_t end =
        lf == nullptr ? text.size()
                      : static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
    const std::string_view line = text.substr(at, end - at);
    if (line.empty() || line == "\r" || line.substr(0, 2) == "--") break;
    const auto* in = reinterpret_cast<const unsigned char*>(line.data());
    std::size_t i = 0;
    // Whole groups of four clean characters at a time, the usual case.
    while (count == 0 && i + 4 <= line.size()) {
      const unsigned a = kSextets.value[in[i]], b = kSextets.value[in[i + 1]],
                     c = kSextets.value[in[i + 2]], d = kSextets.value[in[i + 3]];
      if ((a | b | c | d) > 63) break;
      const std::uint32_t group = (a << 18) | (b << 12) | (c << 6) | d;
      dest[0] = static_cast<unsigned char>(group >> 16);
      dest[1] = static_cast<unsigned char>(group >> 8);
      dest[2] = static_cast<unsigned char>(group);
      dest += 3;
      i += 4;
    }
    for (; i < line.size(); ++i) {
      const unsigned s = kSextets.value[in[i]];
      if (s > 63) continue;
      bits = (bits << 6) | s;
      if (++count == 4) {
        dest[0] = static_cast<unsigned char>(bits >> 16);
        dest[1] = static_cast<unsigned char>(bits >> 8);
        dest[2] = static_cast<unsigned char>(bits);
        dest += 3;
        count = 0;
      }
    }
    at = end + 1;
  }
  written = static_cast<std::size_t>(dest - out);
  return at;
}

std::size_t RunOnce(const std::string& path, const std::string& outdir) {
  const Block mail = ReadFile(path);
  const std::string_view text(mail.bytes.get(), mail.size);
  constexpr std::string_view kMarker = "Content-Transfer-Encoding: base64";
  int pictures = 0;
  // Only the pages written become resident.
  const std::size_t room = text.size() / 4 * 3 + 3;
  std::unique_ptr<unsigned char[]> picture(new unsigned char[room]);
  quendrix::platform::AdviseLargeBuffer(picture.get(), room);
  for (std::size_t at = text.find(kMarker); at != std::string_view::npos;
       at = text.find(kMarker, at)) {
    const std::size_t body = text.find("\n\r\n", at);
    if (body == std::string_view::npos) break;
    std::size_t size = 0;
    at = DecodeBody(text, body + 3, picture.get(), size);
    const std::string name = outdir + "/floor" + std::to_string(pictures++);
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr || std::fwrite(picture.get(), 1, size, file) != size) std::exit(3);
    std::fclose(file);
  }
  const char* output = mail.bytes.get();
  // FLOOR_NEW_TEXT=1: the output is first made as one new block, as a
  // plug-in must hand its host one whole new text (BKA_SetSource) however
  // little it changed.
  std::unique_ptr<char[]> new_text;
  if (std::getenv("FLOOR_NEW_TEXT") != nullptr) {
    new_text.reset(new char[mail.size]);
    quendrix::platform::AdviseLargeBuffer(new_text.get(), mail.size);
    std::memcpy(new_text.get(), mail.bytes.get(), mail.size);
    output = new_text.get();
  }
  if (std::fwrite(output, 1, mail.size, stdout) != mail.size) std::exit(3);
  std::fflush(stdout);
  return mail.size;
}

}  // namespace

int main(int argc, char** argv) {
  return quendrix::bench::PipelineMain("floor_pipeline",
                                       std::vector<std::string>(argv + 1, argv + argc), RunOnce);
}
