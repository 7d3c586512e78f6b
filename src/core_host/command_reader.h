// The reader thread: standard input lines become queued commands.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace core_host {

// A line's text and its LF must fit in this many bytes.
constexpr size_t kMaxCommandLine = 1048576;

// Splits a byte stream into lines. A line ends at LF; one CR before the LF is
// dropped. A line too long for kMaxCommandLine is dropped up to its LF, and
// the lines after it are read as usual.
struct LineSplitter {
  std::string line;
  bool dropping = false;
};
using LineSink = std::function<void(std::string_view)>;

void splitLines(LineSplitter* splitter, std::string_view chunk, const LineSink& sink);

// End of input: hands over a last line that had no LF.
void finishLines(LineSplitter* splitter, const LineSink& sink);

// Body of the reader thread: reads `in` until it ends or fails and queues one
// command per valid line, in input order.
void enqueueCommands(FileHandle in);

}  // namespace core_host
