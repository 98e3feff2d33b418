// Whole blocks of Base64 digits decoded with the processor's vector
// instructions, where it has them: the fast path under DecodeBase64.
#pragma once

#include <cstddef>

namespace quendrix {

// Decodes blocks of 16 digits of the standard Base64 alphabet from in (n
// bytes), 12 bytes each, to dest, which moves past what it wrote; stops
// before the first block that holds any other byte (a line break, "=", a
// blank) and returns how many bytes of in it took, a multiple of 16. Takes
// nothing on a processor without SSSE3 (or another architecture).
std::size_t DecodeBase64Blocks(const unsigned char* in, std::size_t n, unsigned char*& dest);

}  // namespace quendrix
