// The header date parser on arbitrary text: only EConvertError may leave it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/velutil.h"

using namespace quendrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    Rfc822DateTime(DecodeRfcDateTime(input));
  } catch (const EConvertError&) {
  }
  GetTimeFromStr(input);
  GetMonthNumber(input);
  return 0;
}
