// The frame loop's pacing, from the core's time stamps: the frame rate on
// average, a short stall made up, a long one restarting the schedule. Bounds
// are generous: these runs share the machine with others.
#include <gtest/gtest.h>

#include "native_support.h"

namespace {

// Runs 40 frames at 50 fps with frame 10 taking `stallMs`; returns the
// microseconds from the start of frame 1 to the start of each frame.
std::vector<int64_t> pacedRun(int stallMs) {
  NativeBox box;
  std::string script = "fps 50\nframe 41 env SHUTDOWN null\n";
  if (stallMs > 0) script += "frame 10 sleep " + std::to_string(stallMs) + "\n";
  HostResult r = runHost(nativeLaunch(box, script), "", kWaitMs);
  EXPECT_EQ(r.exitCode, 0);
  std::vector<int64_t> times = runTimes(recordOf(box));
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

// A rate the core announces while running paces the frames from the next
// one on; a rate of 1.0 or less, or above 200, is refused there as at
// start-up, where such a rate leaves 60 frames per second.
TEST(NativePacing, FollowsANewRateAndRefusesUnpaceableOnes) {
  NativeBox box;
  std::string script =
      "fps 50\n"
      "frame 10 env SET_SYSTEM_AV_INFO avinfo 320 240 1.3 1 48000\n"
      "frame 15 env SET_SYSTEM_AV_INFO avinfo 320 240 1.3 250 48000\n"
      "frame 20 env SET_SYSTEM_AV_INFO avinfo 320 240 1.3 inf 48000\n"
      "frame 25 env SET_SYSTEM_AV_INFO avinfo 320 240 1.3 nan 48000\n"
      "frame 40 env SET_SYSTEM_AV_INFO avinfo 320 240 1.3 25 48000\n"
      "frame 60 env SHUTDOWN null\n";
  HostResult r = runHost(nativeLaunch(box, script), "", kWaitMs);
  expectCleanExit(r);
  std::vector<int64_t> t = runTimes(recordOf(box));
  ASSERT_EQ(t.size(), 60u);
  // Frames 1 to 40 at 20 ms, then 41 to 60 at 40 ms.
  expectMeanPeriod(t, 0, 39, 20);
  expectMeanPeriod(t, 39, 59, 40);

  for (const char* fps : {"inf", "1e9"}) {
    SCOPED_TRACE(std::string("fps ") + fps);
    NativeBox fast;
    HostResult run = runHost(nativeLaunch(fast, std::string("fps ") + fps + "\nframe 31 env SHUTDOWN null\n"),
                             "", kWaitMs);
    expectCleanExit(run);
    std::vector<int64_t> times = runTimes(recordOf(fast));
    ASSERT_EQ(times.size(), 31u);
    expectMeanPeriod(times, 0, 30, 1000.0 / 60);
  }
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

// Once the core asks to shut down, the host tears down at once instead of
// waiting out the last frame's period: at 10 fps a wait would put 100 ms
// between the last retro_run and the unload.
TEST(NativePacing, StopsWithoutWaitingOutTheLastFrame) {
  NativeBox box;
  HostResult r = runHost(nativeLaunch(box, "fps 10\nunload_game sleep 0\nframe 3 env SHUTDOWN null\n"), "",
                         kWaitMs);
  EXPECT_EQ(r.exitCode, 0);
  std::vector<std::string> lines = recordOf(box);
  ASSERT_EQ(runTimes(lines).size(), 3u);
  expectUnloadRightAfterLastRun(lines);
}

}  // namespace
