// Running kesto_play in the tests: started through the launch library with
// its standard output read line by line on the link's thread, so a test can
// wait for what the player reports.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "launch/host_link.h"

struct PlayRun {
  HostLink link;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> lines;  // of standard output, without LF
  std::string partial;             // the end of the output, not yet a whole line
  bool ended = false;
};

// Starts the program with the arguments and environment. False with *err.
bool startPlay(PlayRun* run, const std::string& program, const std::vector<std::string>& args,
               const EnvVars& env, std::string* err);

// Waits until a line of standard output contains `text` (counting those
// already there) and returns it; empty after timeoutMs or at the end of output.
std::string waitForLine(PlayRun* run, const std::string& text, int timeoutMs);

// Waits up to timeoutMs for the exit (killing it after that). True with
// *exitCode when it ended by itself; *stderrText gets its standard error.
bool finishPlay(PlayRun* run, int timeoutMs, int* exitCode, std::string* stderrText);
