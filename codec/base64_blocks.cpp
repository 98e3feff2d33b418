// The vector decoder of Base64 blocks (W. Mula and D. Lemire, "Faster
// Base64 Encoding and Decoding Using AVX2 Instructions", 2018, in its
// SSSE3 form): each digit's high and low nibble look up whether it is in
// the alphabet and how far its value lies from its code, and two
// multiply-adds pack four sextets into three bytes.
#include "codec/base64_blocks.h"

#include <cstdint>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define QUENDRIX_BASE64_SSSE3 1
#endif

namespace quendrix {

#ifdef QUENDRIX_BASE64_SSSE3
namespace {

// The sextets of 16 bytes, and a mask of the bytes that are digits (bit k
// for byte k).
__attribute__((target("ssse3"))) int Sextets(__m128i text, __m128i& sextets) {
  const __m128i lut_lo = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                       0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m128i lut_hi = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                                       0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  const __m128i lut_roll = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i hi = _mm_and_si128(_mm_srli_epi32(text, 4), nibble);
  const __m128i lo = _mm_and_si128(text, nibble);
  const __m128i stranger =
      _mm_and_si128(_mm_shuffle_epi8(lut_lo, lo), _mm_shuffle_epi8(lut_hi, hi));
  const __m128i slash = _mm_cmpeq_epi8(text, _mm_set1_epi8('/'));
  sextets = _mm_add_epi8(text, _mm_shuffle_epi8(lut_roll, _mm_add_epi8(slash, hi)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(stranger, _mm_setzero_si128()));
}

// The bytes of 16 sextets, three of each four, in the first 12 places.
__attribute__((target("ssse3"))) __m128i Pack(__m128i sextets) {
  const __m128i pairs = _mm_set1_epi32(0x01400140);  // a * 64 + b
  const __m128i quads = _mm_set1_epi32(0x00011000);  // ab * 4096 + cd
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  return _mm_shuffle_epi8(_mm_madd_epi16(_mm_maddubs_epi16(sextets, pairs), quads), order);
}

// Whole blocks of 16. Each store writes exactly the twelve bytes decoded:
// the buffer may end right after them.
__attribute__((target("ssse3"))) std::size_t DecodeBlocksSsse3(const unsigned char* in,
                                                               std::size_t n,
                                                               unsigned char*& dest) {
  unsigned char* out = dest;
  std::size_t i = 0;
  __m128i sextets;
  for (; i + 16 <= n; i += 16) {
    if (Sextets(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), sextets) != 0xFFFF)
      break;
    const __m128i bytes = Pack(sextets);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    const auto last = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(bytes, 8)));
    std::memcpy(out + 8, &last, 4);
    out += 12;
  }
  dest = out;
  return i;
}

bool HasSsse3() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
}

}  // namespace

std::size_t DecodeBase64Blocks(const unsigned char* in, std::size_t n, unsigned char*& dest) {
  return HasSsse3() ? DecodeBlocksSsse3(in, n, dest) : 0;
}

#else

std::size_t DecodeBase64Blocks(const unsigned char*, std::size_t, unsigned char*&) {
  return 0;
}

#endif

}  // namespace quendrix
