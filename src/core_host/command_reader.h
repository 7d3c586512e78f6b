// The reader thread: standard input lines become queued commands.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace core_host {

// A line's text and its LF must fit in this many bytes.
constexpr size_t kMaxCommandLine = 1048576;

// Body of the reader thread: reads `in` until it ends or fails and queues one
// command per valid line, in input order.
void enqueueCommands(FileHandle in);

}  // namespace core_host
