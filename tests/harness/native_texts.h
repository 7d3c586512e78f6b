// native_host's status texts that every successful run shares, and the build
// line that opens its log, as the launcher receives them.
#pragma once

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
