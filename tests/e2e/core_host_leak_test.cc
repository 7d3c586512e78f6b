// core_host leaves through _Exit, past the leak checker's own run at exit; a
// sanitizer build checks for leaks there instead, and this shows that a leak
// at that point fails the run the way the other tests see it.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

TEST(CoreHostLeaks, ALeakFailsTheNormalExitOfASanitizerBuild) {
#ifndef KESTO_HOSTS_CHECK_LEAKS
  GTEST_SKIP() << "the hosts are built without a leak checker";
#endif
  // The core loses a block in retro_deinit, the last moment before the exit.
  Sandbox box;
  HostResult r = runHost(hostLaunch(box, "core_host", "deinit leak 12345\n"), "QUIT\n", kWaitMs);
  EXPECT_FALSE(r.timedOut);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.stderrText.find("LeakSanitizer"), std::string::npos) << r.stderrText;
  EXPECT_NE(r.stderrText.find("12345 byte"), std::string::npos) << r.stderrText;
  EXPECT_EQ(countPrefix(recordLines(box), "leaked bytes=12345"), 1u);
}

}  // namespace
