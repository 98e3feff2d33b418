// The code page tables checked byte for byte against glibc's iconv, which
// serves only as an oracle here. Windows builds have no iconv.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "codec/velchar.h"

namespace quendrix {
namespace {

constexpr std::uint32_t kUndefined = 0xFFFD;

// The Unicode value iconv gives for one byte, or U+FFFD when iconv rejects
// it. Each byte is converted on its own and the state flushed, so that the
// composing converters (CP1255, CP1258) give the bare character.
std::uint32_t IconvValue(iconv_t cd, unsigned char byte) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[1] = {static_cast<char>(byte)};
  char out[16] = {};
  char* in_ptr = in;
  char* out_ptr = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof(out);
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
    return kUndefined;
  if (iconv(cd, nullptr, nullptr, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
    return kUndefined;
  if (sizeof(out) - out_left != 4) return kUndefined;  // nothing, or more than one character
  std::uint32_t value = 0;
  std::memcpy(&value, out, 4);  // UCS-4LE on a little-endian host
  return value;
}

struct OracleCase {
  TMimeChar set;
  const char* iconv_name;
  // Bytes where the table knowingly differs from iconv, with the table's value.
  std::map<unsigned, std::uint16_t> deviations;
};

const OracleCase kOracleCases[] = {
    {ISO_8859_1, "ISO-8859-1", {}},
    {ISO_8859_2, "ISO-8859-2", {}},
    {ISO_8859_3, "ISO-8859-3", {}},
    {ISO_8859_4, "ISO-8859-4", {}},
    {ISO_8859_5, "ISO-8859-5", {}},
    {ISO_8859_6, "ISO-8859-6", {}},
    // The 1987 edition: iconv follows 2003, which adds the euro, the drachma
    // and ypogegrammeni.
    {ISO_8859_7, "ISO-8859-7", {{0xA4, kUndefined}, {0xA5, kUndefined}, {0xAA, kUndefined}}},
    {ISO_8859_8, "ISO-8859-8", {}},
    {ISO_8859_9, "ISO-8859-9", {}},
    {ISO_8859_10, "ISO-8859-10", {}},
    {ISO_8859_13, "ISO-8859-13", {}},
    {ISO_8859_14, "ISO-8859-14", {}},
    {ISO_8859_15, "ISO-8859-15", {}},
    {CP1250, "CP1250", {}},
    {CP1251, "CP1251", {}},
    {CP1252, "CP1252", {}},
    {CP1253, "CP1253", {}},
    {CP1254, "CP1254", {}},
    {CP1255, "CP1255", {}},
    {CP1256, "CP1256", {}},
    {CP1257, "CP1257", {}},
    {CP1258, "CP1258", {}},
    {KOI8_R, "KOI8-R", {}},
    {CP852, "CP852", {}},
    // Kamenicky is not in glibc; its upper half is code page 437 with six
    // signs changed. The lower half is checked in velchar_test.cpp.
    {CP895,
     "CP437",
     {{0xE1, 0x03B2},
      {0xE6, 0x03BC},
      {0xED, 0x2205},
      {0xF8, 0x2218},
      {0xF9, 0x00B7},
      {0xFA, 0x2219}}},
};

class CodePageOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(CodePageOracle, TableMatchesIconv) {
  const OracleCase& oracle = GetParam();
  const TCodePageTable* table = CodePageTable(oracle.set);
  ASSERT_NE(table, nullptr);
  iconv_t cd = iconv_open("UCS-4LE", oracle.iconv_name);
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << oracle.iconv_name;
  const unsigned first = oracle.set == CP895 ? 0xB0 : 0x80;
  for (unsigned byte = first; byte <= 0xFF; ++byte) {
    const auto deviation = oracle.deviations.find(byte);
    const std::uint32_t expected = deviation != oracle.deviations.end()
                                       ? deviation->second
                                       : IconvValue(cd, static_cast<unsigned char>(byte));
    EXPECT_EQ((*table)[byte - 128], expected)
        << oracle.iconv_name << " byte 0x" << std::hex << byte;
  }
  iconv_close(cd);
}

std::string OracleName(const ::testing::TestParamInfo<OracleCase>& param_info) {
  std::string name = param_info.param.iconv_name;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(AllEightBitSets, CodePageOracle, ::testing::ValuesIn(kOracleCases),
                         OracleName);

}  // namespace
}  // namespace quendrix

#endif  // _WIN32
