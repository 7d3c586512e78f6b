// Each way native_host ends early: its exit code, its status messages, its
// log lines and what it asked of the core before leaving.
#include <gtest/gtest.h>

#include "native_support.h"

namespace {

std::string errorStatus(const std::string& message) {
  return "{\"state\":\"error\",\"message\":\"" + message + "\"}";
}

// Log lines equal `want`, where a wanted line that ends in ": " is a prefix
// that the system's text follows.
void expectLog(const std::vector<std::string>& got, const std::vector<std::string>& want,
               const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what << ": " << ::testing::PrintToString(got);
  for (size_t i = 0; i < want.size(); ++i) {
    if (endsWith(want[i], ": ")) {
      EXPECT_TRUE(startsWith(got[i], want[i])) << what << ": " << got[i];
      EXPECT_GT(got[i].size(), want[i].size()) << what << ": no system text in " << got[i];
    } else {
      EXPECT_EQ(got[i], want[i]) << what;
    }
  }
}

TEST(NativeExit, FiveArgumentsGiveCode2WithoutALogLine) {
  NativeBox box;
  HostLaunch launch = nativeLaunch(box, "");
  launch.args.pop_back();
  HostResult r = runHost(launch, "", kWaitMs);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.streamError, "");
  EXPECT_EQ(statusTexts(r.packets),
            std::vector<std::string>{errorStatus("Arguments du moteur KESTO invalides")});
  EXPECT_EQ(r.stderrText, "");
  EXPECT_TRUE(readLines(box.record).empty()) << "the core was never loaded";
}

TEST(NativeExit, UnloadableLibraryGivesCode3) {
  NativeBox box;
  HostLaunch launch = nativeLaunch(box, "");
  launch.args[0] = joinPath(box.dir.path, "missing core");
  HostResult r = runHost(launch, "", kWaitMs);
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(statusTexts(r.packets),
            (std::vector<std::string>{kStartupStage, kLoadLibraryStage,
                                      errorStatus("Impossible de charger le core Libretro")}));
  // The loader's text, with the system's reason, goes to the log only.
  expectLog(logLines(r.stderrText),
            {kHostBuildLine, "startup", "load-library",
             "LOAD_LIBRARY_ERROR Failed to load " + launch.args[0] + ": ",
             "KESTO_STAGE=load-library"},
            "missing library");
}

TEST(NativeExit, MissingExportsAreEachNamedAndGiveCode4) {
  // Variants of the test core without some exports, in lookup order.
  struct Case {
    const char* core;
    std::vector<std::string> missing;
  } cases[] = {
      {"test_core_missing_two", {"retro_api_version", "retro_reset"}},
      {"test_core_bare", {"retro_set_controller_port_device", "retro_reset"}},
      {"test_core_no_run", {"retro_run"}},
  };
  for (const Case& c : cases) {
    NativeBox box(c.core);
    HostResult r = runHost(nativeLaunch(box, ""), "", kWaitMs);
    EXPECT_EQ(r.exitCode, 4) << c.core;
    std::vector<std::string> statuses = {kStartupStage, kLoadLibraryStage, kBindApiStage};
    std::vector<std::string> log = {kHostBuildLine, "startup", "load-library", "bind-api"};
    for (const std::string& name : c.missing) {
      statuses.push_back(errorStatus("Export Libretro manquant"));
      log.push_back(name);
      log.push_back("MISSING_EXPORT Failed to find " + name + " procedure in " + box.core + ": ");
    }
    EXPECT_EQ(statusTexts(r.packets), statuses) << c.core;
    expectLog(logLines(r.stderrText), log, c.core);
    // Nothing was called: not even the callbacks were handed over.
    EXPECT_TRUE(entryPoints(recordOf(box)).empty()) << c.core;
  }
}

TEST(NativeExit, RefusedContentGivesCode5AfterDeinit) {
  NativeBox box;
  // The core's own thread still runs when the host leaves (recordOf fails the
  // test when exit handlers run beside it).
  HostResult r = runHost(nativeLaunch(box, "load_result 0\nload_game linger 5000\n"), "", kWaitMs);
  EXPECT_EQ(r.exitCode, 5);
  std::vector<std::string> statuses = statusTexts(r.packets);
  ASSERT_GE(statuses.size(), 2u);
  EXPECT_EQ(statuses[statuses.size() - 2], kLoadContentStage);
  EXPECT_EQ(statuses.back(), errorStatus("Le core a refuse le contenu"));
  std::vector<std::string> log = logLines(r.stderrText);
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"load-content", "LOAD_CONTENT_RETURN=0",
                                      "KESTO_STAGE=load-content"}));
  std::vector<std::string> calls = entryPoints(recordOf(box));
  ASSERT_GE(calls.size(), 2u);
  EXPECT_TRUE(startsWith(calls[calls.size() - 2], "retro_load_game"));
  EXPECT_EQ(calls.back(), "retro_deinit");
}

}  // namespace
