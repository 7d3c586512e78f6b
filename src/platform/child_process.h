// Child processes with piped standard streams: how a launcher (the player,
// the inspector, the end-to-end tests, the benchmarks) starts a host.
// child_process_posix.cc (posix_spawn) and child_process_win32.cc
// (CreateProcessW) each implement all of it. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

// The exit code waitChild gives for a child that killChild ended: -9 on both
// systems. POSIX kills with SIGKILL (signal 9, given as -9); Windows ends the
// process with exit code 0xFFFFFFF7, -9 as an int. No host exits with it, and
// unlike 259 it is not STILL_ACTIVE, which GetExitCodeProcess gives for a
// process that still runs.
constexpr int kKilledExitCode = -9;

// A running or ended child: a pid on POSIX, a process HANDLE on Windows. -1
// is "no process" on both.
struct ProcessHandle {
  intptr_t value = -1;
  bool valid() const { return value != -1; }
};

struct ChildProcess {
  ProcessHandle process;
  FileHandle stdinPipe;   // we write
  FileHandle stdoutPipe;  // we read
  FileHandle stderrPipe;  // we read
};

// Environment entries added to (or replacing those of) our own environment.
using EnvVars = std::vector<std::pair<std::string, std::string>>;

// Starts `program` with `args` (not including the program itself) and all
// three standard streams on fresh pipes; with `stdinFile` set, standard input
// is that file instead and stdinPipe stays closed. False with *err when it
// cannot start. POSIX: first sets SIGPIPE to be ignored in the whole calling
// process, for good, so that a write to a child that has gone fails
// (writeAll gives false) instead of killing the launcher; the child starts
// with SIGPIPE's default action. Read and write the pipes with readSome and
// writeAll.
bool spawnChild(const std::string& program, const std::vector<std::string>& args,
                const EnvVars& env, ChildProcess* child, std::string* err,
                const std::string& stdinFile = "");

// Waits up to timeoutMs for the child to end. True with *exitCode when it did
// (POSIX: a child killed by a signal gives -signal); the child is then reaped
// and child->process is invalid. Without a child (never started, or already
// reaped) returns false at once and waits for no other process.
bool waitChild(ChildProcess* child, int timeoutMs, int* exitCode);

// Ends the child at once, with kKilledExitCode; waitChild still has to reap
// it. Does nothing without a child.
void killChild(ChildProcess* child);

// Asks the child to end, so that it can clean up first (POSIX: SIGTERM).
// Windows has no such request for a program without a console window, so
// there it ends the child as killChild does. Does nothing without a child.
void askChildToStop(ChildProcess* child);

// Frees what is left of the child record once it has been reaped: closes
// every pipe still open.
void releaseChild(ChildProcess* child);
