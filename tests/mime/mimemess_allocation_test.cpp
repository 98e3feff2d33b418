// Running out of memory anywhere while a mail is read and written: the
// std::bad_alloc reaches the caller, and the half-built message is still
// destroyed cleanly. Every allocation of a whole round trip is made to fail
// once, in turn.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "mime_samples.h"
#include "mimemess.h"

namespace {

// Allocations left before the one that fails; negative: none fails.
long long g_allocations_left = -1;
long long g_allocations_made = 0;

void* Allocate(std::size_t size) {
  ++g_allocations_made;
  if (g_allocations_left == 0) {
    g_allocations_left = -1;
    throw std::bad_alloc();
  }
  if (g_allocations_left > 0) --g_allocations_left;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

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
    g_allocations_made = 0;
    const std::string expected = RoundTrip(source);
    const long long total = g_allocations_made;
    ASSERT_GT(total, 10) << name;
    for (long long fail_at = 0; fail_at < total; ++fail_at) {
      g_allocations_left = fail_at;
      try {
        RoundTrip(source);
        ADD_FAILURE() << name << ": allocation " << fail_at << " did not fail";
      } catch (const std::bad_alloc&) {
      }
      g_allocations_left = -1;
    }
    // And the model is none the worse for it.
    const std::string again = RoundTrip(source);
    EXPECT_EQ(again.size(), expected.size()) << name;
  }
}

}  // namespace
}  // namespace quendrix
