// core_host's frame pacing, measured from the test core's time stamps of each
// retro_run: averages over about a second, with bounds wide enough for a
// loaded machine, the sanitizers and Wine.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// The rate is the core's when it lies in 10..200 fps, else 60.
TEST(CoreHostPacing, RunsFramesAtTheCoresRate) {
  struct Case {
    const char* fps;
    double expected;
  } cases[] = {{"50", 50}, {"20", 20}, {"5", 60}, {"250", 60}, {"nan", 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("fps ") + c.fps);
    Sandbox box;
    // About one second of frames, then the core ends the run itself.
    int frames = int(c.expected) + 1;
    std::string script =
        std::string("fps ") + c.fps + "\nframe " + std::to_string(frames) + " env SHUTDOWN null\n";
    HostResult r = runHost(hostLaunch(box, "core_host", script), "", kWaitMs);
    EXPECT_EQ(r.launchError, "");
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    std::vector<int64_t> t = runTimes(recordLines(box));
    ASSERT_EQ(t.size(), size_t(frames));
    double seconds = double(t.back() - t.front()) / 1e6;
    ASSERT_GT(seconds, 0.0);
    double rate = double(frames - 1) / seconds;
    EXPECT_GT(rate, c.expected * 0.7);
    EXPECT_LT(rate, c.expected * 1.3);
  }
}

// A frame that stalls for a second restarts the schedule: the frames after it
// come at the normal rate, not as a burst that makes up for the lost time.
TEST(CoreHostPacing, LongStallRestartsTheSchedule) {
  Sandbox box;
  std::string script =
      "fps 60\n"
      "frame 10 sleep 1000\n"
      "frame 50 env SHUTDOWN null\n";
  HostResult r = runHost(hostLaunch(box, "core_host", script), "", kWaitMs);
  EXPECT_EQ(r.launchError, "");
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);
  std::vector<std::string> lines = recordLines(box);
  int64_t stallEnd = lastTimeOf(lines, "slept ");
  ASSERT_GE(stallEnd, 0);
  std::vector<int64_t> t = runTimes(lines);
  ASSERT_EQ(t.size(), 50u);
  // 200 ms hold about 12 frames at 60 fps; a burst would run all 40 at once.
  size_t within = 0;
  for (int64_t when : t) within += when > stallEnd && when <= stallEnd + 200000;
  EXPECT_GE(within, 3u);
  EXPECT_LE(within, 20u);
  // Frames 11 to 50 after the stall: 39 periods of 1 / 60 s.
  double seconds = double(t.back() - t[10]) / 1e6;
  EXPECT_GT(seconds, 39.0 / 60.0 * 0.7);
}

}  // namespace
