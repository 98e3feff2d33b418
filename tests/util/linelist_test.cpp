#include "linelist.h"

#include <gtest/gtest.h>

#include <vector>

#include "memstream.h"

namespace quendrix {
namespace {

struct SplitCase {
  const char* text;
  std::vector<std::string> lines;
};

TEST(LineList, SplitsAtEveryKindOfLineBreak) {
  const SplitCase cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\n\r\nb\n", {"a", "", "b"}},
      {"a\r", {"a"}},
  };
  for (const auto& c : cases) {
    TLineList list;
    list.SetText(c.text);
    EXPECT_EQ(list.Lines(), c.lines) << "text: " << testing::PrintToString(std::string(c.text));
  }
}

TEST(LineList, TextEndsEveryLineWithCrLf) {
  TLineList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("a");
  list.Add("");
  list.Add("b\r\nc");  // an entry with its own break becomes two lines of the text
  EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\nc\r\n");
  TLineList again(list.Text());
  EXPECT_EQ(again.Count(), 4);
}

TEST(LineList, KeepsEveryByte) {
  std::string text;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r' && b != '\n') text.push_back(static_cast<char>(b));
  }
  TLineList list(text);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0], text);
}

TEST(MemStream, WritesAtPositionAndGrows) {
  TMemStream stream;
  stream.Write("hello");
  stream.Seek(1);
  stream.Write("ELLO!");
  EXPECT_EQ(stream.Bytes(), "hELLO!");
  stream.Seek(0);
  EXPECT_EQ(stream.Read(3), "hEL");
  EXPECT_EQ(stream.Read(100), "LO!");
  stream.Seek(100);
  EXPECT_EQ(stream.Position(), 6u);
  stream.Clear();
  EXPECT_EQ(stream.Size(), 0u);
}

}  // namespace
}  // namespace quendrix
