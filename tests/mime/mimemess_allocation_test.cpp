// Running out of memory anywhere while a mail is read and written: the
// std::bad_alloc reaches the caller, and the half-built message is still
// destroyed cleanly. Every allocation of a whole round trip is made to fail
// once, in turn.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>

#include "mime/mimemess.h"
#include "tests/mime/mime_samples.h"
#include "tests/support/failing_allocator.h"

namespace quendrix {
namespace {

// Everything a render does with the model, ending in the text it hands on.
std::string RoundTrip(const std::string& source) {
  TMimeMess mess;
  mess.Lines.SetText(std::string(source));
  mess.DecodeMessage();
  mess.MessagePart.OnWalkPart = [](TMimePart& part) {
    part.DecodePart();
    part.EncodePart();
  };
  mess.MessagePart.WalkPart();
  TMimePart* added = mess.AddPart(&mess.MessagePart);
  added->SetPrimary("text");
  added->PartBody.Add("added");
  mess.Header.CustomHeaders.Add("X-Quendrix:ALREADY-ADDED;");
  mess.EncodeMessage();
  return mess.Lines.Text();
}

TEST(MimeMessAllocation, EveryFailedAllocationReachesTheCaller) {
  for (const char* name : {"nested-alternative-in-mixed.eml", "message-rfc822-attached.eml",
                           "uu-picture-in-text.eml", "multipart-preamble-epilogue.eml"}) {
    const std::string source = testing::ReadSample(name);
    ASSERT_FALSE(source.empty()) << name;
    failing_allocator::allocations_made = 0;
    const std::string expected = RoundTrip(source);
    const long long total = failing_allocator::allocations_made;
    ASSERT_GT(total, 10) << name;
    for (long long fail_at = 0; fail_at < total; ++fail_at) {
      failing_allocator::allocations_left = fail_at;
      try {
        RoundTrip(source);
        ADD_FAILURE() << name << ": allocation " << fail_at << " did not fail";
      } catch (const std::bad_alloc&) {
      }
      failing_allocator::allocations_left = -1;
    }
    // And the model is none the worse for it.
    const std::string again = RoundTrip(source);
    EXPECT_EQ(again.size(), expected.size()) << name;
  }
}

}  // namespace
}  // namespace quendrix
