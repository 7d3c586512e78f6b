// End-to-end harness: starts a host program through real pipes, feeds its
// standard input, reads standard output and standard error on threads of their
// own (so the host never blocks on a full pipe), decodes the packet stream and
// collects the exit code. Every wait takes a timeout; a host still running at
// the end of its timeout is killed and reported as timed out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "decoder/packet_decoder.h"
#include "process.h"

struct HostLaunch {
  std::string program;            // full path of the executable
  std::vector<std::string> args;  // after the program name
  EnvVars env;                    // added to the inherited environment
  // False: standard error is left unread, as by a launcher that ignores it;
  // the host finds the pipe full once it has written a pipe's worth.
  bool readStderr = true;
  // Set: standard input is this file instead of a pipe of ours.
  std::string stdinFile;
};

struct HostResult {
  std::string launchError;  // non-empty when the program could not be started
  bool exited = false;
  bool timedOut = false;  // killed by the harness
  int exitCode = -1;
  std::string stderrText;
  std::vector<DecodedPacket> packets;
  // When each packet was decoded, in microseconds after the start; the
  // harness reads steadily, so this follows the host's writes closely.
  std::vector<int64_t> arrivalMicros;
  uint64_t stdoutBytes = 0;
  std::string streamError;  // non-empty when stdout was not a clean packet stream
};

struct HostProcess;

// Starts the host. Null with *err when it cannot be started.
HostProcess* startHost(const HostLaunch& launch, std::string* err);

// Writes bytes to the host's standard input. False when the host stopped
// reading; a write still blocked after timeoutMs kills the host.
bool sendInput(HostProcess* host, const std::string& bytes, int timeoutMs);

// Closes the host's standard input.
void closeInput(HostProcess* host);

// Stops reading the host's standard output and closes our end of it, as a
// launcher that goes away does: the host's next write finds the pipe broken.
// Our reader closes the pipe when its current read returns, so the host must
// be writing. True once it is closed; false after timeoutMs.
bool closeOutput(HostProcess* host, int timeoutMs);

// Waits until a status packet whose "state" is `state` has arrived (counting
// those already there). False after timeoutMs or once stdout ended without it.
bool waitForStatus(HostProcess* host, const std::string& state, int timeoutMs);

// The status texts received so far.
std::vector<std::string> statusesSoFar(HostProcess* host);

// How many packets have arrived so far.
size_t packetsSoFar(HostProcess* host);

// Waits until a packet at index `from` or later satisfies `match` (called
// under the harness's lock, so it must be quick and not call back in).
// Returns its index, or -1 after timeoutMs or once stdout ended without one.
long long waitForPacket(HostProcess* host, size_t from,
                        const std::function<bool(const DecodedPacket&)>& match, int timeoutMs);

// Waits up to timeoutMs for the host to end by itself, its standard input
// still open. True when it has ended.
bool waitForExit(HostProcess* host, int timeoutMs);

// Closes standard input, waits up to timeoutMs for the exit (killing the host
// after that), collects everything and frees `host`.
HostResult finishHost(HostProcess* host, int timeoutMs);

// startHost + sendInput + finishHost in one.
HostResult runHost(const HostLaunch& launch, const std::string& input, int timeoutMs);

// ---- Reading results ------------------------------------------------------------------

// The payload texts of the status packets (kind 3), in order.
std::vector<std::string> statusTexts(const std::vector<DecodedPacket>& packets);

// The value of the "state" key of a status text; empty when there is none.
std::string statusState(const std::string& json);

// A number member of a flat status text; NaN when missing.
double statusNumber(const std::string& json, const std::string& key);

// A text member of a flat status text, unescaped; empty when missing.
std::string statusValue(const std::string& json, const std::string& key);

// The "state" values of all status packets, in order.
std::vector<std::string> statusStates(const std::vector<DecodedPacket>& packets);

size_t countPackets(const std::vector<DecodedPacket>& packets, uint8_t kind);

// ---- Files and paths -------------------------------------------------------------------

// The directory holding the test executable, and with it the hosts and cores.
std::string binaryDir();
std::string joinPath(const std::string& dir, const std::string& name);
std::string programPath(const std::string& name);        // adds ".exe" on Windows
std::string sharedLibraryPath(const std::string& name);  // adds ".so" / ".dll"

// A fresh directory under the system's temporary directory, removed with its
// contents when the value goes out of scope.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

bool makeDirectories(const std::string& path);
bool pathExists(const std::string& path);
bool writeTextFile(const std::string& path, const std::string& text);
bool readTextFile(const std::string& path, std::string* text);

// The lines of a text file without their LF; empty when it cannot be read.
std::vector<std::string> readLines(const std::string& path);

// The SHA-256 of `bytes` as 64 lowercase hex digits.
std::string sha256Hex(const std::string& bytes);

// The FNV-1a hash of `bytes` as eight hex digits: the test core records the
// content bytes it was handed this way.
std::string fnv1aHex(const std::string& bytes);
