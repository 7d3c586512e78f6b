// Shared pieces of the end-to-end tests of both hosts: a run directory with
// the six paths a host takes, the test core's script and record, and readers
// of the record and of native_host's diagnostic log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core_record.h"
#include "harness.h"
#include "host_expectations.h"

// Generous: a first start under Wine or the sanitizers takes seconds.
constexpr int kWaitMs = 30000;

// A run directory: content, system, save, assets and playlist paths inside
// it (the save directory is nested and not created: the host makes it), the
// script file and the record file of the test core. Paths hold spaces and
// accents, so each host shows it passes them through unchanged.
struct Sandbox {
  explicit Sandbox(const std::string& coreName = "test_core");
  TempDir dir;
  std::string core, content, system, save, assets, playlist;
  std::string script, record;
};

// Writes `script` and returns the launch of `program` ("core_host" or
// "native_host") with the six paths and the environment that points the test
// core at its files.
HostLaunch hostLaunch(const Sandbox& box, const std::string& program, const std::string& script);

// The record file's lines. A script error, a call off the host's thread, an
// export called from inside retro_run or exit handlers run beside a core's
// thread, as the core records them, fail the test.
std::vector<std::string> recordLines(const Sandbox& box);

// Asks `done` every 5 ms until it holds (true) or kWaitMs have passed (false).
bool waitFor(const std::function<bool()>& done);

// Waits up to timeoutMs until the record holds a line starting with `prefix`.
bool waitForRecord(const Sandbox& box, const std::string& prefix, int timeoutMs);

size_t countPrefix(const std::vector<std::string>& lines, const std::string& prefix);

// The lines starting with `prefix`, in order.
std::vector<std::string> withPrefix(const std::vector<std::string>& lines,
                                    const std::string& prefix);

// A text as a JSON string literal, for paths inside expected status texts.
std::string jsonQuote(const std::string& s);

// native_host's diagnostic log split at CR LF (a last piece without CR LF is kept).
std::vector<std::string> logLines(const std::string& log);
