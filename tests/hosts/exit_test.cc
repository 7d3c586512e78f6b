// Each way a host ends before its first frame: its exit code, its status
// texts, its standard error and what it asked of the core before leaving.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "host_rows.h"

namespace {

class HostExit : public testing::TestWithParam<HostRow> {};

TEST_P(HostExit, FewerThanSixArguments) {
  const HostRow& row = GetParam();
  Sandbox box;
  HostLaunch full = hostLaunch(box, row.program, "");
  for (size_t count : {0u, 1u, 5u}) {
    SCOPED_TRACE(count);
    HostLaunch launch = full;
    launch.args.resize(count);
    HostResult r = runHost(launch, "QUIT\n", kWaitMs);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, row.usageExit);
    EXPECT_EQ(r.streamError, "");
    EXPECT_EQ(statusTexts(r.packets), row.usageStatuses);
    if (row.usageStatuses.empty()) {
      EXPECT_EQ(r.stdoutBytes, 0u);
    }
    EXPECT_EQ(r.stderrText, row.usageStderr);
  }
  // Nothing was started: the core was never loaded and no directory was made.
  EXPECT_FALSE(pathExists(box.record));
  EXPECT_FALSE(pathExists(box.save));
}

TEST_P(HostExit, LibraryThatDoesNotLoad) {
  const HostRow& row = GetParam();
  Sandbox box;
  HostLaunch launch = hostLaunch(box, row.program, "");
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing file", joinPath(box.dir.path, std::string("absent_core") + sharedLibrarySuffix())},
      {"missing file, a space in its name", joinPath(box.dir.path, "missing core")},
      {"not a library", box.script},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    launch.args[0] = c.path;
    HostResult r = runHost(launch, "QUIT\n", kWaitMs);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, row.libraryExit);
    EXPECT_EQ(r.streamError, "");
    // The loader's text: "Failed to load <path as given>: <system's text>".
    expectMatches(statusTexts(r.packets), row.libraryStatuses(c.path));
    if (row.quietStderr) {
      EXPECT_EQ(r.stderrText, "");
    } else {
      EXPECT_TRUE(matchesWithHoles(r.stderrText, row.libraryLog(c.path))) << r.stderrText;
    }
  }
  EXPECT_FALSE(pathExists(box.record));
}

TEST_P(HostExit, MissingRequiredExports) {
  const HostRow& row = GetParam();
  for (const MissingExports& c : row.missingExports) {
    SCOPED_TRACE(c.core);
    Sandbox box(c.core);
    HostResult r = runHost(hostLaunch(box, row.program, ""), "QUIT\n", kWaitMs);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, row.missingExportExit);
    EXPECT_EQ(r.streamError, "");
    std::vector<std::string> statuses = row.missingExportStatuses(c.names);
    EXPECT_EQ(statusTexts(r.packets), statuses);
    EXPECT_EQ(r.packets.size(), statuses.size());
    EXPECT_TRUE(matchesWithHoles(r.stderrText, row.missingExportStderr(c.names, box.core)))
        << r.stderrText;
    // The lookup ends start-up before any call into the core: not even the
    // callbacks were handed over.
    EXPECT_EQ(entryPoints(recordLines(box)), std::vector<std::string>{});
  }
}

TEST_P(HostExit, ContentRefusedEndsAfterDeinit) {
  const HostRow& row = GetParam();
  Sandbox box;
  // The core's own thread still runs when the host leaves.
  HostResult r = runHost(hostLaunch(box, row.program, "load_result false\nload_game linger 5000\n"),
                         "QUIT\n", kWaitMs);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, row.refusedExit);
  EXPECT_EQ(r.streamError, "");
  EXPECT_EQ(statusStates(r.packets), row.refusedStates);
  std::vector<std::string> texts = statusTexts(r.packets);
  ASSERT_GE(texts.size(), row.refusedLastTexts.size());
  EXPECT_EQ(std::vector<std::string>(texts.end() - long(row.refusedLastTexts.size()), texts.end()),
            row.refusedLastTexts);
  if (row.quietStderr) {
    EXPECT_EQ(r.stderrText, "");
  } else {
    EXPECT_TRUE(endsWith(r.stderrText, row.refusedStderrEnd)) << r.stderrText;
  }
  // The core is deinitialised, with no frame and no unload, and the host ends
  // without running exit handlers beside the core's thread (recordLines fails
  // the test on a destructors_under_thread line).
  std::vector<std::string> lines = recordLines(box);
  EXPECT_EQ(countPrefix(lines, "lingering "), 1u);
  std::vector<std::string> calls = entryPoints(lines);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_TRUE(startsWith(calls[calls.size() - 2], "retro_load_game ")) << calls[calls.size() - 2];
  EXPECT_EQ(calls.back(), "retro_deinit");
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostExit, testing::ValuesIn(hostRows()), hostRowName);

}  // namespace
