// The POSIX pieces of the shared child-process cases.
#include <sys/wait.h>

#include "launch/child_process.h"

namespace launch_test {

extern const char* const kWaitForALine = "read line";

bool startShell(const std::string& command, ChildProcess* child, std::string* err) {
  return spawnChild("/bin/sh", {"-c", command}, {}, child, err);
}

bool waitUntilEnded(const ChildProcess& child) {
  siginfo_t info{};
  return waitid(P_PID, id_t(child.process), &info, WEXITED | WNOWAIT) == 0;
}

}  // namespace launch_test
