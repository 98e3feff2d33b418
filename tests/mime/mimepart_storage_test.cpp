// The mail's bytes have one owner: the parts' lists show them where they
// stand instead of holding copies, through decomposition and composition.
#include <gtest/gtest.h>

#include <string>

#include "codec/velcode.h"
#include "mime/mimemess.h"
#include "tests/mime/mime_samples.h"

namespace quendrix {
namespace {

// The first part, depth first, that has body lines.
TMimePart* FirstWithBody(TMimePart& root) {
  TMimePart* part = &root;
  while (part->PartBody.Empty() && part->GetSubPartCount() > 0) part = part->GetSubPart(0);
  return part;
}

bool Inside(std::string_view line, const std::string& text) {
  return line.data() >= text.data() && line.data() + line.size() <= text.data() + text.size();
}

TEST(MimePartStorage, PartsShowTheBytesOfTheSource) {
  std::string source = testing::ReadSample("nested-alternative-in-mixed.eml");
  ASSERT_FALSE(source.empty());
  TMimeMess mess;
  mess.Lines.SetText(std::move(source));
  const std::string_view first = mess.Lines[0];
  mess.DecodeMessage();
  EXPECT_EQ(mess.MessagePart.Lines[0].data(), first.data());
  const TMimePart* child = FirstWithBody(mess.MessagePart);
  ASSERT_GT(child->PartBody.Count(), 0);
  // Every body line of every part lies in the one text SetText took over.
  const std::string whole = mess.Lines.Text();
  const char* begin = mess.Lines[0].data();
  const std::string_view last = mess.Lines.Back();
  const auto in_source = [&](std::string_view line) {
    return line.empty() ||
           (line.data() >= begin && line.data() + line.size() <= last.data() + last.size());
  };
  std::vector<const TMimePart*> pending{&mess.MessagePart};
  while (!pending.empty()) {
    const TMimePart* part = pending.back();
    pending.pop_back();
    for (std::string_view line : part->PartBody) EXPECT_TRUE(in_source(line)) << line;
    for (std::string_view line : part->PrePart) EXPECT_TRUE(in_source(line)) << line;
    for (std::string_view line : part->Lines) EXPECT_TRUE(in_source(line)) << line;
    for (int i = 0; i < part->GetSubPartCount(); ++i) pending.push_back(part->GetSubPart(i));
  }
  EXPECT_FALSE(Inside(mess.MessagePart.Headers[0], whole));
}

TEST(MimePartStorage, ComposedTextShowsUnchangedBodiesWhereTheyStand) {
  TMimeMess mess;
  mess.Lines.SetText(testing::ReadSample("nested-alternative-in-mixed.eml"));
  mess.DecodeMessage();
  TMimePart* child = FirstWithBody(mess.MessagePart);
  ASSERT_NE(child, &mess.MessagePart);
  ASSERT_GT(child->PartBody.Count(), 0);
  const char* body = child->PartBody[0].data();
  mess.EncodeMessage();
  EXPECT_EQ(child->PartBody[0].data(), body);
  // The child's text is the range of the message's text it was written to.
  ASSERT_GT(child->Lines.Count(), 0);
  int at = -1;
  for (int i = 0; i < mess.Lines.Count(); ++i) {
    if (mess.Lines[i].data() == child->Lines[0].data()) at = i;
  }
  ASSERT_GE(at, 0);
  for (int i = 0; i < child->Lines.Count(); ++i) EXPECT_EQ(child->Lines[i], mess.Lines[at + i]);
  // Changing a child's lists afterwards changes nothing else.
  const std::string text = mess.Lines.Text();
  child->Lines.Set(0, "changed");
  child->PartBody.Set(0, "changed");
  EXPECT_EQ(mess.Lines.Text(), text);
}

// Quoted-printable bodies are decoded some lines at a time: the result must
// be that of the whole text form, whatever the lines end with.
TEST(MimePartStorage, QuotedPrintableLinesDecodeAsTheWholeText) {
  const char* lines[] = {"a=", "=4",      "1b",   "c=\r",  "=41=", "",
                         "=",  "x=\r\ny", "=3D=", "end=4", "=\n",  "tail="};
  std::string long_line;
  for (int i = 0; i < 20000; ++i) long_line += "ab=3D";
  long_line += "=";
  TMimePart part;
  part.SetPrimary("application");
  part.SetEncoding("quoted-printable");
  for (int round = 0; round < 8; ++round) {
    for (const char* line : lines) part.PartBody.Add(line);
    part.PartBody.Add(long_line);
  }
  part.DecodePart();
  EXPECT_EQ(part.DecodedLines.Bytes(), DecodeQuotedPrintable(part.PartBody.Text()));
}

}  // namespace
}  // namespace quendrix
