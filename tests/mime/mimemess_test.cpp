#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mime/mimemess.h"
#include "tests/mime/mime_samples.h"
#include "util/datetime.h"
#include "util/strutil.h"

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
  EXPECT_EQ(mess.Header.From(), "Andr\xE9 <andre@example.org>");
  EXPECT_EQ(mess.Header.ToList().Lines(),
            (Lines{"oscar@example.net", "\"Doe, J\" <jd@example.net>"}));
  EXPECT_EQ(mess.Header.CCList().Lines(), Lines{"peggy@example.net"});
  EXPECT_EQ(mess.Header.Subject(),
            "A subject that is long enough to be folded over two lines by the sender");
  EXPECT_EQ(mess.Header.Organization(), "Example Org");
  EXPECT_EQ(mess.Header.XMailer(), "SomeMailer 1.0");
  EXPECT_EQ(mess.Header.Date(), DecodeRfcDateTime("Thu, 9 Jan 2003 08:00:00 +0000"));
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

// A decoded mail that nobody changed comes back as it was read, but for the
// MIME-Version and X-mailer lines, which are always the writer's own.
TEST(MimeMess, RoundTripOfAPlainTextMail) {
  TMimeMess mess;
  Load(mess, "folded-headers-plain-text.eml");
  mess.EncodeMessage();
  Lines expected = SampleLines("folded-headers-plain-text.eml").Lines();
  ASSERT_EQ(expected[13], "MIME-Version: 1.0");
  ASSERT_EQ(expected[11], "X-Mailer: SomeMailer 1.0");
  expected[13] = "MIME-Version: 1.0 (produced by Veltran)";
  expected.insert(expected.begin() + 14, "X-mailer: SomeMailer 1.0");
  expected.erase(expected.begin() + 11);
  EXPECT_EQ(mess.Lines.Lines(), expected);

  // Read back, the same values come out, and encoding again changes nothing.
  TMimeMess again;
  again.Header.CharsetCode = CP1252;
  again.Lines = mess.Lines;
  again.DecodeMessage();
  EXPECT_EQ(again.Header.From(), mess.Header.From());
  EXPECT_EQ(again.Header.ToList(), mess.Header.ToList());
  EXPECT_EQ(again.Header.Subject(), mess.Header.Subject());
  EXPECT_EQ(again.Header.Date(), mess.Header.Date());
  EXPECT_EQ(again.Header.CustomHeaders, mess.Header.CustomHeaders);
  again.EncodeMessage();
  EXPECT_EQ(again.Lines, mess.Lines);
}

// A field the caller changes is written by the rules, where the field stood
// (all its lines replaced by one), the others as read.
TEST(MimeMess, ChangedFieldsAreWrittenByTheRulesInTheirPlace) {
  TMimeMess mess;
  Load(mess, "folded-headers-plain-text.eml");
  mess.Header.SetSubject("New");
  TLineList to = mess.Header.ToList();
  to.Delete(1);
  mess.Header.SetToList(to);
  mess.Header.SetCCList({});
  mess.Header.SetOrganization("Caf\xE9");
  mess.EncodeMessage();
  const Lines lines = mess.Lines.Lines();
  EXPECT_EQ(Lines(lines.begin() + 4, lines.begin() + 10),
            (Lines{"From: =?ISO-8859-1?Q?Andr=E9?= <andre@example.org>", "To: oscar@example.net",
                   "Subject: New", "Date: Thu, 9 Jan 2003 08:00:00 +0000",
                   "Organization: =?ISO-8859-1?Q?Caf=E9?=", "X-Face: \"8/V&a]1s`{~#e$Y>5rK"}));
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
  // The mail's own lines stay where they were; a new custom line follows them.
  EXPECT_EQ(*(mailer - 2), "Message-ID: <20030105140309.1234@example.org>");
  EXPECT_EQ(*(mailer + 1), "Content-Type: multipart/mixed;");
  EXPECT_EQ(*(mailer + 2), " boundary=\"----=_Part_0001\"");
  EXPECT_EQ(*(mailer + 3), "X-Test: 1");
  EXPECT_EQ(*(mailer + 4), "");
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
  // A changed kind takes the place where the mail had it; a kind the mail
  // did not have comes last.
  EXPECT_EQ(Lines(blank - 3, blank),
            (Lines{"CONTENT-TYPE: text/html;", "Content-Transfer-Encoding: 8bit",
                   "content-description: first"}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Content-Type: image/gif"), 0);
}

// The header block of text, without the fields the writer makes itself
// (MIME-Version and the mailer line) and their continuation lines.
Lines HeaderLinesNotWritersOwn(const std::string& text) {
  TLineList lines(text);
  Lines kept;
  bool skipping = false;
  for (int i = 0; i < lines.Count() && !lines[i].empty(); ++i) {
    const std::string_view line = lines[i];
    if (!line.starts_with(' ') && !line.starts_with('\t'))
      skipping = StartsWithText(line, "MIME-Version:") || StartsWithText(line, "X-Mailer:");
    if (!skipping) kept.emplace_back(line);
  }
  return kept;
}

// The lines of the header block of text that hold only blanks and tabs.
Lines BlankHeaderLines(const std::string& text) {
  TLineList lines(text);
  Lines blank;
  for (int i = 0; i < lines.Count() && !lines[i].empty(); ++i)
    if (lines[i].find_first_not_of(" \t") == std::string_view::npos) blank.emplace_back(lines[i]);
  return blank;
}

// Every header line comes back as it came, also one the reader cannot use:
// a second content line of a kind, a line of blanks alone (after a field the
// writer rewrites too), a line of control bytes, a line without a colon.
TEST(MimeMess, EveryHeaderLineComesBackAsItCame) {
  const struct {
    const char* what;
    const char* lines;  // put after the Content-Transfer-Encoding line
  } cases[] = {
      {"a second Content-Type", "Content-Type: text/plain; charset=us-ascii\r\n"},
      {"a second Content-Transfer-Encoding", "Content-Transfer-Encoding: 8bit\r\n"},
      {"a third and a second", "Content-Type: text/plain\r\nContent-Type: text/plain\r\n"},
      {"a second Content-ID", "Content-ID: <a@x>\r\nContent-ID: <b@x>\r\n"},
      {"blanks after MIME-Version", "MIME-Version: 1.0\r\n   \r\n"},
      {"blanks after a second MIME-Version",
       "MIME-Version: 1.0\r\nX-B: 2\r\nMIME-Version: 1.0\r\n   \r\n"},
      {"a tab after X-Mailer", "X-Mailer: Mailer 1\r\n\t\r\n"},
      {"a tab after X-Mailer, MIME-Version before it",
       "MIME-Version: 1.0\r\nX-Mailer: Mailer 1\r\n\t\r\n"},
      {"blanks after a field read", "X-A: 1\r\n  \r\n"},
      {"a stray control byte", "\x01\r\n"},
      {"control bytes and blanks", "\x01\x02 \r\n"},
      {"no colon", "just some words\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = std::string(
                                   "From: a@example.org\r\n"
                                   "Subject: s\r\n"
                                   "Content-Type: text/plain; charset=us-ascii\r\n"
                                   "Content-Transfer-Encoding: 7bit\r\n") +
                               c.lines +
                               "X-Z: z\r\n"
                               "\r\n"
                               "body\r\n";
    TMimeMess mess;
    mess.Lines.SetText(source);
    mess.DecodeMessage();
    EXPECT_EQ(mess.Header.Subject(), "s");
    mess.EncodeMessage();
    const std::string text = mess.Lines.Text();
    EXPECT_EQ(HeaderLinesNotWritersOwn(text), HeaderLinesNotWritersOwn(source)) << text;
    // A field the writer rewrites keeps its lines of blanks after it.
    EXPECT_EQ(BlankHeaderLines(text), BlankHeaderLines(source)) << text;
    EXPECT_TRUE(text.ends_with("\r\n\r\nbody\r\n")) << text;
  }
}

TEST(MimeMess, MailWithoutContentLinesEncodesWithoutThem) {
  TMimeMess mess;
  mess.Lines.SetText(
      "From: a@example.org\r\nSubject: s\r\nDate: 5 Jan 2003 10:00:00 GMT\r\n\r\nbody\r\n");
  mess.DecodeMessage();
  mess.EncodeMessage();
  EXPECT_EQ(mess.Lines.Lines(),
            (Lines{"From: a@example.org", "Subject: s", "Date: 5 Jan 2003 10:00:00 GMT",
                   "MIME-Version: 1.0 (produced by Veltran)",
                   "X-mailer: Veltran - Quendrix message writer", "", "body"}));
}

// A new mail gets the moment of encoding as its Date, once; a decoded mail
// without a Date line does not get one invented.
TEST(MimeMess, EncodingSetsAnUnsetDateOnceForANewMailOnly) {
  TMimeMess fresh;
  fresh.Header.SetFrom("a@example.org");
  fresh.EncodeMessage();
  const TDateTime date = fresh.Header.Date();
  EXPECT_NE(date, 0);
  fresh.EncodeMessage();
  EXPECT_EQ(fresh.Header.Date(), date);

  TMimeMess mess;
  mess.Lines.SetText("From: a@example.org\r\n\r\nbody\r\n");
  mess.DecodeMessage();
  mess.EncodeMessage();
  EXPECT_EQ(mess.Header.Date(), 0);
  EXPECT_EQ(mess.Lines.Lines(),
            (Lines{"From: a@example.org", "MIME-Version: 1.0 (produced by Veltran)",
                   std::string(kDefaultMailerLine), "", "body"}));
  // Set by the caller, it is written by the rules.
  mess.Header.SetDate(date);
  mess.EncodeMessage();
  EXPECT_EQ(mess.Lines[1], "Date: " + Rfc822DateTime(date));
}

// A date the calendar lacks is one bad header line: Date stays unset and the
// line goes back as it came.
TEST(MimeMess, AnInvalidCalendarDateLeavesDateUnsetAndItsLineAsRead) {
  TMimeMess mess;
  mess.Lines.SetText("From: a@example.org\r\nDate: 29 Feb 2003 10:00:00 GMT\r\n\r\nbody\r\n");
  EXPECT_NO_THROW(mess.DecodeMessage());
  EXPECT_EQ(mess.Header.Date(), 0);
  mess.EncodeMessage();
  EXPECT_EQ(mess.Lines[1], "Date: 29 Feb 2003 10:00:00 GMT");
  EXPECT_EQ(mess.Header.Date(), 0);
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

// A long header is unfolded when read; written as read while unchanged, and
// folded by the rules once the caller wrote it.
TEST(MimeMess, LongCustomHeadersAreUnfoldedOnReadAndFoldedOnWrite) {
  std::string references = "References:";
  for (int i = 0; i < 12; ++i) references += " <message" + std::to_string(i) + "@example.org>";
  TMimeMess mess;
  mess.Lines.SetText("From: a@example.org\r\n" + references + "\r\n\r\nbody\r\n");
  mess.DecodeMessage();
  EXPECT_EQ(mess.Header.FindHeader("References"), references.substr(12));
  mess.EncodeMessage();
  EXPECT_EQ(mess.Lines[1], references);

  mess.Header.CustomHeaders.Set(0, "X-" + references);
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
  EXPECT_EQ(again.Header.FindHeader("X-References"), references.substr(12));
}

// The header lines of text, up to the blank line that ends them.
Lines HeaderBlock(const TLineList& text) {
  Lines lines;
  for (std::string_view line : text) {
    if (line.empty()) break;
    lines.emplace_back(line);
  }
  return lines;
}

// Each custom header is written back by the header it was read as, not by
// its place or its text: of two that unfold alike but were folded
// otherwise, the one that stays keeps its own lines; what a line was
// replaced by stands where it stood; one added follows the fields read.
TEST(MimeMess, CustomHeadersAreWrittenBackByWhichHeaderTheyWereReadAs) {
  const std::string source =
      "From: a@example.org\r\n"
      "X-Tag: one\r\n two\r\n"
      "X-Tag: one two\r\n"
      "X-Old: 1\r\n"
      "X-Keep: as\r\n  folded\r\n"
      "Subject: s\r\n"
      "\r\nbody\r\n";
  TMimeMess mess;
  mess.Lines.SetText(source);
  mess.DecodeMessage();
  ASSERT_EQ(mess.Header.CustomHeaders.Lines(),
            (Lines{"X-Tag: one two", "X-Tag: one two", "X-Old: 1", "X-Keep: as folded"}));
  mess.Header.CustomHeaders.Delete(0);
  mess.Header.CustomHeaders.Set(1, "X-New: 2");
  mess.Header.CustomHeaders.Set(2, "X-Keep: as folded");  // the same text: no change
  mess.Header.CustomHeaders.Add("X-Added: 3");
  mess.EncodeMessage();
  EXPECT_EQ(HeaderBlock(mess.Lines),
            (Lines{"From: a@example.org", "X-Tag: one two", "X-New: 2", "X-Keep: as", "  folded",
                   "Subject: s", "MIME-Version: 1.0 (produced by Veltran)",
                   std::string(kDefaultMailerLine), "X-Added: 3"}));
}

// Taking lines out leaves every other header as read: two blank markers
// taken out before a folded line once made a writer that matched by place
// write that line anew.
TEST(MimeMess, HeadersTakenOutLeaveTheOthersAsRead) {
  std::string references = "References: <a@example.org>";
  for (int i = 0; i < 8; ++i) references += "\r\n <message" + std::to_string(i) + "@example.org>";
  const std::string source = "X-Quendrix:\r\nX-Quendrix:  \r\n" + references +
                             "\r\nX-Quendrix:\r\nFrom: a@example.org\r\n\r\nbody\r\n";
  TMimeMess mess;
  mess.Lines.SetText(source);
  mess.DecodeMessage();
  mess.Header.CustomHeaders.RemoveIf(
      [](std::string_view line) { return line.starts_with("X-Quendrix"); });
  mess.EncodeMessage();
  const std::string text = mess.Lines.Text();
  EXPECT_EQ(text.substr(0, references.size() + 2), references + "\r\n") << text;
  EXPECT_EQ(text.find("X-Quendrix"), std::string::npos) << text;
}

// A list taken from another mail's header holds no header read here: its
// lines are written as new ones, and this mail's own custom headers are
// gone with the list they stood in.
TEST(MimeMess, LinesFromAnotherHeaderAreNewHere) {
  TMimeMess first;
  first.Lines.SetText("X-A: from the first\r\n\r\nbody\r\n");
  first.DecodeMessage();
  TMimeMess second;
  second.Lines.SetText("X-B: from the second\r\nFrom: b@example.org\r\n\r\nbody\r\n");
  second.DecodeMessage();
  second.Header.CustomHeaders = first.Header.CustomHeaders;
  second.EncodeMessage();
  EXPECT_EQ(HeaderBlock(second.Lines),
            (Lines{"From: b@example.org", "MIME-Version: 1.0 (produced by Veltran)",
                   std::string(kDefaultMailerLine), "X-A: from the first"}));
}

// The named fields are decoded when asked for, into the charset the header
// was decoded with; setting one to the value it has changes nothing, any
// other value writes it anew where it stood.
TEST(MimeMess, NamedFieldsAreDecodedWhenAskedAndWrittenAnewOnlyWhenChanged) {
  const std::string source =
      "Subject: =?UTF-8?Q?caf=C3=A9?=\r\n"
      "To: ann@example.org,\r\n bob@example.org\r\n"
      "Date: Thu, 9 Jan 2003 08:00:00 +0000\r\n"
      "\r\nbody\r\n";
  TMimeMess mess;
  mess.Header.CharsetCode = UTF_8;
  mess.Lines.SetText(source);
  mess.DecodeMessage();
  mess.Header.CharsetCode = CP1252;
  EXPECT_EQ(mess.Header.Subject(), "caf\xC3\xA9");
  mess.Header.SetSubject("caf\xC3\xA9");
  mess.Header.SetToList(mess.Header.ToList());
  mess.Header.SetDate(mess.Header.Date());
  mess.EncodeMessage();
  EXPECT_EQ(mess.Lines.Text().substr(0, source.find("\r\n\r\n") + 2),
            source.substr(0, source.find("\r\n\r\n") + 2));
  mess.Header.SetToList(TLineList("ann@example.org"));
  mess.EncodeMessage();
  EXPECT_EQ(mess.Lines[1], "To: ann@example.org");
}

}  // namespace
}  // namespace quendrix
