// The two host programs side by side, for the end-to-end tests that check the
// same behaviour in each: one row per host with what that host says and does
// in its own words (core_host's sorted JSON, native_host's own texts and
// log, exit codes, accepted rates).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A core variant with exports left out, and the names a host reports missing.
struct MissingExports {
  const char* core;
  std::vector<std::string> names;
};

struct HostRow {
  const char* program;

  // The messages of an orderly run.
  std::string stopped;
  // The message of a crash and of a core that ends the process, for the player.
  std::string crashMessage;
  std::string coreExitedMessage;
  // save_memory_error for `operation` on `path` with the system's `message`.
  std::string (*saveMemoryError)(const std::string& operation, const std::string& path,
                                 const std::string& message);

  // Standard error holds only what the core writes there: the host itself
  // writes nothing to it on a normal run nor when the core cannot be loaded.
  bool quietStderr;
  // The save directory is made, with its parents, before the core is loaded.
  bool makesSaveDirectory;

  // Start-up with the script `startScript`: every status text up to the
  // stop, the calls into the core before the first frame, and standard
  // error when it is not quiet. `content` is the content path as given.
  std::string startScript;
  std::vector<std::string> (*startStatuses)(const std::string& content);
  std::vector<std::string> (*startCalls)(const std::string& content);
  std::string (*startLog)(const std::string& content);

  // Fewer than six arguments: exit code, status texts and standard error.
  int usageExit;
  std::vector<std::string> usageStatuses;
  std::string usageStderr;

  // A core library that cannot be loaded from `path`. Texts may hold holes
  // for the system's text (see expectMatches).
  int libraryExit;
  std::vector<std::string> (*libraryStatuses)(const std::string& path);
  std::string (*libraryLog)(const std::string& path);

  // Cores without required exports: the cases and, for one of them (`core`
  // is the library's path), the texts.
  int missingExportExit;
  std::vector<MissingExports> missingExports;
  std::vector<std::string> (*missingExportStatuses)(const std::vector<std::string>& names);
  std::string (*missingExportStderr)(const std::vector<std::string>& names,
                                     const std::string& core);

  // Content the core refuses: exit code, the states of the status texts,
  // the last texts and how standard error ends.
  int refusedExit;
  std::vector<std::string> refusedStates;
  std::vector<std::string> refusedLastTexts;
  std::string refusedStderrEnd;

  // Frame rates a running core announces that the host refuses (the period
  // stays), and start-up rates that leave 60 frames per second.
  std::vector<std::string> refusedRunningRates;
  std::vector<std::string> refusedStartRates;
  // The host tears down right after the last frame when QUIT ends the run,
  // as it does when the core asks to shut down.
  bool unloadsRightAfterQuit;
};

// core_host, then native_host.
const std::vector<HostRow>& hostRows();

// Names the parameterised test by its host's program.
std::string hostRowName(const testing::TestParamInfo<HostRow>& info);

// Shows a row by its program in GoogleTest's messages.
void PrintTo(const HostRow& row, std::ostream* os);

// In an expected text, kHole stands for the system's own text: one or more
// characters other than CR and LF, which differ between systems.
inline constexpr char kHole = '\x01';

// `text` equals `pattern`, each kHole in it matched as above.
bool matchesWithHoles(const std::string& text, const std::string& pattern);

// The texts match the patterns, one by one.
void expectMatches(const std::vector<std::string>& texts, const std::vector<std::string>& patterns);
