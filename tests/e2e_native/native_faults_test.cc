// native_host reads its input while the core's frame runs: a RESET read there
// waits until the frame ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "e2e_support.h"

namespace {

TEST(NativeFaults, ResetReadInsideAFrameWaitsUntilTheFrameEnds) {
  Sandbox box;
  std::string err;
  // The poll comes late in each frame, after a sleep, so that lines written
  // meanwhile are read inside retro_run.
  HostProcess* host =
      startHost(hostLaunch(box, "native_host", "poll off\nevery sleep 30\nevery poll\n"), &err);
  ASSERT_NE(host, nullptr) << err;
  ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));
  for (int i = 0; i < 3; ++i) {
    size_t runs = withPrefix(readLines(box.record), "retro_run ").size();
    EXPECT_TRUE(sendInput(host, "RESET\n", kWaitMs));
    ASSERT_TRUE(waitForRecord(box, "retro_run " + std::to_string(runs + 2) + " ", kWaitMs));
  }
  EXPECT_TRUE(sendInput(host, "QUIT\n", kWaitMs));
  HostResult r = finishHost(host, kWaitMs);
  expectCleanExit(r);
  // recordLines fails the test on a "reentered retro_reset" line.
  std::vector<std::string> calls = entryPoints(recordLines(box));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "retro_reset"), 3);
}

}  // namespace
