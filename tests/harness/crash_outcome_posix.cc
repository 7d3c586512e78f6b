/*
 * Looks a crash kind up in a fixed table of signals; an unknown kind returns false and leaves *out
 * untouched.
 */
#include <csignal>

#include "process.h"

namespace {

struct Known {
  const char* kind;
  const char* name;
  int signal;
};

const Known kKnown[] = {
    {"write", "SIGSEGV", SIGSEGV}, {"read", "SIGSEGV", SIGSEGV},  {"illegal", "SIGILL", SIGILL},
    {"divide", "SIGFPE", SIGFPE},  {"abort", "SIGABRT", SIGABRT},
};

}  // namespace

bool crashOutcome(const std::string& kind, CrashOutcome* out) {
  for (const Known& k : kKnown) {
    if (kind != k.kind) continue;
    out->name = k.name;
    out->code = uint64_t(k.signal);
    // SIGSEGV, 11 on Linux, gives code 11 and exitCode -11.
    out->exitCode = -k.signal;  // waitChild's form of "killed by this signal"
    return true;
  }
  return false;
}
