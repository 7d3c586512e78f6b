// native_host when things go wrong: a launcher that goes away, a last command
// line without its LF, a RESET read inside the core's frame, a core whose
// thread outlives retro_deinit, and a core that dies of a fault, also in the
// middle of converting its frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "native_support.h"

namespace {

TEST(NativeFaults, ALauncherThatClosesTheStreamEndsTheRunInOrder) {
  NativeBox box;
  std::string err;
  // A frame every 1/60 s keeps the host writing.
  HostProcess* host = startHost(nativeLaunch(box, "every video 8 8\n"), &err);
  ASSERT_NE(host, nullptr) << err;
  ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));
  expectOrderlyStopWhenOutputCloses(host, box.record, kWaitMs);
  recordOf(box);  // no script error, no call off the host's thread
}

TEST(NativeFaults, ALastLineWithoutLineFeedCounts) {
  NativeBox box;
  std::string err;
  HostProcess* host = startHost(nativeLaunch(box, ""), &err);
  ASSERT_NE(host, nullptr) << err;
  ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));
  // Held, unfinished, until the launcher closes its end.
  EXPECT_TRUE(sendInput(host, "QUIT", kWaitMs));
  HostResult r = finishHost(host, kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> texts = statusTexts(r.packets);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), kStopped);
}

// The core's worker is still in the core's code when retro_deinit returns:
// the library must stay mapped until the process is gone.
TEST(NativeFaults, ACoreThreadStillRunningAfterDeinitEndsCleanly) {
  NativeBox box;
  HostResult r = runHost(nativeLaunch(box, "deinit linger 5000\n"), "QUIT\n", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> texts = statusTexts(r.packets);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), kStopped);
  EXPECT_EQ(withPrefix(recordOf(box), "lingering ").size(), 1u);
}

TEST(NativeFaults, ResetReadInsideAFrameWaitsUntilTheFrameEnds) {
  NativeBox box;
  std::string err;
  // The poll comes late in each frame, after a sleep, so that lines written
  // meanwhile are read inside retro_run.
  HostProcess* host = startHost(nativeLaunch(box, "poll off\nevery sleep 30\nevery poll\n"), &err);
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
  // recordOf fails the test on a "reentered retro_reset" line.
  std::vector<std::string> calls = entryPoints(recordOf(box));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "retro_reset"), 3);
}

// The core hands over a frame at a bad address: the fault hits while the
// frame is converted, before any byte of its packet is out, so the report
// still has a clean stream to go on.
TEST(NativeFaults, AFaultWhileAFrameIsConvertedIsReported) {
  NativeBox box;
  HostResult r = runHost(nativeLaunch(box, "every video 8 8\nframe 3 video bad 64 48\n"), "", kWaitMs);
  expectCrashReport(r, "read", "retro_run", "Le core a plante");
  EXPECT_EQ(countPackets(r.packets, 1), 3u);  // the frames before it
  EXPECT_EQ(withPrefix(recordOf(box), "video bad ").size(), 1u);
}

TEST(NativeFaults, ACrashIsReportedThenTheProcessDiesOfIt) {
  for (const CrashCase& c : kCrashCases) {
    SCOPED_TRACE(c.script);
    NativeBox box;
    HostResult r = runHost(nativeLaunch(box, c.script), c.input, kWaitMs);
    expectCrashReport(r, c.kind, c.entry, "Le core a plante");
    EXPECT_EQ(withPrefix(recordOf(box), std::string("crash ") + c.kind).size(), 1u);
  }
}

}  // namespace
