// GoogleTest checks on a finished host run, shared by the end-to-end suites.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"

// The host started, exited by itself with code 0, and wrote a clean packet stream.
inline void expectCleanExit(const HostResult& r) {
  EXPECT_EQ(r.launchError, "");
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.streamError, "");
}

// The host died of the test core's `crash KIND` while the core entry point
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
  // Where the store went for "write"; none for an abort; else the instruction's.
  std::string address = text.substr(key.size(), end - key.size());
  if (kind == "write") {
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
