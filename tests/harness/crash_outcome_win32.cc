#include "process.h"

namespace {

struct Known {
  const char* kind;
  const char* name;
  uint32_t code;
};

// The exception codes as the system defines them.
const Known kKnown[] = {
    {"write", "EXCEPTION_ACCESS_VIOLATION", 0xC0000005},
    {"read", "EXCEPTION_ACCESS_VIOLATION", 0xC0000005},
    {"illegal", "EXCEPTION_ILLEGAL_INSTRUCTION", 0xC000001D},
    {"divide", "EXCEPTION_INT_DIVIDE_BY_ZERO", 0xC0000094},
    {"abort", "SIGABRT", 3},  // the C runtime's abort() exits with 3
};

}  // namespace

bool crashOutcome(const std::string& kind, CrashOutcome* out) {
  for (const Known& k : kKnown) {
    if (kind != k.kind) continue;
    out->name = k.name;
    out->code = k.code;
    out->exitCode = int(k.code);  // waitChild gives the DWORD exit code as an int
    return true;
  }
  return false;
}
