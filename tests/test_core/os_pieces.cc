// The test core's operating-system pieces, over the platform layer.
#include <vector>

#include "test_core.h"

std::string readEnvVar(const char* name) { return environmentVariable(name); }

bool readFileText(const std::string& path, std::string* out) {
  std::vector<uint8_t> bytes;
  std::string err;
  if (!readWholeFile(path, &bytes, &err)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

FILE* openAppendFile(const std::string& path) { return openCFile(path, "ab"); }

void rawWriteStdout(const std::string& bytes) {
  // A closed or redirected stdout is the host's business.
  writeAll(stdoutHandle(), bytes.data(), bytes.size());
}

int64_t nowMicros() { return monotonicNanos() / 1000; }

int64_t processCpuMicros() {
  int64_t nanos = processCpuNanos();
  return nanos < 0 ? -1 : nanos / 1000;
}
