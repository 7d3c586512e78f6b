// core_host's standard input: QUIT and RESET, the other command lines, an
// over-long line, and a launcher that closes the pipe.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

void expectCleanStop(const HostResult& r) {
  EXPECT_EQ(r.launchError, "");
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.streamError, "");
  std::vector<std::string> states = statusStates(r.packets);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), "stopped");
}

// Each retro_reset is applied before a frame (the test core reports a call
// made from inside retro_run or from another thread as a failure).
void expectResetsBeforeFrames(const std::vector<std::string>& calls) {
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] != "retro_reset") continue;
    ASSERT_LT(i + 1, calls.size());
    EXPECT_TRUE(startsWith(calls[i + 1], "retro_run ") || calls[i + 1] == "retro_reset")
        << calls[i + 1];
  }
}

TEST(CoreHostCommands, ResetAndQuitTakeTrailingWords) {
  Sandbox box;
  std::string err;
  HostProcess* host = startHost(hostLaunch(box, "core_host", ""), &err);
  ASSERT_NE(host, nullptr) << err;
  ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));
  // Wrong case and unknown words are ignored: still running afterwards.
  EXPECT_TRUE(sendInput(host, "reset\nQuit\nquit\nRESETX\nQUITTING\n", kWaitMs));
  EXPECT_FALSE(waitForStatus(host, "stopped", 300));
  EXPECT_TRUE(sendInput(host, "RESET 1\r\n  RESET\t\nQUIT now\n", kWaitMs));
  HostResult r = finishHost(host, kWaitMs);
  expectCleanStop(r);
  std::vector<std::string> calls = entryPoints(recordLines(box));
  EXPECT_EQ(countPrefix(calls, "retro_reset"), 2u);
  expectResetsBeforeFrames(calls);
  EXPECT_EQ(calls.back(), "retro_deinit");
}

TEST(CoreHostCommands, ResetWithoutRetroResetDoesNothing) {
  Sandbox box("test_core_bare");
  HostResult r = runHost(hostLaunch(box, "core_host", ""), "RESET\nRESET\nQUIT\n", kWaitMs);
  expectCleanStop(r);
}

// Key, mouse and save-state lines go through without disturbing the run.
TEST(CoreHostCommands, OtherCommandLinesKeepTheRunGoing) {
  Sandbox box;
  std::string state = joinPath(box.dir.path, "slot 1.state");
  std::string input = "K 65 1 97 0\nM 1 2 0 0 5 5 1\nK 65 0 97 0 extra\nM 1 2 3\nK\n" +
                      std::string("STATE_SAVE ") + state + "\nSTATE_LOAD " + state +
                      "\nSTATE_SAVE\nQUIT\n";
  std::string err;
  HostProcess* host = startHost(hostLaunch(box, "core_host", "every video 2 2\n"), &err);
  ASSERT_NE(host, nullptr) << err;
  ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));
  EXPECT_TRUE(sendInput(host, input, kWaitMs));
  HostResult r = finishHost(host, kWaitMs);
  expectCleanStop(r);
  EXPECT_GT(countPackets(r.packets, 1), 0u);
  EXPECT_EQ(entryPoints(recordLines(box)).back(), "retro_deinit");
}

// A line too long for the reader's buffer is dropped up to its LF; the reader
// then goes on, so the QUIT behind it still works. A line that just fits is
// read as usual.
TEST(CoreHostCommands, OverlongLineIsDroppedAndReadingGoesOn) {
  const size_t kLimit = 1048576;  // text and LF
  struct Case {
    const char* what;
    std::string line;
    size_t resets;
  } cases[] = {
      // "RESET" padded with blanks, 1,048,575 bytes before the LF: fits.
      {"fits", "RESET" + std::string(kLimit - 1 - 5, ' ') + "\n", 1},
      // The tail "RESET" must not turn into a command of its own.
      {"one byte over", std::string(kLimit + 1 - 5, 'x') + "RESET\n", 0},
      {"three times the limit", std::string(3 * kLimit, 'y') + "RESET\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    std::string err;
    HostProcess* host = startHost(hostLaunch(box, "core_host", ""), &err);
    ASSERT_NE(host, nullptr) << err;
    ASSERT_TRUE(waitForStatus(host, "running", kWaitMs));
    EXPECT_TRUE(sendInput(host, c.line, kWaitMs));
    EXPECT_TRUE(sendInput(host, "QUIT\n", kWaitMs));
    // Keep the pipe open: the QUIT alone must end the run.
    EXPECT_TRUE(waitForStatus(host, "stopped", kWaitMs));
    HostResult r = finishHost(host, kWaitMs);
    expectCleanStop(r);
    EXPECT_EQ(countPrefix(entryPoints(recordLines(box)), "retro_reset"), c.resets);
  }
}

}  // namespace
