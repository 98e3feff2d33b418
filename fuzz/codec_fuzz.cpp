// Every transfer decoder on arbitrary bytes, and the encoders' round trips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/velcode.h"

using namespace quendrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  DecodeBase64(input);
  // A body ends at its padding: never more than the whole decodes to.
  if (DecodeBase64Body(input).size() > DecodeBase64(input).size()) std::abort();
  DecodeQuotedPrintable(input);
  DecodeUU(input);
  DecodeXX(input);
  Decode4to3(input, TableUU);
  if (DecodeBase64(EncodeBase64(input)) != input) std::abort();
  if (DecodeBase64Body(EncodeBase64(input)) != input) std::abort();
  if (DecodeQuotedPrintable(EncodeQuotedPrintable(input)) != input) std::abort();
  return 0;
}
