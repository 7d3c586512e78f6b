// The life of a native_host process: takes over the standard streams, checks
// the command line, loads and binds the core, starts it, runs the frame loop
// and tears down. Announces each stage to the launcher and the log.
#pragma once

namespace native_host {

// Returns the process exit code: 0 after a normal run; 2 for an unusable
// command line (fewer than six paths, or one without a UTF-8 form); 3 when
// the library does not load; 4 when exports are missing; 5 when the core
// refuses the content.
int runNativeHost(int argc, char** argv);

}  // namespace native_host
