// Each host's frame pacing, measured from the test core's time stamps of each
// retro_run, with bounds wide enough for a loaded machine, the sanitizers and
// Wine.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "host_rows.h"

namespace {

class HostPacing : public testing::TestWithParam<HostRow> {};

// A frame rate the core announces while running sets the period from the
// next frame on, when it passes the start-up checks; refused rates leave the
// period as it was. A rate refused at start-up leaves 60 frames per second.
TEST_P(HostPacing, FollowsANewRateFromTheCore) {
  const HostRow& row = GetParam();
  Sandbox box;
  std::string script = "fps 50\n";
  int frame = 10;
  for (const std::string& fps : row.refusedRunningRates) {
    script += "frame " + std::to_string(frame) + " env SET_SYSTEM_AV_INFO avinfo 320 240 1.3 " +
              fps + " 48000\n";
    frame += 5;
  }
  ASSERT_LT(frame, 40);
  script +=
      "frame 40 env SET_SYSTEM_AV_INFO avinfo 320 240 1.3 25 48000\n"
      "frame 60 env SHUTDOWN null\n";
  HostResult r = runHost(hostLaunch(box, row.program, script), "", kWaitMs);
  expectCleanExit(r);
  std::vector<int64_t> t = runTimes(recordLines(box));
  ASSERT_EQ(t.size(), 60u);
  // Frames 1 to 40 at 20 ms, then 41 to 60 at 40 ms.
  expectMeanPeriod(t, 0, 39, 20);
  expectMeanPeriod(t, 39, 59, 40);

  for (const std::string& fps : row.refusedStartRates) {
    SCOPED_TRACE("fps " + fps);
    Sandbox fast;
    HostLaunch launch =
        hostLaunch(fast, row.program, "fps " + fps + "\nframe 31 env SHUTDOWN null\n");
    HostResult run = runHost(launch, "", kWaitMs);
    expectCleanExit(run);
    std::vector<int64_t> times = runTimes(recordLines(fast));
    ASSERT_EQ(times.size(), 31u);
    expectMeanPeriod(times, 0, 30, 1000.0 / 60);
  }
}

// The last frame is the last thing paced: once the loop knows it stops, it
// tears down at once instead of waiting out that frame's period. At 10 fps a
// wait would put 100 ms between the last retro_run and the unload.
TEST_P(HostPacing, StopsWithoutWaitingOutTheLastFrame) {
  struct Case {
    const char* why;
    const char* script;
    const char* input;
    bool byQuit;
    size_t runs;  // 0: as many as ran before QUIT
  } cases[] = {
      {"QUIT", "", "QUIT\n", true, 0},
      {"core's shutdown", "frame 3 env SHUTDOWN null\n", "", false, 3},
  };
  for (const Case& c : cases) {
    if (c.byQuit && !GetParam().unloadsRightAfterQuit) continue;
    SCOPED_TRACE(c.why);
    Sandbox box;
    std::string script = std::string("fps 10\nunload_game sleep 0\n") + c.script;
    HostResult r = runHost(hostLaunch(box, GetParam().program, script), c.input, kWaitMs);
    expectCleanExit(r);
    std::vector<std::string> lines = recordLines(box);
    if (c.runs > 0) {
      EXPECT_EQ(runTimes(lines).size(), c.runs);
    }
    expectUnloadRightAfterLastRun(lines);
  }
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostPacing, testing::ValuesIn(hostRows()), hostRowName);

}  // namespace
