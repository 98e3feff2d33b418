/*
 * Checks how a mail part's body is turned into bytes and back. DecodePart reads PartBody, undoes
 * the transfer encoding and fills DecodedLines; EncodePart goes the other way and replaces
 * PartBody. For text parts both also convert between the part's own charset and TargetCharset, so
 * the tests set type, encoding and charsets before either call. The later tests go beneath the
 * parts, to the splitting of long quoted-printable lines by AppendSoftLines and the decoding of UU
 * lines of differing length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/velcode.h"
#include "mime/mimepart.h"
#include "tests/support/uu_lines.h"

namespace quendrix {
namespace {

using Lines = std::vector<std::string>;

// One byte of each value from 0 to 255 in rising order, NUL, CR and LF among them. LF (10) comes
// before CR (13), so the string holds no CR LF pair.
std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// A part of the given type and encoding whose DecodedLines hold bytes.
void Prepare(TMimePart& part, const char* primary, const char* encoding, std::string bytes) {
  // The part's own charset is left unset here; a test that depends on it calls SetCharset after
  // this.
  part.SetPrimary(primary);
  part.SetEncoding(encoding);
  part.TargetCharset = CP1252;
  part.DecodedLines.Assign(std::move(bytes));
}

TEST(MimePartBody, Base64ImageDecodesToItsRawBytes) {
  TMimePart part;
  part.SetPrimary("image");
  part.SetEncoding("base64");
  part.SetCharset("utf-8");  // ignored: no conversion outside text parts
  // 60 characters make 15 groups of 3 bytes, and the two "=" take 2 off: 45 - 2 = 43 bytes.
  part.PartBody.Add("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
  part.DecodePart();
  EXPECT_EQ(part.DecodedLines.Position(), 0u);
  ASSERT_EQ(part.DecodedLines.Size(), 43u);
  EXPECT_EQ(part.DecodedLines.Bytes().substr(0, 6), "GIF89a");
  // Bytes 16 and 17 come from the group "AP//" and byte 18 from "/yH5". High bytes like these
  // would not survive a conversion from UTF-8.
  EXPECT_EQ(part.DecodedLines.Bytes().substr(16, 3), "\xFF\xFF\xFF");
}

// Line-based encodings give a CR LF after a body line unless a soft break joins it to the next, so
// "a=3Db=" and "c" become "a=bc". Base64 adds none, and a group may run over a line end: "YW" and
// "Jj" give "abc". In "#86)C" the "#" (35 - 32 = 3) announces three bytes.
TEST(MimePartBody, DecodeByEncoding) {
  const struct {
    const char* primary;
    const char* encoding;
    Lines body;
    std::string decoded;
  } cases[] = {
      {"text", "7bit", {"a", "b"}, "a\r\nb\r\n"},
      {"text", "8bit", {"caf\xE9"}, "caf\xE9\r\n"},
      {"text", "quoted-printable", {"a=3Db=", "c", "d=E9"}, "a=bc\r\nd\xE9\r\n"},
      {"text", "base64", {"YW", "Jj"}, "abc"},
      // The data ends at its padding; what a mailer put after it is no text.
      {"text", "base64", {"YQ==", "QmFk"}, "a"},
      {"image", "base64", {"YWI", "=garbage"}, "ab"},
      {"image", "base64", {"YW=", "Jj"}, "abc"},  // an "=" that closes no group
      {"image", "x-uuencode", {"begin 644 a", "#86)C", "#86)C", "`", "end"}, "abcabc"},
      {"image", "x-xxencode", {"begin 644 a", "1MK7X", "end"}, "abc"},
      {"image", "7bit", {}, ""},
      {"text", "base64", {}, ""},
  };
  for (const auto& c : cases) {
    TMimePart part;
    part.SetPrimary(c.primary);
    part.SetEncoding(c.encoding);
    part.SetCharset("iso-8859-1");
    part.TargetCharset = CP1252;
    for (const std::string& line : c.body) part.PartBody.Add(line);
    // Old content shows that DecodePart replaces the stream instead of appending to it, and that
    // it moves the position back to the start.
    part.DecodedLines.Write("old bytes");
    part.DecodePart();
    EXPECT_EQ(part.DecodedLines.Bytes(), c.decoded) << c.encoding;
    EXPECT_EQ(part.DecodedLines.Position(), 0u);
    EXPECT_EQ(part.PartBody.Count(), static_cast<int>(c.body.size()));
    // Into the buffer of an earlier part: its bytes go, only its room stays.
    std::string earlier = part.DecodedLines.Release();
    // 1000 bytes is longer than any expected result here, so a leftover tail of the handed-in
    // buffer would show in the comparison.
    earlier.assign(1000, 'x');
    part.DecodePart(std::move(earlier));
    EXPECT_EQ(part.DecodedLines.Bytes(), c.decoded) << c.encoding << ", reused buffer";
    // Release hands the bytes out and leaves the stream empty, which the size check after it
    // confirms.
    EXPECT_EQ(part.DecodedLines.Release(), c.decoded);
    EXPECT_EQ(part.DecodedLines.Size(), 0u);
  }
}

// A Base64 body read from a mail is decoded where its lines stand, at once
// when they stand back to back with CR LF between them: the result is that
// of its lines, whatever blanks end them and wherever its padding falls.
TEST(MimePartBody, Base64BodiesReadFromAMailDecodeAsTheirLines) {
  const Lines bodies[] = {
      {"YWJj", "ZGVm"},
      {"YWJj  ", "ZGVm\t", "Zw=="},
      {"YQ==", "YWJj"},  // the data ends at the padding
      {"YW", "=", "=", "YWJj"},
      {"YW=", "Jj"},  // an "=" that closes no group
      {"Y W J j", "*?-", "Z", "g"},
      {std::string(20000, 'A') + "==", "QUFB"},
  };
  for (const Lines& body : bodies) {
    TLineList lines;
    for (const std::string& line : body) lines.Add(line);
    // The expected bytes come from decoding the joined lines on their own, so the comparison is
    // between two ways of reaching the same data.
    const std::string want = DecodeBase64Body(lines.Text());
    for (const char* brk : {"\r\n", "\n"}) {
      // The mail is declared before the part and not changed until the decode is done, so a view
      // into its text stays valid. The doubled break ends the header.
      std::string mail = std::string("Content-Type: image/gif") + brk +
                         "Content-Transfer-Encoding: base64" + brk + brk;
      for (const std::string& line : body) mail += line + brk;
      TMimePart part;
      part.Lines.SetTextView(mail);
      part.DecomposeParts();
      part.DecodePart();
      EXPECT_EQ(part.DecodedLines.Bytes(), want) << body[0] << (brk[0] == '\r' ? " CRLF" : " LF");
    }
  }
}

// C3 A9 in the UTF-8 body becomes the single byte E9 in DecodedLines and turns into C3 A9 again on
// the way back. The CR LF that decoding added ends the line and leaves no empty one behind it.
TEST(MimePartBody, TextIsConvertedBetweenTheBodyAndTheTargetCharset) {
  TMimePart part;
  part.SetPrimary("text");
  part.SetCharset("utf-8");
  part.SetEncoding("8bit");
  part.TargetCharset = CP1252;
  part.PartBody.Add("Caf\xC3\xA9");
  part.DecodePart();
  EXPECT_EQ(part.DecodedLines.Bytes(), "Caf\xE9\r\n");
  part.EncodePart();
  EXPECT_EQ(part.PartBody.Lines(), Lines{"Caf\xC3\xA9"});
}

// 35 payload bits of over-long UTF-8 is no character, never a ")".
TEST(MimePartBody, OverlongUtf8InABase64TextBodyComesOutAsUnderscore) {
  TMimePart part;
  part.SetPrimary("text");
  part.SetCharset("utf-8");
  part.SetEncoding("base64");
  part.TargetCharset = CP1252;
  // Decodes to C0 80 80 80 80 A9. The low six bits of A9 are 0x29, the code of ")", which a reader
  // that merely gathers payload bits would produce.
  part.PartBody.Add("wICAgICp");
  part.DecodePart();
  EXPECT_EQ(part.DecodedLines.Bytes(), "_");
}

// With 7bit the charset is not applied when encoding: E9 stays one byte, where an 8bit part in
// UTF-8 would get C3 A9.
TEST(MimePartBody, SevenBitTextIsWrittenBackUnconverted) {
  TMimePart part;
  Prepare(part, "text", "7bit", "Caf\xE9\r\n");
  part.SetCharset("utf-8");
  part.EncodePart();
  EXPECT_EQ(part.PartBody.Lines(), Lines{"Caf\xE9"});
}

TEST(MimePartBody, QuotedPrintableTextIsEscapedAndBrokenSoftly) {
  TMimePart part;
  part.SetPrimary("text");
  part.SetCharset("iso-8859-1");
  part.SetEncoding("quoted-printable");
  part.TargetCharset = CP1252;
  const std::string long_line =
      "Caf=E9 and cr=E8me br=FBl=E9e, served at the terrace when the weather is fine and "
      "warm, with a=3Db tabs\tand more text";
  part.PartBody.Add(long_line);
  part.PartBody.Add("short");
  part.DecodePart();
  const std::string decoded = part.DecodedLines.Bytes();
  part.EncodePart();
  for (std::string_view line : part.PartBody) {
    EXPECT_LE(line.size(), 78u) << line;
    // Holds for either kind of char: a raw byte above 127 is negative when char is signed and too
    // large when it is not. A raw tab fails as well, so it has to be written as "=09".
    for (char c : line) EXPECT_TRUE(c >= 32 && c < 127) << line;
  }
  EXPECT_EQ(part.PartBody[part.PartBody.Count() - 1], "short");
  EXPECT_EQ(part.PartBody[0].back(), '=');
  EXPECT_NE(part.PartBody[0].find("Caf=E9 and"), std::string::npos);  // blanks stay
  // The search succeeds only if no soft break falls inside this text. It starts 93 characters into
  // the encoded line, past the first break.
  EXPECT_NE(part.PartBody.Text().find("a=3Db tabs=09and"), std::string::npos);
  // Decoding what was encoded gives the same text.
  part.DecodePart();
  EXPECT_EQ(part.DecodedLines.Bytes(), decoded);
}

// 100 bytes split into 54 and 46. 54 bytes are 18 groups, or 72 characters; 46 bytes need 16
// groups, the last one padded, or 64 characters. Starting at position 40 instead would leave just
// 60 bytes.
TEST(MimePartBody, Base64BinaryIsWrittenIn54ByteChunks) {
  TMimePart part;
  Prepare(part, "application", "base64", std::string(100, 'z'));
  part.DecodedLines.Seek(40);  // the whole stream is encoded, whatever the position
  part.EncodePart();
  ASSERT_EQ(part.PartBody.Count(), 2);
  EXPECT_EQ(part.PartBody[0].size(), 72u);
  EXPECT_EQ(part.PartBody[1].size(), 64u);
  EXPECT_EQ(part.DecodedLines.Position(), 100u);
  EXPECT_EQ(DecodeBase64(part.PartBody.Text()), std::string(100, 'z'));
}

// Chunks are cut before conversion: 54 bytes of E9 become 108 bytes of UTF-8, and the remaining 6
// become 12. Both are multiples of 3, so the first line carries no padding; padding there would
// end the data for DecodePart.
TEST(MimePartBody, Base64TextConvertsEachChunk) {
  TMimePart part;
  Prepare(part, "text", "base64", std::string(60, '\xE9'));
  part.SetCharset("utf-8");
  part.EncodePart();
  ASSERT_EQ(part.PartBody.Count(), 2);
  std::string first_chunk;
  for (int i = 0; i < 54; ++i) first_chunk += "\xC3\xA9";
  EXPECT_EQ(DecodeBase64(part.PartBody[0]), first_chunk);
  part.DecodePart();
  EXPECT_EQ(part.DecodedLines.Bytes(), std::string(60, '\xE9'));
}

// EncodePart writes no UU or XX: it switches the part to Base64, and the "begin" and "end" lines
// go with the old body. Headers are not touched, so the line added by hand below still names the
// former encoding afterwards.
TEST(MimePartBody, UUAndXXPartsAreEncodedAsBase64) {
  for (const char* encoding : {"x-uuencode", "x-xxencode"}) {
    TMimePart part;
    part.SetPrimary("image");
    part.SetEncoding(encoding);
    part.Headers.Add(std::string("Content-Transfer-Encoding: ") + encoding);
    part.PartBody.Add("begin 644 a");
    part.PartBody.Add(std::string(encoding) == "x-uuencode" ? "#86)C" : "1MK7X");
    part.PartBody.Add("end");
    part.DecodePart();
    part.EncodePart();
    EXPECT_EQ(part.Encoding(), "base64");
    EXPECT_EQ(part.EncodingCode, ME_BASE64);
    EXPECT_EQ(part.PartBody.Lines(), Lines{"YWJj"});
    EXPECT_EQ(part.Headers[0], std::string("Content-Transfer-Encoding: ") + encoding);
  }
}

// Decoding gives a CR LF for a line that has no soft break. Binary data must not gain those two
// bytes, so its last line ends in "=".
TEST(MimePartBody, QuotedPrintableBinaryEndsWithASoftBreak) {
  TMimePart part;
  Prepare(part, "application", "quoted-printable", AllBytes());
  part.EncodePart();
  EXPECT_EQ(part.PartBody[part.PartBody.Count() - 1].back(), '=');
  for (std::string_view line : part.PartBody) EXPECT_LE(line.size(), 79u);
  part.DecodePart();
  EXPECT_EQ(part.DecodedLines.Bytes(), AllBytes());
}

TEST(MimePartBody, TextEndingWithALineBreakGetsNoExtraEmptyLine) {
  TMimePart part;
  Prepare(part, "text", "8bit", "one\r\n\r\ntwo\r\n");
  part.EncodePart();
  EXPECT_EQ(part.PartBody.Lines(), (Lines{"one", "", "two"}));
  // The same part is used again, so this also shows that the second EncodePart drops the lines of
  // the first.
  Prepare(part, "text", "quoted-printable", "one\r\n\r\ntwo\r\n");
  part.EncodePart();
  EXPECT_EQ(part.PartBody.Lines(), (Lines{"one", "", "two"}));
}

// Empty text gives no line at all, while an empty binary part gets one empty line in 7bit or 8bit
// and a lone "=" in quoted-printable. The "old" line must be gone even where nothing is written in
// its place.
TEST(MimePartBody, EmptyStreams) {
  const struct {
    const char* primary;
    const char* encoding;
    Lines body;
  } cases[] = {
      {"text", "base64", {}},
      {"image", "base64", {}},
      {"text", "7bit", {}},
      {"text", "quoted-printable", {}},
      {"image", "7bit", {""}},
      {"image", "8bit", {""}},
      {"image", "quoted-printable", {"="}},
      {"multipart", "7bit", {}},
  };
  for (const auto& c : cases) {
    TMimePart part;
    Prepare(part, c.primary, c.encoding, "");
    part.PartBody.Add("old");
    part.EncodePart();
    EXPECT_EQ(part.PartBody.Lines(), c.body) << c.primary << " " << c.encoding;
  }
}

// The base64 setting has no effect on a message part. Both CR LF and a bare LF end a line, and "c"
// counts as a line without a break after it.
TEST(MimePartBody, MultipartAndMessageBodiesAreTakenAsLines) {
  TMimePart part;
  Prepare(part, "message", "base64", "a\r\nb\nc");
  part.EncodePart();
  EXPECT_EQ(part.PartBody.Lines(), (Lines{"a", "b", "c"}));
}

// Every transfer encoding gives back the bytes it was given: all 256 byte
// values for binary parts, 8-bit text (in a charset holding them) for text.
TEST(MimePartBody, EncodeThenDecodeRoundTripsForEveryEncoding) {
  // Holds what an encoder could lose: blanks before a line break, an empty line, a literal "=3D"
  // that must not be read as an escape, and a tab.
  const std::string text = "Caf\xE9 \xE0 la cr\xE8me  \r\n\r\n=3D tab\there \r\nend\r\n";
  for (const char* encoding : {"8bit", "quoted-printable", "base64"}) {
    TMimePart part;
    Prepare(part, "text", encoding, text);
    part.SetCharset("iso-8859-15");
    part.EncodePart();
    part.DecodePart();
    EXPECT_EQ(part.DecodedLines.Bytes(), text) << encoding;
  }
  for (const char* encoding : {"quoted-printable", "base64"}) {
    TMimePart part;
    Prepare(part, "application", encoding, AllBytes());
    part.EncodePart();
    part.DecodePart();
    EXPECT_EQ(part.DecodedLines.Bytes(), AllBytes()) << encoding;
  }
  // 7bit and 8bit binary bodies come back as their text form: one more CR LF.
  TMimePart part;
  Prepare(part, "application", "8bit", "a\r\nb");
  part.EncodePart();
  part.DecodePart();
  EXPECT_EQ(part.DecodedLines.Bytes(), "a\r\nb\r\n");
}

// --- Soft line breaks ------------------------------------------------------------

// An escape or a blank at any position of a long line: the soft lines stay
// within the limit, no escape is split, and decoding joins them back.
TEST(MimePartBody, SoftLinesAtEveryBreakPosition) {
  // The line has at least 221 characters and so needs several pieces; moving the insertion through
  // positions 0 to 199 takes it across the first breaks, near 75 and 150.
  for (const std::string inserted : {"=E9", " ", "=E9=3D", "  "}) {
    for (std::size_t at = 0; at < 200; ++at) {
      std::string line(220, 'q');
      line.insert(at, inserted);
      TLineList out;
      AppendSoftLines(line, 78, out);
      std::string joined;
      for (int i = 0; i < out.Count(); ++i) {
        const std::string piece(out[i]);
        ASSERT_LE(piece.size(), 76u) << at;
        const bool last = i + 1 == out.Count();
        // Every piece but the last ends in "=". The last one cannot, since at least 21 of the "q"
        // characters follow the insertion.
        ASSERT_EQ(!last, !piece.empty() && piece.back() == '=') << at;
        const std::string content = last ? piece : piece.substr(0, piece.size() - 1);
        // No piece ends inside an escape.
        const std::size_t equals = content.rfind('=');
        if (equals != std::string::npos) {
          // An escape takes three characters, so its "=" needs two more after it: "qq=E" has the
          // "=" at 2, and 2 + 3 is more than its size of 4.
          ASSERT_LE(equals + 3, content.size()) << at << piece;
        }
        joined += piece + "\r\n";
      }
      ASSERT_EQ(DecodeQuotedPrintable(joined), DecodeQuotedPrintable(line + "\r\n")) << at;
    }
  }
}

// A UU body decodes every line length, with zero written as "`" or as a
// blank, also when a line lost its trailing blanks on the way: "M" alone
// is a full line of 45 zero bytes.
TEST(MimePartBody, UUBodiesDecodeEveryLineLengthInEveryForm) {
  using testing::UUZero;
  for (const UUZero zero : {UUZero::kBackquote, UUZero::kBlank}) {
    for (const bool trimmed : {false, true}) {
      const testing::UULineSet set = testing::EveryUULineLength(zero, trimmed);
      std::string whole;
      TMimePart body;
      body.SetPrimary("image");
      body.SetEncoding("x-uuencode");
      body.PartBody.Add("begin 644 p.gif");
      for (std::size_t i = 0; i < set.lines.size(); ++i) {
        TMimePart part;
        part.SetPrimary("image");
        part.SetEncoding("x-uuencode");
        part.PartBody.Add(set.lines[i]);
        part.DecodePart();
        // The set has two lines for each length, so i / 2 + 1 is the length. The shorter lines
        // before it hold (length - 1) * length bytes, and the second line of a pair starts length
        // bytes further on. For i = 5 the length is 3 and the offset 6 + 3 = 9, the sum of 1, 1,
        // 2, 2 and 3.
        const std::size_t length = i / 2 + 1;
        const std::size_t at = (length - 1) * length + i % 2 * length;
        EXPECT_EQ(part.DecodedLines.Bytes(), set.bytes.substr(at, length))
            << "line \"" << set.lines[i] << "\"";
        body.PartBody.Add(set.lines[i]);
      }
      body.PartBody.Add("`");
      body.PartBody.Add("end");
      body.DecodePart();
      EXPECT_EQ(body.DecodedLines.Bytes(), set.bytes) << static_cast<int>(zero) << trimmed;
      EXPECT_EQ(DecodeUULines(body.PartBody), set.bytes);
    }
  }
}

// At limit 78, 76 characters stay whole but 77 are cut after 75 to make room for the "=". A cut
// may come earlier, before an escape or a blank, and the blank then opens the next piece. An empty
// line still yields one empty piece, so blank lines are kept.
TEST(MimePartBody, SoftLinesTable) {
  const struct {
    std::string line;
    int limit;
    Lines pieces;
  } cases[] = {
      {"", 78, {""}},
      {std::string(76, 'a'), 78, {std::string(76, 'a')}},
      {std::string(77, 'a'), 78, {std::string(75, 'a') + "=", "aa"}},
      {std::string(80, 'a'), 78, {std::string(75, 'a') + "=", "aaaaa"}},
      {std::string(74, 'a') + "=E9", 78, {std::string(74, 'a') + "=", "=E9"}},
      {"abc def=E9ghi", 9, {"abc def=", "=E9ghi"}},
      {"abc defghi", 8, {"abc=", " defghi"}},
      {"=E9=E9=E9", 4, {"=E9=", "=E9=", "=E9"}},
  };
  for (const auto& c : cases) {
    TLineList out;
    AppendSoftLines(c.line, c.limit, out);
    EXPECT_EQ(out.Lines(), c.pieces) << c.line;
  }
}

}  // namespace
}  // namespace quendrix
