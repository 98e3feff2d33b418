#include "codec/velcode.h"

#include <gtest/gtest.h>

#include <string>

#include "codec/base64_blocks.h"
#include "tests/support/uu_lines.h"

namespace quendrix {
namespace {

using ::testing::PrintToString;
using testing::UUDataLine;
using testing::UUZero;

// PrintToString writes a std::string as a quoted literal with escapes, so control and 8-bit bytes
// stay readable in a failure message.
std::string Quoted(std::string_view s) {
  return PrintToString(std::string(s));
}

// Byte n stands at index n. Tests rely on this order when they cut parts out, as substr(1) does to
// drop the zero byte.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// Both fields are std::string so that they can hold zero bytes. A plain literal would end at its
// first zero, so such cases build the string with an explicit length.
struct Case {
  std::string input, expected;
};

// --- Sets and tables ----------------------------------------------------------

TEST(VelcodeSpecials, SpecialCharHoldsExactlyTheSeventeenBytes) {
  const std::string members = "\"(),./:;<=>?@[\\]_";
  for (int b = 0; b < 256; ++b) {
    // A search for byte 0 finds nothing, because the literal's terminator is not part of the
    // std::string.
    const bool expected = members.find(static_cast<char>(b)) != std::string::npos;
    EXPECT_EQ(SpecialChar.Contains(static_cast<unsigned char>(b)), expected) << b;
  }
}

TEST(VelcodeSpecials, QuotedPrintableSetAddsControlAndHighBytes) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    // The expectation builds on SpecialChar itself, whose exact members the test above pins.
    const bool expected = b < 32 || b >= 127 || SpecialChar.Contains(byte);
    EXPECT_EQ(QuotedPrintableSpecials.Contains(byte), expected) << b;
  }
  // The blank is the one byte below 33 that stays out, which is why "a b.c" encodes to "a b=2Ec"
  // with its blank unchanged.
  EXPECT_FALSE(QuotedPrintableSpecials.Contains(' '));
}

TEST(VelcodeTables, AlphabetsAndDecodeTableAgree) {
  // 64 characters stand for the values 0 to 63; in XX the 65th is the pad "_". The UU alphabet has
  // no pad, so there the length character alone tells how many bytes count.
  ASSERT_EQ(TableBase64.size(), 65u);
  ASSERT_EQ(TableUU.size(), 64u);
  ASSERT_EQ(TableXX.size(), 65u);
  // Value 0 breaks the 32 + v pattern: it is written as a grave accent, not as a blank. Value 3 is
  // byte 35, "#".
  EXPECT_EQ(TableUU[0], '`');
  for (int v = 1; v < 64; ++v) EXPECT_EQ(TableUU[static_cast<std::size_t>(v)], 32 + v);
  // The decode table starts at byte 33, so "A" (65) is found at index 32 and holds 0. The entry 64
  // marks a byte outside the alphabet, and the search stops before the 65th character so that it
  // counts as outside too.
  for (int b = 33; b <= 127; ++b) {
    const std::size_t at = TableBase64.substr(0, 64).find(static_cast<char>(b));
    const int expected = at == std::string_view::npos ? 64 : static_cast<int>(at);
    EXPECT_EQ(DecodeTableBase64[static_cast<std::size_t>(b - 33)], expected) << b;
  }
}

// --- Quoted-printable -----------------------------------------------------------

TEST(VelcodeQuotedPrintable, DecodesEscapesAndSoftBreaks) {
  // A malformed escape inside the text is kept as it stands, but one cut short by the end of the
  // input is dropped: "a=4G" stays whole while "abc=4" gives "abc". Hex digits are accepted in
  // either case.
  const Case cases[] = {
      {"a=3Db", "a=b"},
      {"a=3db", "a=b"},
      {"ab=\r\ncd", "abcd"},
      {"ab=\n\rcd", "abcd"},
      {"ab=\ncd", "abcd"},
      {"ab=\rcd", "abcd"},
      {"ab=\r\n\r\ncd", "ab\r\ncd"},  // only one line break belongs to the soft break
      {"ab=\n\ncd", "ab\ncd"},
      {"a=G1", "a=G1"},
      {"a=4G", "a=4G"},
      {"a==41", "a=A"},  // the kept delimiter is followed by a real escape
      {"abc=", "abc"},
      {"abc=4", "abc"},
      {"abc=\r", "abc"},
      {"=", ""},
      {"a \r\nb", "a \r\nb"},  // blanks before a break and hard breaks stay
      {"=E9=e9=00", "\xe9\xe9" + std::string(1, '\0')},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeQuotedPrintable(c.input), c.expected) << Quoted(c.input);
  }
}

TEST(VelcodeQuotedPrintable, EncodesTheEscapeSet) {
  // The encoder knows no line breaks: CR and LF are escaped like other control bytes, and it
  // inserts no soft breaks. Its hex digits are upper case.
  const Case cases[] = {
      {"a b.c", "a b=2Ec"}, {"\xe9", "=E9"},      {"\r\n", "=0D=0A"},           {"_", "=5F"},
      {"=", "=3D"},         {"\t\x7f", "=09=7F"}, {"plain text", "plain text"}, {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeQuotedPrintable(c.input), c.expected) << Quoted(c.input);
  }
}

TEST(VelcodeQuotedPrintable, RoundTripsEveryByte) {
  const std::string bytes = AllBytes();
  const std::string encoded = EncodeQuotedPrintable(bytes);
  for (const char c : encoded) {
    // The test holds whether char is signed or not: a byte from 128 up is either negative or above
    // 126.
    EXPECT_TRUE(c >= 32 && c < 127) << static_cast<int>(c);
  }
  EXPECT_EQ(DecodeQuotedPrintable(encoded), bytes);
}

TEST(VelcodeQuotedPrintable, SoftBreakAtEverySplitPoint) {
  // The literal is split after \xdf because a hex escape takes in every hex digit that follows,
  // and "e" is one.
  const std::string encoded = EncodeQuotedPrintable(
      "Gr\xfc\xdf"
      "e, a=b; \xe9t\xe9 _ fin.");
  const std::string expected = DecodeQuotedPrintable(encoded);
  for (std::size_t at = 0; at <= encoded.size(); ++at) {
    // A break inside an escape would split it; the encoder never does that.
    if (at > 0 && at < encoded.size() &&
        ((encoded[at - 1] == '=') || (at >= 2 && encoded[at - 2] == '='))) {
      // Skipped are the places right after "=" and between its two digits.
      continue;
    }
    // The encoded text holds no raw CR or LF, so the byte after the inserted break can't be taken
    // for a second half of it.
    for (const char* soft : {"=\r\n", "=\n", "=\r", "=\n\r"}) {
      const std::string text = encoded.substr(0, at) + soft + encoded.substr(at);
      EXPECT_EQ(DecodeQuotedPrintable(text), expected) << Quoted(text);
    }
  }
}

TEST(VelcodeQuotedPrintable, EscapeAtEveryOffsetOfALongRun) {
  // Plain runs are copied in words; an escape must be found wherever it falls.
  const Case inner[] = {{"=3D", "="}, {"=\r\n", ""}, {"=Gx", "=Gx"}, {"==41", "=A"}};
  // These stand at the very end, where the decoder must not look for digits beyond the input. Only
  // "=41" is complete; the others leave nothing behind.
  const Case last[] = {{"=", ""}, {"=4", ""}, {"=41", "A"}, {"=\n", ""}};
  // Up to 20 plain bytes on either side cover runs shorter than, equal to and longer than an
  // eight-byte word. The filler "b" is itself a hex digit, so an escape also has to stop after
  // two.
  for (std::size_t before = 0; before <= 20; ++before) {
    const std::string a(before, 'a');
    for (std::size_t after = 0; after <= 20; ++after) {
      const std::string b(after, 'b');
      for (const auto& e : inner) {
        EXPECT_EQ(DecodeQuotedPrintable(a + e.input + b), a + e.expected + b) << before << after;
      }
    }
    for (const auto& e : last) {
      EXPECT_EQ(DecodeQuotedPrintable(a + e.input), a + e.expected) << before;
    }
  }
}

TEST(VelcodeTriplet, UsesOwnDelimiterAndSet) {
  TSpecials set;
  // The delimiter has to be in the set, or a literal "%" in the text would read back as the start
  // of an escape. "=" is not in it and passes unchanged.
  set.Add('%');
  set.Add(' ');
  EXPECT_EQ(EncodeTriplet("a b%c=", '%', set), "a%20b%25c=");
  EXPECT_EQ(DecodeTriplet("a%20b%25c=", '%'), "a b%c=");
  EXPECT_EQ(EncodeTriplet("abc", '=', TSpecials()), "abc");
}

// --- Base64 -----------------------------------------------------------------------

TEST(VelcodeBase64, EncodesWithPadding) {
  // "a" is 0x61: its bits give the sextets 24 and 16, hence "YQ", and two pads fill the group.
  const Case cases[] = {
      {"", ""},
      {"a", "YQ=="},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {"abcd", "YWJjZA=="},
      {"\xff\xfe\xfd", "//79"},
      {std::string(3, '\0'), "AAAA"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeBase64(c.input), c.expected) << Quoted(c.input);
  }
}

TEST(VelcodeBase64, DecodesSkippingEverythingOutsideTheAlphabet) {
  // Sextets are gathered across skipped bytes, pads included. "YQ==YQ==" is therefore the single
  // group 24, 16, 24, 16, which makes the bytes 61 06 10. At the end, leftover bits short of a
  // byte are dropped, so "Y" gives nothing and "YQ" one byte.
  const Case cases[] = {
      {"YW\r\n Jj", "abc"},
      {"YQ", "a"},
      {"Y", ""},
      {"YQ==", "a"},
      {"YWI=", "ab"},
      {"YQ==YQ==", "a\x06\x10"},  // padding does not end decoding
      {"Y\x80Q\xff=\x01=", "a"},  // 8-bit and control bytes are skipped
      {"!#$%YWJj*-.", "abc"},
      {"=", ""},
      {"", ""},
      {"////", "\xff\xff\xff"},
      {"AAAA", std::string(3, '\0')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeBase64(c.input), c.expected) << Quoted(c.input);
  }
}

// A body's data ends at the "=" that completes a group; an "=" that
// completes none is a stranger like any other, as Python's binascii reads it.
TEST(VelcodeBase64, BodyEndsAtItsPadding) {
  const Case cases[] = {
      {"YQ==YQ==", "a"},
      {"YWI=YWJj", "ab"},
      {"YWJj\r\nYQ=\r\n=\r\nZGVm", "abca"},  // strangers between the pads
      {"YQ=YWJj", "a\x06\x16&"},             // one "=" after two sextets ends nothing
      {"YWJj=YQ==", "abca"},                 // an "=" at the start of a group
      {"=YWJj", "abc"},
      {"Y=Q==", "a"},
      {"YWJj", "abc"},
      {"YQ", "a"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeBase64Body(c.input), c.expected) << Quoted(c.input);
  }
}

TEST(VelcodeBase64, RoundTripsEveryByteAtEveryLength) {
  const std::string bytes = AllBytes();
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    // Taking the tail makes the first byte change with the length as well. Length 0 starts at 256,
    // which substr allows and answers with an empty string.
    const std::string part = bytes.substr(256 - length);
    const std::string encoded = EncodeBase64(part);
    // Each started group of three bytes costs four characters: 256 bytes make 86 groups and 344
    // characters.
    ASSERT_EQ(encoded.size(), 4 * ((length + 2) / 3));
    ASSERT_EQ(DecodeBase64(encoded), part) << length;
  }
}

TEST(VelcodeBase64, LineBreakAtEverySplitPoint) {
  const std::string bytes = AllBytes();
  // 100 bytes leave one over after 33 groups, so the text ends in two pads and the break also
  // falls between them.
  const std::string encoded = EncodeBase64(bytes.substr(0, 100));
  for (std::size_t at = 0; at <= encoded.size(); ++at) {
    const std::string text = encoded.substr(0, at) + "\r\n" + encoded.substr(at);
    ASSERT_EQ(DecodeBase64(text), bytes.substr(0, 100)) << at;
    // The second gap goes in at half the offset, so one text is interrupted in two places, often
    // in different groups.
    const std::string two = text.substr(0, at / 2) + " \t" + text.substr(at / 2);
    ASSERT_EQ(DecodeBase64(two), bytes.substr(0, 100)) << at;
  }
}

TEST(VelcodeBase64, AgreesWithDecode4to3ExOnArbitraryBytes) {
  // Every byte value in every slot of a group, against the table-driven form.
  std::string text;
  for (int b = 0; b < 256; ++b) {
    // A round adds seven sextets if its byte is in the alphabet and six if not, so the slot that
    // receives the next tested byte keeps moving.
    text += "QUJD";
    text.push_back(static_cast<char>(b));
    text += "RE";
  }
  EXPECT_EQ(DecodeBase64(text), Decode4to3Ex(text, DecodeTableBase64));
  TDecodeTable none{};
  // Value-initialisation leaves zeros, and 0 is a valid digit. Only the fill with 64 makes every
  // byte a stranger, so that nothing is decoded.
  none.fill(64);
  EXPECT_EQ(Decode4to3Ex("YWJj", none), "");
}

// Vector blocks of 16 digits: every byte value in every place of a block
// leaves it to the byte-wise decoder (Decode4to3Ex, which never takes the
// vector path), and mixed texts of every length decode the same both ways.
TEST(VelcodeBase64, VectorBlocksAgreeWithTheByteWiseDecoder) {
  const std::string digits(TableBase64.substr(0, 64));
  std::string clean;
  for (int i = 0; i < 48; ++i) clean += digits[static_cast<std::size_t>(i * 37 % 64)];
  for (int place = 0; place < 16; ++place) {
    for (int b = 0; b < 256; ++b) {
      std::string text = clean;
      text[static_cast<std::size_t>(16 + place)] = static_cast<char>(b);
      ASSERT_EQ(DecodeBase64(text), Decode4to3Ex(text, DecodeTableBase64)) << place << " " << b;
    }
  }
  std::uint32_t seed = 1;
  const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int length = 0; length < 400; ++length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
      const std::uint32_t r = next();
      text += r % 23 == 0 ? "\r\n=\t-"[r % 5] : digits[r % 64];
    }
    ASSERT_EQ(DecodeBase64(text), Decode4to3Ex(text, DecodeTableBase64)) << text;
  }
}

TEST(VelcodeBase64, VectorBlocksTakeWholeBlocksOfDigitsOnly) {
  const std::string text =
      "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZn"
      "\r\nQUJD";
  std::string out(64, '\0');
  auto* dest = reinterpret_cast<unsigned char*>(out.data());
  const std::size_t taken =
      DecodeBase64Blocks(reinterpret_cast<const unsigned char*>(text.data()), text.size(), dest);
  if (taken == 0) GTEST_SKIP() << "no vector instructions here";
  EXPECT_EQ(taken, 32u);  // the third block holds the line break
  out.resize(static_cast<std::size_t>(dest - reinterpret_cast<unsigned char*>(out.data())));
  EXPECT_EQ(out, "ABCDEFGHIJKLMNOPQRSTUVWX");
}

// --- The 4-to-3 coders --------------------------------------------------------------

TEST(VelcodeFourToThree, GroupedDecoderPadsAndCountsStrangersAsZero) {
  // Unlike DecodeBase64, this decoder goes by position and skips nothing. In "+Fg_" the digits 0,
  // 17 and 44 give the bytes 01 1b, and the pad withholds the third.
  const Case cases[] = {
      {"+Fg_", "\x01\x1b"},  // "_" in the fourth slot ends after two bytes
      {"+F__", "\x01"},      // in the third slot after one
      {"+F_a+-+-", std::string("\x01\x00\x10\x01", 4)},  // the next group goes on
      {"+", std::string(1, '\0')},
      {"", ""},
      {"!!!!", std::string(3, '\0')},  // not in the XX alphabet: 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode4to3(c.input, TableXX), c.expected) << Quoted(c.input);
  }
  EXPECT_EQ(Decode4to3(Encode3to4("hello!", TableXX), TableXX), "hello!");
  // The same sextets 24 and 16 as in Base64 "YQ==", written with the XX alphabet and its own pad.
  EXPECT_EQ(Encode3to4("a", TableXX), "ME__");
}

// A pad in the first two places of a group counts as 0; in the third it ends
// the group after one byte, in the fourth after two; the groups around it
// are not touched. Every place of a pad in three groups.
TEST(VelcodeFourToThree, APadAnywhereEndsOnlyItsOwnGroup) {
  // Nine bytes fill three groups, so the text has no pad of its own to disturb the count.
  const std::string text = Encode3to4("Quendrix!", TableXX);
  ASSERT_EQ(text.size(), 12u);
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string padded = text;
    padded[at] = '_';
    std::string zeroed = text;
    zeroed[at] = TableXX[0];
    std::string expected = Decode4to3(zeroed, TableXX);
    // Offset of the group's first decoded byte. For a pad at 6 it is 3, and bytes 4 and 5 are
    // removed; for a pad at 7 only byte 5 is.
    const std::size_t group = at / 4 * 3;
    if (at % 4 == 2) expected.erase(group + 1, 2);
    if (at % 4 == 3) expected.erase(group + 2, 1);
    EXPECT_EQ(Decode4to3(padded, TableXX), expected) << at;
  }
}

TEST(VelcodeFourToThree, RoundTripsEveryByteWithEveryAlphabet) {
  const std::string bytes = AllBytes();
  for (std::size_t length = 0; length <= 9; ++length) {
    const std::string part = bytes.substr(100, length);
    EXPECT_EQ(Decode4to3(Encode3to4(part, TableXX), TableXX), part) << length;
    EXPECT_EQ(Decode4to3(Encode3to4(part, TableBase64), TableBase64), part) << length;
  }
  EXPECT_EQ(Decode4to3(Encode3to4(bytes, TableXX), TableXX), bytes);
  // UU has no pad to mark a short group, so the test uses 255 bytes, which fill 85 groups exactly.
  EXPECT_EQ(Decode4to3(Encode3to4(bytes.substr(1), TableUU), TableUU), bytes.substr(1));
}

// --- UU and XX lines -----------------------------------------------------------------

TEST(VelcodeUU, DecodesOneLine) {
  // The first character is the byte count, "#" being 3, and decides the size once there is data:
  // text beyond it is ignored and missing characters count as 0. "#86)" thus ends in 0x40, "@".
  // Lines starting with begin, end or table are no data, even where their first letter could be a
  // length.
  const Case cases[] = {
      {"#86)C", "abc"},
      {"#86)", "ab@"},  // a missing character counts as 0
      {"#86)C checksum", "abc"},
      {"\"86(", "ab"},
      {"!80", "a"},
      {"!8", "`"},
      {"begin 644 x.gif", ""},
      {"BEGIN 644 x.gif", ""},
      {"END", ""},
      {"end", ""},
      {"table", ""},
      {"", ""},
      {"   ", ""},
      {"`", ""},
      {" #86)C", ""},  // a blank length character
      {"a86)C", ""},   // a lower-case length character
      {"#", ""},       // no data characters
      {"&86)C", "abc" + std::string(3, '\0')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeUU(c.input), c.expected) << Quoted(c.input);
  }
}

TEST(VelcodeUU, FullLinesRoundTripEveryByte) {
  const std::string bytes = AllBytes();
  std::string decoded;
  std::string appended = "kept";
  // 256 bytes make five lines of 45 and a last one of 31, so a line ending in an incomplete group
  // is covered as well.
  for (std::size_t at = 0; at < bytes.size(); at += 45) {
    const std::string chunk = bytes.substr(at, 45);
    const std::string line = TableUU[chunk.size()] + Encode3to4(chunk, TableUU);
    decoded += DecodeUU(line);
    AppendDecodedUU(line, appended);
    // An end line adds nothing, leaves the text gathered so far alone and does not stop later
    // lines from being appended.
    AppendDecodedUU("end", appended);
  }
  EXPECT_EQ(decoded, bytes);
  EXPECT_EQ(appended, "kept" + bytes);
}

// A picture's last line may open with a trailer's letters: 37 bytes from
// BA 4x read "END...". Dropping that line cut the picture short.
TEST(VelcodeUU, DataLinesThatOpenWithEndAreData) {
  const std::string bytes = "\xBA\x4F" + std::string(35, '\x11');
  for (const UUZero zero : {UUZero::kBackquote, UUZero::kBlank}) {
    const std::string line = UUDataLine(bytes, zero, false);
    ASSERT_EQ(line.substr(0, 3), "END");
    EXPECT_EQ(DecodeUU(line), bytes) << line;
    EXPECT_EQ(DecodeUU(line + "X"), bytes) << "with a checksum: " << line;
    EXPECT_FALSE(IsUUTrailer(line)) << line;
  }
  // Anything else that opens with the letters stays a trailer.
  const std::string line = UUDataLine(bytes, UUZero::kBackquote, false);
  for (const std::string& trailer :
       {std::string("end"), std::string("END"), std::string("end of the pictures"),
        line.substr(0, 40), line + "XXXX", "END" + std::string(50, 'a')}) {
    EXPECT_EQ(DecodeUU(trailer), "") << trailer;
    EXPECT_TRUE(IsUUTrailer(trailer)) << trailer;
  }
  // An upper-case header as long as a data line of length "B" (34 bytes)
  // stays a header.
  const std::string header = "BEGIN 644 HOLIDAY_PICTURES_FROM_THE_BEACH_01.GIF";
  ASSERT_EQ(header.size(), 48u);
  EXPECT_EQ(DecodeUU(header), "");
}

TEST(VelcodeUU, EveryLengthCharacterGivesExactlyThatManyBytes) {
  for (std::size_t length = 1; length < 64; ++length) {
    // One data character is needed, since a length character alone decodes to nothing.
    const std::string line = std::string(1, TableUU[length]) + "M";
    EXPECT_EQ(DecodeUU(line).size(), length) << length;
  }
}

TEST(VelcodeXX, DecodesOneLine) {
  const std::string abc = std::string(1, TableXX[3]) + Encode3to4("abc", TableXX);
  const Case cases[] = {
      {abc, "abc"},     {"begin 644 x", ""}, {"END", ""}, {"", ""},
      {"+", ""},        {"1ME__", "a"},  // "_" pads: fewer bytes than the length says
      {"1ME_a", "a"},                    // "_" in the third slot ends the group
      {"1MEa_", "a\t"}, {"0", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeXX(c.input), c.expected) << Quoted(c.input);
  }
  EXPECT_EQ(DecodeXX("table").size(), 57u);  // XX has no table line: "t" is a length
  // In XX "E" is the length 16, and 64 F0 opens its data with "ND".
  const std::string bytes = "\x64\xF0" + std::string(14, 'x');
  const std::string line = TableXX[16] + Encode3to4(bytes, TableXX);
  ASSERT_EQ(line.substr(0, 3), "END");
  EXPECT_EQ(DecodeXX(line), bytes);
}

TEST(VelcodeXX, FullLinesRoundTripEveryByte) {
  const std::string bytes = AllBytes();
  std::string decoded;
  for (std::size_t at = 0; at < bytes.size(); at += 45) {
    // The last line holds 31 bytes and ends in two pads, so its length character and its padding
    // have to agree.
    const std::string chunk = bytes.substr(at, 45);
    decoded += DecodeXX(TableXX[chunk.size()] + Encode3to4(chunk, TableXX).substr(0, 60));
  }
  EXPECT_EQ(decoded, bytes);
}

// A body decoded in pieces gives what it gives whole, wherever it is cut,
// padding and strangers included.
TEST(Velcode, Base64InPiecesAgreesWithTheWhole) {
  const std::string text = "YWJj\r\nZGVm Z2g=\r\nYQ==YQ==\r\n*aW\tp";
  for (std::size_t a = 0; a <= text.size(); ++a) {
    // With b starting at a, empty pieces occur in every position and must leave the state as it
    // was.
    for (std::size_t b = a; b <= text.size(); ++b) {
      TSextetState state;
      // The bound is taken from the whole text, since all three pieces write into this one buffer.
      std::string out(Base64DecodedBound(text.size()), '\0');
      char* end = out.data();
      // Each call returns the new end of the output, where the next one goes on; the sextets of an
      // unfinished group wait in state.
      end = DecodeBase64Piece(std::string_view(text).substr(0, a), state, end);
      end = DecodeBase64Piece(std::string_view(text).substr(a, b - a), state, end);
      end = DecodeBase64Piece(std::string_view(text).substr(b), state, end);
      // The 18 sextets of the text make four full groups and two over. This call writes the 13th
      // byte from those two; without it the tail would be missing.
      end = DecodeBase64End(state, end);
      out.resize(static_cast<std::size_t>(end - out.data()));
      ASSERT_EQ(out, DecodeBase64(text)) << a << " " << b;
    }
  }
}

// The same for a body, which ends at its padding, wherever the pieces cut.
TEST(Velcode, Base64BodyInPiecesEndsAtThePadding) {
  const std::string text = "YWJj\r\nZGVm Z2=\r\n=YQ==YQ==\r\n*aW\tp";
  ASSERT_EQ(DecodeBase64Body(text), "abcdefg");
  for (std::size_t a = 0; a <= text.size(); ++a) {
    for (std::size_t b = a; b <= text.size(); ++b) {
      TSextetState state;
      state.ends_at_padding = true;
      std::string out(Base64DecodedBound(text.size()), '\0');
      char* end = out.data();
      end = DecodeBase64Piece(std::string_view(text).substr(0, a), state, end);
      end = DecodeBase64Piece(std::string_view(text).substr(a, b - a), state, end);
      end = DecodeBase64Piece(std::string_view(text).substr(b), state, end);
      end = DecodeBase64End(state, end);
      out.resize(static_cast<std::size_t>(end - out.data()));
      ASSERT_EQ(out, "abcdefg") << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace quendrix
