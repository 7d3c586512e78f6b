// The child processes of the platform layer, as the tests include them, with
// what only the tests need to know about how processes end.
#pragma once

#include <cstdint>
#include <string>

#include "platform/child_process.h"

// How the system ends a process that the test core's `crash KIND` kills, or
// "read" for a read of address 0x10 (the test core's `video bad`): the
// fault's name, the number a host reports as its "code", and what waitChild
// gives as exit code. False for an unknown kind. crash_outcome_posix.cc and
// crash_outcome_win32.cc each hold one system's table.
struct CrashOutcome {
  std::string name;
  uint64_t code = 0;
  int exitCode = 0;
};
bool crashOutcome(const std::string& kind, CrashOutcome* out);
