// The child-process layer lives in the launch library; tests include it under
// this name, with what only the tests need to know about how processes end.
#pragma once

#include <cstdint>
#include <string>

#include "launch/child_process.h"

// How the system ends a process that the test core's `crash KIND` kills, or
// "read" for a read of address 0x10 (the test core's `video bad`): the
// fault's name, the number a host reports as its "code", and what waitChild
// gives as exit code. False for an unknown kind.
struct CrashOutcome {
  std::string name;
  uint64_t code = 0;
  int exitCode = 0;
};
bool crashOutcome(const std::string& kind, CrashOutcome* out);
