// The POSIX pieces of the shared child-process cases.
#include <sys/wait.h>

#include <csignal>

#include <gtest/gtest.h>

#include "platform/child_process.h"

namespace child_test {

// `extern` is needed on the definition too: a const at namespace scope is otherwise local to its
// file, and the shared cases could not link to it.
extern const char* const kWaitForALine = "read line";

bool startShell(const std::string& command, ChildProcess* child, std::string* err) {
  return spawnChild("/bin/sh", {"-c", command}, {}, child, err);
}

// WNOWAIT leaves the ended child waitable, so waitChild can still collect its exit code
// afterwards.
bool waitUntilEnded(const ChildProcess& child) {
  siginfo_t info{};
  return waitid(P_PID, id_t(child.process.value), &info, WEXITED | WNOWAIT) == 0;
}

}  // namespace child_test

namespace {

TEST(ChildProcess, AskedToStopEndsBySigterm) {
  ChildProcess child;
  std::string err;
  ASSERT_TRUE(child_test::startShell(child_test::kWaitForALine, &child, &err)) << err;
  askChildToStop(&child);
  int code = 0;
  ASSERT_TRUE(waitChild(&child, 10000, &code));
  // The shell dies of the signal instead of exiting, so the code is the negated signal number, -15
  // on Linux.
  EXPECT_EQ(code, -SIGTERM);
  releaseChild(&child);
}

}  // namespace
