// A core that ends the process itself (exit() after a fatal error of its
// own, as the ScummVM core does) through each host: the launcher gets an
// "exited" message with the code, the entry point and the host's text, and
// the process ends with the core's code.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "host_rows.h"

namespace {

class CoreExit : public testing::TestWithParam<HostRow> {};

TEST_P(CoreExit, IsReportedWithTheCodeAndTheEntryPoint) {
  const HostRow& host = GetParam();
  struct Case {
    const char* script;
    int code;
    const char* entry;
  } cases[] = {
      {"frame 3 exit 7\n", 7, "retro_run"},
      {"load_game exit 1\n", 1, "retro_load_game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Sandbox box;
    HostResult r = runHost(hostLaunch(box, host.program, c.script), "", kWaitMs);
    ASSERT_TRUE(r.exited) << r.launchError;
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_TRUE(r.streamError.empty()) << r.streamError;
    std::vector<std::string> texts = statusTexts(r.packets);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "{\"code\":" + std::to_string(c.code) + ",\"entry\":\"" + c.entry +
                                "\",\"message\":" + jsonQuote(host.coreExitedMessage) +
                                ",\"state\":\"exited\"}");
    EXPECT_EQ(countPrefix(recordLines(box), "exit "), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(BothHosts, CoreExit, testing::ValuesIn(hostRows()), hostRowName);

}  // namespace
