// Writes the mbox archives of the batch benchmark (bench/archive.sh):
//   archive_gen real COUNT FILE    COUNT real-looking mails
//   archive_gen small BYTES FILE   small mails until the archive holds BYTES
//   archive_gen largest MB FILE    2,000 small mails with a picture mail of
//                                  MB megabytes among them
// Each mail is generated on its own and written at once, so that a 2 GB
// archive needs no more memory than its largest mail.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/archivegen.h"
#include "bench/mailgen.h"

namespace {

using quendrix::bench::AppendEntry;

bool Flush(std::FILE* file, std::string& archive, unsigned long long& written) {
  const bool ok = std::fwrite(archive.data(), 1, archive.size(), file) == archive.size();
  written += archive.size();
  archive.clear();
  return ok;
}

// The picture workload's mail of about mb megabytes, with LF line ends.
std::string LargestMail(int mb) {
  const int scale = mb / 34 > 0 ? mb / 34 : 1;
  std::string mail = quendrix::bench::GenerateMail("big", scale);
  std::string lf;
  lf.reserve(mail.size());
  for (const char c : mail) {
    if (c != '\r') lf += c;
  }
  return lf;
}

int Write(const std::string& kind, unsigned long long amount, std::FILE* file) {
  std::string archive;
  unsigned long long written = 0;
  std::uint64_t n = 0;
  for (bool more = true; more; ++n) {
    if (kind == "real") {
      AppendEntry(archive, n, quendrix::bench::RealLookingMail(n));
      more = n + 1 < amount;
    } else if (kind == "small") {
      AppendEntry(archive, n, quendrix::bench::SmallMail(n));
      more = written + archive.size() < amount;
    } else {
      AppendEntry(
          archive, n,
          n == 1000 ? LargestMail(static_cast<int>(amount)) : quendrix::bench::SmallMail(n));
      more = n + 1 < 2000;
    }
    if ((archive.size() >= (1u << 20) || !more) && !Flush(file, archive, written)) return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: archive_gen real COUNT|small BYTES|largest MB FILE\n");
    return 2;
  }
  const std::string kind = argv[1];
  if (kind != "real" && kind != "small" && kind != "largest") return 2;
  std::FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr) return 2;
  const int status = Write(kind, std::strtoull(argv[2], nullptr, 10), file);
  return std::fclose(file) == 0 ? status : 2;
}
