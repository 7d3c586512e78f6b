// GoogleTest checks on a finished host run, shared by the end-to-end suites.
#pragma once

#include <gtest/gtest.h>

#include "core_record.h"
#include "harness.h"

// The host started, exited by itself with code 0, and wrote a clean packet stream.
inline void expectCleanExit(const HostResult& r) {
  EXPECT_EQ(r.launchError, "");
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.streamError, "");
}

// The mean period between runs `first` and `last` of the test core (indices
// into runTimes) is within 30 % of `ms`: wide enough for a loaded machine,
// the sanitizers and Wine.
inline void expectMeanPeriod(const std::vector<int64_t>& times, size_t first, size_t last, double ms) {
  double mean = meanPeriodMs(times, first, last);
  EXPECT_GT(mean, ms * 0.7) << "runs " << first << " to " << last;
  EXPECT_LT(mean, ms * 1.3) << "runs " << first << " to " << last;
}
