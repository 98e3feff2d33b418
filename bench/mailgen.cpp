/*
 * Builds synthetic mails as one growing string, so that benchmark programs get identical input on
 * each run. GenerateMail picks a builder by workload name; the builder starts with Header and
 * appends text and pictures to the same buffer. Picture content comes from RandomBytes and goes
 * through the Base64 or the UU writer. Boundaries are plain strings repeated by hand, so the one
 * in Header, those before the parts and the closing one must agree.
 */
#include "bench/mailgen.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "codec/velcode.h"

namespace quendrix::bench {

// A linear congruential generator whose state wraps modulo 2^64. Plain integer arithmetic keeps
// the bytes independent of the standard library's distributions.
std::string RandomBytes(std::size_t size, std::uint64_t seed) {
  std::string bytes(size, '\0');
  std::uint64_t state = seed;
  for (char& c : bytes) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // The top eight bits are taken because the low bits of such a generator repeat after short
    // periods.
    c = static_cast<char>(state >> 56);
  }
  return bytes;
}

void AppendBase64Lines(std::string& mail, std::string_view bytes, std::string_view line_end) {
  // 54 is a multiple of 3, so only the last line can carry padding: 2000 bytes give 37 full lines
  // and one of 2 bytes, encoded as 4 characters. Empty input adds nothing.
  for (std::size_t at = 0; at < bytes.size(); at += 54) {
    mail += EncodeBase64(bytes.substr(at, 54));
    mail += line_end;
  }
}

// Writes no "begin" line; the caller puts it in front, as UUMail does.
void AppendUULines(std::string& mail, std::string_view bytes, std::string_view line_end) {
  for (std::size_t at = 0; at < bytes.size(); at += 45) {
    const std::string_view chunk = bytes.substr(at, 45);
    // The length character counts decoded bytes: 45 gives 'M' (77), a last line of 30 gives '>'
    // (62).
    std::string line(1, static_cast<char>(32 + chunk.size()));
    for (std::size_t i = 0; i < chunk.size(); i += 3) {
      // Zeros fill up a short last group; the length character tells a decoder how many bytes are
      // real.
      unsigned char b[3] = {0, 0, 0};
      for (std::size_t k = 0; k < 3 && i + k < chunk.size(); ++k)
        b[k] = static_cast<unsigned char>(chunk[i + k]);
      // Splits 24 bits into four 6-bit values: "Cat" gives 16, 54, 5, 52, written as "0V%T".
      const unsigned v[4] = {static_cast<unsigned>(b[0] >> 2),
                             static_cast<unsigned>(((b[0] & 3) << 4) | (b[1] >> 4)),
                             static_cast<unsigned>(((b[1] & 15) << 2) | (b[2] >> 6)),
                             static_cast<unsigned>(b[2] & 63)};
      // Zero becomes a backquote instead of a space, so no line ends in blanks that could get lost
      // in transport.
      for (unsigned x : v) line += static_cast<char>(x == 0 ? '`' : 32 + x);
    }
    mail += line;
    mail += line_end;
  }
  mail += "`";
  mail += line_end;
  mail += "end";
  mail += line_end;
}

namespace {

// prefix + number; also avoids GCC 12's false -Wrestrict on "p" + to_string.
std::string Numbered(const char* prefix, long long number) {
  std::string text = prefix;
  text += std::to_string(number);
  return text;
}

// Ends with the blank line that closes the header, so whatever is appended next is already body.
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
  // The seed sets both name and content, so different seeds keep the pictures of one mail apart.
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
  // Base64 lines already end in CRLF; this adds the empty line before the next delimiter.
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
      // Level 1 writes into level-100, the boundary from Header, and opens level-101. Numbers from
      // 100 to 112 keep the names equally long, so none is a prefix of another.
      const std::string outer = Numbered("level-", 100 + level - 1);
      AppendTextPart(mail, outer, level);
      // Seeds stay unique since level is below 100: tree 3, level 5 gives 305.
      AppendPicture(mail, outer, 20000, static_cast<std::uint64_t>(tree * 100 + level));
      mail += "--";
      mail += outer;
      mail += "\r\nContent-Type: multipart/related; boundary=\"";
      mail += Numbered("level-", 100 + level);
      mail += "\"\r\n\r\n";
    }
    // The innermost multipart, level-112, gets a single text part.
    AppendTextPart(mail, Numbered("level-", 100 + depth), 0);
    // Closes from the inside out, 112 down to 101. level-100 stays open so that the next tree
    // becomes its sibling.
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
  // Here scale enlarges the one picture, not the number of parts.
  AppendPicture(mail, "many", 2000 * static_cast<std::size_t>(scale), 1);
  mail += "--many--\r\n";
  return mail;
}

}  // namespace

std::string GenerateMail(std::string_view workload, int scale) {
  if (workload == "big") return BigMail(scale);
  if (workload == "uu") return UUMail(scale);
  if (workload == "wide") return WideMail(scale);
  if (workload == "deep") return DeepMail(scale);
  if (workload == "many") return ManyMail(scale);
  // Every builder writes at least a header, so an empty result can only mean an unknown name.
  return {};
}

}  // namespace quendrix::bench
