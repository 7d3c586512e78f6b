// A whole run through the link, with a shell standing in for the host.
#include <csignal>

#include <gtest/gtest.h>

#include "launch/host_link.h"

namespace {

constexpr int kWaitMs = 10000;

// What a run handed to the stream's taker.
struct Taken {
  std::string bytes;
  int ends = 0;           // calls with size 0
  bool afterEnd = false;  // a piece came after the end
};

HostStart shell(const std::string& command, Taken* taken, bool keepReading = true) {
  HostStart start{"/bin/sh", {"-c", command}, {}};
  start.onStream = [taken, keepReading](const uint8_t* data, size_t size) {
    if (size == 0)
      ++taken->ends;
    else if (taken->ends > 0)
      taken->afterEnd = true;
    taken->bytes.append(reinterpret_cast<const char*>(data), size);
    return keepReading;
  };
  return start;
}

TEST(RunHostToEnd, GivesTheInputTheStreamTheCodeAndStandardError) {
  Taken taken;
  HostEnd end;
  std::string err;
  // More input than a pipe holds, so the writing and the reading overlap.
  std::string input(1 << 20, 'k');
  HostStart start = shell("cat; echo done >&2; exit 7", &taken);
  ASSERT_TRUE(runHostToEnd(start, input, kWaitMs, &end, &err)) << err;
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exitCode, 7);
  EXPECT_EQ(end.stderrText, "done\n");
  EXPECT_EQ(taken.bytes, input);
  EXPECT_EQ(taken.ends, 1);
  EXPECT_FALSE(taken.afterEnd);
}

TEST(RunHostToEnd, KillsAHostThatNeitherReadsNorEnds) {
  // The input fills the pipe, so the writing thread is blocked when the time
  // is up: the kill has to let it go.
  Taken taken;
  HostEnd end;
  std::string err;
  HostStart start = shell("exec sleep 600", &taken);
  ASSERT_TRUE(runHostToEnd(start, std::string(1 << 20, 'k'), 50, &end, &err)) << err;
  EXPECT_FALSE(end.exited);
  EXPECT_EQ(end.exitCode, kKilledExitCode);
  EXPECT_EQ(taken.ends, 1);
}

TEST(RunHostToEnd, ATakerThatStopsClosesTheStream) {
  // The shell writes for ever; once the stream is closed, its next write
  // ends it by SIGPIPE.
  Taken taken;
  HostEnd end;
  std::string err;
  HostStart start = shell("while :; do echo x; done", &taken, false);
  ASSERT_TRUE(runHostToEnd(start, "", kWaitMs, &end, &err)) << err;
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exitCode, -SIGPIPE);
  EXPECT_EQ(taken.ends, 1);
}

TEST(RunHostToEnd, ClosedStandardErrorFailsTheHostsWrites) {
  Taken taken;
  HostEnd end;
  std::string err;
  // The shell writes once its input arrives, which is after the close.
  HostStart start = shell("trap '' PIPE; read line; echo lost >&2 || exit 5", &taken);
  start.stderrUse = StderrUse::kClose;
  ASSERT_TRUE(runHostToEnd(start, "go\n", kWaitMs, &end, &err)) << err;
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exitCode, 5);
  EXPECT_EQ(end.stderrText, "");
}

TEST(RunHostToEnd, AProgramThatCannotStartIsAnError) {
  Taken taken;
  HostEnd end;
  std::string err;
  HostStart start = shell("", &taken);
  start.program = "/nonexistent/host";
  EXPECT_FALSE(runHostToEnd(start, "", kWaitMs, &end, &err));
  EXPECT_NE(err.find("/nonexistent/host"), std::string::npos) << err;
  EXPECT_EQ(taken.ends, 0);
}

}  // namespace
