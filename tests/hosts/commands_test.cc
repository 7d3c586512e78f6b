// What each host makes of the end of its standard input.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "host_rows.h"

namespace {

class HostCommands : public testing::TestWithParam<HostRow> {};

// The end of standard input is not a QUIT, whether it comes before the host
// reads anything or once it runs: the frame loop runs on until the core asks
// to shut down.
TEST_P(HostCommands, EndOfInputIsNoQuit) {
  const HostRow& row = GetParam();
  for (bool whileRunning : {false, true}) {
    SCOPED_TRACE(whileRunning ? "closed while running" : "closed at once");
    Sandbox box;
    HostLaunch launch = hostLaunch(box, row.program, "frame 30 env SHUTDOWN null\n");
    HostResult r;
    if (!whileRunning) {
      r = runHost(launch, "", kWaitMs);
    } else {
      std::string err;
      HostProcess* host = startHost(launch, &err);
      ASSERT_NE(host, nullptr) << err;
      ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));
      closeInput(host);
      r = finishHost(host, kWaitMs);
    }
    expectCleanExit(r);
    std::vector<std::string> texts = statusTexts(r.packets);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), row.stopped);
    EXPECT_EQ(countPrefix(entryPoints(recordLines(box)), "retro_run "), 30u);
  }
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostCommands, testing::ValuesIn(hostRows()), hostRowName);

}  // namespace
