// core_host when things go wrong: a launcher that goes away, a last command
// line without its LF, and a core that dies of a fault.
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
  ASSERT_TRUE(closeOutput(host, kWaitMs));
  size_t runsAtClose = countPrefix(readLines(box.record), "retro_run ");
  // Standard input stays open: the broken stream alone ends the run.
  EXPECT_TRUE(waitForExit(host, kWaitMs)) << "the host outlived its launcher";
  HostResult r = finishHost(host, kWaitMs);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);

  std::vector<std::string> lines = recordLines(box);
  // The frame whose write failed ends, and no other starts.
  EXPECT_LE(countPrefix(lines, "retro_run "), runsAtClose + 2);
  std::vector<std::string> calls = entryPoints(lines);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_TRUE(startsWith(calls[calls.size() - 3], "retro_run ")) << calls[calls.size() - 3];
  EXPECT_EQ(calls[calls.size() - 2], "retro_unload_game");
  EXPECT_EQ(calls.back(), "retro_deinit");
}

TEST(CoreHostFaults, ALastLineWithoutLineFeedCounts) {
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "core_host", ""), "K 65 1 97 0\nQUIT", kWaitMs);
  expectCleanExit(r);
  std::vector<std::string> states = statusStates(r.packets);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), "stopped");
}

TEST(CoreHostFaults, ACrashIsReportedThenTheProcessDiesOfIt) {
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
      {"reset crash write\n", "RESET\n", "write", "retro_reset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Sandbox box;
    HostResult r = runHost(hostLaunch(box, "core_host", c.script), c.input, kWaitMs);
    expectCrashReport(r, c.kind, c.entry, "Le core a planté");
    EXPECT_EQ(countPrefix(recordLines(box), std::string("crash ") + c.kind), 1u);
  }
}

}  // namespace
