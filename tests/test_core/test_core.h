// The scriptable libretro test core: shared declarations of its pieces.
// The script language is described in README.md beside this file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/platform.h"

// Exports: C linkage, visible from outside the shared library. The build
// defines KESTO_DLL_EXPORT for Windows, where visibility attributes do nothing.
#if defined(KESTO_DLL_EXPORT)
#define KESTO_EXPORT extern "C" __declspec(dllexport)
#else
#define KESTO_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// ---- Operating-system pieces (os_pieces.cc) ------------------------------------------
// Also from the platform layer: sleepMillis and currentThreadId.

// Value of an environment variable as UTF-8; empty when unset.
std::string readEnvVar(const char* name);

// Whole file as bytes into *out. False when it cannot be read.
bool readFileText(const std::string& path, std::string* out);

// Opens `path` (UTF-8) for appending in binary mode; null on failure.
FILE* openAppendFile(const std::string& path);

// Writes straight to the operating system's standard output handle (fd 1 on
// POSIX, GetStdHandle(STD_OUTPUT_HANDLE) on Windows), past the C runtime.
void rawWriteStdout(const std::string& bytes);

// Monotonic microseconds from an arbitrary origin.
int64_t nowMicros();

// CPU time (user and system) of the whole process so far, in microseconds;
// -1 when the system does not say.
int64_t processCpuMicros();

// ---- Calls from the host (test_core.cc) -----------------------------------------

// Records `line` for a call the host makes into the core through a function
// the core handed over, marking one from another thread (wrong_thread) or
// from inside retro_run (reentered): the hosts make such calls between frames.
void recordHostCall(const std::string& line);

// ---- Record (record.cc) ------------------------------------------------------------

// Opens the record file (appending). An empty path disables recording.
void openRecord(const std::string& path);

// Appends one line (a LF is added) and flushes, so a killed host loses nothing.
void recordLine(const std::string& line);

// `s` between double quotes, with \\ \" \n \r \t and \xHH for other control
// bytes; bytes from 0x80 up are kept as they are (UTF-8 stays readable).
std::string quoted(const std::string& s);
