// The Windows pieces of the shared child-process cases.
#include <windows.h>

#include "platform/child_process.h"

namespace child_test {

// `set /p` waits for a line on standard input, which stays open as an unwritten pipe.
extern const char* const kWaitForALine = "set /p line=";

bool startShell(const std::string& command, ChildProcess* child, std::string* err) {
  char system[MAX_PATH];
  UINT n = GetSystemDirectoryA(system, MAX_PATH);
  // On success the count leaves out the terminator; a buffer too small gives the size needed
  // instead, so both ends of the range mean failure.
  if (n == 0 || n >= MAX_PATH) {
    *err = "no system directory";
    return false;
  }
  return spawnChild(std::string(system, n) + "\\cmd.exe", {"/c", command}, {}, child, err);
}

// Waiting consumes nothing: the handle stays open and waitChild can still read the code. Gives up
// after 10 seconds.
bool waitUntilEnded(const ChildProcess& child) {
  return WaitForSingleObject(reinterpret_cast<HANDLE>(child.process.value), 10000) == WAIT_OBJECT_0;
}

}  // namespace child_test
