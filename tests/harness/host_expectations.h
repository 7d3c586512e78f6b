// GoogleTest checks on a finished host run, shared by the end-to-end suites.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core_record.h"
#include "harness.h"
#include "process.h"

// The host started, exited by itself with code 0, and wrote a clean packet stream.
inline void expectCleanExit(const HostResult& r) {
  EXPECT_EQ(r.launchError, "");
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  EXPECT_EQ(r.streamError, "");
}

// The host died of the test core's `crash KIND` (or "read": of reading the
// test core's `video bad` frame) while the core entry point
// `entry` ran: its last packet is the one "crashed" message, with `message`
// for the player, the stream before it is clean, and the process ended as the
// system ends such a death.
inline void expectCrashReport(const HostResult& r, const std::string& kind,
                              const std::string& entry, const std::string& message) {
  CrashOutcome outcome;
  ASSERT_TRUE(crashOutcome(kind, &outcome)) << kind;
  EXPECT_EQ(r.launchError, "");
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, outcome.exitCode);
  EXPECT_EQ(r.streamError, "");
  std::vector<std::string> states = statusStates(r.packets);
  EXPECT_EQ(std::count(states.begin(), states.end(), "crashed"), 1);
  ASSERT_FALSE(r.packets.empty());
  ASSERT_EQ(r.packets.back().kind, 3);
  const std::string text = r.packets.back().statusText();
  const std::string key = "{\"address\":\"";
  ASSERT_EQ(text.rfind(key, 0), 0u) << text;
  size_t end = text.find('"', key.size());
  ASSERT_NE(end, std::string::npos) << text;
  // Where the store or read went for "write" and "read"; none for an abort;
  // else the instruction's.
  std::string address = text.substr(key.size(), end - key.size());
  if (kind == "write" || kind == "read") {
    EXPECT_EQ(address, "0x10");
  } else if (kind == "abort") {
    EXPECT_EQ(address, "0x0");
  } else {
    EXPECT_NE(address, "0x0");
  }
  EXPECT_EQ(text.substr(end), "\",\"code\":" + std::to_string(outcome.code) + ",\"entry\":\"" +
                                  entry + "\",\"message\":\"" + message + "\",\"signal\":\"" +
                                  outcome.name + "\",\"state\":\"crashed\"}");
}

// Ways the test core dies, and the entry point each one happens in.
struct CrashCase {
  const char* script;
  const char* input;  // written to the host before its input is closed
  const char* kind;   // of `crash KIND`
  const char* entry;
};
inline constexpr CrashCase kCrashCases[] = {
    {"frame 3 crash write\n", "", "write", "retro_run"},
    {"frame 2 crash abort\n", "", "abort", "retro_run"},
    {"init crash illegal\n", "", "illegal", "retro_init"},
    {"load_game crash divide\n", "", "divide", "retro_load_game"},
    {"reset crash write\n", "RESET\n", "write", "retro_reset"},
};

// For a running host whose core draws every frame: closes the host's output
// as a launcher that goes away does, then checks that the host ends by
// itself (its input still open) with exit code 0, within two frames, and
// unloads and deinitialises the core in order. Frees `host`; every wait
// takes at most timeoutMs.
inline void expectOrderlyStopWhenOutputCloses(HostProcess* host, const std::string& record,
                                              int timeoutMs) {
  if (!closeOutput(host, timeoutMs)) {
    finishHost(host, timeoutMs);
    FAIL() << "the host wrote nothing to close its output on";
  }
  auto runs = [&record] {
    std::vector<std::string> lines = readLines(record);
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return startsWith(l, "retro_run "); });
  };
  auto runsAtClose = runs();
  EXPECT_TRUE(waitForExit(host, timeoutMs)) << "the host outlived its launcher";
  HostResult r = finishHost(host, timeoutMs);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);
  // The frame whose write failed ends, and no other starts.
  EXPECT_LE(runs(), runsAtClose + 2);
  std::vector<std::string> calls = entryPoints(readLines(record));
  ASSERT_GE(calls.size(), 3u);
  EXPECT_TRUE(startsWith(calls[calls.size() - 3], "retro_run ")) << calls[calls.size() - 3];
  EXPECT_EQ(calls[calls.size() - 2], "retro_unload_game");
  EXPECT_EQ(calls.back(), "retro_deinit");
}

// The test core's record of a run whose script sleeps 0 ms in
// retro_unload_game: the unload came within 50 ms of the last retro_run, so
// the host did not wait out the last frame's period first.
inline void expectUnloadRightAfterLastRun(const std::vector<std::string>& lines) {
  std::vector<int64_t> runs = runTimes(lines);
  ASSERT_FALSE(runs.empty());
  int64_t unloaded = lastTimeOf(lines, "slept ");
  ASSERT_GE(unloaded, runs.back());
  EXPECT_LT(unloaded - runs.back(), 50000) << "microseconds from the last frame to the unload";
}

// The mean period between runs `first` and `last` of the test core (indices
// into runTimes) is within 30 % of `ms`: wide enough for a loaded machine,
// the sanitizers and Wine.
inline void expectMeanPeriod(const std::vector<int64_t>& times, size_t first, size_t last,
                             double ms) {
  double mean = meanPeriodMs(times, first, last);
  EXPECT_GT(mean, ms * 0.7) << "runs " << first << " to " << last;
  EXPECT_LT(mean, ms * 1.3) << "runs " << first << " to " << last;
}
