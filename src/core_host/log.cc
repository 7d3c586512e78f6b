/*
 * Formats the core's log messages and writes them to standard error from a detached thread.
 * coreLog builds the line in a stack buffer on the calling thread, then holds the mutex just long
 * enough to copy it into a ring queue and wakes writeLines, which pops and writes one line at a
 * time. Until coreLogFunction has run, gWriter is null and flushCoreLog has nothing to wait for.
 * The count of lost lines travels with the next queued line, so the notice appears where the gap
 * is.
 */
#include "core_host/log.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/platform.h"

namespace core_host {

namespace {

constexpr std::string_view kCutMarker = "...";

// Does no bounds check: the caller's buffer must have room. Returns the new end, so that calls can
// be chained.
size_t appendText(char* out, size_t at, std::string_view text) {
  std::memcpy(out + at, text.data(), text.size());
  return at + text.size();
}

// The longest value takes 20 characters with its sign, so 24 suffice. to_chars writes no NUL,
// hence the length from the returned pointer.
size_t appendNumber(char* out, size_t at, long long value) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return appendText(out, at, std::string_view(digits, size_t(end - digits)));
}

// The longest prefix, "[LEVEL -2147483648] ", is 20 bytes; with the 3 of the cut marker it fits
// the 32 that kLogLineBytes adds to the message.
size_t appendLevel(char* out, int level) {
  switch (level) {
    case RETRO_LOG_DEBUG: return appendText(out, 0, "[DEBUG] ");
    case RETRO_LOG_INFO: return appendText(out, 0, "[INFO] ");
    case RETRO_LOG_WARN: return appendText(out, 0, "[WARN] ");
    case RETRO_LOG_ERROR: return appendText(out, 0, "[ERROR] ");
    default: {
      size_t at = appendNumber(out, appendText(out, 0, "[LEVEL "), level);
      return appendText(out, at, "] ");
    }
  }
}

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The queue and the writer thread. Allocated once and never freed: the
// detached writer may still be inside a write when the process ends.
struct LogWriter {
  std::mutex mutex;
  std::condition_variable work;  // a line or a drop notice waits
  std::condition_variable idle;  // the writer finished a write
  // Covers the time when a line has left the queue but is not yet written; without it flushCoreLog
  // could return before the last line is out.
  bool writing = false;
  LogQueue queue;
};

std::once_flag gStartOnce;
std::atomic<LogWriter*> gWriter{nullptr};

void writeLines(LogWriter* w) {
  char out[kLogOutputBytes];
  std::unique_lock<std::mutex> lock(w->mutex);
  for (;;) {
    w->work.wait(lock, [w] { return w->queue.count > 0 || w->queue.dropped > 0; });
    size_t length = popLogLine(&w->queue, out);
    w->writing = true;
    // The write may block for as long as nobody reads standard error; with the mutex released,
    // coreLog can still queue or drop lines meanwhile.
    lock.unlock();
    // A failed write loses the line; nothing else depends on it.
    writeAll(stderrHandle(), out, length);
    lock.lock();
    w->writing = false;
    w->idle.notify_all();
  }
}

void coreLog(int level, const char* format, ...) {
  LogWriter* w = gWriter.load();
  if (w == nullptr) return;
  char line[kLogLineBytes];
  va_list args;
  va_start(args, format);
  size_t length = formatLogLine(line, level, format, args);
  va_end(args);
  {
    std::lock_guard<std::mutex> lock(w->mutex);
    pushLogLine(&w->queue, line, length);
  }
  w->work.notify_one();
}

}  // namespace

size_t formatLogLine(char* out, int level, const char* format, va_list args) {
  size_t at = appendLevel(out, level);
  if (format == nullptr) return at;
  // One byte more than is kept, to see whether the cut splits a character.
  char message[kLogMessageBytes + 2];
  // The return value is the full length even when the buffer was too small, which is how a cut is
  // noticed.
  int full = std::vsnprintf(message, sizeof message, format, args);
  if (full < 0) return appendText(out, at, "(unprintable message)");
  size_t length = std::min(size_t(full), kLogMessageBytes);
  // Example: after 1023 one-byte characters, a two-byte one has its second byte at message[1024].
  // That is a continuation byte, so length steps back from 1024 to 1023 and the whole character
  // goes.
  bool cut = size_t(full) > kLogMessageBytes;
  // A cut never leaves half a UTF-8 sequence behind.
  if (cut) {
    while (length > 0 && isContinuationByte(message[length])) --length;
  }
  while (!cut && length > 0 && (message[length - 1] == '\n' || message[length - 1] == '\r'))
    --length;
  for (size_t i = 0; i < length; ++i) {
    // Unsigned, because with a signed char the UTF-8 bytes from 0x80 up would be negative and be
    // blanked as control bytes.
    unsigned char c = static_cast<unsigned char>(message[i]);
    out[at + i] = (c < 0x20 && c != '\t') || c == 0x7F ? ' ' : message[i];
  }
  at += length;
  return cut ? appendText(out, at, kCutMarker) : at;
}

bool pushLogLine(LogQueue* queue, const char* text, size_t length) {
  if (queue->count == kLogQueueLines) {
    ++queue->dropped;
    return false;
  }
  LogQueue::Line& line = queue->lines[(queue->first + queue->count) % kLogQueueLines];
  // The count moves from the queue to this line, so each loss is reported once.
  line.droppedBefore = queue->dropped;
  queue->dropped = 0;
  line.length = std::min(length, kLogLineBytes);
  std::memcpy(line.text, text, line.length);
  ++queue->count;
  return true;
}

size_t popLogLine(LogQueue* queue, char* out) {
  uint64_t lost = queue->count > 0 ? queue->lines[queue->first].droppedBefore : queue->dropped;
  size_t at = 0;
  if (lost > 0) {
    at = appendNumber(out, appendText(out, 0, "[HOST] "), static_cast<long long>(lost));
    at = appendText(out, at, lost == 1 ? " log line dropped\n" : " log lines dropped\n");
  }
  if (queue->count == 0) {
    queue->dropped = 0;
    return at;
  }
  const LogQueue::Line& line = queue->lines[queue->first];
  at = appendText(out, at, std::string_view(line.text, line.length));
  out[at++] = '\n';
  queue->first = (queue->first + 1) % kLogQueueLines;
  --queue->count;
  return at;
}

RetroLogPrintfFn coreLogFunction() {
  std::call_once(gStartOnce, [] {
    LogWriter* w = new LogWriter;
    gWriter.store(w);
    // Never joined: it ends with the process.
    std::thread(writeLines, w).detach();
  });
  return coreLog;
}

void flushCoreLog(int timeoutMs) {
  LogWriter* w = gWriter.load();
  if (w == nullptr) return;
  std::unique_lock<std::mutex> lock(w->mutex);
  // A pending drop notice counts as unwritten too. If the writer is stuck in a write, the wait
  // simply ends at the timeout.
  w->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                   [w] { return w->queue.count == 0 && w->queue.dropped == 0 && !w->writing; });
}

}  // namespace core_host
