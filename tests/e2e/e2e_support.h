// Shared pieces of the end-to-end tests: a run directory with the six paths a
// host takes, the test core's script and record, and readers of the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core_record.h"
#include "harness.h"
#include "host_expectations.h"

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

size_t countPrefix(const std::vector<std::string>& lines, const std::string& prefix);

// A text as a JSON string literal, for paths inside expected status texts.
std::string jsonQuote(const std::string& s);
