// Shared pieces of native_host's end-to-end tests: a run directory with the
// six paths, the test core's script and record, and readers of the record and
// of the diagnostic log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core_record.h"
#include "harness.h"
#include "host_expectations.h"

// Generous: a first start under Wine or the sanitizers takes seconds.
constexpr int kWaitMs = 30000;

// A run directory with the content, system, save, assets and playlist paths,
// and the test core's script and record files.
struct NativeBox {
  explicit NativeBox(const std::string& coreName = "test_core");
  TempDir dir;
  std::string core, content, system, save, assets, playlist;
  std::string script, record;
  std::vector<std::string> args() const;
};

// Writes `script` and returns the launch of native_host with the six paths.
HostLaunch nativeLaunch(const NativeBox& box, const std::string& script);

// The record's lines; a script error, a call off the host's thread or an export
// called from inside retro_run fails the test.
std::vector<std::string> recordOf(const NativeBox& box);

// Waits until the record holds a line starting with `prefix`.
bool waitForRecord(const NativeBox& box, const std::string& prefix, int timeoutMs);

// The record lines starting with `prefix`, in order.
std::vector<std::string> withPrefix(const std::vector<std::string>& lines, const std::string& prefix);

// The diagnostic log split at CR LF (a last piece without CR LF is kept).
std::vector<std::string> logLines(const std::string& log);


// Status texts every successful run shares.
extern const char kStartupStage[];
extern const char kLoadLibraryStage[];
extern const char kBindApiStage[];
extern const char kSystemInfoStage[];
extern const char kCoreInitStage[];
extern const char kInputDeviceStage[];
extern const char kLoadContentStage[];
extern const char kRunning[];
extern const char kStopped[];
extern const char kShutdown[];
extern const char kHostBuildLine[];
