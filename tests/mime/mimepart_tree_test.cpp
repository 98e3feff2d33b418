#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "codec/velcode.h"
#include "mime/mimepart.h"
#include "tests/mime/mime_samples.h"

namespace quendrix {
namespace {

using Lines = std::vector<std::string>;
using testing::SampleLines;

// A part decomposed from a fixture mail.
void LoadAndDecompose(TMimePart& part, const std::string& sample) {
  part.Lines = SampleLines(sample);
  // A fatal gtest assertion leaves only this helper, and the calling test goes on. A test that
  // uses the children therefore has to check their number itself.
  ASSERT_GT(part.Lines.Count(), 0) << sample;
  // A fixed target makes the expected bytes independent of GetCurCP(). It is set before
  // DecomposeParts because the headers, with their encoded names, are decoded there.
  part.TargetCharset = CP1252;
  part.DecomposeParts();
}

const std::string kGif64 = "R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==";

TEST(MimePartTree, MultipartWithPreambleAndEpilogue) {
  TMimePart root;
  LoadAndDecompose(root, "multipart-preamble-epilogue.eml");
  EXPECT_EQ(root.PrimaryCode, MP_MULTIPART);
  EXPECT_EQ(root.Boundary, "----=_Part_0001");
  // Headers holds whole fields, not raw lines. The Content-Type takes two lines in the mail but is
  // one entry here, joined with a single blank.
  EXPECT_EQ(root.Headers.Count(), 7);
  EXPECT_EQ(root.Headers[6], "Content-Type: multipart/mixed; boundary=\"----=_Part_0001\"");
  EXPECT_EQ(root.PrePart.Lines(), (Lines{"This is a multi-part message in MIME format.", ""}));
  EXPECT_EQ(root.PartBody.Lines(),
            (Lines{"This text after the closing delimiter is the epilogue."}));
  // The epilogue that was read is in PartBody. PostPart stays empty after reading; what a caller
  // puts there is written between the closing delimiter and PartBody.
  EXPECT_TRUE(root.PostPart.Empty());
  ASSERT_EQ(root.GetSubPartCount(), 2);

  const TMimePart& text = *root.GetSubPart(0);
  EXPECT_EQ(text.SubLevel, 1);
  // Lines keeps the part as it stood in the mail, with the three blanks after "beach.", while
  // PartBody has them cut off.
  EXPECT_EQ(text.Lines.Lines(), (Lines{"Content-Type: text/plain; charset=\"us-ascii\"",
                                       "Content-Transfer-Encoding: 7bit", "", "Hi Bob,", "",
                                       "here is the picture from the beach.   ", "Ann"}));
  EXPECT_EQ(text.PartBody.Lines(),
            (Lines{"Hi Bob,", "", "here is the picture from the beach.", "Ann"}));
  EXPECT_EQ(text.Charset(), "US-ASCII");

  const TMimePart& image = *root.GetSubPart(1);
  EXPECT_EQ(image.PrimaryCode, MP_BINARY);
  EXPECT_EQ(image.EncodingCode, ME_BASE64);
  EXPECT_EQ(image.FileName, "beach.gif");
  EXPECT_EQ(image.Disposition, "ATTACHMENT");
  EXPECT_EQ(image.PartBody.Lines(), Lines{kGif64});
  // Decomposing only splits the mail. The body stays in its transfer encoding until DecodePart is
  // called on the part.
  EXPECT_EQ(image.DecodedLines.Size(), 0u);
}

TEST(MimePartTree, ComposeWritesOnlyTheChangedPartFromItsLists) {
  TMimePart root;
  LoadAndDecompose(root, "multipart-preamble-epilogue.eml");
  // Only the image part changes: it alone is written from its lists, every
  // other line as it was read (folding, trailing blanks, blank lines).
  TMimePart& image = *root.GetSubPart(1);
  // The new value differs only in case and means the same to a reader, but it still counts as a
  // change because the list no longer equals what was read.
  image.Headers.Set(1, "Content-Transfer-Encoding: BASE64");
  root.ComposeParts();
  Lines expected = testing::SampleLines("multipart-preamble-epilogue.eml").Lines();
  // Indexes 21 to 25 of the mail are the image part: three header lines, the blank line and one
  // line of base64. Index 22 is therefore the second header, the one changed above.
  expected[22] = "Content-Transfer-Encoding: BASE64";
  EXPECT_EQ(root.Lines.Lines(), expected);
  EXPECT_EQ(image.Lines.Lines(), (Lines(expected.begin() + 21, expected.begin() + 26)));
  // The answer covers the whole tree, so a change in a child shows at the root. It is measured
  // against the text that was read and not the last composition, which is why composing does not
  // reset it.
  EXPECT_FALSE(root.UnchangedSinceRead());

  // Changed back, the whole tree is as read again.
  image.Headers.Set(1, "Content-Transfer-Encoding: base64");
  EXPECT_TRUE(root.UnchangedSinceRead());
}

// A part nobody changed comes back as the lines it was read from, however
// the lists would write it.
TEST(MimePartTree, ComposeWritesAnUntouchedTreeAsRead) {
  for (const char* sample :
       {"multipart-preamble-epilogue.eml", "nested-alternative-in-mixed.eml",
        "message-rfc822-attached.eml", "uu-picture-in-text.eml",
        "multipart-no-closing-delimiter.eml", "delimiter-trailing-blanks.eml"}) {
    TMimePart root;
    LoadAndDecompose(root, sample);
    EXPECT_TRUE(root.UnchangedSinceRead()) << sample;
    root.ComposeParts();
    EXPECT_EQ(root.Lines, testing::SampleLines(sample)) << sample;
  }
}

// Lists changed in every part are written by the rules: no blank line kept
// around the parts, bodies without trailing blanks.
TEST(MimePartTree, ComposeWritesChangedListsWithoutExtraBlankLines) {
  TMimePart root;
  LoadAndDecompose(root, "multipart-preamble-epilogue.eml");
  // Delimiters are written from this field, but ComposeParts takes Headers as they stand. The
  // Content-Type line below therefore still names the old boundary, and code that changes Boundary
  // also has to update that header, for example through EncodePartHeader.
  root.Boundary = "b";
  root.PrePart.Set(0, "Preamble.");
  root.PartBody.Set(0, "Epilogue.");
  root.GetSubPart(0)->Headers.Set(1, "Content-Transfer-Encoding: 8bit");
  // With its lists changed, the part is written from PartBody, so the blanks after "beach." that
  // its Lines held do not come back.
  root.GetSubPart(0)->PartBody.Set(0, "Hello Bob,");
  root.ComposeParts();
  const Lines expected = {
      "From: Ann Example <ann@example.org>",
      "To: Bob Example <bob@example.net>",
      "Subject: Holiday picture",
      "Date: Sun, 5 Jan 2003 14:03:09 +0000",
      "Message-ID: <20030105140309.1234@example.org>",
      "MIME-Version: 1.0",
      "Content-Type: multipart/mixed;",
      " boundary=\"----=_Part_0001\"",
      "",
      "Preamble.",
      "",
      "--b",
      "Content-Type: text/plain; charset=\"us-ascii\"",
      "Content-Transfer-Encoding: 8bit",
      "",
      "Hello Bob,",
      "",
      "here is the picture from the beach.",
      "Ann",
      "--b",
      "Content-Type: image/gif; name=\"beach.gif\"",
      "Content-Transfer-Encoding: base64",
      "Content-Disposition: attachment; filename=\"beach.gif\"",
      "",
      kGif64,
      "--b--",
      "Epilogue.",
  };
  EXPECT_EQ(root.Lines.Lines(), expected);
}

TEST(MimePartTree, NestedAlternativeInsideMixed) {
  TMimePart root;
  LoadAndDecompose(root, "nested-alternative-in-mixed.eml");
  ASSERT_EQ(root.GetSubPartCount(), 2);
  TMimePart& alternative = *root.GetSubPart(0);
  EXPECT_EQ(alternative.Primary(), "MULTIPART");
  EXPECT_EQ(alternative.Secondary, "ALTERNATIVE");
  EXPECT_EQ(alternative.Boundary, "inner-boundary");
  ASSERT_EQ(alternative.GetSubPartCount(), 2);
  // Levels count from the part that was decomposed: the root is 0, the alternative part 1 and its
  // children 2.
  EXPECT_EQ(alternative.GetSubPart(0)->SubLevel, 2);
  EXPECT_EQ(alternative.GetSubPart(1)->Secondary, "HTML");
  // The inner closing delimiter is followed by a blank line: the inner
  // multipart's epilogue is empty.
  EXPECT_TRUE(alternative.PartBody.Empty());

  TMimePart& plain = *alternative.GetSubPart(0);
  // Decoding is asked for part by part, and its result goes to DecodedLines, with CR LF after the
  // text line.
  plain.DecodePart();
  EXPECT_EQ(plain.DecodedLines.Bytes(), "The report is attached. Caf\xE9 at ten.\r\n");

  const TMimePart& pdf = *root.GetSubPart(1);
  EXPECT_EQ(pdf.FileName, "report.pdf");
  EXPECT_EQ(pdf.PartBody.Count(), 2);
}

TEST(MimePartTree, MessageRfc822GetsExactlyOneChild) {
  TMimePart root;
  LoadAndDecompose(root, "message-rfc822-attached.eml");
  ASSERT_EQ(root.GetSubPartCount(), 2);
  const TMimePart& message = *root.GetSubPart(1);
  EXPECT_EQ(message.PrimaryCode, MP_MESSAGE);
  EXPECT_EQ(message.Disposition, "INLINE");
  // The body lines of a message part become the Lines of its one child, so nothing is left in its
  // own PartBody.
  EXPECT_TRUE(message.PartBody.Empty());
  ASSERT_EQ(message.GetSubPartCount(), 1);
  const TMimePart& embedded = *message.GetSubPart(0);
  EXPECT_EQ(embedded.SubLevel, 2);
  EXPECT_EQ(embedded.Lines[0], "From: erin@example.org");
  EXPECT_EQ(embedded.Lines[embedded.Lines.Count() - 1], "- next meeting on Friday");
  EXPECT_EQ(embedded.Headers.Count(), 5);
  EXPECT_EQ(embedded.PartBody.Lines(),
            (Lines{"Notes:", "- budget approved", "- next meeting on Friday"}));

  // The composed text is read into a second tree to show that the embedded message survives the
  // round trip. The reference to the embedded part is still used afterwards, since composing
  // rewrites Lines but keeps the parts.
  root.ComposeParts();
  TMimePart again;
  again.Lines = root.Lines;
  again.DecomposeParts();
  ASSERT_EQ(again.GetSubPartCount(), 2);
  ASSERT_EQ(again.GetSubPart(1)->GetSubPartCount(), 1);
  EXPECT_EQ(again.GetSubPart(1)->GetSubPart(0)->PartBody, embedded.PartBody);
}

TEST(MimePartTree, EveryMessageTypeButTheTextLikeOnesEmbedsAMessage) {
  for (const char* type : {"message/rfc822", "message/global", "message/news", "message/x-new"}) {
    TMimePart part;
    part.Lines.SetText("Content-Type: " + std::string(type) +
                       "\r\n\r\n\r\nSubject: x  \r\n\r\nbody\r\n\r\n");
    part.DecomposeParts();
    ASSERT_EQ(part.GetSubPartCount(), 1) << type;
    // The embedded lines keep their blanks, as a multipart's children do.
    EXPECT_EQ(part.GetSubPart(0)->Lines.Lines(), (Lines{"Subject: x  ", "", "body"})) << type;
  }
}

// A delivery report's status, a read receipt, a feedback report, a partial
// message and an external body's header are text: the first block is no
// header of an embedded message, and nothing of it is lost.
TEST(MimePartTree, TextLikeMessageBodiesAreText) {
  for (const char* type :
       {"delivery-status", "disposition-notification", "feedback-report",
        "partial; id=\"x\"; number=1", "external-body; access-type=x", "global-delivery-status"}) {
    TMimePart part;
    const std::string text = "Content-Type: message/" + std::string(type) +
                             "\r\n\r\nReporting-MTA: dns; mx.example.org\r\n\r\n"
                             "Final-Recipient: rfc822; a@example.org\r\nAction: failed\r\n";
    part.Lines.SetText(text);
    part.DecomposeParts();
    EXPECT_EQ(part.GetSubPartCount(), 0) << type;
    EXPECT_EQ(part.PrimaryCode, MP_TEXT) << type;
    EXPECT_TRUE(part.ReadAsText()) << type;
    EXPECT_EQ(part.PartBody.Lines(),
              (Lines{"Reporting-MTA: dns; mx.example.org", "",
                     "Final-Recipient: rfc822; a@example.org", "Action: failed"}))
        << type;
    part.ComposeParts();
    EXPECT_EQ(part.Lines.Text(), text) << type;
  }
}

// RFC 2046 section 5.1.5: a part of a digest without a Content-Type is a
// message, so its header is read as one and what it holds is found.
TEST(MimePartTree, DigestPartsWithoutATypeAreMessages) {
  TMimePart root;
  root.Lines.SetText(
      "Content-Type: multipart/digest; boundary=d\r\n\r\n--d\r\n\r\nFrom: a@example.org\r\n"
      "Subject: one\r\n\r\nFirst.\r\n--d\r\nContent-Type: text/plain\r\n\r\nNot a message.\r\n"
      "--d--\r\n");
  root.DecomposeParts();
  ASSERT_EQ(root.GetSubPartCount(), 2);
  const TMimePart& first = *root.GetSubPart(0);
  EXPECT_EQ(first.PrimaryCode, MP_MESSAGE);
  EXPECT_EQ(first.Secondary, "rfc822");
  ASSERT_EQ(first.GetSubPartCount(), 1);
  EXPECT_EQ(first.GetSubPart(0)->Headers.Lines(), (Lines{"From: a@example.org", "Subject: one"}));
  EXPECT_EQ(first.GetSubPart(0)->PartBody.Lines(), Lines{"First."});
  EXPECT_EQ(root.GetSubPart(1)->PrimaryCode, MP_TEXT);
  // Within the embedded message, parts are no digest's.
  EXPECT_FALSE(first.GetSubPart(0)->InDigest);
  const std::string text = root.Lines.Text();
  root.ComposeParts();
  EXPECT_EQ(root.Lines.Text(), text);
}

// RFC 2046 forbids an attached message in Base64 or quoted-printable, but
// mailers send them: the decoded text is the message. Written back as
// read while unchanged, encoded anew once it changed.
TEST(MimePartTree, AnEncodedAttachedMessageIsReadFromItsDecodedText) {
  const std::string inner =
      "From: a@example.org\r\nSubject: inner\r\nContent-Type: image/gif\r\n"
      "Content-Disposition: attachment; filename=x.gif\r\n\r\nGIF89a\r\n";
  for (const char* encoding : {"base64", "quoted-printable"}) {
    TMimePart part;
    const std::string body = std::string(encoding) == "base64"
                                 ? EncodeBase64(inner)
                                 : std::string(
                                       "From: a@example.org\r\nSubject: =69nner\r\n"
                                       "Content-Type: image/gif\r\nContent-Dispo=\r\n"
                                       "sition: attachment; filename=x.gif\r\n\r\nGIF89a");
    const std::string text =
        "Content-Type: message/rfc822\r\nContent-Transfer-Encoding: " + std::string(encoding) +
        "\r\n\r\n" + body + "\r\n";
    part.Lines.SetText(text);
    part.DecomposeParts();
    ASSERT_EQ(part.GetSubPartCount(), 1) << encoding;
    const TMimePart& message = *part.GetSubPart(0);
    EXPECT_EQ(message.Headers.Lines(),
              (Lines{"From: a@example.org", "Subject: inner", "Content-Type: image/gif",
                     "Content-Disposition: attachment; filename=x.gif"}))
        << encoding;
    EXPECT_EQ(message.FileName, "x.gif") << encoding;
    EXPECT_EQ(message.PartBody.Lines(), Lines{"GIF89a"}) << encoding;
    EXPECT_TRUE(SealsItsContent(part)) << encoding;
    part.ComposeParts();
    EXPECT_EQ(part.Lines.Text(), text) << encoding;

    part.GetSubPart(0)->PartBody.Set(0, "GIF87a");
    part.ComposeParts();
    TMimePart again;
    again.Lines = part.Lines;
    again.DecomposeParts();
    ASSERT_EQ(again.GetSubPartCount(), 1) << encoding;
    EXPECT_EQ(again.GetSubPart(0)->PartBody.Lines(), Lines{"GIF87a"}) << encoding;
    EXPECT_EQ(again.GetSubPart(0)->Headers, message.Headers) << encoding;
  }
}

// Each encoded message is decoded from the one around it: beyond
// kMaxEncodedNesting they stay opaque, as parts past the nesting cap do.
TEST(MimePartTree, EncodedMessagesNestOnlyToTheirCap) {
  std::string text = "Subject: core\r\n\r\ncore\r\n";
  for (int level = 0; level <= kMaxEncodedNesting; ++level)
    text = "Content-Type: message/rfc822\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           EncodeBase64(text) + "\r\n";
  TMimePart root;
  root.Lines.SetText(text);
  root.DecomposeParts();
  const TMimePart* part = &root;
  for (int level = 0; level < kMaxEncodedNesting; ++level) {
    ASSERT_EQ(part->PrimaryCode, MP_MESSAGE) << level;
    ASSERT_EQ(part->GetSubPartCount(), 1) << level;
    part = part->GetSubPart(0);
  }
  EXPECT_EQ(part->PrimaryCode, MP_BINARY);
  EXPECT_EQ(part->GetSubPartCount(), 0);
  root.ComposeParts();
  EXPECT_EQ(root.Lines.Text(), text);
}

TEST(MimePartTree, MissingClosingDelimiterRunsTheLastPartToTheEnd) {
  TMimePart root;
  LoadAndDecompose(root, "multipart-no-closing-delimiter.eml");
  ASSERT_EQ(root.GetSubPartCount(), 2);
  EXPECT_TRUE(root.PrePart.Empty());
  EXPECT_TRUE(root.PartBody.Empty());
  EXPECT_EQ(root.GetSubPart(1)->PartBody.Lines(),
            Lines{"Second part, and the mail ends without a closing delimiter."});
  // An unchanged tree is written as it was read, so composing does not add the closing delimiter
  // that the mail lacks.
  root.ComposeParts();
  EXPECT_EQ(root.Lines[root.Lines.Count() - 1],
            "Second part, and the mail ends without a closing delimiter.");
  // Once the multipart itself changes, it is closed.
  root.PrePart.Add("x");
  root.ComposeParts();
  EXPECT_EQ(root.Lines[root.Lines.Count() - 1], "--cut--");
}

// A delimiter on the mail's last line opens no part, but its bytes stay: a
// part added after it is written under it, and without one it stands
// before the closing delimiter.
TEST(MimePartTree, DelimiterOnTheLastLineIsKeptAsRead) {
  // "--b1 x" counts as a delimiter because it begins with "--b1"; the text after the boundary does
  // not matter. It ends the part "one" but has no lines after it to make up another part.
  const char* text =
      "Content-Type: multipart/mixed; boundary=b1\r\n\r\n--b1\r\n\r\none\r\n--b1 x\r\n";
  TMimePart added;
  added.Lines.SetText(text);
  added.DecomposeParts();
  ASSERT_EQ(added.GetSubPartCount(), 1);
  // The new child has no headers, so it is written as an empty line, which ends its empty header
  // block, followed by "two".
  added.AddSubPart()->PartBody.Add("two");
  added.ComposeParts();
  EXPECT_EQ(added.Lines.Lines(), (Lines{"Content-Type: multipart/mixed; boundary=b1", "", "--b1",
                                        "", "one", "--b1 x", "", "two", "--b1--"}));

  TMimePart changed;
  changed.Lines.SetText(text);
  changed.DecomposeParts();
  changed.PrePart.Add("x");
  changed.ComposeParts();
  EXPECT_EQ(changed.Lines.Lines(), (Lines{"Content-Type: multipart/mixed; boundary=b1", "", "x",
                                          "--b1", "", "one", "--b1 x", "--b1--"}));
}

// A multipart whose first delimiter never comes has no parts: its body is
// text, as readers show it, and it is written back as it came.
TEST(MimePartTree, MultipartWithoutAnyDelimiterIsText) {
  for (const char* type : {"multipart/mixed; boundary=zz", "multipart/alternative",
                           "multipart/mixed; boundary=\"  \""}) {
    TMimePart root;
    const std::string text = "Content-Type: " + std::string(type) +
                             "\r\n\r\n\r\n  \r\nline one  \r\n--z\r\nline two\r\n";
    root.Lines.SetText(text);
    root.DecomposeParts();
    EXPECT_EQ(root.GetSubPartCount(), 0) << type;
    EXPECT_TRUE(root.PrePart.Empty()) << type;
    EXPECT_EQ(root.PrimaryCode, MP_TEXT) << type;
    EXPECT_EQ(root.Primary(), "MULTIPART") << type;
    EXPECT_EQ(root.Secondary, "PLAIN") << type;
    EXPECT_TRUE(root.ReadAsText()) << type;
    EXPECT_EQ(root.PartBody.Lines(), (Lines{"", "", "line one", "--z", "line two"})) << type;
    root.ComposeParts();
    EXPECT_EQ(root.Lines.Text(), text) << type;
  }
}

// RFC 2046 lets no boundary end in blanks, but mailers write them: the
// delimiter lines are matched with the blanks as written, or without them
// where transport dropped them; a boundary of one character is one too.
TEST(MimePartTree, BoundariesAreMatchedAsWritten) {
  const struct {
    const char* parameter;
    const char* open;
    const char* close;
  } cases[] = {
      {"\"ab  \"", "--ab  ", "--ab  --"},  {"\"ab  \"", "--ab", "--ab--"},
      {"\"ab  \"", "--ab \t", "--ab--  "}, {"q", "--q", "--q--"},
      {"\"a;b\"", "--a;b", "--a;b--"},
  };
  for (const auto& c : cases) {
    TMimePart root;
    root.Lines.SetText("Content-Type: multipart/mixed; boundary=" + std::string(c.parameter) +
                       "\r\n\r\npre\r\n" + c.open + "\r\n\r\none\r\n" + c.open + "\r\n\r\ntwo\r\n" +
                       c.close + "\r\nepilogue\r\n");
    root.DecomposeParts();
    ASSERT_EQ(root.GetSubPartCount(), 2) << c.parameter << c.open;
    EXPECT_EQ(root.PrePart.Lines(), Lines{"pre"}) << c.parameter << c.open;
    EXPECT_EQ(root.GetSubPart(1)->PartBody.Lines(), Lines{"two"}) << c.parameter << c.open;
    EXPECT_EQ(root.PartBody.Lines(), Lines{"epilogue"}) << c.parameter << c.open;
  }
}

TEST(MimePartTree, TrailingBlanksOnDelimiters) {
  TMimePart root;
  LoadAndDecompose(root, "delimiter-trailing-blanks.eml");
  // "--sp   " opens the first part and "--sp--  " closes the multipart:
  // RFC 2046 lets blanks follow either delimiter. The rest is epilogue.
  EXPECT_TRUE(root.PrePart.Empty());
  ASSERT_EQ(root.GetSubPartCount(), 1);
  EXPECT_EQ(root.GetSubPart(0)->PartBody.Lines(), Lines{"One."});
  // Once the multipart is closed, no later line is taken as a delimiter, so the second "--sp--"
  // stays in the epilogue as plain text.
  EXPECT_EQ(root.PartBody.Lines(),
            (Lines{"Two, after a closing delimiter with trailing blanks.", "--sp--", "Epilogue."}));
}

// Delimiters are matched by how a line begins, so an inner boundary must not start with the outer
// one. With "ab" around "abc" the outer multipart is cut at the inner delimiter. With "ab" around
// "xy" the inner multipart stays whole and its part can be reached two levels down.
TEST(MimePartTree, InnerDelimitersEndTheOuterPartOnlyWhenTheyShareItsPrefix) {
  TMimePart root;
  root.Lines.SetText(
      "Content-Type: multipart/mixed; boundary=ab\r\n\r\n--ab\r\n"
      "Content-Type: multipart/mixed; boundary=abc\r\n\r\n--abc\r\n\r\ninner\r\n--abc--\r\n"
      "--ab--\r\n");
  root.DecomposeParts();
  // "--abc" begins with "--ab": it ends the outer part early.
  EXPECT_GE(root.GetSubPartCount(), 2);

  TMimePart fine;
  fine.Lines.SetText(
      "Content-Type: multipart/mixed; boundary=ab\r\n\r\n--ab\r\n"
      "Content-Type: multipart/mixed; boundary=xy\r\n\r\n--xy\r\n\r\ninner\r\n--xy--\r\n"
      "--ab--\r\n");
  fine.DecomposeParts();
  ASSERT_EQ(fine.GetSubPartCount(), 1);
  ASSERT_EQ(fine.GetSubPart(0)->GetSubPartCount(), 1);
  EXPECT_EQ(fine.GetSubPart(0)->GetSubPart(0)->PartBody.Lines(), Lines{"inner"});
}

// A "begin" line raises the flag of the part whose own text holds it, be it the body, the preamble
// or the epilogue. The flag is not handed down: in the preamble case the child stays without it.
TEST(MimePartTree, UUTextSetsAttachInside) {
  TMimePart part;
  LoadAndDecompose(part, "uu-picture-in-text.eml");
  EXPECT_EQ(part.PrimaryCode, MP_TEXT);
  EXPECT_TRUE(part.AttachInside());
  EXPECT_EQ(part.PartBody[2], "begin 644 dot.gif");
  EXPECT_EQ(part.PartBody[part.PartBody.Count() - 1], "Regards, Judy");

  TMimePart preamble;
  preamble.Lines.SetText(
      "Content-Type: multipart/mixed; boundary=q\r\n\r\nbegin 600 x\r\n--q\r\n\r\nhi\r\n--q--\r\n");
  preamble.DecomposeParts();
  EXPECT_TRUE(preamble.AttachInside());
  EXPECT_FALSE(preamble.GetSubPart(0)->AttachInside());

  TMimePart epilogue;
  epilogue.Lines.SetText(
      "Content-Type: multipart/mixed; boundary=q\r\n\r\n--q\r\n\r\nhi\r\n--q--\r\nBEGIN 1 y\r\n");
  epilogue.DecomposeParts();
  EXPECT_TRUE(epilogue.AttachInside());
}

// AttachInside tells what decomposition read, also when it is first asked
// after the body changed; a copy asks the same lines, and Clear forgets.
TEST(MimePartTree, AttachInsideTellsWhatWasRead) {
  TMimePart part;
  part.Lines.SetText("Content-Type: text/plain\r\n\r\nhi\r\nbegin 644 a.gif\r\n");
  part.DecomposeParts();
  TMimePart copy;
  copy.Assign(part);
  part.PartBody.Clear();
  EXPECT_TRUE(part.AttachInside());
  EXPECT_TRUE(copy.AttachInside());
  part.Clear();
  EXPECT_FALSE(part.AttachInside());
  TMimePart none;
  none.Lines.SetText("Content-Type: text/plain\r\n\r\nbegin\r\nbegin  \r\n");
  none.DecomposeParts();
  none.PartBody.Add("begin 644 added.gif");
  EXPECT_FALSE(none.AttachInside());
}

// After "begin", in any case, the next character has to be a blank, not a tab, and something other
// than blanks must follow. So "Begin  \t1" counts and "Begin\t 1" does not.
TEST(MimePartTree, IsUUcodeWantsBeginABlankAndMore) {
  const struct {
    const char* line;
    bool uu;
  } cases[] = {
      {"begin 644 pic.gif", true},
      {"BEGIN x", true},
      {"Begin  \t1", true},
      {"Begin\t 1", false},
      {"begin", false},
      {"begin   ", false},
      {"begin\t1", false},
      {" begin 644 a", false},
      {"beginning of", false},
      {"", false},
  };
  TMimePart part;
  for (const auto& c : cases) EXPECT_EQ(part.IsUUcode(c.line), c.uu) << c.line;
}

// A body starts after the one blank line that ends the header: the blank
// lines after it are its own.
TEST(MimePartTree, BodiesLoseTrailingBlanksAndTrailingBlankLines) {
  TMimePart part;
  // The empty line after the subject ends the header. The next two lines become the two empty body
  // lines, "  a  " loses only the blanks behind it, the line with a tab turns empty, and the last
  // two lines are dropped.
  part.Lines.SetText("Subject: s\r\n\r\n \r\n\r\n  a  \r\n\t\r\nb\t\r\n\r\n \r\n");
  part.DecomposeParts();
  EXPECT_EQ(part.PartBody.Lines(), (Lines{"", "", "  a", "", "b"}));
  EXPECT_EQ(part.Headers.Lines(), Lines{"Subject: s"});
}

// Every transfer encoding, with a body that starts with one and with two
// empty lines: where the encoding carries line breaks they are bytes of the
// body, and the part is written back as it came.
TEST(MimePartTree, EmptyFirstBodyLinesBelongToTheBody) {
  const struct {
    const char* encoding;
    Lines body;
    std::string decoded;  // without the empty lines
    // True where the line breaks of the body are part of the decoded content. In base64, uu and xx
    // text they only separate the coded lines, so empty lines add nothing.
    bool breaks_count;
  } cases[] = {
      {"7bit",
       {"(This file must be converted with BinHex 4.0)"},
       "(This file must be converted with BinHex 4.0)\r\n",
       true},
      {"8bit", {"caf\xE9"}, "caf\xE9\r\n", true},
      {"binary", {"caf\xE9"}, "caf\xE9\r\n", true},
      {"", {"a"}, "a\r\n", true},
      {"quoted-printable", {"a=3Db"}, "a=b\r\n", true},
      {"base64", {"YWJj"}, "abc", false},
      {"x-uuencode", {"begin 644 a", "#86)C", "`", "end"}, "abc", false},
      {"uuencode", {"begin 644 a", "#86)C", "`", "end"}, "abc", false},
      {"x-xxencode", {"begin 644 a", "1MK7X", "end"}, "abc", false},
  };
  for (const auto& c : cases) {
    for (const int empty : {1, 2}) {
      SCOPED_TRACE(std::string(c.encoding) + ", " + std::to_string(empty) + " empty lines");
      // The type makes this a binary part, so the byte 0xE9 has to come through as it is although
      // TargetCharset is left at its default.
      std::string text = "Content-Type: application/mac-binhex40; name=\"x.png\"\r\n";
      if (*c.encoding != '\0')
        text += "Content-Transfer-Encoding: " + std::string(c.encoding) + "\r\n";
      // This line break ends the header. Only the empty lines added by the loop after it belong to
      // the body and enter the count below.
      text += "\r\n";
      for (int i = 0; i < empty; ++i) text += "\r\n";
      for (const std::string& line : c.body) text += line + "\r\n";
      TMimePart part;
      part.Lines.SetText(text);
      part.DecomposeParts();
      EXPECT_EQ(part.PartBody.Count(), empty + static_cast<int>(c.body.size()));
      part.DecodePart();
      std::string decoded = c.decoded;
      // Each empty line puts one CR LF in front of the content: with two of them, "a=3Db" decodes
      // to "\r\n\r\na=b\r\n".
      if (c.breaks_count)
        for (int i = 0; i < empty; ++i) decoded.insert(0, "\r\n");
      EXPECT_EQ(part.DecodedLines.Bytes(), decoded);
      part.ComposeParts();
      // Decoding fills DecodedLines without counting as a change, so the part is still written as
      // it was read.
      EXPECT_EQ(part.Lines.Text(), text);
    }
  }
}

TEST(MimePartTree, PartWithoutHeaders) {
  TMimePart part;
  part.DefaultCharset = "ISO-8859-2";
  // The text opens with the line that ends the header, so the header block is empty. With no
  // Content-Type to read, the charset code follows DefaultCharset.
  part.Lines.SetText("\r\nbody\r\n");
  part.DecomposeParts();
  EXPECT_TRUE(part.Headers.Empty());
  EXPECT_EQ(part.CharsetCode, ISO_8859_2);
  EXPECT_EQ(part.PartBody.Lines(), Lines{"body"});
}

// The second call starts again from Lines, which the first one left intact, and replaces the
// children. If it added to them, the root would have four.
TEST(MimePartTree, DecomposingTwiceRebuildsTheTree) {
  TMimePart root;
  LoadAndDecompose(root, "nested-alternative-in-mixed.eml");
  root.DecomposeParts();
  ASSERT_EQ(root.GetSubPartCount(), 2);
  EXPECT_EQ(root.GetSubPart(0)->GetSubPartCount(), 2);
}

// Decomposing what ComposeParts wrote and composing again gives the same text.
TEST(MimePartTree, CompositionIsAFixedPointForEveryFixture) {
  for (const char* sample : {"multipart-preamble-epilogue.eml", "nested-alternative-in-mixed.eml",
                             "message-rfc822-attached.eml", "multipart-no-closing-delimiter.eml",
                             "delimiter-trailing-blanks.eml", "uu-picture-in-text.eml",
                             "folded-headers-plain-text.eml"}) {
    TMimePart first;
    LoadAndDecompose(first, sample);
    first.ComposeParts();
    TMimePart second;
    // Only the text is handed over, so the second tree cannot lean on anything the first one
    // remembers.
    second.Lines = first.Lines;
    second.DecomposeParts();
    second.ComposeParts();
    EXPECT_EQ(second.Lines, first.Lines) << sample;
  }
}

TEST(MimePartTree, ComposeWritesHeaderAndBodyListsAsTheyStand) {
  TMimePart part;
  part.SetPrimary("text");
  part.Headers.Add("Content-Type: text/plain");
  part.Headers.Add("");  // an empty entry writes nothing: it would end the header block
  part.Headers.Add("X-Edited: yes");
  part.PartBody.Add("edited body");
  part.PrePart.Add("not written for a text part");
  part.ComposeParts();
  EXPECT_EQ(part.Lines.Lines(),
            (Lines{"Content-Type: text/plain", "X-Edited: yes", "", "edited body"}));
}

// The part is built by hand without headers, so its text opens with the empty line that ends an
// empty header block. The other empty line, after "--b", does the same for the child. PostPart
// comes before PartBody, although both follow the closing delimiter.
TEST(MimePartTree, ComposeWritesPostPartAfterTheClosingDelimiter) {
  TMimePart part;
  part.SetPrimary("multipart");
  part.Boundary = "b";
  part.PrePart.Add("pre");
  part.PostPart.Add("post");
  part.PartBody.Add("epilogue");
  part.AddSubPart()->PartBody.Add("one");
  part.ComposeParts();
  EXPECT_EQ(part.Lines.Lines(), (Lines{"", "pre", "--b", "", "one", "--b--", "post", "epilogue"}));
}

// While there is a child, neither the message's own body nor a second child is written. The two
// empty lines in a row end the header of the message and the empty header of its child.
TEST(MimePartTree, MessagePartWritesOnlyItsFirstChild) {
  TMimePart part;
  part.SetPrimary("message");
  part.Headers.Add("Content-Type: message/rfc822");
  part.PartBody.Add("lost while there is a child");
  part.AddSubPart()->PartBody.Add("first");
  part.AddSubPart()->PartBody.Add("second");
  part.ComposeParts();
  EXPECT_EQ(part.Lines.Lines(), (Lines{"Content-Type: message/rfc822", "", "", "first"}));

  // Without any child the body is written rather than lost.
  part.ClearSubParts();
  part.ComposeParts();
  EXPECT_EQ(part.Lines.Lines(),
            (Lines{"Content-Type: message/rfc822", "", "lost while there is a child"}));
}

// --- Folding ----------------------------------------------------------------

Lines Fold(const std::string& header, int limit = 78) {
  // AppendFoldedHeader adds to the list it is given, so each call needs a fresh one. The default
  // limit of 78 equals the MaxLineLength of a new part.
  TLineList out;
  AppendFoldedHeader(header, limit, out);
  return out.Lines();
}

TEST(MimePartTree, FoldingCutsAfterTheLastSemicolonWithinTheLimit) {
  const std::string head = "Content-Type: multipart/mixed; boundary=\"";
  // The filler puts the closing quote at index 77 and the second semicolon at index 78, just
  // outside the limit. Only the semicolon at index 29 is left, so the rest starts at index 30 with
  // the blank that marks it as a continuation.
  const std::string header = head + std::string(78 - head.size() - 1, 'x') + "\"; a=b";
  ASSERT_GE(header.size(), 78u);
  EXPECT_EQ(Fold(header), (Lines{"Content-Type: multipart/mixed;", header.substr(30)}));
  EXPECT_EQ(Fold(header)[1][0], ' ');
}

// A line has to stay shorter than the limit: 77 characters pass and 78 are cut if there is a
// blank. The cut falls in front of the blank, which then opens the next line. The rest is folded
// again in the same way, so the "; " row ends up as three lines. An empty header writes no line at
// all.
TEST(MimePartTree, FoldingTable) {
  const std::string word(100, 'w');
  const struct {
    std::string header;
    Lines lines;
  } cases[] = {
      {std::string(77, 'a'), {std::string(77, 'a')}},
      {"X: " + std::string(74, 'a'), {"X: " + std::string(74, 'a')}},
      // 78 characters with one blank: cut before it.
      {"X: " + std::string(75, 'a'), {"X:", " " + std::string(75, 'a')}},
      {word, {word}},
      // No break point after the first character within the limit: cut at
      // the first blank anywhere.
      {word + " tail", {word, " tail"}},
      {"To: " + std::string(40, 'a') + ", " + std::string(40, 'b'),
       {"To: " + std::string(40, 'a') + ",", " " + std::string(40, 'b')}},
      // "; " wins over a later ", " within the limit.
      {"X: a; " + std::string(30, 'b') + ", " + std::string(50, 'c'),
       {"X: a;", " " + std::string(30, 'b') + ",", " " + std::string(50, 'c')}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Fold(c.header), c.lines) << c.header;
}

// Whatever the position of the break point, the folded lines read back as
// the original header. (Unfolding joins with one blank, so a run of blanks
// at a cut would shrink; single blanks come back exactly.)
TEST(MimePartTree, FoldedHeadersUnfoldToTheOriginalAtEveryCutPosition) {
  for (const std::string separator : {"; ", ", ", " "}) {
    // The first separator starts at 8 + at, so it moves from position 9 to 177, from well inside
    // the first line to far beyond it. The 90 letters after it are too long for one line, whatever
    // the cut.
    for (std::size_t at = 1; at < 170; ++at) {
      std::string header = "X-Long: " + std::string(at, 'a') + separator + std::string(90, 'b');
      header += separator + "end";
      const Lines folded = Fold(header);
      TLineList lines;
      for (const std::string& line : folded) {
        // An empty line would end the header block for a reader, and the rest of the field would
        // be taken as body.
        ASSERT_FALSE(line.empty());
        lines.Add(line);
      }
      // Without a blank in front, a folded line would be read as a new field instead of a
      // continuation.
      for (std::size_t i = 1; i < folded.size(); ++i) ASSERT_EQ(folded[i][0], ' ');
      // The header that follows gives NormalizeHeader a place to stop, so the index shows that it
      // took exactly the folded lines and no more.
      lines.Add("Next: header");
      int index = 0;
      ASSERT_EQ(NormalizeHeader(lines, index), header) << at << separator;
      ASSERT_EQ(index, static_cast<int>(folded.size()));
    }
  }
}

TEST(MimePartTree, FoldingHonoursMaxLineLength) {
  TMimePart part;
  part.MaxLineLength = 20;
  part.Headers.Add("Subject: one two three four five six");
  part.ComposeParts();
  for (int i = 0; i + 1 < part.Lines.Count(); ++i) EXPECT_LT(part.Lines[i].size(), 20u);
  // "Subject: one two" has 16 characters, and " three" would make it 22. " three four five" also
  // has 16, and " six" would bring it to exactly 20, which is already too long. The last entry is
  // the empty line that ends the header.
  EXPECT_EQ(part.Lines.Lines(), (Lines{"Subject: one two", " three four five", " six", ""}));
}

// --- Walking and copying -------------------------------------------------------

TEST(MimePartTree, WalkPartVisitsPreOrderDepthFirst) {
  TMimePart root;
  LoadAndDecompose(root, "nested-alternative-in-mixed.eml");
  std::vector<std::string> visited;
  root.WalkPart();  // no hook: nothing happens
  root.OnWalkPart = [&visited](TMimePart& sender) {
    visited.push_back(sender.Primary() + "/" + sender.Secondary);
  };
  root.WalkPart();
  EXPECT_EQ(visited, (Lines{"MULTIPART/MIXED", "MULTIPART/ALTERNATIVE", "TEXT/PLAIN", "TEXT/HTML",
                            "APPLICATION/PDF"}));
  // The test gave a hook to the root only. Walking hands it down, and the parts keep it
  // afterwards, so whatever the hook captures by reference has to outlive any later walk that
  // starts at a child.
  EXPECT_TRUE(root.GetSubPart(0)->GetSubPart(1)->OnWalkPart);
}

// A part's children are looked up after its hook has run, so a child added during the visit is
// visited too. Levels 0 and 1 each add one, which makes three visits, and the test on SubLevel is
// what ends the walk.
TEST(MimePartTree, WalkPartVisitsChildrenTheHookAdds) {
  TMimePart root;
  int visits = 0;
  root.OnWalkPart = [&visits](TMimePart& sender) {
    ++visits;
    if (sender.SubLevel < 2) sender.AddSubPart();
  };
  root.WalkPart();
  EXPECT_EQ(visits, 3);
}

// The hook of the part where the walk starts decides. Without one the walk ends at once, even if a
// child has its own hook.
TEST(MimePartTree, WalkPartWithoutHookVisitsNothing) {
  TMimePart root;
  root.AddSubPart()->OnWalkPart = [](TMimePart&) { FAIL(); };
  root.WalkPart();
}

// What the walk tells a hook of each part, in walk order.
struct TVisit {
  std::string type;
  std::string parent;  // the parent's type, "-" for none
  bool sealed;
  bool delimited;
  bool operator==(const TVisit&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TVisit& v) {
  return out << v.type << " in " << v.parent << (v.sealed ? " sealed" : "")
             << (v.delimited ? " delimited" : "");
}

std::vector<TVisit> Visits(const std::string& text) {
  TMimePart root;
  root.Lines.SetText(text);
  root.DecomposeParts();
  std::vector<TVisit> visits;
  root.WalkPart([&visits](TMimePart& part, const TWalkContext& at) {
    const auto type = [](const TMimePart& p) { return p.Primary() + "/" + p.Secondary; };
    visits.push_back(
        {type(part), at.Parent == nullptr ? "-" : type(*at.Parent), at.Sealed, at.Delimited});
  });
  return visits;
}

// Sealed content is what lies in multipart/signed or /encrypted or in
// application/pkcs7-mime, the sealing part included; a delimiter follows a
// multipart's children and a message embedded in one of them, never the
// part the walk began at.
TEST(MimePartTree, TheWalkTellsEachPartItsParentAndWhatItIsIn) {
  const std::string mixed =
      "Content-Type: multipart/mixed; boundary=mm\n\n--mm\n"
      "Content-Type: multipart/signed; boundary=ss\n\n--ss\nContent-Type: text/plain\n\nsigned\n"
      "--ss\nContent-Type: application/pgp-signature\n\nsig\n--ss--\n"
      "--mm\nContent-Type: message/rfc822\n\nSubject: inner\nContent-Type: message/rfc822\n\n"
      "Content-Type: text/plain\n\ninnermost\n"
      "--mm\nContent-Type: application/x-pkcs7-mime\n\nMIAG\n--mm--\n";
  EXPECT_EQ(Visits(mixed), (std::vector<TVisit>{
                               {"MULTIPART/MIXED", "-", false, false},
                               {"MULTIPART/SIGNED", "MULTIPART/MIXED", true, true},
                               {"TEXT/PLAIN", "MULTIPART/SIGNED", true, true},
                               {"APPLICATION/PGP-SIGNATURE", "MULTIPART/SIGNED", true, true},
                               {"MESSAGE/RFC822", "MULTIPART/MIXED", false, true},
                               {"MESSAGE/RFC822", "MESSAGE/RFC822", false, true},
                               {"TEXT/PLAIN", "MESSAGE/RFC822", false, true},
                               {"APPLICATION/X-PKCS7-MIME", "MULTIPART/MIXED", true, true},
                           }));
  EXPECT_EQ(Visits("Content-Type: message/rfc822\n\nContent-Type: text/plain\n\nx\n"),
            (std::vector<TVisit>{{"MESSAGE/RFC822", "-", false, false},
                                 {"TEXT/PLAIN", "MESSAGE/RFC822", false, false}}));
  EXPECT_EQ(Visits("Content-Type: multipart/encrypted; boundary=ee\n\n--ee\n\nx\n--ee--\n"),
            (std::vector<TVisit>{{"MULTIPART/ENCRYPTED", "-", true, false},
                                 {"text/plain", "MULTIPART/ENCRYPTED", true, true}}));
}

// A part's context is settled when the walk meets it: a hook that relabels
// the part it visits changes neither what that part is in nor what its
// children are.
TEST(MimePartTree, WhatAHookChangesInItsPartIsNoPartOfAnyContext) {
  TMimePart root;
  root.AddSubPart()->AddSubPart();
  std::vector<std::pair<bool, bool>> seen;
  root.WalkPart([&seen](TMimePart& part, const TWalkContext& at) {
    seen.emplace_back(at.Sealed, at.Delimited);
    part.SetPrimary("multipart");
    part.Secondary = "signed";
  });
  EXPECT_EQ(seen,
            (std::vector<std::pair<bool, bool>>{{false, false}, {false, false}, {false, false}}));
}

// The target takes over the source's own fields, hence its type "MULTIPART", but keeps the child
// it already has. The copies are added behind it: 1 + 2 = 3.
TEST(MimePartTree, AssignSubPartsAppendsADeepCopy) {
  TMimePart source;
  LoadAndDecompose(source, "nested-alternative-in-mixed.eml");
  TMimePart target;
  target.AddSubPart()->PartBody.Add("kept");
  target.SubLevel = 5;
  target.AssignSubParts(source);
  EXPECT_EQ(target.Primary(), "MULTIPART");
  ASSERT_EQ(target.GetSubPartCount(), 3);
  EXPECT_EQ(target.GetSubPart(0)->PartBody.Lines(), Lines{"kept"});
  const TMimePart& copy = *target.GetSubPart(1);
  // Levels are counted anew from the target: with the target at 5, parts that stood at 1 and 2 in
  // the source get 6 and 7.
  EXPECT_EQ(copy.SubLevel, 6);
  ASSERT_EQ(copy.GetSubPartCount(), 2);
  EXPECT_EQ(copy.GetSubPart(1)->SubLevel, 7);
  EXPECT_EQ(copy.GetSubPart(1)->PartBody, source.GetSubPart(0)->GetSubPart(1)->PartBody);
  EXPECT_EQ(target.GetSubPart(2)->FileName, "report.pdf");

  // Copying a part into itself copies it once, not its copies too.
  TMimePart self;
  self.AddSubPart()->AddSubPart();
  self.AssignSubParts(self);
  EXPECT_EQ(self.GetSubPartCount(), 2);
  EXPECT_EQ(self.GetSubPart(1)->GetSubPartCount(), 1);
}

// The text is made of eight hex digits, an underscore, eight more hex digits and a fixed ending of
// 17 characters, 34 in all. The loop checks indexes 0 to 16 and leaves out the underscore at 8.
TEST(MimePartTree, GenerateBoundaryGivesFreshThirtyFourCharacterTexts) {
  std::set<std::string> seen;
  std::string previous;
  for (int i = 0; i < 3; ++i) {
    const std::string boundary = GenerateBoundary();
    ASSERT_EQ(boundary.size(), 34u);
    EXPECT_TRUE(boundary.ends_with("_Veltran_boundary"));
    EXPECT_EQ(boundary[8], '_');
    for (int k = 0; k < 17; ++k) {
      if (k == 8) continue;
      // std::isdigit is undefined for negative values, and char may be signed, so the character is
      // converted first.
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(boundary[k])) ||
                  (boundary[k] >= 'A' && boundary[k] <= 'F'))
          << boundary;
    }
    if (!previous.empty()) {
      // The first eight digits alone must differ from those of the call before. Delimiters are
      // matched by their beginning, so an early difference keeps the boundaries of nested
      // multiparts apart.
      EXPECT_NE(boundary.substr(0, 8), previous.substr(0, 8));
    }
    previous = boundary;
    seen.insert(boundary);
  }
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace quendrix
