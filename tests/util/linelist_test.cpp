#include "util/linelist.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "util/memstream.h"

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
      // Several lone CRs before one LF, and none at all: each CR still ends a line.
      {"a\rb\r\rc\nd", {"a", "b", "", "c", "d"}},
      {"a\rb\rc\r", {"a", "b", "c"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\n\n\r", {"", "", ""}},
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

TEST(LineList, TakesOverAMovedTextWithoutCopyingIt) {
  std::string text(1000, 'x');
  text += "\r\nsecond";
  const char* bytes = text.data();
  TLineList list;
  list.SetText(std::move(text));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0].data(), bytes);
  EXPECT_EQ(list[1].data(), bytes + 1002);
}

// Bytes held by an owner the lists share go when the last holder has gone,
// whichever that is: here a range cut from the list outlives it.
TEST(LineList, AViewedTextGoesWithTheLastListThatShowsIt) {
  bool freed = false;
  auto* bytes = new std::string("a\r\nb\r\nc");
  std::shared_ptr<const void> owner(bytes, [&freed](const std::string* text) {
    freed = true;
    delete text;
  });
  TLineList range;
  {
    TLineList list;
    list.SetTextView(*bytes, owner);
    owner.reset();
    range.AddRange(list, 1, 3);
  }
  EXPECT_FALSE(freed);
  EXPECT_EQ(range.Text(), "b\r\nc\r\n");
  range.Clear();
  EXPECT_TRUE(freed);
}

// A mail someone else holds is read where it stands; changed lines get bytes
// of their own and never write into it.
TEST(LineList, ViewsATextItDoesNotOwnWhereItStands) {
  const std::string mail = "From: a\r\n\r\nbody\nlast";
  TLineList list;
  list.SetTextView(mail);
  ASSERT_EQ(list.Lines(), (std::vector<std::string>{"From: a", "", "body", "last"}));
  EXPECT_EQ(list[2].data(), mail.data() + 11);
  TLineList range;
  range.AddRange(list, 2, 4);
  EXPECT_EQ(range[0].data(), mail.data() + 11);
  list.Set(2, "changed");
  EXPECT_EQ(mail, "From: a\r\n\r\nbody\nlast");
  EXPECT_EQ(range[0], "body");
  EXPECT_EQ(list.Text(), "From: a\r\n\r\nchanged\r\nlast\r\n");
}

TEST(LineList, CopiesAndRangesShowTheSameBytes) {
  const TLineList source("a\r\nb\r\nc\r\nd");
  TLineList copy = source;
  TLineList range;
  range.AddRange(source, 1, 3);
  EXPECT_EQ(copy[2].data(), source[2].data());
  ASSERT_EQ(range.Lines(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(range[0].data(), source[1].data());
}

// A change to a list that shares its lines never shows in the others.
TEST(LineList, ChangesStayInTheListChanged) {
  const TLineList source("a\r\nb\r\nc\r\nd");
  using Change = void (*)(TLineList&);
  const Change changes[] = {
      [](TLineList& l) { l.Set(1, "X"); },     [](TLineList& l) { l.Add("X"); },
      [](TLineList& l) { l.Insert(0, "X"); },  [](TLineList& l) { l.Delete(1); },
      [](TLineList& l) { l.Delete(0); },       [](TLineList& l) { l.Delete(l.Count() - 1); },
      [](TLineList& l) { l.AddLines(l); },     [](TLineList& l) { l.InsertLines(1, l); },
      [](TLineList& l) { l.AddText("X\nY"); }, [](TLineList& l) { l.Clear(); },
  };
  for (const Change change : changes) {
    TLineList copy = source;
    TLineList range;
    range.AddRange(source, 1, 3);
    change(copy);
    change(range);
    EXPECT_EQ(source.Lines(), (std::vector<std::string>{"a", "b", "c", "d"}));
  }
  TLineList twice = source;
  twice.AddLines(twice);
  EXPECT_EQ(twice.Text(), "a\r\nb\r\nc\r\nd\r\na\r\nb\r\nc\r\nd\r\n");
  TLineList inside;
  inside.AddRange(source, 1, 3);
  inside.InsertLines(1, inside);
  EXPECT_EQ(inside.Lines(), (std::vector<std::string>{"b", "b", "c", "c"}));
}

TEST(LineList, TrimmedRangesShortenTheLinesWhereTheyStand) {
  const TLineList source("a \r\n b\t\r\n\r\nc");
  TLineList trimmed;
  trimmed.Add("first");
  trimmed.AddRangeTrimmedRight(source, 0, 4);
  EXPECT_EQ(trimmed.Lines(), (std::vector<std::string>{"first", "a", " b", "", "c"}));
  EXPECT_EQ(trimmed[2].data(), source[1].data());
  EXPECT_EQ(source[0], "a ");
  TLineList clean;
  clean.AddRangeTrimmedRight(source, 2, 4);
  EXPECT_EQ(clean[1].data(), source[3].data());
}

// Lines read one after another from a text go out as one piece; whatever
// was changed, cut or read with another break in between must still give
// each line once, with CR LF after it.
TEST(LineList, TextOfReadLinesMatchesTheLinesAfterAnyChange) {
  const std::string mail = "a\r\nb\r\nc\nd\re\r\n\r\nf \r\ng\n\nh\r\n\r\n";
  using Change = void (*)(TLineList&);
  const Change changes[] = {
      [](TLineList&) {},
      [](TLineList& l) { l.Set(1, "X"); },
      [](TLineList& l) { l.Delete(1); },
      [](TLineList& l) { l.Delete(0); },
      [](TLineList& l) { l.Delete(l.Count() - 1); },
      [](TLineList& l) { l.Insert(2, "X"); },
      [](TLineList& l) { l.Delete(8); },  // "g" and "h" are two bytes apart: LF LF
      [](TLineList& l) { l.AddLines(l); },
      [](TLineList& l) { l.InsertLines(1, l); },
      [](TLineList& l) {
        TLineList trimmed;
        trimmed.AddRangeTrimmedRight(l, 0, l.Count());
        l = trimmed;
      },
      [](TLineList& l) {
        TLineList skipping;  // lines 0, 2, 4 ...: each follows CR LF in the mail, not its line
        for (int i = 0; i < l.Count(); i += 2) skipping.AddRange(l, i, i + 1);
        l = skipping;
      },
      // "b" ends where "\r\n" and then the text of the line two on begin:
      // the bytes between two lines are CR LF only when no line was taken out.
      [](TLineList& l) {
        TLineList other("x\r\n\r\ny");
        l.AddRange(other, 0, 2);
      },
  };
  for (std::size_t k = 0; k < std::size(changes); ++k) {
    TLineList list;
    list.SetTextView(mail);
    changes[k](list);
    std::string expected;
    for (const std::string& line : list.Lines()) expected += line + "\r\n";
    EXPECT_EQ(list.Text(), expected) << "change " << k;
    EXPECT_EQ(list.TextSize(), expected.size()) << "change " << k;
  }
}

// A line list read from a text of many lines writes it back as it was when
// every break is CR LF.
TEST(LineList, TextOfAnUntouchedCrLfMailIsTheMail) {
  std::string mail;
  for (int i = 0; i < 5000; ++i) mail += "line " + std::to_string(i) + "\r\n";
  TLineList list;
  list.SetTextView(mail);
  TLineList middle;
  middle.AddRange(list, 100, 4000);
  EXPECT_EQ(list.Text(), mail);
  EXPECT_EQ(middle.Text(), mail.substr(mail.find("line 100\r\n"),
                                       mail.find("line 4000\r\n") - mail.find("line 100\r\n")));
}

// Lines read back to back from a CR LF text are one range of it, whatever
// range of them is taken; any other break, a changed line or lines taken
// out give none.
TEST(LineList, ContiguousTextIsTheRangeTheLinesStandIn) {
  const std::string mail = "a\r\nbb \r\n\r\nc\r\nd\ne\r\n";
  TLineList list;
  list.SetTextView(mail);
  const auto range = [&list](int first, int last) {
    TLineList part;
    part.AddRange(list, first, last);
    return part.ContiguousText();
  };
  EXPECT_EQ(range(0, 4), std::optional<std::string_view>("a\r\nbb \r\n\r\nc"));
  EXPECT_EQ(range(1, 3), std::optional<std::string_view>("bb \r\n"));
  EXPECT_EQ(range(2, 3), std::optional<std::string_view>(""));
  EXPECT_EQ(range(3, 5), std::optional<std::string_view>("c\r\nd"));
  EXPECT_EQ(range(3, 6), std::nullopt);  // "d" LF "e"
  EXPECT_EQ(TLineList().ContiguousText(), std::nullopt);
  TLineList skipping;
  skipping.AddRange(list, 0, 1);
  skipping.AddRange(list, 2, 3);
  EXPECT_EQ(skipping.ContiguousText(), std::nullopt);
  TLineList changed = list;
  changed.Set(1, "bb ");
  EXPECT_EQ(changed.ContiguousText(), std::nullopt);
}

// The runs give the text form, and keep the lines' own bytes alive when the
// list has gone.
// A text of many megabytes gets its entries on large pages, and the room
// its guess left is given back: lines added after it still land there.
TEST(LineList, ALargeTextKeepsEveryLineAndTakesMore) {
  std::string text;
  for (int i = 0; i < 300000; ++i)
    text += "line " + std::to_string(i) + std::string(60, 'x') + "\r\n";
  TLineList lines;
  lines.SetTextView(text);
  lines.AddText("one more\r\nand the last");
  ASSERT_EQ(lines.Count(), 300002);
  for (int i = 0; i < 300000; i += 997)
    EXPECT_EQ(lines[i], "line " + std::to_string(i) + std::string(60, 'x'));
  EXPECT_EQ(lines[299999], "line 299999" + std::string(60, 'x'));
  EXPECT_EQ(lines[300000], "one more");
  EXPECT_EQ(lines[300001], "and the last");
}

TEST(LineList, TextRunsOutliveTheList) {
  const std::string mail = "a\r\nb\r\nc\nd\r\n";
  auto list = std::make_unique<TLineList>();
  list->SetTextView(mail);
  list->Insert(1, std::string(2000, 'n'));
  list->Add("added");
  const std::string expected = list->Text();
  const TLineList::TTextRuns runs = list->TextRuns();
  list.reset();
  std::string text = "head";
  runs.AppendTo(text);
  EXPECT_EQ(text, "head" + expected);
  EXPECT_EQ(runs.size, expected.size());
  EXPECT_EQ(runs.runs.size(), 5u);  // a, the new line, b, c and d, added
  EXPECT_TRUE(TLineList().TextRuns().runs.empty());
}

// A view of a line stays good while the line is there, however often the
// list changes around it (copies made, other lines replaced and added).
TEST(LineList, ViewsOutliveChangesToOtherLines) {
  TLineList list("loaded\r\nchange");
  list.Add(std::string(100, 'k'));
  list.Add(std::string(3000, 'b'));
  const std::string_view loaded = list[0];
  const std::string_view added = list[2];
  const std::string_view big = list[3];
  {
    const TLineList copy = list;  // the next change copies the entries
    for (int i = 0; i < 20000; ++i) {
      list.Set(1, std::string(i % 2 ? 200 : 2000, static_cast<char>('a' + i % 26)));
      list.Add("more");
    }
  }
  list.Delete(4);
  EXPECT_EQ(loaded, "loaded");
  EXPECT_EQ(added, std::string(100, 'k'));
  EXPECT_EQ(big, std::string(3000, 'b'));
  EXPECT_EQ(list[1], std::string(200, static_cast<char>('a' + 19999 % 26)));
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
