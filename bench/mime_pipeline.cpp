// The whole road of a mail through the MIME model, as a render takes it:
// read the file, DecodeMessage, decode every picture and write it to a file,
// EncodeMessage, Lines.Text(). One process per measurement, so that its peak
// memory is that of one mail:
//   mime_pipeline gen WORKLOAD SCALE FILE   write a generated mail
//   mime_pipeline run FILE OUTDIR [REPEAT]  the pipeline, REPEAT times
//   mime_pipeline copy FILE [REPEAT]        the baseline: read and copy
// run and copy print "seconds=S peak_x_mail=P" (peak resident set over the
// mail's size, from /proc/self/status). WORKLOAD is big, uu, wide, deep or
// many; SCALE multiplies its size (2 doubles it, to check linear cost).
// Mails are generated deterministically: same arguments, same bytes.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "mimemess.h"
#include "platform.h"
#include "velcode.h"

namespace quendrix {
namespace {

// prefix + number; also avoids GCC 12's false -Wrestrict on "p" + to_string.
std::string Numbered(const char* prefix, long long number) {
  std::string text = prefix;
  text += std::to_string(number);
  return text;
}

std::string RandomBytes(std::size_t size, std::uint64_t seed) {
  std::string bytes(size, '\0');
  std::uint64_t state = seed;
  for (char& c : bytes) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    c = static_cast<char>(state >> 56);
  }
  return bytes;
}

void AppendBase64Lines(std::string& mail, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += 54) {
    mail += EncodeBase64(bytes.substr(at, 54));
    mail += "\r\n";
  }
}

// UU lines of 45 bytes each (61 characters), as uuencode writes them.
void AppendUULines(std::string& mail, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += 45) {
    const std::string_view chunk = bytes.substr(at, 45);
    std::string line(1, static_cast<char>(32 + chunk.size()));
    for (std::size_t i = 0; i < chunk.size(); i += 3) {
      unsigned char b[3] = {0, 0, 0};
      for (std::size_t k = 0; k < 3 && i + k < chunk.size(); ++k)
        b[k] = static_cast<unsigned char>(chunk[i + k]);
      const unsigned v[4] = {static_cast<unsigned>(b[0] >> 2),
                             static_cast<unsigned>(((b[0] & 3) << 4) | (b[1] >> 4)),
                             static_cast<unsigned>(((b[1] & 15) << 2) | (b[2] >> 6)),
                             static_cast<unsigned>(b[2] & 63)};
      for (unsigned x : v) line += static_cast<char>(x == 0 ? '`' : 32 + x);
    }
    mail += line;
    mail += "\r\n";
  }
  mail += "`\r\nend\r\n";
}

std::string Header(std::string_view type) {
  return "From: Ann Example <ann@example.org>\r\nTo: bob@example.net, \"Doe, J\" "
         "<jd@example.net>\r\n"
         "Subject: Pictures\r\nDate: Sun, 5 Jan 2003 14:03:09 +0000\r\nMIME-Version: 1.0\r\n"
         "Content-Type: " +
         std::string(type) + "\r\n\r\n";
}

void AppendTextPart(std::string& mail, std::string_view boundary, int n) {
  mail += "--";
  mail += boundary;
  mail +=
      "\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n\r\nThe pictures, as promised (";
  mail += std::to_string(n);
  mail += "). Caf=E9 at ten.\r\nSee you there.\r\n\r\n";
}

void AppendPicture(std::string& mail, std::string_view boundary, std::size_t bytes,
                   std::uint64_t seed) {
  std::string name = Numbered("p", static_cast<long long>(seed));
  name += ".jpg";
  mail += "--";
  mail += boundary;
  mail += "\r\nContent-Type: image/jpeg; name=\"";
  mail += name;
  mail += "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"";
  mail += name;
  mail += "\"\r\n\r\n";
  AppendBase64Lines(mail, RandomBytes(bytes, seed));
  mail += "\r\n";
}

// multipart/mixed: a short text part and 8 Base64 pictures of 3 MB each.
std::string BigMail(int scale) {
  std::string mail = Header("multipart/mixed; boundary=\"big-boundary\"");
  AppendTextPart(mail, "big-boundary", 0);
  for (int i = 0; i < 8 * scale; ++i) AppendPicture(mail, "big-boundary", 3'000'000, 7 + i);
  mail += "--big-boundary--\r\n";
  return mail;
}

// One plain-text body holding 8 UU-encoded pictures of 3 MB between text.
std::string UUMail(int scale) {
  std::string mail = Header("text/plain; charset=us-ascii");
  for (int i = 0; i < 8 * scale; ++i) {
    mail += "Picture ";
    mail += std::to_string(i);
    mail += " follows.\r\n\r\nbegin 644 p";
    mail += std::to_string(i);
    mail += ".jpg\r\n";
    AppendUULines(mail, RandomBytes(3'000'000, 7 + i));
    mail += "\r\n";
  }
  return mail;
}

// About 5,100 parts: text parts and small pictures, alternately.
std::string WideMail(int scale) {
  std::string mail = Header("multipart/mixed; boundary=\"wide\"");
  for (int i = 0; i < 5100 * scale; ++i) {
    if (i % 2 == 0) {
      AppendTextPart(mail, "wide", i);
    } else {
      AppendPicture(mail, "wide", 2000, static_cast<std::uint64_t>(i));
    }
  }
  mail += "--wide--\r\n";
  return mail;
}

// Multiparts nested 12 deep, each level with a text part and a picture
// before the next level, repeated side by side.
std::string DeepMail(int scale) {
  std::string mail = Header("multipart/mixed; boundary=\"level-100\"");
  for (int tree = 0; tree < 20 * scale; ++tree) {
    const int depth = 12;
    for (int level = 1; level <= depth; ++level) {
      const std::string outer = Numbered("level-", 100 + level - 1);
      AppendTextPart(mail, outer, level);
      AppendPicture(mail, outer, 20000, static_cast<std::uint64_t>(tree * 100 + level));
      mail += "--";
      mail += outer;
      mail += "\r\nContent-Type: multipart/related; boundary=\"";
      mail += Numbered("level-", 100 + level);
      mail += "\"\r\n\r\n";
    }
    AppendTextPart(mail, Numbered("level-", 100 + depth), 0);
    for (int level = depth; level >= 1; --level) {
      mail += "--";
      mail += Numbered("level-", 100 + level);
      mail += "--\r\n";
    }
  }
  mail += "--level-100--\r\n";
  return mail;
}

// A small everyday mail: text and one small picture; run it many times.
std::string ManyMail(int scale) {
  std::string mail = Header("multipart/mixed; boundary=\"many\"");
  AppendTextPart(mail, "many", 1);
  AppendPicture(mail, "many", 2000 * static_cast<std::size_t>(scale), 1);
  mail += "--many--\r\n";
  return mail;
}

long long StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == key) {
      long long kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
  }
  return -1;
}

std::string ReadOrDie(const std::string& path) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(2);
  }
  return bytes;
}

// Writes each decoded picture; UU pictures inside text are cut out of the
// body's lines the way a render's UU scan does.
void WritePictures(TMimePart& part, const std::string& outdir, int& count) {
  if (part.PrimaryCode == MP_BINARY) {
    part.DecodePart();
    platform::WriteWholeFile(outdir + "/pic" + std::to_string(count++), part.DecodedLines.Bytes());
    return;
  }
  if (part.PrimaryCode != MP_TEXT || !part.AttachInside()) return;
  std::string picture;
  bool inside = false;
  for (std::string_view line : part.PartBody) {
    if (!inside) {
      inside = part.IsUUcode(line);
      continue;
    }
    if (line == "end") {
      platform::WriteWholeFile(outdir + "/uu" + std::to_string(count++), picture);
      picture.clear();
      inside = false;
      continue;
    }
    picture += DecodeUU(line);
  }
}

// With QUENDRIX_STAGES set, the time each step took and the resident set
// after it, in mails.
void Stage(const char* name, std::size_t size) {
  static auto last = std::chrono::steady_clock::now();
  if (std::getenv("QUENDRIX_STAGES") == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  std::fprintf(stderr, "%-8s %7.3f s  rss %.2f x-mail\n", name,
               std::chrono::duration<double>(now - last).count(),
               static_cast<double>(StatusBytes("VmRSS:")) / static_cast<double>(size));
  last = std::chrono::steady_clock::now();
}

std::size_t RunOnce(const std::string& path, const std::string& outdir) {
  std::string source = ReadOrDie(path);
  const std::size_t size = source.size();
  Stage("read", size);
  TMimeMess mess;
  mess.Lines.SetText(std::move(source));
  Stage("lines", size);
  mess.DecodeMessage();
  Stage("decode", size);
  int count = 0;
  mess.MessagePart.OnWalkPart = [&](TMimePart& part) { WritePictures(part, outdir, count); };
  mess.MessagePart.WalkPart();
  Stage("pictures", size);
  mess.EncodeMessage();
  Stage("encode", size);
  const std::string text = mess.Lines.Text();
  Stage("text", size);
  if (text.size() < size / 2) std::fprintf(stderr, "short output\n");
  return size;
}

// The baseline reads at the file's size with stdio, whatever the library's
// reader does, so that it stays the same yardstick before and after.
std::size_t CopyOnce(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) std::exit(2);
  std::fseek(file, 0, SEEK_END);
  std::string source(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::fseek(file, 0, SEEK_SET);
  if (std::fread(source.data(), 1, source.size(), file) != source.size()) std::exit(2);
  std::fclose(file);
  std::string copy = source;
  if (copy.size() != source.size()) std::exit(3);
  return source.size();
}

template <typename Step>
int Measure(int repeat, Step step) {
  const auto start = std::chrono::steady_clock::now();
  std::size_t size = 0;
  for (int i = 0; i < repeat; ++i) size = step();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long long peak = StatusBytes("VmHWM:");
  std::printf("seconds=%.4f peak_x_mail=%.2f mail_bytes=%zu\n", seconds,
              static_cast<double>(peak) / static_cast<double>(size), size);
  return 0;
}

}  // namespace
}  // namespace quendrix

int main(int argc, char** argv) {
  using namespace quendrix;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "gen") {
    const int scale = std::atoi(args[2].c_str());
    std::string mail;
    if (args[1] == "big") mail = BigMail(scale);
    if (args[1] == "uu") mail = UUMail(scale);
    if (args[1] == "wide") mail = WideMail(scale);
    if (args[1] == "deep") mail = DeepMail(scale);
    if (args[1] == "many") mail = ManyMail(scale);
    if (mail.empty() || !platform::WriteWholeFile(args[3], mail)) return 2;
    return 0;
  }
  if (args.size() >= 3 && args[0] == "run") {
    const int repeat = args.size() > 3 ? std::atoi(args[3].c_str()) : 1;
    return Measure(repeat, [&] { return RunOnce(args[1], args[2]); });
  }
  if (args.size() >= 2 && args[0] == "copy") {
    const int repeat = args.size() > 2 ? std::atoi(args[2].c_str()) : 1;
    return Measure(repeat, [&] { return CopyOnce(args[1]); });
  }
  std::fprintf(stderr, "usage: mime_pipeline gen|run|copy ...\n");
  return 2;
}
