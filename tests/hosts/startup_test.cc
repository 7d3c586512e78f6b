// Each host from start to stop: the status texts of each stage, the order of
// the calls into the core, and standard error (nothing from core_host, the
// diagnostic log line for line from native_host).
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "host_rows.h"

namespace {

class HostStartup : public testing::TestWithParam<HostRow> {};

TEST_P(HostStartup, AnnouncesEachStageAndStopsOnQuit) {
  const HostRow& row = GetParam();
  Sandbox box;
  std::string err;
  HostProcess* host = startHost(hostLaunch(box, row.program, row.startScript), &err);
  ASSERT_NE(host, nullptr) << err;
  // QUIT only once running and a few frames in, so the run is known to have
  // gone on until told.
  EXPECT_TRUE(waitForStatus(host, "running", kWaitMs));
  EXPECT_TRUE(waitForRecord(box, "retro_run 3 ", kWaitMs));
  EXPECT_FALSE(waitForStatus(host, "stopped", 200));
  EXPECT_TRUE(sendInput(host, "QUIT\n", kWaitMs));
  HostResult r = finishHost(host, kWaitMs);

  expectCleanExit(r);
  EXPECT_EQ(statusTexts(r.packets), row.startStatuses(box.content));
  EXPECT_EQ(r.stderrText, row.quietStderr ? "" : row.startLog(box.content));

  std::vector<std::string> calls = entryPoints(recordLines(box));
  std::vector<std::string> startup = row.startCalls(box.content);
  ASSERT_GT(calls.size(), startup.size() + 3);
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + long(startup.size())), startup);
  // Frames in between, then the reverse of arming.
  for (size_t i = startup.size(); i + 2 < calls.size(); ++i) {
    EXPECT_TRUE(startsWith(calls[i], "retro_run ")) << calls[i];
  }
  EXPECT_EQ(calls[calls.size() - 2], "retro_unload_game");
  EXPECT_EQ(calls.back(), "retro_deinit");
  if (row.makesSaveDirectory) {
    EXPECT_TRUE(pathExists(box.save)) << "the save directory, with its parents";
  }
}

TEST_P(HostStartup, ExtraArgumentsAreIgnored) {
  const HostRow& row = GetParam();
  Sandbox box;
  HostLaunch launch = hostLaunch(box, row.program, "");
  launch.args.push_back("--seventh");
  launch.args.push_back("eighth");
  HostResult r = runHost(launch, "QUIT\n", kWaitMs);
  expectCleanExit(r);
  if (row.quietStderr) {
    EXPECT_EQ(r.stderrText, "");
  }
  std::vector<std::string> texts = statusTexts(r.packets);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), row.stopped);
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostStartup, testing::ValuesIn(hostRows()), hostRowName);

}  // namespace
