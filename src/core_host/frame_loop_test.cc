#include "core_host/frame_loop.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace core_host {

TEST(FrameDuration, KeepsPeriodsBetweenFiveAndHundredMilliseconds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double fps;
    int64_t nanos;
  } cases[] = {
      {60.0, 16666666},
      {59.94, 16683350},
      {50.0, 20000000},
      {200.0, 5000000},
      {10.0, 100000000},
      {5.0, kDefaultFrameNanos},
      {250.0, kDefaultFrameNanos},
      {0.0, kDefaultFrameNanos},
      {-60.0, kDefaultFrameNanos},
      {nan, kDefaultFrameNanos},
      {inf, kDefaultFrameNanos},
      {9.99, kDefaultFrameNanos},
  };
  for (const Case& c : cases) EXPECT_EQ(frameDuration(c.fps), c.nanos) << c.fps;
}

// A refused rate leaves the period in force as it was.
TEST(FrameDuration, RefusedRateLeavesThePeriodAlone) {
  int64_t period = 20000000;
  for (double fps : {5.0, 250.0, 0.0, std::nan("")}) {
    EXPECT_FALSE(framePeriodFor(fps, &period)) << fps;
    EXPECT_EQ(period, 20000000) << fps;
  }
  EXPECT_TRUE(framePeriodFor(59.94, &period));
  EXPECT_EQ(period, 16683350);
}

TEST(PaceFrame, SleepsUntilAnAbsoluteDeadline) {
  int64_t deadline = 1000;
  // Finished early: sleep the rest of the period, measured from the deadline,
  // so oversleeping does not accumulate.
  EXPECT_EQ(paceFrame(&deadline, 1004, 10), 6);
  EXPECT_EQ(deadline, 1010);
  EXPECT_EQ(paceFrame(&deadline, 1013, 10), 7);
  EXPECT_EQ(deadline, 1020);
}

TEST(PaceFrame, CatchesUpFourLateFramesButRestartsAfterALongerStall) {
  int64_t deadline = 0;
  // 40 behind a 10 period: exactly four durations, caught up back to back.
  EXPECT_EQ(paceFrame(&deadline, 50, 10), 0);
  EXPECT_EQ(deadline, 10);
  // More than four durations behind: the schedule restarts from now.
  deadline = 0;
  EXPECT_EQ(paceFrame(&deadline, 1000, 10), 0);
  EXPECT_EQ(deadline, 1000);
  EXPECT_EQ(paceFrame(&deadline, 1001, 10), 9);
}

}  // namespace core_host
