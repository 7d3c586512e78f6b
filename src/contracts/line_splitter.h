// Command lines out of a byte stream, as both hosts read them: a line ends at
// LF and one CR before the LF is dropped; a last line without LF counts at the
// end of input. A line whose text and LF do not fit in the capacity is dropped
// up to its LF, and the lines after it are read as usual.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct LineSplitter {
  explicit LineSplitter(size_t lineCapacity) : capacity(lineCapacity) {}

  size_t capacity;        // a line's text and its LF fit in this many bytes
  std::string held;       // the start of a line whose LF has not come yet
  bool dropping = false;  // the line under way outgrew the capacity
};

// Gets each line without its LF (and CR). The sink may feed the same splitter
// again: the held text is handed over before the sink runs.
using LineSink = std::function<void(std::string_view)>;

// Hands every line that `chunk` completes to the sink and holds the rest.
void splitLines(LineSplitter* splitter, std::string_view chunk, const LineSink& sink);

// End of input: hands over a last line that had no LF, then starts afresh.
void finishLines(LineSplitter* splitter, const LineSink& sink);
