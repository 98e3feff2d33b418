/*
 * Checks TMessHeader in both directions. DecodeHeaders takes a block of lines apart into named
 * fields, address lists and a rest kept in CustomHeaders; EncodeHeaders writes them back as lines
 * above those already in the list. Each case builds its own header, and the charset has to be set
 * before decoding, since it decides the bytes that encoded words turn into. FindHeader is tested
 * on custom lines alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mime/mimemess.h"
#include "util/datetime.h"

namespace quendrix {
namespace {

using Lines = std::vector<std::string>;

// One entry per line, without line ends. An empty string stands for the blank line that ends the
// header; without one, the header goes on to the end of the list.
TLineList Block(const Lines& lines) {
  TLineList list;
  for (const std::string& line : lines) list.Add(line);
  return list;
}

TEST(MessHeader, DecodesTheNamedFieldsAndKeepsTheRest) {
  TMessHeader header;
  header.CharsetCode = CP1252;
  // The comma inside the quotes must not split the name, and the Subject after the blank line
  // belongs to the body and must not replace "hi".
  header.DecodeHeaders(Block({"From: ann", "To: bob, \"Doe, J\" <jd>", "Subject: hi",
                              "X-Face: #8/V&a]1s", "", "Subject: body, not header"}));
  EXPECT_EQ(header.From(), "ann");
  EXPECT_EQ(header.ToList().Lines(), (Lines{"bob", "\"Doe, J\" <jd>"}));
  EXPECT_EQ(header.Subject(), "hi");
  EXPECT_EQ(header.CustomHeaders.Lines(), Lines{"X-Face: #8/V&a]1s"});
  EXPECT_EQ(header.FindHeader("X-Face"), "#8/V&a]1s");
  // 0 stands for a date that is not set.
  EXPECT_EQ(header.Date(), 0);
}

// Goes through the field names one by one. Names match in any case, a second Subject replaces the
// first, and several To fields add up to one list. "To :" with a blank before the colon is not
// taken as To and ends up among the custom lines.
TEST(MessHeader, PrefixTable) {
  TMessHeader header;
  header.CharsetCode = CP1252;
  header.DecodeHeaders(Block({
      "Return-Path: <x@example.org>",
      "Subject: first",
      "SUBJECT: second",
      "to: a@example.org",
      "To: b@example.org,, =?ISO-8859-1?Q?J=F6rg?= <j@example.org>",
      "Cc: c@example.org",
      "BCC: hidden@example.org",
      "Reply-To: r@example.org",
      "To : not-recognised@example.org",
      "From: =?ISO-8859-1?Q?Andr=E9?= <andre@example.org>",
      "Organization: =?ISO-8859-1?Q?Caf=E9?= Ltd",
      "X-Mailer: =?ISO-8859-1?Q?not_decoded?=",
      "MIME-Version: 1.0",
      "Content-Type: text/plain",
      "Content-Transfer-Encoding: 8bit",
      "Content-ID: <id>",
      "Content-Description: d",
      "Content-Disposition: inline",
      "X-Custom: kept",
      "Date: Sun, 5 Jan 2003 14:03:09 +0000",
  }));
  EXPECT_EQ(header.Subject(), "second");
  // The empty entry between the two commas is dropped. The encoded word becomes the single byte
  // F6, as the charset is CP1252.
  EXPECT_EQ(header.ToList().Lines(),
            (Lines{"a@example.org", "b@example.org", "J\xF6rg <j@example.org>"}));
  EXPECT_EQ(header.CCList().Lines(), Lines{"c@example.org"});
  EXPECT_EQ(header.From(), "Andr\xE9 <andre@example.org>");
  EXPECT_EQ(header.Organization(), "Caf\xE9 Ltd");
  // Unlike From and Organization, this value is kept as written, encoded word and all.
  EXPECT_EQ(header.XMailer(), "=?ISO-8859-1?Q?not_decoded?=");
  // Custom lines keep their order and spelling. MIME-Version and the Content fields are not among
  // them: a caller who looks for them here finds nothing.
  EXPECT_EQ(
      header.CustomHeaders.Lines(),
      (Lines{"Return-Path: <x@example.org>", "BCC: hidden@example.org", "Reply-To: r@example.org",
             "To : not-recognised@example.org", "X-Custom: kept"}));
  EXPECT_EQ(header.Date(), DecodeRfcDateTime("Sun, 5 Jan 2003 14:03:09 +0000"));
}

// A tab and two blanks at the start of continuation lines both shrink to one blank.
TEST(MessHeader, FoldedHeadersAreJoinedWithOneBlank) {
  TMessHeader header;
  header.DecodeHeaders(Block({"Subject: a long", "\tsubject", "  continued", "X-A: b", ""}));
  EXPECT_EQ(header.Subject(), "a long subject continued");
}

// A header can be used again: what was set or decoded before is gone, and only the charset stays.
// The last check shows it at work, as E9 in ISO-8859-1 comes out as the two UTF-8 bytes C3 A9.
TEST(MessHeader, DecodeClearsFirstButKeepsTheCharset) {
  TMessHeader header;
  header.CharsetCode = UTF_8;
  header.SetFrom("old");
  header.SetToList(TLineList("old"));
  header.CustomHeaders.Add("X-Old: 1");
  header.SetDate(5);
  header.DecodeHeaders(Block({"Subject: =?ISO-8859-1?Q?=E9?=", ""}));
  EXPECT_EQ(header.From(), "");
  EXPECT_TRUE(header.ToList().Empty() && header.CustomHeaders.Empty());
  EXPECT_EQ(header.Date(), 0);
  EXPECT_EQ(header.CharsetCode, UTF_8);
  EXPECT_EQ(header.Subject(), "\xC3\xA9");
}

// April has 30 days, so the date stays 0 and decoding does not throw.
TEST(MessHeader, AnInvalidCalendarDateLeavesDateUnset) {
  TMessHeader header;
  header.DecodeHeaders(Block({"Date: Thu, 31 Apr 2003 10:00:00 +0000"}));
  EXPECT_EQ(header.Date(), 0);
  TLineList lines;
  header.EncodeHeaders(lines);
  EXPECT_EQ(lines[0], "Date: Thu, 31 Apr 2003 10:00:00 +0000");
  // The date parser itself still refuses it.
  EXPECT_THROW(DecodeRfcDateTime("Thu, 31 Apr 2003 10:00:00 +0000"), EConvertError);
  header.DecodeHeaders(Block({"Date: garbage"}));
  // Text that is no date at all behaves differently from an impossible day: Date is not 0
  // afterwards.
  EXPECT_NE(header.Date(), 0);
}

// A list of many addresses is split in time proportional to its length.
TEST(MessHeader, LongAddressListsAreSplitCompletely) {
  std::string to = "To: ";
  constexpr int kCount = 50000;
  for (int i = 0; i < kCount; ++i) {
    if (i > 0) to += ", ";
    // Every seventh address, from number 0 on, has a comma inside quotes. Splitting there too
    // would give 7143 entries too many.
    to += (i % 7 == 0) ? "\"Last, First " + std::to_string(i) + "\" <p@example.org>"
                       : "user" + std::to_string(i) + "@example.org";
  }
  TMessHeader header;
  header.DecodeHeaders(Block({to, ""}));
  // An assertion that stops the test, because the lines below index into the list.
  ASSERT_EQ(header.ToList().Count(), kCount);
  EXPECT_EQ(header.ToList()[7], "\"Last, First 7\" <p@example.org>");
  EXPECT_EQ(header.ToList()[kCount - 1], "user" + std::to_string(kCount - 1) + "@example.org");
}

// Empty entries vanish and blanks around an address are cut. A quote that is never closed takes in
// the rest of the line, comma included. The last case shows that addresses of 300 and 500
// characters come through whole.
TEST(MessHeader, AddressListSplitting) {
  const struct {
    std::string header;
    Lines addresses;
  } cases[] = {
      {"To:", {}},
      {"To: a", {"a"}},
      {"To: a,", {"a"}},
      {"To: ,,a,, b ,", {"a", "b"}},
      {"To: \"x, y\" <a>, \"unclosed, b", {"\"x, y\" <a>", "\"unclosed, b"}},
      {"To: " + std::string(300, 'q') + "," + std::string(500, 'r'),
       {std::string(300, 'q'), std::string(500, 'r')}},
  };
  for (const auto& c : cases) {
    TMessHeader header;
    header.DecodeHeaders(Block({c.header}));
    EXPECT_EQ(header.ToList().Lines(), c.addresses) << c.header;
  }
}

// Fields that are not set give no line: To, Subject, CC and Organization are missing, which leaves
// four lines. Encoding also changes the header, as it stores the current time as its date.
TEST(MessHeader, EncodeWithOnlyFromWritesTheFixedLinesAndSetsTheDate) {
  TMessHeader header;
  header.SetFrom("ann@example.org");
  TLineList lines;
  const TDateTime before = Now();
  header.EncodeHeaders(lines);
  EXPECT_NE(header.Date(), 0);
  // Times are counted in days, so 1.0 / 86400 is one second of slack.
  EXPECT_GE(header.Date(), before - 1.0 / 86400);
  ASSERT_EQ(lines.Count(), 4);
  EXPECT_EQ(lines[0], "From: ann@example.org");
  EXPECT_EQ(lines[1], "Date: " + Rfc822DateTime(header.Date()));
  EXPECT_EQ(lines[2], "MIME-Version: 1.0 (produced by Veltran)");
  EXPECT_EQ(lines[3], "X-mailer: Veltran - Quendrix message writer");
}

TEST(MessHeader, EncodeWritesEveryFieldInTheFixedOrderAboveWhatWasThere) {
  TMessHeader header;
  header.CharsetCode = CP1252;
  header.SetFrom("Ann <ann@example.org>");
  header.SetToList(TLineList("ann\nbob"));
  header.SetCCList(TLineList("Carl <c@example.org>"));
  header.SetSubject("Caf\xE9");
  header.SetOrganization("Example");
  header.SetXMailer("Mailer 2");
  header.CustomHeaders.Add("X-B: 2");
  // An empty custom line must not be written, as it would end the header too early.
  header.CustomHeaders.Add("");
  header.CustomHeaders.Add("X-A: 1");
  header.SetDate(37626.5);
  TLineList lines;
  // Already in the list before encoding, and expected below all the header lines afterwards.
  lines.Add("Content-Type: text/plain");
  header.EncodeHeaders(lines);
  // The order is that of the writer, not of the setters: Date comes before CC. The custom lines
  // keep the order they were added in, and the X-mailer that was set replaces the default one.
  EXPECT_EQ(lines.Lines(), (Lines{
                               "From: \"Ann\"<ann@example.org>",
                               "To: ann , bob",
                               "Subject: =?ISO-8859-1?Q?Caf=E9?=",
                               "Date: " + Rfc822DateTime(37626.5),
                               "CC: \"Carl\"<c@example.org>",
                               "Organization: Example",
                               "MIME-Version: 1.0 (produced by Veltran)",
                               "X-mailer: Mailer 2",
                               "X-B: 2",
                               "X-A: 1",
                               "Content-Type: text/plain",
                           }));
  // A date that was set is written and left alone.
  EXPECT_EQ(header.Date(), 37626.5);
}

// The search ignores case and returns the value of the first line that starts with the given text,
// so the order of the lines matters.
TEST(MessHeader, FindHeader) {
  TMessHeader header;
  header.CustomHeaders.Add("X-Face-Other: other");
  header.CustomHeaders.Add("X-Face: face");
  header.CustomHeaders.Add("X-Quendrix:ALREADY-ADDED;");
  header.CustomHeaders.Add("NoColonHere  ");
  EXPECT_EQ(header.FindHeader("x-face"), "other");  // a prefix match
  // With the colon in the search text, the longer name X-Face-Other no longer matches.
  EXPECT_EQ(header.FindHeader("X-Face:"), "face");
  EXPECT_EQ(header.FindHeader("X-QUENDRIX"), "ALREADY-ADDED;");
  // A line without a colon is returned whole, with its trailing blanks cut off.
  EXPECT_EQ(header.FindHeader("NoColon"), "NoColonHere");
  EXPECT_EQ(header.FindHeader("X-Missing"), "");
}

}  // namespace
}  // namespace quendrix
