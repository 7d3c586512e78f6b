// The core's log through the function core_host hands out: formatted lines on
// standard error, and a launcher that never reads standard error loses log
// lines but no frame.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// The test core calls the log function with its text as the format and the
// arguments "ARG" and 42.
TEST(CoreHostLog, LinesReachStandardErrorFormatted) {
  Sandbox box;
  std::string script =
      "set_environment env GET_LOG_INTERFACE log\n"
      "init log 1 \"init %s %d\\n\"\n"
      "load_game log 2 \"two\\nlines\"\n"
      "frame 2 log 3 @fill:3000:x\n"
      "frame 3 log 0 \"last %s\"\n"
      "frame 3 env SHUTDOWN null\n";
  HostResult r = runHost(hostLaunch(box, "core_host", script), "", kWaitMs);
  expectCleanExit(r);
  EXPECT_EQ(r.stderrText,
            "[INFO] init ARG 42\n"
            "[WARN] two lines\n"
            "[ERROR] " +
                std::string(1024, 'x') +
                "...\n"
                "[DEBUG] last ARG\n");
  EXPECT_EQ(countPrefix(recordLines(box), "log level="), 4u);
}

// Standard error is never read: once its pipe is full the writer thread
// waits, the queue fills and lines are dropped, while every frame still goes
// out on time and the host ends as soon as it is told to.
TEST(CoreHostLog, UnreadStandardErrorCostsLinesNotFrames) {
  Sandbox box;
  constexpr int kFrames = 90;
  std::string script = "set_environment env GET_LOG_INTERFACE log\nevery video 4 4\n";
  // About 600 KB of log a second, far more than a pipe holds.
  for (int i = 0; i < 10; ++i) script += "every log 1 @fill:1000:x\n";
  script += "frame " + std::to_string(kFrames) + " env SHUTDOWN null\n";
  HostLaunch launch = hostLaunch(box, "core_host", script);
  launch.readStderr = false;
  HostResult r = runHost(launch, "", kWaitMs);
  expectCleanExit(r);
  EXPECT_EQ(countPackets(r.packets, 1), size_t(kFrames));
  std::vector<int64_t> t = runTimes(recordLines(box));
  ASSERT_EQ(t.size(), size_t(kFrames));
  // 89 periods of 1/60 s; a frame thread held up by the log would take far longer.
  double seconds = double(t.back() - t.front()) / 1e6;
  EXPECT_LT(seconds, 89.0 / 60.0 * 1.5);
}

}  // namespace
