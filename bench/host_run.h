// Running a host (or the plain writer) from a benchmark the way a launcher
// does, through the launch library: real pipes on both systems, so the same
// program measures Linux and the Windows build under Wine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "launch/host_link.h"

// A fresh scratch directory (under the system's temporary directory) holding
// the empty system, save, assets and playlist directories and a content file
// "game.exe". False with *err when it cannot be made.
bool makeBenchDir(const std::string& name, std::string* dir, std::string* err);

// The six paths a host takes: CORE, then the content and directories of `dir`.
std::vector<std::string> hostArgs(const std::string& core, const std::string& dir);

bool writeTextFile(const std::string& path, const std::string& text);
std::string readTextFile(const std::string& path);  // empty when unreadable

struct DrainedRun {
  bool ok = false;  // started, ended by itself with exit code 0
  int exitCode = -1;
  unsigned long long bytes = 0;  // read from its standard output
  double wallSeconds = 0;        // from the start to the end of the stream
  double drainCpuSeconds = -1;   // this process's CPU time meanwhile
  std::string stderrText;
};

// Starts `program`, closes its standard input, reads its standard output to
// the end (handing each piece to onData when given, with the monotonic time
// it arrived), and waits up to a minute for it to end, killing it after that.
// With drainCpu >= 0 the reading runs on that CPU (runOnCpu); the program
// runs where the caller does.
DrainedRun runDrained(const std::string& program, const std::vector<std::string>& args,
                      const EnvVars& env,
                      const std::function<void(const uint8_t*, size_t, int64_t)>& onData = nullptr,
                      int drainCpu = -1);

// The number after " key=" in each line of a record text that starts with
// `prefix`, in order.
std::vector<long long> recordNumbers(const std::string& text, const std::string& prefix,
                                     const std::string& key);

double median(std::vector<double> v);
