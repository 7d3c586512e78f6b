// Shared pieces of the end-to-end tests: a run directory with the six paths a
// host takes, the test core's script and record, and readers of the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"

// Generous: a first start under Wine or the sanitizers takes seconds.
constexpr int kWaitMs = 30000;

// A run directory: content, system, save, assets and playlist paths inside
// it (the save directory is nested and not created: the host makes it), the
// script file and the record file of the test core.
struct Sandbox {
  explicit Sandbox(const std::string& coreName = "test_core");
  TempDir dir;
  std::string core, content, system, save, assets, playlist;
  std::string script, record;
};

// Writes `script` and returns the launch of `program` (e.g. "core_host") with
// the six paths and the environment that points the test core at its files.
HostLaunch hostLaunch(const Sandbox& box, const std::string& program, const std::string& script);

// The record file's lines. A script error recorded by the core fails the test.
std::vector<std::string> recordLines(const Sandbox& box);

// The entry points in the record, in order: lines starting with "retro_",
// with the time stamp of "retro_run N t=..." removed.
std::vector<std::string> entryPoints(const std::vector<std::string>& lines);

size_t countPrefix(const std::vector<std::string>& lines, const std::string& prefix);

// The time stamps (microseconds) of the retro_run lines, in order.
std::vector<int64_t> runTimes(const std::vector<std::string>& lines);

// The value of "t=" in one record line; -1 when absent.
int64_t timeOf(const std::string& line);

// A text as the test core quotes it in the record.
std::string recordQuote(const std::string& s);

// A text as a JSON string literal, for paths inside expected status texts.
std::string jsonQuote(const std::string& s);

bool startsWith(const std::string& s, const std::string& prefix);
bool endsWith(const std::string& s, const std::string& suffix);
