// A lookout looks out for an outcome only while the last of its kind came
// within the look, and leaves the rest of the wait to the sleep it is given.
#include <gtest/gtest.h>

#include "lookout.h"

namespace {

using namespace std::chrono_literals;

TEST(Lookout, LooksOutOnlyWhileTheLastOutcomeOfTheKindCameWithinTheLook) {
  // A look this long that went on would show in the count of checks.
  common::Lookout<2> lookout(10s);
  int checks = 0;
  auto onThirdCheck = [&] { return ++checks == 3; };
  EXPECT_TRUE(lookout.Look(0, onThirdCheck));  // nothing known yet: it looks
  EXPECT_EQ(checks, 3);

  lookout.Took(0, 20s);
  checks = 0;
  EXPECT_FALSE(lookout.Look(0, onThirdCheck));  // the last took longer than the look
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(lookout.Pays(1));  // each kind on its own

  lookout.Took(0, 2ms);
  checks = 0;
  EXPECT_TRUE(lookout.Look(0, onThirdCheck));
  EXPECT_FALSE(lookout.Pays(0, 1ms));  // against a shorter look of the caller's
}

TEST(Lookout, SleepsOnlyWhenTheLookFindsNothing) {
  common::Lookout<1> lookout(10s);
  lookout.Took(0, 1min);
  int sleeps = 0;
  auto sleep = [&] {
    ++sleeps;
    return true;
  };
  EXPECT_TRUE(lookout.Await(0, [] { return true; }, sleep));
  EXPECT_EQ(sleeps, 0);
  EXPECT_TRUE(lookout.Await(0, [] { return false; }, sleep));
  EXPECT_EQ(sleeps, 1);
}

}  // namespace
