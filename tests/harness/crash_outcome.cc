#include "process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

struct Known {
  const char* kind;
  const char* name;
  uint64_t code;
};

#ifdef _WIN32
const Known kKnown[] = {
    {"write", "EXCEPTION_ACCESS_VIOLATION", EXCEPTION_ACCESS_VIOLATION},
    {"read", "EXCEPTION_ACCESS_VIOLATION", EXCEPTION_ACCESS_VIOLATION},
    {"illegal", "EXCEPTION_ILLEGAL_INSTRUCTION", EXCEPTION_ILLEGAL_INSTRUCTION},
    {"divide", "EXCEPTION_INT_DIVIDE_BY_ZERO", EXCEPTION_INT_DIVIDE_BY_ZERO},
    {"abort", "SIGABRT", 3},  // the C runtime's abort() exits with 3
};
// waitChild gives the DWORD exit code as an int.
int exitCodeOf(uint64_t code) { return int(uint32_t(code)); }
#else
const Known kKnown[] = {
    {"write", "SIGSEGV", SIGSEGV},
    {"read", "SIGSEGV", SIGSEGV},
    {"illegal", "SIGILL", SIGILL},
    {"divide", "SIGFPE", SIGFPE},
    {"abort", "SIGABRT", SIGABRT},
};
// waitChild's form of "killed by this signal".
int exitCodeOf(uint64_t code) { return -int(code); }
#endif

}  // namespace

bool crashOutcome(const std::string& kind, CrashOutcome* out) {
  for (const Known& k : kKnown) {
    if (kind != k.kind) continue;
    out->name = k.name;
    out->code = k.code;
    out->exitCode = exitCodeOf(k.code);
    return true;
  }
  return false;
}
