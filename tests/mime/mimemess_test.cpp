#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "datetime.h"
#include "mime_samples.h"
#include "mimemess.h"
#include "strutil.h"

namespace quendrix {
namespace {

using Lines = std::vector<std::string>;
using testing::SampleLines;

void Load(TMimeMess& mess, const std::string& sample) {
  mess.Header.CharsetCode = CP1252;
  mess.Lines = SampleLines(sample);
  ASSERT_GT(mess.Lines.Count(), 0) << sample;
  mess.DecodeMessage();
}

TEST(MimeMess, DecodeFillsHeaderAndRoot) {
  TMimeMess mess;
  Load(mess, "folded-headers-plain-text.eml");
  EXPECT_EQ(mess.Lines, SampleLines("folded-headers-plain-text.eml"));
  EXPECT_EQ(mess.Header.From, "Andr\xE9 <andre@example.org>");
  EXPECT_EQ(mess.Header.ToList.Lines(),
            (Lines{"oscar@example.net", "\"Doe, J\" <jd@example.net>"}));
  EXPECT_EQ(mess.Header.CCList.Lines(), Lines{"peggy@example.net"});
  EXPECT_EQ(mess.Header.Subject,
            "A subject that is long enough to be folded over two lines by the sender");
  EXPECT_EQ(mess.Header.Organization, "Example Org");
  EXPECT_EQ(mess.Header.XMailer, "SomeMailer 1.0");
  EXPECT_EQ(mess.Header.Date, DecodeRfcDateTime("Thu, 9 Jan 2003 08:00:00 +0000"));
  EXPECT_EQ(mess.Header.CustomHeaders.Count(), 3);
  EXPECT_EQ(mess.Header.CustomHeaders[1],
            "Received: from mail.example.org (mail.example.org [192.0.2.1]) by mx.example.net "
            "with ESMTP id 12345 for <oscar@example.net>; Thu, 9 Jan 2003 08:00:00 +0000");

  // The root holds every header line, unfolded, in source order.
  const TMimePart& root = mess.MessagePart;
  ASSERT_EQ(root.Headers.Count(), 13);
  EXPECT_EQ(root.Headers[0], "Return-Path: <mallory@example.org>");
  EXPECT_EQ(root.Headers[2], "From: =?ISO-8859-1?Q?Andr=E9?= <andre@example.org>");
  EXPECT_EQ(root.Primary(), "TEXT");
  EXPECT_EQ(root.Secondary, "PLAIN");
  EXPECT_EQ(root.EncodingCode, ME_8BIT);
  EXPECT_EQ(root.PartBody.Lines(), (Lines{"Hello Oscar,", "", "this is a plain text mail."}));
}

TEST(MimeMess, RoundTripOfAPlainTextMail) {
  TMimeMess mess;
  Load(mess, "folded-headers-plain-text.eml");
  mess.EncodeMessage();
  const Lines expected = {
      "From: \"=?ISO-8859-1?Q?Andr=E9?=\"<andre@example.org>",
      "To: oscar@example.net , \"=?ISO-8859-1?Q?Doe=2C=20J?=\"<jd@example.net>",
      "Subject: A subject that is long enough to be folded over two lines by the",
      " sender",
      "Date: " + Rfc822DateTime(mess.Header.Date),
      "CC: peggy@example.net",
      "Organization: Example Org",
      "MIME-Version: 1.0 (produced by Veltran)",
      "X-mailer: SomeMailer 1.0",
      "Return-Path: <mallory@example.org>",
      "Received: from mail.example.org (mail.example.org [192.0.2.1]) by",
      " mx.example.net with ESMTP id 12345 for <oscar@example.net>;",
      " Thu, 9 Jan 2003 08:00:00 +0000",
      "X-Face: \"8/V&a]1s`{~#e$Y>5rK",
      "Content-Type: text/plain; charset=\"iso-8859-1\"",
      "Content-Transfer-Encoding: 8bit",
      "",
      "Hello Oscar,",
      "",
      "this is a plain text mail.",
  };
  EXPECT_EQ(mess.Lines.Lines(), expected);

  // Read back, the same values come out (mailboxes now with quoted display
  // names), and encoding again changes nothing.
  TMimeMess again;
  again.Header.CharsetCode = CP1252;
  again.Lines = mess.Lines;
  again.DecodeMessage();
  EXPECT_EQ(again.Header.From, "\"Andr\xE9\"<andre@example.org>");
  EXPECT_EQ(again.Header.ToList[1], "\"Doe, J\"<jd@example.net>");
  EXPECT_EQ(again.Header.Subject, mess.Header.Subject);
  EXPECT_EQ(again.Header.CustomHeaders, mess.Header.CustomHeaders);
  again.EncodeMessage();
  EXPECT_EQ(again.Lines, mess.Lines);
}

// The same headers, bodies and preambles all through two trees.
void ExpectSameTree(const TMimePart& got, const TMimePart& want, const std::string& where) {
  EXPECT_EQ(got.Headers, want.Headers) << where;
  EXPECT_EQ(got.PrePart, want.PrePart) << where;
  EXPECT_EQ(got.PartBody, want.PartBody) << where;
  EXPECT_EQ(got.AttachInside(), want.AttachInside()) << where;
  ASSERT_EQ(got.GetSubPartCount(), want.GetSubPartCount()) << where;
  for (int i = 0; i < got.GetSubPartCount(); ++i)
    ExpectSameTree(*got.GetSubPart(i), *want.GetSubPart(i), where + "/" + std::to_string(i));
}

// Multipart mails come back with their structure, preamble, part headers,
// bodies and epilogue as they stood; only the top-level header is
// regenerated.
TEST(MimeMess, RoundTripOfMultipartMailsKeepsTheTree) {
  for (const char* sample :
       {"multipart-preamble-epilogue.eml", "nested-alternative-in-mixed.eml",
        "message-rfc822-attached.eml", "uu-picture-in-text.eml",
        "multipart-no-closing-delimiter.eml", "delimiter-trailing-blanks.eml"}) {
    TMimeMess mess;
    Load(mess, sample);
    TMimePart original;
    original.Lines = mess.MessagePart.Lines;
    original.DecomposeParts();
    mess.EncodeMessage();

    TMimeMess again;
    again.Lines = mess.Lines;
    again.DecodeMessage();
    const TMimePart& root = again.MessagePart;
    EXPECT_EQ(root.PrePart, original.PrePart) << sample;
    EXPECT_EQ(root.PartBody, original.PartBody) << sample;
    ASSERT_EQ(root.GetSubPartCount(), original.GetSubPartCount()) << sample;
    for (int i = 0; i < root.GetSubPartCount(); ++i)
      ExpectSameTree(*root.GetSubPart(i), *original.GetSubPart(i), sample);
  }
}

TEST(MimeMess, TopLevelHeaderLinesComeOnlyFromHeader) {
  TMimeMess mess;
  Load(mess, "multipart-preamble-epilogue.eml");
  mess.MessagePart.Headers.Add("X-Test: 1");
  mess.EncodeMessage();
  for (std::string_view line : mess.Lines) EXPECT_NE(line, "X-Test: 1");

  mess.Header.CustomHeaders.Add("X-Test: 1");
  mess.EncodeMessage();
  const Lines& lines = mess.Lines.Lines();
  const auto mailer =
      std::find(lines.begin(), lines.end(), "X-mailer: Veltran - Quendrix message writer");
  ASSERT_NE(mailer, lines.end());
  EXPECT_EQ(*(mailer + 1), "Message-ID: <20030105140309.1234@example.org>");
  EXPECT_EQ(*(mailer + 2), "X-Test: 1");
  EXPECT_EQ(*(mailer + 3), "Content-Type: multipart/mixed; boundary=\"----=_Part_0001\"");
}

TEST(MimeMess, RootContentLinesAreWrittenAsTheyStandAndOnlyTheFirstOfEachKind) {
  TMimeMess mess;
  Load(mess, "folded-headers-plain-text.eml");
  TLineList& headers = mess.MessagePart.Headers;
  const int type = IndexByBegin("Content-Type", headers);
  ASSERT_GE(type, 0);
  headers.Set(type, "CONTENT-TYPE: text/html;");
  headers.Add("Content-Type: image/gif");
  headers.Insert(0, "content-description: first");
  headers.Add("Content-Description: second");
  mess.EncodeMessage();
  const Lines& lines = mess.Lines.Lines();
  const auto blank = std::find(lines.begin(), lines.end(), "");
  ASSERT_NE(blank, lines.end());
  EXPECT_EQ(Lines(blank - 3, blank),
            (Lines{"CONTENT-TYPE: text/html;", "content-description: first",
                   "Content-Transfer-Encoding: 8bit"}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Content-Type: image/gif"), 0);
}

TEST(MimeMess, MailWithoutContentLinesEncodesWithoutThem) {
  TMimeMess mess;
  mess.Lines.SetText(
      "From: a@example.org\r\nSubject: s\r\nDate: 5 Jan 2003 10:00:00 GMT\r\n\r\nbody\r\n");
  mess.DecodeMessage();
  mess.EncodeMessage();
  EXPECT_EQ(mess.Lines.Lines(),
            (Lines{"From: a@example.org", "Subject: s", "Date: " + Rfc822DateTime(mess.Header.Date),
                   "MIME-Version: 1.0 (produced by Veltran)",
                   "X-mailer: Veltran - Quendrix message writer", "", "body"}));
}

TEST(MimeMess, EncodingSetsAnUnsetDateOnce) {
  TMimeMess mess;
  mess.Lines.SetText("From: a@example.org\r\n\r\nbody\r\n");
  mess.DecodeMessage();
  EXPECT_EQ(mess.Header.Date, 0);
  mess.EncodeMessage();
  const TDateTime date = mess.Header.Date;
  EXPECT_NE(date, 0);
  mess.EncodeMessage();
  EXPECT_EQ(mess.Header.Date, date);
}

TEST(MimeMess, AnInvalidCalendarDateIsTheOneFailureOfDecodeMessage) {
  TMimeMess mess;
  mess.Lines.SetText("From: a@example.org\r\nDate: 29 Feb 2003 10:00:00 GMT\r\n\r\nbody\r\n");
  EXPECT_THROW(mess.DecodeMessage(), EConvertError);
  // Garbage elsewhere is absorbed.
  mess.Lines.SetText(
      "Content-Type: multipart/mixed; boundary=\r\n\r\n--\r\n--\r\n\x01\xFF\r\n--\r\n");
  EXPECT_NO_THROW(mess.DecodeMessage());
}

TEST(MimeMess, AddPartMultipartWithoutParentResetsTheRoot) {
  TMimeMess mess;
  Load(mess, "nested-alternative-in-mixed.eml");
  TMimePart* root = mess.AddPartMultipart("mixed", nullptr);
  ASSERT_EQ(root, &mess.MessagePart);
  EXPECT_EQ(root->GetSubPartCount(), 0);
  EXPECT_EQ(root->Primary(), "Multipart");
  EXPECT_EQ(root->PrimaryCode, MP_MULTIPART);
  EXPECT_EQ(root->Secondary, "mixed");
  EXPECT_EQ(root->Description, "Multipart message");
  ASSERT_EQ(root->Boundary.size(), 34u);
  EXPECT_EQ(root->Headers.Lines(),
            (Lines{"Content-type: Multipart/mixed; boundary=\"" + root->Boundary + "\"",
                   "Content-Description: Multipart message"}));
  EXPECT_TRUE(root->PartBody.Empty() && root->PrePart.Empty());

  TMimePart* related = mess.AddPartMultipart("related", root);
  ASSERT_EQ(root->GetSubPartCount(), 1);
  EXPECT_EQ(root->GetSubPart(0), related);
  EXPECT_EQ(related->SubLevel, 1);
  EXPECT_NE(related->Boundary, root->Boundary);
  TMimePart* text = mess.AddPart(root);
  EXPECT_EQ(root->GetSubPart(1), text);
  EXPECT_EQ(text->Primary(), "");
}

// What the render does with a mail that is not multipart/mixed: wrap the
// whole former content as the first part of a new multipart/mixed root.
TEST(MimeMess, WrappingTheFormerContentInANewMultipart) {
  TMimeMess mess;
  Load(mess, "nested-alternative-in-mixed.eml");
  TMimePart saved;
  saved.AssignSubParts(mess.MessagePart);
  TMimePart* root = mess.AddPartMultipart("mixed", nullptr);
  mess.AddPart(root)->AssignSubParts(saved);
  TMimePart* html = mess.AddPart(root);
  html->SetPrimary("text");
  html->Secondary = "html";
  html->SetEncoding("quoted-printable");
  html->SetCharset("iso-8859-1");
  html->EncodePartHeader();
  html->DecodedLines.Write("<p>Pictures</p>\r\n");
  html->EncodePart();
  mess.Header.CustomHeaders.Add("X-Quendrix:ALREADY-ADDED;");
  mess.EncodeMessage();

  TMimeMess again;
  again.Lines = mess.Lines;
  again.DecodeMessage();
  EXPECT_EQ(again.Header.FindHeader("X-Quendrix"), "ALREADY-ADDED;");
  const TMimePart& top = again.MessagePart;
  EXPECT_EQ(top.Secondary, "MIXED");
  ASSERT_EQ(top.GetSubPartCount(), 2);
  const TMimePart& former = *top.GetSubPart(0);
  EXPECT_EQ(former.Secondary, "MIXED");
  ASSERT_EQ(former.GetSubPartCount(), 2);
  EXPECT_EQ(former.GetSubPart(0)->GetSubPartCount(), 2);
  EXPECT_EQ(former.GetSubPart(1)->FileName, "report.pdf");
  TMimePart& added = *top.GetSubPart(1);
  EXPECT_EQ(added.Secondary, "HTML");
  added.DecodePart();
  EXPECT_EQ(added.DecodedLines.Bytes(), "<p>Pictures</p>\r\n");
}

TEST(MimeMess, LongCustomHeadersAreUnfoldedOnReadAndFoldedOnWrite) {
  std::string references = "References:";
  for (int i = 0; i < 12; ++i) references += " <message" + std::to_string(i) + "@example.org>";
  TMimeMess mess;
  mess.Lines.SetText("From: a@example.org\r\n" + references + "\r\n\r\nbody\r\n");
  mess.DecodeMessage();
  EXPECT_EQ(mess.Header.FindHeader("References"), references.substr(12));
  mess.EncodeMessage();
  int continuation = 0;
  for (std::string_view line : mess.Lines) {
    if (line.empty()) break;
    EXPECT_LT(line.size(), 78u);
    if (line[0] == ' ') ++continuation;
  }
  EXPECT_GE(continuation, 3);
  TMimeMess again;
  again.Lines = mess.Lines;
  again.DecodeMessage();
  EXPECT_EQ(again.Header.FindHeader("References"), references.substr(12));
}

}  // namespace
}  // namespace quendrix
