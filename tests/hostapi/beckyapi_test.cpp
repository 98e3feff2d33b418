// The binding's refusals that need no host program. Binding to a real host,
// with its version rule, is tested end to end through the stand-in host.
#include "hostapi/beckyapi.h"

#include <gtest/gtest.h>

namespace quendrix {
namespace {

TEST(Bind, AProgramWithoutTheHostApiIsRefusedAndLeftUnbound) {
  CBeckyAPI api;
  EXPECT_FALSE(api.Bind());
  EXPECT_EQ(api.Module, nullptr);
}

TEST(Bind, AnAlreadyBoundObjectIsNotBoundAgain) {
  CBeckyAPI api;
  int marker = 0;
  api.Module = &marker;
  EXPECT_TRUE(api.Bind());
  EXPECT_EQ(api.Module, &marker);
  EXPECT_EQ(api.BKA_GetSource, nullptr);
}

}  // namespace
}  // namespace quendrix
