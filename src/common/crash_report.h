// Crash reports: when the core (or the host) dies of a fault, the host's last
// act is one status packet saying what happened and which core entry point
// was running, then the process ends as the system ends it.
#pragma once

#include "platform/platform.h"

// Installs the crash handler of the platform layer. `message` is the text for
// the player; it must stay valid for the whole run. Call once, from the main
// thread, after the packet stream is open.
void installCrashReport(const char* message);

// From now on, until the program ends by itself, a core that ends the
// process through exit() gets one last status message out first:
// {"code":N,"entry":"..","message":"..","state":"exited"} (keys sorted, as
// in the crash report), unless a packet is half written or the stream was
// given up. `message` must stay valid for the whole run. Call once, from
// the main thread, right after the core library is loaded.
void installExitReport(const Library& core, const char* message);

// Names the core entry point being called, for crash reports: set on
// construction, the previous name back on destruction, so nested calls (the
// core's keyboard function inside retro_run) unwind correctly.
struct CoreCall {
  explicit CoreCall(const char* entry);
  ~CoreCall();
  CoreCall(const CoreCall&) = delete;
  CoreCall& operator=(const CoreCall&) = delete;
  const char* previous;
};

// Calls `fn(args...)` as the core entry point `entry`.
template <typename Fn, typename... Args>
auto callCore(const char* entry, Fn fn, Args... args) {
  CoreCall call(entry);
  return fn(args...);
}

// The innermost entry point being called; null when the host is not inside
// the core. Any thread may ask; it names what the thread that calls the core
// is doing.
const char* currentCoreEntry();
