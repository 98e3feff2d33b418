// THeaderList's own operations; what the writer makes of the lines, by the
// headers they were read as, is in mimemess_test.
#include "mime/headerlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendrix {
namespace {

using Lines = std::vector<std::string>;

THeaderList List(const Lines& lines) {
  THeaderList list;
  for (const std::string& line : lines) list.Add(line);
  return list;
}

TEST(HeaderList, LinesAreSetAddedAndTakenOut) {
  THeaderList list = List({"X-A: 1", "X-Quendrix:", "X-B: 2", "X-Quendrix: ", "X-C: 3"});
  // The two matching lines are not neighbours and differ in their trailing blank, so the removal
  // has to go through the whole list.
  list.RemoveIf([](std::string_view line) { return line.starts_with("X-Quendrix"); });
  EXPECT_EQ(list.Lines(), (Lines{"X-A: 1", "X-B: 2", "X-C: 3"}));
  list.Delete(0);
  list.Set(1, "X-D: 4");
  list.Add("X-E: 5");
  EXPECT_EQ(list.Lines(), (Lines{"X-B: 2", "X-D: 4", "X-E: 5"}));
  EXPECT_EQ(list.Back(), "X-E: 5");
  Lines seen;
  for (std::string_view line : list) seen.emplace_back(line);
  EXPECT_EQ(seen, list.Lines());
  list.Clear();
  EXPECT_TRUE(list.Empty());
}

// The first list gets its text through Set, the other through Add, and they are still equal. A
// shorter list with the same start is not equal, nor is one that differs in its last line.
TEST(HeaderList, ListsAreEqualByTheirTextsAlone) {
  THeaderList changed = List({"X-A: 0", "X-B: 2"});
  changed.Set(0, "X-A: 1");
  EXPECT_EQ(changed, List({"X-A: 1", "X-B: 2"}));
  EXPECT_FALSE(changed == List({"X-A: 1"}));
  EXPECT_FALSE(changed == List({"X-A: 1", "X-B: 3"}));
}

}  // namespace
}  // namespace quendrix
