// The diagnostic log on standard error (host.logOut): one line per event,
// each ending in CR LF, written at once with nothing buffered in the host.
// Failed writes are ignored: a missing log changes nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace native_host {

// A log line assembled in place, for lines written while frames run: no heap.
// Text past `limit` characters is cut.
struct LogText {
  static constexpr size_t kCapacity = 512;
  char text[kCapacity];
  size_t length = 0;
  size_t limit = kCapacity;
  std::string_view view() const { return {text, length}; }
};

void appendText(LogText* line, std::string_view text);
void appendUnsigned(LogText* line, uint64_t value);
void appendSigned(LogText* line, int64_t value);

// Writes `text` and CR LF.
void logLine(std::string_view text);

// The log function handed to the core (GET_LOG_INTERFACE). Writes
// "CORELOG level=<level> | " and `format` literally, never expanded; CR LF
// follows unless the text already ends in LF. Null or empty: "(empty)".
void onCoreLog(int level, const char* format, ...);

}  // namespace native_host
