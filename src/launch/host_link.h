// A host as a launcher holds it: the process with its three pipes, its
// standard error drained on a thread of its own (a host that logs must never
// block on a full pipe), command lines written whole, and an end that never
// hangs. The packet stream is read by a thread of the link, handed to the
// caller piece by piece, or by the caller itself, on the thread it chooses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"

// Takes each piece of the stream as it arrives, on the link's reading
// thread, and once more with size 0 when the reading ends. Returning false
// stops the reading and closes our end of the stream at once, as a launcher
// that goes away does: the host's next write to it fails.
using StreamSink = std::function<bool(const uint8_t* data, size_t size)>;

// What becomes of the host's standard error.
enum class StderrUse {
  kDrain,        // read on a thread of the link, kept for hostStderr
  kLeaveUnread,  // as a careless launcher: the host blocks once the pipe is full
  kClose,        // our end closed at once: the host's writes to it fail
};

struct HostStart {
  std::string program;            // full path of the host executable
  std::vector<std::string> args;  // after the program name: the six paths
  EnvVars env;                    // added to the inherited environment
  size_t stderrKeep = 0;          // bytes of standard error kept, the latest; 0 keeps all
  std::string stdinFile{};        // set: the host reads this file as its standard input
  StderrUse stderrUse = StderrUse::kDrain;
  // Set: a thread of the link reads the stream to its end and hands it here.
  // Unset: the caller reads it with readHostStream.
  StreamSink onStream{};
  size_t streamReadSize = 64 * 1024;  // the most one read for onStream takes
};

struct HostLink {
  ChildProcess child;
  std::thread errDrain;
  std::thread streamDrain;  // runs onStream
  std::mutex inputMutex;    // one writer at a time on standard input
  std::mutex errMutex;      // guards errText
  std::string errText;
  size_t errKeep = 0;
  bool ended = false;  // reaped; exitCode holds its code
  int exitCode = -1;
};

// Starts the host with fresh pipes and begins draining its standard error.
// False with *err when it cannot be started; *link then needs no release.
bool launchHost(const HostStart& start, HostLink* link, std::string* err);

// Writes bytes to the host's standard input; any thread may call it, and
// concurrent calls do not interleave. False once the input is closed, the
// host stopped reading or on an error.
bool writeToHost(HostLink* link, const void* data, size_t size);

// Writes `line` and a LF.
bool sendLine(HostLink* link, const std::string& line);

// Closes the host's standard input (waits for a write in progress).
void closeHostInput(HostLink* link);

// Blocking read of the packet stream: the count, 0 at its end, -1 on an error.
// One reader thread at a time, and only for a host started without onStream.
long long readHostStream(HostLink* link, void* buffer, size_t capacity);

// What the host wrote to its standard error so far (its latest stderrKeep
// bytes when that was set); after releaseHost, all of it.
std::string hostStderr(HostLink* link);

// Waits up to timeoutMs for the host to end. True with *exitCode once it has
// (later calls give the same code at once). Called from one thread at a time.
bool waitHost(HostLink* link, int timeoutMs, int* exitCode);

// Ends the host at once; waitHost still reaps it.
void killHost(HostLink* link);

// Asks the host to end so that it can clean up first (askChildToStop);
// waitHost still reaps it.
void askHostToStop(HostLink* link);

// Closes the input, waits up to timeoutMs for the host to end and kills it
// after that. True when it ended by itself; *exitCode is its code either way
// (kKilledExitCode for a host that was killed, also when it could not be
// reaped within 10 seconds of the kill).
bool endHost(HostLink* link, int timeoutMs, int* exitCode);

// Once the host has ended (waitHost or endHost gave true, or it was killed
// and reaped) and the stream has been read to its end or will not be read
// again: joins the link's threads and closes everything left.
void releaseHost(HostLink* link);

// How a host run ended.
struct HostEnd {
  bool exited = false;  // it ended by itself within the time it was given
  int exitCode = -1;    // its exit code; kKilledExitCode when it was killed
  std::string stderrText;
};

// The end of every run: waits up to timeoutMs for the host to end by itself,
// its input left as it is (close it first for a host that stops at the end
// of its input), and kills it after that; then closes the input, lets the
// link's reading threads meet the ends of their pipes and releases the link.
// A write to the host from another thread fails from then on.
HostEnd finishHostLink(HostLink* link, int timeoutMs);

// A whole run: starts the host (start.onStream must be set), writes `input`
// on a thread of its own and closes the input after it, and finishes as
// finishHostLink does within timeoutMs. False with *err when the host cannot
// be started.
bool runHostToEnd(const HostStart& start, const std::string& input, int timeoutMs, HostEnd* end,
                  std::string* err);

// The last `count` lines of `text` (LF or CR LF ends a line; a last line
// without one counts), without their line ends, oldest first.
std::vector<std::string> lastLines(const std::string& text, size_t count);
