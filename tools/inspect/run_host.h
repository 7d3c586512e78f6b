// A host started by the inspector: its standard output is the stream to
// inspect, its standard input gets the timed command lines, and its
// standard error is kept for host-stderr.txt.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "command_file.h"
#include "launch/host_link.h"

struct HostRun {
  HostLink link;
  std::thread feeder;  // writes the commands at their times
  std::mutex mutex;
  std::condition_variable stopped;
  bool stopping = false;  // guarded by mutex: the feeder gives up its waits
  std::string errPath;
};

// Starts `program` with `paths` and begins feeding `commands` (times counted
// from now); with quitAfterMs > 0, QUIT follows at that time. The host's
// standard error goes to errPath when it ends. False with *err when it cannot
// start.
bool startHostRun(const std::string& program, const std::vector<std::string>& paths,
                  const std::vector<TimedCommand>& commands, uint32_t quitAfterMs,
                  const std::string& errPath, HostRun* run, std::string* err);

// Blocking read of the host's standard output: the count, 0 at its end, -1
// on an error.
long long readHostOutput(HostRun* run, void* buffer, size_t capacity);

// Once its output has ended: stops the feeder, waits up to timeoutMs for the
// exit (killing the host after that), writes errPath and fills *exitCode.
// Returns false when the host had to be killed; *problem is set when errPath
// could not be written.
bool finishHostRun(HostRun* run, int timeoutMs, int* exitCode, std::string* problem);
