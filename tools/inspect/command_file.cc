/*
 * Splits the text into lines, reads a leading time and the command after it from each, and sorts
 * the result by time. The first bad line stops the parse, leaving the earlier commands in *out,
 * still unsorted.
 */
#include "command_file.h"

#include <algorithm>

namespace {

// Counting '\r' as blank lets files with CRLF line ends parse like those with LF.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool parseCommandFile(const std::string& text, std::vector<TimedCommand>* out, std::string* err) {
  out->clear();
  size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;

    size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') continue;

    uint64_t ms = 0;
    size_t digits = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
      ms = ms * 10 + uint64_t(line[i] - '0');
      // Stopping at the first value above 32 bits keeps ms far from overflowing its 64 bits,
      // however many digits follow.
      if (ms > UINT32_MAX) break;
    }
    if (digits == 0 || ms > UINT32_MAX || (i < line.size() && !isBlank(line[i]))) {
      *err = "line " + std::to_string(number) + ": expected a time in milliseconds first";
      return false;
    }
    while (i < line.size() && isBlank(line[i])) ++i;
    size_t last = line.size();
    while (last > i && isBlank(line[last - 1])) --last;
    if (i == last) {
      *err = "line " + std::to_string(number) + ": no command after the time";
      return false;
    }
    out->push_back({uint32_t(ms), line.substr(i, last - i)});
  }
  // Must be stable: commands with equal times have to stay in file order.
  std::stable_sort(out->begin(), out->end(),
                   [](const TimedCommand& a, const TimedCommand& b) { return a.atMs < b.atMs; });
  return true;
}
