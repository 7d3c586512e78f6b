// The last status message of a host that dies of a fault. Built without the
// heap or locks, because it is built inside a crash handler.
#pragma once

#include <cstddef>
#include <cstdint>

// What a crash message says.
struct CrashStatus {
  const char* signal;   // the system's name for the fault: "SIGSEGV", "EXCEPTION_ACCESS_VIOLATION"
  uint64_t code;        // the signal number (POSIX) or the process exit code (Windows)
  uint64_t address;     // written in hexadecimal, "0x" first
  const char* entry;    // the core entry point that was running; null: none
  const char* message;  // the text for the player
};

// Writes {"address":"0x..","code":N,"entry":"..","message":"..","signal":"..",
// "state":"crashed"} into `out`: keys sorted and texts escaped as core_host
// encodes every message (\" \\ \b \f \n \r \t, \u00xx for other control
// bytes, \u003c \u003e \u0026), other bytes as they are. A null entry is
// written as "none". Returns the length, or 0 when the text does not fit in
// `capacity` bytes.
size_t formatCrashStatus(const CrashStatus& crash, char* out, size_t capacity);
