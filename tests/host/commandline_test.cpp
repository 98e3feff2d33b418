// A worker's command line on Windows: the child's C runtime must split it
// back into the very arguments the host gave, whatever they hold.
#include "host/commandline.h"

#include <gtest/gtest.h>

namespace quendrix::host {
namespace {

TEST(CommandLineTest, QuotesAsTheRuntimeSplits) {
  const struct {
    const char* arg;
    const char* quoted;
  } cases[] = {
      {"render", "render"},
      {"", "\"\""},
      {"C:\\Program Files\\q.exe", "\"C:\\Program Files\\q.exe\""},
      {"a\\b", "a\\b"},  // backslashes stand for themselves unless a quote follows
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"Z:\\tmp\\out\\ folder\\", "\"Z:\\tmp\\out\\ folder\\\\\""},  // before the closing quote
      {"tab\there", "\"tab\there\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandLine("p", {c.arg}), std::string("p ") + c.quoted) << c.arg;
  }
  EXPECT_EQ(CommandLine("my host", {"-j", "4"}), "\"my host\" -j 4");
}

}  // namespace
}  // namespace quendrix::host
