// A whole mail on arbitrary bytes: read, every part decoded and encoded
// again, written, and the written text read once more. Only EConvertError
// (a date the calendar does not have) may leave the message reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mime/mimemess.h"
#include "util/calendar.h"

using namespace quendrix;

namespace {

// False when the text carried a date the calendar does not have.
bool Decode(TMimeMess& mess) {
  try {
    mess.DecodeMessage();
  } catch (const EConvertError&) {
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TMimeMess mess;
  mess.Lines.SetText(input);
  if (!Decode(mess)) return 0;
  mess.MessagePart.OnWalkPart = [](TMimePart& part) {
    part.DecodePart();
    part.EncodePart();
    part.DecodePart();
  };
  mess.MessagePart.WalkPart();
  mess.EncodeMessage();

  TMimeMess again;
  again.Lines = mess.Lines;
  Decode(again);
  return 0;
}
