// The frame loop's pacing, from the core's time stamps: the frame rate on
// average, a short stall made up, a long one restarting the schedule. Bounds
// are generous: these runs share the machine with others.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// Runs 40 frames at 50 fps with frame 10 taking `stallMs`; returns the
// microseconds from the start of frame 1 to the start of each frame.
std::vector<int64_t> pacedRun(int stallMs) {
  Sandbox box;
  std::string script = "fps 50\nframe 41 env SHUTDOWN null\n";
  if (stallMs > 0) script += "frame 10 sleep " + std::to_string(stallMs) + "\n";
  HostResult r = runHost(hostLaunch(box, "native_host", script), "", kWaitMs);
  EXPECT_EQ(r.exitCode, 0);
  std::vector<int64_t> times = runTimes(recordLines(box));
  EXPECT_EQ(times.size(), 41u);
  for (int64_t& t : times) t -= times.empty() ? 0 : times.front();
  return times;
}

TEST(NativePacing, RunsAtTheCoresFrameRate) {
  std::vector<int64_t> t = pacedRun(0);
  ASSERT_EQ(t.size(), 41u);
  // 39 periods of 20 ms.
  EXPECT_GT(t[39], 39 * 17000);
  EXPECT_LT(t[39], 39 * 25000);
}

TEST(NativePacing, ShortStallIsMadeUpLongStallRestarts) {
  std::vector<int64_t> shortStall = pacedRun(300);
  std::vector<int64_t> longStall = pacedRun(800);
  ASSERT_EQ(shortStall.size(), 41u);
  ASSERT_EQ(longStall.size(), 41u);
  // 300 ms behind: frames run back to back until the schedule is met, so
  // frame 40 starts near 780 ms (not 300 ms later).
  EXPECT_LT(shortStall[39], 950000);
  int64_t burst = shortStall[15] - shortStall[10];
  EXPECT_LT(burst, 5 * 10000) << "frames 11 to 16 back to back";
  // 800 ms behind: the schedule restarts after the stall, nothing is made up.
  int64_t afterStall = longStall[39] - longStall[10];
  EXPECT_GT(afterStall, 29 * 17000);
  EXPECT_GT(longStall[39], 1400000);
}

}  // namespace
