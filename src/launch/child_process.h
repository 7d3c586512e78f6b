// Child processes with piped standard streams: how a launcher (the player,
// the inspector, the end-to-end harness) starts a host. child_process_posix.cc
// (posix_spawn) and child_process_win32.cc (CreateProcessW) each implement all
// of it; CMake compiles exactly one. Texts are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A pipe end or process: a descriptor / pid on POSIX, a HANDLE on Windows.
constexpr intptr_t kNoHandle = -1;

// The exit code waitChild gives for a child that killChild ended: -9 on both
// systems. POSIX kills with SIGKILL (signal 9, given as -9); Windows ends the
// process with exit code 0xFFFFFFF7, -9 as an int. No host exits with it, and
// unlike 259 it is not STILL_ACTIVE, which GetExitCodeProcess gives for a
// process that still runs.
constexpr int kKilledExitCode = -9;

struct ChildProcess {
  intptr_t process = kNoHandle;
  intptr_t stdinPipe = kNoHandle;   // we write
  intptr_t stdoutPipe = kNoHandle;  // we read
  intptr_t stderrPipe = kNoHandle;  // we read
};

// Environment entries added to (or replacing those of) our own environment.
using EnvVars = std::vector<std::pair<std::string, std::string>>;

// Starts `program` with `args` (not including the program itself) and all
// three standard streams on fresh pipes; with `stdinFile` set, standard input
// is that file instead and stdinPipe stays closed. False with *err when it
// cannot start. POSIX: first sets SIGPIPE to be ignored in the whole calling
// process, for good, so that a write to a child that has gone fails
// (writePipe gives false) instead of killing the launcher; the child starts
// with SIGPIPE's default action.
bool spawnChild(const std::string& program, const std::vector<std::string>& args,
                const EnvVars& env, ChildProcess* child, std::string* err,
                const std::string& stdinFile = "");

// Blocking read: the count read, 0 at the end of the stream, -1 on an error.
long long readPipe(intptr_t pipe, void* buffer, size_t capacity);

// Blocking write of every byte. False when the reader has gone or on an error.
bool writePipe(intptr_t pipe, const void* data, size_t size);

// Closes a pipe end (if open) and marks it closed.
void closePipe(intptr_t* pipe);

// Waits up to timeoutMs for the child to end. True with *exitCode when it did
// (POSIX: a child killed by a signal gives -signal); the child is then reaped
// and child->process is kNoHandle. Without a child (never started, or already
// reaped) returns false at once and waits for no other process.
bool waitChild(ChildProcess* child, int timeoutMs, int* exitCode);

// Ends the child at once, with kKilledExitCode; waitChild still has to reap
// it. Does nothing without a child.
void killChild(ChildProcess* child);

// Frees what is left of the child record once it has been reaped.
void releaseChild(ChildProcess* child);

// The directory of the running executable (/proc/self/exe, GetModuleFileNameW).
std::string executableDirectory();

// ".exe" / "" and ".dll" / ".so", and the separator of the system's paths.
const char* executableSuffix();
const char* sharedLibrarySuffix();
char pathSeparator();
