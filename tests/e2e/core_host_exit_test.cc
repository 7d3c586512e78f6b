// core_host's start-up failures: each one's exit code, its standard error line
// and the packets sent before it.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

const char kLoadDll[] =
    "{\"message\":\"Chargement du core DOSBox Pure…\",\"stage\":\"load-dll\",\"state\":\"stage\"}";

TEST(CoreHostExit, FewerThanSixArgumentsPrintUsage) {
  Sandbox box;
  HostLaunch full = hostLaunch(box, "core_host", "");
  for (size_t count : {0u, 1u, 5u}) {
    SCOPED_TRACE(count);
    HostLaunch launch = full;
    launch.args.resize(count);
    HostResult r = runHost(launch, "QUIT\n", kWaitMs);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.stderrText, "usage: host core content system save assets playlist\n");
    EXPECT_EQ(r.stdoutBytes, 0u);
  }
  // Nothing was started: the core was never loaded and no directory was made.
  EXPECT_FALSE(pathExists(box.record));
  EXPECT_FALSE(pathExists(box.save));
}

TEST(CoreHostExit, LibraryThatDoesNotLoad) {
  Sandbox box;
  HostLaunch launch = hostLaunch(box, "core_host", "");
  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing file", joinPath(box.dir.path, std::string("absent_core") + sharedLibrarySuffix())},
      {"not a library", box.script},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    launch.args[0] = c.path;
    HostResult r = runHost(launch, "QUIT\n", kWaitMs);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.stderrText, "");
    EXPECT_EQ(r.streamError, "");
    std::vector<std::string> texts = statusTexts(r.packets);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], kLoadDll);
    // The loader's text: "Failed to load <path as given>: <system's text>".
    std::string prefix = "{\"message\":" + jsonQuote("Impossible de charger le core: Failed to load " +
                                                     c.path + ": ");
    prefix.pop_back();  // the closing quote: the system's text follows
    std::string suffix = "\",\"state\":\"error\"}";
    EXPECT_TRUE(startsWith(texts[1], prefix)) << texts[1];
    EXPECT_TRUE(endsWith(texts[1], suffix)) << texts[1];
    EXPECT_GT(texts[1].size(), prefix.size() + suffix.size()) << "no system text";
  }
}

TEST(CoreHostExit, MissingRequiredExport) {
  Sandbox box("test_core_no_run");
  HostResult r = runHost(hostLaunch(box, "core_host", ""), "QUIT\n", kWaitMs);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 31);
  EXPECT_EQ(r.streamError, "");
  std::vector<std::string> texts = statusTexts(r.packets);
  EXPECT_EQ(texts, std::vector<std::string>{kLoadDll});
  EXPECT_EQ(r.packets.size(), 1u);
  // One line: "missing retro_run Failed to find retro_run procedure in <path>: <text>\n".
  std::string prefix = "missing retro_run Failed to find retro_run procedure in " + box.core + ": ";
  EXPECT_TRUE(startsWith(r.stderrText, prefix)) << r.stderrText;
  EXPECT_GT(r.stderrText.size(), prefix.size() + 1) << "no system text";
  EXPECT_TRUE(endsWith(r.stderrText, "\n"));
  EXPECT_EQ(r.stderrText.find('\n'), r.stderrText.size() - 1) << r.stderrText;
  // The lookup ends start-up before any call into the core.
  EXPECT_EQ(entryPoints(recordLines(box)), std::vector<std::string>{});
}

TEST(CoreHostExit, ContentRefused) {
  Sandbox box;
  // The core's own thread still runs when the host leaves.
  HostResult r = runHost(hostLaunch(box, "core_host", "load_result false\nload_game linger 5000\n"),
                         "QUIT\n", kWaitMs);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(r.stderrText, "");
  EXPECT_EQ(r.streamError, "");
  std::vector<std::string> states = statusStates(r.packets);
  EXPECT_EQ(states, (std::vector<std::string>{"stage", "stage", "core", "stage", "error"}));
  ASSERT_EQ(states.size(), 5u);
  EXPECT_EQ(statusTexts(r.packets)[4], "{\"message\":\"Le core a refusé le contenu DOS.\",\"state\":\"error\"}");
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

}  // namespace
