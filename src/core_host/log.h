// The core's log on standard error. The log function handed to the core
// formats one line and queues it; a writer thread of its own takes lines off
// the queue and writes them. A full queue drops the line and counts it, so a
// launcher that does not read standard error loses log lines, never frames.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "contracts/libretro.h"

namespace core_host {

// A formatted message is cut to this many bytes; the level prefix comes on top.
constexpr size_t kLogMessageBytes = 1024;
// Room for one line as queued: prefix, message, cut marker.
constexpr size_t kLogLineBytes = kLogMessageBytes + 32;
constexpr size_t kLogQueueLines = 128;
// What popLogLine may produce at once: a drop notice, a line, two LFs.
constexpr size_t kLogOutputBytes = kLogLineBytes + 64;

// Formats one line without its LF: "[DEBUG] ", "[INFO] ", "[WARN] ",
// "[ERROR] " or "[LEVEL n] ", then the message printf-style. A message longer
// than kLogMessageBytes is cut (at a UTF-8 boundary) and ends in "...". Line
// breaks at the end are dropped; any other control byte becomes a space, so
// the result is one line. A null format gives an empty message. Returns the
// length written to `out` (which holds kLogLineBytes).
size_t formatLogLine(char* out, int level, const char* format, va_list args);

// Lines waiting for the writer, oldest first. Plain data: the caller locks.
struct LogQueue {
  struct Line {
    uint64_t droppedBefore;  // lines lost between the previous line and this one
    size_t length;
    char text[kLogLineBytes];
  };
  Line lines[kLogQueueLines];
  size_t first = 0;
  size_t count = 0;
  uint64_t dropped = 0;  // lost since the newest queued line
};

// Queues a copy of text[0..length) (cut to kLogLineBytes). False when the
// queue is full: the line is dropped and counted.
bool pushLogLine(LogQueue* queue, const char* text, size_t length);

// Takes the oldest line into `out` (kLogOutputBytes) with its LF, preceded by
// a "[HOST] n log lines dropped" line where lines were lost before it; with
// no line left, only that notice for lines lost at the end. Returns the
// length, 0 when there is nothing to write.
size_t popLogLine(LogQueue* queue, char* out);

// The log function for GET_LOG_INTERFACE; starts the writer thread on the
// first call. Safe from any thread, as is the function it returns.
RetroLogPrintfFn coreLogFunction();

// Waits up to timeoutMs for every queued line to be written. For the frame
// thread before the process ends; returns at once when nothing was logged.
void flushCoreLog(int timeoutMs);

}  // namespace core_host
