#include "native_host/frame_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace native_host {

namespace {

constexpr double kNanos = 1e9;
constexpr double kMs = 1e6;  // ticks per millisecond

TEST(NativePacing, SleepsUntilAMillisecondBeforeTheDeadline) {
  struct Case {
    double left;  // milliseconds until the deadline
    uint32_t sleep;
  } cases[] = {
      {20.0, 19}, {16.67, 15}, {2.6, 1}, {1.51, 0},  // 0.51 truncates to 0
      {1.5, 0},   {1.0, 0},    {0.0, 0}, {-5.0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pacingSleepMillis(1000 * kMs + c.left * kMs, 1000 * kMs, kNanos), c.sleep) << c.left;
  }
  // A counter without a frequency never sleeps.
  EXPECT_EQ(pacingSleepMillis(10 * kMs, 0, 0), 0u);
}

// A period under 5 ms would run the core flat out: such rates are refused
// like those of 1.0 or less.
TEST(NativePacing, AcceptsRatesAboveOneUpToTwoHundred) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double fps;
    bool accepted;
  } cases[] = {
      {59.94, true}, {1.0001, true}, {200.0, true},         {1.0, false},
      {0.0, false},  {-60.0, false}, {200.01, false},       {1e9, false},
      {inf, false},  {-inf, false},  {std::nan(""), false},
  };
  for (const Case& c : cases) EXPECT_EQ(frameRateAccepted(c.fps), c.accepted) << c.fps;
}

TEST(NativePacing, RestartsTheScheduleOnlyAfterHalfASecondBehind) {
  double deadline = 5000 * kMs;
  EXPECT_EQ(resyncDeadline(deadline, deadline + 300 * kMs, kNanos), deadline);
  EXPECT_EQ(resyncDeadline(deadline, deadline + 500 * kMs, kNanos), deadline);
  EXPECT_EQ(resyncDeadline(deadline, deadline + 501 * kMs, kNanos), deadline + 501 * kMs);
  EXPECT_EQ(resyncDeadline(deadline, deadline - 10 * kMs, kNanos), deadline);
}

}  // namespace

}  // namespace native_host
