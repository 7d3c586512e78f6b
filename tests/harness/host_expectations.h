// GoogleTest checks on a finished host run, shared by the end-to-end suites.
#pragma once

#include <gtest/gtest.h>

#include "harness.h"

// The host started, exited by itself with code 0, and wrote a clean packet stream.
inline void expectCleanExit(const HostResult& r) {
  EXPECT_EQ(r.launchError, "");
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.streamError, "");
}
