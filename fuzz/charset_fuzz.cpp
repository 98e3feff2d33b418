// Charset conversion between every pair picked by the first two bytes, and
// encoded header words decoded and encoded in the picked charset.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codec/mimeinln.h"
#include "codec/velchar.h"

using namespace quendrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto from = static_cast<TMimeChar>(data[0] % kMimeCharCount);
  const auto to = static_cast<TMimeChar>(data[1] % kMimeCharCount);
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  CharsetConversion(text, from, to);
  UTF7toUCS2(text);
  UTF8toUCS4(text);
  UCS2toUTF7(text);
  UCS4toUTF8(text);
  GetCPFromID(text);
  InlineDecode(text, to);
  InlineEncode(text, from, to);
  InlineCodeEx(text, from);
  InlineEmailEx(text, from);
  NeedInline(text);
  return 0;
}
