// core_host when things go wrong: a launcher that goes away, a last command
// line without its LF, a core whose thread outlives retro_deinit, and a core
// that dies of a fault, also in the middle of converting its frame.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

TEST(CoreHostFaults, ALauncherThatClosesTheStreamEndsTheRunInOrder) {
  Sandbox box;
  std::string err;
  // A frame every 1/60 s keeps the host writing.
  HostProcess* host = startHost(hostLaunch(box, "core_host", "every video 8 8\n"), &err);
  ASSERT_NE(host, nullptr) << err;
  ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));
  expectOrderlyStopWhenOutputCloses(host, box.record, kWaitMs);
  recordLines(box);  // no script error, no call off the frame thread
}

TEST(CoreHostFaults, ALastLineWithoutLineFeedCounts) {
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "core_host", ""), "K 65 1 97 0\nQUIT", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> states = statusStates(r.packets);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), "stopped");
}

// The core's worker is still in the core's code when retro_deinit returns:
// the library must stay mapped until the process is gone.
TEST(CoreHostFaults, ACoreThreadStillRunningAfterDeinitEndsCleanly) {
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "core_host", "deinit linger 5000\n"), "QUIT\n", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> states = statusStates(r.packets);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), "stopped");
  EXPECT_EQ(countPrefix(recordLines(box), "lingering "), 1u);
}

// The core hands over a frame at a bad address: the fault hits while the
// frame is converted, before its packet is written.
TEST(CoreHostFaults, AFaultWhileAFrameIsConvertedIsReported) {
  Sandbox box;
  HostResult r =
      runHost(hostLaunch(box, "core_host", "every video 8 8\nframe 3 video bad 64 48\n"), "", kWaitMs);
  expectCrashReport(r, "read", "retro_run", "Le core a planté");
  EXPECT_EQ(countPackets(r.packets, 1), 3u);  // the frames before it
  EXPECT_EQ(countPrefix(recordLines(box), "video bad "), 1u);
}

TEST(CoreHostFaults, ACrashIsReportedThenTheProcessDiesOfIt) {
  for (const CrashCase& c : kCrashCases) {
    SCOPED_TRACE(c.script);
    Sandbox box;
    HostResult r = runHost(hostLaunch(box, "core_host", c.script), c.input, kWaitMs);
    expectCrashReport(r, c.kind, c.entry, "Le core a planté");
    EXPECT_EQ(countPrefix(recordLines(box), std::string("crash ") + c.kind), 1u);
  }
}

}  // namespace
