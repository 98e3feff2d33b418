// Hostile nesting: mails and trees far deeper than kMaxPartNesting must
// neither overflow the stack nor lose text.
#include <gtest/gtest.h>

#include <string>

#include "mime/mimepart.h"

namespace quendrix {
namespace {

constexpr int kHostileDepth = 100000;

// depth multiparts, each the only part of the one around it, with a short
// text part innermost. Boundaries differ and none is a prefix of another.
TLineList NestedMultiparts(int depth) {
  TLineList lines;
  lines.Reserve(static_cast<std::size_t>(depth) * 4 + 3);
  auto boundary = [](int level) {
    std::string digits = std::to_string(level);
    return "b" + std::string(6 - digits.size(), '0') + digits;
  };
  for (int level = 0; level < depth; ++level) {
    lines.Add("Content-Type: multipart/mixed; boundary=" + boundary(level));
    lines.Add("");
    lines.Add("--" + boundary(level));
  }
  lines.Add("Content-Type: text/plain");
  lines.Add("");
  lines.Add("innermost");
  for (int level = depth - 1; level >= 0; --level) lines.Add("--" + boundary(level) + "--");
  return lines;
}

TLineList NestedMessages(int depth) {
  TLineList lines;
  lines.Reserve(static_cast<std::size_t>(depth) * 2 + 1);
  for (int level = 0; level < depth; ++level) {
    lines.Add("Content-Type: message/rfc822");
    lines.Add("");
  }
  lines.Add("innermost");
  return lines;
}

// The part at the cap, following the first child at each level.
const TMimePart* Deepest(const TMimePart& root, int* depth) {
  const TMimePart* part = &root;
  *depth = 0;
  while (part->GetSubPartCount() > 0) {
    part = part->GetSubPart(0);
    ++*depth;
  }
  return part;
}

TEST(MimePartNesting, DeepMultipartsStopAtTheCapAndKeepTheRestAsBody) {
  TMimePart root;
  root.Lines = NestedMultiparts(kHostileDepth);
  root.DecomposeParts();

  int depth = 0;
  const TMimePart* deepest = Deepest(root, &depth);
  EXPECT_EQ(depth, kMaxPartNesting);
  EXPECT_EQ(deepest->Primary(), "MULTIPART");
  EXPECT_EQ(deepest->PrimaryCode, MP_BINARY);
  EXPECT_EQ(deepest->SubLevel, kMaxPartNesting);
  // Everything below the cap is its body, as it stood.
  const int expected_body = (kHostileDepth - kMaxPartNesting) * 4 - 2 + 3;
  ASSERT_EQ(deepest->PartBody.Count(), expected_body);
  EXPECT_EQ(deepest->PartBody[expected_body - 1],
            "--b" + std::to_string(1000000 + kMaxPartNesting).substr(1) + "--");

  root.ComposeParts();
  EXPECT_EQ(root.Lines, NestedMultiparts(kHostileDepth));
}

TEST(MimePartNesting, DeepMessagesStopAtTheCap) {
  TMimePart root;
  root.Lines = NestedMessages(kHostileDepth);
  root.DecomposeParts();
  int depth = 0;
  const TMimePart* deepest = Deepest(root, &depth);
  EXPECT_EQ(depth, kMaxPartNesting);
  EXPECT_EQ(deepest->Primary(), "MESSAGE");
  EXPECT_EQ(deepest->PrimaryCode, MP_BINARY);
  EXPECT_EQ(deepest->PartBody.Count(), (kHostileDepth - kMaxPartNesting) * 2 - 1);
  root.ComposeParts();
  EXPECT_EQ(root.Lines, NestedMessages(kHostileDepth));

  int visits = 0;
  root.OnWalkPart = [&visits](TMimePart&) { ++visits; };
  root.WalkPart();
  EXPECT_EQ(visits, kMaxPartNesting + 1);
}

// A part that may not have children keeps its body whole, like one at the cap.
TEST(MimePartNesting, MaxSubLevelKeepsTheBodyWhole) {
  TMimePart root;
  root.MaxSubLevel = 0;
  root.Lines = NestedMultiparts(5);
  root.DecomposeParts();
  EXPECT_EQ(root.GetSubPartCount(), 0);
  EXPECT_EQ(root.PrimaryCode, MP_BINARY);
  EXPECT_EQ(root.PartBody.Count(), NestedMultiparts(5).Count() - 2);
  root.ComposeParts();
  EXPECT_EQ(root.Lines, NestedMultiparts(5));

  // The limit is not handed down: children start with -1.
  root.MaxSubLevel = 1;
  root.DecomposeParts();
  ASSERT_EQ(root.GetSubPartCount(), 1);
  EXPECT_EQ(root.GetSubPart(0)->GetSubPartCount(), 1);
}

// Trees built in code are not bounded by the cap: copying, walking and
// destroying them must still not recurse.
TEST(MimePartNesting, DeepBuiltTreesAreCopiedWalkedAndDestroyedWithoutRecursion) {
  TMimePart root;
  TMimePart* part = &root;
  for (int level = 0; level < kHostileDepth; ++level) {
    part->SetPrimary("multipart");
    part = part->AddSubPart();
  }
  auto copy = std::make_unique<TMimePart>();
  copy->AssignSubParts(root);
  int visits = 0;
  copy->OnWalkPart = [&visits](TMimePart&) { ++visits; };
  copy->WalkPart();
  EXPECT_EQ(visits, kHostileDepth + 1);
  copy.reset();
  root.Clear();
  EXPECT_EQ(root.GetSubPartCount(), 0);
}

}  // namespace
}  // namespace quendrix
