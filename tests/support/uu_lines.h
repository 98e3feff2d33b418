// UU data lines in the forms mailers write them, for the tests of every
// reader of UU text: zero written as "`" or as a blank, and a line that
// lost its trailing blanks in transport.
#pragma once

#include <string>
#include <vector>

#include "codec/velcode.h"

namespace quendrix::testing {

enum class UUZero { kBackquote, kBlank };

// One data line for bytes (at most 45): the length character, then every
// group of three (the last one filled up with zeros) as four characters.
inline std::string UUDataLine(const std::string& bytes, UUZero zero, bool trim_blanks) {
  std::string line(1, TableUU[bytes.size()]);
  std::string padded = bytes;
  padded.resize((bytes.size() + 2) / 3 * 3, '\0');
  for (std::size_t i = 0; i < padded.size(); i += 3) {
    const unsigned b0 = static_cast<unsigned char>(padded[i]);
    const unsigned b1 = static_cast<unsigned char>(padded[i + 1]);
    const unsigned b2 = static_cast<unsigned char>(padded[i + 2]);
    for (const unsigned sextet :
         {b0 >> 2, ((b0 & 3) << 4) | (b1 >> 4), ((b1 & 15) << 2) | (b2 >> 6), b2 & 63}) {
      line += sextet == 0 && zero == UUZero::kBlank ? ' ' : TableUU[sextet];
    }
  }
  if (trim_blanks)
    while (line.size() > 1 && line.back() == ' ') line.pop_back();
  return line;
}

// One line of every length 1..45, all zero bytes and all 0xFF bytes each,
// and the bytes they stand for one after the other.
struct UULineSet {
  std::vector<std::string> lines;
  std::string bytes;
};

inline UULineSet EveryUULineLength(UUZero zero, bool trim_blanks) {
  UULineSet set;
  for (std::size_t length = 1; length <= 45; ++length) {
    for (const char byte : {'\0', '\xFF'}) {
      const std::string bytes(length, byte);
      set.lines.push_back(UUDataLine(bytes, zero, trim_blanks));
      set.bytes += bytes;
    }
  }
  return set;
}

}  // namespace quendrix::testing
