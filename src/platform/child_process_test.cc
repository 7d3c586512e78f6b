// Cases both child-process implementations must pass: what a wait may reap
// and what a killed child's code is. The shell each one runs is in
// child_process_posix_test.cc / child_process_win32_test.cc.
#include "platform/child_process.h"

#include <gtest/gtest.h>

namespace child_test {

// Defined per system.
extern const char* const kWaitForALine;  // a shell command that waits for a line of input
bool startShell(const std::string& command, ChildProcess* child, std::string* err);
// Blocks until the child has ended, leaving it to be reaped.
bool waitUntilEnded(const ChildProcess& child);

namespace {

constexpr int kWaitMs = 10000;

TEST(ChildProcess, ASecondWaitReapsNoOtherChild) {
  ChildProcess first, second;
  std::string err;
  ASSERT_TRUE(startShell("exit 3", &first, &err)) << err;
  ASSERT_TRUE(startShell("exit 5", &second, &err)) << err;
  int code = -1;
  ASSERT_TRUE(waitChild(&first, kWaitMs, &code));
  EXPECT_EQ(code, 3);
  EXPECT_FALSE(first.process.valid());

  // With the second child ended and not yet reaped, the first one is gone:
  // a second wait for it ends at once, gives no code and leaves the second.
  ASSERT_TRUE(waitUntilEnded(second));
  code = -1;
  EXPECT_FALSE(waitChild(&first, kWaitMs, &code));
  EXPECT_EQ(code, -1);
  killChild(&first);  // nothing left to kill
  ASSERT_TRUE(waitChild(&second, kWaitMs, &code));
  EXPECT_EQ(code, 5);
  releaseChild(&first);
  releaseChild(&second);
}

TEST(ChildProcess, AKilledChildGivesTheKilledCode) {
  ChildProcess child;
  std::string err;
  ASSERT_TRUE(startShell(kWaitForALine, &child, &err)) << err;
  killChild(&child);
  int code = 0;
  ASSERT_TRUE(waitChild(&child, kWaitMs, &code));
  EXPECT_EQ(code, kKilledExitCode);
  releaseChild(&child);
}

}  // namespace
}  // namespace child_test
