// POSIX side of the test core's operating-system pieces.
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "test_core.h"

std::string readEnvVar(const char* name) {
  const char* v = getenv(name);
  return v ? v : "";
}

bool readFileText(const std::string& path, std::string* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  // Cleared only once the file is open, so a failed open leaves *out as it was, while a failed
  // read leaves the bytes read so far and returns false.
  out->clear();
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

FILE* openAppendFile(const std::string& path) { return fopen(path.c_str(), "ab"); }

void rawWriteStdout(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(1, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;  // a closed or redirected stdout is the host's business
    // write may take fewer bytes than asked, so the next round goes on from the first unwritten
    // byte.
    done += size_t(n);
  }
}

int64_t nowMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

void sleepMillis(uint32_t ms) {
  // nanosleep needs the nanosecond part below one second, hence the split: 1500 ms becomes 1 s and
  // 500000000 ns.
  timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  // A signal ends nanosleep early and leaves the remaining time in ts, so the next call sleeps
  // just the rest.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

uint64_t currentThreadId() { return uint64_t(pthread_self()); }

int64_t processCpuMicros() {
  timespec ts;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return -1;
  return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
