// Conversion of the East Asian sets to and from 16-bit characters; the
// converter in velchar.cpp goes through these whenever either side is one.
#pragma once

#include <string>
#include <string_view>

#include "codec/velchar.h"

namespace quendrix::cjk {

// The characters of text in an East Asian set; bytes that form no
// character give U+FFFD, and ISO-2022-JP's designations give nothing.
std::u16string DecodeText(std::string_view text, TMimeChar charset);

// Characters written in an East Asian set; one the set lacks becomes "_".
std::string EncodeText(std::u16string_view chars, TMimeChar charset);

}  // namespace quendrix::cjk
