#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mime/mimepart.h"

namespace quendrix {
namespace {

// The empty texts and the codes are independent defaults: Primary() is "" beside MP_TEXT, although
// SetPrimary("") would give MP_BINARY. A new part therefore counts as 7-bit text before any setter
// has run.
TEST(MimePartFields, ConstructionDefaults) {
  TMimePart part;
  EXPECT_EQ(part.Primary(), "");
  EXPECT_EQ(part.PrimaryCode, MP_TEXT);
  EXPECT_EQ(part.Secondary, "");
  EXPECT_EQ(part.Encoding(), "");
  EXPECT_EQ(part.EncodingCode, ME_7BIT);
  // DefaultCharset is a fallback name, not the part's charset. Charset() stays empty until a
  // header is decoded, and only then can it take this value.
  EXPECT_EQ(part.DefaultCharset, "US-ASCII");
  EXPECT_EQ(part.Charset(), "");
  EXPECT_EQ(part.CharsetCode, ISO_8859_1);
  // The target depends on where the test runs, so it is compared with GetCurCP() and not with a
  // constant. Tests that look at converted bytes set TargetCharset themselves.
  EXPECT_EQ(part.TargetCharset, GetCurCP());
  EXPECT_TRUE(part.Description.empty() && part.Disposition.empty() && part.ContentID.empty());
  EXPECT_TRUE(part.Boundary.empty() && part.FileName.empty());
  EXPECT_TRUE(part.Lines.Empty() && part.PartBody.Empty() && part.Headers.Empty());
  EXPECT_TRUE(part.PrePart.Empty() && part.PostPart.Empty());
  EXPECT_EQ(part.DecodedLines.Size(), 0u);
  EXPECT_EQ(part.GetSubPartCount(), 0);
  EXPECT_FALSE(part.OnWalkPart);
  EXPECT_EQ(part.MaxLineLength, 78);
  EXPECT_EQ(part.SubLevel, 0);
  // With -1 the part sets no limit of its own on nesting, while 0 would keep it from having
  // children when it is decomposed.
  EXPECT_EQ(part.MaxSubLevel, -1);
  EXPECT_FALSE(part.AttachInside());
}

// Clear drops what was read or set as content, but leaves Lines, so the same text can be
// decomposed again. TargetCharset counts as content here and goes back to GetCurCP(), while
// DefaultCharset stays. A caller with its own target has to set it again after Clear.
TEST(MimePartFields, ClearResetsContentButKeepsSourceAndTreeSettings) {
  TMimePart part;
  part.Lines.SetText("Content-Type: text/plain\r\n\r\nbegin 644 a.gif\r\n");
  part.DecomposeParts();
  // The flag must be up before Clear, or the later check that it is down would prove nothing. The
  // single "begin" line in the body is enough to raise it.
  ASSERT_TRUE(part.AttachInside());
  // From here on the texts, lists and settings get values unlike those of a new part. A field that
  // Clear forgot, or a setting that it wrongly reset, then shows up below.
  part.SetPrimary("image");
  part.SetEncoding("base64");
  part.SetCharset("iso-8859-2");
  part.TargetCharset = UTF_8;
  part.Secondary = part.Description = part.Disposition = part.ContentID = "x";
  part.Boundary = part.FileName = "x";
  part.PrePart.Add("p");
  part.PostPart.Add("p");
  part.DecodedLines.Write("bytes");
  part.AddSubPart();
  part.DefaultCharset = "ISO-8859-2";
  part.MaxLineLength = 60;
  part.SubLevel = 3;
  part.MaxSubLevel = 5;
  int calls = 0;
  part.OnWalkPart = [&calls](TMimePart&) { ++calls; };

  const TLineList lines = part.Lines;
  part.Clear();

  EXPECT_EQ(part.Primary(), "");
  EXPECT_EQ(part.PrimaryCode, MP_TEXT);
  EXPECT_EQ(part.Encoding(), "");
  EXPECT_EQ(part.EncodingCode, ME_7BIT);
  EXPECT_EQ(part.Charset(), "");
  EXPECT_EQ(part.CharsetCode, ISO_8859_1);
  EXPECT_EQ(part.TargetCharset, GetCurCP());
  EXPECT_TRUE(part.Secondary.empty() && part.Description.empty() && part.Disposition.empty());
  EXPECT_TRUE(part.ContentID.empty() && part.Boundary.empty() && part.FileName.empty());
  EXPECT_TRUE(part.PartBody.Empty() && part.Headers.Empty());
  EXPECT_TRUE(part.PrePart.Empty() && part.PostPart.Empty());
  EXPECT_EQ(part.DecodedLines.Size(), 0u);
  EXPECT_EQ(part.GetSubPartCount(), 0);
  EXPECT_FALSE(part.AttachInside());
  EXPECT_EQ(part.Lines, lines);
  EXPECT_EQ(part.DefaultCharset, "ISO-8859-2");
  EXPECT_EQ(part.MaxLineLength, 60);
  EXPECT_EQ(part.SubLevel, 3);
  EXPECT_EQ(part.MaxSubLevel, 5);
  ASSERT_TRUE(part.OnWalkPart);
}

// A setter keeps the text exactly as given, so "TEXT" reads back in capitals, and derives the code
// without regard to case.
TEST(MimePartFields, SettersDeriveTheCodeFromTheText) {
  // The type is matched by its beginning: "textual" counts as text, but the leading blank in "
  // text" spoils the match. Whatever is not recognised, the empty string included, is MP_BINARY.
  const struct {
    const char* text;
    TMimePrimary code;
  } primaries[] = {{"text", MP_TEXT},           {"TEXT", MP_TEXT},       {"textual", MP_TEXT},
                   {"Multipart", MP_MULTIPART}, {"message", MP_MESSAGE}, {"image", MP_BINARY},
                   {"application", MP_BINARY},  {"", MP_BINARY},         {" text", MP_BINARY}};
  for (const auto& c : primaries) {
    TMimePart part;
    part.SetPrimary(c.text);
    EXPECT_EQ(part.Primary(), c.text);
    EXPECT_EQ(part.PrimaryCode, c.code) << c.text;
  }
  // A name cut short does not match: "quoted" and "uu" fall back to ME_7BIT, as "binary" and the
  // empty string do. The uu names are accepted with and without the "x-" prefix.
  const struct {
    const char* text;
    TMimeEncoding code;
  } encodings[] = {
      {"7bit", ME_7BIT},     {"8BIT", ME_8BIT},     {"quoted-printable", ME_QUOTED_PRINTABLE},
      {"Base64", ME_BASE64}, {"x-uuencode", ME_UU}, {"X-UUE", ME_UU},
      {"x-xxencode", ME_XX}, {"binary", ME_7BIT},   {"", ME_7BIT},
      {"quoted", ME_7BIT},   {"uuencode", ME_UU},   {"UUEncode", ME_UU},
      {"uue", ME_UU},        {"X-Uue", ME_UU},      {"uu", ME_7BIT}};
  for (const auto& c : encodings) {
    TMimePart part;
    part.SetEncoding(c.text);
    EXPECT_EQ(part.Encoding(), c.text);
    EXPECT_EQ(part.EncodingCode, c.code) << c.text;
  }
  TMimePart part;
  part.SetCharset("iso-8859-15");
  EXPECT_EQ(part.Charset(), "iso-8859-15");
  EXPECT_EQ(part.CharsetCode, ISO_8859_15);
  part.SetCharset("Shift_JIS");
  EXPECT_EQ(part.CharsetCode, CP932);
  // The part still holds CP932 from the call before. An unrecognised name must replace that with
  // ISO_8859_1 and not leave the old code standing.
  part.SetCharset("hz-gb-2312");
  EXPECT_EQ(part.CharsetCode, ISO_8859_1);
}

// Assign carries the text and the code of type, encoding and charset over separately. The source
// is given pairs that contradict each other, such as "base64" with ME_8BIT. If Assign ended with
// the code derived from the text, the copy would show ME_BASE64 instead.
TEST(MimePartFields, AssignCopiesFieldsAndListsAndTheSourceCodesWin) {
  TMimePart source;
  source.Lines.SetText("Content-Type: text/plain\r\n\r\nbegin 644 a.gif\r\n");
  source.DecomposeParts();
  source.SetPrimary("image");
  source.PrimaryCode = MP_TEXT;  // written directly: must survive Assign
  source.SetEncoding("base64");
  source.EncodingCode = ME_8BIT;
  source.SetCharset("koi8-r");
  source.CharsetCode = CP1250;
  source.TargetCharset = UTF_8;
  source.DefaultCharset = "KOI8-R";
  source.Secondary = "gif";
  source.Description = "d";
  source.Disposition = "ATTACHMENT";
  source.ContentID = "<id>";
  source.Boundary = "b";
  source.FileName = "a.gif";
  source.PrePart.Add("pre");
  source.PostPart.Add("post");
  source.MaxLineLength = 50;
  source.SubLevel = 4;
  source.MaxSubLevel = 9;
  // Decoded bytes, a child and a hook are put into the source so that the checks for what is not
  // copied have something to miss.
  source.DecodedLines.Write("decoded");
  source.AddSubPart();
  source.OnWalkPart = [](TMimePart&) {};

  TMimePart copy;
  copy.Assign(source);
  EXPECT_EQ(copy.Primary(), "image");
  EXPECT_EQ(copy.PrimaryCode, MP_TEXT);
  EXPECT_EQ(copy.Encoding(), "base64");
  EXPECT_EQ(copy.EncodingCode, ME_8BIT);
  EXPECT_EQ(copy.Charset(), "koi8-r");
  EXPECT_EQ(copy.CharsetCode, CP1250);
  EXPECT_EQ(copy.TargetCharset, UTF_8);
  EXPECT_EQ(copy.DefaultCharset, "KOI8-R");
  EXPECT_EQ(copy.Secondary, "gif");
  EXPECT_EQ(copy.Description, "d");
  EXPECT_EQ(copy.Disposition, "ATTACHMENT");
  EXPECT_EQ(copy.ContentID, "<id>");
  EXPECT_EQ(copy.Boundary, "b");
  EXPECT_EQ(copy.FileName, "a.gif");
  EXPECT_EQ(copy.Lines, source.Lines);
  EXPECT_EQ(copy.PartBody, source.PartBody);
  EXPECT_EQ(copy.Headers, source.Headers);
  EXPECT_EQ(copy.PrePart, source.PrePart);
  EXPECT_EQ(copy.PostPart, source.PostPart);
  EXPECT_EQ(copy.MaxLineLength, 50);
  // The copy was never decomposed itself, so its flag can only have come from the source.
  EXPECT_TRUE(copy.AttachInside());
  // Not copied:
  EXPECT_EQ(copy.DecodedLines.Size(), 0u);
  EXPECT_EQ(copy.GetSubPartCount(), 0);
  // The level fields describe a place in a tree, not content. The copy shows the values of a new
  // part, 0 and -1, and not the source's 4 and 9.
  EXPECT_EQ(copy.SubLevel, 0);
  EXPECT_EQ(copy.MaxSubLevel, -1);
  EXPECT_FALSE(copy.OnWalkPart);
}

// A child gets its parent's DefaultCharset and the parent's SubLevel plus one, here 2 + 1 = 3.
// MaxSubLevel is not handed down: the parent's 7 becomes -1 in the child.
TEST(MimePartFields, SubPartsTakeDefaultsFromTheirParent) {
  TMimePart root;
  root.DefaultCharset = "ISO-8859-2";
  root.SubLevel = 2;
  root.MaxSubLevel = 7;
  TMimePart* first = root.AddSubPart();
  TMimePart* second = root.AddSubPart();
  EXPECT_EQ(root.GetSubPartCount(), 2);
  // The pointer from the first AddSubPart is compared after the second call, so adding a sibling
  // must not move the parts that are already there.
  EXPECT_EQ(root.GetSubPart(0), first);
  EXPECT_EQ(root.GetSubPart(1), second);
  // An index past the end or below zero gives nullptr, so a caller can probe for a child without
  // asking for the count first.
  EXPECT_EQ(root.GetSubPart(2), nullptr);
  EXPECT_EQ(root.GetSubPart(-1), nullptr);
  EXPECT_EQ(first->DefaultCharset, "ISO-8859-2");
  EXPECT_EQ(first->SubLevel, 3);
  EXPECT_EQ(first->MaxSubLevel, -1);
  EXPECT_EQ(first->MaxLineLength, 78);
  root.ClearSubParts();
  EXPECT_EQ(root.GetSubPartCount(), 0);
}

// One call of NormalizeHeader: start is the index passed in, and next is where the index must
// stand afterwards, on the first line that was not consumed.
struct NormalizeCase {
  std::vector<std::string> lines;
  int start;
  std::string header;
  int next;
};

// A line that begins with a blank or tab continues the field. Its leading white space shrinks to
// one blank and its trailing blanks go, while double blanks inside stay: "   b  c  " adds " b  c".
// A tab inside a continuation becomes a blank, but one in the first line is kept. The line at the
// start index opens the field even if it begins with a tab itself.
TEST(MimePartFields, NormalizeHeaderJoinsContinuationLines) {
  const NormalizeCase cases[] = {
      {{"Subject: a", "\tb", "X: y"}, 0, "Subject: a b", 2},
      {{"Subject: a", "   b  c  ", " d", "X: y"}, 0, "Subject: a b  c d", 3},
      {{"Subject: a", "\tb\tc", "X: y"}, 0, "Subject: a b c", 2},
      {{"Subject:\ta  ", "X: y"}, 0, "Subject:\ta", 1},
      // The last line of the list continues a field too: a part whose body
      // is empty ends with its header.
      {{"Subject: a", "\tb"}, 0, "Subject: a b", 2},
      {{"Subject: a", "\tb"}, 1, "\tb", 2},
      // An empty line ends the block and is consumed.
      {{"", "X: y"}, 0, "", 1},
      {{"Subject: a", "", " b", "X"}, 0, "Subject: a", 1},
      // A first line of blanks only ends the block unless something follows.
      {{"   ", "X: y"}, 0, "", 1},
      {{"   ", " b", "X: y"}, 0, "    b", 2},
      // Out of range: nothing, the index stays.
      {{"A: b"}, 1, "", 1},
      // A byte-order mark opening the list is not part of the name.
      {{"\xEF\xBB\xBF"
        "From: a@x",
        "X: y"},
       0,
       "From: a@x",
       1},
      {{"X: y",
        "\xEF\xBB\xBF"
        "From: a@x"},
       1,
       "\xEF\xBB\xBF"
       "From: a@x",
       2},
  };
  for (const NormalizeCase& c : cases) {
    TLineList lines;
    for (const std::string& line : c.lines) lines.Add(line);
    int index = c.start;
    EXPECT_EQ(NormalizeHeader(lines, index), c.header) << c.lines[0];
    EXPECT_EQ(index, c.next) << c.lines[0];
  }
}

// A header block and the fields it must yield. The code stands beside the primary text because
// both are checked: a bare "Content-Type:" gives an empty text and MP_BINARY.
struct DecodeHeaderCase {
  std::vector<std::string> headers;
  std::string primary, secondary;
  TMimePrimary code;
  std::string charset, encoding, filename, disposition, boundary;
};

TEST(MimePartFields, DecodePartHeaderReadsTheContentHeaders) {
  const DecodeHeaderCase cases[] = {
      {{"From: a", "Subject: b"}, "text", "plain", MP_TEXT, "ISO-8859-2", "7BIT", "", "", ""},
      {{"Content-Type: image/jpeg; name=a.jpg"},
       "IMAGE",
       "JPEG",
       MP_BINARY,
       "ISO-8859-2",
       "7BIT",
       "a.jpg",
       "",
       ""},
      // Not of the form type/subtype: text/plain (RFC 2045 section 5.2),
      // the type as written kept in Primary.
      {{"Content-Type: text"}, "TEXT", "PLAIN", MP_TEXT, "", "7BIT", "", "", ""},
      {{"Content-Type:"}, "", "PLAIN", MP_TEXT, "", "7BIT", "", "", ""},
      {{"Content-Type: application-x-gzip; name=a.gz"},
       "APPLICATION-X-GZIP",
       "PLAIN",
       MP_TEXT,
       "",
       "7BIT",
       "a.gz",
       "",
       ""},
      {{"Content-Type: text; charset=utf-8"},
       "TEXT",
       "PLAIN",
       MP_TEXT,
       "UTF-8",
       "7BIT",
       "",
       "",
       ""},
      {{"Content-Type: text/"}, "TEXT", "PLAIN", MP_TEXT, "", "7BIT", "", "", ""},
      {{"Content-Type: /plain"}, "", "PLAIN", MP_TEXT, "", "7BIT", "", "", ""},
      {{"Content-Type: te xt/plain"}, "TE XT", "PLAIN", MP_TEXT, "", "7BIT", "", "", ""},
      {{"Content-Type: text/plain/x"}, "TEXT", "PLAIN", MP_TEXT, "", "7BIT", "", "", ""},
      {{"Content-Type: image/ jpeg"}, "IMAGE", "JPEG", MP_BINARY, "ISO-8859-2", "7BIT", "", "", ""},
      // The message types that hold text are text; the others hold messages.
      {{"Content-Type: message/delivery-status"},
       "MESSAGE",
       "DELIVERY-STATUS",
       MP_TEXT,
       "",
       "7BIT",
       "",
       "",
       ""},
      {{"Content-Type: message/global-delivery-status"},
       "MESSAGE",
       "GLOBAL-DELIVERY-STATUS",
       MP_TEXT,
       "UTF-8",
       "7BIT",
       "",
       "",
       ""},
      {{"Content-Type: message/partial; id=x; number=1"},
       "MESSAGE",
       "PARTIAL",
       MP_TEXT,
       "",
       "7BIT",
       "",
       "",
       ""},
      {{"Content-Type: message/global"},
       "MESSAGE",
       "GLOBAL",
       MP_MESSAGE,
       "ISO-8859-2",
       "7BIT",
       "",
       "",
       ""},
      {{"Content-Type: message/x-unknown"},
       "MESSAGE",
       "X-UNKNOWN",
       MP_MESSAGE,
       "ISO-8859-2",
       "7BIT",
       "",
       "",
       ""},
      {{"Content-Type: text/plain"}, "TEXT", "PLAIN", MP_TEXT, "", "7BIT", "", "", ""},
      {{"content-type: Text/HTML; Charset=\"utf-8\"",
        "Content-Transfer-Encoding: quoted-printable"},
       "TEXT",
       "HTML",
       MP_TEXT,
       "UTF-8",
       "QUOTED-PRINTABLE",
       "",
       "",
       ""},
      {{"Content-Type: multipart/mixed; x-boundary=no; boundary=q"},
       "MULTIPART",
       "MIXED",
       MP_MULTIPART,
       "ISO-8859-2",
       "7BIT",
       "",
       "",
       "q"},
      {{"Content-Type: multipart/mixed; boundary=\"a;b  \"; x=y"},
       "MULTIPART",
       "MIXED",
       MP_MULTIPART,
       "ISO-8859-2",
       "7BIT",
       "",
       "",
       "a;b  "},
      {{"Content-Type: multipart/mixed; boundary*0=\"first-\"; boundary*1=second"},
       "MULTIPART",
       "MIXED",
       MP_MULTIPART,
       "ISO-8859-2",
       "7BIT",
       "",
       "",
       "first-second"},
      {{"Content-Type: multipart/mixed; boundary=\"=_Ab Cd\""},
       "MULTIPART",
       "MIXED",
       MP_MULTIPART,
       "ISO-8859-2",
       "7BIT",
       "",
       "",
       "=_Ab Cd"},
      {{"Content-Type: image/gif; name=\"from-type.gif\"",
        "Content-Disposition: attachment; filename=\"from-disposition.gif\""},
       "IMAGE",
       "GIF",
       MP_BINARY,
       "ISO-8859-2",
       "7BIT",
       "from-type.gif",
       "ATTACHMENT",
       ""},
      {{"Content-Type: application/octet-stream",
        "Content-Disposition: Inline; FileName=\"C:\\dir\\x.gif\""},
       "APPLICATION",
       "OCTET-STREAM",
       MP_BINARY,
       "ISO-8859-2",
       "7BIT",
       "x.gif",
       "INLINE",
       ""},
      {{"Content-Type: image/png; name=\"=?ISO-8859-1?Q?b=E9b=E9.png?=\""},
       "IMAGE",
       "PNG",
       MP_BINARY,
       "ISO-8859-2",
       "7BIT",
       "b\xE9"
       "b\xE9.png",
       "",
       ""},
      {{"Content-Type: message/rfc822; name=x"},
       "MESSAGE",
       "RFC822",
       MP_MESSAGE,
       "ISO-8859-2",
       "7BIT",
       "",
       "",
       ""},
      {{"Content-Transfer-Encoding: x-uuencode"},
       "text",
       "plain",
       MP_TEXT,
       "ISO-8859-2",
       "X-UUENCODE",
       "",
       "",
       ""},
      // Later lines override earlier ones.
      {{"Content-Type: text/plain", "Content-Type: image/gif"},
       "IMAGE",
       "GIF",
       MP_BINARY,
       "",
       "7BIT",
       "",
       "",
       ""},
  };
  for (const DecodeHeaderCase& c : cases) {
    TMimePart part;
    part.DefaultCharset = "ISO-8859-2";
    part.TargetCharset = CP1252;
    for (const std::string& line : c.headers) part.Headers.Add(line);
    part.DecodePartHeader();
    const std::string& label = c.headers[0];
    EXPECT_EQ(part.Primary(), c.primary) << label;
    EXPECT_EQ(part.Secondary, c.secondary) << label;
    EXPECT_EQ(part.PrimaryCode, c.code) << label;
    EXPECT_EQ(part.Charset(), c.charset) << label;
    EXPECT_EQ(part.Encoding(), c.encoding) << label;
    EXPECT_EQ(part.FileName, c.filename) << label;
    EXPECT_EQ(part.Disposition, c.disposition) << label;
    EXPECT_EQ(part.Boundary, c.boundary) << label;
  }
}

// Neither value is turned into capitals, unlike the type and disposition. A Content-ID is matched
// exactly by those who refer to it, so "AbC" has to survive. Without a Content-Type the default
// name "US-ASCII" is taken over, and its code is ISO_8859_1.
TEST(MimePartFields, DecodePartHeaderKeepsTheCaseOfDescriptionAndId) {
  TMimePart part;
  part.Headers.Add("Content-Description: My Picture");
  part.Headers.Add("Content-ID: <Part1.AbC@example.org>");
  part.DecodePartHeader();
  EXPECT_EQ(part.Description, "My Picture");
  EXPECT_EQ(part.ContentID, "<Part1.AbC@example.org>");
  EXPECT_EQ(part.CharsetCode, ISO_8859_1);
  EXPECT_EQ(part.Charset(), "US-ASCII");
}

// The empty subtype is filled in as "mixed", in the field as well as in the header line. The count
// of one also shows that a multipart gets no Content-Transfer-Encoding line.
TEST(MimePartFields, EncodePartHeaderOfANewMultipart) {
  TMimePart part;
  part.SetPrimary("multipart");
  part.Boundary = "b";
  part.EncodePartHeader();
  ASSERT_EQ(part.Headers.Count(), 1);
  EXPECT_EQ(part.Headers[0], "Content-type: multipart/mixed; boundary=\"b\"");
  EXPECT_EQ(part.Secondary, "mixed");
}

// The fields are set in another order than they are written, and the whole list is compared, so a
// moved or an extra line fails. The disposition is stored in capitals but written in lower case,
// and the file name goes into both the type and the disposition line.
TEST(MimePartFields, EncodePartHeaderWritesEveryLineInOrder) {
  TMimePart part;
  part.SetPrimary("text");
  part.SetCharset("iso-8859-2");
  part.SetEncoding("quoted-printable");
  part.TargetCharset = CP1252;
  part.Description = "Notes";
  part.Disposition = "ATTACHMENT";
  part.ContentID = "<n1>";
  part.FileName = "notes.txt";
  part.EncodePartHeader();
  const std::vector<std::string> expected = {
      // "." is a special of encoded words, so the name is written as one.
      "Content-type: text/plain; charset=\"ISO-8859-2\"; name=\"=?ISO-8859-1?Q?notes=2Etxt?=\"",
      "Content-Transfer-Encoding: Quoted-printable",
      "Content-ID: <n1>",
      "Content-Disposition: attachment; FileName=\"=?ISO-8859-1?Q?notes=2Etxt?=\"",
      "Content-Description: Notes",
  };
  EXPECT_EQ(part.Headers.Lines(), expected);
}

// An empty subtype becomes "plain" for text, "rfc822" for a message and "octet-stream" for the
// other types here. A message gets no encoding line even with ME_BASE64 set. Text parts declare
// ISO-8859-1 although Charset() is empty.
TEST(MimePartFields, EncodePartHeaderByPrimaryClass) {
  const struct {
    const char* primary;
    TMimeEncoding encoding;
    std::vector<std::string> headers;
  } cases[] = {
      {"image",
       ME_BASE64,
       {"Content-type: image/octet-stream", "Content-Transfer-Encoding: Base64"}},
      {"message", ME_BASE64, {"Content-type: message/rfc822"}},
      {"text",
       ME_8BIT,
       {"Content-type: text/plain; charset=\"ISO-8859-1\"", "Content-Transfer-Encoding: 8bit"}},
      {"text",
       ME_7BIT,
       {"Content-type: text/plain; charset=\"ISO-8859-1\"", "Content-Transfer-Encoding: 7bit"}},
      {"audio",
       ME_UU,
       {"Content-type: audio/octet-stream", "Content-Transfer-Encoding: x-uuencode"}},
  };
  for (const auto& c : cases) {
    TMimePart part;
    part.SetPrimary(c.primary);
    // Only the code is set and Encoding() stays empty, so the name in the header line has to come
    // from the code.
    part.EncodingCode = c.encoding;
    part.EncodePartHeader();
    EXPECT_EQ(part.Headers.Lines(), c.headers) << c.primary;
  }
}

// The name holds the byte 0xE9, which is not ASCII and must pass through an encoded word. Both
// parts use CP1252 as target; with different targets the byte could come back as something else.
TEST(MimePartFields, EncodedHeaderDecodesToTheSameFields) {
  TMimePart part;
  part.SetPrimary("image");
  part.Secondary = "gif";
  part.SetEncoding("base64");
  part.TargetCharset = CP1252;
  part.Disposition = "ATTACHMENT";
  part.FileName = "caf\xE9.gif";
  part.EncodePartHeader();
  TMimePart read;
  read.TargetCharset = CP1252;
  // Nothing but the header lines passes from one part to the other, so the fields below are known
  // to come from that text.
  read.Headers = part.Headers;
  read.DecodePartHeader();
  EXPECT_EQ(read.PrimaryCode, MP_BINARY);
  EXPECT_EQ(read.EncodingCode, ME_BASE64);
  EXPECT_EQ(read.Disposition, "ATTACHMENT");
  EXPECT_EQ(read.FileName, "caf\xE9.gif");
}

}  // namespace
}  // namespace quendrix
