// Timed command lines for a host started by the inspector: one line per
// command, "MILLISECONDS LINE", e.g. "500 M 5 5 1 0 10 10 1" writes that
// M line 500 ms after the host started. Blank lines and lines starting with
// '#' are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TimedCommand {
  uint32_t atMs = 0;
  std::string line;  // without its line end
};

// Parses the whole text. Returns false with *err ("line N: ...") on a line
// without a time or without a command; on success *out holds the commands in
// time order (lines with the same time keep their order).
bool parseCommandFile(const std::string& text, std::vector<TimedCommand>* out, std::string* err);
