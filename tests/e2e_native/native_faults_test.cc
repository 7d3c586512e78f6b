// native_host when things go wrong: a launcher that goes away, a last command
// line without its LF, a RESET read inside the core's frame, and a core that
// dies of a fault.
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
  ASSERT_TRUE(closeOutput(host, kWaitMs));
  size_t runsAtClose = withPrefix(readLines(box.record), "retro_run ").size();
  // Standard input stays open: the broken stream alone ends the run.
  EXPECT_TRUE(waitForExit(host, kWaitMs)) << "the host outlived its launcher";
  HostResult r = finishHost(host, kWaitMs);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);

  std::vector<std::string> lines = recordOf(box);
  // The frame whose write failed ends, and no other starts.
  EXPECT_LE(withPrefix(lines, "retro_run ").size(), runsAtClose + 2);
  std::vector<std::string> calls = entryPoints(lines);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_TRUE(startsWith(calls[calls.size() - 3], "retro_run ")) << calls[calls.size() - 3];
  EXPECT_EQ(calls[calls.size() - 2], "retro_unload_game");
  EXPECT_EQ(calls.back(), "retro_deinit");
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

TEST(NativeFaults, ACrashIsReportedThenTheProcessDiesOfIt) {
  struct Case {
    const char* script;
    const char* input;
    const char* kind;
    const char* entry;
  } cases[] = {
      {"frame 3 crash write\n", "", "write", "retro_run"},
      {"frame 2 crash abort\n", "", "abort", "retro_run"},
      {"init crash illegal\n", "", "illegal", "retro_init"},
      {"load_game crash divide\n", "", "divide", "retro_load_game"},
      // Read at the top of a frame or inside its poll: retro_reset either way.
      {"reset crash write\n", "RESET\n", "write", "retro_reset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    NativeBox box;
    HostResult r = runHost(nativeLaunch(box, c.script), c.input, kWaitMs);
    expectCrashReport(r, c.kind, c.entry, "Le core a plante");
    EXPECT_EQ(withPrefix(recordOf(box), std::string("crash ") + c.kind).size(), 1u);
  }
}

}  // namespace
