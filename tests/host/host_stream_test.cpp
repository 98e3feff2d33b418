// The pieces a render of many mails streams through: an archive read a
// block at a time gives the entries SplitMbox gives, whatever the blocks cut;
// an archive written an entry at a time is AppendToMbox's; a worker's
// frames read the same however its bytes arrive; the progress texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "host/inputreader.h"
#include "host/mbox.h"
#include "host/mboxreader.h"
#include "host/mboxwriter.h"
#include "host/progress.h"
#include "host/workerframe.h"
#include "platform/platform.h"

namespace quendrix::host {
namespace {

// Checks the streaming pieces against their whole-string counterparts or against fixed answers.
// Archives go through a scratch file, InputReader and MboxReader, and the entries that come out
// must equal those SplitMbox makes from the same string; MboxWriter is held to AppendToMbox in the
// same way. Worker frames are fed to ResultFrames in two pieces, and the bytes it leaves unread
// are carried into the next call. The fixture owns one scratch path per test, which Stream
// rewrites on each call, so a test must not read two archives at once.
class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random number in the name keeps tests that run at the same time from sharing a file.
    path_ = (std::filesystem::temp_directory_path() /
             ("quendrixstream" + std::to_string(std::random_device{}())))
                .string();
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code form returns a failure instead of throwing it, so a file that cannot be
    // removed does not fail the test.
    std::filesystem::remove(path_, ignored);
  }

  // The entries of the archive as the streaming reader gives them, reading
  // block bytes at a time.
  std::vector<StoredEntry> Stream(const std::string& archive, std::size_t block,
                                  std::string& line_end) {
    platform::WriteWholeFile(path_, archive);
    InputReader input(block);
    std::string reason;
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // one.
    EXPECT_TRUE(input.Open(path_, reason)) << reason;
    MboxReader reader(input);
    std::vector<StoredEntry> entries;
    // One entry is reused for the whole loop, so Next has to overwrite whatever the entry before
    // left in it; push_back keeps a copy.
    for (StoredEntry entry; reader.Next(entry);) entries.push_back(entry);
    line_end = reader.LineEnd();
    return entries;
  }

  std::string path_;
};

// In order: LF ends with quoted and undated From lines in a body; CR LF with a last line that has
// no end; lone CR; a UTF-8 byte order mark before the first envelope; and an entry without
// content, followed by a header that begins with "From" and a lone CR inside an LF archive.
const std::vector<std::string>& Archives() {
  static const std::vector<std::string> archives = {
      "From a@example.org Sat Dec 12 08:30:00 2026\nSubject: one\n\nbody\n\n"
      "From b@example.org Sat Dec 12 09:30:00 2026\nSubject: two\n\n>From here\n>>From there\n"
      "From here on, no date\n\n",
      "From a@example.org Sat Dec 12 08:30:00 2026\r\nSubject: crlf\r\n\r\nbody\r\n\r\n"
      "From b@example.org Sat Dec 12 09:30:00 2026\r\nSubject: last\r\n\r\nno blank line",
      "From a@example.org Sat Dec 12 08:30:00 2026\rSubject: old mac\r\rbody\r\r"
      "From b@example.org Sat Dec 12 09:30:00 2026\rSubject: two\r\rtext\r",
      "\xEF\xBB\xBF"
      "From a@example.org Sat Dec 12 08:30:00 2026\nSubject: marked\n\n\n\n",
      "From a@example.org Sat Dec 12 08:30:00 2026\n\n"
      "From b@example.org Sat Dec 12 09:30:00 2026\nFrom  : field\nX: a\rY: lone\n\n",
  };
  return archives;
}

TEST_F(StreamTest, AnArchiveReadInBlocksGivesSplitMboxsEntries) {
  for (const std::string& archive : Archives()) {
    std::string expected_end;
    const std::vector<MboxMail> expected = SplitMbox(archive, expected_end);
    // Blocks this short cut inside "From ", between CR and LF and within the three-byte mark; at 1
    // there is a block edge after each byte.
    for (std::size_t block = 1; block <= 9; ++block) {
      std::string line_end;
      const std::vector<StoredEntry> got = Stream(archive, block, line_end);
      EXPECT_EQ(line_end, expected_end) << archive;
      // Stops here on a different count, since the loop below indexes both lists with the same i.
      ASSERT_EQ(got.size(), expected.size()) << archive << " block " << block;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].envelope, expected[i].envelope) << archive << " block " << block;
        EXPECT_EQ(got[i].mail, expected[i].mail) << archive << " block " << block;
        // An entry either carries its stored bytes itself or leaves them out, and then the four
        // parts joined in this order must give back the archive's bytes.
        const std::string stored =
            got[i].stored ? *got[i].stored
                          : got[i].envelope + got[i].envelope_end + got[i].mail + got[i].separator;
        EXPECT_EQ(stored, expected[i].raw) << archive << " block " << block;
      }
    }
  }
}

// A mail alone is read to its end in one buffer, whatever was read of it
// before and however its size falls against the blocks.
TEST_F(StreamTest, TheRestOfAFileComesWholeAfterAnyStart) {
  std::string bytes;
  // Stops at 200,006 bytes, which is 2 more than a multiple of 7, so the file ends partway through
  // a block.
  for (int i = 0; bytes.size() < 200'003; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  platform::WriteWholeFile(path_, bytes);
  // With blocks of 7, these starts are the beginning of the file, a point inside the first block,
  // and a block edge after 10,000 blocks.
  for (const std::size_t taken : {std::size_t{0}, std::size_t{1}, std::size_t{70'000}}) {
    InputReader input(7);
    std::string reason;
    ASSERT_TRUE(input.Open(path_, reason)) << reason;
    ASSERT_TRUE(input.Want(taken));
    input.Take(taken);
    EXPECT_EQ(input.TakeRest(), bytes.substr(taken)) << taken;
    EXPECT_TRUE(input.Ended());
    EXPECT_FALSE(input.Failed());
    // The offset counts from the start of the file, so it includes the bytes taken before the
    // rest.
    EXPECT_EQ(input.Offset(), bytes.size());
  }
}

TEST(MboxWriterTest, WritesWhatAppendToMboxMakes) {
  const std::vector<std::string> mails = {
      "",
      "Subject: a\r\n\r\nbody\r\n",
      "Subject: b\n\nFrom here\n>From there\nlast line",
      "Subject: c\r\rold mac\r",
      "X: mixed\r\nY: ends\n\nFrom  : field\r\n>>>From deep\n",
  };
  // Each mail is written under each line end, so its own ends agree with the archive's in some
  // rounds and differ in others.
  for (const std::string line_end : {"\n", "\r\n", "\r"}) {
    std::string expected;
    std::string written;
    // A small piece size of the sink's own makes no difference.
    MboxWriter writer(
        [&written](std::string_view bytes) {
          written.append(bytes);
          return true;
        },
        line_end);
    for (const std::string& mail : mails) {
      AppendToMbox(expected, "From a@example.org Sat Dec 12 08:30:00 2026", mail, line_end);
      EXPECT_TRUE(writer.Write("From a@example.org Sat Dec 12 08:30:00 2026", mail));
    }
    // The comparison has to wait for this, as the writer may still hold bytes it has not passed to
    // the sink.
    EXPECT_TRUE(writer.Flush());
    EXPECT_EQ(written, expected);
  }
}

TEST(ResultFramesTest, AWorkersAnswerReadsTheSameCutAnywhere) {
  // The header lengths count bytes, line ends included: "message: careful" and its LF make 17, and
  // "new", CR LF, "mail", CR make 10.
  const std::string answer = ReadyFrame() + LinesFrameHeader(17) + "message: careful\n" +
                             TurnAskedFrame() + PicturesPlacedFrame() + SourceFrameHeader(10) +
                             "new\r\nmail\r" + DoneFrame(MailStatus::MS_FAILED);
  // Both ends are included: cut 0 gives an empty first piece, and the last cut gives the whole
  // answer at once.
  for (std::size_t cut = 0; cut <= answer.size(); ++cut) {
    ResultFrames frames;
    std::string inbox = answer.substr(0, cut);
    std::string_view bytes = inbox;
    bool done = frames.Take(bytes);
    // Take moves the view past what it has read, so what remains is an unfinished piece that must
    // come before the next bytes. It is copied because the view still points into inbox.
    std::string rest(bytes);
    rest += answer.substr(cut);
    bytes = rest;
    // Once the first call has seen the done frame, the second is skipped, as no more bytes of this
    // mail are to come.
    done = done || frames.Take(bytes);
    ASSERT_TRUE(done) << cut;
    EXPECT_TRUE(frames.Ready());
    EXPECT_TRUE(frames.TurnAsked());
    EXPECT_TRUE(frames.PicturesPlaced());
    EXPECT_FALSE(frames.Broken());
    EXPECT_EQ(frames.Result().status, MailStatus::MS_FAILED);
    EXPECT_EQ(frames.Result().lines, "message: careful\n");
    EXPECT_EQ(frames.Result().new_source, std::optional<std::string>("new\r\nmail\r"));
  }
}

TEST(ResultFramesTest, BytesThatAreNoFrameAreBroken) {
  // The run of 80 letters has no line feed: an endless header must count as broken, not as one
  // still waiting for more bytes.
  for (const std::string& bytes :
       std::vector<std::string>{"Z 1\nx", "R 7\n", "L x\n", "T 1\n", std::string(80, 'L')}) {
    ResultFrames frames;
    std::string_view view = bytes;
    EXPECT_FALSE(frames.Take(view));
    EXPECT_TRUE(frames.Broken()) << bytes;
  }
}

// The turn's frames belong to the mail they came with: the next mail has
// asked for nothing yet.
TEST(ResultFramesTest, TheTurnIsEachMailsOwn) {
  const std::string answer =
      TurnAskedFrame() + DoneFrame(MailStatus::MS_RENDERED) + LinesFrameHeader(2) + "a\n";
  ResultFrames frames;
  std::string_view bytes = answer;
  // Take stops at the done frame and leaves the second mail's bytes in the view for the call after
  // Reset.
  ASSERT_TRUE(frames.Take(bytes));
  EXPECT_TRUE(frames.TurnAsked());
  EXPECT_FALSE(frames.PicturesPlaced());
  frames.Reset();
  // False, because no done frame follows, yet the lines that have arrived can already be read from
  // Result.
  EXPECT_FALSE(frames.Take(bytes));
  EXPECT_FALSE(frames.TurnAsked());
  EXPECT_EQ(frames.Result().lines, "a\n");
}

TEST(ProgressTextTest, CountsAndTimesReadAsPeopleWriteThem) {
  EXPECT_EQ(GroupedNumber(0), "0");
  EXPECT_EQ(GroupedNumber(999), "999");
  EXPECT_EQ(GroupedNumber(20000), "20,000");
  EXPECT_EQ(GroupedNumber(1234567), "1,234,567");
  EXPECT_EQ(ByteSize(512), "512 B");
  EXPECT_EQ(ByteSize(12'345'678), "12.3 MB");
  EXPECT_EQ(TimeSpan(0.43), "0.4 s");
  EXPECT_EQ(TimeSpan(41), "41 s");
  EXPECT_EQ(TimeSpan(725), "12 min 5 s");
  RunCounts counts;
  counts.rendered = 1234;
  counts.unchanged = 18700;
  counts.failed = 66;
  // The mail total is the sum of the outcomes: 1,234 + 18,700 + 66 + 0 = 20,000.
  EXPECT_EQ(SummaryText(counts, 41),
            "20,000 mails: 1,234 rendered, 18,700 unchanged, 66 failed, 0 skipped in 41 s");
  counts.bytes = 11'000'000;
  counts.total_bytes = 44'000'000;
  // With a byte total, the time left follows the bytes: 11 MB in 10 s leaves 33 MB, or 30 s.
  EXPECT_EQ(ProgressText(counts, 10), "20,000 mails, 11.0 MB of 44.0 MB, 2,000 mails/s, 30 s left");
  // A byte total of 0 means it is not known, so the estimate falls back on mails: 20,000 left at
  // 2,000 a second is 10 s.
  counts.total_bytes = 0;
  counts.total_mails = 40000;
  EXPECT_EQ(ProgressText(counts, 10), "20,000/40,000 mails, 11.0 MB, 2,000 mails/s, 10 s left");
}

}  // namespace
}  // namespace quendrix::host
