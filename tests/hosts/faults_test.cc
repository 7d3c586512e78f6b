// Each host when things go wrong: a launcher that goes away, a last command
// line without its LF, a core whose thread outlives retro_deinit, and a core
// that dies of a fault, also in the middle of converting its frame.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "host_rows.h"

namespace {

class HostFaults : public testing::TestWithParam<HostRow> {};

TEST_P(HostFaults, ALauncherThatClosesTheStreamEndsTheRunInOrder) {
  Sandbox box;
  std::string err;
  // A frame every 1/60 s keeps the host writing.
  HostProcess* host = startHost(hostLaunch(box, GetParam().program, "every video 8 8\n"), &err);
  ASSERT_NE(host, nullptr) << err;
  ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));
  expectOrderlyStopWhenOutputCloses(host, box.record, kWaitMs);
  recordLines(box);  // no script error, no call off the host's thread
}

// Written before the host reads anything, and once it runs: the unfinished
// line is held until the launcher closes its end, then counts.
TEST_P(HostFaults, ALastLineWithoutLineFeedCounts) {
  const HostRow& row = GetParam();
  for (bool whileRunning : {false, true}) {
    SCOPED_TRACE(whileRunning ? "sent while running" : "sent at once");
    Sandbox box;
    HostResult r;
    if (!whileRunning) {
      r = runHost(hostLaunch(box, row.program, ""), "K 65 1 97 0\nQUIT", kWaitMs);
    } else {
      std::string err;
      HostProcess* host = startHost(hostLaunch(box, row.program, ""), &err);
      ASSERT_NE(host, nullptr) << err;
      ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));
      EXPECT_TRUE(sendInput(host, "QUIT", kWaitMs));
      r = finishHost(host, kWaitMs);
    }
    expectCleanExit(r);
    std::vector<std::string> texts = statusTexts(r.packets);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), row.stopped);
  }
}

// The core's worker is still in the core's code when retro_deinit returns:
// the library must stay mapped until the process is gone.
TEST_P(HostFaults, ACoreThreadStillRunningAfterDeinitEndsCleanly) {
  Sandbox box;
  HostResult r =
      runHost(hostLaunch(box, GetParam().program, "deinit linger 5000\n"), "QUIT\n", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> texts = statusTexts(r.packets);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), GetParam().stopped);
  EXPECT_EQ(countPrefix(recordLines(box), "lingering "), 1u);
}

// The core hands over a frame at a bad address: the fault hits while the
// frame is converted, before any byte of its packet is out, so the report
// still has a clean stream to go on.
TEST_P(HostFaults, AFaultWhileAFrameIsConvertedIsReported) {
  Sandbox box;
  HostLaunch launch =
      hostLaunch(box, GetParam().program, "every video 8 8\nframe 3 video bad 64 48\n");
  HostResult r = runHost(launch, "", kWaitMs);
  expectCrashReport(r, "read", "retro_run", GetParam().crashMessage);
  EXPECT_EQ(countPackets(r.packets, 1), 3u);  // the frames before it
  EXPECT_EQ(countPrefix(recordLines(box), "video bad "), 1u);
}

TEST_P(HostFaults, ACrashIsReportedThenTheProcessDiesOfIt) {
  for (const CrashCase& c : kCrashCases) {
    SCOPED_TRACE(c.script);
    Sandbox box;
    HostResult r = runHost(hostLaunch(box, GetParam().program, c.script), c.input, kWaitMs);
    expectCrashReport(r, c.kind, c.entry, GetParam().crashMessage);
    EXPECT_EQ(countPrefix(recordLines(box), std::string("crash ") + c.kind), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostFaults, testing::ValuesIn(hostRows()), hostRowName);

}  // namespace
