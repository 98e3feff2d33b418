// The generated mails every whole-pipeline benchmark runs on. Mails are
// generated deterministically: same workload and scale, same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quendrix::bench {

// size pseudo-random bytes, the same for the same seed on every machine.
std::string RandomBytes(std::size_t size, std::uint64_t seed);
// Appends bytes in Base64, 54 bytes (72 characters) a line, each ended by
// line_end.
void AppendBase64Lines(std::string& mail, std::string_view bytes,
                       std::string_view line_end = "\r\n");
// Appends bytes UU-encoded, 45 bytes (61 characters) a line as uuencode
// writes them, and the closing "`" and "end" lines, each ended by line_end.
void AppendUULines(std::string& mail, std::string_view bytes, std::string_view line_end = "\r\n");

// The mail of a workload, its size multiplied by scale (2 doubles it, to
// check linear cost); empty for an unknown workload. Workloads:
//  big   multipart/mixed: a short text part and 8 Base64 pictures of 3 MB;
//  uu    one plain-text body holding 8 UU-encoded pictures of 3 MB;
//  wide  about 5,100 parts: text parts and small pictures, alternately;
//  deep  multiparts nested 12 deep, a text part and a picture per level;
//  many  a small everyday mail, text and one small picture (run it often).
// GenerateMail("big", 1).size() is about 34 MB.
std::string GenerateMail(std::string_view workload, int scale);

}  // namespace quendrix::bench
